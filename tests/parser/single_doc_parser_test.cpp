// SPDX-License-Identifier: MIT
// The grammar of one document: the events and marks produced for each shape
// of input, the null nodes made up for missing keys, values and entries,
// anchor numbering, the parser's errors, and the bound on nesting depth.
#include "parser/single_doc_parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "event_lines.h"
#include "support/expect_error.h"
#include "treeloom/directives.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"
#include "parser/tag.h"
#include "reader/scanner.h"
#include "reader/token.h"

namespace {

using treeloom_test::EventLines;
using treeloom_test::EventLinesUntilError;
using treeloom_test::MarkedEventLines;
using treeloom_test::ParseAll;
using treeloom_test::ThrowsAt;
using Lines = std::vector<std::string>;

// A table row pairs YAML text with the exact event lines that parsing it must print. In a line,
// '+' opens and '-' closes a document, sequence or map, "=VAL" is a scalar or null and "=ALI" an
// alias. Flow collections carry "[]" or "{}", "&1" is an anchor number, and a tag stands in angle
// brackets. The character before the text gives the style: ':' plain, a quote for quoted, '|' or
// '>' for block scalars. An untagged null prints as a bare "=VAL :".
struct EventCase {
  const char* name;
  // Held as a C string, so an input with an embedded NUL would be cut short there; such a case
  // needs another field type.
  const char* input;
  // Compared whole and in order, across all documents of the input. An empty list is a valid
  // expectation: it says that the input holds no document at all, not even an empty one.
  Lines expected;
};

// Inside a map the events alternate strictly between key and value, with nothing else to tell them
// apart, so a missing half must show up as a null: "? a\n? b\n" gives a, null, b, null. Anchor
// numbers are handed out when a node starts, so a collection is numbered before its entries: in
// "&s [&e x, *s, *e]" s is 1 and e is 2, and the alias inside the still open sequence already
// resolves.
const EventCase EventCases[] = {
    {"EmptyDocument", "---", {"+DOC", "=VAL :", "-DOC"}},
    {"BlockMap",
     "a: 1\nb: 2",
     {"+DOC", "+MAP", "=VAL :a", "=VAL :1", "=VAL :b", "=VAL :2", "-MAP",
      "-DOC"}},
    {"BlockMapKeysWithoutValues",
     "? a\n? b\n",
     {"+DOC", "+MAP", "=VAL :a", "=VAL :", "=VAL :b", "=VAL :", "-MAP",
      "-DOC"}},
    {"BlockMapValueWithoutKey",
     ": v",
     {"+DOC", "+MAP", "=VAL :", "=VAL :v", "-MAP", "-DOC"}},
    {"BlockMapEmptyValue",
     "a:\nb: c",
     {"+DOC", "+MAP", "=VAL :a", "=VAL :", "=VAL :b", "=VAL :c", "-MAP",
      "-DOC"}},
    {"SequenceInMap",
     "a:\n  - b\n  - c\nd: e",
     {"+DOC", "+MAP", "=VAL :a", "+SEQ", "=VAL :b", "=VAL :c", "-SEQ",
      "=VAL :d", "=VAL :e", "-MAP", "-DOC"}},
    {"IndentlessSequenceInMap",
     "a:\n- b\nc: d",
     {"+DOC", "+MAP", "=VAL :a", "+SEQ", "=VAL :b", "-SEQ", "=VAL :c",
      "=VAL :d", "-MAP", "-DOC"}},
    {"BlockSequenceEmptyEntries",
     "- a\n-\n- c\n-",
     {"+DOC", "+SEQ", "=VAL :a", "=VAL :", "=VAL :c", "=VAL :", "-SEQ",
      "-DOC"}},
    {"MapAsKey",
     "? k: v\n: w\nz: q",
     {"+DOC", "+MAP", "+MAP", "=VAL :k", "=VAL :v", "-MAP", "=VAL :w",
      "=VAL :z", "=VAL :q", "-MAP", "-DOC"}},
    {"SequenceAsKey",
     "[a]: b",
     {"+DOC", "+MAP", "+SEQ []", "=VAL :a", "-SEQ", "=VAL :b", "-MAP",
      "-DOC"}},
    {"FlowSequenceTrailingSeparator",
     "[a, b, ]",
     {"+DOC", "+SEQ []", "=VAL :a", "=VAL :b", "-SEQ", "-DOC"}},
    {"EmptyFlowCollections",
     "[[], {}]",
     {"+DOC", "+SEQ []", "+SEQ []", "-SEQ", "+MAP {}", "-MAP", "-SEQ",
      "-DOC"}},
    {"CompactMapInFlowSequence",
     "[a: 1, b]",
     {"+DOC", "+SEQ []", "+MAP {}", "=VAL :a", "=VAL :1", "-MAP", "=VAL :b",
      "-SEQ", "-DOC"}},
    {"ExplicitKeyInFlowSequence",
     "[? a]",
     {"+DOC", "+SEQ []", "+MAP {}", "=VAL :a", "=VAL :", "-MAP", "-SEQ",
      "-DOC"}},
    {"ValueOpensMapInFlowSequence",
     "[: b]",
     {"+DOC", "+SEQ []", "+MAP {}", "=VAL :", "=VAL :b", "-MAP", "-SEQ",
      "-DOC"}},
    {"FlowMapImpliedValue",
     "{a, b: c}",
     {"+DOC", "+MAP {}", "=VAL :a", "=VAL :", "=VAL :b", "=VAL :c", "-MAP",
      "-DOC"}},
    {"FlowMapExplicitKeyWithoutValue",
     "{? a}",
     {"+DOC", "+MAP {}", "=VAL :a", "=VAL :", "-MAP", "-DOC"}},
    {"FlowMapMissingKey",
     "{: b}",
     {"+DOC", "+MAP {}", "=VAL :", "=VAL :b", "-MAP", "-DOC"}},
    {"FlowMapTrailingSeparator",
     "{a: 1, }",
     {"+DOC", "+MAP {}", "=VAL :a", "=VAL :1", "-MAP", "-DOC"}},
    {"AnchorsNumberedInOrder",
     "- &a 1\n- &b 2\n- *a\n- *b",
     {"+DOC", "+SEQ", "=VAL &1 :1", "=VAL &2 :2", "=ALI *1", "=ALI *2",
      "-SEQ", "-DOC"}},
    {"RedefinedAnchorGetsNewNumber",
     "[&x a, &x b, *x]",
     {"+DOC", "+SEQ []", "=VAL &1 :a", "=VAL &2 :b", "=ALI *2", "-SEQ",
      "-DOC"}},
    {"AnchorsRestartInEachDocument",
     "--- &a x\n--- &b y\n--- [&c z, *c]",
     {"+DOC", "=VAL &1 :x", "-DOC", "+DOC", "=VAL &1 :y", "-DOC", "+DOC",
      "+SEQ []", "=VAL &1 :z", "=ALI *1", "-SEQ", "-DOC"}},
    {"SequenceContainsAliasToItself",
     "&x [*x]",
     {"+DOC", "+SEQ [] &1", "=ALI *1", "-SEQ", "-DOC"}},
    {"MapContainsAliasToItself",
     "&m {k: *m}",
     {"+DOC", "+MAP {} &1", "=VAL :k", "=ALI *1", "-MAP", "-DOC"}},
    {"AnchorOnCollectionBeforeItsEntries",
     "&s [&e x, *s, *e]",
     {"+DOC", "+SEQ [] &1", "=VAL &2 :x", "=ALI *1", "=ALI *2", "-SEQ",
      "-DOC"}},
    {"AnchoredKeyOfCompactMap",
     "[&a k: v]",
     {"+DOC", "+SEQ []", "+MAP {}", "=VAL &1 :k", "=VAL :v", "-MAP", "-SEQ",
      "-DOC"}},
    {"NullSpellings",
     "[~, null, Null, NULL, nULL, NuLL, nul, 'null', \"~\"]",
     {"+DOC", "+SEQ []", "=VAL :", "=VAL :", "=VAL :", "=VAL :", "=VAL :nULL",
      "=VAL :NuLL", "=VAL :nul", "=VAL 'null", "=VAL \"~", "-SEQ", "-DOC"}},
    // Only an untagged plain null spelling is a null (or one tagged as
    // null); with any other tag it is that text, and keeps the tag.
    {"TaggedNullSpellingIsText",
     "[!t null, &a ~, !!str &b NULL, *b, !!str ~, !!str, ! null]",
     {"+DOC", "+SEQ []", "=VAL <!t> :null", "=VAL &1 :",
      "=VAL &2 <tag:yaml.org,2002:str> :NULL", "=ALI *2",
      "=VAL <tag:yaml.org,2002:str> :~", "=VAL <tag:yaml.org,2002:str> :",
      "=VAL <!> :null", "-SEQ", "-DOC"}},
    {"NullTagOnNullSpellingIsNull",
     "- !!null ~\n- !!null null\n- !!null",
     {"+DOC", "+SEQ", "=VAL :", "=VAL :", "=VAL <tag:yaml.org,2002:null> :",
      "-SEQ", "-DOC"}},
    {"QuotedAndBlockScalars",
     "- 'a'\n- \"b\"\n- |\n  c\n- >\n  d\n",
     {"+DOC", "+SEQ", "=VAL 'a", "=VAL \"b", "=VAL |c\\n", "=VAL >d\\n",
      "-SEQ", "-DOC"}},
    {"TagOnlyNodes",
     "- !t\n- x\n- !u",
     {"+DOC", "+SEQ", "=VAL <!t> :", "=VAL :x", "=VAL <!u> :", "-SEQ",
      "-DOC"}},
    {"TagOnlyMapValue",
     "a: !t\nb: c",
     {"+DOC", "+MAP", "=VAL :a", "=VAL <!t> :", "=VAL :b", "=VAL :c", "-MAP",
      "-DOC"}},
    {"AnchorOnlyNodes",
     "- &a\n- *a\n- &b",
     {"+DOC", "+SEQ", "=VAL &1 :", "=ALI *1", "=VAL &2 :", "-SEQ", "-DOC"}},
    {"AnchorOnlyMapValue",
     "a: &x\nb: *x",
     {"+DOC", "+MAP", "=VAL :a", "=VAL &1 :", "=VAL :b", "=ALI *1", "-MAP",
      "-DOC"}},
    {"PropertiesInEitherOrder",
     "[!t &a x, &b !t y]",
     {"+DOC", "+SEQ []", "=VAL &1 <!t> :x", "=VAL &2 <!t> :y", "-SEQ",
      "-DOC"}},
    {"TaggedCollections",
     "- !s [a]\n- &m !m {}\n- !!map\n  k: v",
     {"+DOC", "+SEQ", "+SEQ [] <!s>", "=VAL :a", "-SEQ", "+MAP {} &1 <!m>",
      "-MAP", "+MAP <tag:yaml.org,2002:map>", "=VAL :k", "=VAL :v", "-MAP",
      "-SEQ", "-DOC"}},
    {"PropertiesAtEndOfInput",
     "--- &a",
     {"+DOC", "=VAL &1 :", "-DOC"}},
    {"TagAtEndOfInput",
     "--- !t",
     {"+DOC", "=VAL <!t> :", "-DOC"}},
    {"TwoDocumentStartsInARow",
     "---\n---\nx",
     {"+DOC", "=VAL :", "-DOC", "+DOC", "=VAL :x", "-DOC"}},
    {"DocumentEndMarkersAfterDocumentAreSkipped",
     "a\n...\n...\nb\n...",
     {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
    // A document end marker with no document before it ends nothing.
    {"LeadingDocumentEndIsNoDocument",
     "...\na",
     {"+DOC", "=VAL :a", "-DOC"}},
    {"DocumentEndMarkersAloneAreNoDocument", "# c\n...\n...\n", {}},
    {"DocumentEndMarkersBetweenDocuments",
     "a\n...\n...\nb\n...",
     {"+DOC", "=VAL :a", "-DOC", "+DOC", "=VAL :b", "-DOC"}},
};

TEST(SingleDocParser, EventSequences) {
  for (const EventCase& c : EventCases) {
    // Every row runs in this one test, so the row's name has to be attached to a failure for the
    // output to say which input broke.
    SCOPED_TRACE(c.name);
    // A non-fatal check, so one wrong row does not hide the results of the rows after it.
    EXPECT_EQ(EventLines(c.input), c.expected);
  }
}

// Marks: every event of a node carries the mark of its first token; the
// null nodes made up for missing parts carry the mark of a neighbouring
// token, or the reader's position at the end of the input.
const EventCase MarkCases[] = {
    {"EmptyDocumentNullAtEndOfInput",
     "---\n",
     {"+DOC @0:0", "=VAL : @1:0", "-DOC"}},
    {"DocumentWithoutMarkerStartsAtFirstToken",
     "  a",
     {"+DOC @0:2", "=VAL :a @0:2", "-DOC"}},
    {"EmptyEntryTakesNextEntryMark",
     "- a\n-\n- c",
     {"+DOC @0:0", "+SEQ @0:0", "=VAL :a @0:2", "=VAL : @2:0", "=VAL :c @2:2",
      "-SEQ", "-DOC"}},
    {"LastEmptyEntryTakesSequenceEndMark",
     "- a\n-",
     {"+DOC @0:0", "+SEQ @0:0", "=VAL :a @0:2", "=VAL : @1:0", "-SEQ",
      "-DOC"}},
    {"MissingBlockValueTakesKeyMark",
     "? a\n? b\n",
     {"+DOC @0:0", "+MAP @0:0", "=VAL :a @0:2", "=VAL : @0:0", "=VAL :b @1:2",
      "=VAL : @1:0", "-MAP", "-DOC"}},
    {"MissingBlockKeyTakesValueMark",
     "x:\n  : v",
     {"+DOC @0:0", "+MAP @0:0", "=VAL :x @0:0", "+MAP @1:2", "=VAL : @1:2",
      "=VAL :v @1:4", "-MAP", "-MAP", "-DOC"}},
    {"EmptyBlockValueTakesNextToken",
     "a:\nb: c",
     {"+DOC @0:0", "+MAP @0:0", "=VAL :a @0:0", "=VAL : @1:0", "=VAL :b @1:0",
      "=VAL :c @1:3", "-MAP", "-DOC"}},
    {"ValueInFlowSequenceOpensFlowMap",
     "[: b]",
     {"+DOC @0:0", "+SEQ [] @0:0", "+MAP {} @0:1", "=VAL : @0:1",
      "=VAL :b @0:3", "-MAP", "-SEQ", "-DOC"}},
    {"CompactMapTakesKeyMark",
     "[a: 1, b]",
     {"+DOC @0:0", "+SEQ [] @0:0", "+MAP {} @0:1", "=VAL :a @0:1",
      "=VAL :1 @0:4", "-MAP", "=VAL :b @0:7", "-SEQ", "-DOC"}},
    {"CompactMapMissingValueTakesKeyMark",
     "[? a]",
     {"+DOC @0:0", "+SEQ [] @0:0", "+MAP {} @0:1", "=VAL :a @0:3",
      "=VAL : @0:1", "-MAP", "-SEQ", "-DOC"}},
    {"FlowMapMissingValueTakesKeyMark",
     "{? a}",
     {"+DOC @0:0", "+MAP {} @0:0", "=VAL :a @0:3", "=VAL : @0:1", "-MAP",
      "-DOC"}},
    {"FlowMapImpliedValueTakesSeparatorMark",
     "{a, b: c}",
     {"+DOC @0:0", "+MAP {} @0:0", "=VAL :a @0:1", "=VAL : @0:2",
      "=VAL :b @0:4", "=VAL :c @0:7", "-MAP", "-DOC"}},
    {"FlowMapMissingKeyTakesValueMark",
     "{: b}",
     {"+DOC @0:0", "+MAP {} @0:0", "=VAL : @0:1", "=VAL :b @0:3", "-MAP",
      "-DOC"}},
    {"NodeTakesMarkOfFirstProperty",
     "- &a !t x\n- *a",
     {"+DOC @0:0", "+SEQ @0:0", "=VAL &1 <!t> \"x @0:2", "=ALI *1 @1:2",
      "-SEQ", "-DOC"}},
    {"TaggedCollectionTakesTagMark",
     "!t\n- a",
     {"+DOC @0:0", "+SEQ <!t> @0:0", "=VAL :a @1:2", "-SEQ", "-DOC"}},
    {"TagOnlyNodeTakesTagMark",
     "- !t",
     {"+DOC @0:0", "+SEQ @0:0", "=VAL <!t> : @0:2", "-SEQ", "-DOC"}},
    {"AnchorAtEndOfInputTakesAnchorMark",
     "&a",
     {"+DOC @0:0", "=VAL &1 : @0:0", "-DOC"}},
    {"SecondDocumentStartEndsFirstDocument",
     "---\n---\nx",
     {"+DOC @0:0", "=VAL : @1:0", "-DOC", "+DOC @1:0", "=VAL :x @2:0",
      "-DOC"}},
    {"LeadingDocumentEnd",
     "...\na",
     {"+DOC @1:0", "=VAL :a @1:0", "-DOC"}},
};

TEST(SingleDocParser, EventMarks) {
  // The expected marks are line:column, both counted from 0, so "  a" starts at 0:2. Closing
  // events take no mark in the handler interface, hence the bare "-SEQ", "-MAP" and "-DOC".
  for (const EventCase& c : MarkCases) {
    SCOPED_TRACE(c.name);
    // Marks need not rise from one event to the next. In "? a\n? b\n" the key a stands at 0:2, but
    // the null made up for its value goes back to the '?' at 0:0. The style character also differs
    // between the two printers for tagged text: x tagged !t is expected as "x with a leading
    // double quote here, but as :x in EventCases, so lines cannot be copied from one table to the
    // other.
    EXPECT_EQ(MarkedEventLines(c.input), c.expected);
  }
}

// Records the tag strings exactly as delivered; the event printer writes
// "?", "!" and an empty tag alike as no tag.
class TagRecorder : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  // A null arrives without a tag, so a placeholder is recorded to keep its place in the list. It
  // also proves which callback was used: a node that is only "!t" has to arrive through OnScalar
  // with its tag, not here.
  void OnNull(const YAML::Mark&, YAML::AnchorId) override {
    tags.push_back("(null)");
  }
  // An alias has no tag of its own and leaves no entry, so the recorded list is shorter than the
  // event list for input that uses aliases.
  void OnAlias(const YAML::Mark&, YAML::AnchorId) override {}
  void OnScalar(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                const std::string&) override {
    // Stored without a prefix, which is what tells a scalar's entry from the "seq " and "map "
    // entries of collections.
    tags.push_back(tag);
  }
  void OnSequenceStart(const YAML::Mark&, const std::string& tag,
                       YAML::AnchorId, YAML::EmitterStyle::value) override {
    // Recorded at the start event, so a collection's entry comes before those of its children.
    tags.push_back("seq " + tag);
  }
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {
    tags.push_back("map " + tag);
  }
  void OnMapEnd() override {}

  // In order of delivery, and never cleared here: a recorder used for a second document would
  // append to the tags of the first.
  std::vector<std::string> tags;
};

TEST(SingleDocParser, TagsOfNodesWithoutExplicitTag) {
  // The root sequence gives the first "seq ?". Plain scalars and collections without a tag are
  // delivered with "?", while quoted and block scalars get "!", the same string as an explicit "!
  // e". "[: k]" gives four entries: "seq ?", "map ?" for the single-pair map, "(null)" for the
  // missing key and "?" for k. The last two entries have a tag and no content, and still count as
  // scalars.
  std::istringstream in(
      "- a\n- 'b'\n- \"c\"\n- |\n  d\n- ! e\n- [f]\n- {g: h}\n- [i: j]\n"
      "- [: k]\n- !t\n- ! \n");
  YAML::Parser parser(in);
  TagRecorder recorder;
  // Fatal on failure, since without a parsed document the comparison below would only report a
  // misleading list. One call is enough because the input is a single document.
  ASSERT_TRUE(parser.HandleNextDocument(recorder));
  EXPECT_EQ(recorder.tags,
            (Lines{"seq ?", "?", "!", "!", "!", "!", "seq ?", "?", "map ?",
                   "?", "?", "seq ?", "map ?", "?", "?", "seq ?", "map ?",
                   "(null)", "?", "!t", "!"}));
}

TEST(SingleDocParser, EventsBeforeAnErrorStand) {
  // The handler is called while the input is still being read, so a consumer may already have
  // acted on part of a document when the exception comes. Here the undefined alias *x stops the
  // parse after the inner map has closed; both open sequences and the document never get their
  // closing events.
  EXPECT_EQ(EventLinesUntilError("- [a, {b: c}, *x]"),
            (Lines{"+DOC", "+SEQ", "+SEQ []", "=VAL :a", "+MAP {}", "=VAL :b",
                   "=VAL :c", "-MAP"}));
  // The first document is complete and stays so. The second stops at d, which follows 'c' without
  // a separator, and the third is never reached, so there is no third "+DOC".
  EXPECT_EQ(EventLinesUntilError("--- a\n--- [b, 'c' d]\n--- e"),
            (Lines{"+DOC", "=VAL :a", "-DOC", "+DOC", "+SEQ []", "=VAL :b",
                   "=VAL 'c"}));
}

// One rejected input with the message and the place it must be reported at. Both are checked,
// because many rows share a message and differ only in the token that is blamed.
struct ErrorCase {
  const char* name;
  const char* input;
  // The text without any position; the position is compared separately through the mark.
  const char* message;
  YAML::Mark mark;  // pos, line, column
};

// All three parameters are ints, so swapped arguments compile without complaint: the order is
// offset, line, column. The offset counts from the start of the whole input, line breaks included.
// For the repeated "%TAG !e!" two directive lines of 12 characters come first, giving At(24, 2,
// 0).
YAML::Mark At(int pos, int line, int column) {
  YAML::Mark mark;
  mark.pos = pos;
  mark.line = line;
  mark.column = column;
  return mark;
}

// Every error the parser raises, each at the mark the grammar names: the
// directive, the alias, the second property, the offending token, or the
// reader's position when the input ends inside a collection (the column of
// that position is 0, since the scanner resets it at the end of input).
const ErrorCase ErrorCases[] = {
    {"YamlDirectiveWithoutArgument", "%YAML\n--- a",
     "YAML directives must have exactly one argument", At(0, 0, 0)},
    {"YamlDirectiveWithTwoArguments", "# c\n%YAML 1.2 1.1\n--- a",
     "YAML directives must have exactly one argument", At(4, 1, 0)},
    {"RepeatedYamlDirective", "%YAML 1.2\n%YAML 1.1\n--- a",
     "repeated YAML directive", At(10, 1, 0)},
    {"BadYamlVersion", "%YAML 1.x\n--- a", "bad YAML version: 1.x",
     At(0, 0, 0)},
    {"YamlMajorVersionTooLarge", "%TAG ! a:\n%YAML 2.0\n--- a",
     "YAML major version too large", At(10, 1, 0)},
    {"TagDirectiveWithOneArgument", "%TAG !\n--- a",
     "TAG directives must have exactly two arguments", At(0, 0, 0)},
    {"TagDirectiveWithThreeArguments", "%TAG ! a: b\n--- a",
     "TAG directives must have exactly two arguments", At(0, 0, 0)},
    {"RepeatedTagDirective", "%TAG !e! a:\n%TAG !f! b:\n%TAG !e! c:\n--- a",
     "repeated TAG directive", At(24, 2, 0)},
    {"UndefinedAnchor", "*a", "the referenced anchor is not defined",
     At(0, 0, 0)},
    {"UndefinedAnchorInSequence", "[&x a, *y]",
     "the referenced anchor is not defined", At(7, 0, 7)},
    {"AnchorOfEarlierDocument", "&a x\n--- *a",
     "the referenced anchor is not defined", At(9, 1, 4)},
    {"BlockSequenceTokenAfterEntry", "- 'a' b", "end of sequence not found",
     At(6, 0, 6)},
    {"FlowSequenceTokenAfterEntry", "['a' b]",
     "end of sequence flow not found", At(5, 0, 5)},
    {"FlowSequenceTokenAfterCompactMap", "[a: 'b' c]",
     "end of sequence flow not found", At(8, 0, 8)},
    {"FlowSequenceEndsAfterOpening", "--- [",
     "end of sequence flow not found", At(5, 0, 0)},
    {"FlowSequenceEndsAfterLineBreak", "--- [\n",
     "end of sequence flow not found", At(6, 1, 0)},
    {"FlowSequenceEndsAfterSeparator", "--- [a,",
     "end of sequence flow not found", At(7, 0, 0)},
    // A single-pair map in a flow sequence has no properties: after an
    // anchor or tag the key follows an empty node.
    {"AnchorBeforeExplicitKeyInFlowSequence", "[&a ? b]",
     "end of sequence flow not found", At(4, 0, 4)},
    {"AnchorBeforeImplicitKeyOnTheNextLine", "[&a\n b: c]",
     "end of sequence flow not found", At(6, 1, 2)},
    {"TagBeforeImplicitKeyOnTheNextLine", "[!t\n b: c]",
     "end of sequence flow not found", At(6, 1, 2)},
    {"FlowSequenceEndsAfterEntry", "--- ['a'",
     "end of sequence flow not found", At(8, 0, 0)},
    {"BlockMapTokenAfterValue", "a: 'b' c", "end of map not found",
     At(7, 0, 7)},
    {"BlockMapSequenceAtKeyColumn", "? a\n- b", "end of map not found",
     At(4, 1, 0)},
    {"FlowMapTokenAfterValue", "{a: 'b' c}", "end of map flow not found",
     At(8, 0, 8)},
    {"FlowMapEndsAfterOpening", "--- {", "end of map flow not found",
     At(5, 0, 0)},
    {"FlowMapEndsAfterKey", "--- {a", "end of map flow not found",
     At(6, 0, 0)},
    {"FlowMapEndsAfterSeparator", "--- {a: b,", "end of map flow not found",
     At(10, 0, 0)},
    {"TwoTags", "!a !b x", "cannot assign multiple tags to the same node",
     At(3, 0, 3)},
    {"TwoTagsAroundAnchor", "- !a &b !c x",
     "cannot assign multiple tags to the same node", At(8, 0, 8)},
    {"TwoTagsTheFirstVerbatim", "!<a> !b x",
     "cannot assign multiple tags to the same node", At(5, 0, 5)},
    {"EmptyVerbatimTag", "k: !<> x", "illegal character found while scanning tag",
     At(5, 0, 5)},
    {"TwoAnchors", "&a &b x", "cannot assign multiple anchors to the same node",
     At(3, 0, 3)},
    {"TwoAnchorsAroundTag", "- &a !b &c x",
     "cannot assign multiple anchors to the same node", At(8, 0, 8)},
    // A ',' outside any flow collection can begin no node: every document
    // would start at it again, so it is an error where a document begins.
    {"FlowEntryAfterFlowSequence", "[a]\n,",
     "content after the root node of a document; a new document needs '---'",
     At(4, 1, 0)},
    {"FlowEntryAfterBlockSequence", "- a\n, b",
     "content after the root node of a document; a new document needs '---'",
     At(4, 1, 0)},
    {"FlowEntryAlone", ",", "illegal token at the start of a document",
     At(0, 0, 0)},
    // A flow collection holds no empty entries.
    {"FlowSequenceLeadingSeparator", "[, a]", "end of sequence flow not found",
     At(1, 0, 1)},
    {"FlowSequenceLoneSeparator", "[,]", "end of sequence flow not found",
     At(1, 0, 1)},
    {"FlowSequenceDoubleSeparator", "[a,,b]", "end of sequence flow not found",
     At(3, 0, 3)},
    {"FlowMapLoneSeparator", "{,}", "end of map flow not found", At(1, 0, 1)},
    // A single-pair map stands only as an entry of a flow sequence.
    {"ValueIndicatorAsFlowMapValue", "{a: : b}", "end of map flow not found",
     At(4, 0, 4)},
    {"FlowMapDoubleSeparator", "{a: 1,,}", "end of map flow not found",
     At(6, 0, 6)},
    // Unclosed at the end of the input: reported as such, at the end (whose
    // column the scanner sets to 0 when the input ends).
    {"UnclosedFlowSequence", "[1, 2", "end of sequence flow not found",
     At(5, 0, 0)},
    {"UnclosedFlowSequenceOfPairs", "[a: 1, b", "end of sequence flow not found",
     At(8, 0, 0)},
    {"UnclosedFlowMap", "{a: 1", "end of map flow not found", At(5, 0, 0)},
    {"UnclosedFlowMapAsValue", "k: {a: [1", "end of sequence flow not found",
     At(9, 0, 0)},
    // One root node per document.
    {"ContentAfterBlockSequence", "- a\n- b\nc: 1",
     "content after the root node of a document; a new document needs '---'",
     At(8, 2, 0)},
    {"ContentAfterBlockMap", "a: 1\n- b", "end of map not found", At(5, 1, 0)},
    {"ContentAfterBlockMapAtLesserIndent", " a: 1\nb",
     "content after the root node of a document; a new document needs '---'",
     At(6, 1, 0)},
    {"ContentAfterFlowSequence", "[a]\nb",
     "content after the root node of a document; a new document needs '---'",
     At(4, 1, 0)},
    {"ImplicitKeyWithoutValueOnLastLine", "a: 1\nb\n", "end of map not found",
     At(5, 1, 0)},
    {"ImplicitKeyWithoutValueAtEnd", "server:\n  port: 80\n  host",
     "end of map not found", At(21, 2, 2)},
    {"DirectiveAfterContent", "a: 1\n%YAML 1.2\n--- b",
     "a directive inside a document; the document needs '...' before it",
     At(5, 1, 0)},
    {"DirectivesWithoutDocument", "%YAML 1.2\n",
     "directives must be followed by a document start marker '---'",
     At(10, 1, 0)},
    {"DirectivesBeforeEndMarker", "%YAML 1.2\n...\n",
     "directives must be followed by a document start marker '---'",
     At(10, 1, 0)},
    {"DirectivesBeforeBareDocument", "%YAML 1.2\na",
     "directives must be followed by a document start marker '---'",
     At(10, 1, 0)},
    // Properties of a node in a block collection stand further right than
    // the collection.
    {"AnchorAtKeyColumnBeforeSequence", "seq:\n&anchor\n- a\n- b",
     "an anchor or tag must be indented more than the collection holding its "
     "node",
     At(5, 1, 0)},
    {"TagAtKeyColumnBeforeMap", "key: &x\n!!map\n  a: b",
     "an anchor or tag must be indented more than the collection holding its "
     "node",
     At(8, 1, 0)},

    {"FlowEntryAfterDocumentStart", "--- ,\n",
     "content after the root node of a document; a new document needs '---'",
     At(4, 0, 4)},
};

TEST(SingleDocParser, Errors) {
  for (const ErrorCase& c : ErrorCases) {
    SCOPED_TRACE(c.name);
    // The parse is wrapped in a lambda so that it runs inside the checker, where the exception can
    // be caught, and not while the arguments are being evaluated. Reading all documents matters:
    // in "&a x\n--- *a" the first one is valid and the error lies in the second.
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ParseAll(c.input); },
                                                c.message, c.mark));
  }
}

// Builds the tag token by hand, so that Translate meets kind values chosen by the test and not
// ones produced by scanning.
TEST(SingleDocParser, UnknownTagKindIsInternalError) {
  YAML::Token token(YAML::Token::TAG, YAML::Mark());
  token.value = "x";
  const YAML::Directives directives;
  // One value just above the small numbers, one negative and one far out, so that a check of only
  // the upper or only the lower bound would not pass.
  for (const int kind : {5, -1, 100}) {
    SCOPED_TRACE(kind);
    token.data = kind;
    // Constructed outside the try block: the bad kind has to be accepted here and rejected only by
    // Translate.
    const YAML::Tag tag(token);
    try {
      (void)tag.Translate(directives);
      // Reached only when Translate returns normally. Without this line a missing exception would
      // let the test pass.
      ADD_FAILURE() << "nothing was thrown";
    } catch (const YAML::Exception& e) {
      // This handler must stay ahead of the std::runtime_error one. Handlers are tried in order,
      // so a library exception that is also a runtime_error would otherwise be taken for the
      // internal error.
      ADD_FAILURE() << "a library exception: " << e.what();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "treeloom: internal error, bad tag type");
    }
  }
}

// Driven directly, with a bound of its own, the document parser counts
// every open collection against it, the single-pair maps included.
TEST(SingleDocParser, DepthBoundCountsEveryOpenCollection) {
  // The bound is set per row, so that tiny inputs can reach it. The mark is read only when fails
  // is true, which is why the accepted rows leave it empty.
  struct DepthCase {
    const char* name;
    const char* input;
    std::size_t maxDepth;
    bool fails;
    YAML::Mark mark;
  };
  // A level is given back when its collection closes. "[[], [], {}, [x: y]]" holds six collections
  // but passes with a bound of 3, since at most three are open at once: the outer sequence, the
  // last inner one and its single-pair map. In "[a: b]" the sequence uses the only level of a
  // bound of 1, so the map is refused at its key, offset 1.
  const DepthCase cases[] = {
      {"TwoFlowSequencesWithinTwo", "[[a]]", 2, false, {}},
      {"ThreeFlowSequencesBeyondTwo", "[[[a]]]", 2, true, At(2, 0, 2)},
      {"CompactMapCounts", "[a: b]", 1, true, At(1, 0, 1)},
      {"CompactMapWithinTwo", "[a: b]", 2, false, {}},
      {"SiblingsDoNotAddUp", "[[], [], {}, [x: y]]", 3, false, {}},
      {"BlockMapInBlockSequence", "- a: b", 1, true, At(2, 0, 2)},
      {"ValueOpenedMapCounts", "[: b]", 1, true, At(1, 0, 1)},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    // A new stream, scanner and parser for each row, because a refused input leaves its scanner
    // standing in the middle of the text.
    YAML::Scanner scanner(in);
    const YAML::Directives directives;
    YAML::SingleDocParser parser(scanner, directives, c.maxDepth);
    treeloom_test::MarkedEventPrinter printer;
    // Shared by both branches, so the accepted and the refused rows go through exactly the same
    // call.
    auto parse = [&] { parser.HandleDocument(printer); };
    if (c.fails) {
      EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
          parse, "collections nested too deeply", c.mark));
    } else {
      EXPECT_NO_THROW(parse());
      // Not throwing is not enough: the scanner must have no tokens left, which shows that the
      // document was consumed to its end. It also shows that the parser draws from this very
      // scanner object.
      EXPECT_TRUE(scanner.empty());
    }
  }
}

TEST(SingleDocParser, HandleDocumentLeavesNextDocument) {
  std::istringstream in("a\n...\n--- b");
  YAML::Scanner scanner(in);
  const YAML::Directives directives;
  YAML::SingleDocParser parser(scanner, directives, 10);
  treeloom_test::MarkedEventPrinter printer;
  parser.HandleDocument(printer);
  // One call reports one document: nothing of b may appear here, although its text is already in
  // the stream.
  EXPECT_EQ(printer.lines, (Lines{"+DOC @0:0", "=VAL :a @0:0", "-DOC"}));
  // Fatal, because the two checks below look at the next token and need one to exist.
  ASSERT_FALSE(scanner.empty());
  EXPECT_EQ(scanner.peek().type, YAML::Token::DOC_START);
  EXPECT_EQ(scanner.peek().mark.line, 2);
}

// Nesting depth through the Parser, at Parser::MaxNestingDepth.

std::string Repeat(const std::string& text, std::size_t count) {
  // The final length is known beforehand, so a single allocation serves even the inputs with
  // 100000 repeats. A count of 0 gives an empty string.
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string FlowSequences(std::size_t depth) {
  // The innermost sequence is empty, so the events are only starts and ends: depth 2 gives "[[]]".
  // The bracket of level i, counted from 0, stands at offset i.
  return Repeat("[", depth) + Repeat("]", depth);
}

std::string FlowMaps(std::size_t depth) {
  // Each map is the value of key a in the one around it: depth 2 gives "{a: {a: x}}". Every level
  // adds four characters in front, so the brace of level i stands at offset 4 * i.
  return Repeat("{a: ", depth) + "x" + Repeat("}", depth);
}

std::string BlockSequences(std::size_t depth) {
  // All levels sit on one line, as in "- - x" for depth 2, with the dash of level i at offset 2 *
  // i. Nothing closes them in the text; the end of the input ends them all.
  return Repeat("- ", depth) + "x";
}

// One key per line, each line indented one column more than the last.
std::string BlockMaps(std::size_t depth) {
  std::string out;
  // Line i holds i blanks, "a:" and a line break, i + 3 characters in all. Depth 3 gives lines of
  // 3, 4 and 5 characters. The last key has no value, so the innermost map ends with a null.
  for (std::size_t i = 0; i < depth; ++i) out += std::string(i, ' ') + "a:\n";
  return out;
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  // The parts keep their order, and an empty part adds nothing.
  for (const Lines& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Repeats the group as a unit, not each line by itself: {"+MAP", "=VAL :a"} twice gives map, key,
// map, key, which is the order in which nested maps open.
Lines RepeatLines(const Lines& lines, std::size_t count) {
  Lines out;
  for (std::size_t i = 0; i < count; ++i)
    out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

// The inputs and expected marks below are computed from this constant and follow it when it
// changes. The test with the literal 1000 does not, so a changed limit shows up there.
constexpr std::size_t Limit = YAML::Parser::MaxNestingDepth;

// The depth that the parser's header promises, spelled out rather than
// taken from the constant: a thousand levels read, one more is refused.
TEST(Parser, ReadsAThousandLevelsAndRefusesOneMore) {
  EXPECT_NO_THROW(ParseAll(FlowSequences(1000)));
  // The opening brackets are at offsets 0 to 1000, so the first one too many, the 1001st, is at
  // offset 1000.
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [&] { ParseAll(FlowSequences(1001)); }, "collections nested too deeply",
      At(1000, 0, 1000)));
}

TEST(Parser, NestingUpToTheLimitParses) {
  struct LimitCase {
    const char* name;
    std::string input;
    Lines expected;
  };
  // The last two rows open far more than Limit collections in total without nesting deeper than
  // allowed. They would fail if the count were carried over from one document to the next, or not
  // lowered when a sibling closes. The sibling row ends in ", ]", which is valid since a trailing
  // separator adds no entry. In the block map row the extra "=VAL :" is the null under the
  // innermost key.
  const LimitCase cases[] = {
      {"FlowSequences", FlowSequences(Limit),
       Concat({{"+DOC"}, RepeatLines({"+SEQ []"}, Limit),
               RepeatLines({"-SEQ"}, Limit), {"-DOC"}})},
      {"FlowMaps", FlowMaps(Limit),
       Concat({{"+DOC"}, RepeatLines({"+MAP {}", "=VAL :a"}, Limit),
               {"=VAL :x"}, RepeatLines({"-MAP"}, Limit), {"-DOC"}})},
      {"BlockSequences", BlockSequences(Limit),
       Concat({{"+DOC"}, RepeatLines({"+SEQ"}, Limit), {"=VAL :x"},
               RepeatLines({"-SEQ"}, Limit), {"-DOC"}})},
      {"BlockMaps", BlockMaps(Limit),
       Concat({{"+DOC"}, RepeatLines({"+MAP", "=VAL :a"}, Limit), {"=VAL :"},
               RepeatLines({"-MAP"}, Limit), {"-DOC"}})},
      {"TwoDocumentsAtTheLimit",
       FlowSequences(Limit) + "\n--- " + FlowSequences(Limit),
       Concat({{"+DOC"}, RepeatLines({"+SEQ []"}, Limit),
               RepeatLines({"-SEQ"}, Limit), {"-DOC", "+DOC"},
               RepeatLines({"+SEQ []"}, Limit), RepeatLines({"-SEQ"}, Limit),
               {"-DOC"}})},
      {"ManySiblingsAtDepthTwo", "[" + Repeat("[], ", 2 * Limit) + "]",
       Concat({{"+DOC", "+SEQ []"}, RepeatLines({"+SEQ []", "-SEQ"}, 2 * Limit),
               {"-SEQ", "-DOC"}})},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EventLines(c.input), c.expected);
  }
}

// One level beyond the limit fails at the first token of the collection
// that would pass it, after the events of the levels within it (the start
// of the rejected collection itself may or may not have been announced).
TEST(Parser, NestingBeyondTheLimitFails) {
  struct BeyondCase {
    const char* name;
    std::string input;
    YAML::Mark mark;
    // The start line of the row's collection kind, matched exactly, so it fits only collections
    // without an anchor or tag, like those the generators write.
    const char* openLine;
  };
  // Mark holds ints, so the limit is converted once and the sums below stay in signed arithmetic.
  const int limit = static_cast<int>(Limit);
  // Offset of the first key that is too deep. The limit lines before it hold i + 3 characters
  // each, for i from 0, which sums to limit * (limit - 1) / 2 + 3 * limit; the last term is the
  // indentation of the key's own line. For a limit of 3 that is 3 + 9 + 3 = 15, and for 1000 it is
  // 503500.
  const int blockMapPos = limit * (limit - 1) / 2 + 3 * limit + limit;
  // Each input has exactly one level too many, and the mark is the start of that level: offset
  // limit for "[", 4 * limit for "{a: " and 2 * limit for "- ".
  const BeyondCase cases[] = {
      {"FlowSequences", FlowSequences(Limit + 1), At(limit, 0, limit),
       "+SEQ []"},
      {"FlowMaps", FlowMaps(Limit + 1), At(4 * limit, 0, 4 * limit),
       "+MAP {}"},
      {"BlockSequences", BlockSequences(Limit + 1), At(2 * limit, 0, 2 * limit),
       "+SEQ"},
      {"BlockMaps", BlockMaps(Limit + 1), At(blockMapPos, limit, limit),
       "+MAP"},
  };
  for (const BeyondCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { ParseAll(c.input); }, "collections nested too deeply", c.mark));
    // The input is parsed a second time, because the check above reports only on the exception and
    // keeps no events.
    const Lines lines = EventLinesUntilError(c.input);
    std::size_t opened = 0;
    // The comparison yields 0 or 1, so the sum is the number of collections announced before the
    // error.
    for (const std::string& line : lines) opened += line == c.openLine;
    // The lower bound shows that the parse really went down to the limit and did not give up
    // earlier.
    EXPECT_GE(opened, Limit);
    EXPECT_LE(opened, Limit + 1);
  }
}

// Hostile depths end in the same clean error. The possible keys of an
// unclosed flow collection are dropped once they are more than 1024
// characters back, long before the end of the input, so every '[' or '{'
// is one level.
TEST(Parser, HostileNestingFailsCleanly) {
  struct HostileCase {
    const char* name;
    std::string input;
    YAML::Mark mark;
  };
  // For the one-line inputs the error must come at the same offset as with a single level too
  // many, however much text follows. The unclosed ones must therefore be refused for their depth
  // and not for the missing brackets.
  const std::size_t deep = 100000;
  const int limit = static_cast<int>(Limit);
  // Line i of the deep block map holds i blanks and "a:".
  const int blockMapPos = limit * (limit - 1) / 2 + 3 * limit + limit;
  // The "--- " row shifts the mark by the four characters of the marker. Block maps use 2 * Limit
  // and not deep, since their text grows with the square of the depth: 2000 levels take about 2
  // million characters, while 100000 would take about 5 billion.
  const HostileCase cases[] = {
      {"UnclosedFlowSequences", Repeat("[", deep), At(limit, 0, limit)},
      {"FlowSequencesAfterMarker", "--- " + Repeat("[", deep),
       At(4 + limit, 0, 4 + limit)},
      {"BlockSequences", Repeat("- ", deep), At(2 * limit, 0, 2 * limit)},
      {"UnclosedFlowMaps", Repeat("{a: ", deep),
       At(4 * limit, 0, 4 * limit)},
      {"ClosedFlowSequences", FlowSequences(deep), At(limit, 0, limit)},
      {"BlockMaps", BlockMaps(2 * Limit), At(blockMapPos, limit, limit)},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the exception is checked here. Had the parser recursed without a bound, the test would
    // not fail at this line but could overflow the stack and end the whole test program.
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { ParseAll(c.input); }, "collections nested too deeply", c.mark));
  }
}

}  // namespace
