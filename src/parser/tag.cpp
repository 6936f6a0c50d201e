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

namespace {

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The URI characters a tag may hold as they are; '%' is not among them,
// since it starts an escape.
bool IsPlainUriChar(unsigned char ch) {
  if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
      (ch >= 'A' && ch <= 'Z'))
    return true;
  switch (ch) {
    case '-': case '#': case ';': case '/': case '?': case ':': case '@':
    case '&': case '=': case '+': case '$': case ',': case '_': case '.':
    case '!': case '~': case '*': case '\'': case '(': case ')': case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string DecodeTagSuffix(const std::string& suffix) {
  if (suffix.find('%') == std::string::npos) return suffix;
  std::string out;
  out.reserve(suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (suffix[i] == '%' && i + 2 < suffix.size() &&
        HexValue(suffix[i + 1]) >= 0 && HexValue(suffix[i + 2]) >= 0) {
      const auto byte = static_cast<unsigned char>(HexValue(suffix[i + 1]) * 16 +
                                                   HexValue(suffix[i + 2]));
      if (IsPlainUriChar(byte)) {
        out += static_cast<char>(byte);
        i += 2;
        continue;
      }
    }
    out += suffix[i];
  }
  return out;
}

std::string Tag::Translate(const Directives& directives) const {
  switch (kind) {
    case Verbatim:
      return value;
    case PrimaryHandle:
      return directives.TranslateTagHandle("!") + DecodeTagSuffix(value);
    case SecondaryHandle:
      return directives.TranslateTagHandle("!!") + DecodeTagSuffix(value);
    case NamedHandle:
      return directives.TranslateTagHandle("!" + handle + "!") +
             DecodeTagSuffix(value);
    case NonSpecific:
      return "!";
  }
  throw std::runtime_error(ErrorMsg::BadTagType);
}

bool Tag::HandleDeclared(const Directives& directives) const {
  return kind != NamedHandle || handle.empty() ||
         directives.tags.count("!" + handle + "!") != 0;
}

}  // namespace YAML
