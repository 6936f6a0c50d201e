// SPDX-License-Identifier: MIT
// Inputs longer than 2^31 bytes, generated as they are read so that they
// take no memory: positions, simple keys and errors past the point where a
// 32-bit count would wrap. The long part is blanks, which the reader skips
// in bulk, so each test reads its 2 GiB quickly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "treeloom/treeloom.h"
#include "support/expect_error.h"
#include "support/generated_input.h"

namespace {

using Pos = YAML::Mark::value_type;
constexpr std::uint64_t Blanks = (std::uint64_t{1} << 31) + 3;
constexpr Pos Start = static_cast<Pos>(Blanks);

// A simple key that starts just before 2^31 and ends past it: the key is
// decided by its distance, and every node keeps its position.
TEST(LargeOffsets, SimpleKeyAcrossTwoGiBKeepsItsPositions) {
  treeloom_test::GeneratedInput generated(Blanks - 6, ' ', "abcdefghij: [c]");
  const YAML::Node root = YAML::Load(generated.input);
  ASSERT_TRUE(root.IsMap());
  ASSERT_EQ(root.size(), 1u);
  const Pos key = Start - 6;
  const auto entry = *root.begin();
  EXPECT_EQ(entry.first.Scalar(), "abcdefghij");
  EXPECT_EQ(entry.first.Mark(), YAML::Mark(key, 0, key));
  EXPECT_EQ(entry.second.Mark(), YAML::Mark(key + 12, 0, key + 12));
  EXPECT_EQ(entry.second[0].Scalar(), "c");
  EXPECT_EQ(entry.second[0].Mark(), YAML::Mark(key + 13, 0, key + 13));
}

TEST(LargeOffsets, ErrorPastTwoGiBReportsItsLineAndColumn) {
  treeloom_test::GeneratedInput generated(Blanks, ' ', "a: [b]]");
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::Load(generated.input); }, "illegal flow end",
      YAML::Mark(Start + 6, 0, Start + 6)));
}

}  // namespace
