// SPDX-License-Identifier: MIT
// Scanner throughput: tokenises the generated inputs and reports bytes and
// tokens per second, doing with the scanner what the parser does and no
// more.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "inputs.h"
#include "reader/scanner.h"
#include "reader/token.h"
#include "suites.h"

namespace bench {
namespace {

/// What one scan of an input yields; equal summaries mean equal tokens, by
/// type, value, position and parameters.
struct ScanSummary {
  std::size_t tokens = 0;
  std::size_t scalars = 0;
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a offset basis

  bool operator==(const ScanSummary& other) const {
    return tokens == other.tokens && scalars == other.scalars &&
           hash == other.hash;
  }
};

void Mix(std::uint64_t& hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ULL;
  }
}

ScanSummary Summarise(const std::string& text) {
  ScanSummary s;
  std::istringstream in(text);
  YAML::Scanner scanner(in);
  while (!scanner.empty()) {
    const YAML::Token& token = scanner.peek();
    ++s.tokens;
    if (token.type == YAML::Token::SCALAR ||
        token.type == YAML::Token::QUOTED_OR_BLOCK_SCALAR)
      ++s.scalars;
    const char type = static_cast<char>(token.type);
    Mix(s.hash, &type, 1);
    Mix(s.hash, token.value.data(), token.value.size());
    const std::int64_t where[] = {token.mark.pos, token.mark.line,
                                  token.mark.column, token.data};
    Mix(s.hash, reinterpret_cast<const char*>(where), sizeof where);
    for (const std::string& param : token.params)
      Mix(s.hash, param.data(), param.size());
    scanner.pop();
  }
  return s;
}

/// A benchmark input, checked once before any timing.
struct Input {
  const std::string* text = nullptr;  ///< owned by GetText, lives to exit
  ScanSummary summary;
  std::string error;  ///< why the input is unusable; empty when it is fine
};

// Scans the fresh text once and compares what it yields with what the
// generator wrote: the number of scalars, and for the UTF-16 copy the very
// same tokens as the UTF-8 original.
void Check(InputKind kind, std::size_t expectedScalars, Input& input);

const Input& GetInput(InputKind kind) {
  static std::unique_ptr<Input> inputs[InputKindCount];
  std::unique_ptr<Input>& slot = inputs[kind];
  if (!slot) {
    slot = std::make_unique<Input>();
    const Generated& g = GetText(kind);
    slot->text = &g.text;
    Check(kind, g.scalars, *slot);
  }
  return *slot;
}

void Check(InputKind kind, std::size_t expectedScalars, Input& input) {
  try {
    input.summary = Summarise(*input.text);
  } catch (const std::exception& e) {
    input.error = std::string("scanning failed: ") + e.what();
    return;
  }
  const ScanSummary& s = input.summary;
  if (s.scalars != expectedScalars) {
    input.error = "expected " + std::to_string(expectedScalars) +
                  " scalars, scanned " + std::to_string(s.scalars);
  } else if (s.tokens < s.scalars + s.scalars / 2) {
    input.error = "implausibly few tokens: " + std::to_string(s.tokens);
  } else if (kind == BlockMapUtf16Le && !(s == GetInput(BlockMap).summary)) {
    input.error = "UTF-16LE tokens differ from the UTF-8 ones";
  }
}

// The measured work: what a parser does with the scanner, minus the parser.
void ScanInput(benchmark::State& state, InputKind kind) {
  const Input& input = GetInput(kind);
  if (!input.error.empty()) {
    state.SkipWithError(input.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::istringstream in(*input.text);
    YAML::Scanner scanner(in);
    while (!scanner.empty()) {
      benchmark::DoNotOptimize(scanner.peek().value.size());
      scanner.pop();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.text->size()));
  state.counters["tokens"] =
      benchmark::Counter(static_cast<double>(input.summary.tokens));
  state.counters["tokens_per_second"] =
      benchmark::Counter(static_cast<double>(input.summary.tokens),
                         benchmark::Counter::kIsIterationInvariantRate);
}

// The share of ScanInput that only copies the text into the string stream.
void CopyInput(benchmark::State& state, InputKind kind) {
  const std::string& text = GetText(kind).text;
  for (auto _ : state) {
    std::istringstream in(text);
    benchmark::DoNotOptimize(in.rdbuf());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

}  // namespace

void RegisterScanBenchmarks() {
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    benchmark::RegisterBenchmark(
        (std::string("Scan/") + InputName(kind)).c_str(), ScanInput, kind)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("CopyIntoStringStream/BlockMap", CopyInput,
                               BlockMap)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
