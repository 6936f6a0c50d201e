// SPDX-License-Identifier: MIT
// Parsing into a caller's document model: which builder operations are
// called, in what order, with which parents, marks and tags, and how keys
// and values are paired.
#include "treeloom/graph_builder.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/expect_error.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"

namespace {

using treeloom_test::ThrowsAt;
using Lines = std::vector<std::string>;

// Numbers its nodes 1, 2, 3, ... in order of creation and records every
// call as one line, nodes written as #n and the absent parent as #0:
//   null #n parent #p @line:column
//   scalar #n <tag> text parent #p @line:column
//   seq #n <tag> parent #p @line:column
//   map #n <tag> parent #p @line:column
//   alias #n -> #target @line:column
//   add #seq #node
//   pair #map #key #value
class RecordingBuilder : public YAML::GraphBuilderInterface {
 public:
  // Takes no tag, unlike the other Create calls, so its line has no <tag> part. The node is made
  // before the line is written because the line needs its number.
  void* CreateNull(const YAML::Mark& mark, void* parent) override {
    void* node = NewNode();
    calls.push_back("null " + Name(node) + " parent " + Name(parent) +
                    At(mark));
    return node;
  }
  void* CreateScalar(const YAML::Mark& mark, const std::string& tag,
                     void* parent, const std::string& value) override {
    // Checked before NewNode and before the line is recorded, so a refused scalar uses up no
    // number and leaves no trace in calls. While refuse is unset, no text is refused.
    if (refuse && value == *refuse) throw std::logic_error("builder refused");
    void* node = NewNode();
    calls.push_back("scalar " + Name(node) + " <" + tag + "> " + value +
                    " parent " + Name(parent) + At(mark));
    return node;
  }
  void* CreateSequence(const YAML::Mark& mark, const std::string& tag,
                       void* parent) override {
    void* node = NewNode();
    calls.push_back("seq " + Name(node) + " <" + tag + "> parent " +
                    Name(parent) + At(mark));
    return node;
  }
  // Makes no node; it only records the link. Its place among the other lines therefore shows when
  // an element is attached: after its own entries, if it is a collection.
  void AddToSequence(void* sequence, void* element) override {
    calls.push_back("add " + Name(sequence) + " " + Name(element));
  }
  void* CreateMap(const YAML::Mark& mark, const std::string& tag,
                  void* parent) override {
    void* node = NewNode();
    calls.push_back("map " + Name(node) + " <" + tag + "> parent " +
                    Name(parent) + At(mark));
    return node;
  }
  // The line names the key and value nodes passed in, so a key that got lost or swapped while a
  // nested value was being built shows up as a wrong number.
  void AddToMap(void* map, void* key, void* value) override {
    calls.push_back("pair " + Name(map) + " " + Name(key) + " " + Name(value));
  }
  // Returns a new node instead of the target, so the following add or pair line proves that the
  // builder's return value is used. For "- &a x" then "- *a" the last line is "add #1 #3"; handing
  // back the target would make it "add #1 #2", the same as for the first entry.
  void* ResolveAlias(const YAML::Mark& mark, void* target) override {
    void* node = NewNode();
    calls.push_back("alias " + Name(node) + " -> " + Name(target) + At(mark));
    return node;
  }

  // Reads the number through the pointer, so a node must be null or come from NewNode of a builder
  // that is still alive. Public because the tests also name the root they get back.
  std::string Name(void* node) const {
    if (!node) return "#0";
    return "#" + std::to_string(*static_cast<int*>(node));
  }

  // Grows for the builder's whole life and is not cleared between documents.
  Lines calls;
  /// CreateScalar throws for a scalar with this text.
  std::optional<std::string> refuse;

 private:
  // The size is read before the push, so the first node gets 1 and 0 stays free for the absent
  // parent. The element's address is the handle given to the parser, which passes it back later as
  // parent, key or target; in a container that moves its elements, earlier handles would dangle.
  void* NewNode() {
    nodes.push_back(static_cast<int>(nodes.size()) + 1);
    return &nodes.back();
  }
  // Line and column both count from 0, so the b of "a: b" is written @0:3. The mark's pos is left
  // out.
  static std::string At(const YAML::Mark& mark) {
    return " @" + std::to_string(mark.line) + ":" + std::to_string(mark.column);
  }

  std::deque<int> nodes;  // stable addresses
};

// One input, the full list of calls it must cause, and the name of the node that must come back as
// root.
struct BuildCase {
  const char* name;
  const char* input;
  Lines calls;
  const char* root;
};

// A parent is created before its children, but is added or paired only once complete. In MapAsKey
// the inner map #2 closes with "pair #2 #3 #4", waits as the key of #1 until w arrives as #5, and
// then gives "pair #1 #2 #5". In NullKeysAndValues the empty value after a is reported at 2:0,
// where the next key stands, so two nulls share that mark. Aliases to a still open collection work
// because the anchor is known as soon as the node is created.
const BuildCase BuildCases[] = {
    {"ScalarRoot", "a", {"scalar #1 <?> a parent #0 @0:0"}, "#1"},
    {"NullRoot", "--- ~", {"null #1 parent #0 @0:4"}, "#1"},
    {"MapOfScalars",
     "a: b",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:0",
      "scalar #3 <?> b parent #1 @0:3", "pair #1 #2 #3"},
     "#1"},
    {"SequenceValueAddedAfterItsEntries",
     "k:\n  - x\n  - y",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> k parent #1 @0:0",
      "seq #3 <?> parent #1 @1:2", "scalar #4 <?> x parent #3 @1:4",
      "add #3 #4", "scalar #5 <?> y parent #3 @2:4", "add #3 #5",
      "pair #1 #2 #3"},
     "#1"},
    {"MapAsKey",
     "? k: v\n: w\nz: q",
     {"map #1 <?> parent #0 @0:0", "map #2 <?> parent #1 @0:2",
      "scalar #3 <?> k parent #2 @0:2", "scalar #4 <?> v parent #2 @0:5",
      "pair #2 #3 #4", "scalar #5 <?> w parent #1 @1:2", "pair #1 #2 #5",
      "scalar #6 <?> z parent #1 @2:0", "scalar #7 <?> q parent #1 @2:3",
      "pair #1 #6 #7"},
     "#1"},
    {"MapAsValueKeepsPendingKey",
     "a: {b: c}\nd: e",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:0",
      "map #3 <?> parent #1 @0:3", "scalar #4 <?> b parent #3 @0:4",
      "scalar #5 <?> c parent #3 @0:7", "pair #3 #4 #5", "pair #1 #2 #3",
      "scalar #6 <?> d parent #1 @1:0", "scalar #7 <?> e parent #1 @1:3",
      "pair #1 #6 #7"},
     "#1"},
    {"SequenceAsKey",
     "[a]: b",
     {"map #1 <?> parent #0 @0:0", "seq #2 <?> parent #1 @0:0",
      "scalar #3 <?> a parent #2 @0:1", "add #2 #3",
      "scalar #4 <?> b parent #1 @0:5", "pair #1 #2 #4"},
     "#1"},
    {"MapsInSequenceValueKeepPendingKey",
     "a:\n- {x: y}\n- z\nb: c",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:0",
      "seq #3 <?> parent #1 @1:0", "map #4 <?> parent #3 @1:2",
      "scalar #5 <?> x parent #4 @1:3", "scalar #6 <?> y parent #4 @1:6",
      "pair #4 #5 #6", "add #3 #4", "scalar #7 <?> z parent #3 @2:2",
      "add #3 #7", "pair #1 #2 #3", "scalar #8 <?> b parent #1 @3:0",
      "scalar #9 <?> c parent #1 @3:3", "pair #1 #8 #9"},
     "#1"},
    {"NullKeysAndValues",
     "? a\n: \n~: b",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:2",
      "null #3 parent #1 @2:0", "pair #1 #2 #3", "null #4 parent #1 @2:0",
      "scalar #5 <?> b parent #1 @2:3", "pair #1 #4 #5"},
     "#1"},
    {"AliasToScalar",
     "- &a x\n- *a",
     {"seq #1 <?> parent #0 @0:0", "scalar #2 <?> x parent #1 @0:2",
      "add #1 #2", "alias #3 -> #2 @1:2", "add #1 #3"},
     "#1"},
    {"AliasToNull",
     "[&n ~, *n]",
     {"seq #1 <?> parent #0 @0:0", "null #2 parent #1 @0:1", "add #1 #2",
      "alias #3 -> #2 @0:7", "add #1 #3"},
     "#1"},
    {"AliasToOpenSequence",
     "&s [*s]",
     {"seq #1 <?> parent #0 @0:0", "alias #2 -> #1 @0:4", "add #1 #2"},
     "#1"},
    {"AliasToOpenMapAsValue",
     "&m {k: *m}",
     {"map #1 <?> parent #0 @0:0", "scalar #2 <?> k parent #1 @0:4",
      "alias #3 -> #1 @0:7", "pair #1 #2 #3"},
     "#1"},
    {"AliasAsKey",
     "- &k a\n- {*k : v}",
     {"seq #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:2",
      "add #1 #2", "map #3 <?> parent #1 @1:2", "alias #4 -> #2 @1:3",
      "scalar #5 <?> v parent #3 @1:8", "pair #3 #4 #5", "add #1 #3"},
     "#1"},
    {"RedefinedAnchorResolvesLatest",
     "[&x a, &x b, *x]",
     {"seq #1 <?> parent #0 @0:0", "scalar #2 <?> a parent #1 @0:1",
      "add #1 #2", "scalar #3 <?> b parent #1 @0:7", "add #1 #3",
      "alias #4 -> #3 @0:13", "add #1 #4"},
     "#1"},
    {"TagsPassedThrough",
     "!!seq\n- !t x\n- 'q'\n- ! r\n- !m {}",
     {"seq #1 <tag:yaml.org,2002:seq> parent #0 @0:0",
      "scalar #2 <!t> x parent #1 @1:2", "add #1 #2",
      "scalar #3 <!> q parent #1 @2:2", "add #1 #3",
      "scalar #4 <!> r parent #1 @3:2", "add #1 #4",
      "map #5 <!m> parent #1 @4:2", "add #1 #5"},
     "#1"},
};

// Each case has its own parser and builder, so node numbers start at 1 in every row.
TEST(GraphBuilder, BuildsDocument) {
  for (const BuildCase& c : BuildCases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    YAML::Parser parser(in);
    RecordingBuilder builder;
    void* root = YAML::BuildGraphOfNextDocument(parser, builder);
    // Comparing the whole list checks order as well as content, and a missing or extra call fails
    // too.
    EXPECT_EQ(builder.calls, c.calls);
    EXPECT_EQ(builder.Name(root), c.root);
  }
}

// An empty stream, a lone comment and a lone end marker hold no document, so the result is null,
// unlike "--- ~", whose null is a real node with a call of its own.
TEST(GraphBuilder, NoDocumentGivesNullAndNoCalls) {
  for (const char* input : {"", "# nothing\n", "...\n"}) {
    SCOPED_TRACE(input);
    std::istringstream in(input);
    YAML::Parser parser(in);
    RecordingBuilder builder;
    EXPECT_EQ(YAML::BuildGraphOfNextDocument(parser, builder), nullptr);
    EXPECT_TRUE(builder.calls.empty());
  }
  // A parser that was never given a stream behaves like one at the end of its input.
  YAML::Parser empty;
  RecordingBuilder builder;
  EXPECT_EQ(YAML::BuildGraphOfNextDocument(empty, builder), nullptr);
  EXPECT_TRUE(builder.calls.empty());
}

// Each call delivers the next document and returns its root; anchor
// numbers start again in every document.
TEST(GraphBuilder, OneDocumentPerCall) {
  std::istringstream in("--- &a x\n--- &b [*b]\n");
  YAML::Parser parser(in);
  // One builder serves all the calls, so node numbers run on across documents although anchors do
  // not: the second root is #2, and *b must resolve to it and not to the x left from the first
  // document.
  RecordingBuilder builder;
  void* first = YAML::BuildGraphOfNextDocument(parser, builder);
  EXPECT_EQ(builder.Name(first), "#1");
  void* second = YAML::BuildGraphOfNextDocument(parser, builder);
  EXPECT_EQ(builder.Name(second), "#2");
  // The stream is used up here; the list compared below also shows that this call added nothing.
  EXPECT_EQ(YAML::BuildGraphOfNextDocument(parser, builder), nullptr);
  EXPECT_EQ(builder.calls,
            (Lines{"scalar #1 <?> x parent #0 @0:4",
                   "seq #2 <?> parent #0 @1:4", "alias #3 -> #2 @1:8",
                   "add #2 #3"}));
}

// The undefined alias stands at offset 6 of "- [a, *x]", and the error must reach the caller with
// that exact mark.
TEST(GraphBuilder, ParserErrorPassesThrough) {
  std::istringstream in("- [a, *x]");
  YAML::Parser parser(in);
  RecordingBuilder builder;
  YAML::Mark mark;
  mark.pos = 6;
  mark.line = 0;
  mark.column = 6;
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [&] { YAML::BuildGraphOfNextDocument(parser, builder); },
      "the referenced anchor is not defined", mark));
  // Calls made before the error stay recorded. The inner sequence #2 has received a but never
  // ended, so there is no "add #1 #2".
  EXPECT_EQ(builder.calls,
            (Lines{"seq #1 <?> parent #0 @0:0", "seq #2 <?> parent #1 @0:2",
                   "scalar #3 <?> a parent #2 @0:3", "add #2 #3"}));
}

// An exception of the caller's own type, thrown inside a builder call, must leave
// BuildGraphOfNextDocument with its type unchanged.
TEST(GraphBuilder, BuilderErrorPassesThrough) {
  std::istringstream in("[a, b, c]");
  YAML::Parser parser(in);
  RecordingBuilder builder;
  builder.refuse = "b";
  EXPECT_THROW(YAML::BuildGraphOfNextDocument(parser, builder),
               std::logic_error);
  // The list ends with a added to the sequence: b threw before it was recorded, and building
  // stopped there, so c was never offered to the builder.
  EXPECT_EQ(builder.calls,
            (Lines{"seq #1 <?> parent #0 @0:0",
                   "scalar #2 <?> a parent #1 @0:1", "add #1 #2"}));
}

}  // namespace
