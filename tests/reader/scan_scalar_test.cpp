// SPDX-License-Identifier: MIT
// Scalar scanning: plain, single- and double-quoted, literal and folded
// scalars; folding, chomping, block headers, indentation, escapes, document
// markers and tabs inside scalars, and the errors of scalar text.
#include "reader/scan_scalar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "reader/stream.h"
#include "support/expect_error.h"
#include "support/scan_cases.h"

namespace {

using treeloom_test::ExpectScanErrors;
using treeloom_test::ExpectTokens;
using treeloom_test::Tok;
using treeloom_test::TokenCase;

// Lines and columns count from zero, and the mark is that of the scalar's first character, even
// where its text was folded from several lines.
std::string Plain(const std::string& value, int line, int column) {
  return Tok("SCALAR", value, line, column);
}

// Quoted and block scalars share one token kind, so an expectation built here holds for either.
// The mark is that of the opening quote or of the '|' or '>' indicator, not of the first character
// of the content.
std::string Quoted(const std::string& value, int line, int column) {
  // An empty value goes through the form of Tok that takes no value, so that "''" or a bare "|" is
  // expected as a kind and a mark alone.
  if (value.empty()) return Tok("QUOTED_OR_BLOCK_SCALAR", line, column);
  return Tok("QUOTED_OR_BLOCK_SCALAR", value, line, column);
}

// The tokens of "k: <scalar>" at line `line`, the map ending at `endLine`.
std::vector<std::string> PairTokens(int line, const std::string& scalar,
                                    int endLine) {
  // The scalar comes in already rendered with a mark of its own. BLOCK_MAP_END is put at column 0
  // even if the last line holds text: for "k: b#c # d" it is expected at 0:0, and for "k: 'a\nb'"
  // at 1:0.
  return {Tok("BLOCK_MAP_START", line, 0), Tok("KEY", line, 0),
          Plain("k", line, 0),             Tok("VALUE", line, 1),
          scalar,                          Tok("BLOCK_MAP_END", endLine, 0)};
}

// Counts line feeds alone. For a text that does not end in one, the result is the zero-based
// number of its last line, which is what PairTokens takes as endLine.
int CountLines(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

// A single line break folds into a space, and of n breaks in a row the first is dropped, leaving n
// - 1 line feeds: "a\n\n\n b" has three breaks and gives "a\n\nb". Blanks on either side of a
// break go. A '#' ends the scalar only after a blank or a tab, and a ':' glued to the next
// character is text. Inside a block map or sequence, a line at the column of the next key or entry
// ends the scalar, whereas at the top level a line at column 0 continues it.
TEST(ScanScalar, PlainScalarsFoldAndEnd) {
  ExpectTokens({
      {"two lines fold into one", "a\n b", {Plain("a b", 0, 0)}},
      {"a top-level scalar continues at column 0", "a\nb",
       {Plain("a b", 0, 0)}},
      {"a '%' line continues a top-level scalar", "a\n%X",
       {Plain("a %X", 0, 0)}},
      {"an entry's scalar ends at the next entry", "- a\n- b",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", Plain("a", 0, 2),
        "BLOCK_ENTRY @1:0", Plain("b", 1, 2), "BLOCK_SEQ_END @1:0"}},
      {"an empty line becomes a line feed", "a\n\n b", {Plain("a\nb", 0, 0)}},
      {"two empty lines become two line feeds", "a\n\n\n b",
       {Plain("a\n\nb", 0, 0)}},
      {"blank and '#' end the scalar", "a # c", {Plain("a", 0, 0)}},
      {"'#' glued to text is text", "a#b", {Plain("a#b", 0, 0)}},
      {"tab and '#' end the scalar", "a\t# c", {Plain("a", 0, 0)}},
      {"trailing blanks are trimmed", "a b  ", {Plain("a b", 0, 0)}},
      {"colon glued to text is text", "a:b c", {Plain("a:b c", 0, 0)}},
      {"flow indicators are text in block context", "a,b[c]{d}?e",
       {Plain("a,b[c]{d}?e", 0, 0)}},
      {"a lone carriage return breaks the line", "a\rb", {Plain("a b", 0, 0)}},
      {"value continued on a more indented line", "k: a\n  b\nc: d",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Plain("k", 0, 0), "VALUE @0:1",
        Plain("a b", 0, 3), "KEY @2:0", Plain("c", 2, 0), "VALUE @2:1",
        Plain("d", 2, 3), "BLOCK_MAP_END @2:0"}},
      {"entry continued on a more indented line", "- a\n  b\n- c",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", Plain("a b", 0, 2),
        "BLOCK_ENTRY @2:0", Plain("c", 2, 2), "BLOCK_SEQ_END @2:0"}},
      {"value with '#' inside", "k: b#c # d",
       PairTokens(0, Plain("b#c", 0, 3), 0)},
      {"trailing blanks of a line go in flow", "[a   \n  b]",
       {"FLOW_SEQ_START @0:0", Plain("a b", 0, 1), "FLOW_SEQ_END @1:3"}},
  });
}

// Characters that are text in block context ("a,b[c]{d}?e" above) end the scalar here, even with
// no blank before them. In "[a{b}]" the "b" has no ':' and is a key all the same: its VALUE is
// expected at the '}' itself, with the same mark, 0:4, as FLOW_MAP_END.
TEST(ScanScalar, PlainScalarsInFlowStopAtIndicators) {
  ExpectTokens({
      {"']'", "[a]",
       {"FLOW_SEQ_START @0:0", Plain("a", 0, 1), "FLOW_SEQ_END @0:2"}},
      {"','", "[a,b]",
       {"FLOW_SEQ_START @0:0", Plain("a", 0, 1), "FLOW_ENTRY @0:2",
        Plain("b", 0, 3), "FLOW_SEQ_END @0:4"}},
      {"'['", "[a[b]]",
       {"FLOW_SEQ_START @0:0", Plain("a", 0, 1), "FLOW_SEQ_START @0:2",
        Plain("b", 0, 3), "FLOW_SEQ_END @0:4", "FLOW_SEQ_END @0:5"}},
      {"'{' and '}'", "[a{b}]",
       {"FLOW_SEQ_START @0:0", Plain("a", 0, 1), "FLOW_MAP_START @0:2",
        "KEY @0:3", Plain("b", 0, 3), "VALUE @0:4", "FLOW_MAP_END @0:4",
        "FLOW_SEQ_END @0:5"}},
      {"':' before a line break", "[a:\nb]",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", Plain("a", 0, 1), "VALUE @0:2",
        Plain("b", 1, 0), "FLOW_SEQ_END @1:1"}},
      {"':' glued to text does not stop it", "[a:b]",
       {"FLOW_SEQ_START @0:0", Plain("a:b", 0, 1), "FLOW_SEQ_END @0:4"}},
      {"blank and '#'", "[a #c\n]",
       {"FLOW_SEQ_START @0:0", Plain("a", 0, 1), "FLOW_SEQ_END @1:0"}},
  });
}

// A top-level plain scalar may go on at column 0, so hyphens there have to be told from text. They
// are a marker when a blank follows, as in "--- c", but "---b" is one more line of text and folds
// in as "a ---b".
TEST(ScanScalar, DocumentMarkerEndsPlainScalar) {
  ExpectTokens({
      {"start marker at column 0", "--- a\nb\n--- c",
       {"DOC_START @0:0", Plain("a b", 0, 4), "DOC_START @2:0",
        Plain("c", 2, 4)}},
      {"end marker at column 0", "--- a\n...\n",
       {"DOC_START @0:0", Plain("a", 0, 4), "DOC_END @1:0"}},
      {"hyphens glued to text are text", "--- a\n---b",
       {"DOC_START @0:0", Plain("a ---b", 0, 4)}},
  });
}

TEST(ScanScalar, QuotedScalars) {
  // The characters stand in the order of the escapes in the "every single-character escape" case
  // below, so the two must be changed together. The NUL is added by count, because a literal
  // starting with "\0" would be taken as an empty C string. 0x09 appears twice: once for "\t" and
  // once for a backslash followed by a real tab.
  const std::string allEscapes =
      std::string(1, '\0') +
      "\x07\x08\x09\x09\x0A\x0B\x0C\x0D\x1B \"/\\"
      "\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9";
  // Trimming before a line break stops at the last escape. In "a\t  \nb", with the tab written as
  // an escape, the tab stays, the two blanks after it go and the break adds a space, giving a,
  // tab, space, b. Blanks right before the closing quote are content, since no break follows them.
  // Line breaks before the closing quote fold as they do elsewhere, so three of them leave two
  // line feeds and nothing is chomped.
  ExpectTokens({
      {"doubled single quote", "'it''s'", {Quoted("it's", 0, 0)}},
      {"doubled quote at the end", "'a'''", {Quoted("a'", 0, 0)}},
      {"empty single-quoted", "''", {Quoted("", 0, 0)}},
      {"empty double-quoted", "\"\"", {Quoted("", 0, 0)}},
      {"backslash is text in single quotes", "'a\\b\\'",
       {Quoted("a\\b\\", 0, 0)}},
      {"escape letters are text in single quotes", "'\\q\\n'",
       {Quoted("\\q\\n", 0, 0)}},
      {"line break folds into a space", "'a\n  b'", {Quoted("a b", 0, 0)}},
      {"empty line becomes a line feed", "'a\n\n  b'",
       {Quoted("a\nb", 0, 0)}},
      {"trailing blanks before a break go", "'a  \n  b'",
       {Quoted("a b", 0, 0)}},
      {"carriage return and line feed fold too", "'a\r\n b'",
       {Quoted("a b", 0, 0)}},
      {"a tab at the start of a line is skipped", "'a\n\tb'",
       {Quoted("a b", 0, 0)}},
      {"blanks before the closing quote stay", "'a '", {Quoted("a ", 0, 0)}},
      {"leading blanks stay", "' a'", {Quoted(" a", 0, 0)}},
      {"escaped line break joins lines", "\"a\\\nb\"", {Quoted("ab", 0, 0)}},
      {"escaped line break skips the next indentation", "\"a\\\n   b\"",
       {Quoted("ab", 0, 0)}},
      {"blank before an escaped line break stays", "\"a \\\n b\"",
       {Quoted("a b", 0, 0)}},
      {"escaped tab before a break stays", "\"a\\t\nb\"",
       {Quoted("a\t b", 0, 0)}},
      {"blanks after an escaped tab go", "\"a\\t  \nb\"",
       {Quoted("a\t b", 0, 0)}},
      {"trailing blanks before a break go", "\"a  \nb\"",
       {Quoted("a b", 0, 0)}},
      {"escaped blank before a break stays", "\"a\\ \nb\"",
       {Quoted("a  b", 0, 0)}},
      {"blanks before the closing quote stay", "\"a  \"",
       {Quoted("a  ", 0, 0)}},
      {"escaped line feeds at the end are kept", "\"a\\n\\n\"",
       {Quoted("a\n\n", 0, 0)}},
      {"only an escaped line feed", "\"\\x0a\"", {Quoted("\n", 0, 0)}},
      {"line feeds folded from empty lines at the end are kept",
       "\"a\n\n\n\"", {Quoted("a\n\n", 0, 0)}},
      {"an empty line before the closing quote", "'a\n\n'",
       {Quoted("a\n", 0, 0)}},
      {"numeric escapes", "\"\\x41\\u00e9\\U0001F600\"",
       {Quoted("A\xC3\xA9\xF0\x9F\x98\x80", 0, 0)}},
      {"every single-character escape",
       "\"\\0\\a\\b\\t\\\t\\n\\v\\f\\r\\e\\ \\\"\\/\\\\\\N\\_\\L\\P\"",
       {Quoted(allEscapes, 0, 0)}},
      {"escaped NUL at the end", "\"a\\0\"",
       {Quoted(std::string("a") + '\0', 0, 0)}},
      {"hyphens not at column 0", "'a\n ---'", {Quoted("a ---", 0, 0)}},
      {"hyphens glued to text at column 0", "'a\n---x'",
       {Quoted("a ---x", 0, 0)}},
      {"continuation less indented than the key", "k: 'a\nb'",
       PairTokens(0, Quoted("a b", 0, 3), 1)},
      {"quoted key and value in flow", "{\"a b\": 'c d'}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", Quoted("a b", 0, 1), "VALUE @0:6",
        Quoted("c d", 0, 8), "FLOW_MAP_END @0:13"}},
  });
}

// The break that ends the header is not content: "|+" followed by three breaks keeps two. A
// missing final break is not made up, whatever the chomping. In "|\n x\n  " the indentation is 1,
// so the last line's second blank is content and the text ends in a blank. Breaks at the end are
// counted differently from those between lines: in a folded scalar three breaks after "a" stay
// three under keep, while three between "a" and "b" give two.
TEST(ScanScalar, BlockScalarChomping) {
  ExpectTokens({
      {"literal, clip", "|\n a\n b\n", {Quoted("a\nb\n", 0, 0)}},
      {"literal, no final break: none added", "|\n a\n b",
       {Quoted("a\nb", 0, 0)}},
      {"literal, keep, no final break", "|+\n a\n b", {Quoted("a\nb", 0, 0)}},
      {"literal, strip, no final break", "|-\n a\n b", {Quoted("a\nb", 0, 0)}},
      {"literal, last line of blanks without a break", "|\n x\n  ",
       {Quoted("x\n ", 0, 0)}},
      {"literal, keep, one line of blanks without a break", "|+\n  ",
       {Quoted("", 0, 0)}},
      {"folded, no final break", ">\n a\n b", {Quoted("a b", 0, 0)}},
      {"literal, clip keeps one break", "|\n a\n\n", {Quoted("a\n", 0, 0)}},
      {"literal, strip", "|-\n a\n\n", {Quoted("a", 0, 0)}},
      {"literal, keep", "|+\n a\n\n", {Quoted("a\n\n", 0, 0)}},
      {"literal, keep three", "|+\n a\n\n\n", {Quoted("a\n\n\n", 0, 0)}},
      {"literal, keep without content", "|+\n\n\n", {Quoted("\n\n", 0, 0)}},
      {"literal, clip without content", "|\n\n\n", {Quoted("", 0, 0)}},
      {"header at the end of input", "|", {Quoted("", 0, 0)}},
      {"header and a line break", "|\n", {Quoted("", 0, 0)}},
      {"folded, clip", ">\n a\n b\n", {Quoted("a b\n", 0, 0)}},
      {"folded, strip", ">-\n a\n b\n", {Quoted("a b", 0, 0)}},
      // Trailing line breaks are not folded: keep sees every one.
      {"folded, keep", ">+\n a\n\n\n", {Quoted("a\n\n\n", 0, 0)}},
      {"folded, keep one", ">+\n a\n", {Quoted("a\n", 0, 0)}},
      {"folded, keep after a more indented line", ">+\n a\n  b\n\n",
       {Quoted("a\n b\n\n", 0, 0)}},
      {"folded, clip after empty lines", ">\n a\n\n\n", {Quoted("a\n", 0, 0)}},
      {"folded, empty lines between paragraphs", ">\n a\n\n\n b\n",
       {Quoted("a\n\nb\n", 0, 0)}},
  });
}

// In a folded scalar, a line that starts with a blank or a tab after the indentation is more
// indented, and the breaks on both sides of it are kept as they are. So two breaks before such a
// line give two line feeds, where two breaks between ordinary lines give one. A carriage return,
// alone or with a line feed, comes out as a single line feed.
TEST(ScanScalar, BlockScalarLinesAndFolding) {
  ExpectTokens({
      {"literal keeps more indentation", "|\n a\n  b\n",
       {Quoted("a\n b\n", 0, 0)}},
      {"literal keeps trailing blanks", "|\n a  \n", {Quoted("a  \n", 0, 0)}},
      {"literal keeps tabs in content", "|\n a\tb\n", {Quoted("a\tb\n", 0, 0)}},
      {"tab after the indentation is content", "|\n \tx\n",
       {Quoted("\tx\n", 0, 0)}},
      {"literal keeps a leading empty line", "|\n\n a\n",
       {Quoted("\na\n", 0, 0)}},
      {"folded keeps a leading empty line", ">\n\n a\n",
       {Quoted("\na\n", 0, 0)}},
      {"folded: an empty line gives one line feed", ">\n a\n b\n\n c\n",
       {Quoted("a b\nc\n", 0, 0)}},
      {"folded: two empty lines give two", ">\n a\n\n\n b\n",
       {Quoted("a\n\nb\n", 0, 0)}},
      {"folded: more indented lines keep their breaks", ">\n a\n  b\n c\n",
       {Quoted("a\n b\nc\n", 0, 0)}},
      {"folded: empty line before a more indented one", ">\n a\n\n  b\n",
       {Quoted("a\n\n b\n", 0, 0)}},
      {"folded: a tab makes a line more indented", ">\n a\n \tb\n c\n",
       {Quoted("a\n\tb\nc\n", 0, 0)}},
      {"literal over carriage returns and line feeds", "|\r\n a\r\n b\r\n",
       {Quoted("a\nb\n", 0, 0)}},
      {"folded over carriage returns and line feeds", ">\r\n a\r\n b\r\n",
       {Quoted("a b\n", 0, 0)}},
      {"a lone carriage return breaks the line", "|\r a\r b\r",
       {Quoted("a\nb\n", 0, 0)}},
      {"folded ends at a less indented line", ">\n a\nb",
       {Quoted("a\n", 0, 0), Plain("b", 2, 0)}},
  });
}

// A digit is added to the column of the enclosing collection, and blanks beyond that sum are
// content. In "a:\n  - |2\n     x" the sequence is at column 2, so the indentation is 4 and the
// five blanks before "x" leave one in the text. Without a digit, the first content line sets the
// indentation and loses all of its leading blanks. The chomping indicator and the digit may come
// in either order.
TEST(ScanScalar, BlockScalarHeadersAndIndentation) {
  ExpectTokens({
      {"indentation digit at the top level", "|2\n   x\n",
       {Quoted(" x\n", 0, 0)}},
      {"indentation digit one", "|1\n  x\n", {Quoted(" x\n", 0, 0)}},
      {"digit then strip", "|2-\n   x\n\n", {Quoted(" x", 0, 0)}},
      {"strip then digit", "|-2\n   x\n\n", {Quoted(" x", 0, 0)}},
      {"keep then digit", "|+1\n x\n\n", {Quoted("x\n\n", 0, 0)}},
      {"comment after the header", "| # c\n a\n", {Quoted("a\n", 0, 0)}},
      {"tab and comment after the header", "|-\t# c\n a\n",
       {Quoted("a", 0, 0)}},
      {"folded with a digit and more indented lines", ">2 # c\n   a\n   b\n",
       {Quoted(" a\n b\n", 0, 0)}},
      {"map value, indentation detected", "a: |\n  x\n  y\nb: c",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Plain("a", 0, 0), "VALUE @0:1",
        Quoted("x\ny\n", 0, 3), "KEY @3:0", Plain("b", 3, 0), "VALUE @3:1",
        Plain("c", 3, 3), "BLOCK_MAP_END @3:0"}},
      {"digit counts from the map's column", "a: |1\n  x\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Plain("a", 0, 0), "VALUE @0:1",
        Quoted(" x\n", 0, 3), "BLOCK_MAP_END @2:0"}},
      {"digit counts from the sequence's column", "a:\n  - |2\n     x\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Plain("a", 0, 0), "VALUE @0:1",
        "BLOCK_SEQ_START @1:2", "BLOCK_ENTRY @1:2", Quoted(" x\n", 1, 4),
        "BLOCK_SEQ_END @3:0", "BLOCK_MAP_END @3:0"}},
      {"block scalar as an entry", "- |\n  a\n- b",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", Quoted("a\n", 0, 2),
        "BLOCK_ENTRY @2:0", Plain("b", 2, 2), "BLOCK_SEQ_END @2:0"}},
      {"ends at the next key of the enclosing map",
       "a:\n  b: |\n    x\n  c: d",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Plain("a", 0, 0), "VALUE @0:1",
        "BLOCK_MAP_START @1:2", "KEY @1:2", Plain("b", 1, 2), "VALUE @1:3",
        Quoted("x\n", 1, 5), "KEY @3:2", Plain("c", 3, 2), "VALUE @3:3",
        Plain("d", 3, 5), "BLOCK_MAP_END @3:0", "BLOCK_MAP_END @3:0"}},
  });
}

// The two messages are marked differently. A zero is reported after it has been read, so "|0"
// gives column 2, while an unexpected character is reported where it stands, so "|x" gives column
// 1. In "|10" the '1' is already the indentation digit, and the '0' is therefore an unexpected
// character and not a zero indentation.
TEST(ScanScalar, BlockScalarHeaderErrors) {
  ExpectScanErrors({
      {"zero", "|0", "cannot set zero indentation for a block scalar", 0, 2},
      {"strip then zero", "|-0\n a",
       "cannot set zero indentation for a block scalar", 0, 3},
      {"folded zero", ">0", "cannot set zero indentation for a block scalar",
       0, 2},
      {"zero in a map value", "a: |0",
       "cannot set zero indentation for a block scalar", 0, 5},
      {"letter after the indicator", "|x",
       "unexpected character in block scalar", 0, 1},
      {"letter after a blank", "| x", "unexpected character in block scalar",
       0, 2},
      {"two digits", "|10", "unexpected character in block scalar", 0, 2},
      {"two chomping indicators", "|++", "unexpected character in block scalar",
       0, 2},
      {"letter after the indicators", "|2-x",
       "unexpected character in block scalar", 0, 3},
      {"text after blanks", ">-1 a", "unexpected character in block scalar", 0,
       4},
  });
}

// The mark is on the tab itself. A tab is an error while indentation is still owed: in the first
// case the scalar's indentation is 2 and the third line has one blank before its tab. Once the
// indentation is complete a tab is content, as in "|\n \tx\n" above.
TEST(ScanScalar, TabInIndentation) {
  ExpectScanErrors({
      {"tab inside the detected indentation", "a: |\n  x\n \ty",
       "illegal tab when looking for indentation", 2, 1},
      {"plain value continued after a tab", "a: b\n\tc",
       "illegal tab when looking for indentation", 1, 0},
      {"plain entry continued after a tab", "- a\n\tb",
       "illegal tab when looking for indentation", 1, 0},
      {"literal in a map continued after a tab", "a: |\n\tx",
       "illegal tab when looking for indentation", 1, 0},
  });
}

// At the top level a block scalar's content may start in column 0, as in
// "--- |" followed by unindented lines; a document marker there ends it. A
// digit in the header still sets the indentation itself.
TEST(ScanScalar, TopLevelBlockScalarContentFromColumnZero) {
  // Column 0 is just the least indentation allowed. When the first content line is indented by
  // two, that becomes the scalar's indentation, and a following "z" at column 0 ends the scalar
  // and starts a plain one at 3:0.
  ExpectTokens({
      {"literal after a document start", "--- |\nx\ny\n",
       {"DOC_START @0:0", Quoted("x\ny\n", 0, 4)}},
      {"folded after a document start", "--- >\nx\ny\n\nz\n",
       {"DOC_START @0:0", Quoted("x y\nz\n", 0, 4)}},
      {"folded, keep, ended by a document marker", "--- >+\nx\n\n---\n",
       {"DOC_START @0:0", Quoted("x\n\n", 0, 4), "DOC_START @3:0"}},
      {"a line starting with a tab is content", "|\n\tx\n",
       {Quoted("\tx\n", 0, 0)}},
      {"a document end marker ends it", "|\nx\n...\n",
       {Quoted("x\n", 0, 0), "DOC_END @2:0"}},
      {"detected from the first content line", "|\n  x\n  y\nz",
       {Quoted("x\ny\n", 0, 0), Plain("z", 3, 0)}},
      {"an explicit indentation still applies", "|2\n  x\nz",
       {Quoted("x\n", 0, 0), Plain("z", 2, 0)}},
  });
}

// The error is marked where the input ends, not where the scalar was opened. In "'a''" the last
// two quotes are one escaped quote, so the scalar is still open at column 4.
TEST(ScanScalar, EndOfInputInQuotedScalar) {
  ExpectScanErrors({
      {"single-quoted", "'abc", "illegal EOF in scalar", 0, 4},
      {"double-quoted over two lines", "\"ab\ncd", "illegal EOF in scalar", 1,
       2},
      {"after a doubled quote", "'a''", "illegal EOF in scalar", 0, 4},
      {"after an escaped quote", "\"a\\\"", "illegal EOF in scalar", 0, 4},
      {"after a backslash", "\"a\\", "illegal EOF in scalar", 0, 3},
      {"after a backslash on a later line", "k: \"a\n \\",
       "illegal EOF in scalar", 1, 2},
      {"map value", "k: 'v", "illegal EOF in scalar", 0, 5},
      {"input ends after a line break", "'a\n", "illegal EOF in scalar", 1,
       0},
  });
  // A long scalar checks the absolute position as well as line and column: one quote and 3000
  // characters put the end at 3001.
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [] { treeloom_test::ScanToEnd("\"" + std::string(3000, 'x')); },
      "illegal EOF in scalar", YAML::Mark(3001, 0, 3001)));
}

// A marker at column 0 ends a plain scalar but is an error inside quotes, also within a flow
// collection. It counts as a marker when the input ends right after it, and the error is marked at
// its first character.
TEST(ScanScalar, DocumentMarkerInQuotedScalar) {
  ExpectScanErrors({
      {"start marker", "'a\n--- b'", "illegal document indicator in scalar",
       1, 0},
      {"end marker", "\"a\n...\n\"", "illegal document indicator in scalar", 1,
       0},
      {"start marker at the end of input", "'a\n---",
       "illegal document indicator in scalar", 1, 0},
      {"inside a flow sequence", "[\"a\n--- b\"]",
       "illegal document indicator in scalar", 1, 0},
  });
}

TEST(ScanScalar, EscapeErrorsInDoubleQuotedScalar) {
  ExpectScanErrors({
      {"unknown letter", "\"\\q\"", "unknown escape character: q", 0, 3},
      {"unknown letter on a later line", "\"ab\n  \\q\"",
       "unknown escape character: q", 1, 4},
      {"unknown non-ASCII character", "\"\\\xC3\xA9\"",
       "unknown escape character: \xC3", 0, 3},
      {"letter in a hex escape", "\"\\x4G\"",
       "bad character found while scanning hex number", 0, 5},
      {"letter in a four-digit escape", "\"\\u00G0\"",
       "bad character found while scanning hex number", 0, 7},
      {"hex escape cut by the end of input", "\"\\x4",
       "bad character found while scanning hex number", 0, 5},
      {"high surrogate", "\"\\uD800\"", "invalid unicode: 55296", 0, 7},
      {"low surrogate", "\"\\uDFFF\"", "invalid unicode: 57343", 0, 7},
      {"above the Unicode range", "\"\\U00110000\"", "invalid unicode: 1114112",
       0, 11},
      {"largest eight-digit value", "\"\\UFFFFFFFF\"",
       "invalid unicode: 4294967295", 0, 11},
  });
  // One quote, 3000 characters, the backslash and the 'q' have been read when the error is raised,
  // hence position and column 3003.
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [] {
        treeloom_test::ScanToEnd("\"" + std::string(3000, 'x') + "\\q\"");
      },
      "unknown escape character: q", YAML::Mark(3003, 0, 3003)));
}

// Scalars of several read blocks, each behind a comment line whose length
// moves the block boundaries through the scalar.
std::vector<TokenCase> LongScalarCases(int padding) {
  const std::string pad =
      "#" + std::string(static_cast<std::size_t>(padding), 'p') + "\n";
  std::vector<TokenCase> cases;

  {
    // Colons, '#' and '?' glued to words are text.
    std::string words;
    // The first words are "w0:x#y?z w1 w2". They are joined by single blanks and hold no comma or
    // bracket, so the same string is both source and expected value, in block and in flow context.
    for (int i = 0; i < 700; ++i) {
      words += (i ? " w" : "w") + std::to_string(i);
      if (i % 7 == 0) words += ":x#y";
      if (i % 11 == 0) words += "?z";
    }
    const std::string text = pad + "k: " + words;
    cases.push_back({"plain, one line", text,
                     PairTokens(1, Plain(words, 1, 3), 1)});
    // The column just after the text, where the comma stands: the '[' takes column 0 and the words
    // start at 1. The "b" follows the comma and a blank, hence end + 2.
    const int end = 1 + static_cast<int>(words.size());
    cases.push_back({"plain in a flow sequence", pad + "[" + words + ", b]",
                     {Tok("FLOW_SEQ_START", 1, 0), Plain(words, 1, 1),
                      Tok("FLOW_ENTRY", 1, end), Plain("b", 1, end + 2),
                      Tok("FLOW_SEQ_END", 1, end + 3)}});
  }
  {
    std::string source = "k:";
    std::string value;
    // Words are joined by one space in the value, whether a blank or a line break with the next
    // line's two-blank indentation stood between them. Without that indentation the next line
    // would be at the map's own column and would not continue the value.
    for (int line = 0; line < 40; ++line) {
      source += line == 0 ? " " : "  ";
      for (int w = 0; w < 10; ++w) {
        const std::string word = "word" + std::to_string(line * 10 + w);
        source += (w ? " " : "") + word;
        value += (value.empty() ? "" : " ") + word;
      }
      source += "\n";
    }
    cases.push_back({"plain, folded over lines", pad + source,
                     PairTokens(1, Plain(value, 1, 3), 41)});
  }
  {
    std::string source = "k: \"";
    std::string value;
    for (int i = 0; i < 150; ++i) {
      if (i > 0) {
        // This test comes before the one for 10 because 50 and 100 are multiples of both: they get
        // the escaped break and add nothing to the value.
        if (i % 25 == 0) {
          source += "\\\n  ";  // escaped break: nothing between
        } else if (i % 10 == 0) {
          source += "  \n  ";  // folded break: one space
          value += " ";
        } else {
          source += " ";
          value += " ";
        }
      }
      // The segment ends in an escape, so the blanks written before a folded break follow an
      // escaped character directly. They must still be trimmed, while the character itself stays.
      source += "seg" + std::to_string(i) + " \\\"q\\\" \\t\\u00e9";
      value += "seg" + std::to_string(i) + " \"q\" \t\xC3\xA9";
    }
    source += "\"";
    const std::string text = pad + source;
    cases.push_back({"double-quoted with escapes and breaks", text,
                     PairTokens(1, Quoted(value, 1, 3), CountLines(text))});
  }
  {
    std::string source = "k: '";
    std::string value;
    for (int i = 0; i < 400; ++i) {
      if (i > 0) {
        if (i % 15 == 0) {
          source += "\n\n  ";  // empty line: one line feed
          value += "\n";
        } else {
          source += " ";
          value += " ";
        }
      }
      source += "it''s" + std::to_string(i);
      value += "it's" + std::to_string(i);
    }
    source += "'";
    const std::string text = pad + source;
    cases.push_back({"single-quoted with doubled quotes", text,
                     PairTokens(1, Quoted(value, 1, 3), CountLines(text))});
  }
  {
    std::string source = "k: |\n";
    std::string value;
    const int lines = 120;
    for (int i = 0; i < lines; ++i) {
      std::string content;
      // The first line has to be an ordinary one, because it sets the indentation to 2. Starting
      // with a "deeper" line would make it 4 and take away the two blanks that the value expects.
      if (i % 25 == 24)
        content = "";
      else if (i % 10 == 5)
        content = "  deeper " + std::to_string(i);
      else
        content = "line " + std::to_string(i) + " of the literal block";
      // Empty lines are written without indentation and must still count as lines of the scalar.
      source += (content.empty() ? "" : "  ") + content + "\n";
      value += content + "\n";
    }
    const int after = 2 + lines;
    source += "after: x\n";
    cases.push_back({"literal", pad + source,
                     {Tok("BLOCK_MAP_START", 1, 0), Tok("KEY", 1, 0),
                      Plain("k", 1, 0), Tok("VALUE", 1, 1),
                      Quoted(value, 1, 3), Tok("KEY", after, 0),
                      Plain("after", after, 0), Tok("VALUE", after, 5),
                      Plain("x", after, 7),
                      Tok("BLOCK_MAP_END", after + 1, 0)}});
  }
  {
    std::string source = "k: >\n";
    std::string value;
    int lines = 0;
    for (int p = 0; p < 8; ++p) {
      // The break of the paragraph's last line and the empty line make two breaks, which fold into
      // one line feed.
      if (p > 0) {
        source += "\n";
        ++lines;
        value += "\n";
      }
      for (int l = 0; l < 8; ++l) {
        const std::string text = "text " + std::to_string(p) + "." +
                                 std::to_string(l) + " of a folded paragraph";
        source += "  " + text + "\n";
        ++lines;
        value += (l ? " " : "") + text;
      }
    }
    // The last line break is not folded into a space: clipping keeps it as a line feed.
    value += "\n";
    const int after = 2 + lines;
    source += "after: x\n";
    cases.push_back({"folded", pad + source,
                     {Tok("BLOCK_MAP_START", 1, 0), Tok("KEY", 1, 0),
                      Plain("k", 1, 0), Tok("VALUE", 1, 1),
                      Quoted(value, 1, 3), Tok("KEY", after, 0),
                      Plain("after", after, 0), Tok("VALUE", after, 5),
                      Plain("x", after, 7),
                      Tok("BLOCK_MAP_END", after + 1, 0)}});
  }
  return cases;
}

TEST(ScanScalar, ScalarsLongerThanReadBlock) {
  // The comment line grows from 2 to 101 bytes, so each case is scanned at 100 successive offsets.
  for (int padding = 0; padding < 100; ++padding) {
    SCOPED_TRACE("padding " + std::to_string(padding));
    const std::vector<TokenCase> cases = LongScalarCases(padding);
    // Guards the purpose of the test: a case shortened below this size could still pass without
    // its scalar reaching a block boundary.
    for (const TokenCase& c : cases) ASSERT_GT(c.input.size(), 2048u) << c.name;
    ExpectTokens(cases);
  }
}

// Plain scalars never decode escapes, so the interplay of trimming and
// escapes is reachable only with a parameter record of one's own.
TEST(ScanScalar, TrimmingKeepsEscapeAndOneCharacterAfterIt) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // In the second case the backslash takes the first of three blanks. Of the two that remain, one
  // is kept and one trimmed, which gives "a" and two blanks. Text made up of blanks alone, with no
  // escape, is not trimmed at all.
  const std::vector<Case> cases = {
      {"no escape: all trailing blanks go", "a   ", "a"},
      {"escaped blank and one more blank stay", "a\\   ", "a  "},
      {"only an escaped blank", "\\ ", " "},
      {"blanks only, no escape: unchanged", "   ", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    YAML::Stream stream(in);
    YAML::ScanScalarParams params;
    params.escapeChar = '\\';
    params.trimTrailingBlanks = true;
    params.chompMode = YAML::ChompKeep;
    EXPECT_EQ(YAML::ScanScalar(stream, params), c.expected);
  }
}

TEST(ScanScalar, ScanScalarReportsDetectedIndentAndLineStartEnd) {
  // The text starts at the line break, as it does when the scanner has just read a block scalar's
  // header.
  std::istringstream in("\n  ab\n  cd\n x");
  YAML::Stream stream(in);
  YAML::ScanScalarParams params;
  // With autoIndent this is a lower bound: the first content line has two blanks and raises it to
  // 2. ScanScalar writes the detected value back into the parameters, which is why they are not
  // const here.
  params.indent = 1;
  params.autoIndent = true;
  EXPECT_EQ(YAML::ScanScalar(stream, params), "ab\ncd\n");
  EXPECT_EQ(params.indent, 2);
  // The scalar ends at the last line, whose one blank falls short of the indentation of 2. That
  // blank has been read, yet the end still counts as a line start, as nothing but indentation came
  // before it.
  EXPECT_TRUE(params.endedAtLineStart);
  // The test sets no end pattern. After the call there is one that matches the empty string but
  // not "x", so it lets text go on to the end of the input.
  ASSERT_NE(params.endPattern, nullptr);
  EXPECT_TRUE(params.endPattern->IsMatch(std::string()));
  EXPECT_FALSE(params.endPattern->IsMatch(std::string("x")));
  // The two content lines with their breaks and the leading break are 11 characters, and the blank
  // on the last line makes 12. The 'x' is left in the stream for the next token.
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(12, 3, 1));
  EXPECT_EQ(stream.peek(), 'x');
}

}  // namespace
