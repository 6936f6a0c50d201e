// SPDX-License-Identifier: MIT
// The time of a first load in a fresh process. The timed loops repeat loads
// in one process, where each load reuses the memory that the one before it
// freed, pages already faulted in and the allocator's caches warm; a program
// that loads one file once pays for fresh pages. So each library's load of
// each input is also run alone in a new process started from this program:
// the child generates the input as the parent does, times one load and
// reports the seconds, on the wall and of the processor, on its standard
// output.
#ifndef TREELOOM_BENCH_FIRST_LOAD_H_
#define TREELOOM_BENCH_FIRST_LOAD_H_

#include <string>

namespace bench {

/// The environment variable that makes this program a first-load child:
/// "LIBRARY/INPUT", such as "treeloom/BlockMap".
constexpr char FirstLoadVariable[] = "TREELOOM_BENCH_FIRST_LOAD";

/// A monotonic clock, in seconds.
double MonotonicSeconds();
/// The processor time of the calling thread, user and system (page faults
/// included), in seconds: on a busy machine it moves far less than the
/// clock on the wall.
double ThreadCpuSeconds();

/// The time of one first load, median of five fresh processes.
struct FirstLoadTime {
  double wall = 0;  ///< seconds on a monotonic clock
  double cpu = 0;   ///< processor seconds of the loading thread
};

/// Runs the first load of `input` by `library` in five fresh processes and
/// stores the medians in `time`. Returns false with `error` set when a child
/// fails, and on systems without /proc/self/exe.
bool TimeFirstLoad(const char* library, const char* input,
                   FirstLoadTime& time, std::string& error);

/// In a first-load child: the body of main when FirstLoadVariable is set.
/// Loads the input once, prints the seconds it took, and returns the exit
/// status.
int FirstLoadChildMain(const char* which);

/// Times one load of `input` by `library` (names as in the benchmarks'
/// names) into `time`; 0 on success. Defined by the load benchmarks.
int RunFirstLoad(const char* library, const char* input, FirstLoadTime& time);

}  // namespace bench

#endif  // TREELOOM_BENCH_FIRST_LOAD_H_
