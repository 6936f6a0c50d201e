// SPDX-License-Identifier: MIT
// Graphs joined by storing a node of one into another share one pool, how
// ever many are joined and in whatever order: every handle of each of them
// keeps every node it reaches alive, including nodes added through any of
// them after the joins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_walker.h"

namespace {

using YAML::Node;

// The scalar texts reachable from `root`, each distinct node once.
std::set<std::string> Reachable(const Node& root) {
  std::set<std::string> texts;
  YAML::VisitUnique(root, [&](const Node& node, std::size_t) {
    if (node.IsScalar()) texts.insert(node.Scalar());
  });
  return texts;
}

using Join = std::pair<std::size_t, std::size_t>;  // (stored, receiving)

// Every sequence of count-1 joins whose stored and receiving graphs differ
// and that ends with all graphs joined.
std::vector<std::vector<Join>> JoinOrders(std::size_t count) {
  std::vector<Join> edges;
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = 0; b < count; ++b)
      if (a != b) edges.emplace_back(a, b);
  std::vector<std::vector<Join>> orders;
  std::vector<std::size_t> pick(count - 1, 0);
  for (;;) {
    std::vector<std::size_t> group(count);
    std::iota(group.begin(), group.end(), 0);
    std::vector<Join> order;
    bool joinsTwoGroups = true;
    for (std::size_t p : pick) {
      const Join join = edges[p];
      order.push_back(join);
      const std::size_t from = group[join.first];
      const std::size_t to = group[join.second];
      if (from == to) joinsTwoGroups = false;
      for (std::size_t& g : group)
        if (g == from) g = to;
    }
    if (joinsTwoGroups) orders.push_back(order);
    std::size_t i = 0;
    while (i < pick.size() && ++pick[i] == edges.size()) pick[i++] = 0;
    if (i == pick.size()) break;
  }
  return orders;
}

void JoinThenDropOneByOne(std::size_t count) {
  std::vector<std::size_t> dropOrder(count);
  std::iota(dropOrder.begin(), dropOrder.end(), 0);
  std::size_t runs = 0;
  for (const std::vector<Join>& order : JoinOrders(count)) {
    do {
      std::vector<std::optional<Node>> graphs;
      for (std::size_t i = 0; i < count; ++i)
        graphs.emplace_back(YAML::Load("{name: g" + std::to_string(i) + "}"));
      // reach[i]: the graphs whose nodes graph i reaches.
      std::vector<std::set<std::size_t>> reach(count);
      for (std::size_t i = 0; i < count; ++i) reach[i].insert(i);
      for (std::size_t j = 0; j < order.size(); ++j) {
        const Join join = order[j];
        (*graphs[join.second])["link" + std::to_string(j)] =
            *graphs[join.first];
      }
      // A receiving graph holds the stored graph's root, and so everything
      // that the stored graph reaches, before or after later joins.
      for (std::size_t pass = 0; pass < count; ++pass)
        for (const Join& join : order)
          reach[join.second].insert(reach[join.first].begin(),
                                    reach[join.first].end());
      // Nodes added through every handle after all the joins: they land in
      // the pool of that handle's holder.
      for (std::size_t i = 0; i < count; ++i)
        (*graphs[i])["added"]["deep"] = "added" + std::to_string(i);

      for (const std::size_t dropped : dropOrder) {
        graphs[dropped].reset();
        for (std::size_t i = 0; i < count; ++i) {
          if (!graphs[i]) continue;
          std::set<std::string> expected{"name", "added", "deep"};
          for (std::size_t g : reach[i]) {
            expected.insert("g" + std::to_string(g));
            expected.insert("added" + std::to_string(g));
          }
          for (std::size_t j = 0; j < order.size(); ++j)
            if (reach[i].count(order[j].second))
              expected.insert("link" + std::to_string(j));
          ASSERT_EQ(Reachable(*graphs[i]), expected)
              << "graph " << i << " after dropping " << dropped;
        }
      }
      ++runs;
    } while (std::next_permutation(dropOrder.begin(), dropOrder.end()));
  }
  EXPECT_GT(runs, 0u);
}

TEST(JoinedGraphs, ThreeGraphsInEveryOrderKeepEveryNodeReachable) {
  JoinThenDropOneByOne(3);
}

TEST(JoinedGraphs, FourGraphsInEveryOrderKeepEveryNodeReachable) {
  JoinThenDropOneByOne(4);
}

// The smallest case: y stored into x, then x into z; nodes added through
// y's handle afterwards must live as long as z.
TEST(JoinedGraphs, NodesAddedThroughAnEarlierJoinOutliveItsHandles) {
  Node z = YAML::Load("{z: 1}");
  {
    Node x = YAML::Load("{x: 1}");
    Node y = YAML::Load("{y: 1}");
    x["y"] = y;
    z["x"] = x;
    y["later"] = "added through y";
  }
  EXPECT_EQ(z["x"]["y"]["later"].as<std::string>(), "added through y");
}

}  // namespace
