// SPDX-License-Identifier: MIT
// Base64 conversion in both directions, and which bytes a Binary stands for.
#include "treeloom/binary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins base64 encoding and decoding to fixed tables and round trips, then checks which bytes a
// Binary object exposes and whether it shares the caller's array. The tables hold bytes as
// strings, and Bytes copies them by length, so embedded zero bytes reach the coder. The tests
// share no state and can run in any order.
std::vector<unsigned char> Bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(Base64, EncodeTable) {
  struct Case {
    const char* name;
    // A std::string can hold zero bytes, but its constructor from a literal stops at the first
    // one, so such rows pass an explicit length.
    std::string bytes;
    std::string text;
  };
  // FB EF BE splits into four sextets of 62, hence "++++". A lone FF gives 63, then its last two
  // bits padded to 48, hence "/w==".
  const Case cases[] = {
      {"nothing", "", ""},
      {"one byte", "a", "YQ=="},
      {"two bytes", "ab", "YWI="},
      {"three bytes", "abc", "YWJj"},
      {"four bytes", "abcd", "YWJjZA=="},
      {"five bytes", "abcde", "YWJjZGU="},
      {"zero bytes", std::string("\0\0\0", 3), "AAAA"},
      {"high bytes", "\xFF\xFE\xFD", "//79"},
      {"every sextet of one group", "\xFB\xEF\xBE", "++++"},
      {"low then high", std::string("\x00\x01\x02", 3), "AAEC"},
      {"one high byte", "\xFF", "/w=="},
      {"two high bytes", "\xFF\xFF", "//8="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Bytes(c.bytes);
    EXPECT_EQ(YAML::EncodeBase64(bytes.data(), bytes.size()), c.text);
  }
}

TEST(Base64, EncodeNullPointerWithNoBytes) {
  EXPECT_EQ(YAML::EncodeBase64(nullptr, 0), "");
}

TEST(Base64, LongInputStaysOnOneLineAndDecodesBack) {
  // 57, 58 and 59 leave remainders 0, 1 and 2 when divided by 3, and 57 bytes fill exactly 76
  // characters, the MIME line length.
  for (std::size_t size : {57u, 58u, 59u, 300u, 1000u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    const std::string text = YAML::EncodeBase64(bytes.data(), bytes.size());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Rounds up to whole groups: 58 bytes give 60 / 3 * 4 = 80 characters.
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    EXPECT_EQ(YAML::DecodeBase64(text), bytes);
  }
}

TEST(Base64, EveryByteValueSurvivesARoundTrip) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<unsigned char>(i));
  // Lengths 256, 255 and 254 cover two pads, none and one.
  for (std::size_t drop = 0; drop < 3; ++drop) {
    SCOPED_TRACE(drop);
    const std::vector<unsigned char> part(bytes.begin() + drop, bytes.end());
    EXPECT_EQ(YAML::DecodeBase64(YAML::EncodeBase64(part.data(), part.size())),
              part);
  }
}

TEST(Base64, DecodeTable) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  };
  // A character outside the alphabet empties the whole result, even in a tail that would be
  // dropped. A pad counts as zero and suppresses the byte its place completes: "YW=j" gives 61,
  // skips the second byte and gives 23.
  const Case cases[] = {
      {"empty", "", ""},
      {"one group", "YWJj", "abc"},
      {"two pads", "YQ==", "a"},
      {"one pad", "YWI=", "ab"},
      {"two groups", "YWJjZGVm", "abcdef"},
      {"incomplete group alone", "YQ", ""},
      {"incomplete tail dropped", "YWJjZA", "abc"},
      {"three character tail dropped", "YWJjZGU", "abc"},
      {"decoding goes on after a pad", "YQ==YWJj", "aabc"},
      {"pad third, not fourth", "YW=j", "\x61\x23"},
      {"pad in first place counts as zero", "=WJj",
       std::string("\x01\x62\x63", 3)},
      {"all pads", "====", std::string("\0", 1)},
      {"line feed at end", "YWJj\n", ""},
      {"space inside", "YW Jj", ""},
      {"carriage return", "YWJj\r", ""},
      {"tab", "\tYWJj", ""},
      {"url-safe minus", "YW-j", ""},
      {"url-safe underscore", "YW_j", ""},
      {"bad byte in dropped tail", "YWJjZ*", ""},
      {"high byte", "YWJ\xC3", ""},
      {"zero byte", std::string("YW\0j", 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YAML::DecodeBase64(c.text), Bytes(c.bytes));
  }
}

TEST(Binary, OwnedAndBorrowedBytes) {
  const unsigned char borrowed[] = {1, 2, 3};
  const YAML::Binary none;
  const YAML::Binary owned(std::vector<unsigned char>{1, 2, 3});
  const YAML::Binary lent(borrowed, 3);
  const YAML::Binary lentPart(borrowed, 2);

  EXPECT_EQ(none.size(), 0u);
  // Equal addresses show that the bytes are borrowed, not copied, while == compares contents.
  EXPECT_EQ(lent.data(), borrowed);
  EXPECT_EQ(lent.size(), 3u);
  EXPECT_NE(owned.data(), borrowed);
  EXPECT_EQ(owned.size(), 3u);
  EXPECT_TRUE(owned == lent);
  EXPECT_TRUE(lent != lentPart);
  EXPECT_TRUE(none == YAML::Binary(borrowed, 0));
}

TEST(Binary, SwapTakesOverTheCallersArray) {
  const unsigned char borrowed[] = {7, 8};
  YAML::Binary binary(borrowed, 2);
  std::vector<unsigned char> bytes{1, 2, 3};
  // Taken before the swap, so the later comparison shows that the buffer itself moved.
  const unsigned char* const array = bytes.data();

  binary.swap(bytes);

  EXPECT_EQ(binary.data(), array);
  EXPECT_EQ(binary.size(), 3u);
  // The vector receives the borrowed bytes as its own copy, since it cannot adopt a foreign array.
  EXPECT_EQ(bytes, (std::vector<unsigned char>{7, 8}));
}

}  // namespace
