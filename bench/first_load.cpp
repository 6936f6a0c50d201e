// SPDX-License-Identifier: MIT
// First loads in fresh processes (see first_load.h).
#include "first_load.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// POSIX leaves the declaration of environ to the program; RunOnce copies the child's environment
// from it.
extern char** environ;
#define TREELOOM_BENCH_SPAWN 1
#endif

namespace bench {

// The epoch of steady_clock is unspecified, so only the difference between two readings means
// anything.
double MonotonicSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch())
      .count();
}

double ThreadCpuSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
#else
  // Without a per-thread clock this counts the processor time of the whole process.
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// Splits `which` at its first slash: "treeloom/BlockMap" gives library "treeloom" and input
// "BlockMap". A nonzero status makes the parent's RunOnce report failure.
int FirstLoadChildMain(const char* which) {
  const char* slash = std::strchr(which, '/');
  if (!slash) {
    std::fprintf(stderr, "%s: expected LIBRARY/INPUT, not '%s'\n",
                 FirstLoadVariable, which);
    return 2;
  }
  const std::string library(which, slash);
  FirstLoadTime time;
  const int status = RunFirstLoad(library.c_str(), slash + 1, time);
  // Wall seconds come first and processor seconds second, the order in which RunOnce reads them
  // back.
  if (status == 0) std::printf("%.9f %.9f\n", time.wall, time.cpu);
  return status;
}

#if defined(TREELOOM_BENCH_SPAWN)
namespace {

// One child: this program again, with the variable set, its standard output
// read back through a pipe.
bool RunOnce(const std::string& variable, FirstLoadTime& time,
             std::string& error) {
  // Entries that begin with the variable's name are left out, so the child finds only the
  // assignment added below. The pointers are borrowed from environ.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, FirstLoadVariable, std::strlen(FirstLoadVariable)) !=
        0)
      env.push_back(*e);
  // A writable copy, since the array holds char*; it must live until posix_spawn returns.
  std::string assignment = variable;
  env.push_back(&assignment[0]);
  env.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end becomes standard output before both pipe descriptors are closed in the child.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  char path[] = "/proc/self/exe";
  char* argv[] = {path, nullptr};
  std::fflush(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, path, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or the read loop would never see end of file.
  close(fds[1]);
  // posix_spawn returns its error number, so strerror takes that and not errno.
  if (spawned != 0) {
    close(fds[0]);
    error = std::string("cannot start a child: ") + std::strerror(spawned);
    return false;
  }
  std::string out;
  char buffer[256];
  // Reads to end of file before waiting, so that a child cannot block on a full pipe while the
  // parent waits for it.
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) {
    error = "the first-load child failed";
    return false;
  }
  char* end = nullptr;
  // The first strtod leaves `end` just after the wall time; the second skips the blank and reads
  // the processor time.
  time.wall = std::strtod(out.c_str(), &end);
  time.cpu = std::strtod(end, nullptr);
  return true;
}

}  // namespace
#endif

bool TimeFirstLoad(const char* library, const char* input,
                   FirstLoadTime& time, std::string& error) {
#if defined(TREELOOM_BENCH_SPAWN)
  const std::string variable =
      std::string(FirstLoadVariable) + "=" + library + "/" + input;
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int run = 0; run < 5; ++run) {
    FirstLoadTime t;
    if (!RunOnce(variable, t, error)) return false;
    walls.push_back(t.wall);
    cpus.push_back(t.cpu);
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  // Each median is taken by itself, at index 2 of five sorted values, so the two may come from
  // different runs.
  time.wall = walls[walls.size() / 2];
  time.cpu = cpus[cpus.size() / 2];
  return true;
#else
  (void)library;
  (void)input;
  (void)time;
  error = "first loads are timed on Linux only";
  return false;
#endif
}

}  // namespace bench
