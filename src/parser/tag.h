// SPDX-License-Identifier: MIT
// Tag: one tag of the input, parsed from its token, and its resolution
// against the directives in force.
#ifndef TREELOOM_PARSER_TAG_H_
#define TREELOOM_PARSER_TAG_H_

#include <string>

#include "treeloom/directives.h"
#include "treeloom/export.h"
#include "reader/token.h"

namespace YAML {

enum TagKind : int {
  Verbatim = 0,         ///< !<uri>
  PrimaryHandle = 1,    ///< !suffix
  SecondaryHandle = 2,  ///< !!suffix
  NamedHandle = 3,      ///< !name!suffix
  NonSpecific = 4,      ///< a lone !
};

struct TREELOOM_API Tag {
  /// Reads a TAG token; a kind number outside the five known ones is kept,
  /// with empty handle and value.
  explicit Tag(const Token& token);

  /// The resolved tag. Throws std::runtime_error for an unknown kind.
  std::string Translate(const Directives& directives) const;

  TagKind kind;
  std::string handle;
  std::string value;
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_TAG_H_
