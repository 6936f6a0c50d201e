// SPDX-License-Identifier: MIT
// The token-name table and the token printer.
#include "reader/token.h"

#include <ostream>

namespace YAML {

// The order must match the enumerators of Token::TYPE, because a type's value is its index here:
// KEY is 14 and finds "KEY". A type added in the middle of the enum needs its name at the same
// place.
const char* const TokenNames[20] = {
    "DIRECTIVE",        "DOC_START",       "DOC_END",
    "BLOCK_SEQ_START",  "BLOCK_MAP_START", "BLOCK_SEQ_END",
    "BLOCK_MAP_END",    "BLOCK_ENTRY",     "FLOW_SEQ_START",
    "FLOW_MAP_START",   "FLOW_SEQ_END",    "FLOW_MAP_END",
    "FLOW_MAP_COMPACT", "FLOW_ENTRY",      "KEY",
    "VALUE",            "ANCHOR",          "ALIAS",
    "TAG",              "SCALAR",
};

const char* TokenName(Token::TYPE type) {
  const int index = static_cast<int>(type);
  // QUOTED_OR_BLOCK_SCALAR is 20, one past the last entry, so it must not reach the table.
  if (index >= 0 && index < 20) return TokenNames[index];
  return "QUOTED_OR_BLOCK_SCALAR";
}

std::ostream& operator<<(std::ostream& out, const Token& token) {
  out << TokenName(token.type) << ": " << token.value;
  for (const std::string& param : token.params) out << ' ' << param;
  // Iterating params yields its texts alone, so the line-break offsets are printed separately: a
  // SCALAR "a b" with one break at 1 gives "SCALAR: a b 1".
  if (const std::vector<std::size_t>* breaks = token.params.breaks())
    for (const std::size_t at : *breaks) out << ' ' << at;
  return out << '\n';
}

}  // namespace YAML
