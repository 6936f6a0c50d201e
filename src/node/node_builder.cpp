// SPDX-License-Identifier: MIT
// Building a node graph from the events of one document.
#include "treeloom/node/node_builder.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"

namespace YAML {

namespace {

// Appends the lines of `from` to `to`, emptying `from`: the texts move,
// as none stays behind.
void MoveLines(std::vector<std::string>& to, std::vector<std::string>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()),
            std::make_move_iterator(from.end()));
  from.clear();
}

}  // namespace

NodeBuilder::NodeBuilder()
    : holder(std::make_shared<detail::memory_holder>()), anchors(1, nullptr) {}

NodeBuilder::~NodeBuilder() = default;

Node NodeBuilder::Root() {
  if (!root) return Node();
  return Node(*root, holder);
}

void NodeBuilder::OnDocumentStart(const Mark&) {}
void NodeBuilder::OnDocumentEnd() {
  // Only a parser tells how scalars were written: a replay of a graph
  // builds one with nothing recorded.
  if (root && parsed) root->set_loaded(true);
  EndBody();
  if (root && (marks || startMarker || afterEnd)) {
    const bool onLine = startMarker && root->mark().line == markLine;
    if (detail::node_notes* notes = root->edit_notes()) {
      if (marks) {
        marks->start = startMarker;
        marks->end = afterEnd;
        marks->rootOnStartLine = onLine;
        notes->document = std::move(marks);
      } else {
        notes->document = PlainMarks(startMarker, afterEnd, onLine);
      }
    }
    marks.reset();
  }
}

// Most documents that have markers have nothing else around them: those
// share one record for each way they can be marked.
std::shared_ptr<const detail::document_marks> NodeBuilder::PlainMarks(
    bool start, bool end, bool rootOnStartLine) {
  using Table = std::array<std::shared_ptr<const detail::document_marks>, 8>;
  static const Table table = [] {
    Table t;
    for (unsigned i = 0; i < t.size(); ++i) {
      auto m = std::make_shared<detail::document_marks>();
      m->start = (i & 1u) != 0;
      m->end = (i & 2u) != 0;
      m->rootOnStartLine = (i & 4u) != 0;
      t[i] = std::move(m);
    }
    return t;
  }();
  return table[(start ? 1u : 0u) | (end ? 2u : 0u) | (rootOnStartLine ? 4u : 0u)];
}

void NodeBuilder::EndBody() {
  if (!root || (waitingLines.empty() && blankLines.empty())) return;
  MoveLines(waitingLines, blankLines);
  AddLines(*root, waitingLines, true);
}

detail::document_marks& NodeBuilder::Marks() {
  if (!marks) marks = std::make_shared<detail::document_marks>();
  return *marks;
}

void NodeBuilder::EndPrologue() {
  parsed = true;
  marked = true;
  if (waitingLines.empty() && blankLines.empty()) return;
  std::vector<std::string>& prologue = Marks().prologue;
  MoveLines(prologue, waitingLines);
  MoveLines(prologue, blankLines);
}

void NodeBuilder::OnDirective(const Mark& mark, const std::string& name,
                              const std::vector<std::string>& arguments) {
  EndPrologue();
  std::string text = "%" + name;
  for (const std::string& argument : arguments) text += " " + argument;
  if (name == "TAG" && arguments.size() == 2)
    Marks().tags.emplace_back(arguments[0], arguments[1]);
  Marks().prologue.push_back(std::move(text));
  markLine = mark.line;
}

void NodeBuilder::OnDocumentStartMarker(const Mark& mark) {
  EndPrologue();
  startMarker = true;
  markLine = mark.line;
}

void NodeBuilder::OnDocumentEndMarker(const Mark&) {
  parsed = true;
  marked = true;
  EndBody();
  afterEnd = true;
}

void NodeBuilder::OnAnchorName(AnchorId anchor, const std::string& name) {
  parsed = true;
  namedAnchor = anchor;
  anchorName = name;
  anchorFirst = false;
}

void NodeBuilder::OnAnchorBeforeTag(AnchorId anchor) {
  if (anchor == namedAnchor) anchorFirst = true;
}

void NodeBuilder::AddLines(detail::node& node, std::vector<std::string>& lines,
                           bool atEnd) {
  if (lines.empty()) return;
  detail::node_notes* notes = node.edit_notes();
  if (notes) {
    auto& to = atEnd ? notes->comments.end : notes->comments.before;
    MoveLines(to, lines);
  }
  lines.clear();
}

void NodeBuilder::OnComment(const Mark& mark, const std::string& text,
                            bool ownLine) {
  parsed = true;
  remarked = true;
  if (marked && (afterEnd || (!root && stack.empty()))) {
    if (afterEnd) {
      Marks().epilogue.push_back(
          std::string(static_cast<std::size_t>(mark.column), ' ') + text);
      return;
    }
    if (!ownLine && mark.line == markLine) {
      const auto column = static_cast<std::size_t>(mark.column);
      if (!startMarker) {
        // On a directive's line: the comment stays there, where it stood
        // if the directive as written reaches no further.
        std::string& line = marks->prologue.back();
        line.append(column > line.size() ? column - line.size() : 1, ' ');
        line += text;
      } else {
        Marks().startComment = text;
        Marks().startCommentColumn = column;
      }
      return;
    }
  }
  if (flowDepth > 0) {
    if (!ownLine && PlaceFlowLineComment(mark, text)) return;
  } else if (!ownLine && lineOwner && mark.line == lineOwnerLine) {
    detail::node_notes* notes = lineOwner->edit_notes();
    if (notes && notes->comments.line.empty()) {
      notes->comments.line = text;
      notes->comments.lineColumn = static_cast<std::size_t>(mark.column);
      return;
    }
  }
  // Right after a block scalar, one that shares its line with something
  // stands on the scalar's header line (the parser hands it on at once),
  // wherever that line is.
  if (!ownLine && flowDepth == 0) {
    if (detail::node* owner = BlockScalarLineOwner()) {
      detail::node_notes* notes = owner->edit_notes();
      if (notes && notes->comments.line.empty()) {
        notes->comments.line = text;
        notes->comments.lineColumn = static_cast<std::size_t>(mark.column);
        return;
      }
    }
  }
  // A comment after the end of collections belongs to the innermost one
  // whose entries it is indented as far as; one further left waits for
  // the next entry.
  while (!closed.empty() && closed.front().column > mark.column)
    closed.pop_front();
  if (!closed.empty() && closed.front().column >= 0) {
    // Indented past the entries: the extra blanks are kept.
    blankLines.push_back(
        std::string(static_cast<std::size_t>(mark.column - closed.front().column), ' ') +
        text);
    AddLines(*closed.front().collection, blankLines, true);
  } else {
    blankLines.push_back(text);
    closed.clear();
    MoveLines(waitingLines, blankLines);
  }
}

void NodeBuilder::OnBlankLine(const Mark&) {
  parsed = true;
  remarked = true;
  if (afterEnd) {
    Marks().epilogue.emplace_back();
    return;
  }
  blankLines.emplace_back();
}

void NodeBuilder::SettleRemarks(detail::node& node, bool entry) {
  if (!blankLines.empty()) {
    MoveLines(waitingLines, blankLines);
  }
  if (!closed.empty()) closed.clear();
  if (!entry) return;
  if (!waitingLines.empty()) AddLines(node, waitingLines, false);
  if (flowDepth > 0) return;
  lineOwner = &node;
  lineOwnerLine = node.mark().line;
}

void NodeBuilder::CloseCollection(detail::node& collection) {
  const std::size_t n = columns.size();
  const bool flow = collection.style() == EmitterStyle::Flow;
  if (!flow && n >= 2 && columns[n - 1] >= 0 &&
      columns[n - 2] >= 0 && columns[n - 1] >= columns[n - 2])
    collection.set_layout(static_cast<unsigned>(columns[n - 1] - columns[n - 2]) + 1);
  if (flow) {
    if (flowDepth > 0) --flowDepth;
  } else if (keepComments && parsed && flowDepth == 0) {
    // Each collection that ends holds those that ended just before it:
    // the innermost stays in front.
    closed.push_back({&collection, columns.empty() ? -1 : columns.back()});
  }
  if (!columns.empty()) {
    columns.pop_back();
    columnSetters.pop_back();
  }
}

detail::flow_marks* NodeBuilder::FlowMarks(detail::node& collection) {
  detail::node_notes* notes = collection.edit_notes();
  if (!notes) return nullptr;
  if (!notes->flow) {
    notes->flow = std::make_shared<detail::flow_marks>();
    flowMarked = true;
  }
  return notes->flow.get();
}

Mark::value_type NodeBuilder::EndLine(const detail::node& node) const {
  if (&node == lastFlow) return lastFlowLine;
  return &node == lastBroken ? lastBrokenLine : node.mark().line;
}

detail::node* NodeBuilder::FlowLineOwner(const Mark& mark, bool& opening) {
  opening = false;
  if (stack.empty()) return nullptr;
  detail::node& collection = *stack.back();
  const std::size_t from = placedFrom.empty() ? placed.size() : placedFrom.back();
  const std::size_t count = placed.size() - from;
  if (collection.type() == NodeType::Map) {
    // A key read whose value is still to come.
    if (!keys.empty() && keys.size() == mapDepth && keys.back().second) {
      detail::node* key = keys.back().first;
      return EndLine(*key) == mark.line ? key : nullptr;
    }
    if (count >= 2) {
      detail::node* key = placed[placed.size() - 2];
      return EndLine(*placed.back()) == mark.line || EndLine(*key) == mark.line
                 ? key
                 : nullptr;
    }
  } else if (count > 0) {
    detail::node* entry = placed.back();
    return EndLine(*entry) == mark.line ? entry : nullptr;
  }
  if (count == 0 && mark.line == collection.mark().line) {
    opening = true;
    return &collection;
  }
  return nullptr;
}

bool NodeBuilder::PlaceFlowLineComment(const Mark& mark, const std::string& text) {
  bool opening = false;
  detail::node* owner = FlowLineOwner(mark, opening);
  if (!owner) return false;
  const auto column = static_cast<std::size_t>(mark.column);
  if (opening) {
    // After the opening bracket, before any entry: it stays there.
    detail::flow_marks* flow = FlowMarks(*owner);
    if (!flow || !flow->openComment.empty()) return false;
    flow->openComment = text;
    flow->openCommentColumn = column;
    return true;
  }
  detail::node_notes* notes = owner->edit_notes();
  if (!notes || !notes->comments.line.empty()) return false;
  notes->comments.line = text;
  notes->comments.lineColumn = column;
  return true;
}

void NodeBuilder::OnFlowEnd(const Mark& mark, bool trailingComma) {
  if (stack.empty() || flowDepth == 0) return;
  detail::node& collection = *stack.back();
  // A collection on one line with no remark in the document, the common
  // case, has nothing to record.
  if (remarked || mark.line != collection.mark().line)
    RecordFlowEnd(collection, mark, trailingComma);
  lastFlow = &collection;
  lastFlowLine = mark.line;
  // A comment after the outermost closing bracket is for whatever owned
  // the line the collection began on.
  if (flowDepth == 1) lineOwnerLine = mark.line;
}

void NodeBuilder::RecordFlowEnd(detail::node& collection, const Mark& mark,
                                bool trailingComma) {
  const std::size_t from = placedFrom.empty() ? placed.size() : placedFrom.back();
  const Mark::value_type lastLine = placed.size() > from
                                        ? EndLine(*placed.back())
                                        : collection.mark().line;
  // The lines before the closing bracket are the collection's last.
  if (keepComments && (!waitingLines.empty() || !blankLines.empty())) {
    if (detail::flow_marks* flow = FlowMarks(collection)) {
      MoveLines(flow->last, waitingLines);
      MoveLines(flow->last, blankLines);
    }
    waitingLines.clear();
    blankLines.clear();
  }
  const detail::node_notes* notes = flowMarked ? collection.notes() : nullptr;
  if (notes && notes->flow) {
    notes->flow->closeLine = mark.line;
    notes->flow->closeColumn = mark.column;
    notes->flow->trailingComma = trailingComma;
  } else if (mark.line > collection.mark().line) {
    // Over several lines, and no comment around: the collection's layout
    // byte says so, whether the closing bracket stood on a line of its
    // own, and where.
    if (mark.column < static_cast<Mark::value_type>(detail::FlowCloseColumns)) {
      const bool ownLine = mark.line > lastLine;
      collection.set_layout((ownLine ? detail::FlowCloseOwnLine : 0u) |
                            (ownLine && trailingComma ? detail::FlowTrailingComma : 0u) |
                            static_cast<unsigned>(mark.column + 1));
    } else if (detail::flow_marks* flow = FlowMarks(collection)) {
      flow->closeLine = mark.line;
      flow->closeColumn = mark.column;
      flow->trailingComma = trailingComma;
    }
  }
}

void NodeBuilder::StartCollection(detail::node& node, Mark::value_type column) {
  // A collection or block scalar as its map's first key stands after a
  // "?": its column is not that of the map's keys.
  ForgetKeyColumn(node);
  columns.push_back(column);
  columnSetters.push_back(nullptr);
  placedFrom.push_back(placed.size());
}

void NodeBuilder::ForgetKeyColumn(const detail::node& node) {
  if (!columnSetters.empty() && columnSetters.back() == &node &&
      !keys.empty() && keys.back().first == &node)
    columns.back() = -2;
}

void NodeBuilder::OnNull(const Mark& mark, AnchorId anchor) {
  detail::node& node = Push(mark, anchor);
  node.set_null();
  Pop();
}

void NodeBuilder::OnAlias(const Mark& mark, AnchorId anchor) {
  // Anchors are numbered by the parser in the order this registry fills;
  // a number it never gave stands for a node of no content.
  if (anchor < anchors.size() && anchors[anchor]) {
    Push(*anchors[anchor]);
  } else {
    Push(mark, NoAnchor);
  }
  Pop();
}

void NodeBuilder::OnScalar(const Mark& mark, const std::string& tag,
                           AnchorId anchor, const std::string& value) {
  detail::node& node = Push(mark, anchor);
  node.init_scalar(value, tag);
  Pop();
}

void NodeBuilder::OnStyledScalar(const Mark& mark, const std::string& tag,
                                 AnchorId anchor, const std::string& value,
                                 const ScalarForm& form) {
  parsed = true;
  detail::node& node = Push(mark, anchor);
  node.init_scalar(value, tag);
  FinishScalar(node, mark, form);
}

void NodeBuilder::OnMovedScalar(const Mark& mark, const std::string& tag,
                                AnchorId anchor, std::string&& value,
                                const ScalarForm& form) {
  parsed = true;
  if (PlaceScalar(mark, tag, anchor, value, form)) return;
  detail::node& node = Push(mark, anchor);
  node.init_scalar(std::move(value), tag);
  FinishScalar(node, mark, form);
}

// Nearly every scalar of a loaded document is a key, a value or a
// sequence entry without an anchor, written on one line (or as a block
// scalar, which starts no line of its own). Such a scalar is made and
// placed here in one go:
// what Push, FinishScalar and Pop would do for it, without the node stack
// and the tests that only other nodes need.
bool NodeBuilder::PlaceScalar(const Mark& mark, const std::string& tag,
                              AnchorId anchor, std::string& value,
                              const ScalarForm& form) {
  if (anchor != NoAnchor || form.folds || stack.empty() || placedFrom.empty())
    return false;
  // Remarks waiting go to the scalar, or on to the next entry, as Push
  // would hand them on.
  const bool settle =
      flowDepth == 0
          ? keepComments && (!blankLines.empty() || !closed.empty() ||
                             !waitingLines.empty())
          : remarked && (!blankLines.empty() || !waitingLines.empty());
  const NodeType::value parent = stack.back()->type();
  bool key = false;
  if (parent == NodeType::Map) {
    key = keys.size() < mapDepth;
    // A value comes after its key; anything else takes the general way.
    if (!key && (keys.empty() || !keys.back().second)) return false;
  } else if (parent != NodeType::Sequence) {
    return false;
  }
  detail::node& node = holder->create_node();
  node.set_mark(mark);
  node.init_scalar(std::move(value), tag);
  node.set_form(form);
  if (settle) SettleRemarks(node, key || parent == NodeType::Sequence);
  if (parent == NodeType::Map && !key) {
    // The pair is complete: both sides are placed, the value is no entry
    // of its own.
    detail::node& first = *keys.back().first;
    first.note_link();
    node.note_link();
    placed.push_back(&first);
    placed.push_back(&node);
    keys.pop_back();
    return true;
  }
  if (!settle && keepComments && flowDepth == 0) {
    lineOwner = &node;
    lineOwnerLine = mark.line;
  }
  const bool blockScalar =
      form.style == ScalarStyle::Literal || form.style == ScalarStyle::Folded;
  // A block collection's entries start at its first entry's column; a
  // block scalar as a map's first key stands after a "?", not there.
  if (flowDepth == 0 && !columns.empty() && columns.back() < 0 &&
      columnSetters.back() == nullptr) {
    const Mark::value_type col =
        mark.column - (parent == NodeType::Sequence ? 2 : 0);
    if (col >= 0) {
      columns.back() = key && blockScalar ? -2 : col;
      columnSetters.back() = &node;
    }
  }
  if (key) {
    keys.emplace_back(&node, true);
  } else {
    node.note_link();
    placed.push_back(&node);
  }
  return true;
}

void NodeBuilder::FinishScalar(detail::node& node, const Mark& mark,
                               const ScalarForm& form) {
  node.set_form(form);
  if (form.style == ScalarStyle::Literal || form.style == ScalarStyle::Folded)
    ForgetKeyColumn(node);
  if (form.folds) {
    KeepBreaks(node, form);
    if (form.style != ScalarStyle::Folded) {
      // A comment after the scalar stands on its last line, and so does
      // what follows it on that line.
      const Mark::value_type last =
          mark.line + LinesBroken(node.scalar(), form);
      if (lineOwner && lineOwnerLine == mark.line) lineOwnerLine = last;
      lastBroken = &node;
      lastBrokenLine = last;
    }
  }
  Pop();
}

detail::node* NodeBuilder::BlockScalarLineOwner() const {
  const auto block = [](const detail::node& n) {
    const ScalarStyle::value style = n.form().style;
    return n.type() == NodeType::Scalar &&
           (style == ScalarStyle::Literal || style == ScalarStyle::Folded);
  };
  if (stack.empty()) return root && block(*root) ? root : nullptr;
  const std::size_t from = placedFrom.empty() ? placed.size() : placedFrom.back();
  if (placed.size() <= from || !block(*placed.back())) return nullptr;
  // A map value's line is its key's.
  if (stack.back()->type() == NodeType::Map)
    return placed.size() - from >= 2 ? placed[placed.size() - 2] : nullptr;
  return placed.back();
}

// Out of line, so that the scalars of one line keep their registers.
__attribute__((noinline)) void NodeBuilder::KeepBreaks(detail::node& node,
                                                       const ScalarForm& form) {
  node.keep_breaks(*form.folds);
}

Mark::value_type NodeBuilder::LinesBroken(const std::string& value,
                                          const ScalarForm& form) {
  // Each space and each escaped break stands for one line break, a run
  // of line feeds for one break more than its empty lines.
  std::size_t breaks = 0;
  std::size_t runEnd = std::string::npos;  // just past the last feed
  for (const std::size_t at : *form.folds) {
    if (at < value.size() && value[at] == '\n') {
      breaks += at == runEnd ? 1 : 2;
      runEnd = at + 1;
    } else {
      ++breaks;
    }
  }
  return static_cast<Mark::value_type>(breaks);
}

void NodeBuilder::OnSpelledNull(const Mark& mark, AnchorId anchor,
                                const std::string& spelling) {
  parsed = true;
  detail::node& node = Push(mark, anchor);
  node.set_null();
  node.set_form(ScalarForm{ScalarStyle::Plain, 0, 0});
  // "~", "null", "Null", "NULL": the first letter and the last tell them
  // apart.
  const unsigned code = spelling.size() < 4   ? 0u
                        : spelling[0] == 'n' ? 1u
                        : spelling[3] == 'l' ? 2u
                                             : 3u;
  node.set_null_spelling(code);
  Pop();
}

void NodeBuilder::OnSequenceStart(const Mark& mark, const std::string& tag,
                                  AnchorId anchor, EmitterStyle::value style) {
  detail::node& node = Push(mark, anchor);
  node.set_tag(tag);
  node.set_type(NodeType::Sequence);
  node.set_style(style);
  if (style == EmitterStyle::Flow) ++flowDepth;
  // A sequence's mark is its first "-" unless properties come first.
  StartCollection(node, tag == "?" && anchor == NoAnchor ? mark.column : -1);
}

void NodeBuilder::OnSequenceEnd() {
  if (!stack.empty()) {
    AdoptPlaced(*stack.back());
    CloseCollection(*stack.back());
  }
  Pop();
}

void NodeBuilder::OnMapStart(const Mark& mark, const std::string& tag,
                             AnchorId anchor, EmitterStyle::value style) {
  detail::node& node = Push(mark, anchor);
  node.set_type(NodeType::Map);
  node.set_tag(tag);
  node.set_style(style);
  if (style == EmitterStyle::Flow) ++flowDepth;
  StartCollection(node, -1);
  ++mapDepth;
}

void NodeBuilder::OnMapEnd() {
  if (mapDepth > 0) --mapDepth;
  if (!stack.empty()) {
    AdoptPlaced(*stack.back());
    CloseCollection(*stack.back());
  }
  Pop();
}

detail::node& NodeBuilder::Push(const Mark& mark, AnchorId anchor) {
  detail::node& node = holder->create_node();
  node.set_mark(mark);
  RegisterAnchor(anchor, node);
  if (anchor != NoAnchor && anchor == namedAnchor) {
    if (detail::node_notes* notes = node.edit_notes())
      notes->anchor = anchorName;
    if (anchorFirst) node.set_anchor_first(true);
    namedAnchor = NoAnchor;
    anchorFirst = false;
  }
  Push(node);
  return node;
}

void NodeBuilder::Push(detail::node& node) {
  const NodeType::value parent =
      stack.empty() ? NodeType::Undefined : stack.back()->type();
  const bool isKey = parent == NodeType::Map && keys.size() < mapDepth;
  const bool entry = isKey || parent == NodeType::Sequence;
  if (flowDepth == 0) {
    // An alias is a node placed before: what stands before it here waits
    // for the next entry.
    const bool repeat = node.linked() || &node == root;
    if (keepComments) {
      if (stack.empty() && !repeat) {
        // The lines before the first node belong to the document's root.
        AddLines(node, waitingLines, false);
        lineOwner = &node;
        lineOwnerLine = node.mark().line;
      } else if (!blankLines.empty() || !closed.empty() ||
                 !waitingLines.empty()) {
        SettleRemarks(node, entry && !repeat);
      } else if (entry && !repeat) {
        // The common case: nothing waits.
        lineOwner = &node;
        lineOwnerLine = node.mark().line;
      }
    }
    // A block collection's entries start at its first entry's column.
    if (entry && !repeat && !columns.empty() && columns.back() < 0 &&
        columnSetters.back() == nullptr) {
      const Mark::value_type col =
          node.mark().column - (parent == NodeType::Sequence ? 2 : 0);
      if (col >= 0) {
        columns.back() = col;
        columnSetters.back() = &node;
      }
    }
  } else if (remarked && (!blankLines.empty() || !waitingLines.empty())) {
    // Inside a flow collection only the lines waiting for an entry are
    // placed here; a comment on an entry's line finds its entry when it
    // comes (FlowLineOwner).
    SettleRemarks(node, entry && !(node.linked() || &node == root));
  }
  stack.push_back(&node);
  if (isKey) keys.emplace_back(&node, false);
}

void NodeBuilder::Pop() {
  if (stack.empty()) return;
  if (stack.size() == 1) {
    // The lines before a scalar document are its own, blank ones too.
    if (keepComments && stack.back()->type() != NodeType::Sequence &&
        stack.back()->type() != NodeType::Map) {
      MoveLines(waitingLines, blankLines);
      AddLines(*stack.back(), waitingLines, false);
    }
    root = stack.back();
    stack.pop_back();
    return;
  }

  detail::node& node = *stack.back();
  stack.pop_back();
  detail::node& collection = *stack.back();

  // An entry counts as linked from the moment it is placed, as it would
  // if it were inserted at once; a key with its value.
  if (collection.type() == NodeType::Sequence && !placedFrom.empty()) {
    node.note_link();
    placed.push_back(&node);
  } else if (collection.type() == NodeType::Map && !keys.empty() &&
             !placedFrom.empty()) {
    auto& key = keys.back();
    if (!key.second) {
      key.second = true;
    } else {
      key.first->note_link();
      node.note_link();
      placed.push_back(key.first);
      placed.push_back(&node);
      keys.pop_back();
    }
  } else {
    stack.clear();
  }
}

void NodeBuilder::AdoptPlaced(detail::node& collection) {
  if (placedFrom.empty()) return;
  const std::size_t from = placedFrom.back();
  placedFrom.pop_back();
  const std::size_t count = placed.size() - from;
  if (collection.type() == NodeType::Sequence)
    collection.adopt_entries(placed.data() + from, count);
  else if (collection.type() == NodeType::Map)
    collection.adopt_pairs(placed.data() + from, count / 2, holder);
  placed.resize(from);
}

void NodeBuilder::RegisterAnchor(AnchorId anchor, detail::node& node) {
  if (anchor != NoAnchor) anchors.push_back(&node);
}

}  // namespace YAML
