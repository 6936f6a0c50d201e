// SPDX-License-Identifier: MIT
// The named YAML character patterns, hexadecimal numbers and the decoding
// of escape sequences.
#include "reader/exp.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/mark.h"

#include "reader/regex.h"
#include "reader/stream.h"

#include "support/expect_error.h"
#include "support/named_patterns.h"
#include "support/raw_stream.h"

namespace {

using treeloom_test::HexBytes;
using treeloom_test::RawStream;
using treeloom_test::ThrowsAt;
using YAML::RegEx;
namespace Exp = YAML::Exp;

// Runs the shared character patterns, the hexadecimal parser and the escape decoder over tables of
// literal inputs and expected results. Patterns are matched twice, on a std::string and on a
// RawStream made from the same bytes, because the two can give different lengths. A second check
// builds each pattern again as a plain tree in ReferencePatterns and compares the two over the
// inputs of PatternInputs. The decoder tests build a new stream for each case, since Escape
// consumes what it reads, and then look at the next character to see how far it went. Failures are
// checked by exception type, message and mark.
TEST(Exp, NamedPatternExamples) {
  // Both expected lengths count bytes, and -1 stands for no match. They are kept apart because a
  // lone carriage return, for one, gives -1 on a string and 1 on a stream for LineBreak.
  struct Case {
    const char* name;
    // The accessor itself is stored, so the pattern is first asked for inside the loop, under the
    // trace that names the case.
    const RegEx& (*pattern)();
    // A std::string and not a plain pointer, so that the "byte 00" case can hold a real zero byte.
    // A literal converted from a pointer would end before it.
    std::string input;
    int onString;
    int onStream;
  };
  // Many rows sit just outside a range: '/' and ':' are the neighbours of '0' and '9', '@' and '['
  // those of 'A' and 'Z', '`' and '{' those of 'a' and 'z'. When a range changes, the rows on both
  // sides of it have to be looked at again.
  const Case cases[] = {
      {"space", Exp::SpaceChar, " ", 1, 1},
      {"space is not a tab", Exp::SpaceChar, "\t", -1, -1},
      {"tab", Exp::TabChar, "\t", 1, 1},
      {"white space tab", Exp::WhiteSpace, "\t", 1, 1},
      {"white space excludes breaks", Exp::WhiteSpace, "\n", -1, -1},
      {"line feed", Exp::LineBreak, "\n", 1, 1},
      {"crlf", Exp::LineBreak, "\r\n", 2, 2},
      // The stream reads a lone carriage return as the line feed it stands
      // for; the patterns themselves know only LF and CR LF.
      {"lone carriage return", Exp::LineBreak, "\r", -1, 1},
      {"carriage return then other", Exp::LineBreak, "\rx", -1, 1},
      {"white space or crlf", Exp::WhiteSpaceOrBreak, "\r\n", 2, 2},
      {"white space or break, lone cr", Exp::WhiteSpaceOrBreak, "\r", -1, 1},
      {"digit", Exp::DecimalDigit, "9", 1, 1},
      {"digit below", Exp::DecimalDigit, "/", -1, -1},
      {"digit above", Exp::DecimalDigit, ":", -1, -1},
      {"letter z", Exp::Letter, "z", 1, 1},
      {"letter Z", Exp::Letter, "Z", 1, 1},
      {"not a letter [", Exp::Letter, "[", -1, -1},
      {"not a letter @", Exp::Letter, "@", -1, -1},
      {"not a letter backtick", Exp::Letter, "`", -1, -1},
      {"not a letter {", Exp::Letter, "{", -1, -1},
      {"letter or digit", Exp::LetterOrDigit, "0", 1, 1},
      {"word hyphen", Exp::WordChar, "-", 1, 1},
      {"word excludes underscore", Exp::WordChar, "_", -1, -1},
      {"hex lower", Exp::HexDigit, "f", 1, 1},
      {"hex upper", Exp::HexDigit, "F", 1, 1},
      {"hex past f", Exp::HexDigit, "g", -1, -1},
      {"hex past F", Exp::HexDigit, "G", -1, -1},
      {"nonprintable C1", Exp::NonPrintable, "\xC2\x80", 2, 2},
      {"nonprintable last C1", Exp::NonPrintable, "\xC2\x9F", 2, 2},
      {"nonprintable around U+0085", Exp::NonPrintable, "\xC2\x84", 2, 2},
      {"nonprintable after U+0085", Exp::NonPrintable, "\xC2\x86", 2, 2},
      {"next line is printable", Exp::NonPrintable, "\xC2\x85", -1, -1},
      {"no-break space is printable", Exp::NonPrintable, "\xC2\xA0", -1, -1},
      {"lead byte alone", Exp::NonPrintable, "\xC2", -1, -1},
      {"byte 04", Exp::NonPrintable, "\x04", 1, 1},
      {"byte 00", Exp::NonPrintable, std::string(1, '\0'), 1, 1},
      {"byte 0B", Exp::NonPrintable, "\x0B", 1, 1},
      {"byte 0E", Exp::NonPrintable, "\x0E", 1, 1},
      {"byte 1F", Exp::NonPrintable, "\x1F", 1, 1},
      {"byte 7F", Exp::NonPrintable, "\x7F", 1, 1},
      {"tab is printable", Exp::NonPrintable, "\t", -1, -1},
      {"line feed is printable", Exp::NonPrintable, "\n", -1, -1},
      {"carriage return is printable", Exp::NonPrintable, "\r", -1, -1},
      {"space is printable", Exp::NonPrintable, " ", -1, -1},
      {"byte order mark", Exp::ByteOrderMark, "\xEF\xBB\xBF", 3, 3},
      {"byte order mark cut short", Exp::ByteOrderMark, "\xEF\xBB", -1, -1},
      {"comment", Exp::CommentStart, "#", 1, 1},
      {"anchor letter", Exp::AnchorChar, "a", 1, 1},
      {"anchor colon", Exp::AnchorChar, ":", 1, 1},
      {"anchor lead byte", Exp::AnchorChar, "\xC3\xA9", 1, 1},
      {"anchor lone cr", Exp::AnchorChar, "\rx", 1, -1},
      {"anchor stops at [", Exp::AnchorChar, "[", -1, -1},
      {"anchor stops at }", Exp::AnchorChar, "}", -1, -1},
      {"anchor stops at comma", Exp::AnchorChar, ",", -1, -1},
      {"anchor stops at space", Exp::AnchorChar, " ", -1, -1},
      {"anchor stops at crlf", Exp::AnchorChar, "\r\n", -1, -1},
      {"anchor end ?", Exp::AnchorTerminator, "?", 1, 1},
      {"anchor end backtick", Exp::AnchorTerminator, "`", 1, 1},
      {"anchor end %", Exp::AnchorTerminator, "%", 1, 1},
      {"anchor end @", Exp::AnchorTerminator, "@", 1, 1},
      {"anchor end ]", Exp::AnchorTerminator, "]", 1, 1},
      {"anchor end crlf", Exp::AnchorTerminator, "\r\n", 2, 2},
      {"anchor end not [", Exp::AnchorTerminator, "[", -1, -1},
      {"anchor end not a letter", Exp::AnchorTerminator, "a", -1, -1},
      {"uri escape", Exp::UriChar, "%41", 3, 3},
      {"uri escape cut short", Exp::UriChar, "%4", -1, -1},
      {"uri escape not hex", Exp::UriChar, "%4g", -1, -1},
      {"uri bracket", Exp::UriChar, "[", 1, 1},
      {"uri comma", Exp::UriChar, ",", 1, 1},
      {"uri bang", Exp::UriChar, "!", 1, 1},
      {"uri underscore", Exp::UriChar, "_", 1, 1},
      {"uri not brace", Exp::UriChar, "{", -1, -1},
      {"uri not caret", Exp::UriChar, "^", -1, -1},
      {"tag escape", Exp::TagChar, "%2F", 3, 3},
      {"tag tilde", Exp::TagChar, "~", 1, 1},
      {"tag quote", Exp::TagChar, "'", 1, 1},
      {"tag not [", Exp::TagChar, "[", -1, -1},
      {"tag not ]", Exp::TagChar, "]", -1, -1},
      {"tag not comma", Exp::TagChar, ",", -1, -1},
      {"tag not bang", Exp::TagChar, "!", -1, -1},
      // URI characters other than '!' and the flow indicators.
      {"tag parenthesis", Exp::TagChar, "(", 1, 1},
      {"tag closing parenthesis", Exp::TagChar, ")", 1, 1},
      {"document start at end", Exp::DocumentStartMarker, "---", 3, 3},
      {"document start space", Exp::DocumentStartMarker, "--- ", 4, 4},
      {"document start crlf", Exp::DocumentStartMarker, "---\r\n", 5, 5},
      {"document start lone cr", Exp::DocumentStartMarker, "---\r", -1, 4},
      {"document start then text", Exp::DocumentStartMarker, "---x", -1, -1},
      {"four dashes", Exp::DocumentStartMarker, "----", -1, -1},
      {"two dashes", Exp::DocumentStartMarker, "--", -1, -1},
      {"document end at end", Exp::DocumentEndMarker, "...", 3, 3},
      {"document end line feed", Exp::DocumentEndMarker, "...\n", 4, 4},
      {"document end then text", Exp::DocumentEndMarker, "...x", -1, -1},
      {"document marker start", Exp::DocumentMarker, "--- ", 4, 4},
      {"document marker end", Exp::DocumentMarker, "...", 3, 3},
      {"document marker mixed", Exp::DocumentMarker, "-.-", -1, -1},
      {"block entry at end", Exp::BlockEntryIndicator, "-", 1, 1},
      {"block entry line feed", Exp::BlockEntryIndicator, "-\n", 2, 2},
      {"block entry then text", Exp::BlockEntryIndicator, "-x", -1, -1},
      {"key space", Exp::KeyIndicator, "? ", 2, 2},
      {"key at end", Exp::KeyIndicator, "?", -1, -1},
      {"key then text", Exp::KeyIndicator, "?x", -1, -1},
      {"flow key tab", Exp::FlowKeyIndicator, "?\t", 2, 2},
      {"flow key at end", Exp::FlowKeyIndicator, "?", -1, -1},
      {"value at end", Exp::ValueIndicator, ":", 1, 1},
      {"value crlf", Exp::ValueIndicator, ":\r\n", 3, 3},
      {"value then letter", Exp::ValueIndicator, ":a", -1, -1},
      {"flow value brace", Exp::FlowValueIndicator, ":}", 2, 2},
      {"flow value comma", Exp::FlowValueIndicator, ":,", 2, 2},
      {"flow value space", Exp::FlowValueIndicator, ": ", 2, 2},
      {"flow value bracket", Exp::FlowValueIndicator, ":]", 2, 2},
      {"flow value at end", Exp::FlowValueIndicator, ":", 1, 1},
      {"flow value then letter", Exp::FlowValueIndicator, ":a", -1, -1},
      {"json value", Exp::JsonValueIndicator, ":x", 1, 1},
      {"json value at end", Exp::JsonValueIndicator, ":", 1, 1},
      {"plain start hyphen letter", Exp::PlainStart, "-a", 1, 1},
      {"plain start hyphen space", Exp::PlainStart, "- ", -1, -1},
      {"plain start hyphen at end", Exp::PlainStart, "-", -1, -1},
      {"plain start question letter", Exp::PlainStart, "?x", 1, 1},
      {"plain start colon letter", Exp::PlainStart, ":x", 1, 1},
      {"plain start colon space", Exp::PlainStart, ": ", -1, -1},
      {"plain start letter", Exp::PlainStart, "a", 1, 1},
      {"plain start multibyte", Exp::PlainStart, "\xC3\xA9", 1, 1},
      {"plain start lone cr", Exp::PlainStart, "\rx", 1, -1},
      {"plain start crlf", Exp::PlainStart, "\r\n", -1, -1},
      {"plain start tab", Exp::PlainStart, "\t", -1, -1},
      {"plain start comma", Exp::PlainStart, ",", -1, -1},
      {"plain start [", Exp::PlainStart, "[", -1, -1},
      {"plain start ]", Exp::PlainStart, "]", -1, -1},
      {"plain start {", Exp::PlainStart, "{", -1, -1},
      {"plain start }", Exp::PlainStart, "}", -1, -1},
      {"plain start #", Exp::PlainStart, "#", -1, -1},
      {"plain start &", Exp::PlainStart, "&", -1, -1},
      {"plain start *", Exp::PlainStart, "*", -1, -1},
      {"plain start !", Exp::PlainStart, "!", -1, -1},
      {"plain start |", Exp::PlainStart, "|", -1, -1},
      {"plain start >", Exp::PlainStart, ">", -1, -1},
      {"plain start %", Exp::PlainStart, "%", -1, -1},
      {"plain start @", Exp::PlainStart, "@", -1, -1},
      {"plain start backtick", Exp::PlainStart, "`", -1, -1},
      {"plain start single quote", Exp::PlainStart, "'", -1, -1},
      {"plain start double quote", Exp::PlainStart, "\"", -1, -1},
      {"flow plain start question", Exp::FlowPlainStart, "?x", 1, 1},
      {"flow plain start question space", Exp::FlowPlainStart, "? ", -1, -1},
      {"flow plain start question bracket", Exp::FlowPlainStart, "?]", -1, -1},
      {"flow plain start hyphen bracket", Exp::FlowPlainStart, "-]", -1, -1},
      {"flow plain start colon comma", Exp::FlowPlainStart, ":,", -1, -1},
      {"flow plain start comma", Exp::FlowPlainStart, ",", -1, -1},
      {"flow plain start hyphen at end", Exp::FlowPlainStart, "-", -1, -1},
      {"flow plain start hyphen space", Exp::FlowPlainStart, "- ", -1, -1},
      {"flow plain start hyphen tab", Exp::FlowPlainStart, "-\t", -1, -1},
      {"flow plain start hyphen line feed", Exp::FlowPlainStart, "-\n", -1, -1},
      {"flow plain start colon space", Exp::FlowPlainStart, ": ", -1, -1},
      {"flow plain start colon letter", Exp::FlowPlainStart, ":x", 1, 1},
      {"flow plain start letter", Exp::FlowPlainStart, "a", 1, 1},
      {"flow plain start brace", Exp::FlowPlainStart, "}", -1, -1},
      {"plain end at end", Exp::PlainEnd, ":", 1, 1},
      {"plain end then letter", Exp::PlainEnd, ":x", -1, -1},
      {"flow plain end colon brace", Exp::FlowPlainEnd, ":}", 2, 2},
      {"flow plain end colon bracket", Exp::FlowPlainEnd, ":]", 2, 2},
      {"flow plain end colon letter", Exp::FlowPlainEnd, ":x", -1, -1},
      {"flow plain end brace", Exp::FlowPlainEnd, "{", 1, 1},
      {"flow plain end question", Exp::FlowPlainEnd, "?", -1, -1},
      {"flow plain end colon bracket", Exp::FlowPlainEnd, ":[", 2, 2},
      {"flow plain end not #", Exp::FlowPlainEnd, "#", -1, -1},
      {"plain scan end colon space", Exp::PlainScanEnd, ": ", 2, 2},
      {"plain scan end colon at end", Exp::PlainScanEnd, ":", 1, 1},
      {"plain scan end space comment", Exp::PlainScanEnd, " #", 2, 2},
      {"plain scan end tab comment", Exp::PlainScanEnd, "\t#", 2, 2},
      {"plain scan end crlf comment", Exp::PlainScanEnd, "\r\n#", 3, 3},
      {"plain scan end bare #", Exp::PlainScanEnd, "#", -1, -1},
      {"plain scan end space letter", Exp::PlainScanEnd, " a", -1, -1},
      {"plain scan end comma", Exp::PlainScanEnd, ",", -1, -1},
      {"flow plain scan end comma", Exp::FlowPlainScanEnd, ",", 1, 1},
      {"flow plain scan end colon comma", Exp::FlowPlainScanEnd, ":,", 2, 2},
      {"flow plain scan end colon at end", Exp::FlowPlainScanEnd, ":", 1, 1},
      {"flow plain scan end comment", Exp::FlowPlainScanEnd, "\n#", 2, 2},
      {"flow plain scan end letter", Exp::FlowPlainScanEnd, "a", -1, -1},
      {"doubled quote", Exp::EscapedSingleQuote, "''", 2, 2},
      {"single quote", Exp::EscapedSingleQuote, "'a", -1, -1},
      {"escaped line feed", Exp::EscapedLineBreak, "\\\n", 2, 2},
      {"escaped crlf", Exp::EscapedLineBreak, "\\\r\n", 3, 3},
      {"escaped letter n", Exp::EscapedLineBreak, "\\n", -1, -1},
      {"chomping plus", Exp::ChompingIndicator, "+", 1, 1},
      {"chomping not digit", Exp::ChompingIndicator, "1", -1, -1},
      {"header plus digit", Exp::BlockHeaderIndicators, "+1", 2, 2},
      {"header digit minus", Exp::BlockHeaderIndicators, "1-", 2, 2},
      {"header plus", Exp::BlockHeaderIndicators, "+", 1, 1},
      {"header digit", Exp::BlockHeaderIndicators, "7", 1, 1},
      {"header two chomps", Exp::BlockHeaderIndicators, "+-", 1, 1},
      {"header two digits", Exp::BlockHeaderIndicators, "12", 1, 1},
      {"header other", Exp::BlockHeaderIndicators, "x", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegEx& pattern = c.pattern();
    EXPECT_EQ(pattern.MatchLength(c.input), c.onString);
    // The stream shows CR LF as two characters still, which is why the crlf rows have the same
    // length in both columns. Only a carriage return without a line feed after it reads
    // differently.
    RawStream raw(c.input);
    EXPECT_EQ(pattern.MatchLength(raw.stream), c.onStream);
  }
}

// Matches one byte that is equal to some character of the text, so Any("+-") accepts "+" or "-"
// with length 1.
RegEx Any(const std::string& text) { return RegEx(text, YAML::OP_OR); }
// Matches the characters of the text one after the other, so Seq("---") needs all three hyphens
// and gives length 3.
RegEx Seq(const std::string& text) { return RegEx(text, YAML::OP_SEQUENCE); }

// The definitions of the named patterns, written out from their meaning and
// kept as plain trees, to compare the shared patterns with on every input.
std::map<std::string, RegEx> ReferencePatterns() {
  // Entries are built in order, and later ones read earlier ones through operator[]. Reading a
  // name before it is assigned would not fail: it would insert a default RegEx, which matches only
  // at the end of input, and the pattern built from it would be quietly different.
  std::map<std::string, RegEx> p;
  p["SpaceChar"] = RegEx(' ');
  p["TabChar"] = RegEx('\t');
  p["WhiteSpace"] = p["SpaceChar"] || p["TabChar"];
  p["LineBreak"] = RegEx('\n') || Seq("\r\n");
  p["WhiteSpaceOrBreak"] = p["WhiteSpace"] || p["LineBreak"];
  p["DecimalDigit"] = RegEx('0', '9');
  p["Letter"] = RegEx('a', 'z') || RegEx('A', 'Z');
  p["LetterOrDigit"] = p["Letter"] || p["DecimalDigit"];
  p["WordChar"] = p["LetterOrDigit"] || RegEx('-');
  p["HexDigit"] = p["DecimalDigit"] || RegEx('A', 'F') || RegEx('a', 'f');
  // The zero byte needs a RegEx of its own because the text given to Any ends at its first zero.
  // Tab, line feed and carriage return (09, 0A, 0D) are left out of the list. After the byte C2
  // the ranges 80 to 84 and 86 to 9F leave a gap at 85, so U+0085 counts as printable; C2 alone
  // does not match.
  p["NonPrintable"] =
      RegEx('\0') || Any("\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x7F") ||
      RegEx('\x0E', '\x1F') ||
      (RegEx('\xC2') + (RegEx('\x80', '\x84') || RegEx('\x86', '\x9F')));
  p["ByteOrderMark"] = Seq("\xEF\xBB\xBF");
  p["CommentStart"] = RegEx('#');
  // These references stay valid while p grows, because a std::map does not move its elements on
  // insertion. With a container that does, they would dangle after a later assignment.
  const RegEx& wsb = p["WhiteSpaceOrBreak"];
  const RegEx& hex = p["HexDigit"];
  // A negation matches exactly one byte, however long its operand is. The two bytes of "\xC3\xA9"
  // are therefore matched one at a time, and the first gives length 1.
  p["AnchorChar"] = !(Any("[]{},") || wsb);
  // This is not the complement of AnchorChar. '[' and '{' are in neither set, while '?', ':', '%',
  // '@' and '`' are in both, so the order in which a caller tries the two patterns matters.
  p["AnchorTerminator"] = Any("?:,]}%@`") || wsb;
  // '%' is missing from the list on purpose of the third branch: it counts only with two
  // hexadecimal digits after it. "%41" gives 3, while "%4" and "%4g" give no match at all instead
  // of a match of the bare '%'.
  p["UriChar"] =
      p["WordChar"] || Any("#;/?:@&=+$,_.!~*'()[]") || (RegEx('%') + hex + hex);
  // The underscore has to be listed here, as in UriChar, because WordChar covers letters, digits
  // and the hyphen only.
  p["TagChar"] =
      p["WordChar"] || Any("#;/?:@&=+$_.~*'()") || (RegEx('%') + hex + hex);
  // RegEx() matches only at the end of input and with length 0, so "---" alone gives 3. A blank or
  // break that follows is counted in the length: "--- " gives 4 and "---\r\n" gives 5. Other text
  // after the marker makes the whole sequence fail.
  p["DocumentStartMarker"] = Seq("---") + (wsb || RegEx());
  p["DocumentEndMarker"] = Seq("...") + (wsb || RegEx());
  p["DocumentMarker"] = p["DocumentStartMarker"] || p["DocumentEndMarker"];
  p["BlockEntryIndicator"] = RegEx('-') + (wsb || RegEx());
  // There is no RegEx() branch here, unlike for '-' and ':', so a "?" at the very end of input
  // does not match.
  p["KeyIndicator"] = RegEx('?') + wsb;
  p["FlowKeyIndicator"] = RegEx('?') + wsb;
  p["ValueIndicator"] = RegEx(':') + (wsb || RegEx());
  // Within flow collections a colon may also be followed directly by a flow indicator. That
  // indicator is part of the length, so ":}" gives 2 although only the colon is the value mark.
  p["FlowValueIndicator"] = RegEx(':') + (wsb || RegEx() || Any(",[]{}"));
  // Nothing after the colon is looked at, so ":x" gives 1 where ValueIndicator gives -1.
  p["JsonValueIndicator"] = RegEx(':');
  // '-', '?' and ':' are absent because they can begin a plain scalar, depending on what follows.
  // The two patterns below handle them separately.
  const std::string indicators = ",[]{}#&*!|>%@`'\"";
  // The negation works as a look-ahead. For "-a" the inner sequence matches '-' but then finds
  // neither a blank, a break nor the end, so it fails and the negation gives 1. For "- " the inner
  // sequence matches two bytes and the negation gives -1.
  p["PlainStart"] =
      !(wsb || Any(indicators) || (Any("-?:") + (wsb || RegEx())));
  // The wider set after '-', '?' and ':' is the only difference from PlainStart: "?]" cannot start
  // a scalar here, but it can there.
  p["FlowPlainStart"] =
      !(wsb || Any(indicators) || (Any("-?:") + (wsb || RegEx() || Any(",[]{}"))));
  p["PlainEnd"] = RegEx(':') + (wsb || RegEx());
  // A colon ends the scalar only with a suitable character or the end after it, while a flow
  // indicator ends it alone. So ":," gives 2, "{" gives 1 and ":x" gives no match.
  p["FlowPlainEnd"] =
      (RegEx(':') + (wsb || RegEx() || Any(",[]{}"))) || Any(",[]{}");
  // A '#' counts only with white space or a break before it, and that part is included in the
  // length: " #" gives 2, "\r\n#" gives 3 and a bare "#" nothing.
  p["PlainScanEnd"] = p["PlainEnd"] || (wsb + p["CommentStart"]);
  p["FlowPlainScanEnd"] = p["FlowPlainEnd"] || (wsb + p["CommentStart"]);
  p["EscapedSingleQuote"] = Seq("''");
  p["EscapedLineBreak"] = RegEx('\\') + p["LineBreak"];
  p["ChompingIndicator"] = Any("+-");
  const RegEx& chomp = p["ChompingIndicator"];
  const RegEx& digit = p["DecimalDigit"];
  // Or takes the first operand that matches, not the longest, so the two-byte forms must come
  // before the single ones. With chomp in front, "+1" would give 1 and not 2. For "+-" both
  // two-byte forms fail and chomp gives 1.
  p["BlockHeaderIndicators"] =
      (chomp + digit) || (digit + chomp) || chomp || digit;
  return p;
}

// Each text is matched four times per pattern: by the plain tree and by the shared pattern, on the
// string and on the stream. The expected value comes from the plain tree, so a deliberate change
// to a named pattern must be made in ReferencePatterns too.
TEST(Exp, NamedPatternsFollowTheirDefinitions) {
  const std::map<std::string, RegEx> reference = ReferencePatterns();
  const auto& named = treeloom_test::NamedPatterns();
  // Equal sizes, together with the lookup by name below, keep a pattern that was added on one side
  // only from going unnoticed.
  ASSERT_EQ(reference.size(), named.size());
  // Counters run parallel to named: failures[i] belongs to named[i].
  std::vector<int> failures(named.size(), 0);
  for (const std::string& text : treeloom_test::PatternInputs()) {
    // One stream serves all the patterns for this text. That works because matching does not
    // consume, so each pattern starts at the same first character.
    RawStream raw(text);
    for (std::size_t i = 0; i < named.size(); ++i) {
      // at() throws for a name that has no reference, so a renamed pattern stops the test instead
      // of being compared with a default RegEx.
      const RegEx& expected = reference.at(named[i].name);
      const RegEx& actual = named[i].get();
      // Slot 0 is the string and slot 1 the stream. The array a and the wording of the failure
      // message rely on the same order.
      const int e[] = {expected.MatchLength(text),
                       expected.MatchLength(raw.stream)};
      const int a[] = {actual.MatchLength(text),
                       actual.MatchLength(raw.stream)};
      for (int k = 0; k < 2; ++k) {
        if (e[k] == a[k]) continue;
        // The counter goes up on each mismatch, but only the first five per pattern are printed. A
        // broken pattern can fail on a great many inputs and would otherwise flood the output.
        if (++failures[i] <= 5)
          ADD_FAILURE() << named[i].name << " on "
                        << (k == 0 ? "string " : "stream ") << HexBytes(text)
                        << ": expected " << e[k] << ", got " << a[k];
      }
    }
  }
  // Gives the full count for each pattern, including the mismatches that were not printed.
  for (std::size_t i = 0; i < named.size(); ++i)
    EXPECT_EQ(failures[i], 0) << named[i].name;
}

// Compares addresses and not matches. An accessor that built a new RegEx on each call would still
// match correctly and pass the tests above, but it would fail here.
TEST(Exp, NamedPatternsAreBuiltOnceEach) {
  for (const treeloom_test::NamedPattern& named :
       treeloom_test::NamedPatterns()) {
    SCOPED_TRACE(named.name);
    EXPECT_EQ(&named.get(), &named.get());
  }
  // Equal definitions still make separate patterns.
  EXPECT_NE(&Exp::KeyIndicator(), &Exp::FlowKeyIndicator());
  // ReferencePatterns defines both of these as a colon followed by white space, a break or the
  // end, yet each accessor must return an object of its own.
  EXPECT_NE(&Exp::ValueIndicator(), &Exp::PlainEnd());
}

// An empty text gives 0 and is no error. With more than eight digits the leading ones drop out:
// nine digits, "123456789", leave 0x23456789, and "100000000" leaves 0 because its only non-zero
// digit is the one lost.
TEST(Exp, ParseHexReadsDigitsOfBothCases) {
  struct Case {
    std::string text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"9", 9},
      {"a", 10},
      {"F", 15},
      {"ff", 255},
      {"00e9", 0xE9},
      {"10FFFF", 0x10FFFF},
      {"DeadBeef", 0xDEADBEEF},
      {"FFFFFFFF", 0xFFFFFFFF},
      // Only the low 32 bits are kept.
      {"123456789", 0x23456789},
      {"100000000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row here should fail, so the mark, which matters for the error alone, can be a default
    // one.
    EXPECT_EQ(Exp::ParseHex(c.text, YAML::Mark()), c.value);
  }
}

// The text must consist of digits alone: a "0x" prefix, a sign or a blank on either side is
// refused. The error carries the mark that was passed in, not the place of the bad character, so
// "G" and "12:" report the same position.
TEST(Exp, ParseHexRejectsOtherCharactersAtTheGivenMark) {
  const char* const texts[] = {"G",  "g",  "0x1", " 1",   "1 ",
                               "-1", "+1", "12:", "\x04", "1\xC3\xA9"};
  for (const char* text : texts) {
    SCOPED_TRACE(HexBytes(text));
    // Three different non-zero numbers in the mark would reveal two fields exchanged or one left
    // out.
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { Exp::ParseHex(text, YAML::Mark(17, 3, 5)); },
        "bad character found while scanning hex number", YAML::Mark(17, 3, 5)));
  }
  // A zero byte inside the text is a character like any other.
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [] { Exp::ParseHex(std::string("1\0", 2), YAML::Mark(0, 0, 0)); },
      "bad character found while scanning hex number", YAML::Mark(0, 0, 0)));
}

// The result is one raw byte, not UTF-8: 0xFF gives the single byte FF, while the escape \xFF in
// the test below gives C3 BF. Higher bits are dropped, so 0x141 becomes 0x41, "A".
TEST(Exp, StrKeepsTheLowByte) {
  struct Case {
    std::uint32_t code;
    std::string text;
  };
  const Case cases[] = {
      {0x41, "A"},    {0x141, "A"},         {0, std::string(1, '\0')},
      {0xFF, "\xFF"}, {0xFFFFFF04, "\x04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The hexadecimal forms are compared so that a failure on bytes such as 00 or FF can be read
    // in the message.
    EXPECT_EQ(HexBytes(Exp::Str(c.code)), HexBytes(c.text));
  }
}

// Escape reads the backslash, or the first of two single quotes, itself, so each stream starts at
// the beginning of the sequence. Code points come back as UTF-8.
TEST(Exp, EscapeExpandsEachSequence) {
  struct Case {
    const char* name;
    std::string input;  // the sequence, then "!"
    std::string expansion;
  };
  const Case cases[] = {
      {"zero", "\\0", std::string(1, '\0')},
      {"bell", "\\a", "\x07"},
      {"backspace", "\\b", "\x08"},
      {"tab letter", "\\t", "\x09"},
      {"tab character", "\\\t", "\x09"},
      {"line feed", "\\n", "\x0A"},
      {"vertical tab", "\\v", "\x0B"},
      {"form feed", "\\f", "\x0C"},
      {"carriage return", "\\r", "\x0D"},
      {"escape", "\\e", "\x1B"},
      {"space", "\\ ", " "},
      {"double quote", "\\\"", "\""},
      {"slash", "\\/", "/"},
      {"backslash", "\\\\", "\\"},
      {"next line", "\\N", "\xC2\x85"},
      {"no-break space", "\\_", "\xC2\xA0"},
      {"line separator", "\\L", "\xE2\x80\xA8"},
      {"paragraph separator", "\\P", "\xE2\x80\xA9"},
      {"doubled single quote", "''", "'"},
      {"hex letter", "\\x41", "A"},
      {"hex zero", "\\x00", std::string(1, '\0')},
      {"hex lower case", "\\x7f", "\x7F"},
      {"hex two bytes", "\\xFF", "\xC3\xBF"},
      {"short e acute", "\\u00e9", "\xC3\xA9"},
      {"short e acute upper", "\\u00E9", "\xC3\xA9"},
      {"short 0004 is kept", "\\u0004", "\x04"},
      {"short two bytes lowest", "\\u0080", "\xC2\x80"},
      {"short two bytes highest", "\\u07FF", "\xDF\xBF"},
      {"short three bytes lowest", "\\u0800", "\xE0\xA0\x80"},
      {"short byte order mark", "\\uFEFF", "\xEF\xBB\xBF"},
      {"short highest", "\\uFFFF", "\xEF\xBF\xBF"},
      {"long letter", "\\U00000041", "A"},
      {"long smiley", "\\U0001F600", "\xF0\x9F\x98\x80"},
      {"long lowest four bytes", "\\U00010000", "\xF0\x90\x80\x80"},
      {"long highest", "\\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      // A surrogate pair written as two escapes is one character.
      {"surrogate pair", "\\uD834\\uDD1E", "\xF0\x9D\x84\x9E"},
      {"surrogate pair, lower case", "\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
      {"highest surrogate pair", "\\uDBFF\\uDFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "!" is neither a hexadecimal digit nor a backslash, so it cannot extend a sequence, and
    // it shows whether Escape stopped too early or too late.
    RawStream raw(c.input + "!");
    EXPECT_EQ(HexBytes(Exp::Escape(raw.stream)), HexBytes(c.expansion));
    // Exactly the sequence is consumed.
    EXPECT_EQ(raw.stream.peek(), '!');
    // No input here holds a line break, so the line stays 0 and the column equals the position.
    // The surrogate pair, twelve characters long, must end at Mark(12, 0, 12).
    const auto length = static_cast<std::int32_t>(c.input.size());
    EXPECT_EQ(raw.stream.CurrentMark(), YAML::Mark(length, 0, length));
  }
}

// This overload starts directly at the digits, with no backslash or letter before them, and reads
// exactly codeLength of them. A length of 0 reads nothing and gives the code 0, which is a single
// zero byte and not an empty string.
TEST(Exp, EscapeOfACodeLength) {
  struct Case {
    std::string input;
    int codeLength;
    std::string expansion;
    char next;
  };
  // Six digits is a length that none of the letter escapes above uses; they take two, four or
  // eight.
  const Case cases[] = {
      {"41x", 2, "A", 'x'},
      {"10FFFFx", 6, "\xF4\x8F\xBF\xBF", 'x'},
      {"e9x", 2, "\xC3\xA9", 'x'},
      {"x", 0, std::string(1, '\0'), 'x'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RawStream raw(c.input);
    EXPECT_EQ(HexBytes(Exp::Escape(raw.stream, c.codeLength)),
              HexBytes(c.expansion));
    EXPECT_EQ(raw.stream.peek(), c.next);
  }
}

// The reported mark lies behind the characters that were read, not at the backslash: "\q" fails at
// position 2. The next character is checked as well, so a failed escape must not take more input
// than its mark says.
TEST(Exp, EscapeErrorsReportThePositionAfterWhatWasRead) {
  struct Case {
    const char* name;
    std::string input;
    int skip;  // characters consumed before the escape
    std::string message;
    YAML::Mark mark;
    char next;  // the character after the failure
  };
  // peek() gives this value once the input is used up, so the rows that expect it check that
  // nothing was left unread.
  const char eoi = YAML::Stream::EndOfInput;
  const Case cases[] = {
      {"unknown letter",
       "\\q!",
       0,
       "unknown escape character: q",
       {2, 0, 2},
       '!'},
      {"unknown after a line",
       "\n\\q!",
       1,
       "unknown escape character: q",
       {3, 1, 2},
       '!'},
      {"escaped line feed",
       "\\\n!",
       0,
       "unknown escape character: \n",
       {2, 1, 0},
       '!'},
      // Not the end-of-input sentinel taken for a character, past the end.
      {"backslash at end",
       "\\",
       0,
       "illegal EOF in scalar",
       {1, 0, 1},
       eoi},
      {"high surrogate",
       "\\uD800!",
       0,
       "invalid unicode: 55296",
       {6, 0, 6},
       '!'},
      {"single quote, which only single quotes double",
       "\\'!",
       0,
       "unknown escape character: '",
       {2, 0, 2},
       '!'},
      {"high surrogate before an escape that is no low one",
       "\\uD800\\u0041",
       0,
       "invalid unicode: 55296",
       {6, 0, 6},
       '\\'},
      {"high surrogate before a short escape",
       "\\uD800\\xDC",
       0,
       "invalid unicode: 55296",
       {6, 0, 6},
       '\\'},
      {"two high surrogates",
       "\\uD800\\uD800",
       0,
       "invalid unicode: 55296",
       {6, 0, 6},
       '\\'},
      {"low surrogate first",
       "\\uDC00\\uD800",
       0,
       "invalid unicode: 56320",
       {6, 0, 6},
       '\\'},
      {"low surrogate",
       "\\uDFFF!",
       0,
       "invalid unicode: 57343",
       {6, 0, 6},
       '!'},
      {"long surrogate",
       "\\U0000D800",
       0,
       "invalid unicode: 55296",
       {10, 0, 10},
       eoi},
      {"beyond unicode",
       "\\U00110000!",
       0,
       "invalid unicode: 1114112",
       {10, 0, 10},
       '!'},
      {"largest value, unsigned",
       "\\UFFFFFFFF",
       0,
       "invalid unicode: 4294967295",
       {10, 0, 10},
       eoi},
      {"bad second digit",
       "\\x4G!",
       0,
       "bad character found while scanning hex number",
       {4, 0, 4},
       '!'},
      {"bad first digit",
       "\\xG4!",
       0,
       "bad character found while scanning hex number",
       {4, 0, 4},
       '!'},
      {"blank among digits",
       "\\u 041!",
       0,
       "bad character found while scanning hex number",
       {6, 0, 6},
       '!'},
      {"digits cut by the end",
       "\\x4",
       0,
       "bad character found while scanning hex number",
       {4, 0, 4},
       eoi},
      {"short digits cut by the end",
       "\\u12",
       0,
       "bad character found while scanning hex number",
       {6, 0, 6},
       eoi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawStream raw(c.input);
    raw.stream.eat(c.skip);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { Exp::Escape(raw.stream); }, c.message, c.mark));
    // The stream must still be usable after the exception, standing right behind the characters
    // that were read.
    EXPECT_EQ(raw.stream.peek(), c.next);
  }
}

}  // namespace
