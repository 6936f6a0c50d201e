// SPDX-License-Identifier: MIT
// A whole round trip, text in and text out, by treeloom and its peers on
// the same generated inputs in the same run: treeloom loads a graph and
// dumps it, libyaml hands each event its parser makes straight to its
// emitter, and rapidyaml parses into a new tree and emits it. This is the
// work of a program that rewrites a file, and the figure the emit
// comparison alone leaves out: libyaml never builds a document.
// bytes_per_second counts INPUT bytes.
//
// The peers are optional: the build defines TREELOOM_BENCH_HAVE_LIBYAML and
// TREELOOM_BENCH_HAVE_RAPIDYAML for those it found.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include <benchmark/benchmark.h>

#include "inputs.h"
#include "rapidyaml_peer.h"
#include "suites.h"
#include "treeloom/dump.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
#include <yaml.h>
#endif

namespace bench {
namespace {

enum LibraryIndex { Treeloom, Libyaml, Rapidyaml };

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
int AppendOutput(void* data, unsigned char* buffer, std::size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<char*>(buffer),
                                          size);
  return 1;
}

// Every event goes from the parser to the emitter as it comes, which takes
// it over and frees it; scalars keep the style they were read in, as
// treeloom's Dump keeps it. Non-ASCII characters are written as they are.
bool RoundTripLibyaml(const std::string& text, std::string& out) {
  yaml_parser_t parser;
  yaml_emitter_t emitter;
  if (!yaml_parser_initialize(&parser)) return false;
  if (!yaml_emitter_initialize(&emitter)) {
    yaml_parser_delete(&parser);
    return false;
  }
  yaml_parser_set_input_string(
      &parser, reinterpret_cast<const unsigned char*>(text.data()),
      text.size());
  yaml_emitter_set_output(&emitter, AppendOutput, &out);
  yaml_emitter_set_unicode(&emitter, 1);
  bool ok = true;
  for (bool done = false; ok && !done;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      ok = false;
      break;
    }
    done = event.type == YAML_STREAM_END_EVENT;
    ok = yaml_emitter_emit(&emitter, &event) != 0;
  }
  yaml_emitter_delete(&emitter);
  yaml_parser_delete(&parser);
  return ok;
}
#endif

bool RoundTrip(int library, const std::string& text, std::string& out) {
  out.clear();
  switch (library) {
    case Treeloom:
      out = YAML::Dump(YAML::Load(text));
      return true;
#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
    case Libyaml:
      return RoundTripLibyaml(text, out);
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
    case Rapidyaml: {
      const ryml::Tree tree =
          ryml::parse_in_arena(ryml::csubstr(text.data(), text.size()));
      ryml::emitrs_yaml(tree, &out);
      return true;
    }
#endif
    default:
      return false;
  }
}

void LoadDumpInput(benchmark::State& state, int library, InputKind kind) {
  const std::string& text = GetText(kind).text;
  std::string out;
  try {
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
    if (library == Rapidyaml) UseThrowingRapidyamlCallbacks();
#endif
    if (!RoundTrip(library, text, out) || out.empty()) {
      state.SkipWithError("the round trip failed");
      return;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::size_t outputSize = out.size();
  for (auto _ : state) {
    RoundTrip(library, text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["output_bytes"] =
      benchmark::Counter(static_cast<double>(outputSize));
}

}  // namespace

void RegisterLoadDumpBenchmarks() {
  struct Entry {
    const char* name;
    int library;
  };
  const Entry libraries[] = {
      {"treeloom", Treeloom},
#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
      {"libyaml", Libyaml},
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
      {"rapidyaml", Rapidyaml},
#endif
  };
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    if (kind == BlockMapUtf16Le) continue;
    for (const Entry& entry : libraries) {
      const std::string name =
          std::string("LoadDump/") + entry.name + "/" + InputName(kind);
      benchmark::RegisterBenchmark(name.c_str(), LoadDumpInput, entry.library,
                                   kind)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bench
