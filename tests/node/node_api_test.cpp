// SPDX-License-Identifier: MIT
// The public Node handle: queries, lookups, assignment, appending, removal,
// iteration, and the pool sharing that keeps stored nodes alive.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <algorithm>
#include <vector>

#include "support/expect_error.h"
#include "support/expect_unmarked_error.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace {

using treeloom_test::ThrowsAt;
using treeloom_test::ThrowsUnmarked;
using YAML::Load;
using YAML::Node;
using YAML::NodeType;

// The whole message for an element used as the wrong shape, and the first part of the message for
// a missing key, where the key and the place of the lookup follow it.
constexpr char InvalidNodeMessage[] =
    "invalid node; this may result from using a map iterator as a sequence "
    "iterator, or vice-versa";

// The scalar texts of a sequence's entries, in iteration order.
std::vector<std::string> EntryTexts(const Node& sequence) {
  // Scalar() gives an empty text for a defined entry that is not a scalar, so a nested sequence
  // shows up as "" and does not throw.
  std::vector<std::string> texts;
  for (const auto& entry : sequence) texts.push_back(entry.Scalar());
  return texts;
}

// The scalar texts of a map's keys, in iteration order.
std::vector<std::string> KeyTexts(const Node& map) {
  // Goes through the iterator and it->first, while EntryTexts uses range-for on the entries
  // themselves. Pairs whose value is still unassigned are not visited, so they do not appear here.
  std::vector<std::string> texts;
  for (auto it = map.begin(); it != map.end(); ++it)
    texts.push_back(it->first.Scalar());
  return texts;
}

using Texts = std::vector<std::string>;

// An explicit conversion still works in if, in ! and in EXPECT_FALSE, but keeps a Node from
// turning into a number or bool by accident.
TEST(NodeApi, QueriesReportEachKind) {
  static_assert(!std::is_convertible<Node, bool>::value,
                "operator bool must be explicit");
  struct Case {
    const char* name;
    Node node;
    NodeType::value type;
    bool defined;
    std::string scalar;
    std::size_t size;
  };
  // A default handle and a new null both read as a defined null, and an undefined node is the one
  // kind here that is not defined. ScalarNode("~") stays a scalar, while loading the same text
  // gives a null. A scalar has size 0 whatever its text.
  const Case cases[] = {
      {"default handle", Node(), NodeType::Null, true, "", 0},
      {"new undefined", Node(NodeType::Undefined), NodeType::Undefined, false,
       "", 0},
      {"new null", Node(NodeType::Null), NodeType::Null, true, "", 0},
      {"new scalar", Node("text"), NodeType::Scalar, true, "text", 0},
      {"new empty scalar", Node(std::string()), NodeType::Scalar, true, "", 0},
      {"scalar node of tilde", Node::ScalarNode("~"), NodeType::Scalar, true,
       "~", 0},
      {"new sequence", Node(NodeType::Sequence), NodeType::Sequence, true, "",
       0},
      {"new map", Node(NodeType::Map), NodeType::Map, true, "", 0},
      {"loaded sequence", Load("[a, b, c]"), NodeType::Sequence, true, "", 3},
      {"loaded map", Load("{a: 1, b: 2}"), NodeType::Map, true, "", 2},
      {"loaded null", Load("~"), NodeType::Null, true, "", 0},
      {"loaded plain scalar", Load("plain"), NodeType::Scalar, true, "plain",
       0},
      {"loaded empty quoted", Load("''"), NodeType::Scalar, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node.Type(), c.type);
    EXPECT_EQ(c.node.IsDefined(), c.defined);
    EXPECT_EQ(static_cast<bool>(c.node), c.defined);
    EXPECT_EQ(!c.node, !c.defined);
    EXPECT_EQ(c.node.IsNull(), c.type == NodeType::Null);
    EXPECT_EQ(c.node.IsScalar(), c.type == NodeType::Scalar);
    EXPECT_EQ(c.node.IsSequence(), c.type == NodeType::Sequence);
    EXPECT_EQ(c.node.IsMap(), c.type == NodeType::Map);
    // On a defined node of another kind Scalar() gives an empty text; on an undefined one it
    // throws. size() does not throw in either case.
    if (c.defined)
      EXPECT_EQ(c.node.Scalar(), c.scalar);
    else
      EXPECT_THROW((void)c.node.Scalar(), YAML::InvalidNode);
    EXPECT_EQ(c.node.size(), c.size);
  }
}

// The handle of a missing key, from a const lookup or a changing one,
// answers every query as an undefined node does; only reading its value
// throws, naming the key and the map it was looked up in.
TEST(NodeApi, MissingKeyReadsAsUndefinedConstOrNot) {
  // The same text is loaded twice, once const and once not, so that the two overloads of
  // operator[] can be compared on separate graphs.
  const Node doc = Load("a: 1\nlist: [x]\n");
  Node changing = Load("a: 1\nlist: [x]\n");
  const std::string notFound = std::string(InvalidNodeMessage) +
                               ": key \"b\" not found in the map at line 1, "
                               "column 1";
  struct Case {
    const char* name;
    Node missing;
    std::string message;
  };
  // Filling the table already performs the lookups, so "changing" holds its pending entries from
  // here on. In the deeper lookup the message names "b", the first key that was missing, and not
  // "c" or 0, which were asked for later.
  const Case cases[] = {
      {"const lookup", doc["b"], notFound},
      {"changing lookup", changing["b"], notFound},
      {"deeper const lookup", doc["b"]["c"][0], notFound},
      {"const index past the end", doc["list"][1],
       std::string(InvalidNodeMessage) +
           ": index 1 not found in the sequence at line 2, column 7"},
      {"changing index past the end", changing["list"][1],
       std::string(InvalidNodeMessage) +
           ": index 1 not found in the sequence at line 2, column 7"},
      {"lookup in a scalar", doc["a"]["k"],
       std::string(InvalidNodeMessage) +
           ": key \"k\" not found in the scalar at line 1, column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The const reference makes m["deeper"] below a const lookup, which leaves the graph alone.
    const Node& m = c.missing;
    EXPECT_FALSE(m.IsDefined());
    EXPECT_FALSE(m);
    EXPECT_EQ(m.Type(), NodeType::Undefined);
    EXPECT_FALSE(m.IsNull());
    EXPECT_FALSE(m.IsScalar());
    EXPECT_FALSE(m.IsSequence());
    EXPECT_FALSE(m.IsMap());
    EXPECT_TRUE(m.Mark().IsNull());
    EXPECT_EQ(m.Tag(), "");
    EXPECT_EQ(m.size(), 0u);
    EXPECT_TRUE(m.begin() == m.end());
    // The body must not run; if an entry did turn up, the failure is recorded from inside the
    // loop.
    for (const auto& entry : m) ADD_FAILURE() << "iterated " << entry.Tag();
    EXPECT_FALSE(m.is(doc));
    EXPECT_FALSE(m["deeper"].IsDefined());
    // A missing handle can itself be used as a key: it matches nothing and does not throw.
    EXPECT_FALSE(doc[m].IsDefined());
    // A fallback, std::optional and Node each have a way to express "nothing there", so these
    // conversions return. The plain as<int>() and as<std::string>() further down have none and
    // throw.
    EXPECT_EQ(m.as<int>(7), 7);
    EXPECT_FALSE(m.as<std::optional<int>>().has_value());
    EXPECT_FALSE(m.as<Node>().IsDefined());
    EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>([&] { (void)m.Scalar(); },
                                                  c.message));
    EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>([&] { (void)m.as<int>(); },
                                                  c.message));
    EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(
        [&] { (void)m.as<std::string>(); }, c.message));
  }
  // Through a const reference, as a function taking const Node& sees it.
  const std::function<std::size_t(const Node&)> count = [](const Node& cfg) {
    std::size_t n = 0;
    // Adds one per entry on top of its size, so that even an empty entry would make the result
    // differ from 0.
    for (const auto& w : cfg["workers"]) n += w.size() + 1;
    return n + cfg["workers"].size();
  };
  EXPECT_EQ(count(doc), 0u);
  EXPECT_EQ(count(changing), 0u);
  // Neither lookup left anything behind that counts.
  EXPECT_EQ(changing.size(), 2u);
  EXPECT_EQ(changing["list"].size(), 1u);
}

// What can be done with a const lookup's missing key: nothing can be
// written through it, since it names no node; removing from it removes
// nothing.
TEST(NodeApi, WritingThroughAConstMissingKeyThrows) {
  const Node doc = Load("{a: 1}");
  // The handle itself is not const, so the writes below compile. What they run into is that a
  // const lookup which found nothing gives no node to write to.
  Node missing = doc["b"];
  const std::string message =
      std::string(InvalidNodeMessage) +
      ": key \"b\" not found in the map at line 1, column 1";
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  // A missing handle fails on either side: as the target of a write, and as the value that is
  // assigned or appended. Each write throws the message of the original lookup, even the one that
  // goes through a further key "k".
  const Case cases[] = {
      {"value assignment", [&] { missing = 1; }},
      {"node assignment", [&] { missing = Node("x"); }},
      {"as the assigned node", [&] { Node("x") = missing; }},
      {"push_back", [&] { missing.push_back(1); }},
      {"push_back of it", [&] { Node seq; seq.push_back(missing); }},
      {"force_insert", [&] { missing.force_insert("k", 1); }},
      {"assigning to a key of it", [&] { missing["k"] = 1; }},
      {"SetTag", [&] { missing.SetTag("!t"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(c.write, message));
  }
  // Removal has nothing to store, so it returns false where the writes throw.
  EXPECT_FALSE(missing.remove("k"));
  EXPECT_EQ(doc.size(), 1u);
}

TEST(NodeApi, LoadedNodesCarryTheirMarks) {
  const Node doc = Load("a: 1\nb:\n  - x\n  - [y, z]\n");
  struct Case {
    const char* name;
    Node node;
    int pos;
    int line;
    int column;
  };
  // A block sequence is marked at its first dash and a flow sequence at its bracket. The root map
  // shares its mark with its first key.
  const Case cases[] = {
      {"root map", doc, 0, 0, 0},
      {"scalar value", doc["a"], 3, 0, 3},
      {"block sequence", doc["b"], 10, 2, 2},
      {"block entry", doc["b"][0], 12, 2, 4},
      {"flow sequence", doc["b"][1], 18, 3, 4},
      {"flow entry", doc["b"][1][1], 22, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YAML::Mark mark = c.node.Mark();
    EXPECT_EQ(mark.pos, c.pos);
    EXPECT_EQ(mark.line, c.line);
    EXPECT_EQ(mark.column, c.column);
  }
  // Nodes built in code come from no text, so their mark is null.
  EXPECT_TRUE(Node("x").Mark().IsNull());
  EXPECT_TRUE(Node().Mark().IsNull());
}

TEST(NodeApi, TagAndStyleReadAsLoadedAndCanBeSet) {
  // The "!!" shorthand is expanded on loading, so Tag() gives the full form, while a tag with a
  // single "!" stays as written.
  const Node doc = Load("!thing {a: [1], b: !!str 2}");
  EXPECT_EQ(doc.Tag(), "!thing");
  EXPECT_EQ(doc.Style(), YAML::EmitterStyle::Flow);
  EXPECT_EQ(doc["a"].Style(), YAML::EmitterStyle::Flow);
  EXPECT_EQ(doc["b"].Tag(), "tag:yaml.org,2002:str");
  EXPECT_EQ(Load("- 1").Style(), YAML::EmitterStyle::Block);
  EXPECT_EQ(Load("k: v").Style(), YAML::EmitterStyle::Block);

  // Two handles to one node: tag and style belong to the node, so setting them through one handle
  // shows through the other. The scalar's text is left as it was.
  Node scalar("x");
  const Node sameNode = scalar;
  EXPECT_EQ(scalar.Tag(), "");
  EXPECT_EQ(scalar.Style(), YAML::EmitterStyle::Default);
  scalar.SetTag("!mine");
  scalar.SetStyle(YAML::EmitterStyle::Flow);
  EXPECT_EQ(sameNode.Tag(), "!mine");
  EXPECT_EQ(sameNode.Style(), YAML::EmitterStyle::Flow);
  EXPECT_EQ(sameNode.Scalar(), "x");

  // A handle that names no node gets one, a defined null.
  Node empty;
  // Setting a tag on a default handle makes it name a real node, whose tag can then be read back;
  // it still reads as null.
  empty.SetTag("!t");
  EXPECT_EQ(empty.Tag(), "!t");
  EXPECT_TRUE(empty.IsNull());
}

TEST(NodeApi, ConstLookupNeverChangesTheGraph) {
  // Both handles are const, so each lookup below takes the const overload. They miss with a
  // literal, a std::string, an integer and a Node as key, and on a map, a scalar and a sequence.
  const Node doc = Load("{a: 1, b: [x], 3: three}");
  const Node sequence = doc["b"];
  EXPECT_FALSE(doc["zz"]);
  EXPECT_FALSE(doc[std::string("q")]);
  EXPECT_FALSE(doc[5]);
  EXPECT_FALSE(doc[Node("r")]);
  EXPECT_FALSE(doc["a"]["deeper"]);
  EXPECT_FALSE(sequence[7]);
  // A text key on a sequence finds nothing and does not turn the sequence into a map, as the
  // IsSequence() check below confirms.
  EXPECT_FALSE(sequence["key"]);
  EXPECT_EQ(doc.size(), 3u);
  EXPECT_EQ(KeyTexts(doc), (Texts{"a", "b", "3"}));
  EXPECT_TRUE(sequence.IsSequence());
  EXPECT_EQ(EntryTexts(sequence), (Texts{"x"}));
  EXPECT_EQ(doc["a"].Scalar(), "1");

  // Not a map at all: no exception, and the scalar stays a scalar.
  const Node scalar = Load("text");
  EXPECT_FALSE(scalar["k"]);
  EXPECT_FALSE(Node()["k"]);
  EXPECT_TRUE(scalar.IsScalar());
  EXPECT_EQ(scalar.Scalar(), "text");
}

// A number or a bool used as a key is compared by its text: 2 looks for "2", 1.5 for "1.5" and
// true for "true". The key written 02 has a different text and is reached through "02".
TEST(NodeApi, KeysMatchByContent) {
  const Node doc =
      Load("{a: letter, 2: two, 1.5: fraction, true: yes, 02: padded}");
  const std::string a = "a";
  struct Case {
    const char* name;
    Node found;
    std::string value;
  };
  const Case cases[] = {
      {"string literal", doc["a"], "letter"},
      {"std::string", doc[a], "letter"},
      {"another node of the same text", doc[Node("a")], "letter"},
      {"int", doc[2], "two"},
      {"long long", doc[2LL], "two"},
      {"unsigned", doc[2u], "two"},
      {"double", doc[1.5], "fraction"},
      {"bool", doc[true], "yes"},
      {"text of the padded key", doc["02"], "padded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT, since Scalar() on a missing entry would throw and hide which case failed.
    ASSERT_TRUE(c.found.IsDefined());
    EXPECT_EQ(c.found.Scalar(), c.value);
  }
  // Content means the exact text.
  EXPECT_FALSE(doc["A"]);
  EXPECT_FALSE(doc["a "]);
  EXPECT_FALSE(doc[3]);

  // A key that is not a scalar matches only the very same node.
  Node map(NodeType::Map);
  // The key is a sequence holding 1, and the lookalike has equal content but is another node. Only
  // the handle to the stored key finds the pair.
  Node key(NodeType::Sequence);
  key.push_back(1);
  map.force_insert(key, "by identity");
  Node lookalike(NodeType::Sequence);
  lookalike.push_back(1);
  const Node& constMap = map;
  EXPECT_EQ(constMap[key].Scalar(), "by identity");
  EXPECT_FALSE(constMap[lookalike]);
  // A lookup that may change the map finds the same pair by identity, so it adds no second one and
  // the size stays 1.
  EXPECT_EQ(map[key].Scalar(), "by identity");
  EXPECT_EQ(map.size(), 1u);
}

// An index outside the sequence gives an undefined entry and no exception. A negative index does
// not count from the end.
TEST(NodeApi, IntegerIndexesIntoSequences) {
  const Node seq = Load("[a, b, c]");
  struct Case {
    const char* name;
    Node entry;
    bool defined;
    // Read for the defined entries alone; the other rows leave it empty.
    std::string text;
  };
  const Case cases[] = {
      {"first", seq[0], true, "a"},
      {"last", seq[2], true, "c"},
      {"size_t", seq[std::size_t{1}], true, "b"},
      {"long", seq[1L], true, "b"},
      {"one past the end", seq[3], false, ""},
      {"far past the end", seq[100], false, ""},
      {"negative", seq[-1], false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.entry.IsDefined(), c.defined);
    if (c.defined) {
      EXPECT_EQ(c.entry.Scalar(), c.text);
    }
  }
  EXPECT_EQ(seq.size(), 3u);

  Node changing = Load("[a, b]");
  // Index 0 exists, so the assignment replaces the content of that entry and the length stays 2.
  changing[0] = "z";
  EXPECT_EQ(EntryTexts(changing), (Texts{"z", "b"}));
}

TEST(NodeApi, ChangingIndexOnePastTheEndAppendsOnAssignment) {
  Node seq = Load("[a, b]");
  // On a handle that is not const, index 2 of a two-entry sequence sets up a slot that takes its
  // place in the sequence once it is assigned. Until then it is undefined and the size stays 2.
  Node added = seq[2];
  EXPECT_FALSE(added.IsDefined());
  EXPECT_EQ(seq.size(), 2u);
  added = "c";
  EXPECT_TRUE(seq.IsSequence());
  EXPECT_EQ(seq.size(), 3u);
  EXPECT_EQ(EntryTexts(seq), (Texts{"a", "b", "c"}));
  // The handle taken before the assignment names the stored entry, so later writes through either
  // one reach the same node.
  EXPECT_TRUE(seq[2].is(added));
}

// An unassigned slot one past the end holds back what follows it: size()
// and iteration stop there until it is assigned.
TEST(NodeApi, UnassignedAppendedEntryIsNeitherCountedNorIterated) {
  Node seq = Load("[a, b]");
  // Index 2 is one past the end, so this reserves the slot. The "d" pushed afterwards goes behind
  // it, to index 3.
  Node slot = seq[2];
  EXPECT_EQ(seq.size(), 2u);
  EXPECT_EQ(EntryTexts(seq), (Texts{"a", "b"}));
  // The fallback would come back if the conversion tripped over the undefined slot. Getting {a, b}
  // shows that converting stops where iteration does.
  EXPECT_EQ(seq.as<Texts>(Texts{"refused"}), (Texts{"a", "b"}));
  seq.push_back("d");
  EXPECT_EQ(seq.size(), 2u);
  EXPECT_EQ(EntryTexts(seq), (Texts{"a", "b"}));
  // Filling the slot releases what waited behind it: the size goes from 2 straight to 4, with "d"
  // after "c".
  slot = "c";
  EXPECT_EQ(seq.size(), 4u);
  EXPECT_EQ(seq.as<Texts>(Texts{"refused"}), (Texts{"a", "b", "c", "d"}));
}

TEST(NodeApi, ChangingLookupAddsAPendingPairUntilAssigned) {
  Node map = Load("{a: 1}");
  // Keep this handle to finish the pair: the map already holds the key, but the pair counts from
  // the moment its value is assigned.
  Node value = map["b"];
  EXPECT_FALSE(value.IsDefined());
  EXPECT_EQ(value.Type(), NodeType::Undefined);  // a valid handle
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(KeyTexts(map), (Texts{"a"}));
  // Looking the key up again does not count either. After the assignment "b" is listed once, so
  // two lookups have not led to two pairs.
  EXPECT_FALSE(map["b"].IsDefined());
  EXPECT_EQ(map.size(), 1u);

  value = 2;
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(KeyTexts(map), (Texts{"a", "b"}));
  EXPECT_EQ(map["b"].as<int>(), 2);

  // A pending pair that is removed is never counted.
  (void)map["c"];
  // remove() reports true because the pending pair was there to take out. The size stays at 2,
  // since that pair had not been added to it.
  EXPECT_TRUE(map.remove("c"));
  EXPECT_EQ(map.size(), 2u);
}

// Neither of the two levels is assigned, so neither counts. The same holds when the probe starts
// from a handle that names no node yet.
TEST(NodeApi, NestedChangingLookupWithoutAssignmentAddsNothing) {
  struct Case {
    const char* name;
    Node start;
    Texts keys;
  };
  const Case cases[] = {
      {"default handle", Node(), {}},
      {"loaded map", Load("{a: 1}"), {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node root = c.start;
    // The usual way to probe a setting, on a handle that is not const.
    EXPECT_FALSE(root["server"]["port"]);
    EXPECT_EQ(root.size(), c.keys.size());
    EXPECT_EQ(KeyTexts(root), c.keys);
  }
}

// The assignment reaches the innermost node, and being defined then spreads outwards: "y" makes
// "x" a map with one pair, and that makes the root a map with one pair. The three ways of
// assigning have to agree on this.
TEST(NodeApi, AssigningIntoNestedMissingKeysDefinesEveryLevel) {
  struct Case {
    const char* name;
    std::function<void(Node&)> assign;
  };
  const Case cases[] = {
      {"value", [](Node& root) { root["x"]["y"] = "v"; }},
      {"node", [](Node& root) { root["x"]["y"] = Node("v"); }},
      {"loaded node", [](Node& root) { root["x"]["y"] = Load("v"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool startUndefined : {false, true}) {
      SCOPED_TRACE(startUndefined ? "undefined root" : "default root");
      // An undefined root and a default handle start out different, since IsDefined() is false for
      // the first and true for the second, but they end up the same.
      Node root = startUndefined ? Node(NodeType::Undefined) : Node();
      c.assign(root);
      EXPECT_TRUE(root.IsDefined());
      EXPECT_TRUE(root.IsMap());
      EXPECT_EQ(root.size(), 1u);
      EXPECT_EQ(KeyTexts(root), (Texts{"x"}));
      EXPECT_TRUE(root["x"].IsDefined());
      EXPECT_EQ(root["x"].size(), 1u);
      // The empty fallback turns a value that went missing into a failed comparison instead of an
      // exception.
      EXPECT_EQ(root["x"]["y"].as<std::string>(""), "v");
    }
  }
}

TEST(NodeApi, ChangingLookupOnAScalarThrowsBadSubscript) {
  // A const lookup on a scalar quietly finds nothing, but one that may add a key would have to
  // turn the scalar into a map, and it refuses. force_insert fails in the same way, and the text
  // stays as it was.
  Node scalar("x");
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadSubscript>(
      [&] { (void)scalar["k"]; }, "operator[] call on a scalar"));
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadSubscript>(
      [&] { scalar.force_insert("k", "v"); }, "operator[] call on a scalar"));
  EXPECT_TRUE(scalar.IsScalar());
  EXPECT_EQ(scalar.Scalar(), "x");
}

TEST(NodeApi, PushBackAppendsAndTurnsEmptyNodesIntoSequences) {
  struct Case {
    const char* name;
    Node start;
    Texts before;
  };
  // Null, undefined and default nodes have no content to lose, so the first push_back can make
  // each of them a sequence. The "before" column lists the entries already there, which have to
  // stay in front.
  const Case cases[] = {
      {"default handle", Node(), {}},
      {"null", Node(NodeType::Null), {}},
      {"undefined", Node(NodeType::Undefined), {}},
      {"empty sequence", Node(NodeType::Sequence), {}},
      {"loaded sequence", Load("[a]"), {"a"}},
      {"loaded null", Load("~"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node = c.start;
    node.push_back(5);
    node.push_back("x");
    node.push_back(std::string("y"));
    node.push_back(Node("z"));
    // Each value is compared as text, so the integer 5 is expected as "5". The "[a]" row ends as
    // a, 5, x, y, z.
    Texts expected = c.before;
    expected.insert(expected.end(), {"5", "x", "y", "z"});
    EXPECT_TRUE(node.IsDefined());
    EXPECT_TRUE(node.IsSequence());
    EXPECT_EQ(node.size(), expected.size());
    EXPECT_EQ(EntryTexts(node), expected);
  }

  // The entry is the node itself, not a copy.
  Node seq(NodeType::Sequence);
  // The handle is kept and assigned after the push, which would not reach a copy.
  Node entry("before");
  seq.push_back(entry);
  entry = "after";
  EXPECT_EQ(seq[0].Scalar(), "after");
  EXPECT_TRUE(seq[0].is(entry));
}

// Scalars and maps are refused because appending would have to discard what they are. Type and
// size are checked after the throw to show that the failed call changed nothing, even for an empty
// map.
TEST(NodeApi, PushBackOnAScalarOrAMapThrowsBadPushback) {
  struct Case {
    const char* name;
    Node node;
    NodeType::value type;
    std::size_t size;
  };
  const Case cases[] = {
      {"new scalar", Node("x"), NodeType::Scalar, 0},
      {"loaded scalar", Load("x"), NodeType::Scalar, 0},
      {"new map", Node(NodeType::Map), NodeType::Map, 0},
      {"loaded map", Load("{a: 1}"), NodeType::Map, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node = c.node;
    EXPECT_TRUE(ThrowsUnmarked<YAML::BadPushback>(
        [&] { node.push_back(1); }, "appending to a non-sequence"));
    EXPECT_EQ(node.Type(), c.type);
    EXPECT_EQ(node.size(), c.size);
  }
  EXPECT_EQ(Load("x").Scalar(), "x");
  // The lookup in a const document gives a handle without a node, and appending it throws the
  // lookup's own message. The sequence is still empty afterwards, so no half-made entry stays
  // behind.
  const Node doc = Load("{}");
  Node seq(NodeType::Sequence);
  EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(
      [&] { seq.push_back(doc["missing"]); },
      std::string(InvalidNodeMessage) +
          ": key \"missing\" not found in the map at line 1, column 1"));
  EXPECT_EQ(seq.size(), 0u);
}

// The cases share one map and run in order, so each row's keys are what is left after all rows so
// far. Reordering or dropping a row changes what the later ones expect.
TEST(NodeApi, RemoveTakesOutTheFirstMatchingPair) {
  Node map = Load("{a: 1, b: 2, 3: c, d: 4}");
  struct Case {
    const char* name;
    std::function<bool()> remove;
    bool removed;
    Texts keys;
  };
  // The keys start as a, b, 3, d. Removing "a" leaves b, 3, d; "zz" matches nothing; 3 leaves b,
  // d; the node key "b" leaves d; and the second "b" finds nothing and returns false.
  const Case cases[] = {
      {"string literal",
       [&] { return map.remove("a"); },
       true,
       {"b", "3", "d"}},
      {"missing key",
       [&] { return map.remove(std::string("zz")); },
       false,
       {"b", "3", "d"}},
      {"int key", [&] { return map.remove(3); }, true, {"b", "d"}},
      {"node key", [&] { return map.remove(Node("b")); }, true, {"d"}},
      {"again", [&] { return map.remove("b"); }, false, {"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.remove(), c.removed);
    EXPECT_EQ(KeyTexts(map), c.keys);
    EXPECT_EQ(map.size(), c.keys.size());
  }

  // With two pairs under "k", one call takes out the first, whose value is 1. The pair with the
  // value 2 remains and is what a lookup then finds.
  Node duplicates(NodeType::Map);
  duplicates.force_insert("k", 1);
  duplicates.force_insert("k", 2);
  EXPECT_TRUE(duplicates.remove("k"));
  EXPECT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates["k"].as<int>(), 2);

  // A sequence removes by index only (RemoveByIndexOnASequence).
  Node seq = Load("[a, b]");
  // A text that equals an entry is still no match in a sequence, and a scalar has nothing to
  // remove; both return false without throwing.
  EXPECT_FALSE(seq.remove("a"));
  EXPECT_EQ(EntryTexts(seq), (Texts{"a", "b"}));
  Node scalar("a");
  EXPECT_FALSE(scalar.remove("a"));
  EXPECT_EQ(scalar.Scalar(), "a");
}

// force_insert adds a pair without looking for an existing one, and it turns a default handle into
// a map. Iteration shows both pairs in insertion order, while a lookup stops at the first, whose
// value is 1.
TEST(NodeApi, ForceInsertKeepsDuplicateKeys) {
  Node map;
  map.force_insert("k", 1);
  map.force_insert("k", 2);
  map.force_insert(3, "three");
  EXPECT_TRUE(map.IsMap());
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(KeyTexts(map), (Texts{"k", "k", "3"}));
  std::vector<int> values;
  for (const auto& pair : map)
    if (pair.first.Scalar() == "k") values.push_back(pair.second.as<int>());
  EXPECT_EQ(values, (std::vector<int>{1, 2}));
  EXPECT_EQ(map["k"].as<int>(), 1);
  EXPECT_EQ(map[3].Scalar(), "three");
}

// reset() points the handle at another node and leaves the graph alone, unlike node assignment,
// which also changes what the old node's other handles see. After the reset to "b", writing 5
// reaches "b" while "a" stays 1.
TEST(NodeApi, ResetRebindsTheHandleOnly) {
  Node doc = Load("{a: 1, b: 2}");
  Node handle = doc["a"];
  handle.reset(doc["b"]);
  EXPECT_TRUE(handle.is(doc["b"]));
  EXPECT_EQ(doc["a"].as<int>(), 1);
  handle = 5;
  EXPECT_EQ(doc["b"].as<int>(), 5);
  EXPECT_EQ(doc["a"].as<int>(), 1);

  // Without an argument the handle goes back to the default state, a defined null, and the node it
  // named keeps its value.
  handle.reset();
  EXPECT_TRUE(handle.IsNull());
  EXPECT_TRUE(handle.IsDefined());
  EXPECT_EQ(doc["b"].as<int>(), 5);
  EXPECT_EQ(doc.size(), 2u);

  const Node& constDoc = doc;
  // The const lookup adds no key. Unlike assignment, reset() takes over a missing handle without
  // throwing, and the handle is undefined afterwards.
  handle.reset(constDoc["missing"]);
  EXPECT_FALSE(handle.IsDefined());
  EXPECT_EQ(handle.Type(), NodeType::Undefined);
  EXPECT_EQ(doc.size(), 2u);
}

// An alias is the same node as its anchor, so "a" and "b" are identical, while "c" with equal
// content is not. Default handles are the same as each other but differ from a null that is a real
// node.
TEST(NodeApi, IsComparesIdentityNotContent) {
  const Node doc = Load("{a: &shared [1], b: *shared, c: [1]}");
  const Node a = doc["a"];
  const Node copy = a;
  struct Case {
    const char* name;
    Node left;
    Node right;
    bool same;
  };
  const Case cases[] = {
      {"copy", a, copy, true},
      {"two lookups", doc["a"], doc["a"], true},
      {"alias", doc["a"], doc["b"], true},
      {"equal content", doc["a"], doc["c"], false},
      {"equal scalars", Node("x"), Node("x"), false},
      {"two default handles", Node(), Node(), true},
      {"default and a node", Node(), Node(NodeType::Null), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked from both sides, and == and != have to agree with is(): they compare identity and
    // not content.
    EXPECT_EQ(c.left.is(c.right), c.same);
    EXPECT_EQ(c.right.is(c.left), c.same);
    EXPECT_EQ(c.left == c.right, c.same);
    EXPECT_EQ(c.left != c.right, !c.same);
  }
}

TEST(NodeApi, ValueAssignmentIsSeenThroughEveryHandle) {
  // "b" is an alias of "a", so a write through the handle has to show in four views: the handle,
  // its copy and both map entries. "c" stands apart and must stay 3.
  Node doc = Load("{a: &x 1, b: *x, c: 3}");
  Node handle = doc["a"];
  const Node copy = handle;
  struct Case {
    const char* name;
    std::function<void()> assign;
    NodeType::value type;
    Texts content;  // the scalar, or the entries of a sequence
  };
  // The cases run in order on one node, which changes from scalar to sequence to null and back to
  // a scalar. No content of an earlier kind may survive a change of kind.
  const Case cases[] = {
      {"string literal", [&] { handle = "text"; }, NodeType::Scalar, {"text"}},
      {"std::string",
       [&] { handle = std::string("s"); },
       NodeType::Scalar,
       {"s"}},
      {"int", [&] { handle = 42; }, NodeType::Scalar, {"42"}},
      {"bool", [&] { handle = true; }, NodeType::Scalar, {"true"}},
      {"vector",
       [&] {
         handle = std::vector<int>{1, 2};
       },
       NodeType::Sequence,
       {"1", "2"}},
      {"null", [&] { handle = YAML::Null; }, NodeType::Null, {}},
      {"back to a scalar", [&] { handle = 'q'; }, NodeType::Scalar, {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.assign();
    // The null case has no content to compare, so for that row the type check is the whole test.
    for (const Node& view : {handle, copy, doc["a"], doc["b"]}) {
      EXPECT_EQ(view.Type(), c.type);
      if (c.type == NodeType::Scalar) {
        EXPECT_EQ(Texts{view.Scalar()}, c.content);
      } else if (c.type == NodeType::Sequence) {
        EXPECT_EQ(EntryTexts(view), c.content);
      }
    }
    EXPECT_EQ(doc["c"].Scalar(), "3");
    EXPECT_EQ(doc.size(), 3u);
  }
  // Identity is kept: the handles still name one node.
  EXPECT_TRUE(handle.is(doc["b"]));
}

// Assigning one node to another makes them one. After a = doc["b"] the map's own "a" entry and the
// earlier copy name the node of "b" as well, so writing 3 to "b" later shows through all of them.
TEST(NodeApi, NodeAssignmentMakesTheSameNode) {
  Node doc = Load("{a: 1, b: 2}");
  Node a = doc["a"];
  const Node aCopy = a;
  a = doc["b"];
  EXPECT_TRUE(a.is(doc["b"]));
  EXPECT_TRUE(doc["a"].is(doc["b"]));
  EXPECT_TRUE(aCopy.is(doc["b"]));
  EXPECT_EQ(doc["a"].as<int>(), 2);

  doc["b"] = 3;
  EXPECT_EQ(doc["a"].as<int>(), 3);
  EXPECT_EQ(aCopy.as<int>(), 3);
  EXPECT_EQ(doc.size(), 2u);

  // A default handle just takes the node; nothing else changes.
  Node empty;
  empty = doc["a"];
  EXPECT_TRUE(empty.is(doc["a"]));
  Node& same = a;
  a = same;  // self-assignment changes nothing
  EXPECT_EQ(doc["a"].as<int>(), 3);
}

// Each way of storing a node from another document must keep that node's memory alive through the
// target, together with whatever it refers to.
TEST(NodeApi, StoredNodesOutliveTheirDocument) {
  struct Case {
    const char* name;
    std::function<void(Node& target, const Node& source)> store;
    // Finds the stored sequence again through the target alone, with no help from the source.
    std::function<Node(const Node& target)> stored;
  };
  // The last two rows also take the key from the source. It has the text "k", so the target finds
  // the pair by that text after the source handle is gone.
  const Case cases[] = {
      {"node assignment to a new key",
       [](Node& t, const Node& s) { t["x"] = s["list"]; },
       [](const Node& t) { return t["x"]; }},
      {"node assignment to an existing key",
       [](Node& t, const Node& s) {
         Node existing = t["keep"];
         existing = s["list"];
       },
       [](const Node& t) { return t["keep"]; }},
      {"value assignment",
       [](Node& t, const Node& s) {
         t["keep"] = std::vector<Node>{s["list"][0], s["list"][1]};
       },
       [](const Node& t) { return t["keep"]; }},
      {"push_back",
       [](Node& t, const Node& s) { t["seq"].push_back(s["list"]); },
       [](const Node& t) { return t["seq"][0]; }},
      {"force_insert of key and value",
       [](Node& t, const Node& s) { t.force_insert(s["key"], s["list"]); },
       [](const Node& t) { return t["k"]; }},
      {"lookup with a key of the source",
       [](Node& t, const Node& s) { t[s["key"]] = s["list"]; },
       [](const Node& t) { return t["k"]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node target = Load("{keep: 0}");
    {
      // The source handle ends with this block, before anything stored is read. From then on the
      // target is what keeps the nodes alive.
      const Node source = Load("{list: [1, [2, 3]], key: k}");
      c.store(target, source);
    }
    const Node stored = c.stored(target);
    ASSERT_TRUE(stored.IsDefined());
    ASSERT_TRUE(stored.IsSequence());
    EXPECT_EQ(stored[0].Scalar(), "1");
    // Looks one level deeper, because the nested [2, 3] has to survive along with the entry that
    // was stored.
    EXPECT_EQ(EntryTexts(stored[1]), (Texts{"2", "3"}));
    // Reads every key as well, since a key from the source depends on the same sharing as the
    // values.
    for (const auto& pair : target) EXPECT_TRUE(pair.first.IsScalar());
  }

  // Every document of a multi-document load has a pool of its own.
  Node kept;
  {
    // The vector and the handle "second" both end with the block. "kept" holds the second
    // document, which in turn needs a node of the first.
    std::vector<Node> docs = YAML::LoadAll("a: [x]\n---\nb: y\n");
    ASSERT_EQ(docs.size(), 2u);
    Node second = docs[1];
    second["from first"] = docs[0]["a"];
    kept = second;
  }
  EXPECT_EQ(EntryTexts(kept["from first"]), (Texts{"x"}));
  EXPECT_EQ(kept["b"].Scalar(), "y");
}

TEST(NodeApi, RangeForVisitsSequenceEntries) {
  Node seq = Load("[a, b, c]");
  Texts visited;
  for (auto entry : seq) visited.push_back(entry.as<std::string>());
  EXPECT_EQ(visited, (Texts{"a", "b", "c"}));
  const Node& constSeq = seq;
  // Three steps from begin to end, also through a const handle.
  EXPECT_EQ(std::distance(constSeq.begin(), constSeq.end()), 3);
  EXPECT_EQ(EntryTexts(constSeq), (Texts{"a", "b", "c"}));

  // Entries are handles into the graph.
  for (const auto& entry : seq) {
    // The loop variable is const, so a copy of the handle is made to write with. The copy names
    // the same entry, and the sequence sees the change.
    Node writable = entry;
    writable = writable.Scalar() + "!";
  }
  EXPECT_EQ(EntryTexts(seq), (Texts{"a!", "b!", "c!"}));

  // Scalars and nulls can be iterated too: begin equals end, so a loop over them runs zero times
  // and needs no check of the type first.
  for (const Node& empty : {Node(), Node("scalar"), Node(NodeType::Null),
                            Node(NodeType::Sequence)}) {
    EXPECT_EQ(std::distance(empty.begin(), empty.end()), 0);
  }
}

TEST(NodeApi, RangeForVisitsMapPairsInInsertionOrder) {
  // The keys are not in alphabetical order, so sorted iteration would be noticed.
  const Node map = Load("{b: 1, a: 2, c: [x]}");
  Texts keys;
  Texts values;
  for (auto it = map.begin(); it != map.end(); ++it) {
    keys.push_back(it->first.Scalar());
    values.push_back(it->second.IsScalar() ? it->second.Scalar() : "seq");
  }
  EXPECT_EQ(keys, (Texts{"b", "a", "c"}));
  EXPECT_EQ(values, (Texts{"1", "2", "seq"}));
  int total = 0;
  for (const auto& pair : map)
    if (pair.second.IsScalar()) total += pair.second.as<int>();
  EXPECT_EQ(total, 3);
  auto it = map.begin();
  // Post-increment returns the old position: "before" stays at "b" while "it" moves on to "a".
  auto before = it++;
  EXPECT_EQ(before->first.Scalar(), "b");
  EXPECT_EQ(it->first.Scalar(), "a");
}

TEST(NodeApi, ElementOfTheOtherShapeThrowsInvalidNode) {
  const Node seq = Load("[1]");
  const Node map = Load("{k: 1}");
  // An element can be used as a node or as a pair. One from a sequence is valid as a node, and its
  // first and second are not; for one from a map it is the other way round.
  const auto entry = *seq.begin();
  const auto pair = *map.begin();
  struct Case {
    const char* name;
    std::function<void()> use;
  };
  // Stricter than a missing key, whose Type() and size() simply answer: here even those throw. The
  // message is the bare text, as no key or index was looked up.
  const Case cases[] = {
      {"entry.first", [&] { (void)entry.first.Type(); }},
      {"entry.second", [&] { (void)entry.second.as<int>(); }},
      {"entry.first as a key", [&] { (void)map[entry.first]; }},
      {"pair as a node", [&] { (void)pair.Type(); }},
      {"pair scalar", [&] { (void)pair.Scalar(); }},
      {"pair as int", [&] { (void)pair.as<int>(); }},
      {"pair size", [&] { (void)pair.size(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(c.use, InvalidNodeMessage));
  }
  // IsDefined() is the query that may be asked of the invalid side; it gives false. The valid
  // sides still convert as usual.
  EXPECT_FALSE(entry.first.IsDefined());
  EXPECT_FALSE(pair.IsDefined());
  EXPECT_EQ(entry.as<int>(), 1);
  EXPECT_EQ(pair.second.as<int>(), 1);
}

// BadConversion names the target type and the text that did not convert,
// cut short when long, and carries the node's mark.
TEST(NodeApi, AsThrowsBadConversionNamingTypeAndText) {
  const Node doc = Load(
      "a: 1\nb: text\nc: [1]\nd: ~\ne: {k: v}\n"
      "f: \"say \\\"hi\\\"\\nbye\"\n"
      "g: 0123456789012345678901234567890123456789xyz\n"
      "h: \"\\u00e90123456789012345678901234567890123456789\"\n");
  struct Case {
    const char* name;
    std::function<void()> convert;
    std::string message;
    int line;
    int column;
  };
  // Text is cut after 40 bytes: "g" has 43 and loses "xyz". In "h" the first character takes two
  // bytes in UTF-8, so 38 digits follow it, which makes 40. The expected literal is split after
  // \xa9 because the digits behind it would be read as part of the escape.
  const Case cases[] = {
      {"text as int", [&] { (void)doc["b"].as<int>(); },
       "bad conversion to int: \"text\"", 1, 3},
      {"sequence as int", [&] { (void)doc["c"].as<int>(); },
       "bad conversion to int: a sequence", 2, 3},
      {"sequence as string", [&] { (void)doc["c"].as<std::string>(); },
       "bad conversion to std::string: a sequence", 2, 3},
      {"one as bool", [&] { (void)doc["a"].as<bool>(); },
       "bad conversion to bool: \"1\"", 0, 3},
      {"null as double", [&] { (void)doc["d"].as<double>(); },
       "bad conversion to double: null", 3, 3},
      {"map as vector", [&] { (void)doc.as<std::vector<int>>(); },
       "bad conversion to std::vector<int>: a map", 0, 0},
      {"map as map of ints",
       [&] { (void)doc["e"].as<std::map<std::string, int>>(); },
       "bad conversion to std::map<std::string, int>: a map", 4, 3},
      {"quotes and line breaks escaped", [&] { (void)doc["f"].as<int>(); },
       "bad conversion to int: \"say \\\"hi\\\"\\nbye\"", 5, 3},
      {"long text cut", [&] { (void)doc["g"].as<unsigned char>(); },
       "bad conversion to unsigned char: "
       "\"0123456789012345678901234567890123456789\"...",
       6, 3},
      {"cut before a whole character",
       [&] { (void)doc["h"].as<std::optional<long>>(); },
       "bad conversion to std::optional<long>: "
       "\"\xc3\xa9" "01234567890123456789012345678901234567\"...",
       7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(
        ThrowsAt<YAML::BadConversion>(c.convert, c.message, c.line, c.column));
  }
  // BadConversion can also be caught as the more general RepresentationException.
  EXPECT_THROW((void)doc["b"].as<int>(), YAML::RepresentationException);
  // These nodes were made in code and have no mark, so the message comes without a position.
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadConversion>(
      [] { (void)Node("x").as<int>(); }, "bad conversion to int: \"x\""));
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadConversion>(
      [] { (void)Node().as<int>(); }, "bad conversion to int: null"));
}

// A type of the tests' own, to show how as<T>() works with a conversion written by a user.
struct Pair {
  int x = 0;
  int y = 0;
};

}  // namespace

// A decode of one's own that reads the parts with as<U>(), which throw
// when a part does not fit.
namespace YAML {
// A specialization has to be declared in the namespace of its template, so the unnamed namespace
// is closed before this point and opened again after it.
template <>
struct convert<Pair> {
  static bool decode(const Node& node, Pair& p) {
    // Two ways to fail: a wrong shape returns false, while a part of the wrong type leaves through
    // the exception of as<int>(). In the second case p.x may already be written, so p is not to be
    // used after a throw.
    if (!node.IsSequence() || node.size() != 2) return false;
    p.x = node[0].as<int>();
    p.y = node[1].as<int>();
    return true;
  }
};
}  // namespace YAML

namespace {

TEST(NodeApi, AsWithFallback) {
  const Node doc = Load("{n: 12, t: text, s: [1], p: [1, 2], q: [1, z]}");
  Node changing = Load("{}");
  struct Case {
    const char* name;
    Node node;
    int expected;
  };
  // A missing key, a wrong kind and a text that is no number all end in the fallback. So does the
  // default handle, since null is no int.
  const Case cases[] = {
      {"converts", doc["n"], 12},
      {"text", doc["t"], -1},
      {"sequence", doc["s"], -1},
      {"missing key", doc["missing"], -1},
      {"missing key deeper", doc["missing"]["deeper"], -1},
      {"changing lookup", changing["k"], -1},
      {"default handle", Node(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node.as<int>(-1), c.expected);
  }
  EXPECT_EQ(doc["t"].as<std::string>("fallback"), "text");
  EXPECT_EQ(doc["missing"].as<std::string>("fallback"), "fallback");
  EXPECT_EQ(doc["t"].as<long long>(7), 7);
  // The "changing lookup" row left an unassigned pair behind, and reading it with a fallback did
  // not define it.
  EXPECT_EQ(changing.size(), 0u);

  // A decode whose as<U>() throws: the fallback, where as<T>() throws the
  // error of the part that did not fit.
  EXPECT_EQ(doc["p"].as<Pair>({-1, -1}).y, 2);
  // In [1, z] the first part converts and the second throws inside decode. The whole fallback is
  // returned, not a mix of 1 and -1.
  EXPECT_EQ(doc["q"].as<Pair>({-1, -1}).y, -1);
  EXPECT_EQ(doc["missing"].as<Pair>({-1, -1}).y, -1);
  // Without a fallback the inner error comes through as it is: it names int, not Pair, and carries
  // the mark of "z", which is character 43 of the one-line text.
  EXPECT_TRUE(ThrowsAt<YAML::BadConversion>(
      [&] { (void)doc["q"].as<Pair>(); }, "bad conversion to int: \"z\"", 0,
      43));

  // A braced fallback is a T.
  EXPECT_EQ(doc["missing"].as<std::vector<std::string>>({}),
            std::vector<std::string>{});
  EXPECT_EQ(doc["t"].as<std::vector<std::string>>({"a", "b"}),
            (std::vector<std::string>{"a", "b"}));
  // The empty fallback is not used, because [1] converts.
  EXPECT_EQ(doc["s"].as<std::vector<int>>({}), std::vector<int>{1});
}

}  // namespace

TEST(NodeApi, SwapExchangesHandlesOnly) {
  Node doc = Load("{a: 1, b: 2}");
  Node a = doc["a"];
  Node b = doc["b"];
  // Called without a namespace, so it is found through its arguments. Only what the two handles
  // name is exchanged: a reads 2 and b reads 1, while the document keeps a: 1 and b: 2.
  swap(a, b);
  EXPECT_EQ(a.as<int>(), 2);
  EXPECT_EQ(b.as<int>(), 1);
  EXPECT_EQ(doc["a"].as<int>(), 1);
  EXPECT_EQ(doc["b"].as<int>(), 2);
  // The algorithms find it too.
  std::vector<Node> handles{doc["b"], doc["a"]};
  // The handles start as b, a and end as a, b, with the values in the document untouched.
  std::iter_swap(handles.begin(), handles.begin() + 1);
  EXPECT_TRUE(handles[0].is(doc["a"]));
  EXPECT_EQ(doc["a"].as<int>(), 1);
}

TEST(NodeApi, IterationElementsAssignThroughToTheGraph) {
  Node doc = Load("{a: 1, b: 2}\n");
  // The loop binds by reference to an element that holds handles, and assigning to its second
  // writes to the node in the map: 1 and 2 become 10 and 20.
  for (auto& pair : doc) pair.second = pair.second.as<int>() * 10;
  EXPECT_EQ(doc["a"].as<int>(), 10);
  EXPECT_EQ(doc["b"].as<int>(), 20);
  Node seq = Load("[1, 2]");
  // The same for a sequence, where the element itself is the handle.
  for (auto& entry : seq) entry = entry.as<int>() + 1;
  EXPECT_EQ(seq.as<std::vector<int>>(), (std::vector<int>{2, 3}));
}

namespace {

TEST(NodeApi, StructuredBindingsOverAMap) {
  Node doc = Load("{a: 1, b: 2}");
  Texts keys;
  int total = 0;
  // Copies the pair, but a copied handle still names the stored node, so reading needs no
  // reference.
  for (auto [key, value] : doc) {
    keys.push_back(key.Scalar());
    total += value.as<int>();
  }
  EXPECT_EQ(keys, (Texts{"a", "b"}));
  EXPECT_EQ(total, 3);
  // Bound by reference, the value handles assign through to the map.
  for (auto& [key, value] : doc) value = key.Scalar() + "!";
  const Node& constDoc = doc;
  for (const auto& [key, value] : constDoc)
    EXPECT_EQ(value.Scalar(), key.Scalar() + "!");
}

TEST(NodeApi, StringViewsAreTakenWhereverTextIs) {
  const std::string text = "key: value\nother: [x]\n";
  const std::string_view view(text);
  // The view ends in the middle of a longer text with no zero behind it. Reading on past its 11
  // characters would bring in the "other" pair and make the size 2.
  Node doc = Load(view.substr(0, 11));  // only "key: value\n"
  EXPECT_EQ(doc.size(), 1u);
  EXPECT_EQ(YAML::LoadAll(view).size(), 1u);
  const std::string_view key = view.substr(0, 3);
  // The view covers three characters of the text and the key matches on those, in the changing and
  // in the const lookup.
  EXPECT_EQ(doc[key].Scalar(), "value");
  const Node& constDoc = doc;
  EXPECT_EQ(constDoc[key].Scalar(), "value");
  doc[std::string_view("new")] = std::string_view("text");
  EXPECT_EQ(doc["new"].Scalar(), "text");
  // The length of the view decides, not the literal behind it: two characters of "abc" give "ab".
  EXPECT_EQ(Node(std::string_view("abc", 2)).Scalar(), "ab");
  EXPECT_EQ(Node::ScalarNode(std::string_view("xyz")).Scalar(), "xyz");
  EXPECT_TRUE(doc.remove(std::string_view("new")));
  EXPECT_FALSE(doc["new"].IsDefined());
}

// On a sequence an integer is a position: later entries move up by one, and an index outside the
// range, negative ones included, returns false and leaves the entries alone.
TEST(NodeApi, RemoveByIndexOnASequence) {
  struct Case {
    const char* name;
    const char* text;
    int index;
    bool removed;
    Texts after;
  };
  const Case cases[] = {
      {"first", "[a, b, c]", 0, true, {"b", "c"}},
      {"middle", "[a, b, c]", 1, true, {"a", "c"}},
      {"last", "[a, b, c]", 2, true, {"a", "b"}},
      {"past the end", "[a, b, c]", 3, false, {"a", "b", "c"}},
      {"negative", "[a, b, c]", -1, false, {"a", "b", "c"}},
      {"only entry", "[a]", 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node seq = Load(c.text);
    EXPECT_EQ(seq.remove(c.index), c.removed);
    EXPECT_EQ(EntryTexts(seq), c.after);
    EXPECT_EQ(seq.size(), c.after.size());
  }
  // The count of defined entries stays right when an undefined entry, not
  // yet counted, moves up.
  Node seq = Load("[a, b]");
  // An undefined slot now stands at index 2 behind a and b. Removing index 0 moves it to index 1
  // and leaves one counted entry, b. Assigning it then has to count it at its new place, giving b,
  // c.
  Node pending = seq[2];
  EXPECT_EQ(seq.size(), 2u);
  EXPECT_TRUE(seq.remove(0));
  EXPECT_EQ(seq.size(), 1u);
  pending = "c";
  EXPECT_EQ(EntryTexts(seq), (Texts{"b", "c"}));
  // A text key is no index; a map keyed "1" still removes by key.
  EXPECT_FALSE(seq.remove("x"));
  // On a map 1 is the key and not a position: the pair "1: one" goes. Removal by position would
  // have taken the second pair and left the key "1".
  Node map = Load("{1: one, 2: two}");
  EXPECT_TRUE(map.remove(1));
  EXPECT_EQ(KeyTexts(map), (Texts{"2"}));
  // Removing entries while iterating goes on with the next one.
  Node walked = Load("[a, b, c, d]");
  Texts visited;
  // Each pass removes the entry it has just visited: after "a" the sequence is [b, c, d], and the
  // walk goes on with "b" and does not skip to "c". All four are visited and none is left.
  for (auto entry : walked) {
    visited.push_back(entry.Scalar());
    walked.remove(0);
  }
  EXPECT_EQ(visited, (Texts{"a", "b", "c", "d"}));
  EXPECT_EQ(walked.size(), 0u);
}

}  // namespace
