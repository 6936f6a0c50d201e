// SPDX-License-Identifier: MIT
// Memory measurement in forked children (see memory.h).
#include "memory.h"

#include <cstddef>
#include <cstdio>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#define TREELOOM_BENCH_MEASURE_MEMORY 1
#endif

namespace bench {

std::size_t HeapInUse() {
#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
namespace {

/// What a measuring child sends back to its parent.
struct ChildReport {
  long peakGrowthKib = 0;
  std::size_t heapGrowth = 0;
  bool ok = false;
};

long PeakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// Runs `load` (none for the control run) once in a child process and
// returns what the child saw. A child starts with its peak resident size
// equal to the parent's current resident size, whatever the parent's own
// peak was, so its peak growth is what the load needed beyond the pages
// already in use. The caller trims the heap first: pages the allocator keeps
// free would otherwise be reused without showing in the resident size.
bool RunChild(LoadFunction load, const std::string& text, ChildReport& report,
              std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // Transparent huge pages would make the resident size grow in steps
    // of 2 MiB; without them it grows by the page.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    ChildReport r;
    const long startKib = PeakResidentKib();
    const std::size_t heapStart = HeapInUse();
    std::size_t heapBuilt = heapStart;
    std::string childError;
    r.ok = !load || load(text, &heapBuilt, childError);
    r.peakGrowthKib = PeakResidentKib() - startKib;
    r.heapGrowth = heapBuilt - heapStart;
    const bool sent = write(fds[1], &r, sizeof r) == sizeof r;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  ssize_t got;
  do {
    got = read(fds[0], &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof report) || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    error = "the measuring child failed";
    return false;
  }
  if (!report.ok) {
    error = "the load failed in the measuring child";
    return false;
  }
  return true;
}

}  // namespace
#endif

// The peak is measured in a fresh child process per load rather than in
// this one, whose allocator holds pages freed by earlier benchmarks, and
// counts everything the load makes resident: operator new, malloc and any
// mapping of the peer's. A control child that loads nothing gives the
// growth the measurement itself causes, which is subtracted. Of three
// rounds the smallest figure is kept: the only noise is extra pages.
bool MeasureMemory(LoadFunction load, const std::string& text, MemoryUse& use,
                   std::string& error) {
#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
  bool first = true;
  for (int round = 0; round < 3; ++round) {
    malloc_trim(0);
    ChildReport control;
    ChildReport loaded;
    if (!RunChild(nullptr, text, control, error) ||
        !RunChild(load, text, loaded, error))
      return false;
    const double peak = 1024.0 * static_cast<double>(loaded.peakGrowthKib -
                                                     control.peakGrowthKib);
    if (first || peak < use.peak) use.peak = peak;
    use.graph = static_cast<double>(loaded.heapGrowth);
    first = false;
  }
  return true;
#else
  (void)load;
  (void)text;
  (void)use;
  error = "memory is measured on Linux with glibc only";
  return false;
#endif
}

}  // namespace bench
