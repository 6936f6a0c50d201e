// SPDX-License-Identifier: MIT
// The kept-layout writer's scalars over several lines: a plain or quoted
// scalar that its author broke into lines comes back broken at the same
// places, each continuation line starting at the column the place needs.
#include <cstddef>
#include <string>
#include <vector>

#include "emitter/emitter_utils.h"
#include "emitter/layout_writer.h"
#include "treeloom/node/detail/node.h"

namespace YAML {

namespace {

using detail::node;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A place where the text's line was broken: a space that was a line
// break, a run of line feeds that were empty lines, or an escaped break
// that joined two lines without a character.
struct Cut {
  enum Kind { Space, Feeds, Join } kind;
  std::size_t at;          // offset in the text
  std::size_t length;      // characters of the text it stands for
  bool broken = false;     // written as a line break
};

// True when a line that starts with text[at] can be a continuation line
// at `column`: a document marker in column 0 would end the document, and
// in a plain scalar a "#" would start a comment and "- ", "? " or ": "
// read as an indicator.
bool CanStartLine(const std::string& text, std::size_t at, std::size_t column,
                  bool plain) {
  if (at >= text.size()) return !plain;
  if (plain) {
    const char c = text[at];
    if (c == '#') return false;
    if (c == '-' || c == '?' || c == ':') {
      const char next = at + 1 < text.size() ? text[at + 1] : ' ';
      if (IsBlank(next) || next == '\n' || next == '\r') return false;
    }
  }
  if (column == 0 && text.size() - at >= 3 &&
      (text.compare(at, 3, "---") == 0 || text.compare(at, 3, "...") == 0)) {
    const char after = at + 3 < text.size() ? text[at + 3] : ' ';
    if (IsBlank(after) || after == '\n' || after == '\r') return false;
  }
  return true;
}

// The recorded places in text order, or false when they do not fit the
// text (offsets out of range or on other characters).
bool CollectCuts(const std::string& text, const detail::scalar_breaks& breaks,
                 bool joinsAllowed, std::vector<Cut>& cuts) {
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    const std::size_t offset = breaks[i];
    const std::size_t at = offset & ~ScalarForm::Joined;
    if (!cuts.empty() && at < cuts.back().at) return false;
    if (offset != at) {
      if (at > text.size()) return false;
      if (joinsAllowed) cuts.push_back({Cut::Join, at, 0});
    } else if (at >= text.size()) {
      return false;
    } else if (text[at] == ' ') {
      cuts.push_back({Cut::Space, at, 1});
    } else if (text[at] == '\n') {
      // Line feeds next to each other are one run of empty lines.
      if (!cuts.empty() && cuts.back().kind == Cut::Feeds &&
          cuts.back().at + cuts.back().length == at)
        ++cuts.back().length;
      else
        cuts.push_back({Cut::Feeds, at, 1});
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t LayoutWriter::LinesBroken(const node& n) {
  // A text without kept breaks, as a bit of its payload tells, has none.
  if (!n.payload()->breaks_fit() || n.type() != NodeType::Scalar) return 0;
  const ScalarStyle::value style = n.form().style;
  if (style != ScalarStyle::Plain && style != ScalarStyle::SingleQuoted &&
      style != ScalarStyle::DoubleQuoted)
    return 0;
  const detail::scalar_breaks breaks = n.breaks();
  if (breaks.empty()) return 0;
  std::vector<Cut> cuts;
  if (!CollectCuts(n.scalar(), breaks, true, cuts)) return 0;
  // A run of line feeds is one break more than its empty lines.
  std::size_t lines = 0;
  for (const Cut& cut : cuts) lines += cut.kind == Cut::Feeds ? cut.length + 1 : 1;
  return lines;
}

bool LayoutWriter::WriteWrapped(const node& n, bool flow) {
  if (n.type() != NodeType::Scalar) return false;
  const ScalarStyle::value style = n.form().style;
  if (style != ScalarStyle::Plain && style != ScalarStyle::SingleQuoted &&
      style != ScalarStyle::DoubleQuoted)
    return false;
  // An edited text keeps no breaks: they were where the old one was broken.
  const detail::scalar_breaks breaks = n.breaks();
  if (breaks.empty()) return false;
  const std::string& text = n.scalar();
  if (!Utils::IsWrittenUnchanged(text)) return false;

  const bool plain = style == ScalarStyle::Plain;
  const bool dq = style == ScalarStyle::DoubleQuoted;
  std::vector<Cut> cuts;
  if (!CollectCuts(text, breaks, dq, cuts)) return false;

  // Plain and single-quoted text holds a line feed only as an empty line:
  // every one must be a recorded place, and the text must take that form
  // with each of them as a blank.
  if (!dq) {
    std::string probe = text;
    for (const Cut& cut : cuts)
      if (cut.kind == Cut::Feeds) probe.replace(cut.at, cut.length, cut.length, ' ');
    if (probe.find('\n') != std::string::npos) return false;
    const FlowType::value context = flow ? FlowType::Flow : FlowType::Block;
    const StringFormat format = Utils::ComputeStringFormat(
        probe, plain ? Auto : SingleQuoted, context, false);
    if (format != (plain ? StringFormat::Plain : StringFormat::SingleQuoted))
      return false;
  }

  // Which places become line breaks. Blanks at either end of a line are
  // dropped by readers: plain and single-quoted text breaks only between
  // characters that are not blanks, double-quoted text escapes them. A
  // place right before the next one stays on its line, which would else be
  // empty, and an empty line is a line feed.
  const std::size_t column = WrapColumn();
  bool any = false;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    Cut& cut = cuts[i];
    const std::size_t after = cut.at + cut.length;
    bool ok = CanStartLine(text, after, column, plain) &&
              (i + 1 == cuts.size() || cuts[i + 1].at > after);
    if (!dq) {
      ok = ok && cut.at > 0 && !IsBlank(text[cut.at - 1]) &&
           text[cut.at - 1] != '\n' && after < text.size() &&
           !IsBlank(text[after]);
    }
    if (cut.kind == Cut::Feeds && !ok && !dq) return false;
    cut.broken = ok;
    any = any || ok;
  }
  if (!any) return false;

  // The text between two line breaks, quoted as its style quotes it: the
  // places that stay on their line are text like any other.
  auto segment = [&](std::size_t from, std::size_t to, bool leadEscape,
                     bool trailEscape) {
    if (from >= to) return;
    const char* const data = text.data();
    if (plain) {
      out.write(data + from, to - from);
      return;
    }
    if (!dq) {
      // The text is written unchanged and holds no line feed between two
      // breaks (checked above), so only its quotes change: each doubled.
      for (std::size_t quote; (quote = text.find('\'', from)) < to;
           from = quote + 1) {
        out.write(data + from, quote + 1 - from);
        out.write("'", 1);
      }
      out.write(data + from, to - from);
      return;
    }
    // A blank that starts or ends a line is escaped, or it would be lost.
    const char* lead = nullptr;
    const char* trail = nullptr;
    if (leadEscape && IsBlank(data[from])) {
      lead = data[from] == ' ' ? "\\ " : "\\t";
      ++from;
    }
    if (trailEscape && from < to && IsBlank(data[to - 1])) {
      trail = data[to - 1] == ' ' ? "\\ " : "\\t";
      --to;
    }
    if (lead) out.write(lead, 2);
    Utils::WriteDoubleQuotedContent(out, text, from, to);
    if (trail) out.write(trail, 2);
  };

  if (!plain) out.write(dq ? "\"" : "'", 1);
  std::size_t from = 0;
  bool lineStart = false;  // the segment written next starts a line
  for (const Cut& cut : cuts) {
    if (!cut.broken) continue;
    segment(from, cut.at, lineStart, true);
    lineStart = true;
    if (cut.kind == Cut::Join) out.write("\\", 1);
    // Each line feed of the text is an empty line after the line's end.
    const std::size_t lines = cut.kind == Cut::Feeds ? cut.length + 1 : 1;
    for (std::size_t i = 0; i < lines; ++i) Newline();
    Pad(column);
    from = cut.at + cut.length;
  }
  segment(from, text.size(), lineStart, false);
  if (!plain) out.write(dq ? "\"" : "'", 1);
  return true;
}

}  // namespace YAML
