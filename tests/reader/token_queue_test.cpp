// SPDX-License-Identifier: MIT
// The scanner's token queue: first in, first out, across chunk boundaries
// and after it empties, with every token keeping its address while queued.
#include "reader/token_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace YAML {
namespace {

// Drives a TokenQueue and a std::deque side by side through a script of
// operations: a positive number appends that many tokens, a negative one
// takes that many from the front, 0 removes the back token.
void RunScript(const std::vector<int>& script) {
  TokenQueue queue;
  std::deque<std::pair<const Token*, std::string>> expected;
  int next = 0;
  for (const int step : script) {
    if (step > 0) {
      for (int i = 0; i < step; ++i) {
        const std::string value = "t" + std::to_string(next++);
        Token& token = queue.emplace_back(Token::SCALAR, Mark(), value);
        expected.emplace_back(&token, value);
      }
    } else if (step < 0) {
      for (int i = 0; i < -step; ++i) {
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(&queue.front(), expected.front().first);
        EXPECT_EQ(queue.front().value, expected.front().second);
        queue.pop_front();
        expected.pop_front();
      }
    } else {
      ASSERT_FALSE(queue.empty());
      EXPECT_EQ(&queue.back(), expected.back().first);
      queue.pop_back();
      expected.pop_back();
    }
    ASSERT_EQ(queue.empty(), expected.empty());
    // Every queued token is still where it was put, holding its value.
    for (const auto& [address, value] : expected) EXPECT_EQ(address->value, value);
  }
  while (!expected.empty()) {
    EXPECT_EQ(&queue.front(), expected.front().first);
    EXPECT_EQ(queue.front().value, expected.front().second);
    queue.pop_front();
    expected.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

TEST(TokenQueue, KeepsOrderAndAddressesThroughEveryPattern) {
  const std::vector<std::vector<int>> scripts = {
      // One token at a time, the parser's usual pace: the queue empties
      // again and again.
      {1, -1, 1, -1, 1, -1, 2, -2, 1, -1},
      // Emptied in the middle of a chunk, then filled past its end.
      {10, -10, 100, -30, 50, -120},
      // Exactly one chunk's worth and more, drained to empty at the
      // boundary, then refilled.
      {64, -64, 64, -63, 1, -2, 129, -129, 3},
      // Tokens taken back from the end, across a chunk boundary and down to
      // empty, with the front moved meanwhile.
      {65, 0, 0, -3, 70, 0, -10, 0, 0, 0},
      {1, 0, 1, 0, 2, -1, 0, 5, -1, 0},
      // A long run that spans many chunks, emptied, and used again.
      {1000, -999, 0, 500, -250, -250},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(::testing::PrintToString(script));
    RunScript(script);
  }
}

}  // namespace
}  // namespace YAML
