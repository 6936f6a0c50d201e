// SPDX-License-Identifier: MIT
// The inputs of treeloom_bench: generated YAML texts of several kinds, built
// from fixed seeds, so that every run and every benchmark in the program
// reads the same bytes. Each text is at least TREELOOM_BENCH_MB MiB (default
// 10; it may be fractional), and is built on first use and kept until exit.
#ifndef TREELOOM_BENCH_INPUTS_H_
#define TREELOOM_BENCH_INPUTS_H_

#include <cstddef>
#include <string>

namespace bench {

enum InputKind {
  BlockMap,         ///< nested block maps shaped like a configuration file
  BlockSequence,    ///< a block sequence of small records
  BlockScalars,     ///< literal and folded scalars with every header
  FlowCollections,  ///< one flow sequence of nested flow collections
  DoubleQuoted,     ///< a map of double-quoted strings full of escapes
  BlockMapUtf16Le,  ///< the BlockMap text as UTF-16LE with a byte-order mark
  InputKindCount
};

/// A generated text and the number of scalar tokens it must yield. Every
/// text is one document.
struct Generated {
  std::string text;
  std::size_t scalars = 0;
};

/// The name benchmarks carry for the input, such as "BlockMapUtf16LE".
const char* InputName(InputKind kind);

/// The text of `kind`, generated on the first call for that kind. Exits the
/// program with status 2 when TREELOOM_BENCH_MB is not a positive number.
/// Not for concurrent use (benchmarks here run on one thread).
const Generated& GetText(InputKind kind);

/// Writes every input to `directory`/<Input>.yaml; the exit status.
int WriteInputs(const std::string& directory);

}  // namespace bench

#endif  // TREELOOM_BENCH_INPUTS_H_
