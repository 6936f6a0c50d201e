// SPDX-License-Identifier: MIT
// The emitter's settings, open groups, pending properties and error.
#include "emitter/emitter_state.h"

#include <memory>
#include <string>
#include <utility>

#include "error_messages.h"

namespace YAML {

// Holds the emitter's formatting settings and its stack of open collections, and keeps the two in
// step. A setter checks its value, then _Set records the change in a list and stores it. Waiting
// local changes pass to the next collection in StartedGroup and are undone when EndedGroup closes
// it. StartedNode counts children, and from that count the layout code tells map keys from values.
// Emitter asks for the kind and indentation of a node first, writes, and only then reports the
// node as started.
SettingChangeList::SettingChangeList(SettingChangeList&& other) noexcept
    : order(other.order), changes(std::move(other.changes)) {
  other.changes.clear();
}

SettingChangeList& SettingChangeList::operator=(
    SettingChangeList&& other) noexcept {
  // Self-assignment must do nothing, because clear() would undo and forget the list's own records.
  if (this != &other) {
    // The changes held so far are undone before their records are overwritten; afterwards nothing
    // could undo them.
    clear();
    order = other.order;
    changes = std::move(other.changes);
    // Leaves the source empty, so that its destructor does not restore the same settings a second
    // time.
    other.changes.clear();
  }
  return *this;
}

SettingChangeList::~SettingChangeList() { clear(); }

// The records stay in place, which lets EndedGroup replay the global list at each group end. Order
// matters when one setting changed twice: from indent 2, local changes to 4 and then 6 save 2 and
// 4, and undoing newest first gives 4, then 2.
void SettingChangeList::restore() {
  if (order == UndoNewestFirst) {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) it->pop();
  } else {
    for (const Change& change : changes) change.pop();
  }
}

EmitterState::EmitterState() = default;
EmitterState::~EmitterState() = default;

void EmitterState::SetError(const std::string& error) {
  isGood = false;
  lastError = error;
}

// The mark outlives the key itself, so its value is also laid out in the long form; StartedNode
// drops it once the value is counted.
void EmitterState::SetLongKey() {
  if (!groups.empty()) groups.back()->longKey = true;
}

// Overrides the style for this one group and leaves the settings alone. EmitEndGroup needs it to
// close an empty block collection with brackets.
void EmitterState::ForceFlow() {
  if (!groups.empty()) groups.back()->flowType = FlowType::Flow;
}

// With docHasRoot false, the next top-level node does not write a "---" of its own. docCount is
// kept, since it counts top-level nodes.
void EmitterState::StartedDoc() {
  docHasRoot = false;
  hasAnchor = false;
  hasTag = false;
  hasNonContent = false;
}

void EmitterState::EndedDoc() { StartedDoc(); }

void EmitterState::StartedNode() {
  if (groups.empty()) {
    ++docCount;
    docHasRoot = true;
  } else {
    Group& group = *groups.back();
    ++group.childCount;
    // An even count means a map value has begun: its key is finished.
    if (group.childCount % 2 == 0) group.longKey = false;
  }
  hasAnchor = false;
  hasTag = false;
  hasNonContent = false;
}

void EmitterState::StartedGroup(GroupType::value type) {
  // Must run before the push, so that the collection counts as a child of the group around it.
  StartedNode();
  // Adds the enclosing group's indent, not the new one's: with indent 2, three nested groups stand
  // at columns 0, 2 and 4.
  if (!groups.empty()) curIndent += groups.back()->indent;
  // The local changes made just before the collection last until it ends.
  std::unique_ptr<Group> group;
  if (spareGroups.empty()) {
    group = std::make_unique<Group>(type, std::move(modifiedSettings));
  } else {
    // Closed groups are kept for reuse: a document opens and closes one
    // per collection, and allocating each cost more than filling it in.
    group = std::move(spareGroups.back());
    spareGroups.pop_back();
    // The spare's list was cleared when it closed, so the swap leaves modifiedSettings empty for
    // changes made inside the group.
    group->Reset(type, modifiedSettings);
  }
  // Read before the push, while the innermost group is still the enclosing one and the local
  // changes are in force.
  group->flowType =
      GetFlowType(type) == Block ? FlowType::Block : FlowType::Flow;
  group->indent = indent.get();
  groups.push_back(std::move(group));
}

void EmitterState::EndedGroup(GroupType::value type) {
  if (groups.empty()) {
    SetError(type == GroupType::Seq ? ErrorMsg::UnexpectedEndSeq
                                    : ErrorMsg::UnexpectedEndMap);
    return;
  }
  // On a type mismatch the group is destroyed on return, and its list undoes its local changes.
  std::unique_ptr<Group> group = std::move(groups.back());
  groups.pop_back();
  if (group->type != type) {
    SetError(ErrorMsg::UnmatchedGroupTag);
    return;
  }
  // A line break or comment written last inside the group belongs to it:
  // the next entry of the enclosing flow collection still needs its ",".
  hasNonContent = false;
  // Restores the settings changed just before the group opened.
  group->modifiedSettings.clear();
  spareGroups.push_back(std::move(group));
  // The enclosing group is on top again, so this subtracts exactly what StartedGroup added.
  if (!groups.empty()) curIndent -= groups.back()->indent;
  // Must follow the group's own undo: with indent 2, a local 4 before the group and a global 6
  // inside it, the undo gives 2 and this sets 6.
  globalModifiedSettings.restore();
  modifiedSettings.clear();
}

EmitterNodeType::value EmitterState::NextGroupType(
    GroupType::value type) const {
  const bool flow = GetFlowType(type) == Flow;
  if (type == GroupType::Seq)
    return flow ? EmitterNodeType::FlowSeq : EmitterNodeType::BlockSeq;
  return flow ? EmitterNodeType::FlowMap : EmitterNodeType::BlockMap;
}

EMITTER_MANIP EmitterState::GetFlowType(GroupType::value type) const {
  // A block collection cannot stand inside a flow one.
  if (CurGroupFlowType() == FlowType::Flow) return Flow;
  return type == GroupType::Seq ? seqFormat.get() : mapFormat.get();
}

// Each setter ignores values that are not its own, so the value can be offered to them all. Some
// fit two: Flow and Block set both collection styles, Auto both the string and the key format.
void EmitterState::SetLocalValue(EMITTER_MANIP value) {
  SetOutputCharset(value, FmtScope::Local);
  SetStringFormat(value, FmtScope::Local);
  SetBoolFormat(value, FmtScope::Local);
  SetBoolCaseFormat(value, FmtScope::Local);
  SetBoolLengthFormat(value, FmtScope::Local);
  SetIntFormat(value, FmtScope::Local);
  SetFlowType(GroupType::Seq, value, FmtScope::Local);
  SetFlowType(GroupType::Map, value, FmtScope::Local);
  SetMapKeyFormat(value, FmtScope::Local);
}

template <typename T>
void EmitterState::_Set(Setting<T>& setting, T value, FmtScope::value scope) {
  switch (scope) {
    case FmtScope::Local:
      // Recorded before the store, while get() still returns the old value.
      modifiedSettings.push(&setting, setting.get());
      setting.set(value);
      break;
    case FmtScope::Global:
      globalModifiedSettings.push(&setting, value);
      setting.set(value);
      break;
  }
}

bool EmitterState::SetOutputCharset(EMITTER_MANIP value,
                                    FmtScope::value scope) {
  if (value != Utf8Charset && value != AsciiCharset) return false;
  _Set(charset, value, scope);
  return true;
}

bool EmitterState::SetStringFormat(EMITTER_MANIP value, FmtScope::value scope) {
  if (value != Auto && value != SingleQuoted && value != DoubleQuoted &&
      value != Literal)
    return false;
  _Set(strFormat, value, scope);
  return true;
}

bool EmitterState::SetBoolFormat(EMITTER_MANIP value, FmtScope::value scope) {
  if (value != BoolYesNo && value != BoolTrueFalse && value != BoolOnOff)
    return false;
  _Set(boolFormat, value, scope);
  return true;
}

bool EmitterState::SetBoolLengthFormat(EMITTER_MANIP value,
                                       FmtScope::value scope) {
  if (value != BoolLong && value != BoolShort) return false;
  _Set(boolLengthFormat, value, scope);
  return true;
}

bool EmitterState::SetBoolCaseFormat(EMITTER_MANIP value,
                                     FmtScope::value scope) {
  if (value != BoolUpperCase && value != BoolLowerCase &&
      value != BoolCamelCase)
    return false;
  _Set(boolCaseFormat, value, scope);
  return true;
}

bool EmitterState::SetIntFormat(EMITTER_MANIP value, FmtScope::value scope) {
  if (value != IntDec && value != IntHex && value != IntOct) return false;
  _Set(intFormat, value, scope);
  return true;
}

bool EmitterState::SetFlowType(GroupType::value groupType, EMITTER_MANIP value,
                               FmtScope::value scope) {
  if (value != Flow && value != Block) return false;
  _Set(groupType == GroupType::Seq ? seqFormat : mapFormat, value, scope);
  return true;
}

bool EmitterState::SetMapKeyFormat(EMITTER_MANIP value, FmtScope::value scope) {
  if (value != Auto && value != LongKey) return false;
  _Set(mapKeyFormat, value, scope);
  return true;
}

bool EmitterState::SetIndent(unsigned value, FmtScope::value scope) {
  // With 1, the first key of a map in a top-level sequence would be padded only to column 1, where
  // the "-" ends, giving "-key"; 2 leaves room for the space.
  if (value < 2) return false;
  _Set(indent, value, scope);
  return true;
}

bool EmitterState::SetPreCommentIndent(unsigned value, FmtScope::value scope) {
  if (value < 1) return false;
  _Set(preCommentIndent, value, scope);
  return true;
}

bool EmitterState::SetPostCommentIndent(unsigned value, FmtScope::value scope) {
  if (value < 1) return false;
  _Set(postCommentIndent, value, scope);
  return true;
}

// Zero is accepted, and the cap equals the initial value. SetLocalPrecision filters out negative
// numbers before its cast to unsigned.
bool EmitterState::SetFloatPrecision(unsigned value, FmtScope::value scope) {
  if (value > 7) return false;
  _Set(floatPrecision, value, scope);
  return true;
}

bool EmitterState::SetDoublePrecision(unsigned value, FmtScope::value scope) {
  if (value > 16) return false;
  _Set(doublePrecision, value, scope);
  return true;
}

}  // namespace YAML
