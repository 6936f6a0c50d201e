// SPDX-License-Identifier: MIT
// Tests of the node builder, the replay of node graphs as events, and
// cloning; and a round trip over the YAML test suite: every document the
// parser accepts, loaded and replayed, gives the parser's own events back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "event_printer.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/mark.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"
#include "treeloom/parser.h"
#include "support/node_shape.h"
#include "support/yaml_suite.h"

namespace {

using YAML::EmitterStyle;
using YAML::Mark;
using YAML::Node;
using YAML::NodeType;

// One event with everything it carries.
struct Event {
  // Which fields mean something depends on the kind: the end events carry nothing, tags belong to
  // scalars and collection starts, text to scalars, and style to collection starts. Nulls,
  // aliases, scalars and collection starts use the anchor.
  enum Kind {
    DocumentStart,
    DocumentEnd,
    Null,
    Alias,
    Scalar,
    SequenceStart,
    SequenceEnd,
    MapStart,
    MapEnd
  };
  // The order of these fields matters, since EventLog and the hand-written event tables below fill
  // them by position: kind, mark, tag, anchor, text, style.
  Kind kind;
  Mark mark;
  std::string tag;
  YAML::AnchorId anchor = YAML::NoAnchor;
  std::string text;
  // Entries that pass {} here get the enum's zero value rather than this default. That has no
  // effect, because Send and Line read the style of collection starts alone.
  EmitterStyle::value style = EmitterStyle::Default;
};

// Turns a stored event back into the handler call it came from, so one recorded list can drive the
// event printer in Line and a NodeBuilder in Build. A field the call has no parameter for is
// dropped, such as the mark of an end event.
void Send(const Event& e, YAML::EventHandler& handler) {
  switch (e.kind) {
    case Event::DocumentStart:
      handler.OnDocumentStart(e.mark);
      break;
    case Event::DocumentEnd:
      handler.OnDocumentEnd();
      break;
    case Event::Null:
      handler.OnNull(e.mark, e.anchor);
      break;
    case Event::Alias:
      handler.OnAlias(e.mark, e.anchor);
      break;
    case Event::Scalar:
      handler.OnScalar(e.mark, e.tag, e.anchor, e.text);
      break;
    case Event::SequenceStart:
      handler.OnSequenceStart(e.mark, e.tag, e.anchor, e.style);
      break;
    case Event::SequenceEnd:
      handler.OnSequenceEnd();
      break;
    case Event::MapStart:
      handler.OnMapStart(e.mark, e.tag, e.anchor, e.style);
      break;
    case Event::MapEnd:
      handler.OnMapEnd();
      break;
  }
}

// Records every event, one document after another.
class EventLog : public YAML::EventHandler {
 public:
  void OnDocumentStart(const Mark& mark) override {
    Add({Event::DocumentStart, mark, "", YAML::NoAnchor, "", {}});
  }
  void OnDocumentEnd() override {
    Add({Event::DocumentEnd, {}, "", 0, "", {}});
  }
  void OnNull(const Mark& mark, YAML::AnchorId anchor) override {
    Add({Event::Null, mark, "", anchor, "", {}});
  }
  void OnAlias(const Mark& mark, YAML::AnchorId anchor) override {
    Add({Event::Alias, mark, "", anchor, "", {}});
  }
  void OnScalar(const Mark& mark, const std::string& tag, YAML::AnchorId anchor,
                const std::string& value) override {
    Add({Event::Scalar, mark, tag, anchor, value, {}});
  }
  void OnSequenceStart(const Mark& mark, const std::string& tag,
                       YAML::AnchorId anchor,
                       EmitterStyle::value style) override {
    Add({Event::SequenceStart, mark, tag, anchor, "", style});
  }
  void OnSequenceEnd() override {
    Add({Event::SequenceEnd, {}, "", 0, "", {}});
  }
  void OnMapStart(const Mark& mark, const std::string& tag,
                  YAML::AnchorId anchor, EmitterStyle::value style) override {
    Add({Event::MapStart, mark, tag, anchor, "", style});
  }
  void OnMapEnd() override { Add({Event::MapEnd, {}, "", 0, "", {}}); }

  std::vector<Event> events;

 private:
  void Add(Event e) { events.push_back(std::move(e)); }
};

// Tells the kinds that carry a style. Line uses it so that the suffixes for style and tag are not
// added to events where those fields are mere filler.
bool Opens(const Event& e) {
  return e.kind == Event::SequenceStart || e.kind == Event::MapStart;
}

// The event printer's line for `e`, with what that notation leaves out
// appended: " default" for a collection of the default style, " !" for a
// collection tagged "!", " notag" for a scalar or collection with an empty
// tag, and the mark as " @pos:line:column" when asked for.
std::string Line(const Event& e, bool withMark = false) {
  // A new printer and stream for each event make the line depend on this event alone, with no
  // printer state passing from one event to the next.
  std::ostringstream out;
  treeloom_tools::EventPrinter printer(out);
  Send(e, printer);
  std::string line = out.str();
  // The newline is dropped so that the suffixes below land on the same line. The empty check is
  // needed because back() on an empty string is undefined.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (Opens(e) && e.style == EmitterStyle::Default) line += " default";
  if (Opens(e) && e.tag == "!") line += " !";
  // A null is left out here because its event has no tag to be missing. So Node("A") sent with
  // anchor 2 reads `=VAL &2 "A notag`, while a null reads `=VAL :` with no suffix.
  if ((Opens(e) || e.kind == Event::Scalar) && e.tag.empty()) line += " notag";
  const bool hasMark = e.kind != Event::DocumentEnd &&
                       e.kind != Event::SequenceEnd && e.kind != Event::MapEnd;
  if (withMark && hasMark)
    line += " @" + std::to_string(e.mark.pos) + ":" +
            std::to_string(e.mark.line) + ":" + std::to_string(e.mark.column);
  return line;
}

std::vector<std::string> Lines(const std::vector<Event>& events,
                               bool withMarks = false) {
  std::vector<std::string> lines;
  for (const Event& e : events) lines.push_back(Line(e, withMarks));
  return lines;
}

// Replay has two stages: constructing NodeEvents counts how often nodes are reached, and Emit then
// sends the events, using those counts to decide which nodes take an anchor.
std::vector<Event> Replay(const Node& node) {
  YAML::NodeEvents replay(node);
  EventLog log;
  replay.Emit(log);
  return log.events;
}

std::vector<std::string> ReplayLines(const Node& node) {
  return Lines(Replay(node));
}

// Feeds a document's events into a fresh builder and returns its root.
Node Build(const std::vector<Event>& events) {
  // The events must make up a whole document, or Root gives back the default handle. The builder
  // is destroyed on return, and the returned handle is what keeps the graph alive.
  YAML::NodeBuilder builder;
  for (const Event& e : events) Send(e, builder);
  return builder.Root();
}

using treeloom_test::Shape;

// Iteration ends at the first undefined entry, so this suits sequences whose entries are all
// defined. For [a, undefined, b] it returns just a; StoredEntries returns all three.
std::vector<Node> Entries(const Node& node) {
  std::vector<Node> entries;
  for (const auto& entry : node) entries.push_back(entry);
  return entries;
}

// A sequence's entries as stored, defined or not. Iteration stops at the
// first entry that is not defined; indexing reaches every one, and past the
// end gives a missing index's handle, which names no node, not even its
// own.
std::vector<Node> StoredEntries(const Node& seq) {
  std::vector<Node> entries;
  for (std::size_t i = 0;; ++i) {
    const Node entry = seq[i];
    // A missing index's handle is not even the same node as itself, which makes this the end test.
    // The bound cannot come from size(), which counts the leading defined entries and would give 1
    // for [a, undefined, b].
    if (!entry.is(entry)) break;
    entries.push_back(entry);
  }
  return entries;
}

// Iterating a map passes over pairs whose key or value is undefined, so the result can be shorter
// than what the map stores. Order is kept, and duplicate keys stay separate pairs.
std::vector<std::pair<Node, Node>> Pairs(const Node& node) {
  std::vector<std::pair<Node, Node>> pairs;
  for (const auto& pair : node) pairs.emplace_back(pair.first, pair.second);
  return pairs;
}

// A handle that names no node: valid, defined, reading as a null with no
// position, and naming the same (absent) node as a fresh default Node.
bool IsDefaultHandle(const Node& node) {
  // Being defined and null is not enough: the root loaded from a lone "---" is that too. Its mark
  // and its identity are what set it apart from a default handle.
  return node.IsDefined() && node.Type() == NodeType::Null &&
         node.Mark().IsNull() && node.is(Node());
}

const Mark DefaultMark{};

// Walks a clone alongside its source: the same kinds, tags, styles and
// texts, the default mark on every node of the copy, no node of the copy
// among the source's, and the same sharing (a node met again in the source
// is met again at the same place in the copy, and only there). Undefined
// entries of the source are skipped, as the clone leaves them out.
class CloneChecker {
 public:
  // Calls itself for each child and scans the whole visited list every time, so the cost grows
  // with the square of the node count and the stack with the depth. The million-level test
  // therefore walks its clone with a loop of its own.
  void Check(const Node& source, const Node& copy) {
    for (const auto& seen : visited) {
      const bool sameSource = seen.first.is(source);
      const bool sameCopy = seen.second.is(copy);
      // If either node has been met before, both must have been met, and as the same pair.
      // Returning here is also what ends the walk on a cycle: for `&s [*s, b]` the first entry is
      // the root pair again.
      if (sameSource || sameCopy) {
        EXPECT_TRUE(sameSource && sameCopy) << "sharing differs";
        return;
      }
    }
    // From here on both nodes are new to their own side. These checks cover the crossed case, in
    // which the copy borrows a node from the source's graph or the other way round.
    for (const auto& seen : visited) {
      EXPECT_FALSE(seen.first.is(copy));
      EXPECT_FALSE(seen.second.is(source));
    }
    EXPECT_FALSE(source.is(copy));
    // The pair is recorded before its children are visited. Done afterwards, a collection that
    // contains itself would not be recognised and the recursion would not end.
    visited.emplace_back(source, copy);

    // A failed ASSERT returns from this call alone, and the callers go on with the siblings. It
    // has to come first, since the branches below choose by the source's type and then read the
    // copy as that type.
    ASSERT_EQ(copy.Type(), source.Type());
    EXPECT_EQ(copy.Tag(), source.Tag());
    EXPECT_EQ(copy.Mark(), DefaultMark);
    if (source.IsScalar()) {
      EXPECT_EQ(copy.Scalar(), source.Scalar());
    }
    if (source.IsSequence()) {
      EXPECT_EQ(copy.Style(), source.Style());
      // The source is read by index, to get past undefined entries, and then filtered. The copy is
      // read by plain iteration, so an undefined entry left in it would cut `to` short and fail
      // the size check.
      std::vector<Node> from;
      for (const Node& n : StoredEntries(source))
        if (n.IsDefined()) from.push_back(n);
      const std::vector<Node> to = Entries(copy);
      ASSERT_EQ(to.size(), from.size());
      EXPECT_EQ(copy.size(), to.size());
      for (std::size_t i = 0; i < from.size(); ++i) Check(from[i], to[i]);
    }
    if (source.IsMap()) {
      EXPECT_EQ(copy.Style(), source.Style());
      const auto from = Pairs(source);
      const auto to = Pairs(copy);
      // Pairs are compared by position, so the copy must keep the source's order. The ASSERT also
      // keeps the indexing below within `to`.
      ASSERT_EQ(to.size(), from.size());
      for (std::size_t i = 0; i < from.size(); ++i) {
        Check(from[i].first, to[i].first);
        Check(from[i].second, to[i].second);
      }
    }
  }

 private:
  // The handles held here keep the visited nodes alive, so identities stay comparable for the
  // whole walk. The list is not cleared, so use a new checker for every source and copy.
  std::vector<std::pair<Node, Node>> visited;
};

TEST(NodeBuilder, RootIsTheDefaultHandleUntilADocumentIsComplete) {
  YAML::NodeBuilder builder;
  EXPECT_TRUE(IsDefaultHandle(builder.Root()));
  builder.OnDocumentStart(Mark(0, 0, 0));
  builder.OnSequenceStart(Mark(0, 0, 0), "?", YAML::NoAnchor,
                          EmitterStyle::Flow);
  builder.OnScalar(Mark(1, 0, 1), "?", YAML::NoAnchor, "a");
  // The sequence is still open here. The builder must not hand out a half-built graph, although it
  // has already received a node.
  EXPECT_TRUE(IsDefaultHandle(builder.Root()));
  builder.OnSequenceEnd();
  builder.OnDocumentEnd();
  const Node root = builder.Root();
  EXPECT_EQ(Shape(root), "[a]");
  EXPECT_TRUE(builder.Root().is(root));
}

TEST(NodeBuilder, LoneDocumentStartGivesADefinedNullRoot) {
  std::istringstream in("---\n");
  YAML::Parser parser(in);
  YAML::NodeBuilder builder;
  ASSERT_TRUE(parser.HandleNextDocument(builder));
  const Node root = builder.Root();
  EXPECT_TRUE(root.IsDefined());
  EXPECT_EQ(root.Type(), NodeType::Null);
  // The parser reports the missing content as a null at some position, so the builder makes a real
  // node for it. That node differs from the absent one behind a default handle, even though both
  // read as null.
  EXPECT_FALSE(IsDefaultHandle(root));
  EXPECT_FALSE(root.Mark().IsNull());
}

TEST(NodeBuilder, RootOutlivesTheBuilder) {
  // Declared outside the block so that the stream, the parser and the builder are all gone before
  // the graph is read.
  Node root;
  {
    std::istringstream in("a: [b, {c: d}]\n");
    YAML::Parser parser(in);
    YAML::NodeBuilder builder;
    ASSERT_TRUE(parser.HandleNextDocument(builder));
    root.reset(builder.Root());
  }
  EXPECT_EQ(Shape(root), "{a: [b, {c: d}]}");
}

// One document and the text Shape should give for the loaded graph. In that notation ~ stands for
// a null and an alias is written out as the node it names.
struct ShapeCase {
  const char* name;
  const char* yaml;
  const char* shape;
};

// Keys may themselves be maps, so every open map needs its own key waiting for a value. In "? {?
// {k: v} : w}\n: x" the map {k: v} is the key to w, and the map holding that pair is the key to x;
// one waiting key shared by all open maps would mix them up.
TEST(NodeBuilder, PairsKeysWithValuesAtEveryDepth) {
  const ShapeCase cases[] = {
      {"block map", "a: b\nc: d\n", "{a: b, c: d}"},
      {"sequence key, map value", "? [a, b]\n: {c: d}\ne: f\n",
       "{[a, b]: {c: d}, e: f}"},
      {"map key", "? {a: b}\n: c\n", "{{a: b}: c}"},
      {"keys and values nested in flow", "{[x]: {[y]: z}, w: [{p: q}, r]}\n",
       "{[x]: {[y]: z}, w: [{p: q}, r]}"},
      {"nested maps closing together", "a:\n  b:\n    c: d\ne: f\n",
       "{a: {b: {c: d}}, e: f}"},
      {"map key holding a map key", "? {? {k: v} : w}\n: x\ny: z\n",
       "{{{k: v}: w}: x, y: z}"},
      {"missing value and key", "{a, : b}\n", "{a: ~, ~: b}"},
      {"duplicate keys kept in order", "a: 1\nb: 2\na: 3\n",
       "{a: 1, b: 2, a: 3}"},
      {"duplicate collection keys", "? [k]\n: 1\n? [k]\n: 2\n",
       "{[k]: 1, [k]: 2}"},
      {"sequences of collections", "- - a\n  - b\n- []\n- {}\n- c\n",
       "[[a, b], [], {}, c]"},
      {"single-pair map in a flow sequence", "[a: b, c]\n", "[{a: b}, c]"},
      {"maps in a sequence in a map", "a:\n  - b: c\n    d: e\n  - f\ng: h\n",
       "{a: [{b: c, d: e}, f], g: h}"},
      {"aliased map as key and as value", "- &m {a: b}\n- *m : *m\n",
       "[{a: b}, {{a: b}: {a: b}}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shape spells aliases out in full, so the last case shows the right content without proving
    // that the node is shared. AliasIsTheAnchoredNodeItself checks the identity.
    EXPECT_EQ(Shape(YAML::Load(c.yaml)), c.shape);
  }
}

TEST(NodeBuilder, DuplicateKeysAreSeparatePairs) {
  const Node root = YAML::Load("a: 1\nb: 2\na: 3\n");
  const auto pairs = Pairs(root);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(root.size(), 3u);
  // The two keys have equal text but are different nodes, and the first value stays 1: the later
  // pair neither replaces nor merges with the earlier one.
  EXPECT_FALSE(pairs[0].first.is(pairs[2].first));
  EXPECT_EQ(pairs[0].second.Scalar(), "1");
  EXPECT_EQ(pairs[2].second.Scalar(), "3");
}

TEST(NodeBuilder, AliasIsTheAnchoredNodeItself) {
  struct Case {
    const char* name;
    const char* yaml;
  };
  // In each, the first and the last entry of the root's iteration hold the
  // anchored node and the alias: values for maps, entries for sequences.
  const Case cases[] = {
      {"scalar", "a: &x foo\nb: bar\nc: *x\n"},
      {"sequence", "a: &x [1, 2]\nb: bar\nc: *x\n"},
      {"map", "- &x {k: v}\n- other\n- *x\n"},
      {"null", "- &x\n- other\n- *x\n"},
      {"quoted scalar with tag", "- &x !t 'q'\n- other\n- *x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node root = YAML::Load(c.yaml);
    // These begin as default handles and are pointed at the nodes with reset, since the branches
    // below find them in different places.
    Node first, middle, last;
    if (root.IsMap()) {
      const auto pairs = Pairs(root);
      ASSERT_EQ(pairs.size(), 3u);
      first.reset(pairs[0].second);
      middle.reset(pairs[1].second);
      last.reset(pairs[2].second);
    } else {
      const auto entries = Entries(root);
      ASSERT_EQ(entries.size(), 3u);
      first.reset(entries[0]);
      middle.reset(entries[1]);
      last.reset(entries[2]);
    }
    EXPECT_TRUE(first.is(last));
    EXPECT_FALSE(first.is(middle));
    // A change through one is seen through the other.
    first.SetTag("!changed");
    EXPECT_EQ(last.Tag(), "!changed");
  }
}

// An alias binds to the definition in force when it is met. Entry 1 comes before the second &a and
// stays with x; entries 3 and 4 come after it and name y.
TEST(NodeBuilder, AnchorDefinedTwiceRefersToTheLaterNode) {
  const Node root = YAML::Load("- &a x\n- *a\n- &a y\n- *a\n- *a\n");
  const auto e = Entries(root);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_TRUE(e[1].is(e[0]));
  EXPECT_TRUE(e[3].is(e[2]));
  EXPECT_TRUE(e[4].is(e[2]));
  EXPECT_FALSE(e[3].is(e[0]));
  EXPECT_EQ(e[3].Scalar(), "y");
  EXPECT_EQ(e[1].Scalar(), "x");
}

TEST(NodeBuilder, AnchoredCollectionContainingItsAlias) {
  {
    SCOPED_TRACE("sequence");
    const Node root = YAML::Load("&s [*s, b]\n");
    ASSERT_TRUE(root.IsSequence());
    const auto e = Entries(root);
    ASSERT_EQ(e.size(), 2u);
    // The alias arrives while the sequence is still open, so the builder has to know the node by
    // its anchor from the start event on. Registering it at the end event would leave this entry
    // undefined.
    EXPECT_TRUE(e[0].is(root));
    EXPECT_EQ(e[1].Scalar(), "b");
    EXPECT_EQ(root.size(), 2u);
  }
  {
    SCOPED_TRACE("nested sequence");
    const Node root = YAML::Load("- &s\n  - x\n  - *s\n");
    const auto outer = Entries(root);
    ASSERT_EQ(outer.size(), 1u);
    const auto inner = Entries(outer[0]);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_TRUE(inner[1].is(outer[0]));
    EXPECT_FALSE(inner[1].is(root));
  }
  {
    SCOPED_TRACE("map as its own value and key");
    // The space in "*m : k" is needed, because YAML allows a colon inside an anchor name and "*m:"
    // would be read as an alias to "m:".
    const Node root = YAML::Load("&m {self: *m, *m : k}\n");
    ASSERT_TRUE(root.IsMap());
    const auto pairs = Pairs(root);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first.Scalar(), "self");
    EXPECT_TRUE(pairs[0].second.is(root));
    EXPECT_TRUE(pairs[1].first.is(root));
    EXPECT_EQ(pairs[1].second.Scalar(), "k");
  }
}

// A collection receives its entries when it ends; an entry that never
// became defined must still hold its place and stay uncounted, in a map
// and in a sequence, and become counted once it is defined.
TEST(NodeBuilder, AliasOfAnUnknownAnchorIsAnUndefinedEntry) {
  const Mark m(0, 0, 0);
  YAML::NodeBuilder builder;
  builder.OnDocumentStart(m);
  builder.OnMapStart(m, "?", YAML::NoAnchor, EmitterStyle::Block);
  builder.OnScalar(m, "?", YAML::NoAnchor, "a");
  // No event defines anchor 7, so the pair for "a" gets an undefined value. Anchor 9 below does
  // the same in the middle of a sequence, between x and y.
  builder.OnAlias(m, 7);
  builder.OnScalar(m, "?", YAML::NoAnchor, "b");
  builder.OnSequenceStart(m, "?", YAML::NoAnchor, EmitterStyle::Flow);
  builder.OnScalar(m, "?", YAML::NoAnchor, "x");
  builder.OnAlias(m, 9);
  builder.OnScalar(m, "?", YAML::NoAnchor, "y");
  builder.OnSequenceEnd();
  builder.OnMapEnd();
  builder.OnDocumentEnd();
  Node root = builder.Root();
  ASSERT_TRUE(root.IsMap());
  // Two pairs are stored but just the one for "b" counts. The pair for "a" is also missing from
  // iteration, which is why pairs[0] is "b".
  EXPECT_EQ(root.size(), 1u);
  const auto pairs = Pairs(root);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first.Scalar(), "b");
  const Node seq = pairs[0].second;
  // A sequence counts its leading run of defined entries.
  EXPECT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].Scalar(), "x");
  // The lookup finds the waiting pair for "a" and defines its value in place, instead of adding a
  // new pair at the end. Hence the size goes from 1 to 2 and "a" comes before "b" in the shape.
  root["a"] = "now";
  EXPECT_EQ(root.size(), 2u);
  EXPECT_EQ(Shape(root), "{a: now, b: [x]}");
}

TEST(NodeBuilder, StoresTagsAndStylesAsDelivered) {
  const Mark m(0, 0, 0);
  // Written by hand so that tags and styles can be combined freely, including the Default style.
  // Each row reads kind, mark, tag, anchor, text, style, and the zeros mean no anchor.
  const Node root = Build({
      {Event::DocumentStart, m, "", 0, "", {}},
      {Event::MapStart, m, "?", 0, "", EmitterStyle::Default},
      {Event::Scalar, m, "?", 0, "plain", {}},
      {Event::SequenceStart, m, "!", 0, "", EmitterStyle::Flow},
      {Event::Scalar, m, "!", 0, "quoted", {}},
      {Event::MapStart, m, "tag:example.com,2000:m", 0, "",
       EmitterStyle::Block},
      {Event::MapEnd, {}, "", 0, "", {}},
      {Event::SequenceEnd, {}, "", 0, "", {}},
      {Event::Scalar, m, "tag:yaml.org,2002:str", 0, "k", {}},
      {Event::SequenceStart, m, "?", 0, "", EmitterStyle::Block},
      {Event::SequenceEnd, {}, "", 0, "", {}},
      {Event::MapEnd, {}, "", 0, "", {}},
      {Event::DocumentEnd, {}, "", 0, "", {}},
  });
  ASSERT_TRUE(root.IsMap());
  EXPECT_EQ(root.Tag(), "?");
  EXPECT_EQ(root.Style(), EmitterStyle::Default);
  const auto pairs = Pairs(root);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first.Tag(), "?");
  EXPECT_EQ(pairs[0].first.Scalar(), "plain");
  const Node seq = pairs[0].second;
  EXPECT_EQ(seq.Tag(), "!");
  EXPECT_EQ(seq.Style(), EmitterStyle::Flow);
  const auto entries = Entries(seq);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Tag(), "!");
  EXPECT_EQ(entries[0].Scalar(), "quoted");
  EXPECT_EQ(entries[1].Tag(), "tag:example.com,2000:m");
  EXPECT_EQ(entries[1].Style(), EmitterStyle::Block);
  EXPECT_EQ(entries[1].size(), 0u);
  EXPECT_EQ(pairs[1].first.Tag(), "tag:yaml.org,2002:str");
  EXPECT_EQ(pairs[1].second.Tag(), "?");
  EXPECT_EQ(pairs[1].second.Style(), EmitterStyle::Block);
}

TEST(NodeBuilder, StoresTheParsersTags) {
  const Node root = YAML::Load(
      "- plain\n- 'quoted'\n- ! bare\n- !!str s\n"
      "- !local x\n- [a]\n- ! {}\n- |\n  lit\n");
  // A plain scalar or collection gets "?", while quoted and literal scalars get "!", the same as
  // an explicit lone "!". The shorthand !!str is expanded to its full tag, and a local tag such as
  // !local stays as written.
  const std::vector<std::string> expected = {
      "?", "!", "!", "tag:yaml.org,2002:str", "!local", "?", "!", "!"};
  const auto entries = Entries(root);
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].Tag(), expected[i]);
  }
}

TEST(NodeBuilder, StoresMarksAndIgnoresTheMarkOfAnAlias) {
  // The scalar at position 6 defines anchor 1, and the alias at position 19 names it. The value of
  // "k" is then that same node and still reports position 6; storing the alias's mark would have
  // moved the scalar's own mark as well.
  const Node root = Build({
      {Event::DocumentStart, Mark(0, 0, 0), "", 0, "", {}},
      {Event::SequenceStart, Mark(4, 1, 0), "?", 0, "", EmitterStyle::Block},
      {Event::Scalar, Mark(6, 1, 2), "?", 1, "a", {}},
      {Event::Null, Mark(11, 2, 2), "", 0, "", {}},
      {Event::MapStart, Mark(15, 3, 2), "?", 0, "", EmitterStyle::Flow},
      {Event::Scalar, Mark(16, 3, 3), "?", 0, "k", {}},
      {Event::Alias, Mark(19, 3, 6), "", 1, "", {}},
      {Event::MapEnd, {}, "", 0, "", {}},
      {Event::SequenceEnd, {}, "", 0, "", {}},
      {Event::DocumentEnd, {}, "", 0, "", {}},
  });
  EXPECT_EQ(root.Mark(), Mark(4, 1, 0));
  const auto e = Entries(root);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].Mark(), Mark(6, 1, 2));
  EXPECT_EQ(e[1].Mark(), Mark(11, 2, 2));
  EXPECT_EQ(e[2].Mark(), Mark(15, 3, 2));
  const auto pairs = Pairs(e[2]);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first.Mark(), Mark(16, 3, 3));
  EXPECT_TRUE(pairs[0].second.is(e[0]));
  EXPECT_EQ(pairs[0].second.Mark(), Mark(6, 1, 2));
}

TEST(NodeBuilder, StoresTheParsersMarks) {
  const Node root = YAML::Load("key: [b, cc]\nnext: &a v\n");
  const auto pairs = Pairs(root);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(root.Mark(), Mark(0, 0, 0));
  EXPECT_EQ(pairs[0].first.Mark(), Mark(0, 0, 0));
  EXPECT_EQ(pairs[0].second.Mark(), Mark(5, 0, 5));
  const auto e = Entries(pairs[0].second);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Mark(), Mark(6, 0, 6));
  EXPECT_EQ(e[1].Mark(), Mark(9, 0, 9));
  EXPECT_EQ(pairs[1].first.Mark(), Mark(13, 1, 0));
  // A node with properties begins at its first property.
  EXPECT_EQ(pairs[1].second.Mark(), Mark(19, 1, 6));
}

TEST(NodeBuilder, DocumentsOfOneStreamShareNoNode) {
  // Both documents use the anchor name "a", so an alias resolved across documents would show up as
  // a node of the wrong graph.
  std::istringstream in("&a [x, *a]\n--- &a [x, *a]\n");
  YAML::Parser parser(in);
  Node second;
  Node firstEntry;
  {
    YAML::NodeBuilder one;
    ASSERT_TRUE(parser.HandleNextDocument(one));
    YAML::NodeBuilder two;
    ASSERT_TRUE(parser.HandleNextDocument(two));
    const Node first = one.Root();
    second.reset(two.Root());
    // This handle names an inner scalar of the first document. After the block it is the only
    // handle left in the test to that graph, while `second` holds the root of the other one.
    firstEntry.reset(Entries(first)[0]);
    EXPECT_FALSE(first.is(second));
    EXPECT_TRUE(Entries(second)[1].is(second));
    EXPECT_FALSE(Entries(second)[1].is(first));
    EXPECT_FALSE(Entries(second)[0].is(firstEntry));
  }
  // Each graph lives on its own once the other builder is gone.
  EXPECT_EQ(firstEntry.Scalar(), "x");
  EXPECT_EQ(Entries(second)[0].Scalar(), "x");
  EXPECT_TRUE(Entries(second)[1].is(second));
}

TEST(NodeEvents, HandleWithoutNodeSendsOnlyTheDocument) {
  // The document events are sent even when there is nothing to put between them, so a default
  // handle and an undefined node replay alike, without so much as a null.
  EXPECT_EQ(ReplayLines(Node()), (std::vector<std::string>{"+DOC", "-DOC"}));
  EXPECT_EQ(ReplayLines(Node(NodeType::Undefined)),
            (std::vector<std::string>{"+DOC", "-DOC"}));
}

// The events use Line's notation: &n marks a node given anchor n, *n an alias to it, [] and {} the
// flow style. A ':' comes before the text of a scalar tagged "?", and a '"' before that of a
// quoted or untagged one.
struct ReplayCase {
  const char* name;
  const char* yaml;
  std::vector<std::string> events;
};

// Anchors are numbered by use, not by definition. For "- &o [&i x]\n- *o\n- *i\n" the inner
// sequence is reached first and takes 1, x takes 2, the second visit to the sequence sends *1
// without going inside, and the last entry sends *2.
TEST(NodeEvents, ReplaysLoadedDocuments) {
  const ReplayCase cases[] = {
      {"shared scalar",
       "a: &x foo\nb: *x\n",
       {"+DOC", "+MAP", "=VAL :a", "=VAL &1 :foo", "=VAL :b", "=ALI *1", "-MAP",
        "-DOC"}},
      {"shared sequence, entries not anchored",
       "a: &s [x, &e y]\nb: *s\nc: *s\n",
       {"+DOC", "+MAP", "=VAL :a", "+SEQ [] &1", "=VAL :x", "=VAL :y", "-SEQ",
        "=VAL :b", "=ALI *1", "=VAL :c", "=ALI *1", "-MAP", "-DOC"}},
      {"anchor never aliased",
       "- &x foo\n- &y [bar]\n",
       {"+DOC", "+SEQ", "=VAL :foo", "+SEQ []", "=VAL :bar", "-SEQ", "-SEQ",
        "-DOC"}},
      {"self-containing sequence",
       "&a [*a]\n",
       {"+DOC", "+SEQ [] &1", "=ALI *1", "-SEQ", "-DOC"}},
      {"self-containing map",
       "&m {a: *m}\n",
       {"+DOC", "+MAP {} &1", "=VAL :a", "=ALI *1", "-MAP", "-DOC"}},
      {"anchor defined twice, both aliased",
       "- &a x\n- *a\n- &a y\n- *a\n",
       {"+DOC", "+SEQ", "=VAL &1 :x", "=ALI *1", "=VAL &2 :y", "=ALI *2",
        "-SEQ", "-DOC"}},
      {"anchor defined twice, only the later aliased",
       "- &a x\n- &a y\n- *a\n",
       {"+DOC", "+SEQ", "=VAL :x", "=VAL &1 :y", "=ALI *1", "-SEQ", "-DOC"}},
      {"shared key",
       "&k a: b\n*k : c\n",
       {"+DOC", "+MAP", "=VAL &1 :a", "=VAL :b", "=ALI *1", "=VAL :c", "-MAP",
        "-DOC"}},
      {"shared node inside a shared collection",
       "- &o [&i x]\n- *o\n- *i\n",
       {"+DOC", "+SEQ", "+SEQ [] &1", "=VAL &2 :x", "-SEQ", "=ALI *1",
        "=ALI *2", "-SEQ", "-DOC"}},
      {"null, tags and styles",
       "- !t 'q'\n- ~\n- &n\n- *n\n- ! {a: b}\n- ? c\n",
       {"+DOC", "+SEQ", "=VAL <!t> \"q", "=VAL :", "=VAL &1 :", "=ALI *1",
        "+MAP {} !", "=VAL :a", "=VAL :b", "-MAP", "+MAP", "=VAL :c",
        "=VAL :", "-MAP", "-SEQ", "-DOC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplayLines(YAML::Load(c.yaml)), c.events);
  }
}

TEST(NodeEvents, ReplaysASubgraphOnItsOwn) {
  const Node root = YAML::Load("a: &x foo\nb: [*x, *x, &y bar]\nc: *y\n");
  const Node& readOnly = root;
  // Only what is reached twice from the replayed node takes an anchor.
  EXPECT_EQ(ReplayLines(readOnly["b"]),
            (std::vector<std::string>{"+DOC", "+SEQ []", "=VAL &1 :foo",
                                      "=ALI *1", "=VAL :bar", "-SEQ", "-DOC"}));
  // foo is shared in the whole document, but from itself it is reached once, so it is sent without
  // an anchor.
  EXPECT_EQ(ReplayLines(readOnly["a"]),
            (std::vector<std::string>{"+DOC", "=VAL :foo", "-DOC"}));
  const Node copy = YAML::Clone(readOnly["b"]);
  EXPECT_EQ(Shape(copy), "[foo, foo, bar]");
  CloneChecker().Check(readOnly["b"], copy);
}

TEST(NodeEvents, KeepsTheGraphAliveAndCountsItOnce) {
  Node root = YAML::Load("- &x [1]\n- *x\n- y\n");
  // The counting walk runs here, in the constructor. What happens to the graph between this line
  // and Emit tests what the replay has fixed and what it reads later.
  YAML::NodeEvents replay(root);
  // Sharing added after the counting walk is not seen: the new entry is
  // sent in full, without an anchor.
  const Node& readOnly = root;
  root.push_back(readOnly[2]);
  // Drops the test's own handle to the graph, so the replay has to hold one itself for Emit to
  // have something to walk.
  root.reset();
  EventLog log;
  replay.Emit(log);
  EXPECT_EQ(Lines(log.events),
            (std::vector<std::string>{"+DOC", "+SEQ", "+SEQ [] &1", "=VAL :1",
                                      "-SEQ", "=ALI *1", "=VAL :y", "=VAL :y",
                                      "-SEQ", "-DOC"}));
}

TEST(NodeEvents, NumbersSharedNodesInOrderOfFirstArrival) {
  // `b` is made after `a` but is reached first; within a pair the key is
  // reached before the value.
  Node a("A");
  Node b("B");
  Node m(NodeType::Map);
  // Shared by the first two blocks, so that each can reach `a` and `b` in a different order
  // through the same pair.
  m.force_insert(a, b);
  {
    SCOPED_TRACE("value reached earlier");
    // The root is [b, {a: b}, a]. b arrives first and takes 1, a arrives as the key and takes 2,
    // and the value and the last entry become *1 and *2.
    Node root(NodeType::Sequence);
    root.push_back(b);
    root.push_back(m);
    root.push_back(a);
    EXPECT_EQ(ReplayLines(root),
              (std::vector<std::string>{
                  "+DOC", "+SEQ default notag", "=VAL &1 \"B notag",
                  "+MAP default notag", "=VAL &2 \"A notag", "=ALI *1", "-MAP",
                  "=ALI *2", "-SEQ", "-DOC"}));
  }
  {
    SCOPED_TRACE("key before value");
    // With the map first, the key a takes 1 and the value b takes 2, so the two entries after it
    // are sent as *2 and then *1.
    Node root(NodeType::Sequence);
    root.push_back(m);
    root.push_back(b);
    root.push_back(a);
    EXPECT_EQ(ReplayLines(root),
              (std::vector<std::string>{
                  "+DOC", "+SEQ default notag", "+MAP default notag",
                  "=VAL &1 \"A notag", "=VAL &2 \"B notag", "-MAP", "=ALI *2",
                  "=ALI *1", "-SEQ", "-DOC"}));
  }
  {
    SCOPED_TRACE("depth first");
    // The root is [[b], a, a, b]. Going into the inner sequence first gives b number 1; a walk
    // level by level would have reached a first and swapped the numbers.
    Node inner(NodeType::Sequence);
    inner.push_back(b);
    Node root(NodeType::Sequence);
    root.push_back(inner);
    root.push_back(a);
    root.push_back(a);
    root.push_back(b);
    EXPECT_EQ(ReplayLines(root),
              (std::vector<std::string>{
                  "+DOC", "+SEQ default notag", "+SEQ default notag",
                  "=VAL &1 \"B notag", "-SEQ", "=VAL &2 \"A notag", "=ALI *2",
                  "=ALI *1", "-SEQ", "-DOC"}));
  }
}

TEST(NodeEvents, SequenceContainingItself) {
  Node seq(NodeType::Sequence);
  // The root handle counts as one arrival and this entry as the second, so the sequence takes an
  // anchor although it is listed just once.
  seq.push_back(seq);
  seq.push_back("x");
  EXPECT_EQ(ReplayLines(seq), (std::vector<std::string>{
                                  "+DOC", "+SEQ &1 default notag", "=ALI *1",
                                  "=VAL \"x notag", "-SEQ", "-DOC"}));
}

TEST(NodeEvents, UndefinedNodesSendNothingAndTakeNoNumber) {
  Node undefined(NodeType::Undefined);
  Node shared("s");
  Node seq(NodeType::Sequence);
  // The entries are undefined, s, undefined, s. The walk has to go past the undefined ones, where
  // plain iteration would stop at once, or s would not be sent at all.
  seq.push_back(undefined);
  seq.push_back(shared);
  seq.push_back(undefined);
  seq.push_back(shared);
  Node root(NodeType::Map);
  // A pair is sent whole or not at all: the key "u" is dropped with its undefined value, and the
  // value "v" with its undefined key. Sending half a pair would shift every key and value after
  // it.
  root.force_insert("u", undefined);
  root.force_insert(undefined, "v");
  root.force_insert("seq", seq);
  root["pending"];  // a pair whose value is not defined
  // Although `undefined` is reached several times, it uses up no number: seq takes 1 and s takes
  // 2, and this second arrival at seq is sent as *1.
  root.force_insert("again", seq);
  EXPECT_EQ(ReplayLines(root),
            (std::vector<std::string>{
                "+DOC", "+MAP default notag", "=VAL \"seq notag",
                "+SEQ &1 default notag", "=VAL &2 \"s notag", "=ALI *2", "-SEQ",
                "=VAL \"again notag", "=ALI *1", "-MAP", "-DOC"}));
}

TEST(NodeEvents, ReplayingTwiceSendsTheSameEvents) {
  const Node root = YAML::Load("- &a x\n- &b [*a, *b]\n- *b\n- *a\n");
  // One object emits twice, so the numbering must start again at 1 each time and the counts must
  // survive the first Emit. The second entry contains itself, so an arrival state left over from
  // the first run would turn it into an alias.
  YAML::NodeEvents replay(root);
  EventLog first;
  replay.Emit(first);
  EventLog second;
  replay.Emit(second);
  const std::vector<std::string> expected = {
      "+DOC", "+SEQ",    "=VAL &1 :x", "+SEQ [] &2", "=ALI *1", "=ALI *2",
      "-SEQ", "=ALI *2", "=ALI *1",    "-SEQ",       "-DOC"};
  EXPECT_EQ(Lines(first.events), expected);
  EXPECT_EQ(Lines(second.events), expected);
}

TEST(NodeEvents, EveryEventCarriesTheDefaultMark) {
  const Node root = YAML::Load(
      "\n\nkey:\n  - &a [x, 'y']\n  - *a\n  - ~\n"
      "  - {k: v}\nlast: z\n");
  // Makes sure that the loaded nodes do have positions; otherwise finding default marks in the
  // replay would prove nothing.
  ASSERT_NE(root.Mark(), DefaultMark);
  const std::vector<Event> events = Replay(root);
  ASSERT_EQ(events.size(), 19u);
  for (const Event& e : events) {
    // The end calls carry no mark, and EventLog fills in a default one, so comparing it would test
    // the log and not the replay.
    if (e.kind == Event::DocumentEnd || e.kind == Event::SequenceEnd ||
        e.kind == Event::MapEnd)
      continue;
    SCOPED_TRACE(Line(e, true));
    EXPECT_EQ(e.mark, DefaultMark);
  }
}

TEST(NodeEvents, SendsTagsStylesAndTextsAsStored) {
  Node root(NodeType::Map);
  root.SetTag("!root");
  root.SetStyle(EmitterStyle::Flow);
  // The text holds a newline and a quote, and the events are compared field by field, so the check
  // does not depend on how the printer would write these characters.
  Node key = Node::ScalarNode("k\n\"");
  key.SetTag("!");
  Node value(NodeType::Sequence);
  value.SetTag("?");
  value.SetStyle(EmitterStyle::Block);
  value.push_back(Node(NodeType::Null));
  root.force_insert(key, value);
  const std::vector<Event> events = Replay(root);
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[1].kind, Event::MapStart);
  EXPECT_EQ(events[1].tag, "!root");
  EXPECT_EQ(events[1].style, EmitterStyle::Flow);
  EXPECT_EQ(events[2].kind, Event::Scalar);
  EXPECT_EQ(events[2].tag, "!");
  EXPECT_EQ(events[2].text, "k\n\"");
  EXPECT_EQ(events[3].kind, Event::SequenceStart);
  EXPECT_EQ(events[3].tag, "?");
  EXPECT_EQ(events[3].style, EmitterStyle::Block);
  EXPECT_EQ(events[4].kind, Event::Null);
  EXPECT_EQ(events[4].anchor, YAML::NoAnchor);
}

TEST(Clone, CopiesLoadedGraphs) {
  const char* const cases[] = {
      "plain",
      "'quoted'",
      "---\n",
      "a: &x foo\nb: *x\n",
      "a: &s [x, y]\nb: *s\n",
      "&s [*s, b]\n",
      "&m {self: *m, *m : k}\n",
      "? [a, b]\n: {c: d}\n? [a, b]\n: !t e\n",
      "- !t 'q'\n- ~\n- &n\n- *n\n- ! {a: b}\n- ? c\n- [x: y]\n- |\n  lit\n",
      "- &o [&i x]\n- *o\n- *i\n",
  };
  for (const char* yaml : cases) {
    SCOPED_TRACE(yaml);
    const Node source = YAML::Load(yaml);
    const Node copy = YAML::Clone(source);
    CloneChecker().Check(source, copy);
    // Equal replays show that the copy yields the same anchors and aliases in the same order.
    // Marks need no allowance here, since the replay sends the default mark for both graphs.
    EXPECT_EQ(ReplayLines(copy), ReplayLines(source));
  }
}

TEST(Clone, CopyContainingItselfIsItsOwnEntry) {
  Node seq(NodeType::Sequence);
  seq.push_back("x");
  // To copy this, the clone must tie the source sequence to its copy before it is done with the
  // entries. Otherwise it would not end, or the entry would point back into the source.
  seq.push_back(seq);
  const Node copy = YAML::Clone(seq);
  const auto e = Entries(copy);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Scalar(), "x");
  EXPECT_TRUE(e[1].is(copy));
  EXPECT_FALSE(e[1].is(seq));
}

TEST(Clone, LeavesOutUndefinedNodes) {
  Node undefined(NodeType::Undefined);
  Node seq(NodeType::Sequence);
  seq.push_back("a");
  seq.push_back(undefined);
  seq.push_back("b");
  Node root(NodeType::Map);
  root.force_insert("seq", seq);
  root.force_insert("u", undefined);
  root["pending"];
  root.force_insert(undefined, "v");
  root.force_insert("last", "z");
  // Confirms that the undefined entry really is stored in the source, so its absence from the copy
  // is the work of the clone and not of push_back.
  ASSERT_EQ(StoredEntries(seq).size(), 3u);

  const Node copy = YAML::Clone(root);
  EXPECT_EQ(Shape(copy), "{seq: [a, b], last: z}");
  EXPECT_EQ(copy.size(), 2u);
  const Node copiedSeq = Pairs(copy)[0].second;
  // The gap is closed in the copy, so both entries count. The source sequence reports a size of 1,
  // since its count stops at the undefined entry.
  EXPECT_EQ(copiedSeq.size(), 2u);
  CloneChecker().Check(root, copy);
}

TEST(Clone, HandleWithoutNodeClonesToTheDefaultHandle) {
  EXPECT_TRUE(IsDefaultHandle(YAML::Clone(Node())));
  // Cloning an undefined node gives a defined one: the result reads as null, just like the clone
  // of a default handle.
  EXPECT_TRUE(IsDefaultHandle(YAML::Clone(Node(NodeType::Undefined))));
}

TEST(Clone, CopyIsIndependentOfTheSource) {
  Node source = YAML::Load("a: [1, 2]\n");
  Node copy = YAML::Clone(source);
  copy["a"].push_back("3");
  copy["b"] = "new";
  EXPECT_EQ(Shape(source), "{a: [1, 2]}");
  EXPECT_EQ(Shape(copy), "{a: [1, 2, 3], b: new}");
}

// Counts events and the deepest nesting, for graphs too large to print.
class ShapeCounter : public YAML::EventHandler {
 public:
  void OnDocumentStart(const Mark&) override { ++documents; }
  void OnDocumentEnd() override { ++documentEnds; }
  void OnNull(const Mark&, YAML::AnchorId) override { ++others; }
  void OnAlias(const Mark&, YAML::AnchorId) override { ++others; }
  void OnScalar(const Mark&, const std::string&, YAML::AnchorId,
                const std::string&) override {
    ++others;
  }
  void OnSequenceStart(const Mark&, const std::string&, YAML::AnchorId anchor,
                       EmitterStyle::value) override {
    Open(anchor);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const Mark&, const std::string&, YAML::AnchorId anchor,
                  EmitterStyle::value) override {
    Open(anchor);
  }
  void OnMapEnd() override { Close(); }

  std::size_t documents = 0;
  std::size_t documentEnds = 0;
  // Nulls, aliases and scalars are counted together, as the events that neither open nor close
  // anything.
  std::size_t others = 0;
  std::size_t starts = 0;
  std::size_t ends = 0;
  std::size_t anchors = 0;
  std::size_t depth = 0;
  std::size_t maxDepth = 0;

 private:
  void Open(YAML::AnchorId anchor) {
    ++starts;
    if (anchor != YAML::NoAnchor) ++anchors;
    // The depth is raised before it is compared, so the outermost collection counts as depth 1 and
    // two nested ones give a maximum of 2.
    maxDepth = std::max(maxDepth, ++depth);
  }
  void Close() {
    ++ends;
    // The counter is unsigned, so an end without a start would wrap it to a huge value. It stays
    // at zero instead, and the mismatch shows in starts and ends.
    if (depth > 0) --depth;
  }
};

// A million levels; fewer under AddressSanitizer, whose bookkeeping of
// every allocation would multiply the memory taken.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t DeepLevels = 200000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test sits in an #if of its own because a
// preprocessor without that macro cannot parse the call, even after a defined() check in the same
// condition.
constexpr std::size_t DeepLevels = 200000;
#else
constexpr std::size_t DeepLevels = 1000000;
#endif
#else
constexpr std::size_t DeepLevels = 1000000;
#endif

// Walking, cloning or counting with one call per level would need as many stack frames as there
// are levels, so this fails for a recursive implementation that passes the small cases.
TEST(NodeEvents, ReplaysAndClonesAVeryDeepGraph) {
  Node root(NodeType::Sequence);
  {
    Node cur = root;
    for (std::size_t i = 0; i < DeepLevels; ++i) {
      Node child(NodeType::Sequence);
      cur.push_back(child);
      // reset moves the handle to the child and leaves the node it named before as it is, so
      // `root` keeps the whole chain while `cur` goes down it.
      cur.reset(child);
    }
    cur.push_back("leaf");
  }
  {
    YAML::NodeEvents replay(root);
    ShapeCounter counter;
    replay.Emit(counter);
    EXPECT_EQ(counter.documents, 1u);
    EXPECT_EQ(counter.documentEnds, 1u);
    // The root itself is one sequence on top of the DeepLevels added below it. The leaf is the
    // single other event, and as nothing is shared no anchor appears.
    EXPECT_EQ(counter.starts, DeepLevels + 1);
    EXPECT_EQ(counter.ends, DeepLevels + 1);
    EXPECT_EQ(counter.maxDepth, DeepLevels + 1);
    EXPECT_EQ(counter.others, 1u);
    EXPECT_EQ(counter.anchors, 0u);
  }
  {
    Node copy = YAML::Clone(root);
    Node source = root;
    Node cur = copy;
    std::size_t level = 0;
    // Goes down both graphs in step and stops at the first level that is wrong, so a failure
    // reports that level once instead of up to a million times. The sequences are levels 0 to
    // DeepLevels; a full run ends with `level` at DeepLevels + 1 and `cur` on the leaf.
    for (; level <= DeepLevels; ++level) {
      if (!cur.IsSequence() || cur.size() != 1 || cur.Mark() != DefaultMark ||
          cur.is(source))
        break;
      // Reads through const references, because the non-const operator[] can add what it does not
      // find, as root["pending"] does in the tests above.
      const Node& readOnly = cur;
      const Node& readOnlySource = source;
      Node next = readOnly[0];
      source.reset(readOnlySource[0]);
      cur.reset(next);
    }
    EXPECT_EQ(level, DeepLevels + 1);
    EXPECT_TRUE(cur.IsScalar());
    EXPECT_EQ(cur.Scalar(), "leaf");
    EXPECT_FALSE(cur.is(source));
  }
}

namespace fs = std::filesystem;

const fs::path SuiteDir = TREELOOM_YAML_TEST_SUITE_DIR;

using treeloom_test::ReadFile;
using treeloom_test::SuiteCase;

// Called both to make the test parameters and in SuiteIsPresent, where an empty result is taken to
// mean that the suite is not there.
std::vector<SuiteCase> ValidCases() {
  return treeloom_test::ValidSuiteCases(SuiteDir);
}

// The parser's events, one list per document.
std::vector<std::vector<Event>> SplitDocuments(const std::vector<Event>& all) {
  std::vector<std::vector<Event>> documents;
  for (const Event& e : all) {
    if (e.kind == Event::DocumentStart) documents.emplace_back();
    // Relies on a document start coming before any other event, since back() on an empty list is
    // undefined.
    documents.back().push_back(e);
  }
  return documents;
}

// What the replay of a document's graph must send: the parser numbers every
// anchor definition, the replay only the nodes reached more than once, in
// order of first arrival. A node is reached twice exactly when an alias
// names its anchor, and it is always defined before its aliases, so the
// anchors that some alias names are renumbered 1, 2, ... in order of
// definition and all others dropped. Marks are left as they are; the
// comparison ignores them.
std::vector<Event> AsReplayed(const std::vector<Event>& document) {
  // A definition comes before its aliases, so whether it keeps an anchor is not known when it is
  // reached. This first pass collects the aliased numbers before any event is rewritten.
  std::set<YAML::AnchorId> aliased;
  for (const Event& e : document)
    if (e.kind == Event::Alias) aliased.insert(e.anchor);
  std::map<YAML::AnchorId, YAML::AnchorId> renumbered;
  // Raised before each use, so the first anchor kept gets the number after NoAnchor. For "- &a
  // x\n- &a y\n- *a\n" the parser's numbers are 1 and 2; the first is dropped, and the second
  // becomes 1 along with its alias.
  YAML::AnchorId next = YAML::NoAnchor;
  std::vector<Event> out;
  for (Event e : document) {
    if (e.kind == Event::Alias) {
      // at() throws if an alias comes before its definition, so a broken event order ends the test
      // instead of passing with an invented number.
      e.anchor = renumbered.at(e.anchor);
    } else if (e.anchor != YAML::NoAnchor) {
      if (aliased.count(e.anchor)) {
        renumbered[e.anchor] = ++next;
        e.anchor = next;
      } else {
        e.anchor = YAML::NoAnchor;
      }
    }
    out.push_back(e);
  }
  return out;
}

class NodeSuite : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(NodeSuite, LoadedDocumentsReplayAsParsed) {
  const SuiteCase& c = GetParam();
  const std::string text = ReadFile(c.dir / "in.yaml");
  EventLog parsed;
  try {
    // The text is parsed twice, here for the raw events and below by LoadAll for the graphs. The
    // loop body is empty because the handler collects all documents in one log, which
    // SplitDocuments takes apart again.
    std::istringstream in(text);
    YAML::Parser parser(in);
    while (parser.HandleNextDocument(parsed)) {
    }
  } catch (const YAML::ParserException& e) {
    // An exception in a later document skips the whole case, including documents already logged.
    // LoadAll is called outside the try block, so if it throws on a text accepted here, the test
    // fails.
    GTEST_SKIP() << "the parser rejects this case: " << e.what();
  }
  const auto documents = SplitDocuments(parsed.events);
  const std::vector<Node> roots = YAML::LoadAll(text);
  ASSERT_EQ(roots.size(), documents.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i + 1));
    EXPECT_EQ(ReplayLines(roots[i]), Lines(AsReplayed(documents[i])));
  }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so an id such as
// "AB/01" becomes "AB_01". The names must also stay distinct after the change.
std::string CaseName(const ::testing::TestParamInfo<SuiteCase>& info) {
  std::string name = info.param.id;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(, NodeSuite, ::testing::ValuesIn(ValidCases()),
                         CaseName);
// Without this line, GoogleTest reports a failure when the suite yields no cases. SuiteIsPresent
// below makes that situation visible as a skipped test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NodeSuite);

TEST(NodeSuiteSetup, SuiteIsPresent) {
  if (ValidCases().empty())
    GTEST_SKIP() << "YAML test suite not found at " << SuiteDir
                 << "; set TREELOOM_YAML_TEST_SUITE_DIR to run it";
  SUCCEED();
}

}  // namespace
