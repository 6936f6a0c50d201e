// SPDX-License-Identifier: MIT
// Hostile inputs: texts shaped to make a reader do more than linear work if
// it can be made to (one huge scalar, one huge flow sequence, a very wide
// map, many anchors and aliases, nesting at the parser's depth limit, many
// documents). Each shape is read at a quarter, a half and the whole of its
// size, so that the growth of time and memory with the input shows: time
// per input byte and peak memory per input byte should stay flat.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "memory.h"
#include "suites.h"
#include "treeloom/event_handler.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/parser.h"

namespace bench {
namespace {

/// A generated hostile text and what reading it must give.
struct HostileText {
  std::string text;
  std::size_t documents = 0;
  std::size_t scalars = 0;  ///< scalar events, nulls included
};

using Generator = HostileText (*)(double fraction);

struct Shape {
  const char* name;
  Generator generate;
};

constexpr std::size_t MiB = 1024 * 1024;

std::size_t Scaled(std::size_t full, double fraction) {
  return static_cast<std::size_t>(static_cast<double>(full) * fraction);
}

void AppendNumber(std::string& out, std::size_t value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*zu", width, value);
  out += digits;
}

// One line of words, 10 MiB at full size: the scalar scanner's bulk copy
// and the growth of one string.
HostileText PlainScalar(double fraction) {
  const std::size_t size = Scaled(10 * MiB, fraction);
  static const char words[] = "lorem ipsum dolor sit amet consectetur ";
  HostileText t;
  t.text.reserve(size);
  while (t.text.size() < size) t.text += words;
  t.text.resize(size);
  while (t.text.back() == ' ') t.text.back() = 'x';
  t.documents = 1;
  t.scalars = 1;
  return t;
}

// "[item000, item001, ...]" on one line, 10 MiB at full size. The scanner
// cannot know whether the sequence is a key until it closes, so it keeps
// its tokens queued meanwhile: memory grows with the sequence, but must not
// grow faster.
HostileText FlowSequence(double fraction) {
  const std::size_t size = Scaled(10 * MiB, fraction);
  HostileText t;
  t.text.reserve(size + 16);
  t.text += '[';
  while (t.text.size() < size) {
    if (t.scalars > 0) t.text += ", ";
    t.text += "item";
    AppendNumber(t.text, t.scalars % 1000, 3);
    ++t.scalars;
  }
  t.text += ']';
  t.documents = 1;
  return t;
}

// One block map of 1,000,000 distinct keys at full size: duplicate keys are
// not checked, so nothing may compare a key with the earlier ones.
HostileText WideMap(double fraction) {
  const std::size_t keys = Scaled(1000000, fraction);
  HostileText t;
  t.text.reserve(keys * 18);
  for (std::size_t i = 0; i < keys; ++i) {
    t.text += "key";
    AppendNumber(t.text, i, 7);
    t.text += ": value\n";
  }
  t.documents = 1;
  t.scalars = 2 * keys;
  return t;
}

// 100,000 anchors and as many aliases at full size, each alias naming an
// earlier anchor picked by a fixed rule, so that the lookup of anchor names
// is exercised over the whole registry.
HostileText Anchors(double fraction) {
  const std::size_t anchors = Scaled(100000, fraction);
  HostileText t;
  t.text.reserve(anchors * 40);
  for (std::size_t i = 0; i < anchors; ++i) {
    t.text += "- &anchor";
    AppendNumber(t.text, i, 6);
    t.text += " value\n- *anchor";
    AppendNumber(t.text, (i * 7919) % (i + 1), 6);
    t.text += '\n';
  }
  t.documents = 1;
  t.scalars = anchors;
  return t;
}

// Documents nested exactly to the parser's limit in flow style, repeated:
// 2,000 documents at full size.
HostileText DeepFlow(double fraction) {
  const std::size_t documents = Scaled(2000, fraction);
  const std::size_t depth = YAML::Parser::MaxNestingDepth;
  std::string one = "--- ";
  one.append(depth, '[');
  one += 'x';
  one.append(depth, ']');
  one += '\n';
  HostileText t;
  t.text.reserve(documents * one.size());
  for (std::size_t i = 0; i < documents; ++i) t.text += one;
  t.documents = documents;
  t.scalars = documents;
  return t;
}

// Block maps nested exactly to the parser's limit, each level indented two
// more spaces: one document is about 1 MB, most of it indentation; 10
// documents at full size. Every line closes no collection but the last,
// which closes them all.
HostileText DeepBlock(double fraction) {
  const std::size_t documents = Scaled(10, fraction);
  const std::size_t depth = YAML::Parser::MaxNestingDepth;
  std::string one = "---\n";
  for (std::size_t level = 0; level + 1 < depth; ++level) {
    one.append(2 * level, ' ');
    one += "k:\n";
  }
  one.append(2 * (depth - 1), ' ');
  one += "k: v\n";
  HostileText t;
  t.text.reserve(documents * one.size());
  for (std::size_t i = 0; i < documents; ++i) t.text += one;
  t.documents = documents;
  t.scalars = documents * (depth + 1);
  return t;
}

// 100,000 small documents at full size: what a stream costs per document.
HostileText ManyDocuments(double fraction) {
  const std::size_t documents = Scaled(100000, fraction);
  HostileText t;
  t.text.reserve(documents * 32);
  for (std::size_t i = 0; i < documents; ++i) {
    t.text += "--- {a: ";
    AppendNumber(t.text, i, 1);
    t.text += ", b: [x, y]}\n";
  }
  t.documents = documents;
  t.scalars = 5 * documents;
  return t;
}

const Shape Shapes[] = {
    {"PlainScalar", PlainScalar}, {"FlowSequence", FlowSequence},
    {"WideMap", WideMap},         {"Anchors", Anchors},
    {"DeepFlow", DeepFlow},       {"DeepBlock", DeepBlock},
    {"ManyDocuments", ManyDocuments},
};

const double Fractions[] = {0.25, 0.5, 1.0};
const char* const FractionNames[] = {"x0.25", "x0.5", "x1"};

class Counter final : public YAML::EventHandler {
 public:
  std::size_t documents = 0;
  std::size_t scalars = 0;

  void OnDocumentStart(const YAML::Mark&) override { ++documents; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::AnchorId) override { ++scalars; }
  void OnAlias(const YAML::Mark&, YAML::AnchorId) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::AnchorId,
                const std::string&) override {
    ++scalars;
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

bool ParseText(const std::string& text, Counter& counter, std::string& error) {
  try {
    std::istringstream in(text);
    YAML::Parser parser(in);
    while (parser.HandleNextDocument(counter)) {
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// The shape of a LoadFunction, for the memory measurement.
bool Parse(const std::string& text, std::size_t*, std::string& error) {
  Counter counter;
  return ParseText(text, counter, error);
}

// Every document, so that the streams of many documents load as a whole.
bool Load(const std::string& text, std::size_t* heapInUse,
          std::string& error) {
  try {
    const std::vector<YAML::Node> roots = YAML::LoadAll(text);
    benchmark::DoNotOptimize(roots.data());
    if (heapInUse) *heapInUse = HeapInUse();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

struct Operation {
  const char* name;
  LoadFunction run;
};
const Operation Operations[] = {{"Parse", Parse}, {"Load", Load}};

/// The text of one shape at one size, checked and measured once. Only the
/// most recent one is kept: the texts together would take hundreds of MiB,
/// and the benchmarks are registered so that each text serves its
/// benchmarks one after another.
struct Prepared {
  std::size_t shape = ~std::size_t{0};
  std::size_t size = 0;
  HostileText text;
  std::string error;
  MemoryUse memory[2];  ///< one per operation
};

const Prepared& Prepare(std::size_t shape, std::size_t size) {
  static Prepared p;
  if (p.shape == shape && p.size == size) return p;
  p = Prepared();
  p.shape = shape;
  p.size = size;
  p.text = Shapes[shape].generate(Fractions[size]);
  Counter counter;
  std::string error;
  if (!ParseText(p.text.text, counter, error)) {
    p.error = "parse failed: " + error;
  } else if (counter.documents != p.text.documents ||
             counter.scalars != p.text.scalars) {
    p.error = "expected " + std::to_string(p.text.documents) +
              " documents and " + std::to_string(p.text.scalars) +
              " scalars, parsed " + std::to_string(counter.documents) +
              " and " + std::to_string(counter.scalars);
  } else {
    for (std::size_t op = 0; op < 2 && p.error.empty(); ++op)
      if (!MeasureMemory(Operations[op].run, p.text.text, p.memory[op], error))
        p.error = "memory measurement: " + error;
  }
  return p;
}

void RunHostile(benchmark::State& state, std::size_t shape, std::size_t op,
                std::size_t size) {
  const Prepared& p = Prepare(shape, size);
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  const std::string& text = p.text.text;
  const LoadFunction run = Operations[op].run;
  std::string error;
  for (auto _ : state) run(text, nullptr, error);
  const auto bytes = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["input_bytes"] = benchmark::Counter(bytes);
  // Seconds per input byte, so that "2.5n" reads as 2.5 ns per byte.
  state.counters["time_per_byte"] = benchmark::Counter(
      bytes, benchmark::Counter::kIsIterationInvariantRate |
                 benchmark::Counter::kInvert);
  state.counters["peak_bytes_per_input_byte"] =
      benchmark::Counter(p.memory[op].peak / bytes);
}

}  // namespace

void RegisterHostileBenchmarks() {
  for (std::size_t shape = 0; shape < sizeof Shapes / sizeof Shapes[0];
       ++shape)
    for (std::size_t size = 0; size < 3; ++size)
      for (std::size_t op = 0; op < 2; ++op) {
        const std::string name = std::string("Hostile/") + Shapes[shape].name +
                                 "/" + Operations[op].name + "/" +
                                 FractionNames[size];
        benchmark::RegisterBenchmark(name.c_str(), RunHostile, shape, op, size)
            ->Unit(benchmark::kMillisecond);
      }
}

}  // namespace bench
