// SPDX-License-Identifier: MIT
// The standard conversions between Node and values: bool, the integer types,
// float, double and long double, std::string and char, the standard
// containers, std::pair, std::optional and Null. Numbers are read and
// written the same whatever the global C or C++ locale says.
//
// Integers accept an optional sign, then decimal digits, "0x" and hex
// digits, or "0o" and octal digits; a value outside the target type, a
// trailing character or anything else is no integer. Floating-point values
// accept the decimal and exponent forms and YAML's ".inf", "-.inf", "+.inf"
// and ".nan" (also capitalised or upper case), and are written in the
// shortest form that reads back exactly. Booleans read "y", "yes", "true",
// "on" and "n", "no", "false", "off" in lower case, capitalised or upper case
// and are written "true" and "false". A char is a one-character scalar;
// signed char and unsigned char are small integers.
//
// Containers decode only when every element does; a failed decode leaves
// the target unchanged.
#ifndef TREELOOM_NODE_CONVERT_H_
#define TREELOOM_NODE_CONVERT_H_

#include <array>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "treeloom/binary.h"
#include "treeloom/export.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace YAML {

/// The text readers and writers behind the number conversions.
namespace conversion {
TREELOOM_API bool ParseSigned(const std::string& text, long long min,
                              long long max, long long& out);
TREELOOM_API bool ParseUnsigned(const std::string& text,
                                unsigned long long max,
                                unsigned long long& out);
TREELOOM_API bool ParseFloat(const std::string& text, float& out);
TREELOOM_API bool ParseFloat(const std::string& text, double& out);
TREELOOM_API bool ParseFloat(const std::string& text, long double& out);
TREELOOM_API std::string FormatSigned(long long value);
TREELOOM_API std::string FormatUnsigned(unsigned long long value);
TREELOOM_API std::string FormatFloat(float value);
TREELOOM_API std::string FormatFloat(double value);
TREELOOM_API std::string FormatFloat(long double value);

template <typename T>
constexpr bool IsInteger = std::is_integral<T>::value &&
                           !std::is_same<T, bool>::value &&
                           !std::is_same<T, char>::value;
}  // namespace conversion

template <>
struct TREELOOM_API convert<bool> {
  static Node encode(bool value);
  /// Accepts the boolean words in lower case, capitalised or upper case.
  static bool decode(const Node& node, bool& result);
};

template <>
struct convert<std::string> {
  static Node encode(const std::string& value) {
    return Node::ScalarNode(value);
  }
  static bool decode(const Node& node, std::string& result) {
    if (!node.IsScalar()) return false;
    result = node.Scalar();
    return true;
  }
};

/// A view encodes as its text; it does not decode, since it would have to
/// point into the node.
template <>
struct convert<std::string_view> {
  static Node encode(std::string_view value) { return Node::ScalarNode(value); }
};

/// Bytes as a Base64 scalar tagged !!binary; any scalar whose text is
/// Base64 decodes, tagged or not.
template <>
struct TREELOOM_API convert<Binary> {
  static Node encode(const Binary& value);
  static bool decode(const Node& node, Binary& result);
};

template <>
struct convert<const char*> {
  static Node encode(const char* value) { return Node::ScalarNode(value); }
};

template <std::size_t N>
struct convert<char[N]> {
  static Node encode(const char (&value)[N]) {
    return Node::ScalarNode(value);
  }
};

template <>
struct convert<char> {
  static Node encode(char value) {
    return Node::ScalarNode(std::string(1, value));
  }
  static bool decode(const Node& node, char& result) {
    if (!node.IsScalar() || node.Scalar().size() != 1) return false;
    result = node.Scalar()[0];
    return true;
  }
};

template <>
struct convert<_Null> {
  static Node encode(const _Null&) { return Node(NodeType::Null); }
  static bool decode(const Node& node, _Null&) { return node.IsNull(); }
};

template <typename T>
struct convert<T, std::enable_if_t<conversion::IsInteger<T>>> {
  static Node encode(const T& value) {
    if constexpr (std::is_signed<T>::value)
      return Node::ScalarNode(
          conversion::FormatSigned(static_cast<long long>(value)));
    else
      return Node::ScalarNode(
          conversion::FormatUnsigned(static_cast<unsigned long long>(value)));
  }
  static bool decode(const Node& node, T& result) {
    if (!node.IsScalar()) return false;
    if constexpr (std::is_signed<T>::value) {
      long long value = 0;
      if (!conversion::ParseSigned(node.Scalar(),
                                   std::numeric_limits<T>::min(),
                                   std::numeric_limits<T>::max(), value))
        return false;
      result = static_cast<T>(value);
    } else {
      unsigned long long value = 0;
      if (!conversion::ParseUnsigned(node.Scalar(),
                                     std::numeric_limits<T>::max(), value))
        return false;
      result = static_cast<T>(value);
    }
    return true;
  }
};

template <typename T>
struct convert<T, std::enable_if_t<std::is_floating_point<T>::value>> {
  static Node encode(const T& value) {
    return Node::ScalarNode(conversion::FormatFloat(value));
  }
  static bool decode(const Node& node, T& result) {
    if (!node.IsScalar()) return false;
    T value{};
    if (!conversion::ParseFloat(node.Scalar(), value)) return false;
    result = value;
    return true;
  }
};

namespace conversion {
template <typename Sequence>
Node EncodeSequence(const Sequence& values) {
  Node node(NodeType::Sequence);
  for (const auto& value : values) node.push_back(value);
  return node;
}

// Decodes every entry of a sequence with `add`, into a fresh container that
// replaces `result` only when all of them decode.
template <typename Container, typename Element, typename Add>
bool DecodeSequence(const Node& node, Container& result, Add add) {
  if (!node.IsSequence()) return false;
  Container decoded;
  for (const auto& entry : node) {
    Element element{};
    if (!convert<Element>::decode(entry, element)) return false;
    add(decoded, std::move(element));
  }
  result = std::move(decoded);
  return true;
}

template <typename MapType>
Node EncodeMap(const MapType& values) {
  Node node(NodeType::Map);
  for (const auto& pair : values) node.force_insert(pair.first, pair.second);
  return node;
}

template <typename MapType>
bool DecodeMap(const Node& node, MapType& result) {
  if (!node.IsMap()) return false;
  MapType decoded;
  for (const auto& pair : node) {
    typename MapType::key_type key{};
    typename MapType::mapped_type value{};
    if (!convert<typename MapType::key_type>::decode(pair.first, key) ||
        !convert<typename MapType::mapped_type>::decode(pair.second, value))
      return false;
    // A key that comes twice keeps its first value, as lookups find it.
    decoded.emplace(std::move(key), std::move(value));
  }
  result = std::move(decoded);
  return true;
}
}  // namespace conversion

template <typename T, typename A>
struct convert<std::vector<T, A>> {
  static Node encode(const std::vector<T, A>& values) {
    return conversion::EncodeSequence(values);
  }
  static bool decode(const Node& node, std::vector<T, A>& result) {
    return conversion::DecodeSequence<std::vector<T, A>, T>(
        node, result, [](std::vector<T, A>& c, T&& v) { c.push_back(std::move(v)); });
  }
};

template <typename T, typename A>
struct convert<std::list<T, A>> {
  static Node encode(const std::list<T, A>& values) {
    return conversion::EncodeSequence(values);
  }
  static bool decode(const Node& node, std::list<T, A>& result) {
    return conversion::DecodeSequence<std::list<T, A>, T>(
        node, result, [](std::list<T, A>& c, T&& v) { c.push_back(std::move(v)); });
  }
};

template <typename T, typename A>
struct convert<std::deque<T, A>> {
  static Node encode(const std::deque<T, A>& values) {
    return conversion::EncodeSequence(values);
  }
  static bool decode(const Node& node, std::deque<T, A>& result) {
    return conversion::DecodeSequence<std::deque<T, A>, T>(
        node, result, [](std::deque<T, A>& c, T&& v) { c.push_back(std::move(v)); });
  }
};

template <typename T, typename C, typename A>
struct convert<std::set<T, C, A>> {
  static Node encode(const std::set<T, C, A>& values) {
    return conversion::EncodeSequence(values);
  }
  static bool decode(const Node& node, std::set<T, C, A>& result) {
    return conversion::DecodeSequence<std::set<T, C, A>, T>(
        node, result, [](std::set<T, C, A>& c, T&& v) { c.insert(std::move(v)); });
  }
};

template <typename T, std::size_t N>
struct convert<std::array<T, N>> {
  static Node encode(const std::array<T, N>& values) {
    return conversion::EncodeSequence(values);
  }
  /// Only a sequence of exactly N entries.
  static bool decode(const Node& node, std::array<T, N>& result) {
    if (!node.IsSequence() || node.size() != N) return false;
    std::array<T, N> decoded{};
    std::size_t i = 0;
    for (const auto& entry : node) {
      if (i == N || !convert<T>::decode(entry, decoded[i])) return false;
      ++i;
    }
    if (i != N) return false;
    result = std::move(decoded);
    return true;
  }
};

template <typename K, typename V, typename C, typename A>
struct convert<std::map<K, V, C, A>> {
  static Node encode(const std::map<K, V, C, A>& values) {
    return conversion::EncodeMap(values);
  }
  static bool decode(const Node& node, std::map<K, V, C, A>& result) {
    return conversion::DecodeMap(node, result);
  }
};

template <typename K, typename V, typename H, typename E, typename A>
struct convert<std::unordered_map<K, V, H, E, A>> {
  static Node encode(const std::unordered_map<K, V, H, E, A>& values) {
    return conversion::EncodeMap(values);
  }
  static bool decode(const Node& node,
                     std::unordered_map<K, V, H, E, A>& result) {
    return conversion::DecodeMap(node, result);
  }
};

/// A pair is a sequence of two entries.
template <typename A, typename B>
struct convert<std::pair<A, B>> {
  static Node encode(const std::pair<A, B>& value) {
    Node node(NodeType::Sequence);
    node.push_back(value.first);
    node.push_back(value.second);
    return node;
  }
  static bool decode(const Node& node, std::pair<A, B>& result) {
    if (!node.IsSequence() || node.size() != 2) return false;
    std::pair<A, B> decoded{};
    if (!convert<A>::decode(node[0], decoded.first) ||
        !convert<B>::decode(node[1], decoded.second))
      return false;
    result = std::move(decoded);
    return true;
  }
};

/// An empty optional is a null node, and a null node an empty optional.
template <typename T>
struct convert<std::optional<T>> {
  static Node encode(const std::optional<T>& value) {
    return value ? Node(*value) : Node(NodeType::Null);
  }
  /// A null node, a missing key and an entry never assigned are empty.
  static bool decode(const Node& node, std::optional<T>& result) {
    if (!node.IsDefined() || node.IsNull()) {
      result.reset();
      return true;
    }
    T value{};
    if (!convert<T>::decode(node, value)) return false;
    result = std::move(value);
    return true;
  }
};

}  // namespace YAML

#endif  // TREELOOM_NODE_CONVERT_H_
