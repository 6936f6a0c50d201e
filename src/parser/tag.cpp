// SPDX-License-Identifier: MIT
// Tag parsing and resolution, and the directives' handle lookup.
#include "parser/tag.h"

#include <stdexcept>
#include <string>

#include "error_messages.h"
#include "reader/exp.h"

namespace YAML {

// An entry in tags wins even for "!!", whose built-in prefix is only the fallback. Any other
// handle without an entry comes back unchanged, so "!" with suffix "foo" resolves to "!foo".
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
      // Without a param the value stays empty, and Translate gives the prefix alone.
      if (!token.params.empty()) value = token.params[0];
      break;
    case NonSpecific:
      break;
  }
}

std::string DecodeTagSuffix(const std::string& suffix) {
  if (suffix.find('%') == std::string::npos) return suffix;
  std::string out;
  out.reserve(suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // Both digits must lie inside the suffix, so a cut-off escape such as "a%2" is copied
    // literally.
    if (suffix[i] == '%' && i + 2 < suffix.size() &&
        Exp::HexValue(suffix[i + 1]) >= 0 &&
        Exp::HexValue(suffix[i + 2]) >= 0) {
      const auto byte = static_cast<unsigned char>(
          Exp::HexValue(suffix[i + 1]) * 16 + Exp::HexValue(suffix[i + 2]));
      if (Exp::IsPlainUriChar(byte)) {
        out += static_cast<char>(byte);
        // With the loop's own step this passes the whole escape: "%41" gives 4 * 16 + 1 = 65, one
        // 'A'.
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
      // No directive is consulted, so redefining "!" leaves a lone "!" as it is.
      return "!";
  }
  // Reached only by a kind outside the enum, which the constructor's unchecked cast lets through.
  throw std::runtime_error(ErrorMsg::BadTagType);
}

bool Tag::HandleDeclared(const Directives& directives) const {
  // An empty handle would look up "!!", which TranslateTagHandle resolves without an entry.
  return kind != NamedHandle || handle.empty() ||
         directives.tags.count("!" + handle + "!") != 0;
}

}  // namespace YAML
