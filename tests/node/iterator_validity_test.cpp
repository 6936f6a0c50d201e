// SPDX-License-Identifier: MIT
// Changing a collection while iterating over it: the iteration stays safe
// and visits what the README promises.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "support/expect_unmarked_error.h"

namespace {

using YAML::Load;
using YAML::Node;
using Texts = std::vector<std::string>;

// Runs `change` on the collection at every step of a range-for over it and
// returns the texts visited (a map's keys, a sequence's entries).
Texts VisitWhileChanging(Node& collection,
                         const std::function<void(Node&, const Node&)>& change) {
  Texts visited;
  if (collection.IsMap()) {
    for (auto pair : collection) {
      visited.push_back(pair.first.Scalar());
      change(collection, pair.first);
    }
  } else {
    for (auto entry : collection) {
      visited.push_back(entry.Scalar());
      change(collection, entry);
    }
  }
  return visited;
}

// Each change would make the storage of the pairs or entries grow, or
// shrink, under the running iteration.
TEST(IteratorValidity, ChangesDuringARangeForKeepItSafe) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(Node&, const Node&)> change;
    Texts visited;  // what the iteration sees
    Texts after;    // the keys or entries afterwards
  };
  const Case cases[] = {
      {"probing lookup adds pending pairs", "{a: 1, b: 2}",
       [](Node& m, const Node& key) {
         if (m["x_" + key.Scalar()]) ADD_FAILURE() << "probe found a value";
       },
       {"a", "b"},
       {"a", "b"}},
      {"assignment to new keys", "{a: 1, b: 2}",
       [](Node& m, const Node& key) { m["x_" + key.Scalar()] = 0; },
       {"a", "b"},
       {"a", "b", "x_a", "x_b"}},
      {"force_insert", "{a: 1, b: 2}",
       [](Node& m, const Node& key) { m.force_insert(key.Scalar(), 2); },
       {"a", "b"},
       {"a", "b", "a", "b"}},
      {"removing the current pair", "{a: 1, b: 2, c: 3}",
       [](Node& m, const Node& key) { m.remove(key.Scalar()); },
       {"a", "b", "c"},
       {}},
      {"removing an earlier pair", "{a: 1, b: 2, c: 3}",
       [](Node& m, const Node& key) {
         if (key.Scalar() == "b") m.remove("a");
       },
       {"a", "b", "c"},
       {"b", "c"}},
      {"push_back", "[a, b]",
       [](Node& s, const Node& entry) { s.push_back(entry.Scalar() + "2"); },
       {"a", "b"},
       {"a", "b", "a2", "b2"}},
      {"index one past the end", "[a, b]",
       [](Node& s, const Node& entry) { s[s.size()] = entry.Scalar() + "3"; },
       {"a", "b"},
       {"a", "b", "a3", "b3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node collection = Load(c.text);
    EXPECT_EQ(VisitWhileChanging(collection, c.change), c.visited);
    Texts after;
    if (collection.IsMap()) {
      for (const auto& pair : collection) after.push_back(pair.first.Scalar());
    } else {
      for (const auto& entry : collection) after.push_back(entry.Scalar());
    }
    EXPECT_EQ(after, c.after);
  }
}

// A sequence that a lookup turns into a map ends the iteration over its
// entries; what was reached before stays valid.
TEST(IteratorValidity, ASequenceTurnedIntoAMapEndsItsIteration) {
  Node seq = Load("[a, b, c]");
  Texts visited;
  for (auto entry : seq) {
    visited.push_back(entry.Scalar());
    seq["key"] = "value";
  }
  EXPECT_EQ(visited, (Texts{"a"}));
  EXPECT_TRUE(seq.IsMap());
  EXPECT_EQ(seq.size(), 4u);
}

// An iteration visits the pairs that were there when it began; an iterator
// taken before many insertions still reads its pair and then ends.
TEST(IteratorValidity, IteratorsTakenBeforeAnInsertionStillWork) {
  Node map = Load("{a: 1}");
  auto first = map.begin();
  for (int i = 0; i < 100; ++i) map["k" + std::to_string(i)] = i;
  EXPECT_EQ(first->first.Scalar(), "a");
  EXPECT_EQ(first->second.as<int>(), 1);
  ++first;
  EXPECT_TRUE(first == map.end());
}

// Dereferencing an iterator at its end, of any collection or of none, is a
// clean error instead of a read past the storage.
TEST(IteratorValidity, DereferencingAnEndThrowsBadDereference) {
  const Node map = Load("{a: 1}");
  const Node seq = Load("[a]");
  Node emptied = Load("{a: 1}");
  auto begun = emptied.begin();
  emptied.remove("a");
  struct Case {
    const char* name;
    std::function<void()> use;
  };
  const Case cases[] = {
      {"map end", [&] { (void)*map.end(); }},
      {"sequence end", [&] { (void)seq.end()->Scalar(); }},
      {"scalar begin", [] { (void)*Node("x").begin(); }},
      {"default iterator", [] { (void)*Node::iterator(); }},
      {"past the end", [&] {
         auto it = seq.begin();
         ++it;
         ++it;
         (void)*it;
       }},
      {"a pair removed under it", [&] { (void)begun->first; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(treeloom_test::ThrowsUnmarked<YAML::BadDereference>(
        c.use, "dereferencing an iterator at its end"));
  }
}

}  // namespace
