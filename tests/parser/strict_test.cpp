// SPDX-License-Identifier: MIT
// Strict parsing: the leniencies of the default parser are refused, and
// duplicate keys in a mapping are reported with both positions; everything
// else reads exactly as without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "event_lines.h"
#include "event_printer.h"
#include "support/expect_error.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"

namespace {

using treeloom_test::SplitLines;
using treeloom_test::ThrowsAt;
using Lines = std::vector<std::string>;

// Drains every document in the text through one parser and returns the printed events as lines.
// Nothing is caught here, so a refusal in any document leaves as an exception and the events
// printed before it are lost. Passing false for strict takes the same path with the leniencies on,
// which gives the tests their baseline.
Lines StrictEvents(const std::string& yaml, bool strict = true) {
  std::istringstream in(yaml);
  YAML::Parser parser(in);
  parser.SetStrict(strict);
  std::ostringstream out;
  treeloom_tools::EventPrinter printer(out);
  while (parser.HandleNextDocument(printer)) {
  }
  return SplitLines(out.str());
}

struct StrictCase {
  const char* name;
  std::string input;
  const char* message;
  int line;
  int column;
};

// Parses each input twice. The default parse must succeed first, since otherwise a refusal could
// come from plainly malformed text and would say nothing about strictness.
void ExpectStrictRefusals(const std::vector<StrictCase>& cases) {
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read by default...
    EXPECT_NO_THROW(StrictEvents(c.input, false));
    // ...refused strictly.
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { StrictEvents(c.input); }, c.message, c.line, c.column));
  }
}

const char UnderIndented[] =
    "line indented less than the node it continues requires";

// The expected position is the start of the first line that is indented too little, not the start
// of the node. In the single-quoted case " b" has its one space and passes, so the error falls on
// "c" at 2, 0. A tab does not count as indentation, so that case is refused at column 0 as well.
TEST(Strict, RefusesTheLeniencies) {
  ExpectStrictRefusals({
      {"quoted continuation at the key column", "k: \"a\nb\"", UnderIndented,
       1, 0},
      {"single-quoted continuation", "- 'a\n b\nc'", UnderIndented, 2, 0},
      {"quoted continuation after a tab", "foo: \"bar\n\tbaz\"", UnderIndented,
       1, 0},
      {"quoted continuation in a flow collection", "k: [\"a\nb\"]",
       UnderIndented, 1, 0},
      {"closing brace at the key column", "k: {\n  a: 1\n}", UnderIndented, 2,
       0},
      {"closing bracket of a sequence entry", "- [a,\n  b\n]", UnderIndented,
       2, 0},
  });
}

// These are near misses of the refused inputs: one space before the continuation is enough under a
// key, and a quoted scalar or flow collection at the top level may continue at column 0 because no
// parent requires more.
TEST(Strict, ReadsEverythingElseAlike) {
  for (const char* input :
       {"k: \"a\n b\"", "\"a\nb\"", "k: {\n  a: 1\n  }", "{\n\"a\": [\n1\n]\n}",
        "- 'a\n\n  b'\n- [a,\n   b]", "a: 1\n---\na: 2", "{a: 1, b: 1}",
        "- {a: 1}\n- {a: 1}", "k: \"a\n\n\t\n b\""}) {
    SCOPED_TRACE(input);
    // Comparing the events, rather than only expecting no exception, also catches a strict parse
    // that succeeds but reads the text differently.
    EXPECT_EQ(StrictEvents(input), StrictEvents(input, false));
  }
}

// Keys are compared by what they stand for, so quoting, an explicit string tag or an alias does
// not hide a repeat. The position of a key includes its properties: in "{&a [x]: 1, *a : 2}" the
// first key is at column 2, where the anchor begins, and the alias is at offset 12. Lines count
// through the whole stream, yet keys are compared only within their own map, so the first
// document's "a" plays no part in the last case.
TEST(Strict, ReportsDuplicateKeysAtTheSecondWithTheFirst) {
  ExpectStrictRefusals({
      {"block map", "a: 1\nb: 2\na: 3",
       "duplicate key; the first is at line 1, column 1", 2, 0},
      {"flow map", "{x: 1, y: 2, x: 3}",
       "duplicate key; the first is at line 1, column 2", 0, 13},
      {"plain and quoted spell one string", "- a: 1\n  'a': 2",
       "duplicate key; the first is at line 1, column 3", 1, 2},
      {"!!str and plain", "!!str k: 1\nk: 2",
       "duplicate key; the first is at line 1, column 1", 1, 0},
      {"null spellings are one null", "~: 1\nnull: 2",
       "duplicate key; the first is at line 1, column 1", 1, 0},
      {"empty keys", "? \n: 1\n: 2",
       "duplicate key; the first is at line 2, column 1", 2, 0},
      {"flow sequences as keys", "[a, b]: 1\n[a, b]: 2",
       "duplicate key; the first is at line 1, column 1", 1, 0},
      {"an alias of the first key", "&k key: 1\n*k : 2",
       "duplicate key; the first is at line 1, column 1", 1, 0},
      {"an alias of a collection key", "{&a [x]: 1, *a : 2}",
       "duplicate key; the first is at line 1, column 2", 0, 12},
      {"nested map", "outer:\n  a: 1\n  b:\n    c: 1\n  a: 2",
       "duplicate key; the first is at line 2, column 3", 4, 2},
      {"in a later document", "a: 1\n---\na: 1\nb: 2\na: 3",
       "duplicate key; the first is at line 3, column 1", 4, 0},
  });
}

// Each input is one step short of a duplicate. Plain 1 and '1' differ because the plain one is an
// integer, whereas plain a and 'a' are both strings and clash in the test above.
TEST(Strict, KeysThatDifferAreNoDuplicates) {
  for (const char* input :
       {"1: a\n'1': b",                // an integer and a string
        "true: a\n'true': b",          // a boolean and a string
        "a: 1\nA: 2",                  // case matters
        "[a, b]: 1\n[b, a]: 2",        // order matters in a sequence
        "!x a: 1\n!y a: 2",            // tags differ
        "{a: {k: 1}, b: {k: 1}}",      // equal values, different keys
        "- {a: 1}\n- {a: 2}"}) {       // separate maps
    SCOPED_TRACE(input);
    EXPECT_EQ(StrictEvents(input), StrictEvents(input, false));
  }
}

TEST(Strict, AliasesOfLongNodesCompareByAnchor) {
  // The canonical text of a node longer than the limit is not kept for its
  // aliases: they equal one another, but not the node itself.
  const std::string big = "[" + std::string(2000, 'x') + "]";
  // The anchor is defined in a separate sequence entry, so the map's keys are nothing but the two
  // aliases.
  EXPECT_THROW(StrictEvents("- &b " + big + "\n- {*b : 1, *b : 2}"),
               YAML::ParserException);
  // A short node in this arrangement is reported as a duplicate; the 2002 characters here put it
  // past the limit.
  EXPECT_NO_THROW(StrictEvents("{&b " + big + ": 1, *b : 2}"));
  // Written out twice, the keys are compared whole.
  EXPECT_THROW(StrictEvents("{" + big + ": 1, " + big + ": 2}"),
               YAML::ParserException);
}

// Records every call a handler can receive, the ones that say how the
// text was written included.
class CallLog : public YAML::EventHandler {
 public:
  // Kept in order of arrival, so comparing two logs also compares the sequence of calls.
  std::vector<std::string> calls;

  void OnDocumentStart(const YAML::Mark& m) override { Add("+DOC", m); }
  void OnDocumentEnd() override { calls.push_back("-DOC"); }
  void OnNull(const YAML::Mark& m, YAML::AnchorId a) override {
    Add("null &" + std::to_string(a), m);
  }
  void OnAlias(const YAML::Mark& m, YAML::AnchorId a) override {
    Add("*" + std::to_string(a), m);
  }
  void OnScalar(const YAML::Mark& m, const std::string& tag, YAML::AnchorId a,
                const std::string& value) override {
    Add("scalar <" + tag + "> &" + std::to_string(a) + " " + value, m);
  }
  void OnSequenceStart(const YAML::Mark& m, const std::string& tag,
                       YAML::AnchorId a, YAML::EmitterStyle::value s) override {
    Add("+SEQ <" + tag + "> &" + std::to_string(a) + " " + std::to_string(s), m);
  }
  void OnSequenceEnd() override { calls.push_back("-SEQ"); }
  void OnMapStart(const YAML::Mark& m, const std::string& tag,
                  YAML::AnchorId a, YAML::EmitterStyle::value s) override {
    Add("+MAP <" + tag + "> &" + std::to_string(a) + " " + std::to_string(s), m);
  }
  void OnMapEnd() override { calls.push_back("-MAP"); }
  // Style, chomping and indentation are joined without separators, which is enough because entries
  // are only compared whole or by their beginning.
  void OnStyledScalar(const YAML::Mark& m, const std::string& tag,
                      YAML::AnchorId a, const std::string& value,
                      const YAML::ScalarForm& form) override {
    std::string folds;
    if (form.folds)
      for (std::size_t f : *form.folds) folds += " " + std::to_string(f);
    Add("styled <" + tag + "> &" + std::to_string(a) + " " + value + " " +
            std::to_string(form.style) + form.chomping +
            std::to_string(form.indentation) + folds,
        m);
  }
  void OnSpelledNull(const YAML::Mark& m, YAML::AnchorId a,
                     const std::string& spelling) override {
    Add("spelled null &" + std::to_string(a) + " " + spelling, m);
  }
  void OnAnchorName(YAML::AnchorId a, const std::string& name) override {
    calls.push_back("anchor " + std::to_string(a) + " " + name);
  }
  void OnAnchorBeforeTag(YAML::AnchorId a) override {
    calls.push_back("anchor before tag " + std::to_string(a));
  }
  // This is a question to the handler, not an event. A layer in between has to return this same
  // answer, or the strict log could lose its comments.
  bool WantsComments() const override { return true; }
  void OnDirective(const YAML::Mark& m, const std::string& name,
                   const std::vector<std::string>& arguments) override {
    std::string line = "%" + name;
    for (const std::string& a : arguments) line += " " + a;
    Add(line, m);
  }
  void OnDocumentStartMarker(const YAML::Mark& m) override { Add("---", m); }
  void OnDocumentEndMarker(const YAML::Mark& m) override { Add("...", m); }
  void OnComment(const YAML::Mark& m, const std::string& text,
                 bool ownLine) override {
    // The suffix goes after the text so that a search for "# head" still matches from the start of
    // the entry.
    Add(text + (ownLine ? " own line" : ""), m);
  }
  void OnBlankLine(const YAML::Mark& m) override { Add("blank", m); }
  void OnFlowEnd(const YAML::Mark& m, bool trailingComma) override {
    Add(trailingComma ? "end," : "end", m);
  }

 private:
  void Add(const std::string& call, const YAML::Mark& m) {
    calls.push_back(call + " @" + std::to_string(m.line) + ":" +
                    std::to_string(m.column));
  }
};

std::vector<std::string> Calls(const std::string& yaml, bool strict) {
  std::istringstream in(yaml);
  YAML::Parser parser(in);
  parser.SetStrict(strict);
  CallLog log;
  while (parser.HandleNextDocument(log)) {
  }
  return log.calls;
}

// The key check sits between the parser and the handler: what it passes
// on must be all the parser says, not only the events a key is made of.
TEST(Strict, PassesOnHowTheTextWasWritten) {
  // Holds no duplicate key and no under-indented line, so both modes can read it to the end. "&a
  // !!str" and "!t &b" cover both orders of anchor and tag.
  const std::string yaml =
      "%YAML 1.2\n"
      "# head\n"
      "---\n"
      "plain: &a !!str text  # after\n"
      "\n"
      "quoted: 'single'\n"
      "double: \"two\n  lines\"\n"
      "block: |+2\n"
      "    kept\n"
      "\n"
      "folded: >-\n"
      "  one\n"
      "  two\n"
      "null: ~\n"
      "tagged: !t &b x\n"
      "alias: *a\n"
      "flow: [1, 2,\n"
      "  3,]\n"
      "...\n";
  const std::vector<std::string> lenient = Calls(yaml, false);
  // Equality covers order and positions too, but two logs lacking the same call would also be
  // equal, hence the search that follows.
  EXPECT_EQ(Calls(yaml, true), lenient);
  // The log holds the calls that only a full pass-through delivers.
  const auto has = [&](const std::string& prefix) {
    return std::any_of(lenient.begin(), lenient.end(), [&](const std::string& c) {
      return c.compare(0, prefix.size(), prefix) == 0;
    });
  };
  for (const char* call : {"styled ", "spelled null", "anchor 1 a",
                           "anchor before tag", "%YAML", "# head", "---",
                           "...", "blank", "end,"}) {
    EXPECT_TRUE(has(call)) << call;
  }
}

// Strictness is set before the parser has any input, so the refusal shows that Load does not reset
// it.
TEST(Strict, SettingHoldsAcrossLoad) {
  YAML::Parser parser;
  parser.SetStrict(true);
  EXPECT_TRUE(parser.IsStrict());
  std::istringstream in("{a: 1, a: 2}");
  parser.Load(in);
  std::ostringstream sink;
  treeloom_tools::EventPrinter quiet(sink);
  EXPECT_THROW(parser.HandleNextDocument(quiet), YAML::ParserException);

  // The same text is loaded into the parser that has just thrown, so its acceptance shows both
  // that strictness can be switched off again and that Load gives a fresh start after a failure.
  std::istringstream again("{a: 1, a: 2}");
  parser.SetStrict(false);
  parser.Load(again);
  EXPECT_TRUE(parser.HandleNextDocument(quiet));
}

}  // namespace
