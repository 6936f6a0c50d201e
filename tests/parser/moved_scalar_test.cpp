// SPDX-License-Identifier: MIT
// Scalar texts handed over to the handler (OnMovedScalar): a handler that
// takes them away sees the same events as one that only reads them, every
// scalar of the text comes by the moving call, through the comment weaver
// and the duplicate-key check too, and a handler that knows only the read-only calls still gets them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/event_log.h"
#include "treeloom/dump.h"
#include "treeloom/event_handler.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/parser.h"
#include "treeloom/scalar_style.h"

namespace {

using Lines = std::vector<std::string>;

// Records each scalar with its form and where its lines were broken, and
// each comment; wants comments when asked to.
class FormLog : public treeloom_test::EventLog {
 public:
  explicit FormLog(bool comments_) : comments(comments_) {}

  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    ++scalarCalls;
    EventLog::OnScalar(mark, tag, anchor, value);
  }
  void OnStyledScalar(const YAML::Mark& mark, const std::string& tag,
                      YAML::AnchorId anchor, const std::string& value,
                      const YAML::ScalarForm& form) override {
    ++styledCalls;
    Record(mark, tag, anchor, value, form);
  }
  bool WantsComments() const override { return comments; }
  void OnComment(const YAML::Mark&, const std::string& text,
                 bool ownLine) override {
    lines.push_back((ownLine ? "#own " : "#line ") + text);
  }

  int scalarCalls = 0;  // without a form: an empty node with a tag
  int styledCalls = 0;

 protected:
  void Record(const YAML::Mark& mark, const std::string& tag,
              YAML::AnchorId anchor, const std::string& value,
              const YAML::ScalarForm& form) {
    EventLog::OnScalar(mark, tag, anchor, value);
    std::string line = " form " + std::to_string(form.style) + " " +
                       std::to_string(form.chomping) + " " +
                       std::to_string(form.indentation);
    if (form.folds)
      for (const std::size_t at : *form.folds) line += " " + std::to_string(at);
    lines.back() += line;
  }

 private:
  bool comments;
};

// Takes every text it is handed and leaves the parser an empty string:
// whatever the parser read of a text after handing it over would show.
class TakingLog : public FormLog {
 public:
  using FormLog::FormLog;

  void OnMovedScalar(const YAML::Mark& mark, const std::string& tag,
                     YAML::AnchorId anchor, std::string&& value,
                     const YAML::ScalarForm& form) override {
    ++movedCalls;
    const std::string taken = std::move(value);
    value.clear();
    Record(mark, tag, anchor, taken, form);
  }

  int movedCalls = 0;
};

template <typename Handler>
Lines Events(const std::string& input, Handler& handler, bool strict) {
  std::istringstream in(input);
  YAML::Parser parser(in);
  parser.SetStrict(strict);
  while (parser.HandleNextDocument(handler)) {
  }
  return handler.lines;
}

struct Case {
  const char* name;
  const char* input;
};

// Every kind of scalar token, texts longer than a string keeps in itself,
// and the places where the parser looks at a scalar's token besides its
// text: null spellings, tags, anchors and aliases, keys, and scalars
// written over several lines whose breaks travel with the event.
const Case Cases[] = {
    {"PlainKeysAndValues",
     "a key longer than sixteen bytes: a value longer than sixteen bytes\n"
     "b: 1\n"},
    {"NullSpellingsAndTaggedNulls",
     "- ~\n- null\n- !!str null\n- !!null ~\n- !!str\n- Null and more text\n"},
    {"QuotedAndBlock",
     "- 'single quoted text that is long enough'\n"
     "- \"double \\t quoted \\u00e9 text that is long\"\n"
     "- |\n  literal line one\n  literal line two\n"
     "- >-\n  folded line one\n  folded line two\n\n  paragraph\n"
     "- |+2\n   kept and indented\n\n"},
    {"PropertiesAndAliases",
     "first: &anchor !custom anchored text that is long\n"
     "second: *anchor\n"
     "? &k explicit key text of some length\n"
     ": !!str 12\n"},
    {"MultiLineScalarsWithComments",
     "# before\n"
     "plain: a plain scalar\n  over two lines\n\n  and a third  # after\n"
     "quoted: \"a quoted\n  scalar \\\n  joined\"  # on its last line\n"
     "folded: >  # header\n  folded\n  text\n"},
    {"FlowCollections",
     "{key of a flow map: [entry one of a flow sequence, 'two'], "
     "\"k\": v, ? explicit: x}\n"},
    {"SeveralDocuments",
     "--- first document's text\n...\n--- !tagged second\n--- |\n  third\n"},
};

TEST(MovedScalar, TakingTheTextChangesNoEvent) {
  // Comments put the weaver between parser and handler, strict parsing
  // the duplicate-key check: each must pass the text on as it came.
  for (const Case& c : Cases) {
    for (const int way : {0, 1, 2, 3}) {
      const bool comments = (way & 1) != 0;
      const bool strict = (way & 2) != 0;
      SCOPED_TRACE(std::string(c.name) + (comments ? " with comments" : "") +
                   (strict ? " strict" : ""));
      FormLog reading(comments);
      TakingLog taking(comments);
      const Lines read = Events(c.input, reading, strict);
      const Lines taken = Events(c.input, taking, strict);
      EXPECT_EQ(taken, read);
      // The one that takes hears of every scalar with a form by the moving
      // call and of none by the lending one, and the one that reads of
      // each by the lending call its default makes.
      EXPECT_GT(taking.movedCalls, 0);
      EXPECT_EQ(taking.styledCalls, 0);
      EXPECT_EQ(taking.movedCalls, reading.styledCalls);
      EXPECT_EQ(taking.scalarCalls, reading.scalarCalls);
    }
  }
}

TEST(MovedScalar, HandlerWithOnlyTheFirstCallsGetsEveryText) {
  const std::string input =
      "- a text longer than a string's own buffer\n"
      "- 'quoted text longer than a string buffer'\n"
      "- |\n  block text longer than a string buffer\n";
  treeloom_test::EventLog log;
  std::istringstream in(input);
  YAML::Parser parser(in);
  ASSERT_TRUE(parser.HandleNextDocument(log));
  EXPECT_EQ(log.lines,
            (Lines{"+DOC", "+SEQ", "=VAL :a text longer than a string's own buffer",
                   "=VAL :quoted text longer than a string buffer",
                   "=VAL :block text longer than a string buffer\\n", "-SEQ",
                   "-DOC"}));
}

// The loaded nodes hold the texts that were handed over, and a comment
// after a plain scalar written over lines stays on its last line, which
// the builder counts from the text it took.
TEST(MovedScalar, LoadedNodesHoldTheTextsTaken) {
  const std::string input =
      "key: a plain scalar\n  over lines\n\n  with an empty one  # last\n"
      "long: 'a quoted text longer than a string keeps in itself'\n"
      "block: |\n  a literal text longer than a string keeps\n";
  const YAML::Node doc = YAML::Load(input);
  EXPECT_EQ(doc["key"].as<std::string>(),
            "a plain scalar over lines\nwith an empty one");
  EXPECT_EQ(doc["long"].as<std::string>(),
            "a quoted text longer than a string keeps in itself");
  EXPECT_EQ(doc["block"].as<std::string>(),
            "a literal text longer than a string keeps\n");
  EXPECT_EQ(YAML::Dump(doc), input);
}

}  // namespace
