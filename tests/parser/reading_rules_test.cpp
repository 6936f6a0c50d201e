// SPDX-License-Identifier: MIT
// The reading rules that decide, beyond the token grammar, what a text
// means: valid documents that once read wrong, and texts that would be
// misread unless refused. One table per group, with small fixtures; the
// YAML test suite covers the same ground at large (suite_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_lines.h"
#include "support/expect_error.h"
#include "treeloom/exceptions.h"

namespace {

using treeloom_test::EventLines;
using treeloom_test::ParseAll;
using treeloom_test::ThrowsAt;
using Lines = std::vector<std::string>;

// One row of a reading table: a text and the events it must produce. Rows are brace-initialised in
// declaration order, so a new field belongs at the end or every table needs editing.
struct ReadCase {
  const char* name;
  // A std::string rather than a pointer, because some rows build their text at run time, with a
  // repeated character or a byte order mark in the middle.
  std::string input;
  // One string per event, in document order. The mark before a value tells its style (':' plain,
  // quotes, '|' or '>'), "{}" and "[]" mark flow collections, anchors appear as numbers such as
  // &1, and a line feed inside a value is spelled as a backslash and an n. A null is an empty
  // plain value, "=VAL :". An empty list means the text holds no document.
  Lines expected;
};

void ExpectReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    // The trace lives for one pass of the loop, so a failure names the row it came from; without
    // it a failing comparison would point at this shared helper for every table.
    SCOPED_TRACE(c.name);
    // The exception is caught inside the loop so that a row that is refused by mistake counts as
    // one failure and the rows after it still run.
    try {
      EXPECT_EQ(EventLines(c.input), c.expected);
    } catch (const YAML::Exception& e) {
      ADD_FAILURE() << "unexpected exception: " << e.what();
    }
  }
}

// One row of a refusal table. Message and position are both checked, so a text that fails for
// another reason, or at another place, does not pass.
struct RefusalCase {
  const char* name;
  std::string input;
  // A borrowed pointer: it refers to a literal, or to a local of the test that points at one, and
  // so outlives the table.
  const char* message;
  int line;
  int column;
};

void ExpectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The parse is wrapped in a lambda so that it runs, and throws, inside ThrowsAt. The lambda
    // captures the row by reference, which is sound because it is used up within this statement.
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ParseAll(c.input); },
                                                c.message, c.line, c.column));
  }
}

// A key inside braces needs no limit on lines or length, since the braces already show where the
// map is. The 1500-character row goes past the 1024 characters YAML allows an implicit key
// elsewhere.
TEST(ReadingRules, FlowMapKeysMaySpanLines) {
  ExpectReads({
      {"quoted key, ':' on the next line", "{\"foo\"\n: \"bar\"}",
       {"+DOC", "+MAP {}", "=VAL \"foo", "=VAL \"bar", "-MAP", "-DOC"}},
      {"plain key over two lines", "{a\n  b: c}",
       {"+DOC", "+MAP {}", "=VAL :a b", "=VAL :c", "-MAP", "-DOC"}},
      {"key longer than 1024 characters", "{" + std::string(1500, 'k') + ": v}",
       {"+DOC", "+MAP {}", "=VAL :" + std::string(1500, 'k'), "=VAL :v",
        "-MAP", "-DOC"}},
      {"flow sequence as a key over two lines", "{[a,\n b]: c}",
       {"+DOC", "+MAP {}", "+SEQ []", "=VAL :a", "=VAL :b", "-SEQ", "=VAL :c",
        "-MAP", "-DOC"}},
  });
  // A key that opens a single-pair map in a flow sequence, and a key of a
  // block map, stay on one line.
  ExpectRefusals({
      {"single-pair map key over two lines", "[a\n: b]",
       "end of sequence flow not found", 1, 0},
      {"block map key over two lines", "a\nb: c", "illegal map value", 1, 1},
  });
}

// What follows the '?' decides. At the start of an entry, "? " with a blank is the explicit key
// indicator, while "?x" begins a plain scalar; once a scalar has begun, as in "a? b", the '?' is
// text even before a blank.
TEST(ReadingRules, QuestionMarkInFlowPlainScalars) {
  ExpectReads({
      {"inside", "[a?b]", {"+DOC", "+SEQ []", "=VAL :a?b", "-SEQ", "-DOC"}},
      {"first", "[?x]", {"+DOC", "+SEQ []", "=VAL :?x", "-SEQ", "-DOC"}},
      {"first in a key", "{?x: y}",
       {"+DOC", "+MAP {}", "=VAL :?x", "=VAL :y", "-MAP", "-DOC"}},
      {"before a blank inside", "[a? b]",
       {"+DOC", "+SEQ []", "=VAL :a? b", "-SEQ", "-DOC"}},
      {"explicit key", "{? a: b}",
       {"+DOC", "+MAP {}", "=VAL :a", "=VAL :b", "-MAP", "-DOC"}},
  });
}

TEST(ReadingRules, LinesOfBlanksWithTabsInBlockCollections) {
  // The three map rows share this result: a line of blanks must leave no trace, whether it stands
  // between entries or after the last one.
  const Lines map = {"+DOC",   "+MAP",   "=VAL :a", "=VAL :1",
                     "=VAL :b", "=VAL :2", "-MAP",    "-DOC"};
  ExpectReads({
      {"a tab alone between entries", "a: 1\n\t\nb: 2", map},
      {"spaces and a tab", "a: 1\n  \t\nb: 2", map},
      {"a tab alone after the last entry", "a: 1\nb: 2\n\t", map},
      {"in a sequence", "- x\n\t\n- y",
       {"+DOC", "+SEQ", "=VAL :x", "=VAL :y", "-SEQ", "-DOC"}},
  });
  // The tab is refused where it would have to count as indentation. In the second row the block
  // scalar's text is indented by two, so a tab at column 0 stands in the scalar's indentation and
  // the line does not pass as an empty one.
  ExpectRefusals({
      {"a tab indenting content", "a: 1\n\tb: 2",
       "illegal tab when looking for indentation", 1, 0},
      {"a tab alone below a block scalar's indentation", "a: |\n  x\n\t\n  y",
       "illegal tab when looking for indentation", 2, 0},
  });
}

TEST(ReadingRules, SurrogatePairEscapes) {
  // The pair D834 DD1E combines to U+1D11E: 0x10000 + (0x34 << 10) + 0x11E, four bytes in UTF-8.
  // In the second row the expected literal is split before "b" because a C++ hex escape takes in
  // every hex digit after it, and \x80b would be one escape.
  ExpectReads({
      {"a pair is one character", "\"\\uD834\\uDD1E\"",
       {"+DOC", "=VAL \"\xF0\x9D\x84\x9E", "-DOC"}},
      {"pairs among text", "[\"a\\ud83d\\ude00b\"]",
       {"+DOC", "+SEQ []", "=VAL \"a\xF0\x9F\x98\x80" "b", "-SEQ", "-DOC"}},
  });
  // The message gives the code unit in decimal: D834 is 55348 and DD1E is 56606. Column 7 is just
  // past the four digits of the first escape, also when a second escape follows that cannot
  // complete the pair.
  ExpectRefusals({
      {"a lone high surrogate", "\"\\uD834x\"", "invalid unicode: 55348", 0, 7},
      {"a lone low surrogate", "\"\\uDD1E\"", "invalid unicode: 56606", 0, 7},
      {"a high surrogate before a plain character escape",
       "\"\\uD834\\u0041\"", "invalid unicode: 55348", 0, 7},
  });
}

TEST(ReadingRules, EscapesAreThoseOfYaml) {
  // The position is one past the escaped character: in "\q" the quote is column 0, the backslash 1
  // and the letter 2, so the error stands at 3.
  ExpectRefusals({
      {"escaped single quote", "\"it\\'s\"", "unknown escape character: '", 0,
       5},
      {"escaped letter", "\"\\q\"", "unknown escape character: q", 0, 3},
  });
}

TEST(ReadingRules, DocumentEndMarkerWithoutDocument) {
  // A "..." with nothing open before it adds no empty document, so the first two rows yield no
  // events. It also leaves the text at a point where directives are allowed, and a %TAG after it
  // still applies to the next document.
  ExpectReads({
      {"alone", "...\n", {}},
      {"after a comment", "# c\n...\n", {}},
      {"before a document", "...\n--- a\n", {"+DOC", "=VAL :a", "-DOC"}},
      {"two after a document", "a\n...\n...\n", {"+DOC", "=VAL :a", "-DOC"}},
      {"before directives", "...\n%FOO\n--- a", {"+DOC", "=VAL :a", "-DOC"}},
      {"with a comment, before a %TAG", "... # c\n%TAG !e! p:\n--- !e!x a",
       {"+DOC", "=VAL <p:x> :a", "-DOC"}},
  });
  ExpectRefusals({
      {"before directives without a document", "...\n%FOO\n",
       "directives must be followed by a document start marker '---'", 2, 0},
  });
}

// A byte order mark at the start of a line, before a document marker,
// opens the next document; a scalar that could run on over that line
// ends before it, as before the marker alone.
TEST(ReadingRules, ByteOrderMarkBeforeADocumentMarkerEndsAScalar) {
  // U+FEFF in UTF-8. It is a std::string so that the rows can join it to literals with '+'.
  const std::string bom = "\xEF\xBB\xBF";
  // In the '---' rows the second document begins right after the mark, and in the second row it is
  // an empty one holding a null. Where "..." follows two marks, no empty document may appear
  // between "a" and "b".
  ExpectReads({
      {"a plain root scalar, then '---'", "a\n" + bom + "--- b\n",
       {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"a plain scalar over lines, then '---'", "a\nb\n" + bom + "---\n",
       {"+DOC", "=VAL :a b", "-DOC", "+DOC", "=VAL :", "-DOC"}},
      {"a plain root scalar, then '...'", "a\n" + bom + "...\n",
       {"+DOC", "=VAL :a", "-DOC"}},
      {"two marks in a row before '...'", "a\n...\n" + bom + bom + "...\nb\n",
       {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"two marks in a row before a document", "a\n...\n" + bom + bom + "b\n",
       {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"a root block scalar at column 0", "|\na\n" + bom + "--- b",
       {"+DOC", "=VAL |a\\n", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
  });
  // The mark is accepted for the sake of the marker after it. "---b" is text and no marker, and
  // inside a flow collection no new document can begin, so in these rows the mark is an ordinary
  // misplaced character, reported at its own position.
  ExpectRefusals({
      {"before a line of text", "a\n" + bom + "b\n",
       "this character may stand only inside a quoted scalar (U+FEFF)", 1,
       0},
      {"before a glued marker", "a\n" + bom + "---b\n",
       "this character may stand only inside a quoted scalar (U+FEFF)", 1,
       0},
      {"inside a flow collection", "[a\n" + bom + "--- b]",
       "this character may stand only inside a quoted scalar (U+FEFF)", 1,
       0},
  });
}

// After "..." only blanks and a comment may follow on the line.
TEST(ReadingRules, DocumentEndMarkerEndsItsLine) {
  const char* const message =
      "only a comment may follow a document end marker on its line";
  // The error points at the first character after the blanks. A tab counts as one column, so
  // "...\t[b]" is reported at column 4 just like "... b".
  ExpectRefusals({
      {"text after the marker", "a\n... b", message, 1, 4},
      {"after an explicit document", "---\nkey: value\n... invalid", message,
       2, 4},
      {"with no document before", "... a", message, 0, 4},
      {"after a tab", "a\n...\t[b]", message, 1, 4},
  });
  // The last row shows the boundary of the rule: without a blank "...b" is not a marker, so the
  // line continues the plain scalar and folds to "a ...b".
  ExpectReads({
      {"a comment", "a\n... # c\nb",
       {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"blanks", "a\n...  \t\n", {"+DOC", "=VAL :a", "-DOC"}},
      {"the end of the input", "a\n...", {"+DOC", "=VAL :a", "-DOC"}},
      {"glued text is no marker", "a\n...b", {"+DOC", "=VAL :a ...b", "-DOC"}},
  });
}

// A '?' that ends the input is an explicit key with nothing after it, as
// a '-' or ':' there is an indicator.
TEST(ReadingRules, KeyIndicatorAtTheEndOfTheInput) {
  // Both the key and its value are missing, hence two null values inside the map. In the third row
  // the '?' stands at the column of "a" and so adds a second pair to the same map.
  ExpectReads({
      {"alone", "?", {"+DOC", "+MAP", "=VAL :", "=VAL :", "-MAP", "-DOC"}},
      {"in a sequence", "- ?",
       {"+DOC", "+SEQ", "+MAP", "=VAL :", "=VAL :", "-MAP", "-SEQ", "-DOC"}},
      {"after a pair", "a: 1\n?",
       {"+DOC", "+MAP", "=VAL :a", "=VAL :1", "=VAL :", "=VAL :", "-MAP",
        "-DOC"}},
      {"glued to text it is text", "?x", {"+DOC", "=VAL :?x", "-DOC"}},
  });
  // After an implicit key's ':' no block map may begin on the same line, so the '?' itself is the
  // error, whereas after '-' in the table above it opens a compact map.
  ExpectRefusals({
      {"after a key's value indicator", "k: ?", "illegal map key", 0, 3},
  });
}

// Properties before a plain scalar open no level of their own: the
// scalar's continuation lines are measured from the collection it is in,
// as they are without the properties.
TEST(ReadingRules, PlainScalarAfterPropertiesSpansLines) {
  // Inside a continuation line '*' and '&' are plain text, so "*a" makes no alias and the second
  // "&a" no new anchor. The last row guards the other reading: with a ':' on the line, the anchor
  // belongs to the key "x" and not to the map.
  ExpectReads({
      {"anchor, in a sequence", "- &a x\n y",
       {"+DOC", "+SEQ", "=VAL &1 :x y", "-SEQ", "-DOC"}},
      {"tag, in a sequence", "- !t x\n  y",
       {"+DOC", "+SEQ", "=VAL <!t> :x y", "-SEQ", "-DOC"}},
      {"anchor at the top level", "&a x\ny", {"+DOC", "=VAL &1 :x y", "-DOC"}},
      {"after an empty line", "- &a x\n\n y",
       {"+DOC", "+SEQ", "=VAL &1 :x\\ny", "-SEQ", "-DOC"}},
      {"a line that looks like an alias", "- &a x\n *a",
       {"+DOC", "+SEQ", "=VAL &1 :x *a", "-SEQ", "-DOC"}},
      {"a line that looks like an anchor", "- &a 1\n &a 1",
       {"+DOC", "+SEQ", "=VAL &1 :1 &a 1", "-SEQ", "-DOC"}},
      {"in a map value on its own line", "a:\n  &a x\n  y",
       {"+DOC", "+MAP", "=VAL :a", "=VAL &1 :x y", "-MAP", "-DOC"}},
      {"still a key on one line", "- &a x: 1\n  y: 2",
       {"+DOC", "+SEQ", "+MAP", "=VAL &1 :x", "=VAL :1", "=VAL :y", "=VAL :2",
        "-MAP", "-SEQ", "-DOC"}},
  });
  // The inner sequence stands at column 2, so a line at column 1 cannot continue its scalar,
  // though it is indented more than the outer sequence at column 0.
  ExpectRefusals({
      {"a continuation less indented than the entry's content", "- - &a x\n y",
       "end of sequence not found", 1, 1},
  });
}

// The end of the input is no line break: a last line without one keeps
// its text and gets no line feed, whether the scalar clips or keeps, and a
// last line of indentation alone holds nothing.
TEST(ReadingRules, BlockScalarEndingWithoutLineBreak) {
  // The indentation comes off first and what is left is text. For "foo" it is two, so the last
  // line of three blanks leaves one blank and the value is "x", a line feed and " ". A last line
  // of exactly two blanks leaves nothing, and the value ends with the line feed before it.
  ExpectReads({
      {"a literal's last line", "run: |\n  kill $PID",
       {"+DOC", "+MAP", "=VAL :run", "=VAL |kill $PID", "-MAP", "-DOC"}},
      {"kept", "run: |+\n  kill $PID",
       {"+DOC", "+MAP", "=VAL :run", "=VAL |kill $PID", "-MAP", "-DOC"}},
      {"kept, after an empty line", "run: |+\n  a\n\n  b",
       {"+DOC", "+MAP", "=VAL :run", "=VAL |a\\n\\nb", "-MAP", "-DOC"}},
      {"a more indented line of blanks", "foo: |\n  x\n   ",
       {"+DOC", "+MAP", "=VAL :foo", "=VAL |x\\n ", "-MAP", "-DOC"}},
      {"kept, a last line of indentation alone", "- |+\n  a\n  ",
       {"+DOC", "+SEQ", "=VAL |a\\n", "-SEQ", "-DOC"}},
      {"kept, blanks only", "- |+\n   ",
       {"+DOC", "+SEQ", "=VAL |", "-SEQ", "-DOC"}},
      {"folded", "- >\n  a\n  b",
       {"+DOC", "+SEQ", "=VAL >a b", "-SEQ", "-DOC"}},
      {"folded, kept", "- >+\n  a\n  b",
       {"+DOC", "+SEQ", "=VAL >a b", "-SEQ", "-DOC"}},
      {"followed by a line break", "- |+\n  a\n",
       {"+DOC", "+SEQ", "=VAL |a\\n", "-SEQ", "-DOC"}},
      {"stripped", "- |-\n  a",
       {"+DOC", "+SEQ", "=VAL |a", "-SEQ", "-DOC"}},
      {"the header alone", "- |",
       {"+DOC", "+SEQ", "=VAL |", "-SEQ", "-DOC"}},
  });
}

TEST(ReadingRules, LeadingEmptyLinesOfBlockScalars) {
  // Without an explicit indentation the first line of text sets it, so empty lines before it may
  // be up to that deep. With "|1" the indentation is fixed at one: the three blanks leave two as
  // text, and "  x" leaves " x".
  ExpectReads({
      {"as indented as the text", "- |\n  \n  x\n",
       {"+DOC", "+SEQ", "=VAL |\\nx\\n", "-SEQ", "-DOC"}},
      {"less indented than the text", "- |\n \n  x\n",
       {"+DOC", "+SEQ", "=VAL |\\nx\\n", "-SEQ", "-DOC"}},
      {"no text at all", "- |\n     \n- b\n",
       {"+DOC", "+SEQ", "=VAL |", "=VAL :b", "-SEQ", "-DOC"}},
      {"no text at all, at the top level", "|-\n  \n",
       {"+DOC", "=VAL |", "-DOC"}},
      {"no text before a document marker", "--- |\n  \n---\nb\n",
       {"+DOC", "=VAL |", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"explicit indentation", "- |1\n   \n  x\n",
       {"+DOC", "+SEQ", "=VAL |  \\n x\\n", "-SEQ", "-DOC"}},
  });
  ExpectRefusals({
      {"more indented than the text", "- |\n   \n  x\n",
       "a leading empty line of a block scalar is indented more than its first "
       "line of text",
       1, 3},
      {"folded, at the top level", ">\n \n  \nx\n",
       "a leading empty line of a block scalar is indented more than its first "
       "line of text",
       2, 2},
  });
}

TEST(ReadingRules, TagSuffixEscapesAreDecoded) {
  // An escape in the suffix becomes the character it stands for: %21 is '!' and %72 is 'r', so
  // "!!st%72" is the same tag as "!!str".
  ExpectReads({
      {"named handle", "%TAG !e! tag:example.com,2000:app/\n--- !e!tag%21 x",
       {"+DOC", "=VAL <tag:example.com,2000:app/tag!> :x", "-DOC"}},
      {"secondary handle", "!!st%72 x",
       {"+DOC", "=VAL <tag:yaml.org,2002:str> :x", "-DOC"}},
  });
}

TEST(ReadingRules, TagsMayHoldParentheses) {
  // A parenthesis is an ordinary tag character and need not be paired, as "!(T" shows.
  ExpectReads({
      {"local tag", "!a(b) x", {"+DOC", "=VAL <!a(b)> :x", "-DOC"}},
      {"named handle", "%TAG !e! tag:e,2000:\n--- !e!f(x) y",
       {"+DOC", "=VAL <tag:e,2000:f(x)> :y", "-DOC"}},
      {"on a collection", "!(T\n- a",
       {"+DOC", "+SEQ <!(T>", "=VAL :a", "-SEQ", "-DOC"}},
  });
}

TEST(ReadingRules, ALoneBangIsTheNonSpecificTag) {
  // The tag is complete with nothing after the '!', so the end of the input or a line break must
  // end it cleanly, and the node gets an empty value that carries the tag.
  ExpectReads({
      {"at the end of the input", "!", {"+DOC", "=VAL <!> :", "-DOC"}},
      {"before a line break", "!\n", {"+DOC", "=VAL <!> :", "-DOC"}},
      {"after a line break", "\r\n!", {"+DOC", "=VAL <!> :", "-DOC"}},
      {"last in a sequence", "- a\n- !",
       {"+DOC", "+SEQ", "=VAL :a", "=VAL <!> :", "-SEQ", "-DOC"}},
  });
}

TEST(ReadingRules, NullSpellingsWithATagAreText) {
  // A tag takes away the special meaning of these words, so "null" and "~" keep their spelling.
  // Without a tag the four spellings become nulls and their text is gone from the event.
  ExpectReads({
      {"string tags", "- !!str null\n- !!str ~\n- !!str\n- !!str NULL",
       {"+DOC", "+SEQ", "=VAL <tag:yaml.org,2002:str> :null",
        "=VAL <tag:yaml.org,2002:str> :~", "=VAL <tag:yaml.org,2002:str> :",
        "=VAL <tag:yaml.org,2002:str> :NULL", "-SEQ", "-DOC"}},
      {"as a key", "!!str null: 1",
       {"+DOC", "+MAP", "=VAL <tag:yaml.org,2002:str> :null", "=VAL :1",
        "-MAP", "-DOC"}},
      {"untagged spellings stay nulls", "[null, ~, Null, NULL]",
       {"+DOC", "+SEQ []", "=VAL :", "=VAL :", "=VAL :", "=VAL :", "-SEQ",
        "-DOC"}},
  });
}

TEST(ReadingRules, SinglePairMapsInFlowSequencesAreFlowMaps) {
  // The map has no braces in the text, but it is reported as "+MAP {}" because it lies inside a
  // flow collection, whichever way its key is written.
  ExpectReads({
      {"with a key", "[a: 1]",
       {"+DOC", "+SEQ []", "+MAP {}", "=VAL :a", "=VAL :1", "-MAP", "-SEQ",
        "-DOC"}},
      {"without a key", "[: 1]",
       {"+DOC", "+SEQ []", "+MAP {}", "=VAL :", "=VAL :1", "-MAP", "-SEQ",
        "-DOC"}},
      {"explicit key", "[? a : 1]",
       {"+DOC", "+SEQ []", "+MAP {}", "=VAL :a", "=VAL :1", "-MAP", "-SEQ",
        "-DOC"}},
  });
}

// Only an explicit key's value may be a compact collection on the line of
// its ':'; an empty implicit key's value is like any implicit key's.
TEST(ReadingRules, CompactValuesFollowOnlyExplicitKeys) {
  // An empty key may still hold a map, but it has to start on a later line and be indented. In the
  // last row each ':' at column 0 begins a new pair with a null key, so the map holds two.
  ExpectReads({
      {"map after an explicit key", "? x\n: a: b",
       {"+DOC", "+MAP", "=VAL :x", "+MAP", "=VAL :a", "=VAL :b", "-MAP",
        "-MAP", "-DOC"}},
      {"sequence after an explicit key", "? x\n: - a",
       {"+DOC", "+MAP", "=VAL :x", "+SEQ", "=VAL :a", "-SEQ", "-MAP", "-DOC"}},
      {"map after an empty key, on the next line", ":\n  a: b",
       {"+DOC", "+MAP", "=VAL :", "+MAP", "=VAL :a", "=VAL :b", "-MAP",
        "-MAP", "-DOC"}},
      {"scalar after an empty key", ": b\n: c",
       {"+DOC", "+MAP", "=VAL :", "=VAL :b", "=VAL :", "=VAL :c", "-MAP",
        "-DOC"}},
  });
  // The error stands where the nested collection would begin, at column 2 in ": a: b", and not at
  // the second ':'. An anchor before the nested key moves the start back to the anchor.
  ExpectRefusals({
      {"map after an empty key", ": a: b", "illegal map value", 0, 2},
      {"empty key after an empty key", ": :", "illegal map value", 0, 2},
      {"map with an anchor after an empty key", ": &x a: b",
       "illegal map value", 0, 2},
      {"nested, after an empty key", "k:\n  : :", "illegal map value", 1, 4},
      {"sequence after an empty key", ": - a", "illegal block entry", 0, 2},
  });
}

TEST(ReadingRules, LoneCarriageReturnIsALineBreak) {
  // A CR followed by LF is one break and a CR alone is one too, so the mixed row still has three
  // entries. In a quoted scalar the CR folds to a blank, and in a literal block it comes out as a
  // line feed.
  ExpectReads({
      {"between map entries", "a: 1\rb: 2\r",
       {"+DOC", "+MAP", "=VAL :a", "=VAL :1", "=VAL :b", "=VAL :2", "-MAP",
        "-DOC"}},
      {"mixed with CR LF and LF", "- a\r\n- b\r- c\n",
       {"+DOC", "+SEQ", "=VAL :a", "=VAL :b", "=VAL :c", "-SEQ", "-DOC"}},
      {"folds a quoted scalar", "'a\rb'", {"+DOC", "=VAL 'a b", "-DOC"}},
      {"ends a comment", "# c\ra", {"+DOC", "=VAL :a", "-DOC"}},
      {"in a literal block", "|\r x\r y\r", {"+DOC", "=VAL |x\\ny\\n", "-DOC"}},
  });
  ExpectRefusals({
      {"marks count it as a line break", "a: 1\rb: ]", "illegal flow end", 1, 3},
  });
}

TEST(ReadingRules, EmptyExplicitKeyIsNull) {
  // The '?' here is followed by a blank and then by the ':' of its own pair, so the key is null
  // and the value stays with it. In the block row the second '?' begins another pair and does not
  // fill the first key.
  ExpectReads({
      {"block map", "? \n: 1\n? \n: 2",
       {"+DOC", "+MAP", "=VAL :", "=VAL :1", "=VAL :", "=VAL :2", "-MAP",
        "-DOC"}},
      {"flow map", "{? : x}",
       {"+DOC", "+MAP {}", "=VAL :", "=VAL :x", "-MAP", "-DOC"}},
      {"flow sequence", "[? : x]",
       {"+DOC", "+SEQ []", "+MAP {}", "=VAL :", "=VAL :x", "-MAP", "-SEQ",
        "-DOC"}},
  });
}

TEST(ReadingRules, OneRootNodePerDocument) {
  const char* const content =
      "content after the root node of a document; a new document needs '---'";
  // A root that has ended cannot be taken up again, and the error stands at the first token after
  // it. In the fourth row the root map is at column 2, so the '-' at column 0 closes it and has no
  // collection to join.
  ExpectRefusals({
      {"a map after a sequence", "- a\n- b\nc: 1", content, 2, 0},
      {"a scalar after a flow sequence", "[a]\nb", content, 1, 0},
      {"a map after a flow map", "{a: 1}\nb: 2", content, 1, 0},
      {"a sequence after a less indented map", "  a: 1\n- b", content, 1, 0},
      {"a directive after a document", "a: 1\n%YAML 1.2\n---\nb",
       "a directive inside a document; the document needs '...' before it", 1,
       0},
  });
  // Either marker is enough to part two roots. The first row has four documents, the third
  // following "..." with no '---' of its own.
  ExpectReads({
      {"document markers between", "- a\n---\nc: 1\n...\n[a]\n---\nb",
       {"+DOC", "+SEQ", "=VAL :a", "-SEQ", "-DOC", "+DOC", "+MAP", "=VAL :c",
        "=VAL :1", "-MAP", "-DOC", "+DOC", "+SEQ []", "=VAL :a", "-SEQ",
        "-DOC", "+DOC", "=VAL :b", "-DOC"}},
      {"a directive after an end marker", "a\n...\n%YAML 1.2\n--- b",
       {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
  });
}

TEST(ReadingRules, ImplicitKeyNeedsItsValueIndicator) {
  // A word at a key's column without a ':' must not turn into a key with a null value. With
  // nothing after it the error is at the word; in the last row it shows up later, at the ':' after
  // "d".
  ExpectRefusals({
      {"last line of a map", "a: 1\nb\n", "end of map not found", 1, 0},
      {"last line, no line break", "server:\n  port: 80\n  host",
       "end of map not found", 2, 2},
      {"inner map", "a:\n  b: 1\n  c\nd: 2", "illegal map value", 3, 1},
  });
}

TEST(ReadingRules, FlowCollectionsHoldNoEmptyEntries) {
  // An empty place between separators is not read as a null. The error stands at the separator
  // that has no entry before it: the second comma of "{a: 1,,}" is column 6.
  ExpectRefusals({
      {"leading separator", "[,a]", "end of sequence flow not found", 0, 1},
      {"doubled separator", "[a,,b]", "end of sequence flow not found", 0, 3},
      {"doubled separator in a map", "{a: 1,,}", "end of map flow not found",
       0, 6},
      {"lone separator in a map", "{,}", "end of map flow not found", 0, 1},
      {"a hyphen alone", "[-]", "unknown token", 0, 1},
  });
  // A separator before the closing bracket adds no entry, so "[a, b, ]" has two. "{: a}" is a pair
  // with a null key and not an empty entry, since its ':' is there.
  ExpectReads({
      {"one trailing separator", "[a, b, ]",
       {"+DOC", "+SEQ []", "=VAL :a", "=VAL :b", "-SEQ", "-DOC"}},
      {"an empty key", "{: a}",
       {"+DOC", "+MAP {}", "=VAL :", "=VAL :a", "-MAP", "-DOC"}},
  });
}

TEST(ReadingRules, PropertiesEndAtABlank) {
  // The error is at the first character that cannot belong to the property: "!invalid" fills
  // columns 0 to 7, so the brace is at 8. Refusing it avoids reading one run of characters as a
  // tag and a collection.
  ExpectRefusals({
      {"tag glued to a flow map", "---\n!invalid{}tag scalar",
       "illegal character found while scanning tag", 1, 8},
      {"verbatim tag glued to text", "!<a>b", "illegal character found while "
       "scanning tag", 0, 4},
      {"anchor glued to a flow sequence", "&a[b]",
       "illegal character found while scanning anchor", 0, 2},
  });
  // Inside a flow collection a closing brace ends the tag without a blank, and the tagged node
  // before it is empty.
  ExpectReads({
      {"tag before a flow separator", "[!!str , a]",
       {"+DOC", "+SEQ []", "=VAL <tag:yaml.org,2002:str> :", "=VAL :a", "-SEQ",
        "-DOC"}},
      {"tag before a closing brace", "{a: !t}",
       {"+DOC", "+MAP {}", "=VAL :a", "=VAL <!t> :", "-MAP", "-DOC"}},
  });
}

TEST(ReadingRules, CommentNeedsABlankBeforeIt) {
  // The '#' is reported at its own column. After a quoted key the ':' needs no blank behind it,
  // but a comment after that ':' still does.
  ExpectRefusals({
      {"after a double-quoted scalar", "\"a\"#c", "unknown token", 0, 3},
      {"after a JSON-style value indicator", "{'a':#c}", "unknown token", 0, 5},
      {"after a flow sequence", "[a]#c", "unknown token", 0, 3},
      {"after a block scalar header", "a: |#c\n  x",
       "unexpected character in block scalar", 0, 4},
  });
  // Glued to a plain scalar the '#' is no error but part of the text. At the start of a line the
  // line break before it serves as the blank.
  ExpectReads({
      {"'#' inside a plain scalar", "a#b", {"+DOC", "=VAL :a#b", "-DOC"}},
      {"after a blank", "\"a\" #c", {"+DOC", "=VAL \"a", "-DOC"}},
      {"at the start of a line", "[a,\n#c\n b]",
       {"+DOC", "+SEQ []", "=VAL :a", "=VAL :b", "-SEQ", "-DOC"}},
  });
}

TEST(ReadingRules, DirectivesBelongToTheDocumentAfterThem) {
  const char* const message =
      "directives must be followed by a document start marker '---'";
  // The error stands at whatever comes in place of '---', be it the end of the input, "..." or
  // content. The last row shows that a handle lasts for one document: "!e!x" is resolved, while
  // the same handle after the next '---' is unknown.
  ExpectRefusals({
      {"directives alone", "%YAML 1.2\n%TAG ! a:\n", message, 2, 0},
      {"directives then an end marker", "%YAML 1.2\n...\n", message, 1, 0},
      {"directives then a bare document", "%YAML 1.2\na", message, 1, 0},
      {"a handle in a later document", "%TAG !e! a:\n--- !e!x\n--- !e!y",
       "tag handle not declared by a %TAG directive of the document: !e!", 2,
       4},
  });
}

TEST(ReadingRules, PropertiesIndentedMoreThanTheirCollection) {
  const char* const message =
      "an anchor or tag must be indented more than the collection holding its "
      "node";
  // The column of the key belongs to its map, so a property there would be taken as the start of
  // the next key. That holds even where the sequence itself may stand at the key's column, as in
  // the first row.
  ExpectRefusals({
      {"anchor at the key column", "seq:\n&anchor\n- a\n- b", message, 1, 0},
      {"tag at the key column", "key: &x\n!!map\n  a: b", message, 1, 0},
      {"inner map", "a:\n  b:\n  !t\n  - x", message, 2, 2},
  });
  // The third row is the reading the rule protects: "&k" at the key column is the property of the
  // next key "c", and the alias before it is a finished value.
  ExpectReads({
      {"on the key's line", "seq: &a\n- x",
       {"+DOC", "+MAP", "=VAL :seq", "+SEQ &1", "=VAL :x", "-SEQ", "-MAP",
        "-DOC"}},
      {"on a line of their own, indented", "key:\n  &x !!map\n  a: b",
       {"+DOC", "+MAP", "=VAL :key", "+MAP &1 <tag:yaml.org,2002:map>",
        "=VAL :a", "=VAL :b", "-MAP", "-MAP", "-DOC"}},
      {"of a key after an alias value", "a: &x 1\nb: *x\n&k c: 1",
       {"+DOC", "+MAP", "=VAL :a", "=VAL &1 :1", "=VAL :b", "=ALI *1",
        "=VAL &2 :c", "=VAL :1", "-MAP", "-DOC"}},
      {"of a key, at the key column", "&k a: 1",
       {"+DOC", "+MAP", "=VAL &1 :a", "=VAL :1", "-MAP", "-DOC"}},
  });
}

// A value on the line after its key, at the key's column, would regroup
// the text: "B:\nKEY" is a second key without its ':', not {B: KEY}. So
// would an explicit key's content there.
TEST(ReadingRules, ValuesOnLaterLinesIndentedMoreThanTheirCollection) {
  const char* const message =
      "line indented less than the node it continues requires";
  // The style of the value makes no difference, and a tag left on the key's line does not help,
  // because the content after it is still at the key's column. In the nested rows the limit is
  // column 2, where the inner map stands, not column 0.
  ExpectRefusals({
      {"plain scalar", "B:\nKEY\n", message, 1, 0},
      {"quoted scalar", "a:\n\"x\"\nb: 1\n", message, 1, 0},
      {"block scalar", "a: \n|1\n  x\n", message, 1, 0},
      {"alias", "a: &x 1\nb:\n*x\n", message, 2, 0},
      {"flow sequence", "a:\n[x]\n", message, 1, 0},
      {"after a tag on the key's line", "a: !t\nb\n", message, 1, 0},
      {"inner map", "- a:\n  b\n", message, 1, 2},
      {"an explicit key's content", "?\na\n", message, 1, 0},
      {"an explicit key's content in a compact map", "- ?\n  a\n", message,
       1, 2},
      {"an explicit key's flow map", "?\n{a: b}\n", message, 1, 0},
  });
  // A property in the same place is refused with the message for properties, as it is met before
  // the content it belongs to.
  ExpectRefusals({
      {"an explicit key's tag", "?\n! a\n",
       "an anchor or tag must be indented more than the collection holding its "
       "node",
       1, 0},
  });
  // A block sequence is the exception: its '-' cannot be mistaken for a key, so it may stand at
  // the key's column. One blank is enough for other content.
  ExpectReads({
      {"indented", "a:\n b\n",
       {"+DOC", "+MAP", "=VAL :a", "=VAL :b", "-MAP", "-DOC"}},
      {"an explicit key's content, indented", "?\n a\n",
       {"+DOC", "+MAP", "=VAL :a", "=VAL :", "-MAP", "-DOC"}},
      {"an explicit key's sequence at the key column", "?\n- a\n",
       {"+DOC", "+MAP", "+SEQ", "=VAL :a", "-SEQ", "=VAL :", "-MAP", "-DOC"}},
      {"a compact sequence at the key column", "a:\n- x\n",
       {"+DOC", "+MAP", "=VAL :a", "+SEQ", "=VAL :x", "-SEQ", "-MAP",
        "-DOC"}},
  });
}

TEST(ReadingRules, FlowLinesIndentedMoreThanTheBlockAround) {
  const char* const message =
      "line indented less than the node it continues requires";
  // In the last row the tab gives "foo" column 1, yet it does not count as indentation, so the
  // line is refused although one blank in its place would do, as on the line after it.
  ExpectRefusals({
      {"an entry at the key column", "k: [a,\nb]", message, 1, 0},
      {"a key at the key column", "k: {\nk\n:\nv\n}", message, 1, 0},
      {"a tab for indentation", "- [\n\tfoo,\n foo\n ]", message, 1, 1},
  });
  // The limit comes from the block collection around the flow one. At the top level there is none,
  // so entries may start at column 0, even in a nested flow sequence.
  ExpectReads({
      {"indented entries", "k: [a,\n b]",
       {"+DOC", "+MAP", "=VAL :k", "+SEQ []", "=VAL :a", "=VAL :b", "-SEQ",
        "-MAP", "-DOC"}},
      // Kept: a line that only closes the collection may stand anywhere.
      {"closing bracket at the key column", "k: {\n  a: 1\n}\nl: 2",
       {"+DOC", "+MAP", "=VAL :k", "+MAP {}", "=VAL :a", "=VAL :1", "-MAP",
        "=VAL :l", "=VAL :2", "-MAP", "-DOC"}},
      {"at the top level, any column", "{\n\"a\": [\n1\n]\n}",
       {"+DOC", "+MAP {}", "=VAL \"a", "+SEQ []", "=VAL :1", "-SEQ", "-MAP",
        "-DOC"}},
      // Kept: continuation lines of quoted scalars.
      {"quoted continuation at the key column", "k: \"a\nb\"",
       {"+DOC", "+MAP", "=VAL :k", "=VAL \"a b", "-MAP", "-DOC"}},
  });
}

}  // namespace
