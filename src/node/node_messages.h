// SPDX-License-Identifier: MIT
// The details that node errors add after their catalogue text: a value as
// it reads in a message (a scalar's text, quoted, escaped and cut short),
// a key, and the place of a collection.
#ifndef TREELOOM_NODE_NODE_MESSAGES_H_
#define TREELOOM_NODE_NODE_MESSAGES_H_

#include <string>
#include <string_view>

#include "treeloom/mark.h"
#include "treeloom/node/type.h"

namespace YAML {
namespace detail {

class node;

/// `text` in double quotes, with quotes, backslashes and control characters
/// escaped, cut after MaxShownText bytes (at a character boundary) with
/// "..." after the closing quote.
std::string QuotedText(std::string_view text);
constexpr std::size_t MaxShownText = 40;

/// A value as a conversion error shows it: a scalar's quoted text, "null",
/// "a sequence", "a map", or "an undefined node"; null for a handle without
/// a node, which reads as null.
std::string DescribeValue(const node* value);

/// A key as a lookup error shows it: "key" and its quoted text for a
/// scalar, otherwise what kind of key it is ("a sequence key", ...).
std::string DescribeKey(const node* key);

/// Where a lookup was made: "the map", "the sequence", ... and, when the
/// mark is not null, " at line L, column C" (counted from 1).
std::string DescribePlace(NodeType::value kind, const Mark& mark);

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_NODE_MESSAGES_H_
