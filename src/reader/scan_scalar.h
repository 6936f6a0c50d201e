// SPDX-License-Identifier: MIT
// ScanScalar: reads the body of any scalar from the stream, folding,
// unescaping and chomping as its parameter record says.
#ifndef TREELOOM_READER_SCAN_SCALAR_H_
#define TREELOOM_READER_SCAN_SCALAR_H_

#include <array>
#include <cstdint>
#include <string>

#include "treeloom/export.h"
#include "reader/regex.h"
#include "reader/stream.h"

namespace YAML {

enum FoldMode { NoFold, BlockFold, FlowFold };
enum ChompMode { ChompStrip = -1, ChompClip, ChompKeep };
enum ScanAction { Ignore, Stop, Fail };

/// Bytes that end a run of ordinary scalar content: one flag per byte value,
/// set where the end pattern, a line break, the escape character or the end
/// of input might begin. Built once per kind of scalar.
using ScalarRunStops = std::array<bool, 256>;

/// Builds the run-stop table for an end pattern and an escape character.
TREELOOM_API ScalarRunStops MakeScalarRunStops(const RegEx& endPattern,
                                               char escapeChar);

struct ScanScalarParams {
  /// Where the scalar ends; null means "only at the end of input".
  const RegEx* endPattern = nullptr;
  bool consumeEnd = false;
  std::int32_t indent = 0;
  bool autoIndent = false;
  bool skipLeadingBlanks = false;
  /// The character that starts an escape; 0 for none. A NUL byte in a
  /// scalar without escapes is content like any other byte, never the start
  /// of an escape.
  char escapeChar = 0;
  FoldMode foldMode = NoFold;
  bool trimTrailingBlanks = false;
  ChompMode chompMode = ChompClip;
  ScanAction onDocumentMarker = Ignore;
  ScanAction onTabIndent = Ignore;
  /// Output: the scalar ended because a line was indented less than indent.
  bool endedAtLineStart = false;
  /// Optional run-stop table matching endPattern and escapeChar; lets the
  /// scanner copy runs of ordinary content at once. Must be exact if given.
  const ScalarRunStops* runStops = nullptr;
};

/// Reads a scalar's content. May set params.endPattern (when null),
/// params.indent (when detecting it) and params.endedAtLineStart. Throws
/// ParserException for the errors of scalar text.
TREELOOM_API std::string ScanScalar(Stream& in, ScanScalarParams& params);

}  // namespace YAML

#endif  // TREELOOM_READER_SCAN_SCALAR_H_
