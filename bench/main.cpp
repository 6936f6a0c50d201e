// SPDX-License-Identifier: MIT
// treeloom_bench: the scanner, parser, load, emit, round-trip and hostile-input
// benchmarks in one program, so that treeloom and its peers are measured in
// the same run on the same inputs.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "first_load.h"
#include "inputs.h"
#include "suites.h"

int main(int argc, char** argv) {
  // A child started to time one first load (first_load.h).
  if (const char* which = std::getenv(bench::FirstLoadVariable))
    return bench::FirstLoadChildMain(which);
  // --write-inputs=DIR writes each generated input to DIR/<Input>.yaml, for
  // whole-process comparisons of the command-line programs.
  if (argc == 2 && std::string(argv[1]).rfind("--write-inputs=", 0) == 0)
    return bench::WriteInputs(std::string(argv[1]).substr(15));
  bench::RegisterScanBenchmarks();
  bench::RegisterParseBenchmarks();
  bench::RegisterLoadBenchmarks();
  bench::RegisterEmitBenchmarks();
  bench::RegisterLoadDumpBenchmarks();
  bench::RegisterHostileBenchmarks();
  bench::RegisterLookupBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
