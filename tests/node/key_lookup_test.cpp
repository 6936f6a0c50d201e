// SPDX-License-Identifier: MIT
// Looking keys up in maps of every size: the first pair of a key wins, in
// insertion order, whether the map is scanned or indexed, and whatever
// happened to its keys since they were stored.
#include <gtest/gtest.h>

#include <string>

#include "treeloom/treeloom.h"

namespace {

// A map of `size` pairs k0: 0, k1: 1, ..., then `k1: duplicate` and a
// sequence key, loaded from text.
YAML::Node LoadMap(int size) {
  std::string text;
  for (int i = 0; i < size; ++i)
    text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  text += "k1: duplicate\n? [a, b]\n: sequence key\n";
  return YAML::Load(text);
}

std::string Key(int i) { return "k" + std::to_string(i); }

TEST(KeyLookup, EveryKeyFindsItsFirstPairAtEverySize) {
  for (const int size : {2, 7, 8, 9, 100, 5000}) {
    SCOPED_TRACE(size);
    YAML::Node map = LoadMap(size);
    const YAML::Node& read = map;
    for (int i = 0; i < size; ++i) {
      ASSERT_TRUE(read[Key(i)]) << Key(i);
      EXPECT_EQ(read[Key(i)].as<int>(), i);
    }
    EXPECT_FALSE(read[Key(size)]);
    EXPECT_FALSE(read["K1"]);
    EXPECT_FALSE(read[""]);
    // The changing lookup finds the same pairs and adds none for them.
    EXPECT_EQ(map[Key(1)].as<int>(), 1);
    EXPECT_EQ(map.size(), static_cast<std::size_t>(size) + 2);
    // Removing the first of a duplicated key uncovers the second.
    EXPECT_TRUE(map.remove(Key(1)));
    EXPECT_EQ(read[Key(1)].as<std::string>(), "duplicate");
    EXPECT_TRUE(map.remove(Key(1)));
    EXPECT_FALSE(read[Key(1)]);
    if (size > 2) {
      EXPECT_EQ(read[Key(2)].as<int>(), 2);
    }
  }
}

TEST(KeyLookup, KeysAddedAfterTheFirstLookupAreFound) {
  YAML::Node map(YAML::NodeType::Map);
  for (int i = 0; i < 300; ++i) {
    map[Key(i)] = i;
    // Looked up at once, so that the index exists while the map grows.
    ASSERT_EQ(map[Key(i)].as<int>(), i);
    ASSERT_EQ(static_cast<const YAML::Node&>(map)[Key(i / 2)].as<int>(),
              i / 2);
  }
  map.force_insert(Key(5), "second");
  EXPECT_EQ(map[Key(5)].as<int>(), 5);
  EXPECT_EQ(map.size(), 301u);
}

// A stored key node may change through another handle to it. The lookups
// that follow must see its new text, not where it was filed.
TEST(KeyLookup, AKeyChangedAfterItWasFiledIsFoundByItsNewText) {
  {
    SCOPED_TRACE("through a handle from an iteration");
    YAML::Node map = LoadMap(50);
    const YAML::Node& read = map;
    ASSERT_EQ(read[Key(10)].as<int>(), 10);
    for (auto pair : map)
      if (pair.first.IsScalar() && pair.first.Scalar() == Key(10))
        pair.first = "renamed";
    EXPECT_FALSE(read[Key(10)]);
    EXPECT_EQ(read["renamed"].as<int>(), 10);
    EXPECT_EQ(map["renamed"].as<int>(), 10);
    EXPECT_EQ(read[Key(11)].as<int>(), 11);
  }
  {
    SCOPED_TRACE("through an alias of the key elsewhere in the document");
    std::string text = "list: [x]\n";
    for (int i = 0; i < 20; ++i)
      text += Key(i) + ": " + std::to_string(i) + "\n";
    text += "&anchor shared: first\nalias: *anchor\nk0: duplicate\n";
    YAML::Node doc = YAML::Load(text);
    const YAML::Node& read = doc;
    ASSERT_EQ(read["shared"].as<std::string>(), "first");
    doc["alias"] = "k0";  // the key node itself now reads "k0"
    EXPECT_FALSE(read["shared"]);
    // Two pairs now have the key k0; the first in order wins.
    EXPECT_EQ(read["k0"].as<int>(), 0);
    doc["alias"] = "aa";
    EXPECT_EQ(read["aa"].as<std::string>(), "first");
    EXPECT_EQ(doc["aa"].as<std::string>(), "first");
  }
  {
    SCOPED_TRACE("a key that becomes the first of its text");
    YAML::Node map = LoadMap(30);
    const YAML::Node& read = map;
    ASSERT_EQ(read[Key(20)].as<int>(), 20);
    for (auto pair : map)
      if (pair.first.IsScalar() && pair.first.Scalar() == Key(3))
        pair.first = Key(20);
    EXPECT_EQ(read[Key(20)].as<int>(), 3);
  }
}

// Non-scalar keys match only the same node, at every size.
TEST(KeyLookup, CollectionKeysMatchByIdentity) {
  YAML::Node map = LoadMap(40);
  YAML::Node key;
  for (const auto& pair : map)
    if (pair.first.IsSequence()) key = pair.first;
  ASSERT_TRUE(key.IsSequence());
  EXPECT_EQ(map[key].as<std::string>(), "sequence key");
  YAML::Node equal = YAML::Load("[a, b]");
  EXPECT_FALSE(static_cast<const YAML::Node&>(map)[equal]);
}

// A probe of a missing key on a non-const map adds a pending pair; probing
// the key again, before anything is assigned, finds that same pair, so the
// handles of both probes name the node a later assignment defines.
TEST(KeyLookup, ProbesOfAMissingKeyShareOnePendingPair) {
  for (const int size : {0, 3, 50}) {
    SCOPED_TRACE(size);
    YAML::Node map = LoadMap(size);
    YAML::Node first = map["missing"];
    YAML::Node again = map["missing"];
    EXPECT_FALSE(first.IsDefined());
    EXPECT_EQ(map.size(), static_cast<std::size_t>(size) + 2);
    map["missing"] = "set";
    EXPECT_EQ(first.as<std::string>(), "set");
    EXPECT_EQ(again.as<std::string>(), "set");
    EXPECT_EQ(map.size(), static_cast<std::size_t>(size) + 3);
  }
  // The same for a map that only probes have made, not defined yet.
  YAML::Node root(YAML::NodeType::Map);
  YAML::Node first = root["outer"]["inner"];
  YAML::Node again = root["outer"]["inner"];
  EXPECT_FALSE(root["outer"].IsDefined());
  root["outer"]["inner"] = 1;
  EXPECT_EQ(first.as<int>(), 1);
  EXPECT_EQ(again.as<int>(), 1);
  EXPECT_EQ(root["outer"].size(), 1u);
}

}  // namespace
