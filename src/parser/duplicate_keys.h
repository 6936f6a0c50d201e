// SPDX-License-Identifier: MIT
// DuplicateKeyCheck: an event handler between the parser and the caller's
// handler that passes every call on, unchanged, and fails on the second of
// two equal keys in one mapping. Strict parsing puts it in place.
#ifndef TREELOOM_PARSER_DUPLICATE_KEYS_H_
#define TREELOOM_PARSER_DUPLICATE_KEYS_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "treeloom/anchor.h"
#include "treeloom/event_handler.h"
#include "treeloom/mark.h"

namespace YAML {

/// Keys are compared by content: each key becomes a canonical text of its
/// node (kind, tag and text of every node in it, in order), in which
///   - a plain scalar that the core schema reads as a string, a quoted one
///     and one tagged !!str compare alike ("a", 'a' and a are one key);
///     plain texts that read as null, booleans or numbers compare by text;
///   - an alias stands for the node it names when that node's text is
///     short (up to MaxAliasedKeyText bytes), else for its anchor, so that
///     aliases never multiply the work;
///   - maps compare entry by entry in the order written.
/// The check throws ParserException at the second key, with the message
/// "duplicate key" followed by where the first one is.
class DuplicateKeyCheck : public EventHandler {
 public:
  static constexpr std::size_t MaxAliasedKeyText = 1024;

  explicit DuplicateKeyCheck(EventHandler& next_) : next(next_) {}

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
  void OnAnchorBeforeTag(AnchorId anchor) override;
  bool WantsComments() const override;
  void OnDirective(const Mark& mark, const std::string& name,
                   const std::vector<std::string>& arguments) override;
  void OnDocumentStartMarker(const Mark& mark) override;
  void OnDocumentEndMarker(const Mark& mark) override;
  void OnComment(const Mark& mark, const std::string& text,
                 bool ownLine) override;
  void OnBlankLine(const Mark& mark) override;
  void OnFlowEnd(const Mark& mark, bool trailingComma) override;

 private:
  void NoteNull(const Mark& mark, AnchorId anchor);
  void NoteScalar(const Mark& mark, const std::string& tag, AnchorId anchor,
                  const std::string& value);
  struct Frame {
    bool isMap = false;
    bool expectKey = true;  // a map's next node is a key
    bool recording = false;  // this collection's text is being built
    std::size_t textStart = 0;
    Mark mark;
    AnchorId anchor = NoAnchor;
    std::map<std::string, Mark> keys;
  };

  // Whether the node about to begin needs its canonical text.
  bool NeedsText(AnchorId anchor) const;
  bool AtKey() const {
    return !frames.empty() && frames.back().isMap && frames.back().expectKey;
  }
  void Leaf(const std::string& text, const Mark& mark, AnchorId anchor);
  void StartCollection(bool isMap, const Mark& mark, const std::string& tag,
                       AnchorId anchor);
  void EndCollection();
  // A complete node with its canonical text: remembered for its anchor,
  // checked as a key, and the parent map moves on.
  void Place(const std::string& text, const Mark& mark, AnchorId anchor);

  EventHandler& next;
  std::vector<Frame> frames;
  // The canonical texts of the collections being recorded, nested.
  std::string buffer;
  std::map<AnchorId, std::string> anchorText;
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_DUPLICATE_KEYS_H_
