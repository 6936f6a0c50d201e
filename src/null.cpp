// SPDX-License-Identifier: MIT
// The null spellings and the Null value.
#include "treeloom/null.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace YAML {

const _Null Null{};

namespace {
std::uint32_t Word(const char* four) {
  std::uint32_t w;
  std::memcpy(&w, four, sizeof w);
  return w;
}
}  // namespace

bool IsNullString(const std::string& str) {
  const std::size_t size = str.size();
  const char* p = str.data();
  // Compared in place, the four letters as one word: this runs for every
  // scalar written, and most have some other length.
  if (size == 4) {
    const std::uint32_t w = Word(p);
    return w == Word("null") || w == Word("Null") || w == Word("NULL");
  }
  return size == 0 || (size == 1 && p[0] == '~');
}

}  // namespace YAML
