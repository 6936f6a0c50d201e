// SPDX-License-Identifier: MIT
// The event printer.
#include "event_printer.h"

#include <cstdio>
#include <string>

namespace treeloom_tools {

std::string EscapeEventText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20 || ch == '\x7F') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x",
                        static_cast<unsigned char>(ch));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

void EventPrinter::Properties(const std::string& tag, YAML::AnchorId anchor) {
  if (anchor != YAML::NoAnchor) out << " &" << anchor;
  if (!tag.empty() && tag != "?" && tag != "!") out << " <" << tag << '>';
}

void EventPrinter::OnDocumentStart(const YAML::Mark&) { out << "+DOC\n"; }
void EventPrinter::OnDocumentEnd() { out << "-DOC\n"; }

void EventPrinter::OnNull(const YAML::Mark&, YAML::AnchorId anchor) {
  out << "=VAL";
  Properties(std::string(), anchor);
  out << " :\n";
}

void EventPrinter::OnAlias(const YAML::Mark&, YAML::AnchorId anchor) {
  out << "=ALI *" << anchor << '\n';
}

void EventPrinter::OnScalar(const YAML::Mark&, const std::string& tag,
                            YAML::AnchorId anchor, const std::string& value) {
  out << "=VAL";
  Properties(tag, anchor);
  out << ' ' << (tag == "?" ? ':' : '"') << EscapeEventText(value) << '\n';
}

void EventPrinter::OnSequenceStart(const YAML::Mark&, const std::string& tag,
                                   YAML::AnchorId anchor,
                                   YAML::EmitterStyle::value style) {
  out << "+SEQ";
  if (style == YAML::EmitterStyle::Flow) out << " []";
  Properties(tag, anchor);
  out << '\n';
}

void EventPrinter::OnSequenceEnd() { out << "-SEQ\n"; }

void EventPrinter::OnMapStart(const YAML::Mark&, const std::string& tag,
                              YAML::AnchorId anchor,
                              YAML::EmitterStyle::value style) {
  out << "+MAP";
  if (style == YAML::EmitterStyle::Flow) out << " {}";
  Properties(tag, anchor);
  out << '\n';
}

void EventPrinter::OnMapEnd() { out << "-MAP\n"; }

}  // namespace treeloom_tools
