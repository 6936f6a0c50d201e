// SPDX-License-Identifier: MIT
// Map lookups: one loaded map of N keys `key0000000: N`, and as many
// lookups as keys, in a scattered order, through the read-only operator[];
// then as many non-const probes of keys that are not there, each of which
// adds a pending pair. The time per lookup should not grow with N.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "suites.h"
#include "treeloom/load.h"
#include "treeloom/node/node_events.h"
#include "treeloom/node/node.h"

namespace bench {
namespace {

std::string KeyText(std::size_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "key%07zu", i);
  return text;
}

// The keys in a scattered order that visits each once: a multiplier prime
// to every size used here walks all positions.
std::vector<std::string> ScatteredKeys(std::size_t n, const char* prefix) {
  std::vector<std::string> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    keys.push_back(prefix + KeyText((i * 2654435761u) % n));
  return keys;
}

const YAML::Node& MapOf(std::size_t n) {
  static std::size_t loaded = 0;
  static YAML::Node map;
  if (loaded != n) {
    std::string text;
    text.reserve(n * 20);
    for (std::size_t i = 0; i < n; ++i)
      text += KeyText(i) + ": " + std::to_string(i) + "\n";
    // reset, not assignment, which would write into the last map
    map.reset(YAML::Load(text));
    loaded = n;
  }
  return map;
}

void LookupEach(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const YAML::Node& map = MapOf(n);
  const std::vector<std::string> keys = ScatteredKeys(n, "");
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& key : keys) found += map[key] ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  if (found != n) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(n));
}

// Each iteration probes a fresh copy of the map, made outside the timing,
// so that every probe adds a pair.
void ProbeMissing(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const YAML::Node& map = MapOf(n);
  const std::vector<std::string> keys = ScatteredKeys(n, "missing-");
  for (auto _ : state) {
    state.PauseTiming();
    YAML::Node copy = YAML::Clone(map);
    state.ResumeTiming();
    for (const std::string& key : keys) benchmark::DoNotOptimize(copy[key]);
    state.PauseTiming();
    if (copy.size() != n) state.SkipWithError("a probe was counted");
    copy = YAML::Node();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
  state.counters["probes"] = benchmark::Counter(static_cast<double>(n));
}

}  // namespace

void RegisterLookupBenchmarks() {
  for (const std::int64_t n : {10, 1000, 1000000}) {
    benchmark::RegisterBenchmark("Lookup/Each", LookupEach)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Lookup/ProbeMissing", ProbeMissing)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
