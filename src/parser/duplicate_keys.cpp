// SPDX-License-Identifier: MIT
// The duplicate-key check of strict parsing.
#include "parser/duplicate_keys.h"

#include <cctype>
#include <string>
#include <utility>

#include "treeloom/exceptions.h"
#include "error_messages.h"

namespace YAML {

namespace {

// Sits in front of another event handler and throws when a map gets the same key twice. Each node
// that may matter to a key is reduced to a text that is equal for equal keys; a stack of frames
// tracks the open collections, and one buffer holds the text of those being recorded. A finished
// node is placed in its parent frame, which alternates between key and value. Events are checked
// first and then forwarded, so a repeated scalar key never reaches the next handler. Start and end
// events must be balanced.
const char StrTag[] = "tag:yaml.org,2002:str";

// False when nothing follows from, so a bare "0x" or "1e" does not count as a number. The cast
// matters because the character tests are undefined for negative values.
bool AllOf(const std::string& text, std::size_t from, int (*pred)(int)) {
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i)
    if (!pred(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

int IsOctal(int ch) { return ch >= '0' && ch <= '7'; }

// A float of the core schema: [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool IsCoreFloat(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and
  // "-" fail.
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return AllOf(text, i, [](int ch) { return std::isdigit(ch); });
  }
  // Left-over text means no float: "1.2.3" stops at its second point.
  return i == text.size();
}

// Whether the core schema reads an untagged plain scalar as a string
// (rather than a boolean or a number; nulls never get here).
bool PlainReadsAsString(const std::string& text) {
  static const char* const Words[] = {
      "true",  "True",  "TRUE",  "false", "False", "FALSE", ".inf", ".Inf",
      ".INF",  "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF", ".nan",
      ".NaN",  ".NAN"};
  for (const char* word : Words)
    if (text == word) return false;
  // compare clamps its length, so texts shorter than two characters are fine here. "0xZZ" fails
  // the digit test, then fails as a float at the x, and so reads as a string.
  if (text.compare(0, 2, "0o") == 0 && AllOf(text, 2, IsOctal)) return false;
  if (text.compare(0, 2, "0x") == 0 &&
      AllOf(text, 2, [](int ch) { return std::isxdigit(ch); }))
    return false;
  return !IsCoreFloat(text);  // decimal integers are floats' digits alone
}

}  // namespace

// Text is built just where it can be compared later: for an anchored node, which an alias may
// repeat as a key, for a key, and for anything inside a collection being recorded. Other nodes are
// placed with an empty text, which is never looked at.
bool DuplicateKeyCheck::NeedsText(AnchorId anchor) const {
  return anchor != NoAnchor || AtKey() ||
         (!frames.empty() && frames.back().recording);
}

void DuplicateKeyCheck::Place(const std::string& text, const Mark& mark,
                              AnchorId anchor) {
  // Long texts are not kept, since aliases nested in anchored collections could multiply them.
  // Erasing also drops an older text under the same anchor, which an alias would otherwise pick
  // up.
  if (anchor != NoAnchor) {
    if (text.size() <= MaxAliasedKeyText)
      anchorText[anchor] = text;
    else
      anchorText.erase(anchor);
  }
  if (frames.empty() || !frames.back().isMap) return;
  Frame& map = frames.back();
  if (map.expectKey) {
    // emplace leaves an existing entry alone, so the mark found is that of the first key, while
    // the exception carries the mark of the repeat.
    const auto inserted = map.keys.emplace(text, mark);
    if (!inserted.second) {
      const Mark& first = inserted.first->second;
      throw ParserException(mark, std::string(ErrorMsg::DuplicateKey) +
                                      "; the first is at line " +
                                      std::to_string(first.line + 1) +
                                      ", column " +
                                      std::to_string(first.column + 1));
    }
  }
  // Runs once per finished node, a whole nested collection included, so a parent's expectKey stays
  // put while a child is open.
  map.expectKey = !map.expectKey;
}

void DuplicateKeyCheck::Leaf(const std::string& text, const Mark& mark,
                             AnchorId anchor) {
  if (!frames.empty() && frames.back().recording) buffer += text;
  Place(text, mark, anchor);
}

void DuplicateKeyCheck::StartCollection(bool isMap, const Mark& mark,
                                        const std::string& tag,
                                        AnchorId anchor) {
  Frame frame;
  frame.isMap = isMap;
  // Must be asked before the push below, because NeedsText looks at the parent as the top frame.
  frame.recording = NeedsText(anchor);
  // Taken before the header is written, so that the kind and tag are part of the text. With tag
  // "?", the sequence [a, b] becomes Q?(S!:1:aS!:1:b).
  frame.textStart = buffer.size();
  frame.mark = mark;
  frame.anchor = anchor;
  if (frame.recording) {
    buffer += isMap ? "M" : "Q";
    buffer += tag;
    buffer += '(';
  }
  frames.push_back(std::move(frame));
}

void DuplicateKeyCheck::EndCollection() {
  // The frame is popped first so that the checks below and Place see the parent. The stack must
  // not be empty here.
  Frame frame = std::move(frames.back());
  frames.pop_back();
  std::string text;
  if (frame.recording) {
    buffer += ')';
    text = buffer.substr(frame.textStart);
    // The parent records the same text as part of its own, or nobody does.
    if (frames.empty() || !frames.back().recording)
      buffer.resize(frame.textStart);
  }
  // The mark is that of the collection's start, so a duplicate is reported where the key begins.
  Place(text, frame.mark, frame.anchor);
}

void DuplicateKeyCheck::OnDocumentStart(const Mark& mark) {
  // Keys and anchors hold for one document; clearing also drops frames left open if an earlier one
  // was broken off.
  frames.clear();
  buffer.clear();
  anchorText.clear();
  next.OnDocumentStart(mark);
}

void DuplicateKeyCheck::OnDocumentEnd() { next.OnDocumentEnd(); }

void DuplicateKeyCheck::NoteNull(const Mark& mark, AnchorId anchor) {
  // Every null gets the same text whatever its spelling, so two null keys in one map are
  // duplicates.
  if (NeedsText(anchor)) Leaf("N", mark, anchor);
  else Place(std::string(), mark, anchor);
}

void DuplicateKeyCheck::OnNull(const Mark& mark, AnchorId anchor) {
  NoteNull(mark, anchor);
  next.OnNull(mark, anchor);
}

void DuplicateKeyCheck::OnSpelledNull(const Mark& mark, AnchorId anchor,
                                      const std::string& spelling) {
  NoteNull(mark, anchor);
  next.OnSpelledNull(mark, anchor, spelling);
}

void DuplicateKeyCheck::OnAlias(const Mark& mark, AnchorId anchor) {
  // The anchor here names the target and defines nothing, hence NoAnchor in these calls. Using the
  // target's text makes *a equal to the same key written out. A target with no stored text, such
  // as a collection still open around the alias, is told by its anchor number instead.
  if (NeedsText(NoAnchor)) {
    const auto it = anchorText.find(anchor);
    Leaf(it != anchorText.end() ? it->second : "A" + std::to_string(anchor),
         mark, NoAnchor);
  } else {
    Place(std::string(), mark, NoAnchor);
  }
  next.OnAlias(mark, anchor);
}

void DuplicateKeyCheck::NoteScalar(const Mark& mark, const std::string& tag,
                                   AnchorId anchor, const std::string& value) {
  if (NeedsText(anchor)) {
    // Strings share the mark "!" however they are tagged: plain a and a tagged as a string both
    // give S!:1:a. A plain 1 keeps its tag and gives S?:1:1, which differs from the string 1,
    // S!:1:1.
    const bool asString =
        tag == "!" || tag == StrTag || (tag == "?" && PlainReadsAsString(value));
    std::string text = "S";
    text += asString ? std::string("!") : tag;
    text += ':';
    // The length keeps neighbours apart: a value that itself contains text like S!:1:b can't pass
    // for two scalars.
    text += std::to_string(value.size());
    text += ':';
    text += value;
    Leaf(text, mark, anchor);
  } else {
    Place(std::string(), mark, anchor);
  }
}

void DuplicateKeyCheck::OnScalar(const Mark& mark, const std::string& tag,
                                 AnchorId anchor, const std::string& value) {
  NoteScalar(mark, tag, anchor, value);
  next.OnScalar(mark, tag, anchor, value);
}

void DuplicateKeyCheck::OnStyledScalar(const Mark& mark,
                                       const std::string& tag,
                                       AnchorId anchor,
                                       const std::string& value,
                                       const ScalarForm& form) {
  NoteScalar(mark, tag, anchor, value);
  next.OnStyledScalar(mark, tag, anchor, value, form);
}

void DuplicateKeyCheck::OnMovedScalar(const Mark& mark, const std::string& tag,
                                      AnchorId anchor, std::string&& value,
                                      const ScalarForm& form) {
  // Must come before the move below, which may leave value empty.
  NoteScalar(mark, tag, anchor, value);
  next.OnMovedScalar(mark, tag, anchor, std::move(value), form);
}

void DuplicateKeyCheck::OnSequenceStart(const Mark& mark,
                                        const std::string& tag,
                                        AnchorId anchor,
                                        EmitterStyle::value style) {
  StartCollection(false, mark, tag, anchor);
  next.OnSequenceStart(mark, tag, anchor, style);
}

void DuplicateKeyCheck::OnSequenceEnd() {
  // A repeated collection key throws here, after its start and contents have already been
  // forwarded but before its end.
  EndCollection();
  next.OnSequenceEnd();
}

void DuplicateKeyCheck::OnMapStart(const Mark& mark, const std::string& tag,
                                   AnchorId anchor, EmitterStyle::value style) {
  StartCollection(true, mark, tag, anchor);
  next.OnMapStart(mark, tag, anchor, style);
}

void DuplicateKeyCheck::OnMapEnd() {
  EndCollection();
  next.OnMapEnd();
}

// The calls that say how the text was written carry nothing a key is
// compared by: they go on unchanged, so that a strict parse delivers the
// same styles, names and comments as a lenient one.
void DuplicateKeyCheck::OnAnchorName(AnchorId anchor, const std::string& name) {
  next.OnAnchorName(anchor, name);
}
void DuplicateKeyCheck::OnAnchorBeforeTag(AnchorId anchor) {
  next.OnAnchorBeforeTag(anchor);
}
// The check has no use for comments itself, so the next handler's answer decides.
bool DuplicateKeyCheck::WantsComments() const { return next.WantsComments(); }
void DuplicateKeyCheck::OnDirective(const Mark& mark, const std::string& name,
                                    const std::vector<std::string>& arguments) {
  next.OnDirective(mark, name, arguments);
}
void DuplicateKeyCheck::OnDocumentStartMarker(const Mark& mark) {
  next.OnDocumentStartMarker(mark);
}
void DuplicateKeyCheck::OnDocumentEndMarker(const Mark& mark) {
  next.OnDocumentEndMarker(mark);
}
void DuplicateKeyCheck::OnComment(const Mark& mark, const std::string& text,
                                  bool ownLine) {
  next.OnComment(mark, text, ownLine);
}
void DuplicateKeyCheck::OnBlankLine(const Mark& mark) { next.OnBlankLine(mark); }
void DuplicateKeyCheck::OnFlowEnd(const Mark& mark, bool trailingComma) {
  next.OnFlowEnd(mark, trailingComma);
}

}  // namespace YAML
