// SPDX-License-Identifier: MIT
#include "parser/remark_weaver.h"

#include <utility>

#include "reader/scanner.h"
#include "reader/token.h"

namespace YAML {

// Empty text is how a blank line is told from a comment. The remark is lent from the scanner's
// queue, so callers remove it only after this returns.
void RemarkWeaver::Hand(const Scanner::Remark& remark) {
  if (remark.text.empty())
    target.OnBlankLine(remark.mark);
  else
    target.OnComment(remark.mark, remark.text, remark.ownLine);
}

// Works from the front and stops at the first remark that does not start before the mark. With
// remarks at positions 3 and 9 and a mark at 9, the first is handed on and the second waits.
void RemarkWeaver::FlushSome(const Mark& mark) {
  auto& remarks = scanner.remarks();
  while (!remarks.empty() &&
         (mark.IsNull() || remarks.front().mark.pos < mark.pos)) {
    Hand(remarks.front());
    remarks.pop_front();
  }
}

// Nothing is flushed here: remarks ahead of the first token wait for the next event that flushes,
// so the target gets them inside the document.
void RemarkWeaver::OnDocumentStart(const Mark& mark) {
  target.OnDocumentStart(mark);
}

void RemarkWeaver::FlushBeforeNextDocument(const Mark& next) {
  auto& remarks = scanner.remarks();
  while (!remarks.empty() && remarks.front().mark.pos < next.pos) {
    const Scanner::Remark& remark = remarks.front();
    // Blank lines, indented comments and comments after content still go to the ending document.
    // What is left from here on stays in the scanner's queue, which outlives this weaver.
    if (!remark.text.empty() && remark.ownLine && remark.mark.column == 0)
      break;
    Hand(remark);
    remarks.pop_front();
  }
}

void RemarkWeaver::OnDocumentEnd() {
  // The parser has looked no further than the token after the document,
  // so every remark scanned so far comes before it. Past a "..." they
  // belong to the document that follows, if one does; so do those that
  // lead up to a "---" or a directive, from the first in column 0 on.
  if (scanner.empty()) {
    // With no tokens left no document can follow, so even remarks after a "..." are handed on
    // here.
    Flush(Mark::NullMark());
  } else if (!endMarker) {
    const Token& next = scanner.peek();
    if (next.type == Token::DOC_START || next.type == Token::DIRECTIVE)
      FlushBeforeNextDocument(next.mark);
    else
      Flush(Mark::NullMark());
  }
  target.OnDocumentEnd();
}

void RemarkWeaver::OnDirective(const Mark& mark, const std::string& name,
                               const std::vector<std::string>& arguments) {
  Flush(mark);
  target.OnDirective(mark, name, arguments);
}

void RemarkWeaver::OnDocumentStartMarker(const Mark& mark) {
  Flush(mark);
  target.OnDocumentStartMarker(mark);
}

void RemarkWeaver::OnFlowEnd(const Mark& mark, bool trailingComma) {
  Flush(mark);
  target.OnFlowEnd(mark, trailingComma);
}

void RemarkWeaver::OnDocumentEndMarker(const Mark& mark) {
  Flush(mark);
  // Set after the flush, so remarks before the "..." are already out and OnDocumentEnd leaves
  // later ones queued. It is never reset, as each document gets its own weaver.
  endMarker = true;
  target.OnDocumentEndMarker(mark);
}

void RemarkWeaver::OnNull(const Mark& mark, AnchorId anchor) {
  Flush(mark);
  target.OnNull(mark, anchor);
}

void RemarkWeaver::OnAlias(const Mark& mark, AnchorId anchor) {
  Flush(mark);
  target.OnAlias(mark, anchor);
}

void RemarkWeaver::OnScalar(const Mark& mark, const std::string& tag,
                            AnchorId anchor, const std::string& value) {
  Flush(mark);
  target.OnScalar(mark, tag, anchor, value);
}

void RemarkWeaver::OnSequenceStart(const Mark& mark, const std::string& tag,
                                   AnchorId anchor,
                                   EmitterStyle::value style) {
  Flush(mark);
  target.OnSequenceStart(mark, tag, anchor, style);
}

// There is no mark to flush up to, so waiting remarks stay for a later event. Those inside a flow
// collection have gone out through OnFlowEnd.
void RemarkWeaver::OnSequenceEnd() { target.OnSequenceEnd(); }

void RemarkWeaver::OnMapStart(const Mark& mark, const std::string& tag,
                              AnchorId anchor, EmitterStyle::value style) {
  Flush(mark);
  target.OnMapStart(mark, tag, anchor, style);
}

void RemarkWeaver::OnMapEnd() { target.OnMapEnd(); }

void RemarkWeaver::OnStyledScalar(const Mark& mark, const std::string& tag,
                                  AnchorId anchor, const std::string& value,
                                  const ScalarForm& form) {
  Flush(mark);
  target.OnStyledScalar(mark, tag, anchor, value, form);
}

void RemarkWeaver::OnMovedScalar(const Mark& mark, const std::string& tag,
                                 AnchorId anchor, std::string&& value,
                                 const ScalarForm& form) {
  Flush(mark);
  // A named rvalue reference is an lvalue, so the move is needed to hand the text on without a
  // copy.
  target.OnMovedScalar(mark, tag, anchor, std::move(value), form);
}

// Relies on the scalar's event having flushed everything before the mark, which leaves a header
// comment at the front. An own-line comment or a blank line there means the header has none.
void RemarkWeaver::HandHeaderComment(const Mark& mark) {
  auto& remarks = scanner.remarks();
  if (!remarks.empty() && !remarks.front().ownLine &&
      !remarks.front().text.empty() && remarks.front().mark.pos > mark.pos) {
    Hand(remarks.front());
    remarks.pop_front();
  }
}

void RemarkWeaver::OnSpelledNull(const Mark& mark, AnchorId anchor,
                                 const std::string& spelling) {
  Flush(mark);
  target.OnSpelledNull(mark, anchor, spelling);
}

void RemarkWeaver::OnAnchorBeforeTag(AnchorId anchor) {
  target.OnAnchorBeforeTag(anchor);
}

// Arrives before its node's event and flushes nothing, so the target may get remarks between the
// name and the node.
void RemarkWeaver::OnAnchorName(AnchorId anchor, const std::string& name) {
  target.OnAnchorName(anchor, name);
}

}  // namespace YAML
