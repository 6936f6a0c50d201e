// SPDX-License-Identifier: MIT
// The text of an input as the reader sees it, and error reports that quote
// it: "FILE:LINE:COLUMN: message", the line, and a caret under the column.
#ifndef TREELOOM_TOOLS_SOURCE_TEXT_H_
#define TREELOOM_TOOLS_SOURCE_TEXT_H_

#include <ostream>
#include <string>

#include "treeloom/mark.h"

namespace treeloom_tools {

/// The input decoded to UTF-8 without its byte-order mark, the way the
/// reader decodes it (UTF-8, UTF-16 or UTF-32 in either byte order, told
/// by the mark or by the pattern of zero bytes), so that a Mark's offset
/// and column point into it. Units that do not decode become U+FFFD.
std::string DecodedText(const std::string& bytes);

/// Writes the report of an error in the input called `name`, whose decoded
/// text is `text`: "name:LINE:COLUMN: message" (counted from 1), then the
/// line holding the mark and a caret under its column. Control characters
/// of the line print as '?'; a tab stays a tab, so the caret lines up. With
/// a null mark the report is "name: message" alone.
void ReportError(std::ostream& out, const std::string& name,
                 const std::string& text, const YAML::Mark& mark,
                 const std::string& message);

}  // namespace treeloom_tools

#endif  // TREELOOM_TOOLS_SOURCE_TEXT_H_
