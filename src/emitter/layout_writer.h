// SPDX-License-Identifier: MIT
// LayoutWriter: writes a loaded node graph back the way its text was laid
// out: each scalar in the style it was read in where that style can carry
// its text, each block collection indented as it was (a sequence under a
// key flush with the key or indented), comments and blank lines at their
// places. What the graph does not record (nodes made in code) takes the
// layout of its siblings, or of the document.
#ifndef TREELOOM_EMITTER_LAYOUT_WRITER_H_
#define TREELOOM_EMITTER_LAYOUT_WRITER_H_

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "treeloom/node/node.h"
#include "treeloom/ostream_wrapper.h"
#include "emitter/emitter_utils.h"
#include "emitter/reference_counts.h"

namespace YAML {

namespace detail {
class node;
class node_ref;
struct document_marks;
struct node_notes;
}  // namespace detail

class LayoutWriter {
 public:
  /// True when the graph under `node` was loaded from text (or cloned from
  /// such a graph) or its root has comments, so that its recorded layout
  /// is worth writing.
  static bool HasLayout(const Node& node);

  explicit LayoutWriter(ostream_wrapper& out_) : out(out_) {}

  /// Writes the graph as one document, ending with a line break. False,
  /// with the text incomplete, for a graph this writer cannot lay out (one
  /// nested too deeply for it, or a tag no short or verbatim form can
  /// carry); the caller then writes it another way.
  bool Write(const Node& node);

  /// After Write: whether the text opened with a "---" (and directives
  /// before it) and closed with a "...", as the document was read.
  bool WroteStartMarker() const { return wroteStart; }
  bool WroteDirectives() const { return wroteDirectives; }
  bool WroteEndMarker() const { return wroteEnd; }

 private:
  /// True when some node of the graph may be reached twice (shared, or on
  /// a cycle), so that the references to each must be counted; `noted`
  /// is set to whether some node of its pool may have notes.
  static bool MayReachTwice(const Node& node, bool& noted);
  bool Survey(const Node& top);
  /// Walks the graph from the root, counting references if `counting`
  /// (false past the depth limit then), and finds the layout; a walk that
  /// does not count stops once it has found the sequence layout if
  /// `forFlush`, else the indentation step.
  bool Walk(bool counting, bool forFlush);
  /// The document's layout, found on first use.
  std::size_t IndentStep();
  bool FlushSeqs();
  void WriteRoot(const detail::node& root);
  /// Opens a collection; false, with the writer failed, for one whose
  /// entries would lie past the depth limit.
  bool Enter(const detail::node& collection);
  /// The lines before the document's "---", and the marker; true when a
  /// marker was written, with `onLine` true when the root goes on to the
  /// marker's line.
  bool WriteDocumentStart(const detail::document_marks& doc,
                          const detail::node& root, const NodeComments* c,
                          bool& onLine);
  /// The "..." and the lines after it.
  void WriteDocumentEnd(const detail::document_marks& doc);

  /// The form a scalar takes at once, without the full judgement: true,
  /// with `format` set, for one with no properties, no anchor name, no
  /// kept line breaks and a text that the quick tests pass, which is
  /// written so in block context as in flow context, as a key or a value.
  /// Only for a writer that counts no references, where no node is
  /// written twice.
  bool QuickForm(const detail::node& n, StringFormat& format) const;
  /// True for a null with no properties, no anchor name and no kept line
  /// breaks, which its style and spelling alone write.
  bool IsQuickNull(const detail::node& n) const;
  /// True when the node has no anchor name.
  bool Unnamed(const detail::node& n) const;
  /// What a quick null (see IsQuickNull) is as a block's value, after its
  /// ":" or "-": a blank and its spelling, nothing, or " ~".
  void WriteQuickNullValue(const detail::node& n);
  /// A pair of a block map whose key and value are both written at once
  /// (see QuickForm), after the key's comments and indentation: the key,
  /// the ":", the value, the line comment `c` and the line break. False,
  /// with nothing written, for any other pair.
  bool WriteQuickPair(const detail::node& key, const detail::node& value,
                      const NodeComments* c);
  /// A scalar or null inside a flow collection, as WriteInline and
  /// AfterFlowItem write and note it; false, with nothing written, for a
  /// node that is not written at once.
  bool WriteQuickFlowItem(const detail::node& n);

  void WriteBlockMap(const detail::node& map, std::size_t col, bool onLine);
  void WriteBlockSeq(const detail::node& seq, std::size_t col, bool onLine);
  /// What follows a map's ":" or a sequence's "-": inline text and the
  /// line break, or the line break and a block node below.
  void WriteValue(const detail::node& value,
                  std::size_t col, bool inSeq, const NodeComments* lineComment);
  /// Inline text: properties and a scalar, alias or flow collection.
  void WriteInline(const detail::node& n, bool flow, bool key);
  void WriteFlow(const detail::node& n);
  /// Inside a flow collection, before an entry or key: starts a new line
  /// for it (with the comments before it) where the text it was read from
  /// had one, after a comment, or, for a node made in code, where the
  /// entry before it began a line (`patterned`); else false.
  bool BreakBefore(const detail::node& item, const NodeComments* c,
                   bool patterned, std::size_t fallback);
  void AfterFlowItem(const detail::node& item);
  void WriteFlowLineComment(const NodeComments* c);
  void WriteScalarText(const detail::node& n, bool flow, bool key);
  /// The same for a scalar or null whose style is known.
  void WriteScalarText(const detail::node& n, ScalarStyle::value style,
                       bool flow, bool key);
  /// A scalar written over the lines its author broke it into, with its
  /// continuation lines at WrapColumn(), where its recorded form can carry
  /// the text so there; false, with nothing written, otherwise.
  bool WriteWrapped(const detail::node& n, bool flow);
  /// The line breaks recorded inside a plain or quoted scalar, which its
  /// text still fits; 0 for any other node.
  static std::size_t LinesBroken(const detail::node& n);
  void WriteBlockScalar(const detail::node& n, std::size_t parentCol,
                        std::size_t contentCol,
                        const NodeComments* lineComment);
  /// Tag and anchor, and a blank after them if `blankAfter`; false when
  /// there were none.
  bool WriteProperties(const detail::node& n, bool blankAfter) {
    // Most nodes have neither tag nor anchor: the test for them is all
    // they cost.
    return HasProperties(n) && WriteSomeProperties(n, blankAfter);
  }
  bool WriteSomeProperties(const detail::node& n, bool blankAfter);
  /// The tag of a node that has one other than "?", unless the scalar's
  /// style carries it; `any` is set when something was written. False,
  /// with the writer failed, for a tag no form can carry.
  bool WriteTag(const detail::node& n, bool& any);
  /// "&" and a name: the recorded one unless taken, else a number; a blank
  /// first if `any`. The name is kept for the aliases of
  /// `keep`, when not null.
  void WriteAnchor(const std::string* recorded,
                   const detail::node_ref* keep, bool& any);
  /// "*" and the name the node's anchor was written with.
  void WriteAlias(const detail::node& n);
  bool HasProperties(const detail::node& n) const;
  /// True for an empty null that was loaded so: nothing is written for it.
  bool WritesNothing(const detail::node& n) const;
  /// True for a block collection whose first entry shares the line of the
  /// "-" or "?" before it.
  bool IsCompact(const detail::node& n, const NodeComments* lineComment) const;
  /// The comments before the first entries of a compact collection, which
  /// go before the indicator's line.
  void WriteCompactLead(const detail::node& n, std::size_t col);

  void WriteLines(const std::vector<std::string>& lines, std::size_t col) {
    if (!lines.empty()) WriteSomeLines(lines, col);
  }
  void WriteSomeLines(const std::vector<std::string>& lines, std::size_t col);
  /// One line of comment text at `col`, or further in where its blanks
  /// put its "#", then the line break.
  void WriteCommentPart(const std::string& part, std::size_t col);
  /// "#" and the text, unless it starts with one after its blanks.
  void WriteAsComment(const std::string& line);
  void WriteLineComment(const NodeComments* comments) {
    if (comments && !comments->line.empty()) WriteLineCommentText(*comments);
  }
  void WriteLineCommentText(const NodeComments& comments);
  /// Blanks up to column `col`, if the output is left of it.
  void Pad(std::size_t col) {
    if (out.col() < col) out.blanks(col - out.col());
  }
  void Newline() { out.newline(); }

  /// True for a collection written as indented lines.
  bool IsBlock(const detail::node& n) const;
  /// True for a scalar written as a literal or folded block here.
  bool IsBlockScalar(const detail::node& n) const;
  /// The same for a scalar in `style`.
  static bool IsBlockScalar(const detail::node& n, ScalarStyle::value style);
  /// True when the node is written as an alias to its earlier place.
  bool IsRepeat(const detail::node& n) const {
    return !names.empty() && HasName(n);
  }
  bool HasName(const detail::node& n) const;
  /// The column of a block collection below one at `col`.
  std::size_t ChildColumn(const detail::node& child, std::size_t col,
                          bool seqUnderKey);
  const NodeComments* CommentsOf(const detail::node& n) const;
  /// The node's notes, or null; the last answer is kept, as the writer
  /// asks about one node several times in a row.
  const detail::node_notes* NotesOf(const detail::node& n) const;
  /// True when the walk reaches the node more than once.
  bool IsShared(const detail::node& n) const;

  ostream_wrapper& out;
  // The %TAG handles of the document's own directives, which its tags are
  // written through; null when it has none.
  const std::vector<std::pair<std::string, std::string>>* tagHandles = nullptr;
  // The references to each node, counted only when the graph may reach
  // one twice; a writer measuring a key reads its parent's.
  std::unique_ptr<ReferenceCounts> ownCounts;
  const ReferenceCounts* refs = nullptr;
  // The anchors written for nodes reached more than once, for their
  // aliases.
  std::unordered_map<const detail::node_ref*, std::string> names;
  std::unordered_set<std::string> usedNames;
  unsigned nextAnchor = 1;
  bool failed = false;
  const detail::node* document = nullptr;  // the root written
  // The layout of the document, from its first recorded instance, for
  // the collections that record none.
  bool stepKnown = false, flushKnown = false;
  std::size_t indentStep = 2;
  bool flushSeqs = false;
  std::size_t blockDepth = 0;  // block collections open around the writer
  std::size_t nesting = 0;     // collections of any style open
  // The deepest nesting with entries; unlimited when the survey, which
  // counts, has checked the depth already.
  std::size_t depthLimit = std::numeric_limits<std::size_t>::max();
  bool wroteStart = false, wroteDirectives = false, wroteEnd = false;
  // Inside flow collections: the line of the text read that the output
  // has reached (-1 where unknown), the column the last line break went
  // to, whether a comment ended the line, the leftmost column a line of a
  // flow collection may start at, and the keys being written, which stay
  // on one line.
  static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
  Mark::value_type flowLine = -1;
  bool flowLines = false;  // the collection written was read over lines
  std::size_t flowBreakColumn = NoColumn;
  bool flowMustBreak = false;
  std::size_t flowMinColumn = 0;
  unsigned inKey = 0;
  // Where the continuation lines of the scalar written now start: at
  // wrapBase, one indentation step further in when wrapStepped. The step
  // is looked up only for a scalar that is written over lines, since
  // finding it may take a walk of the graph.
  std::size_t wrapBase = 0;
  bool wrapStepped = false;
  std::size_t WrapColumn();
  // False when no block of the graph's pool holds notes: no node is then
  // asked for its own.
  bool anyNotes = true;
  mutable const detail::node* notesNode = nullptr;
  mutable const detail::node_notes* notesFound = nullptr;
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_LAYOUT_WRITER_H_
