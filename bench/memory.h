// SPDX-License-Identifier: MIT
// The memory of one load, measured in a forked child process: the growth of
// the peak resident size over the load, and the heap the finished document
// holds. Shared by the load and hostile-input benchmarks; see README.md, "How
// memory is measured".
#ifndef TREELOOM_BENCH_MEMORY_H_
#define TREELOOM_BENCH_MEMORY_H_

#include <cstddef>
#include <string>

namespace bench {

/// One load of a text, built and destroyed. When `heapInUse` is not null,
/// the bytes the allocator has handed out are stored there once the
/// document is complete, before it is destroyed. Returns false with `error`
/// set when the library reports an error.
using LoadFunction = bool (*)(const std::string& text, std::size_t* heapInUse,
                              std::string& error);
/// The memory of one load, in bytes.
struct MemoryUse {
  double peak = 0;   ///< growth of the peak resident size over the load
  double graph = 0;  ///< heap held by the complete document
};

/// The bytes the allocator has handed out at this moment (glibc's
/// mallinfo2, the allocator's overhead on each block included); 0 where
/// memory is not measured.
std::size_t HeapInUse();

/// Runs `load` on `text` in fresh child processes and stores the smallest
/// peak growth of three rounds, less that of a control child that loads
/// nothing, and the heap the document held, in `use`. Returns false with
/// `error` set when a child fails or the load reports an error, and on
/// systems other than Linux with glibc.
bool MeasureMemory(LoadFunction load, const std::string& text, MemoryUse& use,
                   std::string& error);

}  // namespace bench

#endif  // TREELOOM_BENCH_MEMORY_H_
