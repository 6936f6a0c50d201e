// SPDX-License-Identifier: MIT
// Event parsing throughput of treeloom against libyaml and libfyaml, on the
// same generated inputs in the same run. Each library parses the whole text
// into events that a trivial consumer counts; bytes per second compare the
// libraries, and the event counts show how their event models differ.
// rapidyaml has no event interface of its own for users; its fastest mode,
// a reused parser filling a reused tree, stands beside them.
//
// The peers are optional: the build defines TREELOOM_BENCH_HAVE_LIBYAML,
// TREELOOM_BENCH_HAVE_LIBFYAML and TREELOOM_BENCH_HAVE_RAPIDYAML for those
// it found.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "inputs.h"
#include "rapidyaml_peer.h"
#include "suites.h"
#include "treeloom/anchor.h"
#include "treeloom/emitter_style.h"
#include "treeloom/event_handler.h"
#include "treeloom/mark.h"
#include "treeloom/parser.h"

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
#include <yaml.h>
#endif
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
#include <libfyaml.h>
#endif

namespace bench {
namespace {

/// What one parse of an input delivered. `scalars` counts the scalar
/// nodes, nulls included (treeloom delivers a missing value as a null, the
/// peers as an empty scalar).
struct Counts {
  std::size_t events = 0;
  std::size_t documents = 0;
  std::size_t scalars = 0;
  /// False in the timed loop: a library that has to walk its result to
  /// count (rapidyaml) then skips the walk.
  bool wanted = true;
};

/// Counts each call. The parser reaches it through the EventHandler
/// interface from inside the shared object, so every event costs a virtual
/// call, as it does for any handler a user writes.
class CountingHandler final : public YAML::EventHandler {
 public:
  explicit CountingHandler(Counts& out) : counts(out) {}

  void OnDocumentStart(const YAML::Mark&) override {
    ++counts.events;
    ++counts.documents;
  }
  void OnDocumentEnd() override { ++counts.events; }
  void OnNull(const YAML::Mark&, YAML::AnchorId) override {
    ++counts.events;
    ++counts.scalars;
  }
  void OnAlias(const YAML::Mark&, YAML::AnchorId) override { ++counts.events; }
  void OnScalar(const YAML::Mark&, const std::string&, YAML::AnchorId,
                const std::string&) override {
    ++counts.events;
    ++counts.scalars;
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                       YAML::EmitterStyle::value) override {
    ++counts.events;
  }
  void OnSequenceEnd() override { ++counts.events; }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {
    ++counts.events;
  }
  void OnMapEnd() override { ++counts.events; }

 private:
  Counts& counts;
};

// The string stream copies the text, which is part of treeloom's cost: a
// user holding the text in memory has to do the same. The peers read the
// caller's buffer in place. CopyIntoStringStream/BlockMap shows the share.
bool ParseTreeloom(const std::string& text, Counts& counts,
                   std::string& error) {
  try {
    std::istringstream in(text);
    YAML::Parser parser(in);
    CountingHandler counter(counts);
    while (parser.HandleNextDocument(counter)) {
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
// The encoding is left for the parser to detect from the byte-order mark,
// as it is for treeloom.
bool ParseLibyaml(const std::string& text, Counts& counts,
                  std::string& error) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) {
    error = "yaml_parser_initialize failed";
    return false;
  }
  yaml_parser_set_input_string(
      &parser, reinterpret_cast<const unsigned char*>(text.data()),
      text.size());
  bool ok = true;
  for (bool done = false; !done;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      error = std::string(parser.problem ? parser.problem : "parse error") +
              " at line " + std::to_string(parser.problem_mark.line + 1) +
              ", column " + std::to_string(parser.problem_mark.column + 1);
      ok = false;
      break;
    }
    ++counts.events;
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT: ++counts.documents; break;
      case YAML_SCALAR_EVENT: ++counts.scalars; break;
      case YAML_STREAM_END_EVENT: done = true; break;
      default: break;
    }
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  return ok;
}
#endif

#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
struct FyParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};

// The configuration is the default one; diagnostics go to standard error,
// where they explain a failed check.
bool ParseLibfyaml(const std::string& text, Counts& counts,
                   std::string& error) {
  fy_parse_cfg cfg{};
  std::unique_ptr<fy_parser, FyParserDeleter> parser(fy_parser_create(&cfg));
  if (!parser) {
    error = "fy_parser_create failed";
    return false;
  }
  if (fy_parser_set_string(parser.get(), text.data(), text.size()) != 0) {
    error = "fy_parser_set_string failed";
    return false;
  }
  while (fy_event* event = fy_parser_parse(parser.get())) {
    ++counts.events;
    switch (event->type) {
      case FYET_DOCUMENT_START: ++counts.documents; break;
      case FYET_SCALAR: ++counts.scalars; break;
      default: break;
    }
    fy_parser_event_free(parser.get(), event);
  }
  if (fy_parser_get_stream_error(parser.get())) {
    error = "libfyaml reported a stream error";
    return false;
  }
  return true;
}
#endif

#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
// A parser and a tree reused from one parse to the next, the peer's fastest
// mode: the tree keeps its node array and its arena, into which the text is
// copied. The counts come from a walk of the tree: one event per node (its
// tree has no document node of its own for a single document), a scalar per
// key and per value.
bool ParseRapidyaml(const std::string& text, Counts& counts,
                    std::string& error) {
  UseThrowingRapidyamlCallbacks();
  static ryml::EventHandlerTree handler;
  static ryml::Parser parser(&handler);
  static ryml::Tree tree;
  try {
    tree.clear();
    tree.clear_arena();
    ryml::parse_in_arena(&parser, ryml::csubstr(text.data(), text.size()),
                         &tree);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!counts.wanted) return true;
  counts.documents = tree.is_stream(tree.root_id()) ? 0 : 1;
  for (ryml::id_type i = 0; i < tree.size(); ++i) {
    ++counts.events;
    if (tree.has_key(i)) ++counts.scalars;
    if (tree.has_val(i)) ++counts.scalars;
  }
  return true;
}
#endif

using ParseFunction = bool (*)(const std::string&, Counts&, std::string&);

/// One library's parse of one input, checked once before any timing.
struct Checked {
  Counts counts;
  std::string error;  ///< why the pair is unusable; empty when it is fine
};

// A parse must succeed, deliver the one document the generator wrote, and
// at least the scalars it wrote (more when values are missing: those become
// nulls or empty scalars).
Checked Check(const char* library, ParseFunction parse, InputKind kind) {
  const Generated& g = GetText(kind);
  Checked c;
  std::string error;
  if (!parse(g.text, c.counts, error)) {
    c.error = std::string(library) + " failed: " + error;
  } else if (c.counts.documents != 1) {
    c.error = "expected 1 document, parsed " +
              std::to_string(c.counts.documents);
  } else if (c.counts.scalars < g.scalars) {
    c.error = "expected at least " + std::to_string(g.scalars) +
              " scalars, parsed " + std::to_string(c.counts.scalars);
  }
  return c;
}

struct Library {
  const char* name;
  ParseFunction parse;
  bool readsUtf16;  ///< whether the library is given the UTF-16 input
};

const Library Libraries[] = {
    {"treeloom", ParseTreeloom, true},
#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
    {"libyaml", ParseLibyaml, true},
#endif
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
    // libfyaml reads UTF-8 only: given the UTF-16 text, it delivers an
    // empty stream and reports no error.
    {"libfyaml", ParseLibfyaml, false},
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
    // rapidyaml reads UTF-8 only.
    {"rapidyaml", ParseRapidyaml, false},
#endif
};
constexpr std::size_t LibraryCount = sizeof Libraries / sizeof Libraries[0];

const Checked& GetChecked(std::size_t library, InputKind kind) {
  static std::unique_ptr<Checked> results[LibraryCount][InputKindCount];
  std::unique_ptr<Checked>& slot = results[library][kind];
  if (!slot)
    slot = std::make_unique<Checked>(
        Check(Libraries[library].name, Libraries[library].parse, kind));
  return *slot;
}

void ParseInput(benchmark::State& state, std::size_t library,
                InputKind kind) {
  const Checked& checked = GetChecked(library, kind);
  if (!checked.error.empty()) {
    state.SkipWithError(checked.error.c_str());
    return;
  }
  const std::string& text = GetText(kind).text;
  const ParseFunction parse = Libraries[library].parse;
  std::string error;
  for (auto _ : state) {
    Counts counts;
    counts.wanted = false;
    parse(text, counts, error);
    benchmark::DoNotOptimize(counts.events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  const auto events = static_cast<double>(checked.counts.events);
  state.counters["events"] = benchmark::Counter(events);
  state.counters["scalars"] =
      benchmark::Counter(static_cast<double>(checked.counts.scalars));
  state.counters["events_per_second"] = benchmark::Counter(
      events, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

void RegisterParseBenchmarks() {
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    for (std::size_t l = 0; l < LibraryCount; ++l) {
      if (kind == BlockMapUtf16Le && !Libraries[l].readsUtf16) continue;
      const std::string name =
          std::string("Parse/") + Libraries[l].name + "/" + InputName(kind);
      benchmark::RegisterBenchmark(name.c_str(), ParseInput, l, kind)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bench
