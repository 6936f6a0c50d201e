// SPDX-License-Identifier: MIT
// The names of types as error messages show them: "int", "std::string",
// "std::vector<double>", and for other types (a caller's own) the name the
// compiler gives them.
#ifndef TREELOOM_NODE_DETAIL_TYPE_NAME_H_
#define TREELOOM_NODE_DETAIL_TYPE_NAME_H_

#include <array>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "treeloom/export.h"

namespace YAML {
// Turns a C++ type into the text that Node::as puts into its conversion error. Lookup is by
// template specialisation: listed types return fixed text, the standard containers build theirs by
// asking for the names of their element types, and other types fall back to the compiler's name
// made readable. Node::as calls get() just when a decode returns false, so successful conversions
// build no strings.
class Node;
class Binary;
struct _Null;

namespace detail {

/// The readable form of a name that std::type_info gives.
TREELOOM_API std::string demangled_name(const char* name);

// Fallback for types without a specialisation below. Matching is exact, so const int lands here
// too, not in the int entry.
template <typename T>
struct type_name {
  static std::string get() { return demangled_name(typeid(T).name()); }
};

// The type is a single macro argument, so one with a comma in its template arguments can't be
// listed this way.
#define TREELOOM_TYPE_NAME(type, text)               \
  template <>                                        \
  struct type_name<type> {                           \
    static std::string get() { return text; }        \
  }
TREELOOM_TYPE_NAME(bool, "bool");
// char, signed char and unsigned char are three distinct types, so each needs its own entry.
TREELOOM_TYPE_NAME(char, "char");
TREELOOM_TYPE_NAME(signed char, "signed char");
TREELOOM_TYPE_NAME(unsigned char, "unsigned char");
TREELOOM_TYPE_NAME(short, "short");
TREELOOM_TYPE_NAME(unsigned short, "unsigned short");
TREELOOM_TYPE_NAME(int, "int");
TREELOOM_TYPE_NAME(unsigned, "unsigned int");
TREELOOM_TYPE_NAME(long, "long");
TREELOOM_TYPE_NAME(unsigned long, "unsigned long");
TREELOOM_TYPE_NAME(long long, "long long");
TREELOOM_TYPE_NAME(unsigned long long, "unsigned long long");
TREELOOM_TYPE_NAME(float, "float");
TREELOOM_TYPE_NAME(double, "double");
TREELOOM_TYPE_NAME(long double, "long double");
TREELOOM_TYPE_NAME(std::string, "std::string");
// Binary and _Null are only declared above; fixed text spares them typeid, which needs a complete
// class.
TREELOOM_TYPE_NAME(YAML::Binary, "YAML::Binary");
TREELOOM_TYPE_NAME(YAML::_Null, "YAML::Null");
#undef TREELOOM_TYPE_NAME

// The allocator is matched but not shown. Names nest by recursion: std::vector<std::list<int>>
// gives "std::vector<std::list<int>>".
template <typename T, typename A>
struct type_name<std::vector<T, A>> {
  static std::string get() { return "std::vector<" + type_name<T>::get() + ">"; }
};
template <typename T, typename A>
struct type_name<std::list<T, A>> {
  static std::string get() { return "std::list<" + type_name<T>::get() + ">"; }
};
template <typename T, typename A>
struct type_name<std::deque<T, A>> {
  static std::string get() { return "std::deque<" + type_name<T>::get() + ">"; }
};
template <typename T, typename C, typename A>
struct type_name<std::set<T, C, A>> {
  static std::string get() { return "std::set<" + type_name<T>::get() + ">"; }
};
// The length is part of the type, so it is shown: "std::array<int, 3>".
template <typename T, std::size_t N>
struct type_name<std::array<T, N>> {
  static std::string get() {
    return "std::array<" + type_name<T>::get() + ", " + std::to_string(N) +
           ">";
  }
};
template <typename K, typename V, typename C, typename A>
struct type_name<std::map<K, V, C, A>> {
  static std::string get() {
    return "std::map<" + type_name<K>::get() + ", " + type_name<V>::get() +
           ">";
  }
};
// Maps differing just in hash, equality or allocator share one name.
template <typename K, typename V, typename H, typename E, typename A>
struct type_name<std::unordered_map<K, V, H, E, A>> {
  static std::string get() {
    return "std::unordered_map<" + type_name<K>::get() + ", " +
           type_name<V>::get() + ">";
  }
};
template <typename A, typename B>
struct type_name<std::pair<A, B>> {
  static std::string get() {
    return "std::pair<" + type_name<A>::get() + ", " + type_name<B>::get() +
           ">";
  }
};
// Node::as returns an empty optional for an undefined node before decoding, so there this name
// reports a defined node that did not convert.
template <typename T>
struct type_name<std::optional<T>> {
  static std::string get() {
    return "std::optional<" + type_name<T>::get() + ">";
  }
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_TYPE_NAME_H_
