// SPDX-License-Identifier: MIT
// treeloom_bench: the scanner, parser, load, emit and hostile-input
// benchmarks in one program, so that treeloom and its peers are measured in
// the same run on the same inputs.
#include <benchmark/benchmark.h>

#include "suites.h"

int main(int argc, char** argv) {
  bench::RegisterScanBenchmarks();
  bench::RegisterParseBenchmarks();
  bench::RegisterLoadBenchmarks();
  bench::RegisterEmitBenchmarks();
  bench::RegisterHostileBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
