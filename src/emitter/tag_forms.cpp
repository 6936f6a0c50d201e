// SPDX-License-Identifier: MIT
// Resolved tags in their shortest written form.
#include "emitter/tag_forms.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "emitter/emitter_utils.h"
#include "reader/exp.h"
#include "reader/regex.h"

namespace YAML {
namespace Utils {

namespace {

const char CorePrefix[] = "tag:yaml.org,2002:";

// The patterns look at most three bytes ahead (a "%" escape).
int MatchAt(const RegEx& chars, const std::string& str, std::size_t pos) {
  const std::size_t window = str.size() - pos < 4 ? str.size() - pos : 4;
  return chars.MatchLength(str.data() + pos, window);
}

// True when `str` from `from` on is one or more tag characters, which a
// shorthand tag's suffix must be, and holds no escape that a reader would
// turn into its character: a tag that holds one, read from a verbatim tag
// or set in code, keeps it only in the verbatim form.
bool IsSuffix(const std::string& str, std::size_t from) {
  if (from >= str.size()) return false;
  for (std::size_t pos = from; pos < str.size();) {
    const int n = MatchAt(Exp::TagChar(), str, pos);
    if (n <= 0) return false;
    if (n == 3 && str[pos] == '%' &&
        Exp::IsPlainUriChar(static_cast<unsigned char>(
            Exp::HexValue(str[pos + 1]) * 16 + Exp::HexValue(str[pos + 2]))))
      return false;
    pos += static_cast<std::size_t>(n);
  }
  return true;
}

// URI characters and valid escapes as they are, every other byte as "%"
// and two hexadecimal digits.
std::string UriEscaped(const std::string& str) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(str.size());
  for (std::size_t pos = 0; pos < str.size();) {
    const int n = MatchAt(Exp::UriChar(), str, pos);
    if (n > 0) {
      out.append(str, pos, static_cast<std::size_t>(n));
      pos += static_cast<std::size_t>(n);
      continue;
    }
    const auto byte = static_cast<unsigned char>(str[pos++]);
    out += '%';
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
  }
  return out;
}

}  // namespace

_Tag ShortestTagForm(const std::string& raw) {
  // The form is chosen for the encoded text, which is the tag the output
  // reads back as: its dump must be the same text.
  const std::string tag = UriEscaped(WrittenForm(raw));
  constexpr std::size_t CoreLength = sizeof CorePrefix - 1;
  if (tag.compare(0, CoreLength, CorePrefix) == 0 && IsSuffix(tag, CoreLength))
    return SecondaryTag(tag.substr(CoreLength));
  if (!tag.empty() && tag[0] == '!' && IsSuffix(tag, 1))
    return LocalTag(tag.substr(1));
  return VerbatimTag(tag);
}

_Tag ShortestTagForm(const std::string& raw, const TagHandles& handles) {
  if (handles.empty()) return ShortestTagForm(raw);
  const std::string tag = UriEscaped(WrittenForm(raw));
  const std::pair<std::string, std::string>* best = nullptr;
  bool primaryDeclared = false, secondaryDeclared = false;
  for (const auto& handle : handles) {
    primaryDeclared = primaryDeclared || handle.first == "!";
    secondaryDeclared = secondaryDeclared || handle.first == "!!";
    const std::string& prefix = handle.second;
    if (tag.compare(0, prefix.size(), prefix) == 0 &&
        IsSuffix(tag, prefix.size()) &&
        (!best || prefix.size() > best->second.size()))
      best = &handle;
  }
  if (best) {
    const std::string suffix = tag.substr(best->second.size());
    const std::string& handle = best->first;
    if (handle == "!") return LocalTag(suffix);
    if (handle == "!!") return SecondaryTag(suffix);
    return LocalTag(handle.substr(1, handle.size() - 2), suffix);
  }
  // A handle that a directive gave another prefix cannot carry the tag
  // its standard meaning would.
  const _Tag standard = ShortestTagForm(raw);
  const bool secondary =
      standard.kind == TagForm::Prefixed && standard.prefix.empty();
  if ((secondary && secondaryDeclared) ||
      (standard.kind == TagForm::Local && primaryDeclared))
    return VerbatimTag(tag);
  return standard;
}

}  // namespace Utils
}  // namespace YAML
