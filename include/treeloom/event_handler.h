// SPDX-License-Identifier: MIT
// EventHandler: the receiver of parse events. The parser delivers each
// document as OnDocumentStart, exactly one node, OnDocumentEnd. A node is a
// null, an alias, a scalar, or a collection start, its entries (a map's as
// key, value, key, value, ...) and its end.
#ifndef TREELOOM_EVENT_HANDLER_H_
#define TREELOOM_EVENT_HANDLER_H_

#include <string>
#include <vector>

#include "treeloom/anchor.h"
#include "treeloom/emitter_style.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "treeloom/scalar_style.h"

namespace YAML {

/// Tags arrive as "?" for a node without an explicit tag (plain scalars and
/// all collections), "!" for a quoted or block scalar without one and for
/// the explicit non-specific tag, or else fully resolved. A collection's
/// anchor is announced in its start call, so an alias inside it may name it.
/// When the parser throws, the calls stop where they are, possibly inside
/// open collections and without OnDocumentEnd.
class TREELOOM_API EventHandler {
 public:
  virtual ~EventHandler();

  virtual void OnDocumentStart(const Mark& mark) = 0;
  virtual void OnDocumentEnd() = 0;

  virtual void OnNull(const Mark& mark, AnchorId anchor) = 0;
  virtual void OnAlias(const Mark& mark, AnchorId anchor) = 0;
  virtual void OnScalar(const Mark& mark, const std::string& tag,
                        AnchorId anchor, const std::string& value) = 0;

  virtual void OnSequenceStart(const Mark& mark, const std::string& tag,
                               AnchorId anchor, EmitterStyle::value style) = 0;
  virtual void OnSequenceEnd() = 0;

  virtual void OnMapStart(const Mark& mark, const std::string& tag,
                          AnchorId anchor, EmitterStyle::value style) = 0;
  virtual void OnMapEnd() = 0;

  // How the text was written. The parser calls OnMovedScalar and
  // OnSpelledNull in place of OnScalar and OnNull, and the others besides
  // the calls above; each has a default that forwards to the call above
  // (OnMovedScalar to OnStyledScalar, which forwards to OnScalar) or does
  // nothing, so that a handler that overrides none of them receives
  // exactly the calls described above, and pays nothing for the comments.

  /// A scalar with the style and block header it was written in.
  virtual void OnStyledScalar(const Mark& mark, const std::string& tag,
                              AnchorId anchor, const std::string& value,
                              const ScalarForm& form);
  /// The same event as OnStyledScalar, with the text handed over: the
  /// parser reads `value` no more once the call returns, so a handler that
  /// keeps the text may move it away instead of copying it. The parser
  /// makes this call for every scalar written out in the text (an empty
  /// node with a tag still comes as OnScalar); the default makes the
  /// OnStyledScalar call with the text as it came, so a handler that
  /// overrides only OnStyledScalar or OnScalar receives the very calls
  /// it would without this one. A handler that passes events on should
  /// pass this one on as it is, so that the handler at the end of the
  /// chain can still take the text.
  virtual void OnMovedScalar(const Mark& mark, const std::string& tag,
                             AnchorId anchor, std::string&& value,
                             const ScalarForm& form);
  /// A null spelled out as text ("~", "null", "Null" or "NULL"), where
  /// OnNull would say nothing of how.
  virtual void OnSpelledNull(const Mark& mark, AnchorId anchor,
                             const std::string& spelling);
  /// The name that the text gave anchor `anchor`, just before the event
  /// of the node it names.
  virtual void OnAnchorName(AnchorId anchor, const std::string& name);
  /// Just after OnAnchorName, when the text wrote the anchor before the
  /// node's tag ("&a !!str a"); without this call the tag came first.
  virtual void OnAnchorBeforeTag(AnchorId anchor);

  /// Asked at each document start: true for a handler that wants the
  /// document's comments and blank lines (OnComment, OnBlankLine) and
  /// how it was marked (OnDirective, OnDocumentStartMarker,
  /// OnDocumentEndMarker). Only then does the reader look at them.
  virtual bool WantsComments() const;
  /// A directive of the document, with its name ("YAML", "TAG" or any
  /// other) and its arguments as written. The directives arrive after
  /// OnDocumentStart, in the order of the text among the comments before
  /// the document's "---".
  virtual void OnDirective(const Mark& mark, const std::string& name,
                           const std::vector<std::string>& arguments);
  /// The document's explicit start marker "---", after its directives
  /// and the comments before it, before its root node.
  virtual void OnDocumentStartMarker(const Mark& mark);
  /// The document's explicit end marker "...", after the comments before
  /// it. The comments after it follow, before OnDocumentEnd, when no
  /// document comes after it; otherwise they are the next document's.
  virtual void OnDocumentEndMarker(const Mark& mark);
  /// A comment: its text from the "#" to the end of its line, with
  /// `ownLine` true when nothing but blanks precede it on that line. It
  /// arrives before the first event whose node starts after it; the
  /// comments after a document's last node arrive before OnDocumentEnd,
  /// but when a "---" or a directive follows, those from the first one
  /// in column 0 on are the next document's.
  virtual void OnComment(const Mark& mark, const std::string& text,
                         bool ownLine);
  /// A line that is empty or blank, outside any scalar, in the same order
  /// as the comments.
  virtual void OnBlankLine(const Mark& mark);
  /// The "]" or "}" that closes a flow collection, just before its
  /// OnSequenceEnd or OnMapEnd and after the comments before it, with
  /// `trailingComma` true when a "," followed the last entry; for a
  /// handler that wants comments, and only where the collection spans
  /// lines or comments were read since the last event (one written on a
  /// single line needs no mark of its end). A single-pair map that a key
  /// opens in a flow sequence has none.
  virtual void OnFlowEnd(const Mark& mark, bool trailingComma);
};

}  // namespace YAML

#endif  // TREELOOM_EVENT_HANDLER_H_
