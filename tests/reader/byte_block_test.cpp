// SPDX-License-Identifier: MIT
// ByteBlock and ByteSet against byte-by-byte answers: every mask they give
// must name exactly the bytes a plain loop names, for every byte value and
// at every offset of a block.
#include "reader/byte_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using YAML::ByteBlock;
using YAML::ByteSet;

std::array<unsigned char, ByteBlock::Size> RandomBlock(std::mt19937& rng,
                                                       const std::vector<int>& favoured) {
  std::array<unsigned char, ByteBlock::Size> bytes{};
  // Half the bytes from the few that the tests look for, so that masks hold
  // several bits at once; the rest from all 256 values.
  for (auto& b : bytes)
    b = static_cast<unsigned char>(
        rng() % 2 ? favoured[rng() % favoured.size()] : rng() % 256);
  return bytes;
}

TEST(ByteBlock, EqualAndBelowNameEachMatchingByte) {
  std::mt19937 rng(3);
  const std::vector<int> favoured = {0, 0x1F, 0x20, 0x7F, 0x80, 0xC2, 0xFF, '\n'};
  for (int round = 0; round < 2000; ++round) {
    const auto bytes = RandomBlock(rng, favoured);
    const ByteBlock block(bytes.data());
    const auto c = static_cast<unsigned char>(
        round % 3 ? favoured[rng() % favoured.size()] : rng() % 256);
    std::uint32_t equal = 0;
    std::uint32_t below = 0;
    for (std::size_t k = 0; k < ByteBlock::Size; ++k) {
      equal |= static_cast<std::uint32_t>(bytes[k] == c) << k;
      below |= static_cast<std::uint32_t>(bytes[k] < c) << k;
    }
    ASSERT_EQ(block.Equal(c), equal) << "byte " << static_cast<int>(c);
    if (c != 0) {
      ASSERT_EQ(block.Below(c), below) << "byte " << static_cast<int>(c);
    }

    char copy[ByteBlock::Size + 2] = {};
    block.StoreTo(copy + 1);
    ASSERT_EQ(std::string(copy + 1, ByteBlock::Size),
              std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(copy[0], 0);
    ASSERT_EQ(copy[ByteBlock::Size + 1], 0);
  }
}

// Sets of every size up to the largest a set takes (each group of
// comparisons full, part full, the second one used or not), and one more,
// which leaves the set unusable.
TEST(ByteSet, FindsExactlyItsBytesForEverySize) {
  std::mt19937 rng(7);
  for (std::size_t size = 0; size <= ByteSet::MaxBytes + 1; ++size) {
    for (int round = 0; round < 200; ++round) {
      unsigned char table[256] = {};
      std::vector<int> members;
      while (members.size() < size) {
        const int b = static_cast<int>(rng() % 256);
        if (table[b]) continue;
        table[b] = static_cast<unsigned char>(1 + rng() % 3);
        members.push_back(b);
      }
      const ByteSet set(table);
      SCOPED_TRACE("size " + std::to_string(size));
      if (size == 0 || size > ByteSet::MaxBytes) {
        ASSERT_FALSE(set.usable());
        continue;
      }
      ASSERT_TRUE(set.usable());
      const auto bytes = RandomBlock(rng, members);
      std::uint32_t expected = 0;
      for (std::size_t k = 0; k < ByteBlock::Size; ++k)
        expected |= static_cast<std::uint32_t>(table[bytes[k]] != 0) << k;
      ASSERT_EQ(set.In(ByteBlock(bytes.data())), expected);
    }
  }
}

// Candidates names every byte In names, and besides only bytes no higher
// than the set's highest byte below 0x21: sets like those of scalar text
// (blanks, line breaks and controls, and a few bytes above them), of every
// size, with blocks made mostly of bytes near them.
TEST(ByteSet, CandidatesHoldTheSetAndOnlyLowBytesBesides) {
  std::mt19937 rng(11);
  for (std::size_t size = 1; size <= ByteSet::MaxBytes; ++size) {
    for (int round = 0; round < 300; ++round) {
      unsigned char table[256] = {};
      std::vector<int> members;
      int lowTop = -1;
      while (members.size() < size) {
        const int b = rng() % 2 ? static_cast<int>(rng() % 0x21)
                                : static_cast<int>(rng() % 256);
        if (table[b]) continue;
        table[b] = 1;
        members.push_back(b);
        if (b < 0x21) lowTop = std::max(lowTop, b);
      }
      const ByteSet set(table);
      std::vector<int> favoured = members;
      for (int b = 0; b < 0x24; ++b) favoured.push_back(b);
      const auto bytes = RandomBlock(rng, favoured);
      const ByteBlock block(bytes.data());
      const std::uint32_t exact = set.In(block);
      const std::uint32_t candidates = set.Candidates(block);
      SCOPED_TRACE("size " + std::to_string(size) + ", round " + std::to_string(round));
      ASSERT_EQ(candidates & exact, exact);
      for (std::size_t k = 0; k < ByteBlock::Size; ++k) {
        if (!((candidates & ~exact) >> k & 1u)) continue;
        ASSERT_LE(static_cast<int>(bytes[k]), lowTop) << "byte " << k;
      }
    }
  }
}

TEST(ByteBlock, LeadingSpacesCountsAcrossBlocksAndStopsAtTheEnd) {
  for (std::size_t spaces = 0; spaces < 3 * ByteBlock::Size + 2; ++spaces) {
    for (const char after : {'a', '\t', '\n', '\0'}) {
      const std::string text = std::string(spaces, ' ') + after + "    ";
      ASSERT_EQ(YAML::LeadingSpaces(text.data(), text.size()), spaces)
          << spaces << " then " << static_cast<int>(after);
      // Within fewer bytes than the spaces, all of them count.
      for (std::size_t avail = 0; avail <= spaces; ++avail)
        ASSERT_EQ(YAML::LeadingSpaces(text.data(), avail), avail);
    }
  }
}

TEST(ByteBlock, BitHelpers) {
  const std::uint32_t cases[] = {1u, 0x8000u, 0x8001u, 0x0F0u, 0xFFFFu, 0x10000u};
  for (const std::uint32_t m : cases) {
    unsigned first = 32, last = 0, count = 0;
    for (unsigned k = 0; k < 32; ++k) {
      if (!((m >> k) & 1u)) continue;
      if (first == 32) first = k;
      last = k;
      // A block's mask has 16 bits, which is all BitCount counts.
      if (k < ByteBlock::Size) ++count;
    }
    EXPECT_EQ(YAML::FirstBit(m), first) << m;
    EXPECT_EQ(YAML::LastBit(m), last) << m;
    EXPECT_EQ(YAML::BitCount(m), count) << m;
  }
}

// SkipPlainText against a byte loop: long stretches of text (more than the
// rounds after which it sums its line feeds), lines of every length, the
// bytes it must stop for at every offset of a pair of blocks, and the
// bytes it may pass (tab, carriage return, other non-ASCII) mixed in.
TEST(ByteBlock, SkipPlainTextStopsAtThePairHoldingAStopAndCountsLineFeeds) {
  const auto stops = [](unsigned char b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F ||
           b == 0xC2 || b == 0xEF;
  };
  const unsigned char passed[] = {'a', 'z', ' ', '~', '\n', '\t', '\r', 0x80,
                                  0xC3, 0xA9, 0xFF, 0xC1, 0xC4, 0xEE, 0xF0, 0x20};
  const unsigned char stopped[] = {0x00, 0x01, 0x08, 0x0B, 0x0C, 0x0E, 0x1F,
                                   0x7F, 0xC2, 0xEF};
  std::mt19937 rng(29);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = rng() % 2 ? rng() % 200 : rng() % 12000;
    std::vector<unsigned char> text(size);
    const unsigned lineEvery = 1 + rng() % 90;
    const bool ascii = rng() % 2;
    for (auto& b : text)
      b = rng() % lineEvery == 0 ? '\n'
          : ascii                 ? static_cast<unsigned char>('a' + rng() % 26)
                                  : passed[rng() % sizeof passed];
    if (size > 0 && rng() % 4 != 0)
      text[rng() % size] = stopped[rng() % sizeof stopped];
    const std::size_t from = size > 0 ? rng() % std::min<std::size_t>(size, 40) : 0;

    std::size_t end = from;
    while (end + 2 * ByteBlock::Size <= size &&
           std::none_of(text.begin() + static_cast<std::ptrdiff_t>(end),
                        text.begin() + static_cast<std::ptrdiff_t>(end + 2 * ByteBlock::Size),
                        stops))
      end += 2 * ByteBlock::Size;
    std::size_t lineFeeds = 0, lastLineStart = 0;
    for (std::size_t k = from; k < end; ++k)
      if (text[k] == '\n') {
        ++lineFeeds;
        lastLineStart = k + 1;
      }

    const YAML::PlainTextRun run = YAML::SkipPlainText(text.data(), from, size);
    ASSERT_EQ(run.end, end) << "round " << round;
    ASSERT_EQ(run.lineFeeds, lineFeeds) << "round " << round;
    if (lineFeeds > 0) {
      ASSERT_EQ(run.lastLineStart, lastLineStart) << "round " << round;
    }
  }
}

}  // namespace
