// SPDX-License-Identifier: MIT
// The Emitter object, its settings, documents and collections, and the
// layout step that writes what must come before each node.
#include "treeloom/emitter.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "emitter/emitter_state.h"
#include "error_messages.h"

namespace YAML {

Emitter::Emitter() : state(std::make_unique<EmitterState>()) {}

Emitter::Emitter(std::ostream& stream)
    : state(std::make_unique<EmitterState>()), output(stream) {}

Emitter::~Emitter() = default;

const char* Emitter::c_str() const { return output.str(); }
std::size_t Emitter::size() const { return output.pos(); }
bool Emitter::good() const { return state->good(); }
std::string Emitter::GetLastError() const { return state->GetLastError(); }

bool Emitter::SetOutputCharset(EMITTER_MANIP value) {
  return state->SetOutputCharset(value, FmtScope::Global);
}

bool Emitter::SetStringFormat(EMITTER_MANIP value) {
  return state->SetStringFormat(value, FmtScope::Global);
}

bool Emitter::SetBoolFormat(EMITTER_MANIP value) {
  bool ok = false;
  if (state->SetBoolFormat(value, FmtScope::Global)) ok = true;
  if (state->SetBoolCaseFormat(value, FmtScope::Global)) ok = true;
  if (state->SetBoolLengthFormat(value, FmtScope::Global)) ok = true;
  return ok;
}

bool Emitter::SetIntBase(EMITTER_MANIP value) {
  return state->SetIntFormat(value, FmtScope::Global);
}

bool Emitter::SetSeqFormat(EMITTER_MANIP value) {
  return state->SetFlowType(GroupType::Seq, value, FmtScope::Global);
}

bool Emitter::SetMapFormat(EMITTER_MANIP value) {
  bool ok = false;
  if (state->SetFlowType(GroupType::Map, value, FmtScope::Global)) ok = true;
  if (state->SetMapKeyFormat(value, FmtScope::Global)) ok = true;
  return ok;
}

bool Emitter::SetIndent(unsigned n) {
  return state->SetIndent(n, FmtScope::Global);
}

bool Emitter::SetPreCommentIndent(unsigned n) {
  return state->SetPreCommentIndent(n, FmtScope::Global);
}

bool Emitter::SetPostCommentIndent(unsigned n) {
  return state->SetPostCommentIndent(n, FmtScope::Global);
}

bool Emitter::SetFloatPrecision(unsigned n) {
  return state->SetFloatPrecision(n, FmtScope::Global);
}

bool Emitter::SetDoublePrecision(unsigned n) {
  return state->SetDoublePrecision(n, FmtScope::Global);
}

Emitter& Emitter::SetLocalValue(EMITTER_MANIP value) {
  if (!good()) return *this;
  switch (value) {
    case KindTag:
      EmitKindTag();
      break;
    case Newline:
      EmitNewline();
      break;
    case BeginDoc:
      EmitBeginDoc();
      break;
    case EndDoc:
      EmitEndDoc();
      break;
    case BeginSeq:
      EmitBeginSeq();
      break;
    case EndSeq:
      EmitEndSeq();
      break;
    case BeginMap:
      EmitBeginMap();
      break;
    case EndMap:
      EmitEndMap();
      break;
    // Keys and values are told apart by counting.
    case Key:
    case Value:
      break;
    default:
      state->SetLocalValue(value);
      break;
  }
  return *this;
}

Emitter& Emitter::SetLocalIndent(const _Indent& indent) {
  state->SetIndent(indent.indent, FmtScope::Local);
  return *this;
}

Emitter& Emitter::SetLocalPrecision(const _Precision& precision) {
  if (precision.floatPrecision >= 0)
    state->SetFloatPrecision(static_cast<unsigned>(precision.floatPrecision),
                             FmtScope::Local);
  if (precision.doublePrecision >= 0)
    state->SetDoublePrecision(static_cast<unsigned>(precision.doublePrecision),
                              FmtScope::Local);
  return *this;
}

void Emitter::EmitBeginDoc() {
  if (!good()) return;
  if (state->CurGroupType() != GroupType::NoGroup ||
      state->HasPendingProperty()) {
    state->SetError(ErrorMsg::UnexpectedBeginDoc);
    return;
  }
  if (output.col() > 0) output.write("\n", 1);
  output.write("---\n", 4);
  state->StartedDoc();
}

void Emitter::EmitEndDoc() {
  if (!good()) return;
  if (state->CurGroupType() != GroupType::NoGroup ||
      state->HasPendingProperty()) {
    state->SetError(ErrorMsg::UnexpectedBeginDoc);
    return;
  }
  if (output.col() > 0) output.write("\n", 1);
  output.write("...\n", 4);
  // A node after "..." begins the next document without a "---".
  state->EndedDoc();
}

void Emitter::EmitBeginSeq() {
  if (!good()) return;
  PrepareNode(state->NextGroupType(GroupType::Seq));
  state->StartedGroup(GroupType::Seq);
}

void Emitter::EmitBeginMap() {
  if (!good()) return;
  PrepareNode(state->NextGroupType(GroupType::Map));
  state->StartedGroup(GroupType::Map);
}

void Emitter::EmitEndSeq() { EmitEndGroup(GroupType::Seq); }

void Emitter::EmitEndMap() { EmitEndGroup(GroupType::Map); }

void Emitter::EmitEndGroup(GroupType::value type) {
  if (!good()) return;
  const bool seq = type == GroupType::Seq;
  // An anchor or tag waits for its node: ending the collection first would
  // leave it on nothing, or glued to the brackets of an empty collection
  // ("? &a{}").
  // Likewise a key waits for its value: a simple key without its ":"
  // would not read back.
  const bool keyWithoutValue = !seq &&
                               state->CurGroupType() == GroupType::Map &&
                               state->CurGroupChildCount() % 2 == 1;
  if (state->HasPendingProperty() || keyWithoutValue) {
    state->SetError(seq ? ErrorMsg::UnexpectedEndSeq
                        : ErrorMsg::UnexpectedEndMap);
    return;
  }
  const bool empty = state->CurGroupChildCount() == 0;
  // An empty collection can only be written in flow style. One that was
  // block until now was prepared for entries on lines of their own, and
  // goes where they would have gone; one that was flow from the start
  // stands where its start was prepared.
  bool pad = true;
  // A comment or line break in an empty flow collection has written its
  // opening bracket already.
  bool opened = false;
  // A block collection that waits for its line break has written nothing:
  // empty, it stands beside its key, after a space.
  bool besideKey = false;
  if (state->TakeDeferredBreak()) {
    besideKey = !output.comment() && output.col() > 0;
    if (!besideKey && output.comment()) output.write("\n", 1);
  }
  if (empty) {
    const bool flowFromStart = state->CurGroupFlowType() == FlowType::Flow;
    opened = flowFromStart && state->HasNonContent();
    pad = !flowFromStart || opened;
    state->ForceFlow();
  }
  if (state->CurGroupFlowType() == FlowType::Flow) {
    if (output.comment()) {
      output.write("\n", 1);
      pad = true;
    }
    if (besideKey)
      output.write(" ", 1);
    else if (pad)
      PadTo(state->CurIndent());
    if (empty && !opened) output.write(seq ? "[" : "{", 1);
    output.write(seq ? "]" : "}", 1);
  }
  state->EndedGroup(type);
}

void Emitter::EmitNewline() {
  if (!good()) return;
  PrepareNode(EmitterNodeType::NoNode);
  output.write("\n", 1);
  state->SetNonContent();
}

void Emitter::StartedScalar() { state->StartedScalar(); }

void Emitter::PadTo(std::size_t column) {
  static constexpr char Spaces[] = "                                ";
  while (output.col() < column)
    output.write(Spaces,
                 std::min(column - output.col(), sizeof Spaces - 1));
}

void Emitter::SpaceOrIndentTo(bool requireSpace, unsigned indent) {
  if (output.comment()) output.write("\n", 1);
  if (output.col() > 0 && requireSpace) output.write(" ", 1);
  PadTo(indent);
}

namespace {

// Scalars, properties and flow collections start on the current line after
// whatever indicator precedes them; block collections start on lines of
// their own.
bool IsInline(EmitterNodeType::value child) {
  return child == EmitterNodeType::Property ||
         child == EmitterNodeType::Scalar ||
         child == EmitterNodeType::FlowSeq || child == EmitterNodeType::FlowMap;
}

// A block collection can only be a long key. A flow collection could be a
// simple one, but readers look at most 1024 characters ahead for the ":"
// of a simple key, and a collection has no length known in advance. And an
// anchor or tag may stand before either, so once one is written in a key's
// place the key is long whatever follows.
bool MustBeLongKey(EmitterNodeType::value child) {
  return child != EmitterNodeType::NoNode && child != EmitterNodeType::Scalar;
}

}  // namespace

void Emitter::PrepareNode(EmitterNodeType::value child) {
  // The collection that deferred its line break writes something first.
  if (state->TakeDeferredBreak()) output.write("\n", 1);
  switch (state->CurGroupNodeType()) {
    case EmitterNodeType::FlowSeq:
      FlowSeqPrepareNode(child);
      break;
    case EmitterNodeType::BlockSeq:
      BlockSeqPrepareNode(child);
      break;
    case EmitterNodeType::FlowMap:
      FlowMapPrepareNode(child);
      break;
    case EmitterNodeType::BlockMap:
      BlockMapPrepareNode(child);
      break;
    default:
      PrepareTopNode(child);
      break;
  }
}

void Emitter::PrepareTopNode(EmitterNodeType::value child) {
  if (child == EmitterNodeType::NoNode) return;
  // A further top-level node starts a new document, unless its anchor or
  // tag has started it already: the "---" then stands before them, and a
  // second one would be refused because a property is pending. (The column
  // does not tell: a line break or comment after the root leaves it at 0.)
  if (state->DocHasRoot() && !state->HasPendingProperty()) EmitBeginDoc();
  if (IsInline(child))
    SpaceOrIndentTo(state->HasPendingProperty(), 0);
  else if (state->HasAnythingPending())
    output.write("\n", 1);
}

// A line that continues a flow collection, after a line break or comment in
// it, starts at the collection's own indentation, which is deeper than the
// block collection around it: a reader takes a line indented less for the
// end of the flow collection's parent. Text on the current line is never
// padded.
void Emitter::StartFlowLine() {
  if (output.comment()) output.write("\n", 1);
  if (output.col() == 0) PadTo(state->CurIndent());
}

void Emitter::FlowSpaceOrIndent(bool requireSpace) {
  if (output.comment()) output.write("\n", 1);
  if (output.col() == 0)
    PadTo(state->CurIndent());
  else if (requireSpace)
    output.write(" ", 1);
}

void Emitter::FlowSeqPrepareNode(EmitterNodeType::value child) {
  const bool hasChildren = state->CurGroupChildCount() > 0;
  // A comment or line break goes after the separator of the entry that
  // follows it, which then writes no separator of its own.
  if (!state->HasAnythingPending()) {
    StartFlowLine();
    output.write(hasChildren ? "," : "[", 1);
  }
  if (IsInline(child))
    FlowSpaceOrIndent(state->HasPendingProperty() || hasChildren);
}

void Emitter::BlockSeqPrepareNode(EmitterNodeType::value child) {
  if (child == EmitterNodeType::NoNode) return;
  const unsigned curIndent = state->CurIndent();
  const unsigned groupIndent = state->CurGroupIndent();
  if (!state->HasPendingProperty()) {
    if (state->CurGroupChildCount() > 0 || output.comment())
      output.write("\n", 1);
    PadTo(curIndent);
    output.write("-", 1);
  }
  if (IsInline(child)) {
    SpaceOrIndentTo(state->HasPendingProperty(), curIndent + groupIndent);
  } else if (child == EmitterNodeType::BlockSeq) {
    output.write("\n", 1);
  } else if (state->HasPendingProperty() || output.comment()) {
    // Otherwise a map's first key follows the "-" on the same line.
    output.write("\n", 1);
  }
}

void Emitter::FlowMapPrepareNode(EmitterNodeType::value child) {
  if (state->CurGroupChildCount() % 2 == 1) {
    if (state->CurGroupLongKey())
      FlowMapPrepareLongKeyValue(child);
    else
      FlowMapPrepareSimpleKeyValue(child);
    return;
  }
  const bool wasLongKey = state->CurGroupLongKey();
  // A line break or comment before a key writes the separator of a simple
  // key: whether the key is long is settled when it comes, and a "?" written
  // now would stand for a null key if the map ended here instead.
  if (child == EmitterNodeType::NoNode && !wasLongKey) {
    FlowMapPrepareSimpleKey(child);
    return;
  }
  if (state->GetMapKeyFormat() == LongKey || MustBeLongKey(child))
    state->SetLongKey();
  // A line break or comment before the key wrote the separator of a simple
  // key; a key that turns out long (an anchor or tag on it) still needs
  // its "?", or its properties and text would stand on different lines.
  if (!wasLongKey && state->CurGroupLongKey() && state->HasNonContent() &&
      !state->HasPendingProperty()) {
    StartFlowLine();
    output.write("?", 1);
  }
  if (state->CurGroupLongKey())
    FlowMapPrepareLongKey(child);
  else
    FlowMapPrepareSimpleKey(child);
}

void Emitter::FlowMapPrepareSimpleKey(EmitterNodeType::value child) {
  const bool hasChildren = state->CurGroupChildCount() > 0;
  if (!state->HasAnythingPending()) {
    StartFlowLine();
    output.write(hasChildren ? "," : "{", 1);
  }
  if (IsInline(child))
    FlowSpaceOrIndent(state->HasPendingProperty() || hasChildren);
}

void Emitter::FlowMapPrepareLongKey(EmitterNodeType::value child) {
  if (!state->HasAnythingPending()) {
    StartFlowLine();
    if (state->CurGroupChildCount() > 0)
      output.write(", ?", 3);
    else
      output.write("{ ?", 3);
  }
  if (IsInline(child)) FlowSpaceOrIndent(true);
}

void Emitter::FlowMapPrepareSimpleKeyValue(EmitterNodeType::value child) {
  if (!state->HasAnythingPending()) {
    StartFlowLine();
    output.write(":", 1);
  }
  if (IsInline(child)) FlowSpaceOrIndent(true);
}

void Emitter::FlowMapPrepareLongKeyValue(EmitterNodeType::value child) {
  FlowMapPrepareSimpleKeyValue(child);
}

void Emitter::BlockMapPrepareNode(EmitterNodeType::value child) {
  if (state->CurGroupChildCount() % 2 == 1) {
    if (state->CurGroupLongKey())
      BlockMapPrepareLongKeyValue(child);
    else
      BlockMapPrepareSimpleKeyValue(child);
    return;
  }
  if (state->GetMapKeyFormat() == LongKey || MustBeLongKey(child))
    state->SetLongKey();
  if (state->CurGroupLongKey())
    BlockMapPrepareLongKey(child);
  else
    BlockMapPrepareSimpleKey(child);
}

void Emitter::BlockMapPrepareSimpleKey(EmitterNodeType::value child) {
  if (child == EmitterNodeType::NoNode) return;
  if (!state->HasPendingProperty() && state->CurGroupChildCount() > 0 &&
      !state->HasNonContent())
    output.write("\n", 1);
  if (IsInline(child))
    SpaceOrIndentTo(state->HasPendingProperty(), state->CurIndent());
}

void Emitter::BlockMapPrepareSimpleKeyValue(EmitterNodeType::value child) {
  // Written for a comment too, so that a comment between a key and its
  // value follows the ":".
  if (!state->HasAnythingPending()) output.write(":", 1);
  if (IsInline(child))
    SpaceOrIndentTo(true, state->CurIndent() + state->CurGroupIndent());
  else if (child != EmitterNodeType::NoNode)
    state->DeferBreak();
}

void Emitter::BlockMapPrepareLongKey(EmitterNodeType::value child) {
  if (child == EmitterNodeType::NoNode) return;
  const unsigned curIndent = state->CurIndent();
  if (!state->HasPendingProperty()) {
    if (state->CurGroupChildCount() > 0) output.write("\n", 1);
    if (output.comment()) output.write("\n", 1);
    PadTo(curIndent);
    output.write("?", 1);
  }
  if (IsInline(child))
    SpaceOrIndentTo(true, curIndent + 1);
  else if (state->HasPendingProperty())
    output.write("\n", 1);  // the collection starts below its properties
}

void Emitter::BlockMapPrepareLongKeyValue(EmitterNodeType::value child) {
  if (child == EmitterNodeType::NoNode) return;
  const unsigned curIndent = state->CurIndent();
  if (!state->HasPendingProperty()) {
    output.write("\n", 1);
    PadTo(curIndent);
    output.write(":", 1);
  }
  if (!IsInline(child) && state->HasPendingProperty())
    output.write("\n", 1);  // the collection starts below its properties
  else
    SpaceOrIndentTo(true, curIndent + 1);
}

}  // namespace YAML
