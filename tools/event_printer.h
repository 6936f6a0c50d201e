// SPDX-License-Identifier: MIT
// EventPrinter: writes parse events one per line in the notation of the
// YAML test suite (+STR, +DOC, +MAP, =VAL :text, =ALI *1, ...). Shared by
// the treeloom program and the tests, so both print events the same way.
#ifndef TREELOOM_TOOLS_EVENT_PRINTER_H_
#define TREELOOM_TOOLS_EVENT_PRINTER_H_

#include <cstddef>
#include <ostream>
#include <string>

#include "treeloom/event_handler.h"

namespace treeloom_tools {

/// Prints each event as one line. Anchors print as their numbers (&1, *1);
/// tags other than "?" and "!" print as <tag>. A scalar delivered with its
/// style prints with the suite's mark for that style, whatever its tag
/// (':' plain, '\'' single quoted, '"' double quoted, '|' literal, '>'
/// folded). One delivered without (OnScalar) prints with ':' when its tag
/// is "?" or its text is empty, as a node of properties alone is, and '"'
/// otherwise; the tag "!" of a plain scalar, which only the text can have
/// given it, prints as <!>. A null prints as "=VAL :". +STR and -STR are the caller's to
/// print. Lines go straight into the stream's buffer; a failed write sets
/// the stream's badbit.
class EventPrinter : public YAML::EventHandler {
 public:
  explicit EventPrinter(std::ostream& out_) : out(out_) {}

  void OnDocumentStart(const YAML::Mark& mark) override;
  void OnDocumentEnd() override;
  void OnNull(const YAML::Mark& mark, YAML::AnchorId anchor) override;
  void OnAlias(const YAML::Mark& mark, YAML::AnchorId anchor) override;
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override;
  void OnStyledScalar(const YAML::Mark& mark, const std::string& tag,
                      YAML::AnchorId anchor, const std::string& value,
                      const YAML::ScalarForm& form) override;
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value style) override;
  void OnSequenceEnd() override;
  void OnMapStart(const YAML::Mark& mark, const std::string& tag,
                  YAML::AnchorId anchor,
                  YAML::EmitterStyle::value style) override;
  void OnMapEnd() override;

 private:
  void Properties(const std::string& tag, YAML::AnchorId anchor);
  void Scalar(const std::string& tag, YAML::AnchorId anchor, char style,
              const std::string& value);
  void Write(const char* data, std::size_t size);
  template <std::size_t N>
  void Write(const char (&text)[N]) {
    Write(text, N - 1);
  }
  void WriteNumber(YAML::AnchorId number);

  std::ostream& out;
};

/// Scalar text escaped as the suite's event files escape it.
std::string EscapeEventText(const std::string& text);

}  // namespace treeloom_tools

#endif  // TREELOOM_TOOLS_EVENT_PRINTER_H_
