// SPDX-License-Identifier: MIT
// Events written through an Emitter, and node graphs dumped as text.
#include "treeloom/emit_from_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"

namespace {

using YAML::EmitterStyle;
using YAML::Mark;
using YAML::NoAnchor;

using Events = std::function<void(YAML::EventHandler&)>;

// A row of the tables below: send plays a fixed run of events into a handler, and expected is the
// whole text the emitter must hold afterwards. A row has no emitter of its own; CheckEvents makes
// a new one for each, so anchors, settings and open documents of one row cannot reach the next.
struct EventCase {
  const char* name;
  Events send;
  std::string expected;
};

// The text is read while the handler still exists, so it has to be complete after the last event
// without a closing call. The checks are EXPECTs, which lets the rows after a failed one run.
void CheckEvents(const std::vector<EventCase>& cases) {
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Emitter out;
    YAML::EmitFromEvents handler(out);
    c.send(handler);
    EXPECT_TRUE(out.good()) << out.GetLastError();
    // The std::string on the right makes this compare contents. Two char pointers would be
    // compared by address, hence EXPECT_STREQ where the expected text is a literal.
    EXPECT_EQ(out.c_str(), c.expected);
  }
}

const Mark M;

// The tags "?", "!" and "" write nothing, and anchor numbers serve as names, as in &3. A "!" does
// not ask for quotes: x stays plain under it, while "a: b" is quoted because it would read back as
// a map.
TEST(EmitFromEvents, ScalarsTagsAndAnchors) {
  CheckEvents({
      {"untagged plain",
       [](YAML::EventHandler& h) { h.OnScalar(M, "?", NoAnchor, "x"); }, "x"},
      {"non-specific tag",
       [](YAML::EventHandler& h) { h.OnScalar(M, "!", NoAnchor, "x"); }, "x"},
      {"empty tag",
       [](YAML::EventHandler& h) { h.OnScalar(M, "", NoAnchor, "x"); }, "x"},
      {"local tag",
       [](YAML::EventHandler& h) { h.OnScalar(M, "!foo", NoAnchor, "x"); },
       "!foo x"},
      {"full tag",
       [](YAML::EventHandler& h) {
         // The standard prefix "tag:yaml.org,2002:" shortens to "!!", which leaves "!!str".
         h.OnScalar(M, "tag:yaml.org,2002:str", NoAnchor, "x");
       },
       "!!str x"},
      {"tag no shorthand can carry",
       [](YAML::EventHandler& h) {
         // This tag has neither the standard prefix nor a leading "!", so it is written whole
         // between "!<" and ">".
         h.OnScalar(M, "tag:example.com,2000:x", NoAnchor, "y");
       },
       "!<tag:example.com,2000:x> y"},
      {"tag with blanks",
       [](YAML::EventHandler& h) { h.OnScalar(M, "a tag", NoAnchor, "x"); },
       "!<a%20tag> x"},
      {"anchor", [](YAML::EventHandler& h) { h.OnScalar(M, "?", 3, "x"); },
       "&3 x"},
      {"tag before anchor",
       [](YAML::EventHandler& h) { h.OnScalar(M, "!t", 17, "x"); },
       "!t &17 x"},
      {"alias",
       [](YAML::EventHandler& h) {
         h.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Block);
         h.OnScalar(M, "?", 3, "x");
         // An alias event carries just the number, so it must repeat the 3 given to the scalar
         // before it.
         h.OnAlias(M, 3);
         h.OnSequenceEnd();
       },
       "- &3 x\n- *3"},
      {"anchored null", [](YAML::EventHandler& h) { h.OnNull(M, 3); }, "&3 ~"},
      {"null", [](YAML::EventHandler& h) { h.OnNull(M, NoAnchor); }, "~"},
      {"quoting left to the emitter",
       [](YAML::EventHandler& h) { h.OnScalar(M, "!", NoAnchor, "a: b"); },
       "\"a: b\""},
  });
}

// The events do not say whether a node is a key or a value; that follows from its position in the
// innermost open map. The position has to be kept for each open collection and taken up again when
// a nested one ends.
TEST(EmitFromEvents, Collections) {
  CheckEvents({
      {"collection keys and values at every depth",
       [](YAML::EventHandler& h) {
         // The block sequence holding k is the first key, so it needs the "? " form. The inner map
         // is its value, and that map has a collection as its own key in turn, here {a: b}.
         h.OnMapStart(M, "?", NoAnchor, EmitterStyle::Block);
         h.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Block);
         h.OnScalar(M, "?", NoAnchor, "k");
         h.OnSequenceEnd();
         h.OnMapStart(M, "?", NoAnchor, EmitterStyle::Block);
         h.OnMapStart(M, "?", NoAnchor, EmitterStyle::Flow);
         h.OnScalar(M, "?", NoAnchor, "a");
         h.OnScalar(M, "?", NoAnchor, "b");
         h.OnMapEnd();
         h.OnScalar(M, "?", NoAnchor, "v");
         h.OnMapEnd();
         h.OnScalar(M, "?", NoAnchor, "next");
         h.OnNull(M, NoAnchor);
         h.OnMapEnd();
       },
       "? - k\n: ? {a: b}\n  : v\nnext: ~"},
      {"sequence resumes after a nested map",
       [](YAML::EventHandler& h) {
         h.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Flow);
         h.OnMapStart(M, "?", NoAnchor, EmitterStyle::Flow);
         h.OnScalar(M, "?", NoAnchor, "a");
         h.OnScalar(M, "?", NoAnchor, "b");
         h.OnMapEnd();
         // With the map closed, c is an item of the sequence again. If the map's position were
         // still in use, c would be written as another key.
         h.OnScalar(M, "?", NoAnchor, "c");
         h.OnSequenceEnd();
       },
       "[{a: b}, c]"},
      {"tagged and anchored collections",
       [](YAML::EventHandler& h) {
         h.OnSequenceStart(M, "!s", 1, EmitterStyle::Block);
         h.OnMapStart(M, "?", 2, EmitterStyle::Flow);
         h.OnMapEnd();
         h.OnSequenceEnd();
       },
       "!s &1\n- &2 {}"},
      {"documents are not passed on",
       [](YAML::EventHandler& h) {
         // The "---" between a and b comes from the emitter, which meets a second root node.
         // Writing the document events too would add markers the expected text does not have, such
         // as one before a.
         h.OnDocumentStart(M);
         h.OnScalar(M, "?", NoAnchor, "a");
         h.OnDocumentEnd();
         h.OnDocumentStart(M);
         h.OnScalar(M, "?", NoAnchor, "b");
         h.OnDocumentEnd();
       },
       "a\n---\nb"},
  });
}

TEST(EmitFromEvents, DefaultStyleLeavesTheEmittersSetting) {
  YAML::Emitter out;
  out.SetSeqFormat(YAML::Flow);
  YAML::EmitFromEvents handler(out);
  // Default sends no style for this sequence, so the Flow set on the emitter decides. The Block
  // below overrides it for its own sequence alone.
  handler.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Default);
  handler.OnScalar(M, "?", NoAnchor, "a");
  handler.OnSequenceEnd();
  handler.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Block);
  handler.OnScalar(M, "?", NoAnchor, "b");
  handler.OnSequenceEnd();
  EXPECT_STREQ(out.c_str(), "[a]\n---\n- b");
}

TEST(EmitFromEvents, RefusedCallsAreRecordedAndTheRestIgnored) {
  YAML::Emitter out;
  YAML::EmitFromEvents handler(out);
  handler.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Block);
  handler.OnScalar(M, "?", NoAnchor, "x");
  // A map end inside a sequence puts the emitter into its failed state. The y and the correct
  // sequence end after it add no text and do not replace the first error.
  handler.OnMapEnd();
  handler.OnScalar(M, "?", NoAnchor, "y");
  handler.OnSequenceEnd();
  EXPECT_EQ(out.GetLastError(), "unmatched group tag");
  EXPECT_STREQ(out.c_str(), "- x");
}

// Each row builds its graph inside the loop, under its own trace, and the same graph is then
// written in several ways. Anchors must therefore be numbered from 1 again for each dump.
TEST(Dump, Graphs) {
  struct Case {
    const char* name;
    std::function<YAML::Node()> build;
    std::string expected;
  };
  const Case cases[] = {
      {"no node", [] { return YAML::Node(); }, ""},
      {"scalar", [] { return YAML::Load("x"); }, "x"},
      {"null", [] { return YAML::Load("~"); }, "~"},
      {"styles as loaded",
       [] { return YAML::Load("a: [1, 2]\nb:\n  c: d\ne: {}"); },
       "a: [1, 2]\nb:\n  c: d\ne: {}"},
      {"anchor names are replaced by numbers",
       [] { return YAML::Load("a: &x [1]\nb: *x"); }, "a: &1 [1]\nb: *1"},
      {"shared scalar", [] { return YAML::Load("- &s hello\n- *s\n- *s"); },
       "- &1 hello\n- *1\n- *1"},
      {"shared nodes numbered by first arrival",
       [] {
         // Numbers are given in the order in which shared nodes first appear in the output: the
         // map is reached first and gets 1, b gets 2, and so the aliases come out as *2, *1.
         return YAML::Load("- &late {a: 1}\n- &early b\n- *early\n- *late");
       },
       "- &1 {a: 1}\n- &2 b\n- *2\n- *1"},
      {"sequence containing itself",
       [] {
         YAML::Node seq(YAML::NodeType::Sequence);
         // The sequence has to be known as shared before its items are written, or following the
         // item would never end.
         seq.push_back(seq);
         return seq;
       },
       "&1\n- *1"},
      // A loaded graph without aliases shares nothing until the API makes
      // it share: each way of doing so must still give anchors.
      {"sharing made by assignment after loading",
       [] {
         YAML::Node root = YAML::Load("a: [1]\nc: 2");
         // Assigning a node makes d refer to the node of a instead of copying it, so the dump
         // needs an anchor.
         root["d"] = root["a"];
         return root;
       },
       "a: &1 [1]\nc: 2\nd: *1"},
      {"a loaded map made to hold itself",
       [] {
         YAML::Node root = YAML::Load("a: {b: 1}\nc: 2");
         // The variable is a handle on the map inside root, so the change made through it shows in
         // root.
         YAML::Node a = root["a"];
         a["self"] = a;
         return root;
       },
       "a: &1 {b: 1, self: *1}\nc: 2"},
      {"sharing made through a graph merged in before",
       [] {
         YAML::Node root = YAML::Load("a: [1]\nc: 2");
         YAML::Node other = YAML::Load("x: y");
         // The order matters: other joins root first and gains the link to a afterwards, so the
         // sharing arises through a graph that is already part of root.
         root["o"] = other;
         other["again"] = root["a"];
         return root;
       },
       "a: &1 [1]\nc: 2\no:\n  x: y\n  again: *1"},
      {"one key node inserted twice",
       [] {
         YAML::Node root = YAML::Load("a: b");
         const YAML::Node key = YAML::Load("k");
         // force_insert does not look for an equal key, so both entries stay. The second key is an
         // alias, and the blank before its colon keeps the colon out of the alias name.
         root.force_insert(key, 1);
         root.force_insert(key, 2);
         return root;
       },
       "a: b\n? &1 k\n: 1\n*1 : 2"},
      {"tags in their short forms",
       [] { return YAML::Load("- !!str 1\n- !local x\n- ! y\n- 'q'"); },
       "- !!str 1\n- !local x\n- 'y'\n- q"},
      {"built by hand",
       [] {
         YAML::Node map;
         // An empty node becomes a map by being indexed with a string, and list becomes a sequence
         // by its first push_back.
         map["k"] = "v";
         map["list"].push_back(1);
         map["list"].push_back("two words");
         return map;
       },
       "k: v\nlist:\n  - 1\n  - two words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YAML::Node node = c.build();
    EXPECT_EQ(YAML::Dump(node, YAML::DumpLayout::Normalised), c.expected);
    // A stream gets what Dump gives, in the layout the text was loaded in.
    std::ostringstream stream;
    stream << node;
    EXPECT_EQ(stream.str(), YAML::Dump(node));
    YAML::Emitter out;
    // Written into an emitter, a node gives the normalised text, not the loaded layout that the
    // stream keeps.
    out << node;
    EXPECT_EQ(out.c_str(), c.expected);
  }
}

TEST(Dump, NodesInsideAnEmittersDocument) {
  const YAML::Node pair = YAML::Load("{a: b}");
  YAML::Emitter out;
  // The same node is written twice without an anchor: sharing is looked for within one written
  // graph, not across separate writes. As a key, the flow map takes the "? " form.
  out << YAML::BeginMap << YAML::Key << "first" << YAML::Value << pair
      << YAML::Key << pair << YAML::Value << YAML::Load("[x]") << YAML::EndMap;
  EXPECT_STREQ(out.c_str(), "first: {a: b}\n? {a: b}\n: [x]");
}

// A graph cannot make its own emitter fail; one that has failed already
// ignores the graph, as any other value.
TEST(Dump, AnEmitterThatFailedWritesNothingMore) {
  YAML::Emitter out;
  out << YAML::EndSeq << YAML::Load("[a, b]");
  EXPECT_EQ(out.GetLastError(), "unexpected end sequence token");
  EXPECT_STREQ(out.c_str(), "");
}

// Far deeper than the parser accepts: the graph is built from events, and
// replay and emitter both keep their open collections on the heap.
TEST(Dump, DeepGraphsNeedNoDeepStack) {
  // At this depth, one nested call per level would be likely to exhaust the call stack.
  constexpr int Depth = 100000;
  YAML::NodeBuilder builder;
  builder.OnDocumentStart(M);
  for (int i = 0; i < Depth; ++i)
    builder.OnSequenceStart(M, "?", NoAnchor, EmitterStyle::Flow);
  builder.OnScalar(M, "?", NoAnchor, "x");
  for (int i = 0; i < Depth; ++i) builder.OnSequenceEnd();
  builder.OnDocumentEnd();
  const std::string text = YAML::Dump(builder.Root());
  std::string compact;
  // Dropping just the blanks leaves the spacing of the flow style open, while a line break or a
  // missing bracket would still fail the comparison.
  for (const char ch : text)
    if (ch != ' ') compact += ch;
  EXPECT_EQ(compact, std::string(Depth, '[') + "x" + std::string(Depth, ']'));
}

}  // namespace
