// SPDX-License-Identifier: MIT
// Streams over raw bytes, and the byte strings that pattern tests sweep.
#ifndef TREELOOM_TESTS_SUPPORT_RAW_STREAM_H_
#define TREELOOM_TESTS_SUPPORT_RAW_STREAM_H_

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "reader/stream.h"

namespace treeloom_test {

/// A Stream whose characters are exactly `bytes`. A UTF-8 byte-order mark
/// goes in front so that leading zero bytes or an FF FE pair are taken as
/// data rather than as a hint of UTF-16 or UTF-32.
struct RawStream {
  explicit RawStream(const std::string& bytes)
      : input("\xEF\xBB\xBF" + bytes), stream(input) {}

  std::istringstream input;
  YAML::Stream stream;
};

/// Every byte written as \xNN, for messages about arbitrary inputs.
inline std::string HexBytes(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(ch));
    out += buf;
  }
  return out.empty() ? "(empty)" : out;
}

/// Byte strings that reach every branch of the reader's patterns: the empty
/// string, every single byte, every pair over the bytes the patterns name
/// (and a few they do not), every triple over the bytes that matter to the
/// longer indicators, and a handful of longer indicators.
inline std::vector<std::string> PatternInputs() {
  // Arrays rather than C strings, since both hold the byte 0x00.
  static const char pairBytes[] =
      "\x00\x04\t\n\r !\"#$%&'()*+,-./09:;=>?@AFGZ[\\]_`afgz{|}~"
      "\x0B\x1F\x7F\x80\x84\x85\x86\x9F\xA0\xBB\xBF\xC2\xEF\xFF";
  static const char tripleBytes[] = "\x00\x04\t\n\r #%-.1:?F]a\\\xC2\x85";
  const std::string pairAlphabet(pairBytes, sizeof pairBytes - 1);
  const std::string tripleAlphabet(tripleBytes, sizeof tripleBytes - 1);
  std::vector<std::string> inputs{std::string()};
  for (int b = 0; b < 256; ++b) inputs.emplace_back(1, static_cast<char>(b));
  for (char x : pairAlphabet)
    for (char y : pairAlphabet) inputs.push_back(std::string{x, y});
  for (char x : tripleAlphabet)
    for (char y : tripleAlphabet)
      for (char z : tripleAlphabet) inputs.push_back(std::string{x, y, z});
  for (const char* text :
       {"---\r\n", "--- x", "...\r\n", "... x", "\\\r\nx", "%4f%", "%G0",
        "\r\n\r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBE", ":\r\n#", " \r\n", "1+x",
        "+9x", "''x", "?\r\n"})
    inputs.emplace_back(text);
  return inputs;
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_RAW_STREAM_H_
