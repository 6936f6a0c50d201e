// SPDX-License-Identifier: MIT
// The details of node error messages.
#include "node/node_messages.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "treeloom/node/detail/node.h"
#include "error_messages.h"

namespace YAML {
namespace detail {

// Turns nodes and marks into the short phrases that node errors append to their text. Values and
// keys are told by node type, and a scalar's text goes through the quoting step, which keeps line
// breaks and long text out of the message. A null node pointer is accepted and reads as null. The
// functions share no changing state, so they can be called in any order.
std::string QuotedText(std::string_view text) {
  std::size_t shown = text.size();
  if (shown > MaxShownText) {
    // The limit counts source bytes before escaping, so the result can be longer. With 39 ASCII
    // letters and then a two-byte character, text[40] is a continuation byte, so shown drops to 39
    // and that character is left out whole.
    shown = MaxShownText;
    // Never cut inside a UTF-8 sequence: back up over continuation bytes.
    while (shown > 0 &&
           (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
      --shown;
  }
  static const char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < shown; ++i) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the c < 0x20
    // test and be escaped instead of copied.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += Hex[c >> 4];
          out += Hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  if (shown < text.size()) out += "...";
  return out;
}

std::string DescribeValue(const node* value) {
  if (!value) return ErrorMsg::ShownNull;
  switch (value->type()) {
    case NodeType::Null:
      return ErrorMsg::ShownNull;
    case NodeType::Scalar:
      return QuotedText(value->scalar());
    case NodeType::Sequence:
      return ErrorMsg::ShownSequence;
    case NodeType::Map:
      return ErrorMsg::ShownMap;
    case NodeType::Undefined:
      break;
  }
  return ErrorMsg::ShownUndefined;
}

std::string DescribeKey(const node* key) {
  if (!key) return ErrorMsg::ShownNullKey;
  switch (key->type()) {
    case NodeType::Scalar:
      return std::string(ErrorMsg::ShownScalarKey) + QuotedText(key->scalar());
    case NodeType::Sequence:
      return ErrorMsg::ShownSequenceKey;
    case NodeType::Map:
      return ErrorMsg::ShownMapKey;
    case NodeType::Null:
      return ErrorMsg::ShownNullKey;
    case NodeType::Undefined:
      break;
  }
  return ErrorMsg::ShownUndefinedKey;
}

std::string DescribePlace(NodeType::value kind, const Mark& mark) {
  std::string place;
  switch (kind) {
    case NodeType::Map:
      place = ErrorMsg::InTheMap;
      break;
    case NodeType::Sequence:
      place = ErrorMsg::InTheSequence;
      break;
    case NodeType::Scalar:
      place = ErrorMsg::InTheScalar;
      break;
    case NodeType::Null:
      place = ErrorMsg::InTheNull;
      break;
    case NodeType::Undefined:
      place = ErrorMsg::InTheUndefined;
      break;
  }
  if (!mark.IsNull()) {
    place += ErrorMsg::AtLine;
    place += std::to_string(static_cast<long long>(mark.line) + 1);
    place += ErrorMsg::AtColumn;
    place += std::to_string(static_cast<long long>(mark.column) + 1);
  }
  return place;
}

}  // namespace detail
}  // namespace YAML
