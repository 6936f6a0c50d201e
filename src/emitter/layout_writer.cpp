// SPDX-License-Identifier: MIT
#include "emitter/layout_writer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "emitter/emitter_utils.h"
#include "emitter/tag_forms.h"
#include "treeloom/dump.h"
#include "treeloom/node/detail/node.h"

namespace YAML {

namespace {

using detail::node;

// The deepest graph written here; deeper ones go to the emitter, which
// keeps its open collections on a stack of its own.
constexpr std::size_t MaxDepth = 256;
// A simple key must let readers find its ":" within 1024 characters.
constexpr std::size_t MaxSimpleKey = 1000;
// The emitter's own limit for block collections made in code.
constexpr std::size_t MaxBlockDepth = MaxBlockDumpDepth;

const char* const NullSpellings[] = {"~", "null", "Null", "NULL"};

bool HasMark(const node& n) { return !n.mark().IsNull(); }

// The pairs and entries that are written: iteration skips the undefined.
template <typename F>
void ForEachPair(const node& map, F f) {
  for (const auto& pair : map.map())
    if (pair.first->defined() && pair.second->defined())
      f(*pair.first, *pair.second);
}

std::vector<const node*> Entries(const node& seq) {
  std::vector<const node*> entries;
  for (const node* entry : seq.sequence())
    if (entry->defined()) entries.push_back(entry);
  return entries;
}

std::vector<std::pair<const node*, const node*>> Pairs(const node& map) {
  std::vector<std::pair<const node*, const node*>> pairs;
  ForEachPair(map, [&](const node& k, const node& v) { pairs.emplace_back(&k, &v); });
  return pairs;
}

bool IsEmptyCollection(const node& n) {
  if (n.type() == NodeType::Sequence) return Entries(n).empty();
  if (n.type() == NodeType::Map) return Pairs(n).empty();
  return false;
}

// The length of the UTF-8 sequence that starts at p[i] if it is a line
// break other than LF and CR (NEL, LS, PS), else 0.
std::size_t UnicodeBreak(const std::string& s, std::size_t i) {
  const auto b = [&](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
  };
  if (b(i) == 0xC2 && b(i + 1) == 0x85) return 2;
  if (b(i) == 0xE2 && b(i + 1) == 0x80 && (b(i + 2) == 0xA8 || b(i + 2) == 0xA9))
    return 3;
  return 0;
}

// A comment's text split at every line break a reader knows, so that no
// part of it can leave its comment.
std::vector<std::string> CommentLines(const std::string& text) {
  const std::string s = Utils::WrittenForm(text);
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\n' || s[i] == '\r') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
      ++i;
      continue;
    }
    if (const std::size_t n = UnicodeBreak(s, i)) {
      lines.emplace_back();
      i += n;
      continue;
    }
    lines.back().push_back(s[i++]);
  }
  return lines;
}

// "#" and the text, unless it starts with one.
std::string AsComment(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && line[i] == '#') return line.substr(i);
  return "# " + line.substr(i);
}

// The form a block scalar's text needs, or false when no block can carry
// it: every character printable and written as it is, no carriage return,
// and some content that is not a line break.
bool BlockCanCarry(const std::string& text) {
  if (text.empty() || text.find_first_not_of('\n') == std::string::npos)
    return false;
  if (!Utils::IsWrittenUnchanged(text)) return false;
  // The literal writer's own test, on a text whose ends it need not judge:
  // the header written here handles leading blanks and final breaks.
  std::string probe = text;
  while (!probe.empty() && probe.back() == '\n') probe.pop_back();
  for (char& c : probe)
    if (c == ' ' || c == '\t') c = 'x';
  probe += '\n';
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (UnicodeBreak(probe, i)) return false;
  return Utils::ComputeStringFormat(probe, Literal, FlowType::Block, false) ==
         StringFormat::Literal;
}

// The text of a tag in its shortest form that reads back as the same tag;
// empty when no form can carry it.
std::string TagText(const std::string& tag, const Utils::TagHandles* handles) {
  const _Tag form = handles ? Utils::ShortestTagForm(tag, *handles)
                            : Utils::ShortestTagForm(tag);
  ostream_wrapper text;
  bool ok = false;
  switch (form.kind) {
    case TagForm::Verbatim:
      ok = Utils::WriteTag(text, form.content, true);
      break;
    case TagForm::Local:
      ok = Utils::WriteTag(text, form.content, false);
      break;
    case TagForm::Prefixed:
      ok = Utils::WriteTagWithPrefix(text, form.prefix, form.content);
      break;
  }
  return ok ? text.release() : std::string();
}

}  // namespace

bool LayoutWriter::HasLayout(const Node& n) {
  if (!n.IsDefined() || !n.target) return false;
  return n.target->loaded() || !n.Comments().empty();
}

bool LayoutWriter::Write(const Node& n) {
  if (!n.target || !n.IsDefined()) return false;
  if (!Survey(*n.target)) return false;
  WriteRoot(*n.target);
  return !failed;
}

// Counts the references to each node, to know which need an anchor, and
// finds the document's own indentation step and sequence layout.
bool LayoutWriter::Survey(const node& root) {
  struct Item {
    const node* n;
    std::size_t depth;
  };
  std::vector<Item> pending{{&root, 0}};
  bool stepFound = false, flushFound = false;
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    const node& n = *item.n;
    if (item.depth > MaxDepth) return false;
    Shared& s = shared[n.identity()];
    if (++s.count > 1) continue;
    if (n.type() == NodeType::Sequence) {
      for (const node* entry : Entries(n)) pending.push_back({entry, item.depth + 1});
    } else if (n.type() == NodeType::Map) {
      ForEachPair(n, [&](const node& k, const node& v) {
        pending.push_back({&k, item.depth + 1});
        pending.push_back({&v, item.depth + 1});
        if (!IsBlock(v) || v.layout() == 0) return;
        const unsigned delta = v.layout() - 1;
        if (v.type() == NodeType::Map && !stepFound && delta > 0) {
          indentStep = delta;
          stepFound = true;
        } else if (v.type() == NodeType::Sequence && !flushFound) {
          flushSeqs = delta == 0;
          flushFound = true;
        }
      });
    }
  }
  return true;
}

const NodeComments* LayoutWriter::CommentsOf(const node& n) const {
  const detail::node_notes* notes = n.notes();
  return notes && !notes->comments.empty() ? &notes->comments : nullptr;
}

bool LayoutWriter::IsRepeat(const node& n) const {
  const auto it = shared.find(n.identity());
  return it != shared.end() && !it->second.name.empty();
}

bool LayoutWriter::IsBlock(const node& n) const {
  if (n.type() != NodeType::Sequence && n.type() != NodeType::Map) return false;
  if (n.style() == EmitterStyle::Flow) return false;
  // A collection made in code goes flow past the depth where the emitter
  // would, so that deep graphs take text linear in their size.
  if (n.style() == EmitterStyle::Default && blockDepth >= MaxBlockDepth)
    return false;
  return !IsEmptyCollection(n);
}

bool LayoutWriter::IsBlockScalar(const node& n) const {
  if (n.type() != NodeType::Scalar) return false;
  const ScalarStyle::value style = n.form().style;
  return (style == ScalarStyle::Literal || style == ScalarStyle::Folded) &&
         BlockCanCarry(n.scalar());
}

std::size_t LayoutWriter::ChildColumn(const node& child, std::size_t col,
                                      bool seqUnderKey) const {
  const bool collection =
      child.type() == NodeType::Sequence || child.type() == NodeType::Map;
  if (const unsigned layout = collection ? child.layout() : 0) {
    const std::size_t delta = layout - 1;
    if (delta > 0 || seqUnderKey) return col + delta;
  }
  if (seqUnderKey && flushSeqs) return col;
  return col + indentStep;
}

void LayoutWriter::Pad(std::size_t col) {
  static const std::string Spaces(64, ' ');
  while (out.col() < col)
    out.write(Spaces.data(), std::min(col - out.col(), Spaces.size()));
}

void LayoutWriter::WriteLines(const std::vector<std::string>& lines,
                              std::size_t col) {
  for (const std::string& line : lines) {
    if (line.empty()) {
      Newline();
      continue;
    }
    for (const std::string& part : CommentLines(line)) {
      // Blanks before a "#" indent the comment past the entries.
      std::size_t extra = 0;
      while (extra < part.size() && part[extra] == ' ') ++extra;
      Pad(col + (extra < part.size() && part[extra] == '#' ? extra : 0));
      out.write(AsComment(part));
      Newline();
    }
  }
}

void LayoutWriter::WriteLineComment(const NodeComments* c) {
  if (!c || c->line.empty()) return;
  const std::vector<std::string> lines = CommentLines(c->line);
  out.write(" ", 1);
  Pad(c->lineColumn);
  out.write(AsComment(lines[0]));
  // Further lines of a comment set in code follow as lines of their own.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Newline();
    out.write(AsComment(lines[i]));
  }
}

void LayoutWriter::WriteAlias(const std::string& name) {
  out.write("*", 1);
  out.write(name);
}

bool LayoutWriter::WriteProperties(const node& n, bool blankAfter) {
  bool any = false;
  auto separate = [&]() {
    if (any) out.write(" ", 1);
    any = true;
  };
  const std::string& tag = n.tag();
  if (!tag.empty() && tag != "?") {
    // The non-specific "!" is carried by the quotes of a quoted or block
    // scalar; on anything else it was written.
    const ScalarStyle::value style = n.form().style;
    const bool carried = n.type() == NodeType::Scalar && tag == "!" &&
                         style != ScalarStyle::Plain;
    if (tag == "!" && !carried && n.type() == NodeType::Scalar &&
        style == ScalarStyle::Default) {
      // Made in code: quotes are chosen for it below.
    } else if (!carried) {
      const std::string text = tag == "!" ? tag : TagText(tag, tagHandles);
      if (text.empty()) {
        failed = true;
        return false;
      }
      separate();
      out.write(text);
    }
  }
  Shared& s = shared[n.identity()];
  const detail::node_notes* notes = n.notes();
  const bool named = notes && !notes->anchor.empty();
  if (s.count > 1 || named) {
    std::string name;
    if (named && usedNames.insert(notes->anchor).second) {
      name = notes->anchor;
    } else {
      do {
        name = std::to_string(nextAnchor++);
      } while (!usedNames.insert(name).second);
    }
    s.name = name;
    separate();
    out.write("&", 1);
    out.write(name);
  }
  if (any && blankAfter) out.write(" ", 1);
  return any;
}

void LayoutWriter::WriteScalarText(const node& n, bool flow, bool key) {
  if (n.type() == NodeType::Null) {
    if (n.form().style == ScalarStyle::Plain) {
      out.write(NullSpellings[n.null_spelling()]);
    } else if (flow || key || !HasMark(n) || HasProperties(n)) {
      out.write("~", 1);
    }
    return;
  }
  const std::string text = Utils::WrittenForm(n.scalar());
  const FlowType::value context = flow ? FlowType::Flow : FlowType::Block;
  const ScalarStyle::value style = n.form().style;
  EMITTER_MANIP wanted = Auto;
  if (style == ScalarStyle::SingleQuoted) wanted = SingleQuoted;
  if (style == ScalarStyle::DoubleQuoted) wanted = DoubleQuoted;
  StringFormat format = Utils::ComputeStringFormat(text, wanted, context, false);
  // A text that was quoted, or a block scalar written inline, keeps quotes
  // where plain it could read as something else.
  const bool wasQuoted = n.tag() == "!" && style != ScalarStyle::Plain;
  if (format == StringFormat::Plain && wasQuoted)
    format = Utils::ComputeStringFormat(text, SingleQuoted, context, false);
  switch (format) {
    case StringFormat::Plain:
      out.write(text);
      break;
    case StringFormat::SingleQuoted:
      if (!Utils::WriteSingleQuotedString(out, text)) failed = true;
      break;
    case StringFormat::DoubleQuoted:
    case StringFormat::Literal:
      if (!Utils::WriteDoubleQuotedString(out, text, false)) failed = true;
      break;
  }
}

bool LayoutWriter::BreakBefore(const node& item, const NodeComments* c,
                               bool patterned, std::size_t fallback) {
  if (inKey > 0) return false;
  std::size_t col = 0;
  if (flowLines && !IsRepeat(item) && HasMark(item) && flowLine >= 0 &&
      item.mark().line > flowLine) {
    col = std::max<std::size_t>(static_cast<std::size_t>(item.mark().column),
                                flowMinColumn);
  } else if (flowMustBreak || (c && !c->before.empty()) ||
             (patterned && !HasMark(item))) {
    col = flowBreakColumn != NoColumn ? flowBreakColumn : fallback;
  } else {
    return false;
  }
  Newline();
  if (c) WriteLines(c->before, col);
  Pad(col);
  flowBreakColumn = col;
  flowMustBreak = false;
  return true;
}

void LayoutWriter::AfterFlowItem(const node& item) {
  if (!IsRepeat(item) && HasMark(item) && item.type() != NodeType::Sequence &&
      item.type() != NodeType::Map)
    flowLine = item.mark().line;
}

void LayoutWriter::WriteFlowLineComment(const NodeComments* c) {
  if (inKey > 0 || !c || c->line.empty()) return;
  WriteLineComment(c);
  flowMustBreak = true;
}

void LayoutWriter::WriteFlow(const node& n) {
  // A collection read over several lines keeps its line breaks where the
  // marks of its nodes and its closing bracket say they were, and its
  // comments; a key, which must stay on one line, keeps neither.
  const bool seq = n.type() == NodeType::Sequence;
  const std::size_t bracket = out.col();
  out.write(seq ? "[" : "{", 1);
  const detail::node_notes* notes = n.notes();
  const detail::flow_marks* marks = notes ? notes->flow.get() : nullptr;
  const Mark::value_type outerLine = flowLine;
  const std::size_t outerBreak = flowBreakColumn;
  flowLine = HasMark(n) && !IsRepeat(n) ? n.mark().line : -1;
  flowBreakColumn = NoColumn;
  if (marks && !marks->openComment.empty() && inKey == 0) {
    NodeComments open;
    open.line = marks->openComment;
    open.lineColumn = marks->openCommentColumn;
    WriteFlowLineComment(&open);
  }
  const std::size_t fallback = std::max(bracket + 1, flowMinColumn);
  // A closing bracket alone on its line, with no comment around, is told
  // by the layout byte.
  const unsigned bits = n.style() == EmitterStyle::Flow && HasMark(n) &&
                                (!marks || marks->closeLine < 0)
                            ? n.layout()
                            : 0u;
  const bool ownLine = (bits & detail::FlowCloseOwnLine) != 0;
  // Line breaks come back only in a collection read over several lines:
  // the marks of one made block, say, tell of no flow layout.
  const bool outerLines = flowLines;
  flowLines = bits != 0 || (marks && marks->closeLine >= 0);
  // Only where the closing bracket goes on a line of its own.
  const bool trailingComma =
      inKey == 0 && ((marks && marks->trailingComma && marks->closeLine >= 0) ||
                     (ownLine && (bits & detail::FlowTrailingComma) != 0));
  bool first = true, broke = false;

  if (seq) {
    const std::vector<const node*> entries = Entries(n);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const node& entry = *entries[i];
      const NodeComments* c = IsRepeat(entry) ? nullptr : CommentsOf(entry);
      const bool brk = BreakBefore(entry, c, broke, fallback);
      if (!brk && !first) out.write(" ", 1);
      broke = brk;
      first = false;
      WriteInline(entry, true, false);
      AfterFlowItem(entry);
      if (i + 1 < entries.size() || trailingComma) out.write(",", 1);
      WriteFlowLineComment(c);
    }
  } else {
    const auto pairs = Pairs(n);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const node& k = *pairs[i].first;
      const node& v = *pairs[i].second;
      const NodeComments* c = IsRepeat(k) ? nullptr : CommentsOf(k);
      const bool brk = BreakBefore(k, c, broke, fallback);
      if (!brk && !first) out.write(" ", 1);
      broke = brk;
      first = false;
      // A collection is a key of its own on one line, unless too long for
      // a reader to find the ":" after it. Only such a key is written
      // twice (once to measure it), and only then is the anchor state
      // copied: for every pair that copy would cost the whole graph.
      const bool collection =
          k.type() == NodeType::Sequence || k.type() == NodeType::Map;
      if (collection) {
        ostream_wrapper probe;
        LayoutWriter keyWriter(probe);
        keyWriter.shared = shared;
        keyWriter.usedNames = usedNames;
        keyWriter.nextAnchor = nextAnchor;
        keyWriter.tagHandles = tagHandles;
        keyWriter.inKey = 1;
        keyWriter.WriteInline(k, true, true);
        if (probe.pos() > MaxSimpleKey) out.write("? ", 2);
      }
      const bool repeat = IsRepeat(k);
      ++inKey;
      WriteInline(k, true, true);
      --inKey;
      AfterFlowItem(k);
      // An alias's name could swallow the ":".
      if (repeat) out.write(" ", 1);
      out.write(":", 1);
      // A value read on a later line than its key goes there again.
      if (inKey == 0 && flowLines && !IsRepeat(v) && HasMark(v) &&
          flowLine >= 0 && v.mark().line > flowLine) {
        Newline();
        Pad(std::max<std::size_t>(static_cast<std::size_t>(v.mark().column),
                                  flowMinColumn));
      } else {
        out.write(" ", 1);
      }
      WriteInline(v, true, false);
      AfterFlowItem(v);
      if (i + 1 < pairs.size() || trailingComma) out.write(",", 1);
      WriteFlowLineComment(c);
    }
  }

  bool lineStart = false;
  if (marks && !marks->last.empty() && inKey == 0) {
    Newline();
    WriteLines(marks->last,
               flowBreakColumn != NoColumn ? flowBreakColumn : fallback);
    lineStart = true;
    flowMustBreak = false;
  }
  const bool recorded = marks && marks->closeLine >= 0;
  const bool closeLater =
      ownLine || (recorded && flowLine >= 0 && marks->closeLine > flowLine);
  if (inKey == 0 && (lineStart || flowMustBreak || closeLater)) {
    if (!lineStart) Newline();
    // Not left of the block collection's own entries, which it would end.
    Mark::value_type recordedCol = -1;
    if (recorded) recordedCol = marks->closeColumn;
    if (ownLine) recordedCol = static_cast<Mark::value_type>(bits & detail::FlowCloseColumns) - 1;
    std::size_t col = bracket;
    if (recordedCol >= 0)
      col = std::max<std::size_t>(static_cast<std::size_t>(recordedCol),
                                  flowMinColumn > 0 ? flowMinColumn - 1 : 0);
    Pad(col);
    flowMustBreak = false;
  }
  out.write(seq ? "]" : "}", 1);
  // The line the collection ended on in the text read: its closing
  // bracket's, which is its last entry's unless recorded otherwise.
  if (!HasMark(n) || IsRepeat(n))
    flowLine = outerLine;
  else if (recorded)
    flowLine = marks->closeLine;
  else if (ownLine && flowLine >= 0)
    ++flowLine;
  flowBreakColumn = outerBreak;
  flowLines = outerLines;
}

void LayoutWriter::WriteInline(const node& n, bool flow, bool key) {
  if (IsRepeat(n)) {
    WriteAlias(shared[n.identity()].name);
    return;
  }
  WriteProperties(n, true);
  switch (n.type()) {
    case NodeType::Sequence:
    case NodeType::Map:
      WriteFlow(n);
      break;
    case NodeType::Scalar:
    case NodeType::Null:
    case NodeType::Undefined:
      WriteScalarText(n, flow, key);
      break;
  }
}

void LayoutWriter::WriteBlockScalar(const node& n, std::size_t parentCol,
                                    std::size_t contentCol,
                                    const NodeComments* lineComment) {
  const std::string& text = n.scalar();
  const ScalarForm form = n.form();
  const bool folded = form.style == ScalarStyle::Folded;
  out.write(folded ? ">" : "|", 1);
  std::size_t indicator = 0;
  if (form.indentation > 0) {
    indicator = form.indentation;
    contentCol = parentCol + indicator;
  } else if (text[text.find_first_not_of('\n')] == ' ') {
    indicator = contentCol - parentCol;
  }
  if (indicator > 9) {
    indicator = std::min<std::size_t>(indicator, 9);
    contentCol = parentCol + indicator;
  }
  // The chomping that the final line breaks need.
  std::size_t finalBreaks = 0;
  while (finalBreaks < text.size() && text[text.size() - 1 - finalBreaks] == '\n')
    ++finalBreaks;
  const bool keep = finalBreaks > 1 || (finalBreaks == 1 && form.chomping == '+');
  if (indicator > 0) out.write(std::to_string(indicator));
  if (finalBreaks == 0) out.write("-", 1);
  if (keep) out.write("+", 1);
  WriteLineComment(lineComment);
  Newline();

  const std::string body = text.substr(0, text.size() - finalBreaks);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = body.find('\n', start);
    lines.push_back(body.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  auto spaced = [](const std::string& l) {
    return !l.empty() && (l[0] == ' ' || l[0] == '\t');
  };
  // Where the author broke a folded scalar's lines, by offset in the text.
  const detail::node_notes* notes = folded ? n.notes() : nullptr;
  const std::vector<std::size_t>* folds =
      notes && !notes->folds.empty() ? &notes->folds : nullptr;
  std::size_t fold = 0;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty()) {
      Pad(contentCol);
      std::size_t from = 0;
      // A space between two characters that are not blanks, on a line
      // that is not more indented, can be a line break again.
      if (folds && !spaced(line)) {
        while (fold < folds->size() && (*folds)[fold] < lineStart) ++fold;
        for (; fold < folds->size() && (*folds)[fold] < lineStart + line.size();
             ++fold) {
          const std::size_t at = (*folds)[fold] - lineStart;
          if (at == 0 || at + 1 >= line.size() || line[at] != ' ' ||
              line[at - 1] == ' ' || line[at - 1] == '\t' ||
              line[at + 1] == ' ' || line[at + 1] == '\t')
            continue;
          out.write(line.data() + from, at - from);
          Newline();
          Pad(contentCol);
          from = at + 1;
        }
      }
      out.write(line.data() + from, line.size() - from);
    }
    lineStart += line.size() + 1;
    Newline();
    if (!folded || i + 1 == lines.size() || line.empty()) continue;
    // Folding turns a single break between two lines of text into a
    // space: the break is kept by an empty line, unless one of the lines
    // is more indented, which folding leaves alone. A run of empty lines
    // after the line is written as it is, plus one for the same reason.
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].empty()) ++j;
    if (j < lines.size() && !spaced(line) && !spaced(lines[j])) Newline();
  }
  for (std::size_t i = 1; i < finalBreaks; ++i) Newline();
}

bool LayoutWriter::HasProperties(const node& n) const {
  const std::string& tag = n.tag();
  if (!tag.empty() && tag != "?" &&
      !(n.type() == NodeType::Scalar && tag == "!" &&
        n.form().style != ScalarStyle::Plain))
    return true;
  const auto it = shared.find(n.identity());
  if (it != shared.end() && it->second.count > 1) return true;
  const detail::node_notes* notes = n.notes();
  return notes && !notes->anchor.empty();
}

bool LayoutWriter::WritesNothing(const node& n) const {
  return n.type() == NodeType::Null && n.form().style != ScalarStyle::Plain &&
         HasMark(n) && !IsRepeat(n) && !HasProperties(n);
}

bool LayoutWriter::IsCompact(const node& n, const NodeComments* lineComment) const {
  return IsBlock(n) && !IsRepeat(n) && !HasProperties(n) &&
         !(lineComment && !lineComment->line.empty());
}

void LayoutWriter::WriteCompactLead(const node& n, std::size_t col) {
  const node* cur = &n;
  while (IsCompact(*cur, nullptr)) {
    const node* first = nullptr;
    if (cur->type() == NodeType::Sequence) {
      const auto entries = Entries(*cur);
      first = entries.front();
    } else {
      first = Pairs(*cur).front().first;
    }
    const NodeComments* c = IsRepeat(*first) ? nullptr : CommentsOf(*first);
    if (c) WriteLines(c->before, col);
    if (cur->type() == NodeType::Map) break;
    cur = first;
  }
}

void LayoutWriter::WriteValue(const node& value,
                              std::size_t col, bool inSeq,
                              const NodeComments* lineComment) {
  // col: the column of the parent's keys or dashes.
  if (IsRepeat(value)) {
    out.write(" ", 1);
    WriteAlias(shared[value.identity()].name);
    WriteLineComment(lineComment);
    Newline();
    return;
  }
  if (IsBlock(value)) {
    const bool seq = value.type() == NodeType::Sequence;
    if (inSeq && IsCompact(value, lineComment)) {
      // A compact collection: its first entry on the indicator's line.
      const std::size_t childCol = ChildColumn(value, col, false);
      Pad(std::max(childCol, col + 2));
      if (seq)
        WriteBlockSeq(value, out.col(), true);
      else
        WriteBlockMap(value, out.col(), true);
      return;
    }
    if (HasProperties(value)) {
      out.write(" ", 1);
      WriteProperties(value, false);
    }
    WriteLineComment(lineComment);
    Newline();
    const std::size_t childCol = ChildColumn(value, col, !inSeq && seq);
    if (seq)
      WriteBlockSeq(value, childCol, false);
    else
      WriteBlockMap(value, childCol, false);
    return;
  }
  if (WritesNothing(value)) {
    WriteLineComment(lineComment);
    Newline();
    return;
  }
  out.write(" ", 1);
  WriteProperties(value, true);
  if (IsBlockScalar(value)) {
    const std::size_t contentCol =
        inSeq ? ChildColumn(value, col, false) : col + indentStep;
    WriteBlockScalar(value, col, std::max(contentCol, col + 1), lineComment);
    return;
  }
  if (value.type() == NodeType::Sequence || value.type() == NodeType::Map) {
    flowMinColumn = col + 1;
    WriteFlow(value);
  } else
    WriteScalarText(value, false, false);
  WriteLineComment(lineComment);
  Newline();
}

void LayoutWriter::WriteBlockSeq(const node& seq, std::size_t col, bool onLine) {
  ++blockDepth;
  const std::vector<const node*> entries = Entries(seq);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const node& entry = *entries[i];
    const NodeComments* c = IsRepeat(entry) ? nullptr : CommentsOf(entry);
    if (!(i == 0 && onLine)) {
      if (c) WriteLines(c->before, col);
      if (IsCompact(entry, c)) WriteCompactLead(entry, col);
      Pad(col);
    }
    out.write("-", 1);
    WriteValue(entry, col, true, c);
  }
  if (const NodeComments* c = CommentsOf(seq)) WriteLines(c->end, col);
  --blockDepth;
}

void LayoutWriter::WriteBlockMap(const node& map, std::size_t col, bool onLine) {
  ++blockDepth;
  const auto pairs = Pairs(map);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const node& key = *pairs[i].first;
    const node& value = *pairs[i].second;
    const NodeComments* c = CommentsOf(key);
    if (!(i == 0 && onLine)) {
      if (c) WriteLines(c->before, col);
      Pad(col);
    }
    // A simple key when it fits on its line; otherwise "?" and ":".
    ostream_wrapper probe;
    bool simple = (key.type() == NodeType::Scalar || key.type() == NodeType::Null) &&
                  !IsBlockScalar(key);
    if (simple && !IsRepeat(key)) {
      // The text alone decides: properties add a few characters at most.
      LayoutWriter keyWriter(probe);
      keyWriter.WriteScalarText(key, false, true);
      const std::string text = probe.str() ? probe.str() : "";
      simple = !keyWriter.failed && text.size() <= MaxSimpleKey &&
               text.find('\n') == std::string::npos;
    }
    if (simple || IsRepeat(key)) {
      const bool alias = IsRepeat(key);
      WriteInline(key, false, true);
      if (alias) out.write(" ", 1);
      out.write(":", 1);
      WriteValue(value, col, false, c);
      continue;
    }
    if (IsCompact(key, nullptr)) WriteCompactLead(key, col);
    out.write("?", 1);
    WriteValue(key, col, true, c);
    Pad(col);
    out.write(":", 1);
    WriteValue(value, col, true, nullptr);
  }
  if (const NodeComments* c = CommentsOf(map)) WriteLines(c->end, col);
  --blockDepth;
}

bool LayoutWriter::WriteDocumentStart(const detail::document_marks& doc,
                                      const node& root, const NodeComments* c,
                                      bool& onLine) {
  onLine = false;
  if (!doc.tags.empty()) tagHandles = &doc.tags;
  bool directives = false;
  for (const std::string& line : doc.prologue) {
    if (!line.empty() && line[0] == '%') {
      // A directive as it was read, which holds no line break.
      out.write(line);
      Newline();
      directives = wroteDirectives = true;
    } else {
      WriteLines({line}, 0);
    }
  }
  if (!doc.start && !directives) return false;
  out.write("---", 3);
  wroteStart = true;
  // What began on the marker's line stays there: the root node, or for a
  // block collection its properties.
  onLine =
      doc.rootOnStartLine && !(c && !c->before.empty()) &&
      (IsBlock(root) ? HasProperties(root) && !IsRepeat(root)
                     : !WritesNothing(root));
  if (onLine) {
    out.write(" ", 1);
    return true;
  }
  if (!doc.startComment.empty()) {
    NodeComments marker;
    marker.line = doc.startComment;
    marker.lineColumn = doc.startCommentColumn;
    WriteLineComment(&marker);
  }
  Newline();
  return true;
}

void LayoutWriter::WriteDocumentEnd(const detail::document_marks& doc) {
  if (!doc.end) return;
  if (out.col() > 0) Newline();
  out.write("...", 3);
  Newline();
  wroteEnd = true;
  WriteLines(doc.epilogue, 0);
}

void LayoutWriter::WriteRoot(const node& root) {
  const NodeComments* c = CommentsOf(root);
  const detail::node_notes* notes = root.notes();
  const detail::document_marks* doc = notes ? notes->document.get() : nullptr;
  // After a "---", an empty document needs no "~", and the root's
  // properties may stand on the marker's line.
  bool onLine = false;
  const bool started = doc && WriteDocumentStart(*doc, root, c, onLine);
  if (IsBlock(root)) {
    if (c && !onLine) WriteLines(c->before, 0);
    if (HasProperties(root)) {
      // Properties of a block collection stand on a line of their own.
      WriteProperties(root, false);
      WriteLineComment(c);
      Newline();
    }
    if (root.type() == NodeType::Sequence)
      WriteBlockSeq(root, 0, false);
    else
      WriteBlockMap(root, 0, false);
    if (doc) WriteDocumentEnd(*doc);
    return;
  }
  if (c && !onLine) WriteLines(c->before, 0);
  const bool props = WriteProperties(root, true);
  if (IsBlockScalar(root)) {
    WriteBlockScalar(root, 0, indentStep, c);
  } else {
    const std::size_t before = out.pos();
    if (root.type() == NodeType::Sequence || root.type() == NodeType::Map) {
      flowMinColumn = 0;
      WriteFlow(root);
    } else {
      WriteScalarText(root, false, false);
      // A text of nothing but comments holds no document: an empty root
      // is spelled out.
      if (out.pos() == before && !props && !started) out.write("~", 1);
    }
    WriteLineComment(c);
    if (out.col() > 0) Newline();
  }
  if (c) WriteLines(c->end, 0);
  if (doc) WriteDocumentEnd(*doc);
}

}  // namespace YAML
