// SPDX-License-Identifier: MIT
// Strict parsing: the leniencies of the default parser are refused, and
// duplicate keys in a mapping are reported with both positions; everything
// else reads exactly as without it.
#include <gtest/gtest.h>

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

TEST(Strict, ReadsEverythingElseAlike) {
  for (const char* input :
       {"k: \"a\n b\"", "\"a\nb\"", "k: {\n  a: 1\n  }", "{\n\"a\": [\n1\n]\n}",
        "- 'a\n\n  b'\n- [a,\n   b]", "a: 1\n---\na: 2", "{a: 1, b: 1}",
        "- {a: 1}\n- {a: 1}", "k: \"a\n\n\t\n b\""}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(StrictEvents(input), StrictEvents(input, false));
  }
}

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
  EXPECT_THROW(StrictEvents("- &b " + big + "\n- {*b : 1, *b : 2}"),
               YAML::ParserException);
  EXPECT_NO_THROW(StrictEvents("{&b " + big + ": 1, *b : 2}"));
  // Written out twice, the keys are compared whole.
  EXPECT_THROW(StrictEvents("{" + big + ": 1, " + big + ": 2}"),
               YAML::ParserException);
}

TEST(Strict, SettingHoldsAcrossLoad) {
  YAML::Parser parser;
  parser.SetStrict(true);
  EXPECT_TRUE(parser.IsStrict());
  std::istringstream in("{a: 1, a: 2}");
  parser.Load(in);
  std::ostringstream sink;
  treeloom_tools::EventPrinter quiet(sink);
  EXPECT_THROW(parser.HandleNextDocument(quiet), YAML::ParserException);

  std::istringstream again("{a: 1, a: 2}");
  parser.SetStrict(false);
  parser.Load(again);
  EXPECT_TRUE(parser.HandleNextDocument(quiet));
}

}  // namespace
