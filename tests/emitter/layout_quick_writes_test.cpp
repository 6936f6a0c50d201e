// SPDX-License-Identifier: MIT
// Where no node of a graph is reached twice, the kept-layout writer writes
// most scalars and nulls in one step, past the steps for their properties,
// anchors, kept line breaks and the judgement of their form. A graph that
// shares a node takes those steps for every node. So the same graph with a
// shared pair added at its end must give the same text up to that pair:
// any difference is a node that the one step wrote where it should have
// left it to the others.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "treeloom/dump.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace {

struct QuickCase {
  const char* name;
  std::string text;
  // Changes made in code after the load, if any.
  std::function<void(YAML::Node&)> change;
};

// Every kind of scalar and null the one step takes or must refuse, as a
// key, a value, a block entry and a flow entry, key and value.
const std::string BlockMapText =
    "plain: value\n"
    "'single key': 'it''s'\n"
    "single tab: 'a\tb'\n"
    "single wide: 'na\xC3\xAFve'\n"
    "single mark: 'a\xEF\xBB\xBF" "b'\n"
    "double odd: \"a\\uFFFEb\"\n"
    "\"double key\": \"tab\\there\"\n"
    "tagged: !!str 12\n"
    "!!str tagged key: v\n"
    "local: !foo bar\n"
    "bang plain: ! x\n"
    "bang quoted: ! 'x'\n"
    "anchored: &a1 text\n"
    "&a2 anchored key: v\n"
    "tilde: ~\n"
    "spelled: null\n"
    "capital: Null\n"
    "empty:\n"
    "tagged null: !!null\n"
    "anchored null: &a3\n"
    "~: null key\n"
    "# before\n"
    "commented: value  # after\n"
    "over lines: first\n"
    "  second\n"
    "quoted over lines: 'first\n"
    "  second'\n"
    "? explicit\n"
    ": v\n"
    "url: http://example.org/a?b=c#d\n"
    "colon: a:b\n"
    "quoted hash: 'a #b'\n"
    "needs quotes: '- a'\n"
    "wide: na\xC3\xAFve \xE2\x82\xAC\n"
    "long: " + std::string(300, 'x') + "\n" +
    "? " + std::string(1100, 'y') + "\n: long key\n"
    "literal: |\n"
    "  text\n"
    "nested:\n"
    "  inner: v\n"
    "  list:\n"
    "  - a\n"
    "  - ~\n"
    "  -\n"
    "  - !!str b\n"
    "  - &a4 c\n"
    "  - 'd'\n"
    "  - \"e\\n\"\n"
    "  - f  # entry comment\n"
    "  - g\n"
    "    h\n"
    "  # before an entry\n"
    "  - i\n"
    "flow: [a, 'b', \"c\", ~, null, !!str d, &a5 e, ! f,\n"
    "  {k: v, ~: x, 'q': \"r\", !t t: u, n: , &a6 m: w}, [x, y]]\n"
    "lines: [a,  # comment\n"
    "  b, c\n"
    "  ]\n";

// Dumps `text` loaded (and changed), then the same with a shared node
// added at the end, and checks that the second text is the first with the
// shared node's entries.
void ExpectSameAsSharedGraph(const QuickCase& c, bool sequence) {
  SCOPED_TRACE(c.name);
  YAML::Node alone = YAML::Load(c.text);
  YAML::Node shared = YAML::Load(c.text);
  if (c.change) {
    c.change(alone);
    c.change(shared);
  }
  std::string added;
  if (sequence) {
    shared.push_back("s");
    shared.push_back(shared[shared.size() - 1]);
    added = shared.Style() == YAML::EmitterStyle::Flow ? ", &1 s, *1"
                                                        : "- &1 s\n- *1\n";
  } else {
    shared["zz shared"] = "s";
    shared["zz again"] = shared["zz shared"];
    added = "zz shared: &1 s\nzz again: *1\n";
  }
  const std::string quick = YAML::Dump(alone);
  std::string full = YAML::Dump(shared);
  // The shared node took an anchor and an alias: the full steps were taken.
  const std::size_t at = full.find(added);
  ASSERT_NE(at, std::string::npos) << full;
  full.erase(at, added.size());
  EXPECT_EQ(full, quick);
}

TEST(KeptLayoutQuickWrites, WriteWhatTheFullStepsWrite) {
  const QuickCase maps[] = {
      {"block map as loaded", BlockMapText, nullptr},
      // Changes to the loaded nodes and entries added to sequences keep
      // the graph one where no node is reached twice; the rest of the
      // changes join other pools to it.
      {"block map changed in place", BlockMapText,
       [](YAML::Node& n) {
         n["plain"].SetTag("!!str");
         n["url"].SetTag("!");
         n["colon"].SetForm({YAML::ScalarStyle::Default});
         n["colon"].SetTag("!");
         n["wide"].SetForm({YAML::ScalarStyle::SingleQuoted});
         n["tilde"].SetTag("!t");
         n["spelled"].SetForm({YAML::ScalarStyle::Default});
         n["empty"].SetTag("!e");
         n["over lines"].SetForm({YAML::ScalarStyle::DoubleQuoted});
         YAML::Node list = n["nested"]["list"];
         list.push_back("pushed");
         list.push_back(YAML::Null);
         list.push_back("a: b");
         list[0].SetTag("!x");
         // A text made in code may hold what the writers change.
         for (const YAML::ScalarStyle::value style :
              {YAML::ScalarStyle::Plain, YAML::ScalarStyle::SingleQuoted,
               YAML::ScalarStyle::DoubleQuoted}) {
           for (const char* text : {"bad \xFF byte", "a\x01", "a\nb", "a\xC2\x85"}) {
             list.push_back(text);
             list[list.size() - 1].SetForm({style});
           }
           n["flow"].push_back("bad \xC3 byte");
           n["flow"][n["flow"].size() - 1].SetForm({style});
         }
         n["flow"].push_back("pushed");
         n["flow"].push_back(YAML::Null);
         n["flow"].push_back("[a]");
         n["flow"][0].SetTag("!x");
         n["flow"][3].SetTag("!n");
         n["lines"].push_back("d");
       }},
      {"block map with pairs added", BlockMapText,
       [](YAML::Node& n) {
         n["made"] = "text";
         n["made null"] = YAML::Null;
         n["made quoted"] = "a: b";
         n["made tagged"] = "t";
         n["made tagged"].SetTag("!x");
         n["made bang"] = "b";
         n["made bang"].SetTag("!");
         n["flow"][8]["made"] = YAML::Null;
         n["flow"][8][YAML::Null] = "null key";
         n["lines"][1] = "changed";
       }},
      {"document markers", "%YAML 1.2\n--- # start\nk: v\nn: ~\n...\n", nullptr},
  };
  for (const QuickCase& c : maps) ExpectSameAsSharedGraph(c, false);

  const QuickCase seqs[] = {
      {"block sequence", "- a\n- 'b'\n- \"c\"\n- ~\n-\n- !!str d\n- &a e\n"
                         "- k: v\n  n:\n- - x\n  - ~\n# end\n- f  # c\n",
       nullptr},
      {"flow sequence", "[a, 'b', \"c\", ~, null, !!str d, &a e, {k: v, n: }]\n",
       nullptr},
  };
  for (const QuickCase& c : seqs) ExpectSameAsSharedGraph(c, true);
}

}  // namespace

namespace {

// A graph whose pool holds no notes at all is written without asking any
// node for them; a pool of many blocks, notes in any one of them, notes
// set in code after the load, and notes of a graph joined to another must
// each still be found.
std::string Entries(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += "- entry " + std::to_string(i) + "\n";
  return text;
}

TEST(KeptLayoutNotes, AreFoundWhereverThePoolHoldsThem) {
  // Thousands of nodes lie in several blocks; the comment and the anchor
  // name belong to nodes of the last.
  // Failures show the ends of the texts, where the notes are.
  const auto ends = [](const std::string& text) {
    return text.substr(0, 40) + " ... " + text.substr(text.size() - 40);
  };
  const std::string late = Entries(3000) + "# near the end\n- &named last\n";
  const std::string lateDump = YAML::Dump(YAML::Load(late));
  EXPECT_TRUE(lateDump == late) << ends(lateDump);
  const std::string early = "# at the start\n" + Entries(3000);
  const std::string earlyDump = YAML::Dump(YAML::Load(early));
  EXPECT_TRUE(earlyDump == early) << ends(earlyDump);

  // Set in code on a graph that was loaded without any.
  YAML::Node plain = YAML::Load(Entries(3000));
  YAML::NodeComments comments;
  comments.before = {"# set in code"};
  plain[2999].SetComments(comments);
  const std::string dumped = YAML::Dump(plain);
  EXPECT_NE(dumped.find("# set in code\n- entry 2999\n"), std::string::npos)
      << ends(dumped);

  // Comments set in code on the first key of a map written on its "-"
  // line go before that line.
  YAML::Node records = YAML::Load("- x: 1\n- y: 2\n  z: 3\n");
  YAML::NodeComments lead;
  lead.before = {"# about y"};
  for (auto pair : records[1]) {
    pair.first.SetComments(lead);
    break;
  }
  EXPECT_EQ(YAML::Dump(records), "- x: 1\n# about y\n- y: 2\n  z: 3\n");

  // A graph without notes that takes in a node of one with them.
  YAML::Node target = YAML::Load("a: 1\nb: 2\n");
  const YAML::Node source = YAML::Load("k: v  # kept\n");
  target["c"] = source;
  const std::string joined = YAML::Dump(target);
  EXPECT_NE(joined.find("k: v"), std::string::npos) << joined;
  EXPECT_NE(joined.find("# kept\n"), std::string::npos) << joined;
}

}  // namespace
