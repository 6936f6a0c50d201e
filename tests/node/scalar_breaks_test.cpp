// SPDX-License-Identifier: MIT
// Where the lines of a scalar were broken, as the nodes of a pool keep
// them: each node its own, across blocks and edits in any order.
#include "treeloom/node/detail/scalar_breaks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "treeloom/node/type.h"
#include "treeloom/scalar_style.h"

namespace {

using YAML::ScalarForm;
using YAML::detail::memory_holder;
using YAML::detail::node;
using YAML::detail::scalar_breaks;

std::vector<std::size_t> Offsets(const scalar_breaks& breaks) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < breaks.size(); ++i) out.push_back(breaks[i]);
  return out;
}

// Offsets unlike any other node's, `count` of them.
std::vector<std::size_t> OffsetsOf(std::size_t seed, std::size_t count) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(seed * 1000 + i * 3);
  return out;
}

class ScalarBreaksStore : public ::testing::Test {
 protected:
  // Scalars enough to fill several blocks, the last ones of 1,024.
  void Create(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      nodes.push_back(&mem->create_node());
      nodes.back()->set_scalar("one two");
    }
  }

  std::shared_ptr<memory_holder> mem = std::make_shared<memory_holder>();
  std::vector<node*> nodes;
};

TEST_F(ScalarBreaksStore, EachNodeFindsItsOwnInWhateverOrderTheyCame) {
  Create(3000);
  // Every third node, the last first, then the others from the front: the
  // store is filled out of the order of its cells.
  for (std::size_t i = nodes.size(); i-- > 0;)
    if (i % 3 == 0) nodes[i]->keep_breaks(OffsetsOf(i, 1 + i % 7));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (i % 3 == 1) nodes[i]->keep_breaks(OffsetsOf(i, 2));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const scalar_breaks breaks = nodes[i]->breaks();
    if (i % 3 == 0)
      EXPECT_EQ(Offsets(breaks), OffsetsOf(i, 1 + i % 7));
    else if (i % 3 == 1)
      EXPECT_EQ(Offsets(breaks), OffsetsOf(i, 2));
    else
      EXPECT_TRUE(breaks.empty());
  }
}

TEST_F(ScalarBreaksStore, NewBreaksReplaceAndNoneDropThem) {
  Create(4);
  for (node* n : nodes) n->keep_breaks({1, 2, 3});
  nodes[0]->keep_breaks({5});              // fewer
  nodes[1]->keep_breaks({1, 2, 3, 4, 5});  // more
  nodes[2]->keep_breaks({});               // none
  EXPECT_EQ(Offsets(nodes[0]->breaks()), std::vector<std::size_t>{5});
  EXPECT_EQ(Offsets(nodes[1]->breaks()), (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(nodes[2]->breaks().empty());
  EXPECT_EQ(Offsets(nodes[3]->breaks()), (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(ScalarBreaksStore, TheyCountForTheTextTheyWereTakenFromOnly) {
  Create(6);
  for (node* n : nodes) n->keep_breaks({3});
  nodes[0]->set_scalar("one two");  // the same text again
  nodes[1]->set_scalar("one tw0");
  nodes[2]->set_type(YAML::NodeType::Sequence);
  nodes[3]->set_null();
  nodes[3]->set_scalar("one two");  // the same text, but after another kind
  nodes[4]->set_data(*nodes[5]);    // another node's payload, of that text
  EXPECT_EQ(Offsets(nodes[0]->breaks()), std::vector<std::size_t>{3});
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_TRUE(nodes[i]->breaks().empty()) << i;
  EXPECT_EQ(Offsets(nodes[5]->breaks()), std::vector<std::size_t>{3});
  // Taken again, from the text now.
  nodes[1]->keep_breaks({3});
  EXPECT_EQ(Offsets(nodes[1]->breaks()), std::vector<std::size_t>{3});
  // A change through the other node that shares the payload counts too.
  nodes[4]->set_scalar("six");
  EXPECT_TRUE(nodes[5]->breaks().empty());
}

TEST_F(ScalarBreaksStore, RepeatedEditsLeaveEveryNodeItsLatest) {
  // Each round moves every node's breaks to new room, leaving the old
  // room to be reclaimed.
  Create(40);
  for (std::size_t round = 0; round < 30; ++round)
    for (std::size_t i = 0; i < nodes.size(); ++i)
      nodes[i]->keep_breaks(OffsetsOf(i + round, 1 + (round + i) % 9));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(Offsets(nodes[i]->breaks()), OffsetsOf(i + 29, 1 + (29 + i) % 9))
        << i;
}

TEST_F(ScalarBreaksStore, CopiesComeFromAnyNodeTheirOwnBlockIncluded) {
  Create(200);
  // Enough breaks on the source that copying them next to it moves the
  // room they lie in.
  nodes[150]->keep_breaks(OffsetsOf(7, 500));
  for (std::size_t i = 151; i < 200; ++i) nodes[i]->copy_breaks(nodes[150]->breaks());
  nodes[150]->copy_breaks(nodes[150]->breaks());
  for (std::size_t i = 150; i < 200; ++i)
    EXPECT_EQ(Offsets(nodes[i]->breaks()), OffsetsOf(7, 500)) << i;
  // From another pool; and copying none drops them.
  memory_holder other;
  node& elsewhere = other.create_node();
  elsewhere.set_scalar("text");
  elsewhere.copy_breaks(nodes[150]->breaks());
  EXPECT_EQ(Offsets(elsewhere.breaks()), OffsetsOf(7, 500));
  nodes[150]->copy_breaks(nodes[0]->breaks());
  EXPECT_TRUE(nodes[150]->breaks().empty());
  EXPECT_EQ(Offsets(nodes[151]->breaks()), OffsetsOf(7, 500));
}

TEST_F(ScalarBreaksStore, JoinedOffsetsKeepTheirMarkAndLargeOnesAreRefused) {
  Create(2);
  const std::vector<std::size_t> joined = {0, 4 | ScalarForm::Joined,
                                           scalar_breaks::Limit - 1};
  nodes[0]->keep_breaks(joined);
  EXPECT_EQ(Offsets(nodes[0]->breaks()), joined);
  // An offset past what 32 bits hold with the mark keeps nothing, and
  // takes the place of what there was.
  nodes[0]->keep_breaks({1, scalar_breaks::Limit});
  EXPECT_TRUE(nodes[0]->breaks().empty());
  nodes[1]->keep_breaks({scalar_breaks::Limit | ScalarForm::Joined});
  EXPECT_TRUE(nodes[1]->breaks().empty());
}

}  // namespace
