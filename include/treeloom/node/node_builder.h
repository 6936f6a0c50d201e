// SPDX-License-Identifier: MIT
// NodeBuilder: the EventHandler that builds the node graph of one document.
#ifndef TREELOOM_NODE_NODE_BUILDER_H_
#define TREELOOM_NODE_NODE_BUILDER_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/event_handler.h"
#include "treeloom/export.h"
#include "treeloom/node/node.h"

namespace YAML {

namespace detail {
class node;
class memory_holder;
struct document_marks;
struct flow_marks;
}  // namespace detail

/// Builds one document's graph in a pool of its own, with the form of each
/// scalar, the names of anchors, and, unless KeepComments(false) was
/// called, the comments and blank lines around the nodes (NodeComments):
/// a comment on the line of a map entry or sequence entry belongs to it,
/// lines before an entry to that entry, and lines after a collection's
/// last entry to the collection when they are indented at least as far
/// as its entries (otherwise to the entry that follows, or to the
/// enclosing collection). Inside a flow collection the same holds for its
/// entries, and the lines before its closing bracket are its last; a
/// comment after its opening bracket, and where the bracket closing a
/// collection written over several lines stood, are kept with it.
/// How the document was marked goes with its root: its directives as
/// written, an explicit "---" with the comment on its line, an explicit
/// "..." and the lines before and after those. Aliases become the
/// very node their anchor named. Root() hands the graph out; it outlives the
/// builder. The builder expects the events of a well-formed document, as
/// the parser delivers them: an alias to an unknown anchor resolves to an
/// undefined node, and events past the end of the document are ignored.
class TREELOOM_API NodeBuilder : public EventHandler {
 public:
  NodeBuilder();
  NodeBuilder(const NodeBuilder&) = delete;
  NodeBuilder& operator=(const NodeBuilder&) = delete;
  ~NodeBuilder() override;

  /// The finished document's root, or the default Node before one is done.
  Node Root();
  /// Whether to keep comments and blank lines; on by default.
  void KeepComments(bool keep) { keepComments = keep; }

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
  /// Takes the text into the node rather than copying it.
  void OnMovedScalar(const Mark& mark, const std::string& tag,
                     AnchorId anchor, std::string&& value,
                     const ScalarForm& form) override;
  void OnSpelledNull(const Mark& mark, AnchorId anchor,
                     const std::string& spelling) override;
  void OnAnchorName(AnchorId anchor, const std::string& name) override;
  void OnAnchorBeforeTag(AnchorId anchor) override;
  /// Asked by the parser at each document start; the builder takes the
  /// question as the sign that its events come from text, whose layout
  /// Dump then keeps (a replay of a graph never asks).
  bool WantsComments() const override {
    parsed = true;
    return keepComments;
  }
  void OnComment(const Mark& mark, const std::string& text,
                 bool ownLine) override;
  void OnBlankLine(const Mark& mark) override;
  void OnDirective(const Mark& mark, const std::string& name,
                   const std::vector<std::string>& arguments) override;
  void OnDocumentStartMarker(const Mark& mark) override;
  void OnDocumentEndMarker(const Mark& mark) override;
  void OnFlowEnd(const Mark& mark, bool trailingComma) override;

 private:
  struct Closed {
    detail::node* collection;
    Mark::value_type column;
  };
  /// The entry (for a map, the key) of the innermost flow collection
  /// that a comment at `mark` follows on its line; with `opening` set, the
  /// collection itself, when the comment follows its opening bracket.
  detail::node* FlowLineOwner(const Mark& mark, bool& opening);
  bool PlaceFlowLineComment(const Mark& mark, const std::string& text);
  /// Where a flow collection's closing bracket stood, and the lines
  /// before it.
  void RecordFlowEnd(detail::node& collection, const Mark& mark,
                     bool trailingComma);
  /// The flow_marks of a collection, made if need be.
  detail::flow_marks* FlowMarks(detail::node& collection);
  /// The line a node ended on, as far as the builder knows: a flow
  /// collection just closed on its bracket's, any other on its first.
  Mark::value_type EndLine(const detail::node& node) const;
  /// Gives the remarks waiting since the last node to the node that now
  /// starts, and forgets the collections that ended before it.
  void SettleRemarks(detail::node& node, bool entry);
  void CloseCollection(detail::node& collection);
  void AdoptPlaced(detail::node& collection);
  void StartCollection(detail::node& node, Mark::value_type column);
  void ForgetKeyColumn(const detail::node& node);
  static void AddLines(detail::node& node, std::vector<std::string>& lines,
                       bool atEnd);
  /// What OnStyledScalar and OnMovedScalar do once the node holds its
  /// text.
  void FinishScalar(detail::node& node, const Mark& mark,
                    const ScalarForm& form);
  /// Makes and places, in one step, a scalar that needs none of the
  /// general steps (see the definition); false, with nothing done, for
  /// any other.
  bool PlaceScalar(const Mark& mark, const std::string& tag, AnchorId anchor,
                   std::string& value, const ScalarForm& form);
  /// Notes where a scalar's lines were broken.
  static void KeepBreaks(detail::node& node, const ScalarForm& form);
  /// The line breaks inside a plain or quoted scalar written over lines.
  static Mark::value_type LinesBroken(const std::string& value,
                                      const ScalarForm& form);
  detail::node& Push(const Mark& mark, AnchorId anchor);
  void Push(detail::node& node);
  void Pop();
  void RegisterAnchor(AnchorId anchor, detail::node& node);
  /// The record of how the document was marked, made when something more
  /// than its markers is to be kept.
  detail::document_marks& Marks();
  static std::shared_ptr<const detail::document_marks> PlainMarks(
      bool start, bool end, bool rootOnStartLine);
  /// Moves the lines waiting so far before the document's "---".
  void EndPrologue();
  /// Gives the lines waiting at the end of the document to its root.
  void EndBody();

  std::shared_ptr<detail::memory_holder> holder;
  detail::node* root = nullptr;
  std::vector<detail::node*> stack;
  std::vector<detail::node*> anchors;
  std::vector<std::pair<detail::node*, bool>> keys;
  std::size_t mapDepth = 0;
  // The finished entries of the open collections, each collection's from
  // where `placedFrom` says, handed to it in one go when it ends: its
  // storage is then allocated once, at its size.
  std::vector<detail::node*> placed;
  std::vector<std::size_t> placedFrom;

  bool keepComments = true;
  mutable bool parsed = false;
  AnchorId namedAnchor = NoAnchor;
  std::string anchorName;
  bool anchorFirst = false;  // the named anchor was written before the tag
  // Remarks: the lines waiting for the next entry, the blank lines not yet
  // placed, the collections that ended since the last node (innermost
  // first), the node that owns the current line, and the flow collections
  // open, inside which remarks are dropped.
  std::vector<std::string> waitingLines;
  std::vector<std::string> blankLines;
  std::deque<Closed> closed;
  detail::node* lineOwner = nullptr;
  Mark::value_type lineOwnerLine = -1;
  // Per open collection: the column of its entries (negative when not
  // known) and the entry it was taken from.
  std::vector<Mark::value_type> columns;
  std::vector<const detail::node*> columnSetters;
  std::size_t flowDepth = 0;
  // Whether the document had a comment or blank line so far, and whether
  // some flow collection has flow_marks.
  bool remarked = false;
  bool flowMarked = false;
  /// When the node placed last is a block scalar: the node whose line
  /// comment a comment on its header is (for a map value, its key).
  detail::node* BlockScalarLineOwner() const;
  // The flow collection closed last, and its closing bracket's line.
  const detail::node* lastFlow = nullptr;
  Mark::value_type lastFlowLine = -1;
  // The last plain or quoted scalar read over several lines, and its last.
  const detail::node* lastBroken = nullptr;
  Mark::value_type lastBrokenLine = -1;
  // How the document was marked: whether it was at all (a directive,
  // "---" or "..."), the record of what stood around the markers, the
  // line of the last directive or "---" read, whether that was a "---",
  // and whether the "..." has been read.
  bool marked = false;
  std::shared_ptr<detail::document_marks> marks;
  Mark::value_type markLine = -1;
  bool startMarker = false;
  bool afterEnd = false;
};

}  // namespace YAML

#endif  // TREELOOM_NODE_NODE_BUILDER_H_
