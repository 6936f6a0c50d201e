// SPDX-License-Identifier: MIT
// Parse events as lines of text, in the event printer's notation, so that a
// parser test compares a whole event sequence in one assertion. The marked
// form appends the mark of every event that carries one as " @line:column"
// (counted from 0), and writes " default" after a collection start whose
// style is EmitterStyle::Default, which the printer does not tell from
// block style.
#ifndef TREELOOM_TESTS_PARSER_EVENT_LINES_H_
#define TREELOOM_TESTS_PARSER_EVENT_LINES_H_

#include <sstream>
#include <string>
#include <vector>

#include "event_printer.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"

namespace treeloom_test {

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Prints like the event printer and records the mark of each event.
class MarkedEventPrinter : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark& mark) override {
    printer.OnDocumentStart(mark);
    Finish(mark);
  }
  void OnDocumentEnd() override {
    printer.OnDocumentEnd();
    Finish();
  }
  void OnNull(const YAML::Mark& mark, YAML::AnchorId anchor) override {
    printer.OnNull(mark, anchor);
    Finish(mark);
  }
  void OnAlias(const YAML::Mark& mark, YAML::AnchorId anchor) override {
    printer.OnAlias(mark, anchor);
    Finish(mark);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    printer.OnScalar(mark, tag, anchor, value);
    Finish(mark);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value style) override {
    printer.OnSequenceStart(mark, tag, anchor, style);
    Finish(mark, style);
  }
  void OnSequenceEnd() override {
    printer.OnSequenceEnd();
    Finish();
  }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag,
                  YAML::AnchorId anchor,
                  YAML::EmitterStyle::value style) override {
    printer.OnMapStart(mark, tag, anchor, style);
    Finish(mark, style);
  }
  void OnMapEnd() override {
    printer.OnMapEnd();
    Finish();
  }

  std::vector<std::string> lines;

 private:
  // The printer has just written one line into `text`; take it over.
  std::string TakeLine() {
    std::string line = text.str();
    text.str(std::string());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  void Finish() { lines.push_back(TakeLine()); }
  void Finish(const YAML::Mark& mark,
              YAML::EmitterStyle::value style = YAML::EmitterStyle::Block) {
    std::string line = TakeLine();
    if (style == YAML::EmitterStyle::Default) line += " default";
    line += " @" + std::to_string(mark.line) + ":" +
            std::to_string(mark.column);
    lines.push_back(line);
  }

  std::ostringstream text;
  treeloom_tools::EventPrinter printer{text};
};

/// The events of every document of `yaml`, one line each (no +STR or -STR).
/// Exceptions propagate.
inline std::vector<std::string> EventLines(const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Parser parser(in);
  std::ostringstream out;
  treeloom_tools::EventPrinter printer(out);
  while (parser.HandleNextDocument(printer)) {
  }
  return SplitLines(out.str());
}

/// As EventLines, with marks (and the default style) written out.
inline std::vector<std::string> MarkedEventLines(const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Parser parser(in);
  MarkedEventPrinter printer;
  while (parser.HandleNextDocument(printer)) {
  }
  return printer.lines;
}

/// The events delivered before `yaml` fails, or all of them; the error
/// itself is swallowed (error tests check it separately).
inline std::vector<std::string> EventLinesUntilError(const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Parser parser(in);
  std::ostringstream out;
  treeloom_tools::EventPrinter printer(out);
  try {
    while (parser.HandleNextDocument(printer)) {
    }
  } catch (const YAML::ParserException&) {
  }
  return SplitLines(out.str());
}

/// Parses every document of `yaml`, dropping the events; for error tests.
inline void ParseAll(const std::string& yaml) { EventLines(yaml); }

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_PARSER_EVENT_LINES_H_
