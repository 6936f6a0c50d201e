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

/// A tag suffix with each %-escape that stands for a URI character other
/// than '%' replaced by that character ("tag%21" is "tag!"), so that two
/// spellings of one tag resolve alike. Escapes of other bytes (a blank, a
/// '%', any byte of a non-ASCII character) stay as written: the resolved
/// tag then still holds URI characters only and can be written back.
std::string DecodeTagSuffix(const std::string& suffix);

struct TREELOOM_API Tag {
  /// Reads a TAG token; a kind number outside the five known ones is kept,
  /// with empty handle and value.
  explicit Tag(const Token& token);

  /// The resolved tag: the handle's prefix, then the suffix with its
  /// %-escapes decoded (see DecodeTagSuffix). Throws std::runtime_error for
  /// an unknown kind. A verbatim tag is returned as written.
  std::string Translate(const Directives& directives) const;

  /// False for a named handle ("!e!") that no %TAG directive of the
  /// document declares; "!" and "!!" are always declared.
  bool HandleDeclared(const Directives& directives) const;

  TagKind kind;
  std::string handle;
  std::string value;
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_TAG_H_
