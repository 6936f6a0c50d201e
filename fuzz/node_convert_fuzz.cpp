// SPDX-License-Identifier: MIT
// The conversions of Node on arbitrary scalar texts. Every as<T>() gives a
// value or throws BadConversion; as<T>(fallback) gives the same value or
// the fallback. The integer types agree with each other, and every value
// read is written back as text that reads as the same value. The text also
// goes through a sequence and a map, as an element and as a key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/exceptions.h"
#include "treeloom/node/convert.h"
#include "treeloom/node/node.h"

namespace {

using treeloom_fuzz::Check;

template <typename T>
std::optional<T> Read(const YAML::Node& node) {
  std::optional<T> value;
  try {
    value = node.as<T>();
  } catch (const YAML::BadConversion& e) {
    Check(!e.mark.IsNull() || node.Mark().IsNull(),
          "a conversion error without the node's mark", e.what());
  }
  return value;
}

template <typename T>
bool Same(const T& a, const T& b) {
  if constexpr (std::is_floating_point<T>::value) {
    if (std::isnan(a)) return std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
  } else {
    return a == b;
  }
}

// Reads the node as T, then checks the fallback form and that the value's
// own text reads back as the value.
template <typename T>
std::optional<T> Convert(const YAML::Node& node, const T& fallback) {
  const std::optional<T> value = Read<T>(node);
  const T orFallback = node.as<T>(fallback);
  Check(value ? Same(orFallback, *value) : Same(orFallback, fallback),
        "as<T>(fallback) disagrees with as<T>()", node.Scalar());
  if (value) {
    const YAML::Node written(*value);
    const std::optional<T> back = Read<T>(written);
    Check(back && Same(*back, *value), "a value does not read back",
          node.Scalar() + " -> " + written.Scalar());
  }
  return value;
}

template <typename Narrow, typename Wide>
void Agree(const std::optional<Narrow>& narrow, const std::optional<Wide>& wide,
           const std::string& text) {
  // A narrow type takes a text exactly when the wide one does and the
  // value fits.
  const bool fits =
      wide && *wide >= static_cast<Wide>(std::numeric_limits<Narrow>::min()) &&
      *wide <= static_cast<Wide>(std::numeric_limits<Narrow>::max());
  Check(narrow.has_value() == fits, "integer types disagree", text);
  if (narrow) Check(static_cast<Wide>(*narrow) == *wide, "integer values differ", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const YAML::Node node = YAML::Node::ScalarNode(text);
  Check(node.IsScalar() && node.Scalar() == text, "a scalar node's text");

  Convert<bool>(node, false);
  const auto c = Convert<char>(node, 'x');
  Check(c.has_value() == (size == 1), "char takes exactly one character", text);
  Check(Convert<std::string>(node, std::string()) == text, "string", text);

  const auto i64 = Convert<std::int64_t>(node, 7);
  Agree(Convert<std::int32_t>(node, 7), i64, text);
  Agree(Convert<std::int16_t>(node, 7), i64, text);
  Agree(Convert<std::int8_t>(node, 7), i64, text);
  Agree(Convert<signed char>(node, 7), i64, text);
  Agree(Convert<long>(node, 7), i64, text);
  const auto u64 = Convert<std::uint64_t>(node, 7u);
  Agree(Convert<std::uint32_t>(node, 7u), u64, text);
  Agree(Convert<std::uint16_t>(node, 7u), u64, text);
  Agree(Convert<std::uint8_t>(node, 7u), u64, text);
  Agree(Convert<unsigned char>(node, 7u), u64, text);
  Agree(Convert<unsigned long>(node, 7u), u64, text);
  // A non-negative integer is the same whether read signed or unsigned.
  if (i64 && *i64 >= 0)
    Check(u64 && *u64 == static_cast<std::uint64_t>(*i64),
          "signed and unsigned disagree", text);

  const auto f = Convert<float>(node, 0.5f);
  const auto d = Convert<double>(node, 0.5);
  const auto ld = Convert<long double>(node, 0.5L);
  // A wider floating type takes every text a narrower one takes (not the
  // other way: 1e300 is out of a float's range).
  if (f) Check(d.has_value(), "a float that is no double", text);
  if (d) Check(ld.has_value(), "a double that is no long double", text);

  // As a sequence element and as a map key and value.
  YAML::Node seq(YAML::NodeType::Sequence);
  seq.push_back(text);
  seq.push_back(node);
  const auto strings = Read<std::vector<std::string>>(seq);
  Check(strings && strings->size() == 2 && (*strings)[0] == text &&
            (*strings)[1] == text,
        "a sequence of the text", text);
  Check(Read<std::vector<int>>(seq).has_value() ==
            Read<int>(node).has_value(),
        "a sequence converts when its elements do", text);
  YAML::Node map(YAML::NodeType::Map);
  map[text] = text;
  const YAML::Node& view = map;
  Check(view[text].IsDefined() && view[text].Scalar() == text,
        "a lookup by the text", text);
  const auto pairs = Read<std::map<std::string, std::string>>(map);
  Check(pairs && pairs->size() == 1 && pairs->begin()->first == text,
        "a map of the text", text);
  Check(map.remove(text) && map.size() == 0, "removing the key", text);
  return 0;
}
