// SPDX-License-Identifier: MIT
// The texts that a plain scalar cannot carry as a string.
#include "emitter/plain_types.h"

#include <cstddef>
#include <string>

namespace YAML {
namespace Utils {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(const std::string& str, std::size_t from,
                        const char* word) {
  std::size_t i = from;
  for (; *word; ++word, ++i)
    if (i == str.size() || Lower(str[i]) != *word) return false;
  return i == str.size();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

bool IsWord(const std::string& str) {
  static const char* const Words[] = {"null", "true", "false", "yes", "no",
                                      "on",   "off",  "y",     "n",   "~"};
  for (const char* word : Words)
    if (EqualsIgnoringCase(str, 0, word)) return true;
  return false;
}

// 0b, 0o or 0x and at least one digit of that base or "_".
bool IsPrefixedInteger(const std::string& str, std::size_t i) {
  if (str.size() - i < 3 || str[i] != '0') return false;
  const char base = Lower(str[i + 1]);
  if (base != 'b' && base != 'o' && base != 'x') return false;
  for (std::size_t j = i + 2; j < str.size(); ++j) {
    const char c = str[j];
    const bool ok = c == '_' || (base == 'b' && (c == '0' || c == '1')) ||
                    (base == 'o' && c >= '0' && c <= '7') ||
                    (base == 'x' && IsHexDigit(c));
    if (!ok) return false;
  }
  return true;
}

// Digits, "_", ":" and ".", starting with a digit or ".", then an optional
// exponent: every decimal, octal, sexagesimal and floating form, and some
// texts that no reader takes for a number, which only cost quotes.
bool IsDecimalLike(const std::string& str, std::size_t i) {
  if (i == str.size() || !(IsDigit(str[i]) || str[i] == '.')) return false;
  while (i < str.size() &&
         (IsDigit(str[i]) || str[i] == '_' || str[i] == ':' || str[i] == '.'))
    ++i;
  if (i == str.size()) return true;
  if (Lower(str[i]) != 'e') return false;
  ++i;
  if (i < str.size() && (str[i] == '+' || str[i] == '-')) ++i;
  if (i == str.size()) return false;
  for (; i < str.size(); ++i)
    if (!IsDigit(str[i])) return false;
  return true;
}

}  // namespace

bool ReadsAsNonString(const std::string& str) {
  if (str.empty() || IsWord(str) || str == "<<" || str == "=") return true;
  if (EqualsIgnoringCase(str, 0, ".nan")) return true;
  std::size_t i = 0;
  if (str[0] == '+' || str[0] == '-') i = 1;
  if (EqualsIgnoringCase(str, i, ".inf") || EqualsIgnoringCase(str, i, ".nan"))
    return true;
  return IsPrefixedInteger(str, i) || IsDecimalLike(str, i);
}

}  // namespace Utils
}  // namespace YAML
