// SPDX-License-Identifier: MIT
// The program's error reports: the quoted window of the offending line, its
// cuts and its caret, over ASCII, multi-byte UTF-8, tabs and lines of any
// length.
#include "source_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "treeloom/mark.h"

namespace {

using treeloom_tools::QuotedWindow;

// Compares the text from QuotedWindow and ReportError with expected strings. One table gives
// QuotedWindow a line and a column and checks both output lines, while the ReportError tests pass
// a whole input with a Mark and check the header, the length or the full report. Repeat and Blanks
// build long lines and caret padding, so that expected widths read as counts.
std::string Repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The column is a byte offset from 0, but the blanks before the caret count characters, plus three
// when "..." opens the quoted line.
struct WindowCase {
  const char* name;
  std::string line;
  std::uint64_t column;
  std::string quoted;
  std::string caret;
};

// The window holds the character at the column and up to 40 on either side. In line82, column 40
// shows characters 0 to 80 and cuts the right; column 41 shows 1 to 81 and cuts the left, so the
// caret follows 3 + 40 = 43 blanks. With two-byte characters, byte column 100 is character 50.
TEST(QuotedWindow, QuotesAroundTheColumnAndMarksTheCuts) {
  const std::string digits = "0123456789";
  const std::string line81 = Repeat(digits, 8) + "x";   // 81 characters
  const std::string line82 = line81 + "y";              // 82 characters
  const std::string e = "\xC3\xA9";                     // é, two bytes
  const std::string smile = "\xF0\x9F\x98\x80";         // four bytes
  const std::vector<WindowCase> cases = {
      {"short line as it is", "a: ]", 3, "a: ]", "   ^"},
      {"caret at the start", "]", 0, "]", "^"},
      {"forty either side: no cut", line81, 40, line81, Blanks(40) + "^"},
      {"one more after: cut on the right", line82, 40, line81 + "...",
       Blanks(40) + "^"},
      {"one more before: cut on the left", line82, 41,
       "..." + line82.substr(1), Blanks(43) + "^"},
      {"cut on both sides", Repeat(digits, 20), 100,
       "..." + Repeat(digits, 8) + "0" + "...", Blanks(43) + "^"},
      {"characters counted, not bytes", Repeat(e, 100), 100,
       "..." + Repeat(e, 81) + "...", Blanks(43) + "^"},
      {"four-byte characters cut whole", "a" + Repeat(smile, 50), 0,
       "a" + Repeat(smile, 40) + "...", "^"},
      {"column inside a character: caret under it", "a" + e + "b", 2,
       "a" + e + "b", " ^"},
      {"tab kept so the caret lines up", "\tk: ]", 4, "\tk: ]", "\t   ^"},
      {"control characters shown as ?", "a\x01\x7F]", 3, "a??]", "   ^"},
      {"column at the line break", "ab", 2, "ab", "  ^"},
      {"column past the end", "ab", 5, "ab", "     ^"},
      {"column far past the end", "ab", 1000, "...", Blanks(43) + "^"},
      {"empty line, far past the end", "", 1000, "...", Blanks(43) + "^"},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuotedWindow(c.line, c.column),
              c.quoted + '\n' + c.caret + '\n');
  }
}

// A report on a 10 MB line stays a few lines long, wherever the error is.
TEST(ReportError, StaysShortOnAHugeLine) {
  // 1 + 3 * 3500000 + 3 = 10500004 bytes, so the last column is 10500003, the surplus bracket.
  const std::string line = "[" + Repeat("a, ", 3500000) + "b]]";
  const auto column = static_cast<YAML::Mark::value_type>(line.size() - 1);
  for (YAML::Mark::value_type at : {YAML::Mark::value_type{0}, column / 2,
                                    column}) {
    SCOPED_TRACE(at);
    std::ostringstream out;
    treeloom_tools::ReportError(out, "big.yaml", line + "\n",
                                YAML::Mark(at, 0, at), "illegal flow end");
    const std::string report = out.str();
    // The middle column gives the longest report: 37 bytes of header, 88 of quoted text with both
    // cuts and 45 of caret line, 170 in all.
    EXPECT_LT(report.size(), 200u);
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "big.yaml:1:" + std::to_string(at + 1) + ": illegal flow end");
  }
}

TEST(ReportError, QuotesTheMarkedLineOfSeveral) {
  std::ostringstream out;
  treeloom_tools::ReportError(out, "in", "a: 1\r\nb: ]\r\nc: 3\n",
                              YAML::Mark(9, 1, 3), "illegal flow end");
  EXPECT_EQ(out.str(), "in:2:4: illegal flow end\nb: ]\n   ^\n");
}

TEST(ReportError, NullMarkGivesTheMessageAlone) {
  std::ostringstream out;
  treeloom_tools::ReportError(out, "in", "a", YAML::Mark::NullMark(), "bad");
  EXPECT_EQ(out.str(), "in: bad\n");
}

}  // namespace
