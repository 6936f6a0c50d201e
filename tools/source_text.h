// SPDX-License-Identifier: MIT
// The text of an input as the reader sees it, and error reports that quote
// it: "FILE:LINE:COLUMN: message", the line around the column, and a caret
// under it.
#ifndef TREELOOM_TOOLS_SOURCE_TEXT_H_
#define TREELOOM_TOOLS_SOURCE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "treeloom/mark.h"

namespace treeloom_tools {

/// The input decoded to UTF-8 without its byte-order mark, the way the
/// reader decodes it (UTF-8, UTF-16 or UTF-32 in either byte order, told
/// by the mark or by the pattern of zero bytes), so that a Mark's offset
/// and column point into it. Each unit takes as many bytes as the
/// reader gives it: U+0004 and unpaired surrogates become U+FFFD, a UTF-32
/// value beyond U+10FFFF keeps the reader's four bytes, and a unit cut short
/// by the end is dropped.
std::string DecodedText(const std::string& bytes);

/// Writes the report of an error in the input called `name`, whose decoded
/// text is `text`: "name:LINE:COLUMN: message" (counted from 1), then the
/// line holding the mark and a caret under its column (QuotedWindow). With
/// a null mark the report is "name: message" alone.
void ReportError(std::ostream& out, const std::string& name,
                 const std::string& text, const YAML::Mark& mark,
                 const std::string& message);

/// Characters quoted on either side of the caret's own.
constexpr std::size_t QuotedContext = 40;
/// What stands for the part of a line left out.
constexpr const char* CutMarker = "...";

/// Two lines: the part of `line` around byte `column`, and a caret under
/// it. At most QuotedContext characters are quoted on each side of the
/// caret's character, so the report stays short whatever the line length;
/// a side that is cut ends in CutMarker. Cuts fall between UTF-8 sequences,
/// never inside one, and the caret counts one column per character, so it
/// stays under its character. Control characters print as '?'; a tab stays
/// a tab, so the caret lines up under it too. A column past the end of the
/// line puts the caret that far after the text.
std::string QuotedWindow(std::string_view line, std::uint64_t column);

}  // namespace treeloom_tools

#endif  // TREELOOM_TOOLS_SOURCE_TEXT_H_
