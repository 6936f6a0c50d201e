// SPDX-License-Identifier: MIT
// Token streams as lines of text, so that scanner tests compare whole
// streams in one assertion: NAME "value" [param]... data=N @line:column
// (value, params and data only when present; line and column from 0).
#ifndef TREELOOM_TESTS_SUPPORT_TOKEN_TEXT_H_
#define TREELOOM_TESTS_SUPPORT_TOKEN_TEXT_H_

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "reader/scanner.h"
#include "reader/token.h"

namespace treeloom_test {

/// The text with line feeds, tabs, carriage returns, quotes, backslashes
/// and other control bytes escaped as in C.
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X",
                        static_cast<unsigned char>(ch));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

inline std::string TokenLine(const YAML::Token& token) {
  std::string line = YAML::TokenName(token.type);
  if (!token.value.empty()) line += " \"" + Escaped(token.value) + "\"";
  for (const std::string& param : token.params)
    line += " [" + Escaped(param) + "]";
  if (const std::vector<std::size_t>* breaks = token.params.breaks())
    for (const std::size_t at : *breaks) line += " [" + std::to_string(at) + "]";
  if (token.data != 0) line += " data=" + std::to_string(token.data);
  line += " @" + std::to_string(token.mark.line) + ":" +
          std::to_string(token.mark.column);
  return line;
}

/// Every token of `yaml`, in order. Exceptions propagate.
inline std::vector<std::string> ScanLines(const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Scanner scanner(in);
  std::vector<std::string> lines;
  while (!scanner.empty()) {
    lines.push_back(TokenLine(scanner.peek()));
    scanner.pop();
  }
  return lines;
}

/// Scans `yaml` to its end, dropping the tokens; for error tests.
inline void ScanToEnd(const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Scanner scanner(in);
  while (!scanner.empty()) scanner.pop();
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_TOKEN_TEXT_H_
