// SPDX-License-Identifier: MIT
// EventLog: an EventHandler that records events as lines of text, for
// comparing two event streams. Marks and collection styles are left out,
// and so are the non-specific tags "?" and "!", which say only how a scalar
// was written; anchors appear as their numbers.
#ifndef TREELOOM_TESTS_SUPPORT_EVENT_LOG_H_
#define TREELOOM_TESTS_SUPPORT_EVENT_LOG_H_

#include <string>
#include <vector>

#include "treeloom/event_handler.h"

namespace treeloom_test {

// Appends one line per callback to a shared vector, in call order, so nesting shows only through
// paired + and - lines, and nothing here checks that they balance. Node lines take their anchor
// and tag from Props, and scalar values go through Escape so that a line break in one cannot look
// like a new event. The vector is not cleared between documents, so a reused log keeps growing.
class EventLog : public YAML::EventHandler {
 public:
  std::vector<std::string> lines;

  void OnDocumentStart(const YAML::Mark&) override { lines.push_back("+DOC"); }
  void OnDocumentEnd() override { lines.push_back("-DOC"); }
  void OnNull(const YAML::Mark&, YAML::AnchorId anchor) override {
    // This callback receives no tag, so only an anchor can follow; a null stays distinct from an
    // empty scalar, which logs "=VAL :".
    lines.push_back("=NULL" + Props("", anchor));
  }
  void OnAlias(const YAML::Mark&, YAML::AnchorId anchor) override {
    lines.push_back("=ALI *" + std::to_string(anchor));
  }
  void OnScalar(const YAML::Mark&, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    lines.push_back("=VAL" + Props(tag, anchor) + " :" + Escape(value));
  }
  void OnSequenceStart(const YAML::Mark&, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value) override {
    lines.push_back("+SEQ" + Props(tag, anchor));
  }
  void OnSequenceEnd() override { lines.push_back("-SEQ"); }
  void OnMapStart(const YAML::Mark&, const std::string& tag,
                  YAML::AnchorId anchor, YAML::EmitterStyle::value) override {
    lines.push_back("+MAP" + Props(tag, anchor));
  }
  void OnMapEnd() override { lines.push_back("-MAP"); }

  std::string Text() const {
    std::string text;
    // The last line gets a newline too; an empty log gives an empty string.
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  static std::string Props(const std::string& tag, YAML::AnchorId anchor) {
    std::string props;
    // Each part brings its own leading space: anchor 2 with tag "core:int" gives " &2 <core:int>",
    // and neither gives "".
    if (anchor != YAML::NoAnchor) props += " &" + std::to_string(anchor);
    if (!tag.empty() && tag != "?" && tag != "!") props += " <" + tag + ">";
    return props;
  }

  static std::string Escape(const std::string& text) {
    std::string out;
    for (const char ch : text) {
      switch (ch) {
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\r':
          out += "\\r";
          break;
        // Doubled so that a backslash followed by the letter n differs from an escaped line break.
        case '\\':
          out += "\\\\";
          break;
        default:
          out += ch;
          break;
      }
    }
    return out;
  }
};

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_EVENT_LOG_H_
