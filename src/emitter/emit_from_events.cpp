// SPDX-License-Identifier: MIT
// Parse events written as Emitter calls.
#include "treeloom/emit_from_events.h"

#include <string>

#include "emitter/emitter_state.h"
#include "emitter/tag_forms.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/null.h"

namespace YAML {

namespace {

std::string AnchorName(AnchorId anchor) { return std::to_string(anchor); }

}  // namespace

EmitFromEvents::EmitFromEvents(Emitter& emitter_) : emitter(emitter_) {}

EmitFromEvents::~EmitFromEvents() = default;

void EmitFromEvents::OnDocumentStart(const Mark&) {}

void EmitFromEvents::OnDocumentEnd() {}

void EmitFromEvents::OnNull(const Mark&, AnchorId anchor) {
  BeginNode();
  EmitProps("", anchor);
  emitter.Write(Null);
}

void EmitFromEvents::OnAlias(const Mark&, AnchorId anchor) {
  BeginNode();
  emitter.Write(Alias(AnchorName(anchor)));
}

void EmitFromEvents::OnScalar(const Mark&, const std::string& tag,
                              AnchorId anchor, const std::string& value) {
  BeginNode();
  EmitProps(tag, anchor);
  // The tag "!" is not written, so a text that would read as a number, a
  // boolean or a null without quotes must keep them.
  const bool quotedString = tag.size() == 1 && tag[0] == '!';
  emitter.WriteString(value, quotedString);
}

void EmitFromEvents::OnSequenceStart(const Mark&, const std::string& tag,
                                     AnchorId anchor,
                                     EmitterStyle::value style) {
  BeginNode();
  EmitProps(tag, anchor);
  EmitStyle(style);
  emitter.SetLocalValue(BeginSeq);
  stateStack.push(State::SequenceEntry);
}

void EmitFromEvents::OnSequenceEnd() {
  emitter.SetLocalValue(EndSeq);
  PopState();
}

void EmitFromEvents::OnMapStart(const Mark&, const std::string& tag,
                                AnchorId anchor, EmitterStyle::value style) {
  BeginNode();
  EmitProps(tag, anchor);
  EmitStyle(style);
  emitter.SetLocalValue(BeginMap);
  stateStack.push(State::MapKey);
}

void EmitFromEvents::OnMapEnd() {
  emitter.SetLocalValue(EndMap);
  PopState();
}

void EmitFromEvents::BeginNode() {
  if (stateStack.empty()) return;
  switch (stateStack.top()) {
    case State::SequenceEntry:
      break;
    case State::MapKey:
      emitter.SetLocalValue(Key);
      stateStack.top() = State::MapValue;
      break;
    case State::MapValue:
      emitter.SetLocalValue(Value);
      stateStack.top() = State::MapKey;
      break;
  }
}

void EmitFromEvents::EmitProps(const std::string& tag, AnchorId anchor) {
  // The non-specific tags "?" and "!" are what a reader gives an untagged
  // node, so they are not written.
  const bool nonSpecific =
      tag.size() == 1 && (tag[0] == '?' || tag[0] == '!');
  if (!tag.empty() && !nonSpecific) emitter.Write(Utils::ShortestTagForm(tag));
  if (anchor != NoAnchor) emitter.Write(Anchor(AnchorName(anchor)));
}

void EmitFromEvents::EmitStyle(EmitterStyle::value style) {
  const bool insideFlow = !flowStack.empty() && flowStack.back();
  flowStack.push_back(insideFlow || style == EmitterStyle::Flow);
  // Inside a flow collection everything is flow: a local setting would only
  // be made and undone.
  if (insideFlow) return;
  // A local setting to the formats already in force would only be made and
  // undone (global changes are reapplied when a collection ends anyway).
  const EmitterState& settings = *emitter.state;
  const EMITTER_MANIP wanted = style == EmitterStyle::Flow ? Flow : Block;
  if (style != EmitterStyle::Default && settings.GetSeqFormat() == wanted &&
      settings.GetMapFormat() == wanted)
    return;
  switch (style) {
    case EmitterStyle::Block:
      emitter.SetLocalValue(Block);
      break;
    case EmitterStyle::Flow:
      emitter.SetLocalValue(Flow);
      break;
    case EmitterStyle::Default:
      break;
  }
}

void EmitFromEvents::PopState() {
  if (!stateStack.empty()) stateStack.pop();
  if (!flowStack.empty()) flowStack.pop_back();
}

}  // namespace YAML
