// SPDX-License-Identifier: MIT
// Tests of node storage: the payload rules of node_data, the defined-state
// propagation and identity of node, the pools and their merging, and the
// parts of the Node handle that rest directly on them.
#include "treeloom/node/detail/node_data.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "treeloom/emitter_style.h"
#include "treeloom/exceptions.h"
#include "treeloom/mark.h"
#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "treeloom/node/node.h"
#include "treeloom/node/type.h"
#include "support/expect_unmarked_error.h"

namespace {

using YAML::EmitterStyle;
using YAML::Mark;
using YAML::NodeType;
using YAML::detail::collection_iterator;
using YAML::detail::memory;
using YAML::detail::memory_holder;
using YAML::detail::node;
using YAML::detail::node_data;
using YAML::detail::node_pair;
using YAML::detail::shared_memory_holder;
using treeloom_test::ThrowsUnmarked;

// Both texts are handed to ThrowsUnmarked together with the expected exception type. This one goes
// with BadPushback, for push_back on a scalar or a map; the next goes with BadSubscript, for
// insert and the changing get on a scalar.
constexpr char PushbackMessage[] = "appending to a non-sequence";
constexpr char SubscriptMessage[] = "operator[] call on a scalar";

// Collects the entries by iteration rather than from sequence(), so a test can compare what a
// reader walks over with what is stored. The kind check is an EXPECT because the ASSERT macros
// return without a value and would not compile in a function that returns a vector.
std::vector<node*> Entries(const node_data& data) {
  std::vector<node*> out;
  for (collection_iterator it = data.begin(); it != data.end(); ++it) {
    EXPECT_EQ(it.kind(), collection_iterator::sequence);
    out.push_back(it.entry());
  }
  return out;
}

// The counterpart of Entries for maps. Iteration passes over a pair while either side is
// undefined, so the result can be shorter than data.map(), and the difference is what the
// pending-pair tests look at.
std::vector<node_pair> Pairs(const node_data& data) {
  std::vector<node_pair> out;
  for (collection_iterator it = data.begin(); it != data.end(); ++it) {
    EXPECT_EQ(it.kind(), collection_iterator::map);
    out.push_back(it.pair());
  }
  return out;
}

// Reads the stored text of each key without looking at its kind, so it also names keys that were
// defined by mark_defined and are nulls by now.
std::vector<std::string> KeyTexts(const std::vector<node_pair>& pairs) {
  std::vector<std::string> out;
  for (const node_pair& pair : pairs) out.push_back(pair.first->scalar());
  return out;
}

// A pool to draw entries, keys and values from.
class Pooled : public ::testing::Test {
 protected:
  node& Undefined() { return mem->create_node(); }
  // Every call makes a new node, even for a text used before. Since node_data matches keys by
  // identity, a key that is to be found again must be kept in a variable rather than asked for
  // twice.
  node& Defined(const std::string& text) {
    node& n = mem->create_node();
    n.set_scalar(text);
    return n;
  }

  // The test framework builds a new fixture for each test, so every test starts with an empty
  // pool. Being a member, the pool outlives the node_data objects and node references that are
  // local to a test body.
  shared_memory_holder mem = std::make_shared<memory_holder>();
};

using NodeData = Pooled;

TEST(NodeDataState, StartsUndefinedAndEmpty) {
  const node_data data;
  EXPECT_FALSE(data.defined());
  EXPECT_EQ(data.type(), NodeType::Undefined);
  EXPECT_TRUE(data.mark().IsNull());
  EXPECT_EQ(data.tag(), "");
  EXPECT_EQ(data.scalar(), "");
  EXPECT_EQ(data.style(), EmitterStyle::Default);
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.begin() == data.end());
  // The stored content can be read at any kind, also before anything was stored; these two readers
  // then give empty collections.
  EXPECT_TRUE(data.sequence().empty());
  EXPECT_TRUE(data.map().empty());
}

// Marks are kept narrower than Mark itself: every field must still come
// back exactly, the widest ones too, whatever the mark replaced.
TEST(NodeDataState, MarksOfAnySizeReadBackExactly) {
  constexpr Mark::value_type Big = Mark::value_type{1} << 40;
  // Edge is the largest signed 32-bit value. Edge + 1 is the first above that range, -Edge - 1 is
  // the lowest value in it and -Edge - 2 the first below, so the marks step over the limit from
  // both sides and in different fields.
  constexpr Mark::value_type Edge = 0x7FFFFFFF;
  const Mark marks[] = {
      Mark(0, 0, 0),
      Mark(Edge, Edge, Edge),
      Mark(Edge + 1, 0, 0),
      Mark(Big, Edge, Edge),
      Mark(Big, Edge + 1, 3),
      Mark(Big + 5, 4, Big),
      Mark(Big + 9, Big, Big + 1),
      Mark(-1, -1, -1),
      Mark(2, -Edge - 1, 0),
      Mark(3, -Edge - 2, 0),
      Mark(12, 3, 4),
  };
  // One payload takes all the marks in turn, so each set_mark here replaces the mark before it in
  // the table, a wide one after a narrow one and the other way round.
  node_data data;
  for (const Mark& mark : marks) {
    data.set_mark(mark);
    EXPECT_EQ(data.mark(), mark)
        << mark.pos << ", " << mark.line << ", " << mark.column;
  }
  // Each size after each other.
  for (const Mark& from : marks) {
    // Eleven marks give 121 ordered pairs, a mark set over itself included. A fresh payload for
    // each pair keeps the result from depending on anything but the two marks.
    for (const Mark& to : marks) {
      node_data other;
      other.set_mark(from);
      other.set_mark(to);
      EXPECT_EQ(other.mark(), to);
    }
  }
}

// The common tags are shared and any other is the payload's own: a
// reference to an own tag stays valid and follows later changes, whatever
// the payload becomes.
TEST(NodeDataState, TagsReadBackAndOwnTagsStayPut) {
  node_data data;
  // The repeated tags make the payload go back to one it had before, not only on to new ones.
  for (const char* tag : {"", "?", "!", "", "!"}) {
    data.set_tag(tag);
    EXPECT_EQ(data.tag(), tag);
  }
  data.set_tag("!local");
  // The reference is kept through the rest of the test: the later checks compare its address as
  // well as its text.
  const std::string& own = data.tag();
  EXPECT_EQ(own, "!local");
  data.set_tag("?");
  // Once the payload has a tag of its own, even a common tag is written into that string.
  // Switching to the shared one instead would leave the reference with the old text.
  EXPECT_EQ(&data.tag(), &own);
  EXPECT_EQ(own, "?");
  data.set_tag("tag:example.com,2000:app/thing");
  // Two changes of kind and a new scalar text, none of which may move or alter the tag that own
  // refers to.
  data.set_type(NodeType::Sequence);
  data.set_type(NodeType::Map);
  data.set_scalar("text");
  EXPECT_EQ(&data.tag(), &own);
  EXPECT_EQ(own, "tag:example.com,2000:app/thing");
  EXPECT_EQ(data.scalar(), "text");
  EXPECT_TRUE(data.sequence().empty());
  EXPECT_TRUE(data.map().empty());
  EXPECT_EQ(data.size(), 0u);
  data.set_tag("");
  EXPECT_EQ(own, "");
  EXPECT_EQ(data.tag(), "");
}

TEST(NodeDataState, MarkDefinedTurnsOnlyTheUndefinedKindIntoNull) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // brings a fresh payload into its starting state.
    void (*prepare)(node_data&);
    NodeType::value expected;
  };
  const Case cases[] = {
      {"fresh", [](node_data&) {}, NodeType::Null},
      {"undefined kind",
       [](node_data& d) { d.set_type(NodeType::Undefined); }, NodeType::Null},
      {"scalar", [](node_data& d) { d.set_scalar("s"); }, NodeType::Scalar},
      {"map", [](node_data& d) { d.set_type(NodeType::Map); }, NodeType::Map},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_data data;
    c.prepare(data);
    // For the scalar and the map this is a call on a payload that is defined already, and it must
    // leave the kind as it is. The first two cases have no kind to keep and end as nulls.
    data.mark_defined();
    EXPECT_TRUE(data.defined());
    EXPECT_EQ(data.type(), c.expected);
  }
}

// These payload setters only store their value. The node methods of the same names go further for
// tag and style: there they define the node and everything waiting for it, as the table in
// SettersDefineTheNodeAndItsDependentsExceptSetMark shows.
TEST(NodeDataState, SettersOfMarkTagAndStyleLeaveItUndefined) {
  node_data data;
  data.set_mark(Mark(4, 1, 2));
  data.set_tag("!t");
  data.set_style(EmitterStyle::Flow);
  EXPECT_FALSE(data.defined());
  EXPECT_EQ(data.type(), NodeType::Undefined);
  EXPECT_EQ(data.mark(), Mark(4, 1, 2));
  EXPECT_EQ(data.tag(), "!t");
  EXPECT_EQ(data.style(), EmitterStyle::Flow);
}

TEST(NodeDataState, SetNullKeepsEveryOtherField) {
  node_data data;
  data.set_scalar("text");
  data.set_tag("!t");
  data.set_style(EmitterStyle::Block);
  data.set_mark(Mark(7, 2, 3));
  // Only the kind changes. The text stays stored, so scalar() of a null can return the text of an
  // earlier scalar, and code that needs to know whether there is a value must look at the type.
  data.set_null();
  EXPECT_TRUE(data.defined());
  EXPECT_EQ(data.type(), NodeType::Null);
  EXPECT_EQ(data.scalar(), "text");
  EXPECT_EQ(data.tag(), "!t");
  EXPECT_EQ(data.style(), EmitterStyle::Block);
  EXPECT_EQ(data.mark(), Mark(7, 2, 3));
}

TEST(NodeDataState, SetScalarDefinesAndReplacesText) {
  node_data data;
  data.set_scalar("one");
  EXPECT_TRUE(data.defined());
  EXPECT_EQ(data.type(), NodeType::Scalar);
  EXPECT_EQ(data.scalar(), "one");
  // An empty text replaces the old one and leaves the payload a scalar. A scalar has no elements,
  // so size is 0 and iteration is empty whatever the text is.
  data.set_scalar("");
  EXPECT_EQ(data.scalar(), "");
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.begin() == data.end());
}

TEST(NodeDataState, SetTypeUndefinedKeepsContentAndReadersAsStored) {
  node_data data;
  data.set_scalar("kept");
  data.set_tag("!t");
  // Undefined takes away the defined state and the kind but none of the content, which the readers
  // go on returning.
  data.set_type(NodeType::Undefined);
  EXPECT_FALSE(data.defined());
  EXPECT_EQ(data.type(), NodeType::Undefined);
  EXPECT_EQ(data.scalar(), "kept");
  EXPECT_EQ(data.tag(), "!t");
  // Defining it again gives a null, not the scalar it was.
  data.mark_defined();
  EXPECT_EQ(data.type(), NodeType::Null);
  EXPECT_EQ(data.scalar(), "kept");
}

TEST(NodeDataState, SetTypeNonUndefinedDefines) {
  for (const NodeType::value t : {NodeType::Null, NodeType::Scalar,
                                  NodeType::Sequence, NodeType::Map}) {
    SCOPED_TRACE(t);
    node_data data;
    data.set_type(t);
    EXPECT_TRUE(data.defined());
    EXPECT_EQ(data.type(), t);
    EXPECT_EQ(data.size(), 0u);
  }
}

TEST_F(NodeData, SetTypeToTheStoredKindKeepsContent) {
  node_data scalar;
  scalar.set_scalar("text");
  scalar.set_type(NodeType::Scalar);
  EXPECT_EQ(scalar.scalar(), "text");

  node_data seq;
  node& a = Defined("a");
  node& b = Defined("b");
  seq.push_back(a, mem);
  seq.push_back(b, mem);
  // Appending has stored two entries but left the payload undefined. Setting the kind it already
  // has defines it and clears nothing, so size then reads 2 and not 0.
  seq.set_type(NodeType::Sequence);
  EXPECT_EQ(seq.size(), 2u);
  EXPECT_EQ(Entries(seq), (std::vector<node*>{&a, &b}));

  node_data map;
  node& k = Defined("k");
  node& v = Defined("v");
  // A key that is undefined when its pair is inserted: the pair is stored at once but does not
  // count until the key is defined.
  node& pendingKey = Undefined();
  map.insert(k, v, mem);
  map.insert(pendingKey, v, mem);
  map.mark_defined();
  // Keeping the content includes keeping track of the pending pair. Of the two stored pairs one
  // counts here, and the second joins as soon as pendingKey gets its text.
  map.set_type(NodeType::Map);
  EXPECT_EQ(map.map().size(), 2u);
  EXPECT_EQ(map.size(), 1u);
  pendingKey.set_scalar("p");
  EXPECT_EQ(map.size(), 2u);
}

TEST_F(NodeData, SetTypeUndefinedKeepsTheSequenceAndSettingItBackClearsIt) {
  node_data data;
  node& a = Defined("a");
  data.push_back(a, mem);
  data.mark_defined();
  // sequence() shows what is stored and still holds the entry, while size() and iteration go by
  // the defined state and find nothing.
  data.set_type(NodeType::Undefined);
  EXPECT_EQ(data.sequence().size(), 1u);
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.begin() == data.end());
  // The stored kind is now Undefined, so Sequence is a change of kind.
  data.set_type(NodeType::Sequence);
  EXPECT_TRUE(data.sequence().empty());
  EXPECT_EQ(data.size(), 0u);
}

TEST_F(NodeData, SetTypeToAnotherKindClearsOnlyTheContentOfTheNewKind) {
  node_data data;
  node& e0 = Defined("e0");
  node& e1 = Defined("e1");
  data.push_back(e0, mem);
  data.push_back(e1, mem);
  // The text is stored beside the two entries, since set_scalar does not clear a sequence. The
  // payload now holds content of two kinds, and only the scalar is visible.
  data.set_scalar("text");
  data.set_type(NodeType::Map);
  EXPECT_TRUE(data.map().empty());
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.begin() == data.end());
  // Old content of other kinds stays stored but unseen.
  EXPECT_EQ(data.sequence().size(), 2u);
  EXPECT_EQ(data.scalar(), "text");

  // Coming from Map this is a change to Scalar, so it is the text that is cleared. The step to
  // Null after it clears nothing, and only the return to Sequence empties the entries.
  data.set_type(NodeType::Scalar);
  EXPECT_EQ(data.scalar(), "");
  data.set_type(NodeType::Null);
  EXPECT_EQ(data.sequence().size(), 2u);
  data.set_type(NodeType::Sequence);
  EXPECT_TRUE(data.sequence().empty());
  EXPECT_EQ(data.size(), 0u);
}

TEST_F(NodeData, SetTypeMapEmptiesPendingPairsToo) {
  node_data data;
  node& k = Undefined();
  node& v = Defined("v");
  // Pending, because k has no value yet; the pair inserted next counts in full. The map thus holds
  // one pair of each sort when it is cleared.
  data.insert(k, v, mem);
  data.insert(Defined("k2"), Defined("v2"), mem);
  // The detour makes the following set_type(Map) a real change of kind. Setting Map directly would
  // keep the content, because Map is the stored kind already.
  data.set_type(NodeType::Sequence);
  data.set_type(NodeType::Map);
  EXPECT_TRUE(data.map().empty());
  // A pending pair left behind would be subtracted from an empty map.
  EXPECT_EQ(data.size(), 0u);
  // Defining the old key afterwards must have no effect: its pair is gone, so there is nothing
  // left that could start to count.
  k.set_scalar("k");
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.begin() == data.end());
}

TEST_F(NodeData, SequenceSizeIsTheLeadingRunOfDefinedEntries) {
  struct Case {
    const char* entries;  // 'd' defined, 'u' undefined
    std::size_t size;
  };
  // The count stops at the first undefined entry and ignores defined ones behind it. In "dud" the
  // first entry counts and the second stops the run, giving 1; "dduddd" gives 2 although five of
  // its six entries are defined.
  const Case cases[] = {{"", 0},    {"d", 1},    {"u", 0},   {"ddd", 3},
                        {"dud", 1}, {"ddu", 2},  {"udd", 0}, {"dduddd", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    node_data data;
    // Must come before the sizes are read, as an undefined payload reports 0 whatever it stores.
    // It makes a null, which the first push_back turns into a sequence that is still defined.
    data.mark_defined();
    std::vector<node*> stored;
    for (const char* p = c.entries; *p; ++p) {
      node& entry = *p == 'd' ? Defined("x") : Undefined();
      data.push_back(entry, mem);
      stored.push_back(&entry);
    }
    EXPECT_EQ(data.size(), c.size);
    // Iteration shows every entry, defined or not.
    EXPECT_EQ(Entries(data), stored);
    // With the gaps filled the run reaches the end, so the size goes from c.size to the full
    // length without any call on the payload itself.
    for (node* entry : stored) entry->mark_defined();
    EXPECT_EQ(data.size(), stored.size());
  }
}

TEST_F(NodeData, SequenceSizeOnlyGrowsUntilTheSequenceIsReset) {
  node_data data;
  node& a = Defined("a");
  node& b = Defined("b");
  data.push_back(a, mem);
  data.push_back(b, mem);
  data.mark_defined();
  // This query also does work: it counts a and b, and later queries continue from there. That is
  // why a can become undefined further down without lowering the size.
  EXPECT_EQ(data.size(), 2u);
  node& c = Undefined();
  data.push_back(c, mem);
  EXPECT_EQ(data.size(), 2u);
  c.mark_defined();
  EXPECT_EQ(data.size(), 3u);
  // An entry counted once stays counted.
  a.set_type(NodeType::Undefined);
  EXPECT_EQ(data.size(), 3u);

  // A null keeps its old entries stored, and the next push_back drops them together with their
  // count. If the count of 3 survived, the size would claim more than the single undefined entry
  // that is there.
  data.set_null();
  node& d = Undefined();
  data.push_back(d, mem);
  EXPECT_EQ(data.size(), 0u);
  EXPECT_EQ(Entries(data), std::vector<node*>{&d});
}

TEST_F(NodeData, MapSizeAndIterationCountOnlyPairsWithBothSidesDefined) {
  struct Case {
    const char* pairs;  // per pair: key then value, 'd' or 'u'
    std::vector<std::string> seen;
  };
  // The expected texts are the indexes of the pairs with both sides defined. For "ud du dd" pair 0
  // lacks its key and pair 1 its value, so only "2" is seen.
  const Case cases[] = {
      {"", {}},
      {"dd", {"0"}},
      {"ud", {}},
      {"du", {}},
      {"uu", {}},
      {"dd ud dd", {"0", "2"}},
      {"ud du dd", {"2"}},
      {"dd dd du", {"0", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    node_data data;
    data.mark_defined();
    std::vector<node*> waiting;
    std::size_t index = 0;
    // A pair takes two letters and, unless it is the last, a space. p[2] is that space or the
    // terminator: in "dd ud dd" p moves by 3 to offsets 3 and 6, then by 2 onto the terminator,
    // which ends the loop.
    for (const char* p = c.pairs; *p; p += (p[2] ? 3 : 2), ++index) {
      // Every key carries its index as text; an undefined one keeps it
      // stored, so the iterated keys can be named.
      node& key = Undefined();
      key.set_scalar(std::to_string(index));
      if (p[0] == 'u') {
        // Takes the defined state back after the text was stored. mark_defined will later make
        // this key a null, but its text remains readable.
        key.set_type(NodeType::Undefined);
        waiting.push_back(&key);
      }
      node& value = p[1] == 'd' ? Defined("v") : Undefined();
      if (p[1] == 'u') waiting.push_back(&value);
      data.insert(key, value, mem);
    }
    EXPECT_EQ(data.size(), c.seen.size());
    EXPECT_EQ(KeyTexts(Pairs(data)), c.seen);
    // map() gives every stored pair, the pending ones too, and so its length is the number of
    // pairs in the case text.
    EXPECT_EQ(data.map().size(), index);

    // The payload is not told about these changes. The next size() has to notice that the waiting
    // sides are defined now and count their pairs.
    for (node* n : waiting) n->mark_defined();
    EXPECT_EQ(data.size(), index);
    EXPECT_EQ(Pairs(data).size(), index);
  }
}

TEST_F(NodeData, UndefinedNullAndScalarNodesIterateNothing) {
  // The two collections have content but were never marked defined. Their iterators must report
  // the kind none, not sequence or map, just as those of the null and the scalar do.
  node_data undefinedSequence;
  undefinedSequence.push_back(Defined("a"), mem);
  node_data undefinedMap;
  undefinedMap.insert(Defined("k"), Defined("v"), mem);
  node_data null;
  null.set_null();
  node_data scalar;
  scalar.set_scalar("s");
  const node_data* all[] = {&undefinedSequence, &undefinedMap, &null,
                            &scalar};
  for (const node_data* data : all) {
    EXPECT_EQ(data->size(), 0u);
    EXPECT_EQ(data->begin().kind(), collection_iterator::none);
    EXPECT_TRUE(data->begin() == data->end());
  }
}

TEST_F(NodeData, PushBackMakesASequenceWithoutDefining) {
  struct Case {
    const char* name;
    void (*prepare)(node_data&);
    bool defined;
  };
  const Case cases[] = {
      {"fresh", [](node_data&) {}, false},
      {"undefined kind",
       [](node_data& d) { d.set_type(NodeType::Undefined); }, false},
      {"null", [](node_data& d) { d.set_null(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_data data;
    c.prepare(data);
    node& entry = Defined("e");
    data.push_back(entry, mem);
    // push_back on a payload leaves the defined state alone: a null stays defined, the other two
    // stay undefined even though the entry itself is defined. Passing definedness on is the work
    // of node, not of node_data.
    EXPECT_EQ(data.defined(), c.defined);
    EXPECT_EQ(data.sequence(), std::vector<node*>{&entry});
    // The stored kind is Sequence by now, so defining the payload must not make it a null.
    data.mark_defined();
    EXPECT_EQ(data.type(), NodeType::Sequence);
    EXPECT_EQ(data.size(), 1u);
  }
}

TEST_F(NodeData, PushBackOnANullDropsStaleEntries) {
  node_data data;
  node& old = Defined("old");
  data.push_back(old, mem);
  // The entry stays stored under the null. The push_back below has to start from an empty
  // sequence, or the old entry would come back in front of the new one.
  data.set_null();
  node& fresh = Defined("new");
  data.push_back(fresh, mem);
  EXPECT_EQ(data.type(), NodeType::Sequence);
  EXPECT_EQ(Entries(data), std::vector<node*>{&fresh});
  EXPECT_EQ(data.size(), 1u);
}

TEST_F(NodeData, PushBackOnAScalarOrAMapThrowsAndChangesNothing) {
  node_data scalar;
  scalar.set_scalar("text");
  // The kind has to be checked before anything is stored, so that the throw leaves the text, the
  // kind and the empty sequence as they were.
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadPushback>(
      [&] { scalar.push_back(Defined("e"), mem); }, PushbackMessage));
  EXPECT_EQ(scalar.type(), NodeType::Scalar);
  EXPECT_EQ(scalar.scalar(), "text");
  EXPECT_TRUE(scalar.sequence().empty());

  node_data map;
  node& k = Defined("k");
  map.insert(k, Defined("v"), mem);
  map.mark_defined();
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadPushback>(
      [&] { map.push_back(Defined("e"), mem); }, PushbackMessage));
  EXPECT_EQ(map.type(), NodeType::Map);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_TRUE(map.sequence().empty());

  // An undefined map is still a map as stored.
  node_data undefinedMap;
  undefinedMap.insert(k, Defined("v"), mem);
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadPushback>(
      [&] { undefinedMap.push_back(Defined("e"), mem); }, PushbackMessage));
  EXPECT_FALSE(undefinedMap.defined());
}

TEST_F(NodeData, InsertOnASequenceKeysItsEntriesByIndex) {
  node_data data;
  std::vector<node*> entries;
  // Twelve entries take the index keys as far as two digits, "10" and "11".
  for (int i = 0; i < 12; ++i) {
    entries.push_back(&Defined("e" + std::to_string(i)));
    data.push_back(*entries.back(), mem);
  }
  data.mark_defined();
  node& k = Defined("k");
  node& v = Defined("v");
  // Taken after k and v were made, so the growth measured below is due to the insert alone.
  const std::size_t before = mem->size();
  data.insert(k, v, mem);

  EXPECT_EQ(data.type(), NodeType::Map);
  EXPECT_TRUE(data.sequence().empty());
  // One key node per entry, created in the pool passed in.
  EXPECT_EQ(mem->size(), before + 12);
  ASSERT_EQ(data.map().size(), 13u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const node& key = *data.map()[i].first;
    EXPECT_TRUE(key.defined());
    EXPECT_EQ(key.type(), NodeType::Scalar);
    EXPECT_EQ(key.scalar(), std::to_string(i));
    EXPECT_TRUE(key.mark().IsNull());
    EXPECT_EQ(key.tag(), "");
    EXPECT_EQ(key.style(), EmitterStyle::Default);
    // The entries themselves become the values: the same nodes in the same order, not copies. The
    // pair that caused the conversion is added behind them at index 12.
    EXPECT_EQ(data.map()[i].second, entries[i]);
  }
  EXPECT_EQ(data.map()[12], node_pair(&k, &v));
  EXPECT_EQ(data.size(), 13u);
}

TEST_F(NodeData, ConvertingASequenceLeavesUndefinedEntriesPending) {
  node_data data;
  node& e0 = Defined("e0");
  node& e1 = Undefined();
  node& e2 = Defined("e2");
  data.push_back(e0, mem);
  data.push_back(e1, mem);
  data.push_back(e2, mem);
  data.mark_defined();
  // The undefined entry gets the key "1" like any other, but its pair is pending. The sequence
  // would have reported a size of 1, the run before the gap; the map counts 2, as a pending pair
  // does not hide those after it.
  data.convert_to_map(mem);
  EXPECT_EQ(data.type(), NodeType::Map);
  EXPECT_EQ(data.map().size(), 3u);
  EXPECT_EQ(data.size(), 2u);
  EXPECT_EQ(KeyTexts(Pairs(data)), (std::vector<std::string>{"0", "2"}));
  // The pair begins to count in its stored place, so "1" is iterated between "0" and "2" and not
  // at the end.
  e1.set_scalar("e1");
  EXPECT_EQ(data.size(), 3u);
  EXPECT_EQ(KeyTexts(Pairs(data)), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(NodeData, ConvertToMapDoesNotChangeDefinedOrScalars) {
  node_data fresh;
  // The stored kind becomes Map while the payload stays undefined, which shows only once
  // mark_defined gives a map rather than a null.
  fresh.convert_to_map(mem);
  EXPECT_FALSE(fresh.defined());
  fresh.mark_defined();
  EXPECT_EQ(fresh.type(), NodeType::Map);

  node_data scalar;
  scalar.set_scalar("s");
  // A scalar is passed over without an exception. It is insert and the changing get that refuse
  // one, with BadSubscript.
  scalar.convert_to_map(mem);
  EXPECT_EQ(scalar.type(), NodeType::Scalar);
  EXPECT_EQ(scalar.scalar(), "s");
}

TEST_F(NodeData, InsertOnANullOrUndefinedNodeMakesAMap) {
  struct Case {
    const char* name;
    void (*prepare)(node_data&);
    bool defined;
  };
  const Case cases[] = {
      {"fresh", [](node_data&) {}, false},
      {"undefined kind",
       [](node_data& d) { d.set_type(NodeType::Undefined); }, false},
      {"null", [](node_data& d) { d.set_null(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_data data;
    c.prepare(data);
    node& k = Defined("k");
    node& v = Defined("v");
    data.insert(k, v, mem);
    // As with push_back, the payload keeps its defined state though both sides of the pair are
    // defined.
    EXPECT_EQ(data.defined(), c.defined);
    data.mark_defined();
    EXPECT_EQ(data.type(), NodeType::Map);
    EXPECT_EQ(Pairs(data), std::vector<node_pair>{node_pair(&k, &v)});
  }
}

TEST_F(NodeData, InsertOnANullDropsStalePairs) {
  node_data data;
  // The old pair is pending, so dropping it means forgetting both the pair and its place among the
  // pairs waiting to count. Otherwise the new pair would not give a size of 1.
  data.insert(Defined("old"), Undefined(), mem);
  data.set_null();
  node& k = Defined("k");
  node& v = Defined("v");
  data.insert(k, v, mem);
  EXPECT_EQ(data.map(), std::vector<node_pair>{node_pair(&k, &v)});
  EXPECT_EQ(data.size(), 1u);
}

TEST_F(NodeData, MapOperationsOnAScalarThrowOrAnswerNothing) {
  node_data data;
  data.set_scalar("text");
  node& k = Defined("k");
  node& v = Defined("v");
  // Compared at the end to show that a refused get has not created a value node in the pool before
  // throwing.
  const std::size_t poolSize = mem->size();
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadSubscript>(
      [&] { data.insert(k, v, mem); }, SubscriptMessage));
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadSubscript>([&] { data.get(k, mem); },
                                                 SubscriptMessage));
  // The const reference selects the read-only get, which answers a missing pair with a null
  // pointer. The other overload returns a reference and so has to create a value or throw.
  const node_data& readOnly = data;
  EXPECT_EQ(readOnly.get(k, mem), nullptr);
  EXPECT_FALSE(data.remove(k, mem));
  EXPECT_EQ(data.type(), NodeType::Scalar);
  EXPECT_EQ(data.scalar(), "text");
  EXPECT_TRUE(data.map().empty());
  EXPECT_EQ(mem->size(), poolSize);
}

TEST_F(NodeData, ReadOnlyGetAndRemoveLeaveNonMapsAlone) {
  node_data seq;
  node& entry = Defined("e");
  seq.push_back(entry, mem);
  seq.mark_defined();
  node_data null;
  null.set_null();
  node_data fresh;
  node& k = Defined("k");
  for (node_data* data : {&seq, &null, &fresh}) {
    const NodeType::value before = data->type();
    // The cast picks the read-only overload. Without it the changing get would run and turn each
    // of the three into a map.
    EXPECT_EQ(static_cast<const node_data*>(data)->get(k, mem), nullptr);
    EXPECT_FALSE(data->remove(k, mem));
    EXPECT_EQ(data->type(), before);
    EXPECT_TRUE(data->map().empty());
  }
  EXPECT_EQ(seq.sequence(), std::vector<node*>{&entry});
}

TEST_F(NodeData, KeysMatchByIdentityNotByText) {
  node_data data;
  node& key = Defined("k");
  node& value = Defined("v");
  data.insert(key, value, mem);
  data.mark_defined();
  node& sameText = Defined("k");
  const node_data& readOnly = data;
  EXPECT_EQ(readOnly.get(key, mem), &value);
  // A second node with the same text is another key. Comparing texts is left to other code; at
  // this level two keys are the same only if the nodes have one identity.
  EXPECT_EQ(readOnly.get(sameText, mem), nullptr);
  EXPECT_FALSE(data.remove(sameText, mem));
  // The changing lookup adds a pair for it instead of finding the first.
  node& added = data.get(sameText, mem);
  EXPECT_NE(&added, &value);
  EXPECT_EQ(data.map().size(), 2u);
  // The added value is undefined, so its pair is stored but not counted.
  EXPECT_EQ(data.size(), 1u);
}

TEST_F(NodeData, ASameKeyTwiceGivesTwoPairsAndLookupsActOnTheFirst) {
  node_data data;
  node& key = Defined("k");
  node& first = Defined("1");
  node& second = Defined("2");
  data.insert(key, first, mem);
  data.insert(key, second, mem);
  data.mark_defined();
  EXPECT_EQ(data.size(), 2u);
  const node_data& readOnly = data;
  EXPECT_EQ(readOnly.get(key, mem), &first);
  EXPECT_EQ(&data.get(key, mem), &first);
  // Removes the first match only, which uncovers the second pair. It takes a second call to remove
  // that, and the third finds nothing.
  EXPECT_TRUE(data.remove(key, mem));
  EXPECT_EQ(data.map(), std::vector<node_pair>{node_pair(&key, &second)});
  EXPECT_EQ(readOnly.get(key, mem), &second);
  EXPECT_TRUE(data.remove(key, mem));
  EXPECT_FALSE(data.remove(key, mem));
  EXPECT_EQ(data.size(), 0u);
}

TEST_F(NodeData, ChangingGetOfAMissingKeyAddsAPendingPair) {
  node_data data;
  node& k0 = Defined("k0");
  node& v0 = Defined("v0");
  data.insert(k0, v0, mem);
  data.mark_defined();

  node& key = Undefined();
  const std::size_t poolSize = mem->size();
  node& value = data.get(key, mem);
  // The one new node is the value. The key was made before the pool was measured and is stored as
  // it is.
  EXPECT_EQ(mem->size(), poolSize + 1);
  EXPECT_FALSE(value.defined());
  EXPECT_EQ(value.type(), NodeType::Undefined);
  EXPECT_EQ(data.map().back(), node_pair(&key, &value));
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(Pairs(data).size(), 1u);

  // Found again, not added again.
  EXPECT_EQ(&data.get(key, mem), &value);
  EXPECT_EQ(mem->size(), poolSize + 1);

  // Defining the value is not enough while the key is undefined, so the size stays 1. It becomes 2
  // when the second side follows, and the two may come in either order.
  value.set_scalar("v");
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(Pairs(data).size(), 1u);
  key.set_scalar("k");
  EXPECT_EQ(data.size(), 2u);
  EXPECT_EQ(Pairs(data).back(), node_pair(&key, &value));
}

TEST_F(NodeData, ChangingGetTurnsNullUndefinedAndSequencesIntoMaps) {
  node_data fresh;
  node& key = Defined("k");
  node& v = fresh.get(key, mem);
  EXPECT_FALSE(fresh.defined());
  fresh.mark_defined();
  EXPECT_EQ(fresh.type(), NodeType::Map);
  EXPECT_EQ(fresh.map(), std::vector<node_pair>{node_pair(&key, &v)});

  node_data seq;
  node& e0 = Defined("e0");
  node& e1 = Defined("e1");
  seq.push_back(e0, mem);
  seq.push_back(e1, mem);
  seq.mark_defined();
  // The sequence is converted first, giving "0" and "1" with the old entries, and then searched.
  // The new key is not among the index keys, so a third pair is added, pending because its value
  // is undefined.
  node& added = seq.get(key, mem);
  EXPECT_EQ(seq.type(), NodeType::Map);
  ASSERT_EQ(seq.map().size(), 3u);
  EXPECT_EQ(seq.map()[0].first->scalar(), "0");
  EXPECT_EQ(seq.map()[0].second, &e0);
  EXPECT_EQ(seq.map()[1].first->scalar(), "1");
  EXPECT_EQ(seq.map()[1].second, &e1);
  EXPECT_EQ(seq.map()[2], node_pair(&key, &added));
  EXPECT_EQ(seq.size(), 2u);
}

TEST_F(NodeData, RemoveKeepsOrderAndDropsPendingPairs) {
  node_data data;
  node& a = Defined("a");
  node& b = Undefined();
  node& c = Defined("c");
  node& va = Defined("va");
  node& vb = Defined("vb");
  node& vc = Defined("vc");
  data.insert(a, va, mem);
  data.insert(b, vb, mem);
  data.insert(c, vc, mem);
  data.mark_defined();
  // The pair must leave the pending ones as well as the map. If it stayed among them, defining b
  // below would change the size of a map that no longer holds b.
  EXPECT_TRUE(data.remove(b, mem));
  EXPECT_EQ(data.map(),
            (std::vector<node_pair>{node_pair(&a, &va), node_pair(&c, &vc)}));
  EXPECT_EQ(data.size(), 2u);
  b.set_scalar("b");
  EXPECT_EQ(data.size(), 2u);
  EXPECT_TRUE(data.remove(a, mem));
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(Pairs(data), std::vector<node_pair>{node_pair(&c, &vc)});
}

TEST_F(NodeData, RemovingAPendingPairBeforeAnySizeQuery) {
  node_data data;
  node& k = Defined("k");
  node& v = Undefined();
  data.insert(k, v, mem);
  data.mark_defined();
  // No size() call has looked at the pending pair before it is removed, so remove has to settle
  // the count by itself. A leftover would be subtracted from the next pair, and the last check
  // would read 0 instead of 1.
  EXPECT_TRUE(data.remove(k, mem));
  EXPECT_EQ(data.size(), 0u);
  data.insert(Defined("k2"), Defined("v2"), mem);
  EXPECT_EQ(data.size(), 1u);
}

using NodeStorage = Pooled;

TEST_F(NodeStorage, LinkDependentDefinesAtOnceWhenDefined) {
  node& defined = Defined("d");
  node& dependent = Undefined();
  // The argument is the one that waits: it becomes defined when the node called on does. As that
  // has already happened the link takes effect at once, and with no kind of its own the dependent
  // becomes a null.
  defined.link_dependent(dependent);
  EXPECT_TRUE(dependent.defined());
  EXPECT_EQ(dependent.type(), NodeType::Null);
}

TEST_F(NodeStorage, MarkDefinedReachesChainsDiamondsAndCycles) {
  // a -> b -> c: c depends on b, b on a.
  node& a = Undefined();
  node& b = Undefined();
  node& c = Undefined();
  a.link_dependent(b);
  b.link_dependent(c);
  node& unrelated = Undefined();
  EXPECT_FALSE(b.defined());
  EXPECT_FALSE(c.defined());
  // Only the head is touched; b is reached through a and c through b. The unrelated node shows
  // that the pool as a whole is not affected.
  a.mark_defined();
  EXPECT_TRUE(a.defined());
  EXPECT_TRUE(b.defined());
  EXPECT_TRUE(c.defined());
  EXPECT_FALSE(unrelated.defined());

  // A diamond: bottom waits for both left and right and is reached twice, as left is by its double
  // link. Repeated visits must do no harm.
  node& top = Undefined();
  node& left = Undefined();
  node& right = Undefined();
  node& bottom = Undefined();
  top.link_dependent(left);
  top.link_dependent(right);
  left.link_dependent(bottom);
  right.link_dependent(bottom);
  top.link_dependent(left);  // linked twice
  top.mark_defined();
  for (node* n : {&left, &right, &bottom}) EXPECT_TRUE(n->defined());

  node& x = Undefined();
  node& y = Undefined();
  x.link_dependent(y);
  y.link_dependent(x);
  // Each of the two waits for the other, so the walk from y to x leads back to y. It can end only
  // by stopping at nodes that are already defined.
  y.mark_defined();
  EXPECT_TRUE(x.defined());
  EXPECT_TRUE(y.defined());
}

// A node's count of links and whether something waits for it share one
// word with its block's address: neither may disturb the other.
TEST_F(NodeStorage, LinksAndWaitingCollectionsStayApart) {
  node& entry = Undefined();
  node& seq = Undefined();
  node& other = Undefined();
  EXPECT_FALSE(entry.linked());
  EXPECT_EQ(entry.waiting_collection(), nullptr);
  entry.link_dependent(seq);
  // Waiting is not counted as a link: only note_link makes linked() true, and it leaves the
  // waiting collection unchanged in turn.
  EXPECT_FALSE(entry.linked());
  EXPECT_EQ(entry.waiting_collection(), &seq);
  for (int i = 0; i < 4; ++i) entry.note_link();
  EXPECT_TRUE(entry.linked());
  EXPECT_EQ(entry.waiting_collection(), &seq);
  EXPECT_EQ(other.waiting_collection(), nullptr);
  // Now two collections wait for the same entry, and its definition must reach both.
  entry.link_dependent(other);
  entry.set_scalar("x");
  EXPECT_TRUE(seq.defined());
  EXPECT_TRUE(other.defined());
  // The waiting ones are released once they are defined, while the count of links outlives the
  // change.
  EXPECT_EQ(entry.waiting_collection(), nullptr);
  EXPECT_TRUE(entry.linked());
  EXPECT_EQ(entry.scalar(), "x");
}

TEST_F(NodeStorage, MarkDefinedKeepsTheKindOfADefinedNode) {
  node& a = Defined("text");
  node& b = Undefined();
  b.link_dependent(a);
  // a is a dependent that was defined beforehand. Reaching it must not reset it to a null, or its
  // text would be lost as a value.
  b.mark_defined();
  EXPECT_EQ(a.type(), NodeType::Scalar);
  EXPECT_EQ(a.scalar(), "text");
}

TEST_F(NodeStorage, SettersDefineTheNodeAndItsDependentsExceptSetMark) {
  struct Case {
    const char* name;
    void (*apply)(node&);
    bool defines;
    NodeType::value kind;
  };
  // set_tag and set_style say nothing about the kind, so an undefined node they define becomes a
  // null. set_mark is the exception that defines nothing, neither the node nor those waiting for
  // it.
  const Case cases[] = {
      {"set_type Null", [](node& n) { n.set_type(NodeType::Null); }, true,
       NodeType::Null},
      {"set_type Scalar", [](node& n) { n.set_type(NodeType::Scalar); }, true,
       NodeType::Scalar},
      {"set_type Sequence", [](node& n) { n.set_type(NodeType::Sequence); },
       true, NodeType::Sequence},
      {"set_type Map", [](node& n) { n.set_type(NodeType::Map); }, true,
       NodeType::Map},
      {"set_tag", [](node& n) { n.set_tag("!t"); }, true, NodeType::Null},
      {"set_style", [](node& n) { n.set_style(EmitterStyle::Flow); }, true,
       NodeType::Null},
      {"set_null", [](node& n) { n.set_null(); }, true, NodeType::Null},
      {"set_scalar", [](node& n) { n.set_scalar("s"); }, true,
       NodeType::Scalar},
      {"set_mark", [](node& n) { n.set_mark(Mark(1, 2, 3)); }, false,
       NodeType::Undefined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node& n = Undefined();
    node& dependent = Undefined();
    node& further = Undefined();
    n.link_dependent(dependent);
    // A second step in the chain, so that each setter is seen to start the whole propagation and
    // not just to define its direct dependents.
    dependent.link_dependent(further);
    c.apply(n);
    EXPECT_EQ(n.defined(), c.defines);
    EXPECT_EQ(n.type(), c.kind);
    EXPECT_EQ(dependent.defined(), c.defines);
    EXPECT_EQ(further.defined(), c.defines);
  }
}

TEST_F(NodeStorage, PushBackDefinesTheSequenceWithItsFirstDefinedEntry) {
  node& outer = Undefined();
  node& seq = Undefined();
  node& entry = Undefined();
  // Each push_back at node level makes the collection wait for its entry. Here that gives a chain
  // from entry through seq to outer, with nothing defined at first.
  outer.push_back(seq, mem);
  seq.push_back(entry, mem);
  EXPECT_FALSE(seq.defined());
  EXPECT_FALSE(outer.defined());
  EXPECT_EQ(seq.sequence(), std::vector<node*>{&entry});
  EXPECT_EQ(seq.size(), 0u);

  // Defining the innermost node defines both collections on the way out. Each then has a size of
  // 1, since the run of defined entries in each begins with a node that has just become defined.
  entry.set_scalar("e");
  EXPECT_TRUE(seq.defined());
  EXPECT_EQ(seq.type(), NodeType::Sequence);
  EXPECT_EQ(seq.size(), 1u);
  EXPECT_TRUE(outer.defined());
  EXPECT_EQ(outer.type(), NodeType::Sequence);
  EXPECT_EQ(outer.size(), 1u);

  node& other = Undefined();
  other.push_back(Defined("d"), mem);
  EXPECT_TRUE(other.defined());
  EXPECT_EQ(other.type(), NodeType::Sequence);
}

TEST_F(NodeStorage, InsertLinksBothKeyAndValue) {
  struct Case {
    const char* name;
    bool defineKey;  // which side is defined afterwards
  };
  // The pair is tried from both ends, because a map waits for either side but counts the pair only
  // with both. The first set_scalar defines the map at size 0, the second brings the size to 1.
  for (const Case& c : {Case{"key", true}, Case{"value", false}}) {
    SCOPED_TRACE(c.name);
    node& map = Undefined();
    node& key = Undefined();
    node& value = Undefined();
    map.insert(key, value, mem);
    EXPECT_FALSE(map.defined());
    (c.defineKey ? key : value).set_scalar("x");
    EXPECT_TRUE(map.defined());
    EXPECT_EQ(map.type(), NodeType::Map);
    EXPECT_EQ(map.size(), 0u);
    (c.defineKey ? value : key).set_scalar("y");
    EXPECT_EQ(map.size(), 1u);
  }
}

TEST_F(NodeStorage, InsertOfADefinedKeyDefinesTheMapAtOnce) {
  node& map = Undefined();
  node& value = Undefined();
  // The key is defined already, so linking it takes effect inside insert, with no setter called on
  // the map.
  map.insert(Defined("k"), value, mem);
  EXPECT_TRUE(map.defined());
  EXPECT_EQ(map.size(), 0u);
}

TEST_F(NodeStorage, ChangingGetCreatesAValueThatDefinesTheMap) {
  node& outer = Undefined();
  node& map = Undefined();
  outer.push_back(map, mem);
  node& key = Undefined();
  node& value = map.get(key, mem);
  EXPECT_FALSE(value.defined());
  EXPECT_FALSE(map.defined());
  EXPECT_FALSE(outer.defined());

  value.set_scalar("v");
  EXPECT_TRUE(map.defined());
  EXPECT_EQ(map.type(), NodeType::Map);
  EXPECT_TRUE(outer.defined());
  EXPECT_EQ(map.size(), 0u);
  // The map is defined through its value by now. The key adds nothing to that, but it completes
  // the pair and so raises the size from 0 to 1.
  key.set_scalar("k");
  EXPECT_EQ(map.size(), 1u);
}

// The lookup links only the value: a defined key alone does not define the
// map; defining the value does, and the pair then counts.
TEST_F(NodeStorage, ChangingGetDefinesTheMapWhenTheValueIsDefined) {
  node& map = Undefined();
  node& value = map.get(Defined("k"), mem);
  EXPECT_FALSE(map.defined());
  EXPECT_FALSE(value.defined());
  EXPECT_EQ(map.size(), 0u);
  value.set_scalar("v");
  EXPECT_TRUE(map.defined());
  EXPECT_EQ(map.size(), 1u);
}

TEST_F(NodeStorage, NodeLevelLookupsAndRemoveForward) {
  node& map = Undefined();
  node& key = Defined("k");
  node& value = Defined("v");
  map.insert(key, value, mem);
  const node& readOnly = map;
  EXPECT_EQ(readOnly.get(key, mem), &value);
  EXPECT_EQ(&map.get(key, mem), &value);
  EXPECT_TRUE(map.remove(key, mem));
  EXPECT_EQ(readOnly.get(key, mem), nullptr);
  EXPECT_EQ(map.size(), 0u);
}

TEST_F(NodeStorage, SetRefMakesTheSameNode) {
  node& original = Defined("text");
  node& alias = Undefined();
  EXPECT_FALSE(alias.is(original));
  // The alias takes over the identity and with it the payload. What is written through either node
  // from here on is read through both.
  alias.set_ref(original);
  EXPECT_TRUE(alias.is(original));
  EXPECT_TRUE(original.is(alias));
  EXPECT_EQ(alias.identity(), original.identity());
  EXPECT_EQ(alias.scalar(), "text");
  alias.set_scalar("changed");
  EXPECT_EQ(original.scalar(), "changed");

  // Lookups and removals find a key through any node that is it.
  node& map = Undefined();
  node& value = Defined("v");
  // Stored under original, then looked up and removed through alias: keys are compared by
  // identity, not by the address of the node passed in.
  map.insert(original, value, mem);
  EXPECT_EQ(static_cast<const node&>(map).get(alias, mem), &value);
  EXPECT_TRUE(map.remove(alias, mem));
  EXPECT_EQ(map.size(), 0u);
}

TEST_F(NodeStorage, SetDataSharesThePayloadButNotTheIdentity) {
  node& source = Defined("text");
  source.set_tag("!t");
  node& target = Undefined();
  // The two nodes now read and write one payload but stay different nodes, so a map keyed by
  // source does not find target.
  target.set_data(source);
  EXPECT_FALSE(target.is(source));
  EXPECT_TRUE(target.defined());
  EXPECT_EQ(target.type(), NodeType::Scalar);
  EXPECT_EQ(target.scalar(), "text");
  EXPECT_EQ(target.tag(), "!t");
  target.set_scalar("changed");
  EXPECT_EQ(source.scalar(), "changed");

  node& map = Undefined();
  map.insert(source, Defined("v"), mem);
  EXPECT_EQ(static_cast<const node&>(map).get(target, mem), nullptr);
}

TEST_F(NodeStorage, SetDataFromADefinedNodeDefinesTheDependents) {
  node& seq = Undefined();
  node& entry = Undefined();
  seq.push_back(entry, mem);
  node& source = Defined("x");
  // The payload taken over is defined, so this counts as a definition of entry and reaches the
  // sequence that waits for it, just as set_scalar would.
  entry.set_data(source);
  EXPECT_TRUE(entry.defined());
  EXPECT_TRUE(seq.defined());
  EXPECT_EQ(seq.size(), 1u);
}

// Identities and payloads shared and given again, in any order, across
// blocks, against a model: set_ref gives a node another's identity,
// set_data gives the identity a node has another's payload, and a
// payload given back to the identity of the cell it lives in counts too.
TEST(NodeSharing, RefsAndPayloadsFollowTheirModelAcrossBlocks) {
  memory pool;
  constexpr std::size_t Count = 3000;  // several blocks, of several sizes
  std::vector<node*> nodes;
  for (std::size_t i = 0; i < Count; ++i) {
    nodes.push_back(&pool.create_node());
    nodes.back()->set_scalar("p" + std::to_string(i));
  }
  // The identity of each node, by the node that began it, and the payload
  // each identity reads, by the node whose cell holds it.
  std::vector<std::size_t> identity(Count);
  std::vector<std::size_t> payload(Count);
  // At the start each node has its own identity and each identity its own payload. What a node
  // should read is therefore always found in two steps, payload[identity[x]].
  for (std::size_t i = 0; i < Count; ++i) identity[i] = payload[i] = i;

  // A few nodes from far apart, so that most steps cross blocks.
  const std::size_t picks[] = {0, 1, 2, 5, 17, 100, 640, 1500, 2047, 2999};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::size_t n) {
    // A fixed seed makes every run take the same steps. The unsigned product wraps by the rules of
    // the language, and the result uses the upper half because the low bits of such a generator
    // repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 16) % n);
  };
  for (int step = 0; step < 400; ++step) {
    const std::size_t a = picks[next(10)];
    const std::size_t b = picks[next(10)];
    if (next(2) == 0) {
      nodes[a]->set_ref(*nodes[b]);
      // Only node a moves to another identity; nodes that shared its former one stay behind with
      // it.
      identity[a] = identity[b];
    } else {
      nodes[a]->set_data(*nodes[b]);
      // The payload changes for the identity, and so for every node that has it. If set_ref gave
      // node 5 the identity 2, then set_data from node 17 makes nodes 2 and 5 both read "p17", and
      // neither is node 17.
      payload[identity[a]] = payload[identity[b]];
    }
    // After every step all ten nodes are read and all hundred ordered pairs compared, so a step
    // that disturbs a node it did not name is caught where it happens.
    for (std::size_t x : picks) {
      ASSERT_EQ(nodes[x]->scalar(), "p" + std::to_string(payload[identity[x]]))
          << "step " << step << ", node " << x;
      for (std::size_t y : picks)
        ASSERT_EQ(nodes[x]->is(*nodes[y]), identity[x] == identity[y]);
    }
  }
  // Writing through a node shows through every node reading that payload.
  for (std::size_t x : picks) {
    nodes[x]->set_scalar("w" + std::to_string(x));
    // Checked straight after each write, since the write for a later node may go to the same
    // payload and replace the text.
    for (std::size_t y : picks) {
      if (payload[identity[y]] == payload[identity[x]]) {
        ASSERT_EQ(nodes[y]->scalar(), "w" + std::to_string(x));
      }
    }
  }
  // The nodes that took part in nothing keep their own.
  for (std::size_t i = 3; i < Count; i += 97) {
    if (identity[i] == i && payload[i] == i) {
      EXPECT_EQ(nodes[i]->scalar(), "p" + std::to_string(i));
    }
  }
}

TEST_F(NodeStorage, AMillionLongChainIsMarkedDefined) {
  constexpr std::size_t Length = 1000000;
  std::vector<node*> chain;
  chain.reserve(Length);
  for (std::size_t i = 0; i < Length; ++i) chain.push_back(&Undefined());
  // Each node depends on the next one.
  for (std::size_t i = 0; i + 1 < Length; ++i)
    chain[i + 1]->link_dependent(*chain[i]);
  // The propagation starts at the last node and runs through to the first. A walk that called
  // itself once for each link would need a million nested calls, far more than a usual stack
  // allows, so it has to work without recursion.
  chain.back()->mark_defined();
  std::size_t defined = 0;
  for (const node* n : chain) defined += n->defined() ? 1 : 0;
  EXPECT_EQ(defined, Length);
}

TEST(MemoryPool, CreateNodeGivesSeparateNodesInTheInitialState) {
  memory pool;
  EXPECT_EQ(pool.size(), 0u);
  node& a = pool.create_node();
  node& b = pool.create_node();
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_NE(&a, &b);
  EXPECT_FALSE(a.is(b));
  for (const node* n : {&a, &b}) {
    EXPECT_FALSE(n->defined());
    EXPECT_EQ(n->type(), NodeType::Undefined);
    EXPECT_TRUE(n->mark().IsNull());
    EXPECT_EQ(n->tag(), "");
    EXPECT_EQ(n->scalar(), "");
    EXPECT_EQ(n->style(), EmitterStyle::Default);
    EXPECT_EQ(n->size(), 0u);
  }
  a.set_scalar("a");
  EXPECT_FALSE(b.defined());
  EXPECT_EQ(b.scalar(), "");
}

TEST(MemoryPool, NodesStayInPlaceAsThePoolGrows) {
  memory pool;
  std::vector<node*> nodes;
  for (int i = 0; i < 5000; ++i) {
    // The addresses are taken while the pool is still small and used after it has grown to 5000
    // nodes. Collections, links and handles refer to nodes by address, so growth must not move
    // them.
    nodes.push_back(&pool.create_node());
    nodes.back()->set_scalar(std::to_string(i));
  }
  EXPECT_EQ(pool.size(), 5000u);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    ASSERT_EQ(nodes[i]->scalar(), std::to_string(i)) << i;
}

TEST(MemoryPool, MergeWithItselfOrTheSamePoolDoesNothing) {
  memory_holder a;
  for (int i = 0; i < 3; ++i) a.create_node();
  a.merge(a);
  EXPECT_EQ(a.size(), 3u);
  // Copying a holder shares the pool and does not duplicate nodes. Merging the two must notice
  // this, or the three nodes would be taken in again.
  memory_holder sharing = a;
  EXPECT_TRUE(sharing.shares_pool_with(a));
  a.merge(sharing);
  sharing.merge(a);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_TRUE(sharing.shares_pool_with(a));
  // The copies are still tied together after the merges: a node created through one counts in the
  // other.
  a.create_node();
  EXPECT_EQ(sharing.size(), 4u);
}

TEST(MemoryPool, MergedHoldersShareOnePoolWithTheNodesOfBoth) {
  struct Case {
    std::size_t first, second;
  };
  const Case cases[] = {{0, 0}, {0, 3}, {3, 0}, {1, 1}, {2, 5}, {700, 1300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
    memory_holder a;
    memory_holder b;
    for (std::size_t i = 0; i < c.first; ++i) a.create_node();
    for (std::size_t i = 0; i < c.second; ++i) b.create_node();
    EXPECT_FALSE(a.shares_pool_with(b));
    a.merge(b);
    EXPECT_TRUE(a.shares_pool_with(b));
    EXPECT_TRUE(b.shares_pool_with(a));
    EXPECT_EQ(a.size(), c.first + c.second);
    EXPECT_EQ(b.size(), c.first + c.second);
    // One node is created through each holder after the merge and counted through the other, which
    // shows that both really write to one pool and do not merely hold equal contents.
    b.create_node();
    EXPECT_EQ(a.size(), c.first + c.second + 1);
    a.create_node();
    EXPECT_EQ(b.size(), c.first + c.second + 2);
    // Merging again, either way round, adds nothing.
    a.merge(b);
    b.merge(a);
    EXPECT_EQ(a.size(), c.first + c.second + 2);
  }
}

TEST(MemoryPool, MemoryMergeAddsEachNodeOnce) {
  memory a;
  memory b;
  a.create_node();
  b.create_node();
  b.create_node();
  // Merging bare pools works in one direction: a takes in the nodes of b while b stays a pool of
  // its own with two. The repeated call finds them present, so a remains at 3 and not 5.
  a.merge(b);
  a.merge(b);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 2u);
  // Of the three nodes in a only its own first one is new to b, which therefore goes from 2 to 3.
  b.merge(a);  // a holds b's nodes already
  EXPECT_EQ(b.size(), 3u);
  a.merge(a);
  EXPECT_EQ(a.size(), 3u);
}

// A holder that shared the old pool of either side joins the merged pool
// too: nodes created through it afterwards belong to the one pool that
// every holder of the joined graphs keeps alive.
TEST(MemoryPool, OtherHoldersOfEitherOldPoolJoinToo) {
  for (std::size_t old = 1; old <= 4; ++old) {
    for (const bool onFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(old) + (onFirst ? " first" : " second"));
      memory_holder a;
      a.create_node();
      memory_holder b;
      for (std::size_t i = 0; i < old; ++i) b.create_node();
      // Copied before the merge, so it refers to one of the two old pools. It takes no part in the
      // merge itself and still has to end up with the joined one.
      memory_holder onOld = onFirst ? a : b;
      a.merge(b);
      EXPECT_TRUE(onOld.shares_pool_with(a));
      EXPECT_TRUE(onOld.shares_pool_with(b));
      EXPECT_EQ(onOld.size(), old + 1);
      // The joined pool has old + 1 nodes, one from a and the rest from b. The node created
      // through the bystander makes it old + 2 for both merged holders.
      onOld.create_node();
      EXPECT_EQ(a.size(), old + 2);
      EXPECT_EQ(b.size(), old + 2);
    }
  }
}

// Chains of joins: each new holder is merged with a holder of an earlier
// join, never with the root's own; every holder still sees one pool.
TEST(MemoryPool, HoldersOfChainedJoinsShareOnePool) {
  std::vector<memory_holder> holders(40);
  // Holder i gets i % 3 + 1 nodes, so the pools differ in size. Forty holders make thirteen rounds
  // of 1 + 2 + 3 and one more node, 79 in all.
  for (std::size_t i = 0; i < holders.size(); ++i)
    for (std::size_t n = 0; n <= i % 3; ++n) holders[i].create_node();
  // i / 2 is smaller than i, so the holder merged with has been through its own join already, and
  // the joins build up in a tree. Holder 9, for example, joins through 4, then 2, 1 and 0.
  for (std::size_t i = 1; i < holders.size(); ++i)
    holders[i].merge(holders[i / 2]);
  std::size_t total = 0;
  for (std::size_t i = 0; i < holders.size(); ++i) total += i % 3 + 1;
  for (const memory_holder& h : holders) {
    EXPECT_TRUE(h.shares_pool_with(holders.front()));
    EXPECT_EQ(h.size(), total);
  }
  holders.back().create_node();
  EXPECT_EQ(holders.front().size(), total + 1);
}

TEST(MemoryPool, NodesOutliveThePoolTheyWereCreatedIn) {
  auto a = std::make_unique<memory>();
  auto b = std::make_unique<memory>();
  std::vector<node*> made;
  for (int i = 0; i < 10; ++i) {
    made.push_back(&b->create_node());
    made.back()->set_scalar("b" + std::to_string(i));
  }
  a->merge(*b);
  // The pool that made the nodes is destroyed here. The merge has given a a share in their
  // storage, so the raw pointers in made remain usable as long as a lives.
  b.reset();
  EXPECT_EQ(a->size(), 10u);
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(made[i]->scalar(), "b" + std::to_string(i));
}

TEST(MemoryPool, AnOldPoolKeepsItsNodesAfterTheMergedOneIsGone) {
  memory_holder onOld;
  node* kept = nullptr;
  {
    memory_holder a;
    memory_holder b;
    kept = &b.create_node();
    kept->set_scalar("kept");
    // Replaces the holder's own pool by the one of b, before the merge. When a and b end with the
    // block, onOld is the last holder left and has to keep the node alive alone.
    onOld = b;
    a.merge(b);
  }
  EXPECT_EQ(onOld.size(), 1u);
  EXPECT_EQ(kept->scalar(), "kept");
}

// Gives each node notes naming it, so that a node that finds another's
// block (or another slot) reads the wrong text or none.
void NameEach(const std::vector<node*>& nodes, const std::string& prefix) {
  // edit_notes gives a node notes to write to if it has none yet, so the helper can be used on
  // nodes fresh from the pool.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    nodes[i]->edit_notes()->comments.line = prefix + std::to_string(i);
}

void ExpectNamed(const std::vector<node*>& nodes, const std::string& prefix) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const YAML::detail::node_notes* notes = nodes[i]->notes();
    // Stops before a null pointer is read. An ASSERT in a helper ends only the helper, so the
    // calling test reports the failure and goes on.
    ASSERT_NE(notes, nullptr) << prefix << i;
    ASSERT_EQ(notes->comments.line, prefix + std::to_string(i));
  }
}

// Enough nodes for every size of block a pool makes and for several blocks
// of the largest size, which share allocations.
constexpr int ManyNodes = 40000;

TEST(MemoryPool, EveryNodeFindsItsOwnBlockInEveryBlockSize) {
  memory pool;
  std::vector<node*> nodes;
  for (int i = 0; i < ManyNodes; ++i) nodes.push_back(&pool.create_node());
  NameEach(nodes, "n");

  // Each block's span holds the next nodes in the order they were made.
  std::vector<YAML::detail::node_span> spans;
  pool.spans(spans);
  // A lower bound rather than an exact number, so the test depends on there being many blocks but
  // not on how the pool divides the nodes.
  ASSERT_GT(spans.size(), 20u);
  std::vector<std::size_t> spanOf;
  std::size_t at = 0;
  for (std::size_t s = 0; s < spans.size(); ++s) {
    for (std::size_t k = 0; k < spans[s].count; ++k, ++at) {
      ASSERT_LT(at, nodes.size());
      // An unshared node's identity lies in its own slot, so its address must be the start of the
      // span plus k strides. Comparing char pointers with this macro compares addresses, not text.
      ASSERT_EQ(reinterpret_cast<const char*>(nodes[at]->identity()),
                spans[s].first + k * spans[s].stride);
      spanOf.push_back(s);
    }
  }
  ASSERT_EQ(at, nodes.size());

  // A node linked twice marks its own block, and only that one, shared.
  std::vector<bool> marked(spans.size(), false);
  for (std::size_t s = 0; s < spans.size(); s += 3) marked[s] = true;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Skips unmarked blocks and each node whose successor is in the same block. That leaves the
    // last node of a marked block, the one nearest to the following block, which would be marked
    // by mistake if the lookup went one block too far.
    if (!marked[spanOf[i]] || (i + 1 < nodes.size() && spanOf[i + 1] == spanOf[i]))
      continue;  // the last node of each marked block
    nodes[i]->note_link();
    nodes[i]->note_link();
  }
  spans.clear();
  pool.spans(spans);
  for (std::size_t s = 0; s < spans.size(); ++s)
    EXPECT_EQ(spans[s].shared, marked[s]) << s;

  // Dependents are kept by the block of the node waited for.
  for (std::size_t i = 0; i + 1 < nodes.size(); i += 101)
    nodes[i]->link_dependent(*nodes[i + 1]);
  for (std::size_t i = 0; i + 1 < nodes.size(); i += 101)
    ASSERT_EQ(nodes[i]->waiting_collection(), nodes[i + 1]) << i;
  // Names are read again at the end because links and dependents are recorded through the same
  // blocks and must not have disturbed the notes.
  ExpectNamed(nodes, "n");
}

TEST(MemoryPool, MergedPoolsKeepEveryBlockFindable) {
  auto a = std::make_unique<memory_holder>();
  auto b = std::make_unique<memory_holder>();
  std::vector<node*> fromA;
  std::vector<node*> fromB;
  for (int i = 0; i < 3000; ++i) fromA.push_back(&a->create_node());
  for (int i = 0; i < ManyNodes / 2; ++i) fromB.push_back(&b->create_node());
  NameEach(fromA, "a");
  NameEach(fromB, "b");
  a->merge(*b);
  // The nodes of b are now held through a alone. Creating more afterwards shows that new blocks
  // can be added without losing those taken over.
  b.reset();
  std::vector<node*> later;
  for (int i = 0; i < ManyNodes / 2; ++i) later.push_back(&a->create_node());
  NameEach(later, "c");
  ExpectNamed(fromA, "a");
  ExpectNamed(fromB, "b");
  ExpectNamed(later, "c");

  // A pool that gave its blocks to another goes on making nodes in new
  // blocks of its own, while the other keeps the old ones alive.
  auto x = std::make_unique<memory>();
  auto y = std::make_unique<memory>();
  std::vector<node*> before;
  for (int i = 0; i < ManyNodes / 2; ++i) before.push_back(&y->create_node());
  NameEach(before, "y");
  x->merge(*y);
  std::vector<node*> after;
  for (int i = 0; i < ManyNodes / 2; ++i) after.push_back(&y->create_node());
  NameEach(after, "z");
  // Has to come before y.reset(), since the nodes made after the merge belong to y only and end
  // with it.
  ExpectNamed(after, "z");
  y.reset();
  // x counts the nodes y had when they were merged and none that y made later; merging bare pools
  // does not tie them together as merging holders does.
  EXPECT_EQ(x->size(), before.size());
  ExpectNamed(before, "y");
}

TEST(NodeHandleStorage, DefaultHandleHoldsNoScalar) {
  const YAML::Node node;
  EXPECT_NE(node.Type(), NodeType::Scalar);
  EXPECT_FALSE(node.IsScalar());
  EXPECT_EQ(node.Scalar(), "");
  // Scalar() returns a reference, so without a scalar it needs a string that outlives the call.
  // Comparing addresses shows that it is the shared one and not a temporary.
  EXPECT_EQ(&node.Scalar(), &node_data::empty_scalar());
  EXPECT_EQ(node.size(), 0u);
  EXPECT_TRUE(node.begin() == node.end());
}

TEST(NodeHandleStorage, TypeIsTheKindTheNodeReports) {
  for (const NodeType::value t :
       {NodeType::Undefined, NodeType::Null, NodeType::Scalar,
        NodeType::Sequence, NodeType::Map}) {
    SCOPED_TRACE(t);
    const YAML::Node node(t);
    EXPECT_EQ(node.Type(), t);
    EXPECT_EQ(node.IsScalar(), t == NodeType::Scalar);
    EXPECT_EQ(node.IsDefined(), t != NodeType::Undefined);
    // An undefined node has no value to read.
    if (t == NodeType::Undefined)
      EXPECT_THROW((void)node.Scalar(), YAML::InvalidNode);
    else
      EXPECT_EQ(node.Scalar(), "");
  }
  const YAML::Node scalar("text");
  EXPECT_EQ(scalar.Type(), NodeType::Scalar);
  EXPECT_EQ(scalar.Scalar(), "text");
}

TEST(NodeHandleStorage, TheValueOfANewKeyReadsUndefined) {
  YAML::Node map(NodeType::Map);
  // Indexing a map that is not const adds the key with an undefined value. The pair is pending,
  // which is why the size below is still 0, and reading the value throws until something is
  // assigned.
  const YAML::Node value = map["k"];
  EXPECT_EQ(value.Type(), NodeType::Undefined);
  EXPECT_FALSE(value.IsScalar());
  EXPECT_THROW((void)value.Scalar(), YAML::InvalidNode);
  EXPECT_EQ(map.size(), 0u);
}

TEST(NodeHandleStorage, CopiesNameOneNodeAndKeepTheGraphAlive) {
  std::optional<YAML::Node> original{YAML::Node(NodeType::Sequence)};
  original->push_back(YAML::Node("entry"));
  YAML::Node copy = *original;
  EXPECT_TRUE(copy.is(*original));
  copy.push_back(YAML::Node("second"));
  EXPECT_EQ(original->size(), 2u);
  // Drops the first handle while the copy remains. The copy alone must keep the sequence and both
  // entries alive, including the one that was appended through the other handle.
  original.reset();
  ASSERT_EQ(copy.size(), 2u);
  std::vector<std::string> texts;
  for (const auto& entry : copy) texts.push_back(entry.Scalar());
  EXPECT_EQ(texts, (std::vector<std::string>{"entry", "second"}));
}

TEST(NodeHandleStorage, StoredNodesLiveOnAfterTheirOwnHandlesAreGone) {
  YAML::Node map(NodeType::Map);
  YAML::Node seq(NodeType::Sequence);
  {
    // Each value's pool is given up by its last handle here; the graph
    // that received it holds its node from now on.
    YAML::Node value("in map");
    map["k"] = value;
    YAML::Node entry("in sequence");
    seq.push_back(entry);
  }
  EXPECT_EQ(map["k"].Scalar(), "in map");
  EXPECT_EQ(seq.begin()->Scalar(), "in sequence");
}

TEST(NodeHandleStorage, AHandleIntoAGraphKeepsAllOfItAlive) {
  YAML::Node inner;
  {
    YAML::Node root(NodeType::Map);
    // The first subscript adds a value for "a", and the second turns that value into a map in
    // order to look up "b" in it.
    root["a"]["b"] = "deep";
    inner = root["a"];
  }
  // The const reference selects the lookup that cannot add a key, so reading here leaves the map
  // as it is and its size tells what was really stored.
  const YAML::Node& readOnly = inner;
  EXPECT_EQ(readOnly["b"].Scalar(), "deep");
  EXPECT_EQ(readOnly.size(), 1u);
}

}  // namespace

// A collection built from its entries at once keeps them in its own
// allocation; growing past them, removing and clearing must keep every
// entry in order and free only what was allocated apart.
TEST_F(NodeStorage, CollectionsBuiltAtOnceGrowShrinkAndConvert) {
  node& seq = Undefined();
  seq.set_type(NodeType::Sequence);
  std::vector<node*> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(&Defined("e" + std::to_string(i)));
    entries.back()->note_link();
  }
  // Takes all three entries in one call, to fill a sequence that is defined and still empty. The
  // loop after it appends one at a time and so carries the collection past the room it was built
  // with.
  seq.adopt_entries(entries.data(), entries.size());
  EXPECT_EQ(seq.sequence(), entries);
  for (int i = 3; i < 40; ++i) {
    entries.push_back(&Defined("e" + std::to_string(i)));
    seq.push_back(*entries.back(), mem);
  }
  EXPECT_EQ(seq.sequence(), entries);
  EXPECT_EQ(seq.size(), 40u);
  // Removing from the middle moves the later entries down by one: 39 are left and the last has
  // index 38, which the second removal takes. That leaves 38.
  EXPECT_TRUE(seq.remove_entry(1));
  entries.erase(entries.begin() + 1);
  EXPECT_TRUE(seq.remove_entry(38));
  entries.pop_back();
  EXPECT_EQ(seq.sequence(), entries);
  EXPECT_EQ(seq.size(), 38u);
  // Turning it into a map keys the entries by index.
  node& key = Defined("k");
  node& value = Defined("v");
  // The keys come from the present positions, not from the entries' texts. The 38 entries get "0"
  // to "37", and the new pair goes to index 38.
  seq.insert(key, value, mem);
  ASSERT_EQ(seq.map().size(), 39u);
  EXPECT_EQ(seq.map()[0].first->scalar(), "0");
  EXPECT_EQ(seq.map()[0].second, entries[0]);
  EXPECT_EQ(seq.map()[37].second, entries[37]);
  EXPECT_EQ(seq.map()[38], node_pair(&key, &value));
  EXPECT_TRUE(seq.sequence().empty());

  node& map = Undefined();
  map.set_type(NodeType::Map);
  std::vector<node*> sides;
  std::vector<node_pair> pairs;
  for (int i = 0; i < 2; ++i) {
    // Keys and values alternate in sides, k0, v0, k1, v1, which is the layout adopt_pairs is
    // given. Its count is in pairs, so 2 stands for four nodes.
    sides.push_back(&Defined("k" + std::to_string(i)));
    sides.push_back(&Defined("v" + std::to_string(i)));
    pairs.emplace_back(sides[sides.size() - 2], sides.back());
  }
  map.adopt_pairs(sides.data(), 2, mem);
  EXPECT_EQ(map.map(), pairs);
  for (int i = 2; i < 20; ++i) {
    node& k = Defined("k" + std::to_string(i));
    node& v = Defined("v" + std::to_string(i));
    map.insert(k, v, mem);
    pairs.emplace_back(&k, &v);
  }
  EXPECT_EQ(map.map(), pairs);
  // The key passed in is a new node with the same text, so find_pair goes by text where get and
  // remove go by identity. It returns the position among the stored pairs.
  EXPECT_EQ(map.find_pair(Defined("k13")), 13u);
  EXPECT_TRUE(map.remove(*pairs[0].first, mem));
  pairs.erase(pairs.begin());
  EXPECT_EQ(map.map(), pairs);
  // Removing the first pair moved the rest down by one, so the same text is now found at 12. A
  // position is therefore only good until the next removal.
  EXPECT_EQ(map.find_pair(Defined("k13")), 12u);
  map.set_type(NodeType::Sequence);
  EXPECT_TRUE(map.sequence().empty());
  // The pairs stayed stored while the node was a sequence. Returning to Map is a change of kind,
  // which clears both the adopted pairs and those added later.
  map.set_type(NodeType::Map);
  EXPECT_TRUE(map.map().empty());
}

// The notes of a block's nodes live in slots that notes cleared give to
// the next node that gains some: across several blocks, in an order that
// is neither the nodes' nor its reverse, with notes set, cleared and set
// again, every node keeps exactly its own.
TEST(NodeNotes, EachNodeKeepsItsOwnThroughSetsAndClears) {
  std::shared_ptr<memory_holder> pool = std::make_shared<memory_holder>();
  std::vector<node*> nodes;
  for (int i = 0; i < 3000; ++i) nodes.push_back(&pool->create_node());
  // No value means that the node should have no notes at all, which is checked as a null pointer
  // from notes() and not as an empty text.
  std::vector<std::optional<std::string>> model(nodes.size());
  const auto set = [&](std::size_t i, const std::string& text) {
    YAML::detail::node_notes* notes = nodes[i]->edit_notes();
    ASSERT_NE(notes, nullptr);
    notes->comments.line = text;
    model[i] = text;
  };
  const auto clear = [&](std::size_t i) {
    // Emptying the notes is the first half; tidy_notes then gives up notes with nothing in them,
    // so that notes() returns null and the slot can go to another node.
    if (YAML::detail::node_notes* notes = nodes[i]->edit_notes())
      *notes = YAML::detail::node_notes();
    nodes[i]->tidy_notes();
    model[i].reset();
  };
  // 7919 has no factor in common with 3000, so the products visit every node exactly once, in the
  // order 0, 1919, 838 and so on.
  for (std::size_t k = 0; k < nodes.size(); ++k)
    set((k * 7919) % nodes.size(), "first " + std::to_string(k));
  for (std::size_t i = 0; i < nodes.size(); i += 2) clear(i);
  // Sets notes again on every third of the nodes just cleared, filling slots that were given up,
  // possibly by other nodes. Clearing some odd nodes next leaves 1700 with notes: node 6 reads
  // "again 6", node 3 its first text, nodes 2 and 11 have none.
  for (std::size_t i = 0; i < nodes.size(); i += 6) set(i, "again " + std::to_string(i));
  for (std::size_t i = 1; i < nodes.size(); i += 10) clear(i);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const YAML::detail::node_notes* notes = nodes[i]->notes();
    if (!model[i]) {
      EXPECT_EQ(notes, nullptr);
      continue;
    }
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->comments.line, *model[i]);
  }
}
