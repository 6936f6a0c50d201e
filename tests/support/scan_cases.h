// SPDX-License-Identifier: MIT
// Table-driven scanner tests: rows of input and expected token lines (in
// the form of token_text.h), or of input and expected error, each checked
// under its own trace so that one bad row does not hide the others.
#ifndef TREELOOM_TESTS_SUPPORT_SCAN_CASES_H_
#define TREELOOM_TESTS_SUPPORT_SCAN_CASES_H_

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "support/expect_error.h"
#include "support/token_text.h"

namespace treeloom_test {

/// One token line: the type's name and the mark.
inline std::string Tok(const std::string& name, int line, int column) {
  return name + " @" + std::to_string(line) + ":" + std::to_string(column);
}

/// One token line with a value; the value is escaped as the printer does.
inline std::string Tok(const std::string& name, const std::string& value,
                       int line, int column) {
  return name + " \"" + Escaped(value) + "\" @" + std::to_string(line) + ":" +
         std::to_string(column);
}

struct TokenCase {
  const char* name;
  std::string input;
  std::vector<std::string> tokens;
};

struct ScanErrorCase {
  const char* name;
  std::string input;
  std::string message;
  int line;
  int column;
};

/// Scans `input` and compares the whole token stream with `expected`; an
/// exception is reported as a failure instead of ending the test.
inline void ExpectTokens(const std::string& input,
                         const std::vector<std::string>& expected) {
  try {
    EXPECT_EQ(ScanLines(input), expected);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected exception: " << e.what();
  }
}

inline void ExpectTokens(const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTokens(c.input, c.tokens);
  }
}

inline void ExpectScanErrors(const std::vector<ScanErrorCase>& cases) {
  for (const ScanErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ScanToEnd(c.input); },
                                                c.message, c.line, c.column));
  }
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_SCAN_CASES_H_
