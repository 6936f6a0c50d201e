// SPDX-License-Identifier: MIT
// EmitterState: everything an Emitter remembers between calls. The
// settings and how far each change reaches, the open collections
// ("groups"), the anchor, tag and comment pending for the next node, the
// count of top-level nodes and the first error. It writes nothing itself.
#ifndef TREELOOM_EMITTER_EMITTER_STATE_H_
#define TREELOOM_EMITTER_EMITTER_STATE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/export.h"

namespace YAML {

template <typename T>
class Setting {
 public:
  explicit Setting(const T& initial) : value(initial) {}
  T get() const { return value; }
  void set(const T& newValue) { value = newValue; }

 private:
  T value;
};

/// An ordered list of change records. A list of local changes holds the
/// values the settings had before each change and restores by undoing them
/// newest first, so that every setting returns to where it was before the
/// first change. A list of global changes holds the new values and restores
/// by re-applying them oldest first, so that the latest value of each
/// setting wins. Destroying a list clears it, which restores it.
class TREELOOM_API SettingChangeList {
 public:
  enum Order { UndoNewestFirst, ReapplyOldestFirst };

  explicit SettingChangeList(Order order_) : order(order_) {}
  SettingChangeList(SettingChangeList&& other) noexcept;
  SettingChangeList& operator=(SettingChangeList&& other) noexcept;
  SettingChangeList(const SettingChangeList&) = delete;
  SettingChangeList& operator=(const SettingChangeList&) = delete;
  ~SettingChangeList();

  /// Records a change of `setting` with the value that restoring stores
  /// back into it: the value before the change in a list of local changes,
  /// the new value in a list of global changes. Records are plain values
  /// held in place, not allocated one by one: a flow collection in a block
  /// document makes two changes, and allocating them was a large part of
  /// writing the collection.
  void push(Setting<EMITTER_MANIP>* setting, EMITTER_MANIP saved) {
    changes.push_back({setting, nullptr, static_cast<unsigned>(saved)});
  }
  void push(Setting<unsigned>* setting, unsigned saved) {
    changes.push_back({nullptr, setting, saved});
  }
  /// Exchanges the records (and orders) of two lists, so that a list that
  /// was cleared lends its room to the next changes.
  void swap(SettingChangeList& other) noexcept {
    std::swap(order, other.order);
    changes.swap(other.changes);
  }
  void restore();
  /// Restores the settings, then forgets the changes.
  void clear() {
    if (changes.empty()) return;
    restore();
    changes.clear();
  }
  bool empty() const { return changes.empty(); }

 private:
  // One record: the setting of one of the two kinds, and the value to set.
  struct Change {
    Setting<EMITTER_MANIP>* manip;
    Setting<unsigned>* number;
    unsigned saved;

    void pop() const {
      if (manip)
        manip->set(static_cast<EMITTER_MANIP>(saved));
      else
        number->set(saved);
    }
  };

  Order order;
  std::vector<Change> changes;
};

/// Setters return true when the value is accepted and change nothing
/// otherwise. Local changes wait in a list until the next scalar undoes
/// them; a collection that starts first takes the waiting list over and
/// undoes it when it ends. Global changes are also recorded, and re-applied
/// after every group end, so that a global change made while an older local
/// change to the same setting was pending is not lost when that local
/// change is undone.
class TREELOOM_API EmitterState {
 public:
  EmitterState();
  EmitterState(const EmitterState&) = delete;
  EmitterState& operator=(const EmitterState&) = delete;
  ~EmitterState();

  // Errors. Once an error is recorded the state stays bad.
  bool good() const { return isGood; }
  std::string GetLastError() const { return lastError; }
  void SetError(const std::string& error);

  // Pending properties of the next node.
  void SetAnchor() { hasAnchor = true; }
  void SetTag() { hasTag = true; }
  void SetNonContent() { hasNonContent = true; }
  /// Both act on the innermost group, and do nothing when none is open.
  void SetLongKey();
  void ForceFlow();

  // Progress.
  void StartedDoc();
  void EndedDoc();
  void StartedNode();
  void StartedScalar() {
    StartedNode();
    ClearModifiedSettings();
  }
  void StartedGroup(GroupType::value type);
  void EndedGroup(GroupType::value type);
  void ClearModifiedSettings() { modifiedSettings.clear(); }

  // The innermost group, or what a new group would be.
  EmitterNodeType::value NextGroupType(GroupType::value type) const;
  /// Flow or Block: inside a flow group always Flow.
  EMITTER_MANIP GetFlowType(GroupType::value type) const;
  EmitterNodeType::value CurGroupNodeType() const {
    return groups.empty() ? EmitterNodeType::NoNode : groups.back()->NodeType();
  }
  GroupType::value CurGroupType() const {
    return groups.empty() ? GroupType::NoGroup : groups.back()->type;
  }
  FlowType::value CurGroupFlowType() const {
    return groups.empty() ? FlowType::Unset : groups.back()->flowType;
  }
  unsigned CurGroupIndent() const {
    return groups.empty() ? 0 : groups.back()->indent;
  }
  /// With no group open, the number of top-level nodes started.
  /// True once the current document has its root node: a further
  /// top-level node must start a new document.
  bool DocHasRoot() const { return docHasRoot; }
  /// A block collection that is a map value starts on the line after its
  /// key, but the line break waits until the collection writes something:
  /// one that stays empty is written in flow style beside the key ("b: []").
  void DeferBreak() { breakDeferred = true; }
  /// Whether a line break waits, which the caller then writes or drops.
  bool TakeDeferredBreak() {
    const bool deferred = breakDeferred;
    breakDeferred = false;
    return deferred;
  }
  /// The output position just after the last literal block scalar.
  void SetLiteralEnd(std::size_t pos) { literalEnd = pos; }
  std::size_t LiteralEnd() const { return literalEnd; }
  std::size_t CurGroupChildCount() const {
    return groups.empty() ? docCount : groups.back()->childCount;
  }
  bool CurGroupLongKey() const {
    return !groups.empty() && groups.back()->longKey;
  }
  /// The indentation column of the group enclosing the innermost one.
  unsigned LastIndent() const {
    if (groups.size() < 2) return 0;
    return curIndent - groups[groups.size() - 2]->indent;
  }
  unsigned CurIndent() const { return curIndent; }
  bool HasAnchor() const { return hasAnchor; }
  bool HasTag() const { return hasTag; }
  bool HasNonContent() const { return hasNonContent; }
  /// An anchor or tag waits for its node.
  bool HasPendingProperty() const { return hasAnchor || hasTag; }
  /// An anchor, tag, comment or line break was written since the last node.
  bool HasAnythingPending() const {
    return hasAnchor || hasTag || hasNonContent;
  }

  // Settings.
  void SetLocalValue(EMITTER_MANIP value);

  bool SetOutputCharset(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetOutputCharset() const { return charset.get(); }
  bool SetStringFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetStringFormat() const { return strFormat.get(); }
  bool SetBoolFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetBoolFormat() const { return boolFormat.get(); }
  bool SetBoolLengthFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetBoolLengthFormat() const { return boolLengthFormat.get(); }
  bool SetBoolCaseFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetBoolCaseFormat() const { return boolCaseFormat.get(); }
  bool SetIntFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetIntFormat() const { return intFormat.get(); }
  /// Sets the sequence style for GroupType::Seq and the map style for any
  /// other group type.
  bool SetFlowType(GroupType::value groupType, EMITTER_MANIP value,
                   FmtScope::value scope);
  EMITTER_MANIP GetSeqFormat() const { return seqFormat.get(); }
  EMITTER_MANIP GetMapFormat() const { return mapFormat.get(); }
  bool SetMapKeyFormat(EMITTER_MANIP value, FmtScope::value scope);
  EMITTER_MANIP GetMapKeyFormat() const { return mapKeyFormat.get(); }
  bool SetIndent(unsigned value, FmtScope::value scope);
  unsigned GetIndent() const { return indent.get(); }
  bool SetPreCommentIndent(unsigned value, FmtScope::value scope);
  unsigned GetPreCommentIndent() const { return preCommentIndent.get(); }
  bool SetPostCommentIndent(unsigned value, FmtScope::value scope);
  unsigned GetPostCommentIndent() const { return postCommentIndent.get(); }
  bool SetFloatPrecision(unsigned value, FmtScope::value scope);
  unsigned GetFloatPrecision() const { return floatPrecision.get(); }
  bool SetDoublePrecision(unsigned value, FmtScope::value scope);
  unsigned GetDoublePrecision() const { return doublePrecision.get(); }

 private:
  template <typename T>
  void _Set(Setting<T>& setting, T value, FmtScope::value scope);

  struct Group {
    Group(GroupType::value type_, SettingChangeList changes)
        : type(type_), modifiedSettings(std::move(changes)) {}

    /// Back to a fresh group's state, for reuse.
    /// Takes the records of `changes`, leaving it this group's old (empty)
    /// list.
    void Reset(GroupType::value type_, SettingChangeList& changes) {
      type = type_;
      flowType = FlowType::Block;
      indent = 0;
      childCount = 0;
      longKey = false;
      modifiedSettings.swap(changes);
    }

    EmitterNodeType::value NodeType() const {
      if (type == GroupType::Seq)
        return flowType == FlowType::Flow ? EmitterNodeType::FlowSeq
                                          : EmitterNodeType::BlockSeq;
      return flowType == FlowType::Flow ? EmitterNodeType::FlowMap
                                        : EmitterNodeType::BlockMap;
    }

    GroupType::value type;
    FlowType::value flowType = FlowType::Block;
    unsigned indent = 0;
    std::size_t childCount = 0;
    bool longKey = false;
    SettingChangeList modifiedSettings;
  };

  bool isGood = true;
  std::string lastError;

  Setting<EMITTER_MANIP> charset{Utf8Charset};
  Setting<EMITTER_MANIP> strFormat{Auto};
  Setting<EMITTER_MANIP> boolFormat{BoolTrueFalse};
  Setting<EMITTER_MANIP> boolLengthFormat{BoolLong};
  Setting<EMITTER_MANIP> boolCaseFormat{BoolLowerCase};
  Setting<EMITTER_MANIP> intFormat{IntDec};
  Setting<unsigned> indent{2};
  Setting<unsigned> preCommentIndent{2};
  Setting<unsigned> postCommentIndent{1};
  Setting<EMITTER_MANIP> seqFormat{Block};
  Setting<EMITTER_MANIP> mapFormat{Block};
  Setting<EMITTER_MANIP> mapKeyFormat{Auto};
  Setting<unsigned> floatPrecision{7};
  Setting<unsigned> doublePrecision{16};

  SettingChangeList modifiedSettings{SettingChangeList::UndoNewestFirst};
  SettingChangeList globalModifiedSettings{
      SettingChangeList::ReapplyOldestFirst};
  // Destroyed before the settings above, which their lists restore.
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<std::unique_ptr<Group>> spareGroups;  // closed, change lists empty
  unsigned curIndent = 0;
  bool hasAnchor = false;
  bool hasTag = false;
  bool hasNonContent = false;
  std::size_t docCount = 0;
  bool docHasRoot = false;
  bool breakDeferred = false;
  std::size_t literalEnd = static_cast<std::size_t>(-1);
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_EMITTER_STATE_H_
