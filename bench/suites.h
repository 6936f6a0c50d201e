// SPDX-License-Identifier: MIT
// The benchmark suites of treeloom_bench. Each registers its benchmarks with
// Google Benchmark; main calls them in this order, which is the order of the
// output.
#ifndef TREELOOM_BENCH_SUITES_H_
#define TREELOOM_BENCH_SUITES_H_

namespace bench {

/// Scan/<Input> for every input, and CopyIntoStringStream/BlockMap.
void RegisterScanBenchmarks();

/// Parse/<library>/<Input> for treeloom and for each peer library the
/// build found, on every input the library can read.
void RegisterParseBenchmarks();

/// Load/<library>/<Input> for treeloom and for libfyaml when the build
/// found it, on every input the library can read.
void RegisterLoadBenchmarks();

/// Emit/<library>/<Input> for treeloom and for each peer library the
/// build found, on every input but the UTF-16 one.
void RegisterEmitBenchmarks();

/// LoadDump/<library>/<Input> for treeloom, libyaml and rapidyaml when the
/// build found them, on every input but the UTF-16 one: text to text.
void RegisterLoadDumpBenchmarks();

/// Hostile/<Shape>/<Parse|Load>/<size>: treeloom alone on texts shaped to
/// provoke more than linear work, each at three sizes.
void RegisterHostileBenchmarks();

/// Lookup/Each/<N> and Lookup/ProbeMissing/<N>: as many lookups as keys in
/// a map of N keys, read-only and of missing keys.
void RegisterLookupBenchmarks();

}  // namespace bench

#endif  // TREELOOM_BENCH_SUITES_H_
