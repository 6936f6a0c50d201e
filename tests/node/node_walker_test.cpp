// SPDX-License-Identifier: MIT
#include "treeloom/node/node_walker.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/dump.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"

namespace {

// Nine levels of ten aliases each: 10^9 paths from the root to the "lol"
// at the bottom, in 21 distinct nodes (the map, its ten keys, the scalar
// and nine sequences).
std::string BillionLaughs() {
  std::string text = "a0: &a0 lol\n";
  for (int level = 1; level <= 9; ++level) {
    const std::string below = "*a" + std::to_string(level - 1);
    text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i) text += (i ? ", " : "") + below;
    text += "]\n";
  }
  return text;
}

/// Each visit as "<depth> <text>", a collection's text being its kind.
std::vector<std::string> Visits(const YAML::Node& root) {
  std::vector<std::string> visits;
  YAML::VisitUnique(root, [&](const YAML::Node& node, std::size_t depth) {
    std::string text = node.IsScalar()     ? node.Scalar()
                       : node.IsSequence() ? "[]"
                       : node.IsMap()      ? "{}"
                                           : "~";
    visits.push_back(std::to_string(depth) + " " + text);
  });
  return visits;
}

TEST(NodeWalker, VisitsEachNodeOfTheBillionLaughsOnce) {
  const YAML::Node root = YAML::Load(BillionLaughs());
  std::vector<YAML::Node> seen;
  YAML::VisitUnique(root, [&](const YAML::Node& node, std::size_t) {
    for (const YAML::Node& before : seen) ASSERT_FALSE(before.is(node));
    seen.push_back(node);
  });
  ASSERT_EQ(seen.size(), 21u);
  EXPECT_TRUE(seen[0].is(root));
  EXPECT_EQ(seen[1].Scalar(), "a0");
  EXPECT_EQ(seen[2].Scalar(), "lol");
  EXPECT_EQ(seen[3].Scalar(), "a1");
  EXPECT_TRUE(seen[4].is(root["a1"]));
  EXPECT_TRUE(seen[20].is(root["a9"]));
}

TEST(NodeWalker, DocumentOrderWithDepthsSkippingWhatWasSeen) {
  const YAML::Node root =
      YAML::Load("{a: &x [1, 2], b: *x, c: [*x, 3, {d: *x}], 1: e}");
  EXPECT_EQ(Visits(root),
            (std::vector<std::string>{"0 {}", "1 a", "1 []", "2 1", "2 2",
                                      "1 b", "1 c", "1 []", "2 3", "2 {}",
                                      "3 d", "1 1", "1 e"}));
}

TEST(NodeWalker, EndsOnCycles) {
  // Loaded: an alias inside the collection its anchor names.
  const YAML::Node loaded = YAML::Load("&a [x, *a, {k: *a}]");
  ASSERT_TRUE(loaded[1].is(loaded));
  EXPECT_EQ(Visits(loaded), (std::vector<std::string>{"0 []", "1 x", "1 {}",
                                                      "2 k"}));

  // Built: a map stored into itself, and two maps holding each other.
  YAML::Node self;
  self["self"] = self;
  ASSERT_TRUE(self["self"].is(self));
  EXPECT_EQ(Visits(self), (std::vector<std::string>{"0 {}", "1 self"}));

  YAML::Node a(YAML::NodeType::Map);
  YAML::Node b(YAML::NodeType::Map);
  a["b"] = b;
  b["a"] = a;
  b["n"] = 1;
  EXPECT_EQ(Visits(a), (std::vector<std::string>{"0 {}", "1 b", "1 {}",
                                                 "2 a", "2 n", "2 1"}));
}

TEST(NodeWalker, DeepGraphsNeedNoDeepStack) {
  const std::size_t depth = 100000;
  YAML::Node root(YAML::NodeType::Sequence);
  YAML::Node inner = root;
  for (std::size_t i = 0; i < depth; ++i) {
    YAML::Node next;
    next.push_back(static_cast<int>(i));
    inner.push_back(next);
    inner.reset(next);
  }
  std::size_t visits = 0;
  std::size_t deepest = 0;
  YAML::VisitUnique(root, [&](const YAML::Node&, std::size_t d) {
    ++visits;
    if (d > deepest) deepest = d;
  });
  EXPECT_EQ(visits, 2 * depth + 1);
  EXPECT_EQ(deepest, depth + 1);
}

TEST(NodeWalker, SkippingChildren) {
  const YAML::Node root = YAML::Load("{a: [1, 2], b: &x [3], c: *x, d: 4}");
  std::vector<std::string> keysAndValues;
  // A visitor returning false leaves out what is below the node.
  YAML::VisitUnique(root, [&](const YAML::Node& node, std::size_t depth) {
    if (node.IsScalar()) keysAndValues.push_back(node.Scalar());
    return depth == 0;
  });
  EXPECT_EQ(keysAndValues, (std::vector<std::string>{"a", "b", "c", "d", "4"}));

  // Skipping one sequence leaves the others walked; c's sequence is b's,
  // which was walked already.
  std::vector<std::string> scalars;
  for (YAML::NodeWalker walker(root); walker.Next();) {
    const YAML::Node& node = walker.Current();
    if (node.IsScalar()) scalars.push_back(node.Scalar());
    if (node.IsSequence() && walker.Depth() == 1 && node.size() == 2)
      walker.SkipChildren();
  }
  EXPECT_EQ(scalars,
            (std::vector<std::string>{"a", "b", "3", "c", "d", "4"}));
}

TEST(NodeWalker, RootsWithoutNodes) {
  const YAML::Node map = YAML::Load("{a: 1}");
  // A missing key reads as an undefined node: nothing to visit.
  EXPECT_EQ(Visits(map["missing"]), std::vector<std::string>{});
  // A pair of a map's iteration used as a node stands for nothing at all.
  EXPECT_THROW(YAML::NodeWalker walker(*map.begin()), YAML::InvalidNode);
  EXPECT_EQ(Visits(YAML::Node(YAML::NodeType::Undefined)),
            std::vector<std::string>{});
  EXPECT_EQ(Visits(YAML::Node()), std::vector<std::string>{"0 ~"});

  YAML::NodeWalker walker(YAML::Load("[x, y]"));
  ASSERT_TRUE(walker.Next());
  ASSERT_TRUE(walker.Next());
  EXPECT_EQ(walker.Current().Scalar(), "x");
  YAML::NodeWalker moved(std::move(walker));
  EXPECT_FALSE(walker.Next());  // NOLINT: a moved-from walker visits nothing
  ASSERT_TRUE(moved.Next());
  EXPECT_EQ(moved.Current().Scalar(), "y");
  EXPECT_EQ(moved.Depth(), 1u);
  EXPECT_FALSE(moved.Next());
  EXPECT_FALSE(moved.Next());
}

// A handle stored twice is one node; two equal texts are two nodes.
TEST(NodeWalker, IdentityNotContent) {
  YAML::Node shared("same");
  YAML::Node seq;
  seq.push_back(shared);
  seq.push_back(shared);
  seq.push_back("same");
  EXPECT_EQ(Visits(seq),
            (std::vector<std::string>{"0 []", "1 same", "1 same"}));
}

// Dumping and cloning replay the graph with its sharing: the text writes
// each anchor's node once, and the clone shares what the original shares.
TEST(NodeWalker, DumpAndCloneOfTheBillionLaughsStayLinear) {
  const YAML::Node root = YAML::Load(BillionLaughs());
  const std::string text = YAML::Dump(root);
  EXPECT_LT(text.size(), 2 * BillionLaughs().size());
  const YAML::Node reloaded = YAML::Load(text);
  std::size_t reloadedNodes = 0;
  YAML::VisitUnique(reloaded,
                    [&](const YAML::Node&, std::size_t) { ++reloadedNodes; });
  EXPECT_EQ(reloadedNodes, 21u);
  EXPECT_TRUE(reloaded["a9"][0].is(reloaded["a9"][9]));
  EXPECT_TRUE(reloaded["a9"][3].is(reloaded["a8"]));

  const YAML::Node clone = YAML::Clone(root);
  std::size_t cloneNodes = 0;
  YAML::VisitUnique(clone,
                    [&](const YAML::Node&, std::size_t) { ++cloneNodes; });
  EXPECT_EQ(cloneNodes, 21u);
  EXPECT_FALSE(clone.is(root));
  EXPECT_TRUE(clone["a9"][0].is(clone["a8"]));
  EXPECT_FALSE(clone["a8"].is(root["a8"]));
  EXPECT_EQ(clone["a9"][9][9][9][9][9][9][9][9][9].Scalar(), "lol");
}

// A cycle is written with an alias to the collection that holds it, and a
// clone holds the same cycle; neither follows it around.
TEST(NodeWalker, DumpAndCloneOfCycles) {
  YAML::Node self(YAML::NodeType::Map);
  self["self"] = self;
  self["n"] = 1;
  EXPECT_EQ(YAML::Dump(self), "&1\nself: *1\nn: 1");

  const YAML::Node reloaded = YAML::Load(YAML::Dump(self));
  EXPECT_TRUE(reloaded["self"].is(reloaded));
  const YAML::Node clone = YAML::Clone(self);
  EXPECT_FALSE(clone.is(self));
  EXPECT_TRUE(clone["self"].is(clone));
  EXPECT_EQ(clone["n"].as<int>(), 1);
  EXPECT_EQ(Visits(clone),
            (std::vector<std::string>{"0 {}", "1 self", "1 n", "1 1"}));
}

}  // namespace
