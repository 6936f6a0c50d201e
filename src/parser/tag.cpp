// SPDX-License-Identifier: MIT
// Tag parsing and resolution, and the directives' handle lookup.
#include "parser/tag.h"

#include <stdexcept>
#include <string>

#include "error_messages.h"

namespace YAML {

std::string Directives::TranslateTagHandle(const std::string& handle) const {
  const auto it = tags.find(handle);
  if (it != tags.end()) return it->second;
  if (handle == "!!") return "tag:yaml.org,2002:";
  return handle;
}

Tag::Tag(const Token& token) : kind(static_cast<TagKind>(token.data)) {
  switch (kind) {
    case Verbatim:
    case PrimaryHandle:
    case SecondaryHandle:
      value = token.value;
      break;
    case NamedHandle:
      handle = token.value;
      if (!token.params.empty()) value = token.params[0];
      break;
    case NonSpecific:
      break;
  }
}

std::string Tag::Translate(const Directives& directives) const {
  switch (kind) {
    case Verbatim:
      return value;
    case PrimaryHandle:
      return directives.TranslateTagHandle("!") + value;
    case SecondaryHandle:
      return directives.TranslateTagHandle("!!") + value;
    case NamedHandle:
      return directives.TranslateTagHandle("!" + handle + "!") + value;
    case NonSpecific:
      return "!";
  }
  throw std::runtime_error(ErrorMsg::BadTagType);
}

}  // namespace YAML
