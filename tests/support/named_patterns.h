// SPDX-License-Identifier: MIT
// Every named pattern of Exp with its name, for tests that sweep them all.
#ifndef TREELOOM_TESTS_SUPPORT_NAMED_PATTERNS_H_
#define TREELOOM_TESTS_SUPPORT_NAMED_PATTERNS_H_

#include <vector>

#include "reader/exp.h"
#include "reader/regex.h"

namespace treeloom_test {

// Pairs the name of each listed pattern with the function that returns it, so that one loop can
// run the same check on many patterns and say which one it was on. A test calls NamedPatterns(),
// walks the entries and calls get() for the RegEx itself.
struct NamedPattern {
  const char* name;
  // Holds the accessor and not its result, so filling the table calls none of them; a pattern is
  // fetched only when a test calls get().
  const YAML::RegEx& (*get)();
};

inline const std::vector<NamedPattern>& NamedPatterns() {
  namespace E = YAML::Exp;
  // Built once, on the first call, and shared by later calls, so the returned reference stays
  // valid between them. The list is written by hand: a pattern added to Exp needs its own row
  // here.
  static const std::vector<NamedPattern> patterns = {
      {"SpaceChar", E::SpaceChar},
      {"TabChar", E::TabChar},
      {"WhiteSpace", E::WhiteSpace},
      {"LineBreak", E::LineBreak},
      {"WhiteSpaceOrBreak", E::WhiteSpaceOrBreak},
      {"DecimalDigit", E::DecimalDigit},
      {"Letter", E::Letter},
      {"LetterOrDigit", E::LetterOrDigit},
      {"WordChar", E::WordChar},
      {"HexDigit", E::HexDigit},
      {"NonPrintable", E::NonPrintable},
      {"ByteOrderMark", E::ByteOrderMark},
      {"CommentStart", E::CommentStart},
      {"AnchorChar", E::AnchorChar},
      {"AnchorTerminator", E::AnchorTerminator},
      {"UriChar", E::UriChar},
      {"TagChar", E::TagChar},
      {"DocumentStartMarker", E::DocumentStartMarker},
      {"DocumentEndMarker", E::DocumentEndMarker},
      {"DocumentMarker", E::DocumentMarker},
      {"BlockEntryIndicator", E::BlockEntryIndicator},
      {"KeyIndicator", E::KeyIndicator},
      {"FlowKeyIndicator", E::FlowKeyIndicator},
      {"ValueIndicator", E::ValueIndicator},
      {"FlowValueIndicator", E::FlowValueIndicator},
      {"JsonValueIndicator", E::JsonValueIndicator},
      {"PlainStart", E::PlainStart},
      {"FlowPlainStart", E::FlowPlainStart},
      {"PlainEnd", E::PlainEnd},
      {"FlowPlainEnd", E::FlowPlainEnd},
      {"PlainScanEnd", E::PlainScanEnd},
      {"FlowPlainScanEnd", E::FlowPlainScanEnd},
      {"EscapedSingleQuote", E::EscapedSingleQuote},
      {"EscapedLineBreak", E::EscapedLineBreak},
      {"ChompingIndicator", E::ChompingIndicator},
      {"BlockHeaderIndicators", E::BlockHeaderIndicators},
  };
  return patterns;
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_NAMED_PATTERNS_H_
