// SPDX-License-Identifier: MIT
// RemarkWeaver: passes a document's events on to a handler that wants the
// comments and blank lines, with each remark slipped in before the first
// event whose node starts after it.
#ifndef TREELOOM_PARSER_REMARK_WEAVER_H_
#define TREELOOM_PARSER_REMARK_WEAVER_H_

#include <string>
#include <vector>

#include "reader/scanner.h"
#include "treeloom/event_handler.h"

namespace YAML {

class RemarkWeaver : public EventHandler {
 public:
  /// Both must outlive the weaver; the scanner keeps its remarks.
  RemarkWeaver(EventHandler& target_, Scanner& scanner_)
      : target(target_), scanner(scanner_) {}

  void OnDocumentStart(const Mark& mark) override;
  void OnDocumentEnd() override;
  void OnNull(const Mark& mark, AnchorId anchor) override;
  void OnAlias(const Mark& mark, AnchorId anchor) override;
  void OnScalar(const Mark& mark, const std::string& tag, AnchorId anchor,
                const std::string& value) override;
  void OnSequenceStart(const Mark& mark, const std::string& tag,
                       AnchorId anchor, EmitterStyle::value style) override;
  void OnSequenceEnd() override;
  void OnMapStart(const Mark& mark, const std::string& tag, AnchorId anchor,
                  EmitterStyle::value style) override;
  void OnMapEnd() override;
  void OnStyledScalar(const Mark& mark, const std::string& tag,
                      AnchorId anchor, const std::string& value,
                      const ScalarForm& form) override;
  void OnMovedScalar(const Mark& mark, const std::string& tag,
                     AnchorId anchor, std::string&& value,
                     const ScalarForm& form) override;
  void OnSpelledNull(const Mark& mark, AnchorId anchor,
                     const std::string& spelling) override;
  void OnAnchorName(AnchorId anchor, const std::string& name) override;
  void OnDirective(const Mark& mark, const std::string& name,
                   const std::vector<std::string>& arguments) override;
  void OnDocumentStartMarker(const Mark& mark) override;
  void OnDocumentEndMarker(const Mark& mark) override;
  void OnFlowEnd(const Mark& mark, bool trailingComma) override;
  void OnAnchorBeforeTag(AnchorId anchor) override;

  /// The handler the events go on to: an event before which no remark
  /// waits may go to it straight.
  EventHandler& Target() const { return target; }

  /// Just after a block scalar that began at `mark`: hands on the comment
  /// on its header line, if it has one, so that it is known for the
  /// header's wherever the events go next.
  void HandHeaderComment(const Mark& mark);

 private:
  /// Hands on the remarks that start before `mark`; with the null mark,
  /// all that were scanned.
  void Flush(const Mark& mark) {
    if (!scanner.remarks().empty()) FlushSome(mark);
  }
  void FlushSome(const Mark& mark);
  void Hand(const Scanner::Remark& remark);
  /// At a document's end, with the next document's first token (a "---"
  /// or a directive) at `next`: hands on the remarks that come before the
  /// first comment in column 0, which with those after it opens the next
  /// document.
  void FlushBeforeNextDocument(const Mark& next);

  EventHandler& target;
  Scanner& scanner;
  bool endMarker = false;  // the document ended with "..."
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_REMARK_WEAVER_H_
