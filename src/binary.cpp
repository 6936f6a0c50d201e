// SPDX-License-Identifier: MIT
// Base64 conversion and the Binary value.
#include "treeloom/binary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace YAML {

namespace {

// Converts bytes to padded Base64 text and back, and gives Binary its swap and equality. Both
// directions rest on one alphabet, from which the decoding table is built at compile time, so they
// cannot drift apart. Decoding reports a disallowed byte by returning an empty vector, the same
// result as for empty input.
constexpr char Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char Pad = '=';
constexpr unsigned char NotAllowed = 255;

// The value of each byte, "=" reading as 0 so that a padded group decodes
// like any other and only the output length tells it apart.
constexpr std::array<unsigned char, 256> MakeDecodeTable() {
  std::array<unsigned char, 256> table{};
  for (auto& entry : table) entry = NotAllowed;
  for (unsigned char i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(Alphabet[i])] = i;
  table[Pad] = 0;
  return table;
}

constexpr std::array<unsigned char, 256> DecodeTable = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(const unsigned char* data, std::size_t size) {
  // Room for the padded result, never less than needed: one byte gives 1 + 3 = 4 characters, three
  // give 7, of which 4 are used.
  std::string text((4 * size) / 3 + 3, '\0');
  char* out = &text[0];
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
    *out++ = Alphabet[b0 >> 2];
    *out++ = Alphabet[((b0 << 4) & 0x3F) | (b1 >> 4)];
    *out++ = Alphabet[((b1 << 2) & 0x3F) | (b2 >> 6)];
    *out++ = Alphabet[b2 & 0x3F];
  }
  // A lone byte leaves two low bits, padded with zeros: 0x41 becomes "QQ==".
  if (size - i == 1) {
    const unsigned b0 = data[i];
    *out++ = Alphabet[b0 >> 2];
    *out++ = Alphabet[(b0 << 4) & 0x30];
    *out++ = '=';
    *out++ = '=';
  } else if (size - i == 2) {
    const unsigned b0 = data[i], b1 = data[i + 1];
    *out++ = Alphabet[b0 >> 2];
    *out++ = Alphabet[((b0 << 4) & 0x3F) | (b1 >> 4)];
    *out++ = Alphabet[(b1 << 2) & 0x3C];
    *out++ = '=';
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

std::vector<unsigned char> DecodeBase64(const std::string& input) {
  if (input.empty()) return {};
  std::vector<unsigned char> bytes((3 * input.size()) / 4 + 1, 0);
  std::size_t written = 0;
  std::uint32_t accumulator = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char entry =
        DecodeTable[static_cast<unsigned char>(input[i])];
    if (entry == NotAllowed) return {};
    // Never reset between groups: older bits move above bit 23, and the casts below drop them.
    accumulator = (accumulator << 6) | entry;
    if (i % 4 != 3) continue;
    bytes[written++] = static_cast<unsigned char>(accumulator >> 16);
    // For "QQ==" the group is 0x410000; both tests find padding, so only 0x41 is written.
    if (static_cast<unsigned char>(input[i - 1]) != Pad)
      bytes[written++] = static_cast<unsigned char>(accumulator >> 8);
    if (static_cast<unsigned char>(input[i]) != Pad)
      bytes[written++] = static_cast<unsigned char>(accumulator);
  }
  bytes.resize(written);
  return bytes;
}

void Binary::swap(std::vector<unsigned char>& bytes) {
  // Borrowed bytes are copied before the pointer is cleared, so the caller receives a vector of
  // its own and the borrowed memory stays unchanged.
  if (borrowedData) {
    owned.assign(borrowedData, borrowedData + borrowedSize);
    borrowedData = nullptr;
    borrowedSize = 0;
  }
  owned.swap(bytes);
}

bool Binary::operator==(const Binary& other) const {
  // Sizes go first, since std::equal reads size() bytes from the other side unchecked.
  return size() == other.size() &&
         std::equal(data(), data() + size(), other.data());
}

}  // namespace YAML
