// SPDX-License-Identifier: MIT
// The type a scalar has under the YAML 1.2 core schema, written here from
// the schema's own patterns so that it does not share the emitter's view of
// which texts need quotes; and an event filter that puts that type in place
// of the non-specific tags, so that two graphs compare equal only when
// every scalar reads as the same type too.
#ifndef TREELOOM_TESTS_SUPPORT_CORE_SCHEMA_H_
#define TREELOOM_TESTS_SUPPORT_CORE_SCHEMA_H_

#include <cctype>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include "treeloom/event_handler.h"

namespace treeloom_test {

namespace core_schema_detail {

inline bool AllOf(const std::string& text, std::size_t from, const char* set) {
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i)
    if (text[i] == '\0' || std::strchr(set, text[i]) == nullptr) return false;
  return true;
}

inline bool OneOf(const std::string& text,
                  std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text == word) return true;
  return false;
}

constexpr char Digits[] = "0123456789";

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
inline bool IsFloat(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t intStart = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    ++i;
  const bool intDigits = i > intStart;
  bool fraction = false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t start = ++i;
    while (i < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[i])))
      ++i;
    fraction = i > start;
  }
  if (!intDigits && !fraction) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return AllOf(text, i, Digits);
  }
  return i == text.size();
}

}  // namespace core_schema_detail

/// "null", "bool", "int", "float" or "str": what a plain scalar of this
/// text resolves to.
inline std::string CoreSchemaType(const std::string& text) {
  using namespace core_schema_detail;
  if (OneOf(text, {"", "~", "null", "Null", "NULL"})) return "null";
  if (OneOf(text, {"true", "True", "TRUE", "false", "False", "FALSE"}))
    return "bool";
  const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+');
  if (AllOf(text, sign, Digits) ||
      (text.compare(0, 2, "0o") == 0 && AllOf(text, 2, "01234567")) ||
      (text.compare(0, 2, "0x") == 0 &&
       AllOf(text, 2, "0123456789abcdefABCDEF")))
    return "int";
  const std::string magnitude = text.substr(sign);
  if (IsFloat(text) || OneOf(magnitude, {".inf", ".Inf", ".INF"}) ||
      OneOf(text, {".nan", ".NaN", ".NAN"}))
    return "float";
  return "str";
}

/// Passes events on with the tag of each scalar that has none of its own
/// ("?" for a plain one, "!" for a quoted or block one, or none at all for
/// a node built in code) replaced by "core:" and its core-schema type.
class CoreTypedEvents : public YAML::EventHandler {
 public:
  explicit CoreTypedEvents(YAML::EventHandler& next_) : next(next_) {}
  void OnDocumentStart(const YAML::Mark& m) override {
    next.OnDocumentStart(m);
  }
  void OnDocumentEnd() override { next.OnDocumentEnd(); }
  void OnNull(const YAML::Mark& m, YAML::AnchorId a) override {
    next.OnNull(m, a);
  }
  void OnAlias(const YAML::Mark& m, YAML::AnchorId a) override {
    next.OnAlias(m, a);
  }
  void OnScalar(const YAML::Mark& m, const std::string& tag, YAML::AnchorId a,
                const std::string& value) override {
    if (tag == "!")
      next.OnScalar(m, "core:str", a, value);
    else if (tag.empty() || tag == "?")
      next.OnScalar(m, "core:" + CoreSchemaType(value), a, value);
    else
      next.OnScalar(m, tag, a, value);
  }
  void OnSequenceStart(const YAML::Mark& m, const std::string& tag,
                       YAML::AnchorId a, YAML::EmitterStyle::value s) override {
    next.OnSequenceStart(m, tag, a, s);
  }
  void OnSequenceEnd() override { next.OnSequenceEnd(); }
  void OnMapStart(const YAML::Mark& m, const std::string& tag, YAML::AnchorId a,
                  YAML::EmitterStyle::value s) override {
    next.OnMapStart(m, tag, a, s);
  }
  void OnMapEnd() override { next.OnMapEnd(); }

 private:
  YAML::EventHandler& next;
};

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_CORE_SCHEMA_H_
