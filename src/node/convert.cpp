// SPDX-License-Identifier: MIT
// Number and boolean texts. std::from_chars and std::to_chars never consult
// a locale, so the texts are the same under any global locale.
#include "treeloom/node/convert.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace YAML {
namespace conversion {

namespace {

// Splits an optional sign and a "0x"/"0o" prefix off an integer's text.
bool IntegerParts(const std::string& text, bool& negative, int& base,
                  const char*& first, const char*& last) {
  first = text.data();
  last = text.data() + text.size();
  negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  base = 10;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'o')) {
    base = first[1] == 'x' ? 16 : 8;
    first += 2;
  }
  // from_chars would take a second sign; the digits must start here.
  return first != last && *first != '+' && *first != '-';
}

bool ParseMagnitude(const std::string& text, bool& negative,
                    unsigned long long& magnitude) {
  int base = 10;
  const char* first = nullptr;
  const char* last = nullptr;
  if (!IntegerParts(text, negative, base, first, last)) return false;
  const auto result = std::from_chars(first, last, magnitude, base);
  return result.ec == std::errc() && result.ptr == last;
}

template <typename T>
bool ParseSpecialFloat(const std::string& text, T& out) {
  static const char* const Infinities[] = {".inf", ".Inf", ".INF"};
  static const char* const NotANumbers[] = {".nan", ".NaN", ".NAN"};
  std::string body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.erase(0, 1);
    for (const char* word : Infinities) {
      if (body == word) {
        out = negative ? -std::numeric_limits<T>::infinity()
                       : std::numeric_limits<T>::infinity();
        return true;
      }
    }
    return false;
  }
  for (const char* word : Infinities) {
    if (body == word) {
      out = std::numeric_limits<T>::infinity();
      return true;
    }
  }
  for (const char* word : NotANumbers) {
    if (body == word) {
      out = std::numeric_limits<T>::quiet_NaN();
      return true;
    }
  }
  return false;
}

// from_chars reports subnormal long doubles as out of range where the
// library reads them through strtold; reading them again under the C locale
// gives their value. An underflow to zero or an overflow stays refused.
template <typename T>
bool ParseTinyFloat(const std::string& text, T& out) {
  if (!std::is_same<T, long double>::value) return false;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (!cLocale) return false;
  char* end = nullptr;
  const long double value = strtold_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size() || value == 0 || std::isinf(value))
    return false;
  out = static_cast<T>(value);
  return true;
}

template <typename T>
bool ParseFloating(const std::string& text, T& out) {
  if (text.empty()) return false;
  if (text[0] == '.' || ((text[0] == '+' || text[0] == '-') && text.size() > 1 &&
                         text[1] == '.')) {
    if (ParseSpecialFloat(text, out)) return true;
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  if (first == last || (text[0] == '+' && (*first == '+' || *first == '-')))
    return false;
  T value{};
  const auto result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range && result.ptr == last &&
      ParseTinyFloat(std::string(first, last), value)) {
    out = value;
    return true;
  }
  if (result.ec != std::errc() || result.ptr != last) return false;
  // from_chars reads "inf" and "nan" as well; YAML spells them otherwise.
  if (std::isinf(value) || std::isnan(value)) return false;
  out = value;
  return true;
}

template <typename T>
std::string FormatFloating(T value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

bool ParseSigned(const std::string& text, long long min, long long max,
                 long long& out) {
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ParseMagnitude(text, negative, magnitude)) return false;
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(-(min + 1)) + 1
               : static_cast<unsigned long long>(max);
  if (magnitude > limit) return false;
  out = negative ? (magnitude == 0 ? 0
                                   : -static_cast<long long>(magnitude - 1) - 1)
                 : static_cast<long long>(magnitude);
  return true;
}

bool ParseUnsigned(const std::string& text, unsigned long long max,
                   unsigned long long& out) {
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ParseMagnitude(text, negative, magnitude)) return false;
  if (negative && magnitude != 0) return false;
  if (magnitude > max) return false;
  out = magnitude;
  return true;
}

bool ParseFloat(const std::string& text, float& out) {
  return ParseFloating(text, out);
}
bool ParseFloat(const std::string& text, double& out) {
  return ParseFloating(text, out);
}
bool ParseFloat(const std::string& text, long double& out) {
  return ParseFloating(text, out);
}

std::string FormatSigned(long long value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatUnsigned(unsigned long long value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatFloat(float value) { return FormatFloating(value); }
std::string FormatFloat(double value) { return FormatFloating(value); }
std::string FormatFloat(long double value) { return FormatFloating(value); }

}  // namespace conversion

Node convert<Binary>::encode(const Binary& value) {
  Node node = Node::ScalarNode(EncodeBase64(value.data(), value.size()));
  node.SetTag("tag:yaml.org,2002:binary");
  return node;
}

bool convert<Binary>::decode(const Node& node, Binary& result) {
  if (!node.IsScalar()) return false;
  // A long text is often written folded over lines: the breaks and the
  // blanks around them are no part of the Base64 text.
  std::string text;
  for (const char c : node.Scalar())
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') text += c;
  std::vector<unsigned char> bytes = DecodeBase64(text);
  if (bytes.empty() && !text.empty()) return false;
  result = Binary(std::move(bytes));
  return true;
}

Node convert<bool>::encode(bool value) {
  return Node::ScalarNode(value ? "true" : "false");
}

bool convert<bool>::decode(const Node& node, bool& result) {
  if (node.Type() != NodeType::Scalar) return false;

  // Accepted case forms: all lower case; or an upper-case first letter
  // followed by all lower case or all upper case. The empty text passes
  // here and matches no word.
  const std::string& text = node.Scalar();
  auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  bool accepted = true;
  if (!text.empty()) {
    bool allLower = true;
    for (const char c : text) allLower = allLower && isLower(c);
    if (!allLower) {
      bool restLower = true;
      bool restUpper = true;
      for (std::size_t i = 1; i < text.size(); ++i) {
        restLower = restLower && isLower(text[i]);
        restUpper = restUpper && isUpper(text[i]);
      }
      accepted = isUpper(text[0]) && (restLower || restUpper);
    }
  }
  if (!accepted) return false;

  std::string lower = text;
  for (char& c : lower)
    if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');

  struct Words {
    const char* truthy;
    const char* falsy;
  };
  static const Words Table[] = {
      {"y", "n"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}};
  for (const Words& words : Table) {
    if (lower == words.truthy) {
      result = true;
      return true;
    }
    if (lower == words.falsy) {
      result = false;
      return true;
    }
  }
  return false;
}

}  // namespace YAML
