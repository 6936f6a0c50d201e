// SPDX-License-Identifier: MIT
// ScanScalar: reads the body of any scalar from the stream, folding,
// unescaping and chomping as its parameter record says.
#ifndef TREELOOM_READER_SCAN_SCALAR_H_
#define TREELOOM_READER_SCAN_SCALAR_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "treeloom/export.h"
#include "reader/byte_block.h"
#include "reader/regex.h"
#include "reader/stream.h"

namespace YAML {

enum FoldMode { NoFold, BlockFold, FlowFold };
enum ChompMode { ChompStrip = -1, ChompClip, ChompKeep };
enum ScanAction { Ignore, Stop, Fail };

/// Which bytes may end a run of ordinary scalar content: where the end
/// pattern or a line break might begin, the escape character, or the end of
/// input. Bytes that only might stop it, depending on the byte after them
/// (a ':' or a blank before a '#' in a plain scalar), get a row by second
/// byte. Built once per kind of scalar.
struct ScalarRunStops {
  static constexpr unsigned char Ordinary = 0;
  static constexpr unsigned char Stop = 1;
  static constexpr unsigned char SeeNext = 2;

  std::array<unsigned char, 256> first{};
  std::array<unsigned char, 256> row{};
  std::vector<std::array<bool, 256>> stopsBefore;  ///< by row, then byte
  /// The bytes that are not Ordinary, to find the next one a block at a
  /// time (when there are few enough of them).
  ByteSet notOrdinary;
};

/// Builds the run-stop tables for an end pattern and an escape character.
ScalarRunStops MakeScalarRunStops(const RegEx& endPattern, char escapeChar);

struct ScanScalarParams {
  /// Where the scalar ends; null means "only at the end of input".
  const RegEx* endPattern = nullptr;
  bool consumeEnd = false;
  Mark::value_type indent = 0;
  bool autoIndent = false;
  bool skipLeadingBlanks = false;
  /// The character that starts an escape; 0 for none. A NUL byte in a
  /// scalar without escapes is content like any other byte, never the start
  /// of an escape.
  char escapeChar = 0;
  FoldMode foldMode = NoFold;
  /// Remove trailing spaces and tabs of the result (plain scalars).
  bool trimTrailingBlanks = false;
  ChompMode chompMode = ChompClip;
  ScanAction onDocumentMarker = Ignore;
  /// End also before a byte order mark at the start of a line that a
  /// document marker follows, which opens the next document (block
  /// context only, where the scanner then steps over it).
  bool stopAtPrefixMark = false;
  ScanAction onTabIndent = Ignore;
  /// Leading spaces each continuation line with text needs (0: none);
  /// fewer fail with ParserException. Quoted scalars, when strict.
  Mark::value_type continuationIndent = 0;
  /// Output: the scalar ended because a line was indented less than indent.
  bool endedAtLineStart = false;
  /// Output: the last line that held content, or -1; the lines after it
  /// that the scalar took in were empty.
  Mark::value_type lastContentLine = -1;
  /// Output, when not null: the offsets in the result of the characters
  /// that line breaks became: the spaces that folding made of them, and,
  /// with FlowFold, the line feeds that empty lines left; and, plus
  /// Joined, the offsets where an escaped line break joined two lines of
  /// a double-quoted scalar (as ScalarForm::folds has them). Offsets past
  /// the end of the final result stand for breaks that chomping or
  /// trimming removed.
  std::vector<std::size_t>* folds = nullptr;
  /// Optional run-stop table matching endPattern and escapeChar; lets the
  /// scanner copy runs of ordinary content at once. Must be exact if given.
  const ScalarRunStops* runStops = nullptr;
};

/// The one-line plain scalar, for the scanner to try before it sets up the
/// general reader: the plain scalar parameters that ScanScalarInto would
/// see, and the outputs it would give.
struct OneLinePlain {
  const RegEx* endPattern = nullptr;
  const ScalarRunStops* runStops = nullptr;  ///< exact for endPattern
  Mark::value_type indent = 0;
  bool endedAtLineStart = false;         ///< output, as in ScanScalarParams
  Mark::value_type lastContentLine = -1;  ///< output, as in ScanScalarParams
  // Outputs of FindOneLinePlain: the text is the first `length` bytes in
  // sight; the scalar takes `inLine` bytes of its line, then, when
  // `lineFeed`, the line feed and `nextLine` bytes of the next line.
  std::size_t length = 0;
  std::size_t inLine = 0;
  bool lineFeed = false;
  std::size_t nextLine = 0;
};

/// What ScanOneLinePlain would read, found without consuming anything:
/// true when it would read the scalar, with the outputs set.
bool FindOneLinePlain(const Stream& in, OneLinePlain& params);
/// Consumes what FindOneLinePlain found; the text in sight is no longer
/// in sight afterwards.
inline void FinishOneLinePlain(Stream& in, const OneLinePlain& params) {
  in._SkipInLine(params.inLine);
  if (params.lineFeed) {
    in.get();
    if (params.nextLine > 0) in._SkipInLine(params.nextLine);
  }
}

/// Reads a plain scalar that ends at its value indicator, or at a line
/// break before a less indented line, when the decoded bytes show all of
/// it; appends it to `out` and returns true, with the stream and outputs
/// exactly as ScanScalarInto would leave them. Otherwise returns false and
/// consumes nothing.
bool ScanOneLinePlain(Stream& in, OneLinePlain& params, std::string& out);

/// Reads a scalar's content. May set params.endPattern (when null),
/// params.indent (when detecting it) and params.endedAtLineStart. Throws
/// ParserException for the errors of scalar text.
TREELOOM_API std::string ScanScalar(Stream& in, ScanScalarParams& params);

/// As ScanScalar, appending the content to `out`, which must be empty; lets
/// the scanner read straight into the token that will hold it.
void ScanScalarInto(Stream& in, ScanScalarParams& params, std::string& out);

}  // namespace YAML

#endif  // TREELOOM_READER_SCAN_SCALAR_H_
