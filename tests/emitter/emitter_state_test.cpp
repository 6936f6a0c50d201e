// SPDX-License-Identifier: MIT
// The emitter's state: which values each setting accepts, how far local and
// global changes reach, group bookkeeping and the recorded errors.
#include "emitter/emitter_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"

namespace {

using YAML::EmitterState;
using YAML::FmtScope;
using YAML::GroupType;

// These values are what the later tests expect to see again once a change has been undone. The
// group queries can be asked with no group open and then give neutral answers: NoGroup, Unset,
// NoNode and zero.
TEST(EmitterState, Defaults) {
  const EmitterState state;
  EXPECT_TRUE(state.good());
  EXPECT_EQ(state.GetLastError(), "");
  EXPECT_EQ(state.GetOutputCharset(), YAML::Utf8Charset);
  EXPECT_EQ(state.GetStringFormat(), YAML::Auto);
  EXPECT_EQ(state.GetBoolFormat(), YAML::BoolTrueFalse);
  EXPECT_EQ(state.GetBoolCaseFormat(), YAML::BoolLowerCase);
  EXPECT_EQ(state.GetBoolLengthFormat(), YAML::BoolLong);
  EXPECT_EQ(state.GetIntFormat(), YAML::IntDec);
  EXPECT_EQ(state.GetIndent(), 2u);
  EXPECT_EQ(state.GetPreCommentIndent(), 2u);
  EXPECT_EQ(state.GetPostCommentIndent(), 1u);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  EXPECT_EQ(state.GetMapFormat(), YAML::Block);
  EXPECT_EQ(state.GetMapKeyFormat(), YAML::Auto);
  // Both precisions start at the highest value their setters accept, as the range test below
  // shows.
  EXPECT_EQ(state.GetFloatPrecision(), 7u);
  EXPECT_EQ(state.GetDoublePrecision(), 16u);
  EXPECT_EQ(state.CurGroupType(), GroupType::NoGroup);
  EXPECT_EQ(state.CurGroupFlowType(), YAML::FlowType::Unset);
  EXPECT_EQ(state.CurGroupNodeType(), YAML::EmitterNodeType::NoNode);
  EXPECT_EQ(state.CurGroupChildCount(), 0u);
  EXPECT_EQ(state.CurIndent(), 0u);
  EXPECT_FALSE(state.HasAnythingPending());
}

// Every manipulator value is offered to every setting; exactly the listed
// ones are accepted, and a refused value leaves the setting as it was.
TEST(EmitterState, SettersAcceptExactlyTheirValues) {
  using Setter = std::function<bool(EmitterState&, YAML::EMITTER_MANIP)>;
  using Getter = std::function<YAML::EMITTER_MANIP(const EmitterState&)>;
  // The setter and getter of a row must belong to the same setting, since the getter is what
  // proves that an accepted value arrived and a refused one did not.
  struct Case {
    const char* name;
    Setter set;
    Getter get;
    std::vector<YAML::EMITTER_MANIP> accepted;
  };
  // Global scope makes a value stay until another one replaces it, so no node has to be started to
  // observe it. The lambdas hold this constant by reference and run before the test returns.
  const FmtScope::value g = FmtScope::Global;
  const Case cases[] = {
      {"charset",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetOutputCharset(v, g);
       },
       [](const EmitterState& s) { return s.GetOutputCharset(); },
       {YAML::Utf8Charset, YAML::AsciiCharset}},
      {"string format",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetStringFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetStringFormat(); },
       {YAML::Auto, YAML::SingleQuoted, YAML::DoubleQuoted, YAML::Literal}},
      {"bool words",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetBoolFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetBoolFormat(); },
       {YAML::BoolYesNo, YAML::BoolTrueFalse, YAML::BoolOnOff}},
      {"bool case",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetBoolCaseFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetBoolCaseFormat(); },
       {YAML::BoolUpperCase, YAML::BoolLowerCase, YAML::BoolCamelCase}},
      {"bool length",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetBoolLengthFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetBoolLengthFormat(); },
       {YAML::BoolLong, YAML::BoolShort}},
      {"int base",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetIntFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetIntFormat(); },
       {YAML::IntDec, YAML::IntHex, YAML::IntOct}},
      {"sequence style",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetFlowType(GroupType::Seq, v, g);
       },
       [](const EmitterState& s) { return s.GetSeqFormat(); },
       {YAML::Flow, YAML::Block}},
      {"map style",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetFlowType(GroupType::Map, v, g);
       },
       [](const EmitterState& s) { return s.GetMapFormat(); },
       {YAML::Flow, YAML::Block}},
      {"key format",
       [&](EmitterState& s, YAML::EMITTER_MANIP v) {
         return s.SetMapKeyFormat(v, g);
       },
       [](const EmitterState& s) { return s.GetMapKeyFormat(); },
       {YAML::Auto, YAML::LongKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop takes Auto and LongKey as the two ends of the enumeration. A manipulator declared
    // outside them would not be tried, so the bounds must follow if the enumeration grows at
    // either end.
    for (int v = YAML::Auto; v <= YAML::LongKey; ++v) {
      SCOPED_TRACE(v);
      const auto value = static_cast<YAML::EMITTER_MANIP>(v);
      const bool accepted = std::find(c.accepted.begin(), c.accepted.end(),
                                      value) != c.accepted.end();
      // A new state for each value means that a refusal is measured against the default, not
      // against what an earlier value left behind.
      EmitterState state;
      const YAML::EMITTER_MANIP before = c.get(state);
      EXPECT_EQ(c.set(state, value), accepted);
      EXPECT_EQ(c.get(state), accepted ? value : before);
    }
  }
}

// Both bounds are inclusive. An indent of 1 is refused and 2 accepted, comment indents start at 1,
// and the precisions accept 0.
TEST(EmitterState, NumberSettingsAcceptTheirRange) {
  using Setter = std::function<bool(EmitterState&, unsigned)>;
  using Getter = std::function<unsigned(const EmitterState&)>;
  struct Case {
    const char* name;
    Setter set;
    Getter get;
    unsigned lowest;
    unsigned highest;
  };
  const FmtScope::value g = FmtScope::Global;
  // Stands for "no upper limit" in the rows below.
  const unsigned none = ~0u;
  const Case cases[] = {
      {"indent", [&](EmitterState& s, unsigned v) { return s.SetIndent(v, g); },
       [](const EmitterState& s) { return s.GetIndent(); }, 2, none},
      {"pre-comment indent",
       [&](EmitterState& s, unsigned v) { return s.SetPreCommentIndent(v, g); },
       [](const EmitterState& s) { return s.GetPreCommentIndent(); }, 1, none},
      {"post-comment indent",
       [&](EmitterState& s, unsigned v) {
         return s.SetPostCommentIndent(v, g);
       },
       [](const EmitterState& s) { return s.GetPostCommentIndent(); }, 1, none},
      {"float precision",
       [&](EmitterState& s, unsigned v) { return s.SetFloatPrecision(v, g); },
       [](const EmitterState& s) { return s.GetFloatPrecision(); }, 0, 7},
      {"double precision",
       [&](EmitterState& s, unsigned v) { return s.SetDoublePrecision(v, g); },
       [](const EmitterState& s) { return s.GetDoublePrecision(); }, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The samples lie on both sides of each bound: 1 and 2 for the indent, 0 and 1 for the comment
    // indents, 7 and 8 for float, 16 and 17 for double. A changed range needs its new neighbours
    // added here.
    for (unsigned v : {0u, 1u, 2u, 3u, 7u, 8u, 16u, 17u, 100u}) {
      SCOPED_TRACE(v);
      const bool accepted =
          v >= c.lowest && (c.highest == none || v <= c.highest);
      EmitterState state;
      const unsigned before = c.get(state);
      EXPECT_EQ(c.set(state, v), accepted);
      EXPECT_EQ(c.get(state), accepted ? v : before);
    }
  }
}

// SetLocalValue does not name a setting, so one value can change several at once: Auto is valid
// for strings and for map keys, Flow for sequences and for maps.
TEST(EmitterState, LocalValueReachesEverySettingThatAcceptsIt) {
  EmitterState state;
  // Auto is the default of both settings, so they are first moved away from it; otherwise the
  // local Auto would change nothing that could be seen.
  state.SetStringFormat(YAML::DoubleQuoted, FmtScope::Global);
  state.SetMapKeyFormat(YAML::LongKey, FmtScope::Global);
  state.SetLocalValue(YAML::Auto);
  EXPECT_EQ(state.GetStringFormat(), YAML::Auto);
  EXPECT_EQ(state.GetMapKeyFormat(), YAML::Auto);

  state.SetLocalValue(YAML::Flow);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Flow);
  EXPECT_EQ(state.GetMapFormat(), YAML::Flow);

  state.SetLocalValue(YAML::BeginSeq);  // no setting takes it
  state.StartedScalar();
  // The undo returns to the values in force before the local changes, which are the global ones
  // set at the start, not the defaults. The Flow set in between is undone by the same scalar.
  EXPECT_EQ(state.GetStringFormat(), YAML::DoubleQuoted);
  EXPECT_EQ(state.GetMapKeyFormat(), YAML::LongKey);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  EXPECT_EQ(state.GetMapFormat(), YAML::Block);
}

// The first change saves Auto and the second saves DoubleQuoted. Undoing the newest first passes
// through DoubleQuoted and ends at Auto; the opposite order would end at DoubleQuoted. The indent
// is in the same run of changes and returns from 5 to 2.
TEST(EmitterState, LocalChangesAreUndoneNewestFirstAfterAScalar) {
  EmitterState state;
  state.SetStringFormat(YAML::DoubleQuoted, FmtScope::Local);
  state.SetStringFormat(YAML::SingleQuoted, FmtScope::Local);
  state.SetIndent(5, FmtScope::Local);
  EXPECT_EQ(state.GetStringFormat(), YAML::SingleQuoted);
  state.SetAnchor();
  state.SetTag();
  state.SetNonContent();
  // Properties, comments and line breaks do not end local changes.
  EXPECT_EQ(state.GetStringFormat(), YAML::SingleQuoted);
  state.StartedScalar();
  EXPECT_EQ(state.GetStringFormat(), YAML::Auto);
  EXPECT_EQ(state.GetIndent(), 2u);
}

// Starting a group hands it the local changes made so far. From then on a scalar undoes just what
// was set after the group began, and the group's own changes wait for EndedGroup.
TEST(EmitterState, LocalChangesBeforeAGroupLastUntilItEnds) {
  EmitterState state;
  state.SetLocalValue(YAML::Flow);
  state.SetLocalValue(YAML::DoubleQuoted);
  state.StartedGroup(GroupType::Seq);
  // The group takes its style when it starts, so Flow has to be set before StartedGroup.
  EXPECT_EQ(state.CurGroupFlowType(), YAML::FlowType::Flow);
  state.StartedScalar();  // a child does not end the group's changes
  EXPECT_EQ(state.GetStringFormat(), YAML::DoubleQuoted);
  state.StartedScalar();
  EXPECT_EQ(state.GetSeqFormat(), YAML::Flow);
  state.EndedGroup(GroupType::Seq);
  EXPECT_TRUE(state.good());
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  EXPECT_EQ(state.GetMapFormat(), YAML::Block);
  EXPECT_EQ(state.GetStringFormat(), YAML::Auto);
}

TEST(EmitterState, EachOfSeveralGroupsKeepsOnlyItsOwnLocalChanges) {
  // Closed groups are reused; a reused one must not bring back the changes
  // of the group it was before.
  EmitterState state;
  state.SetLocalValue(YAML::Flow);
  state.StartedGroup(GroupType::Seq);
  state.EndedGroup(GroupType::Seq);
  state.SetLocalValue(YAML::IntHex);
  state.StartedGroup(GroupType::Map);
  // The Flow of the first group was undone when that group ended, so this one is Block again.
  // IntHex was set between the two and belongs to the map.
  EXPECT_EQ(state.CurGroupFlowType(), YAML::FlowType::Block);
  EXPECT_EQ(state.GetIntFormat(), YAML::IntHex);
  state.StartedGroup(GroupType::Seq);  // nested, with nothing of its own
  EXPECT_EQ(state.GetIntFormat(), YAML::IntHex);
  // The nested sequence has no changes to undo, so its end must leave the map's IntHex in place.
  state.EndedGroup(GroupType::Seq);
  EXPECT_EQ(state.GetIntFormat(), YAML::IntHex);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.GetIntFormat(), YAML::IntDec);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  EXPECT_TRUE(state.good());
}

TEST(SettingChangeList, RecordsOfBothSettingKindsRestoreInOneOrder) {
  // The lists refer to the settings by address, so the settings are declared outside the blocks
  // and outlive both lists.
  YAML::Setting<YAML::EMITTER_MANIP> format(YAML::Auto);
  YAML::Setting<unsigned> indent(2);
  {
    // Local changes hold the old values and are undone newest first.
    YAML::SettingChangeList local(YAML::SettingChangeList::UndoNewestFirst);
    // The old value has to be pushed before set replaces it, or the undo would restore the new
    // one.
    local.push(&format, format.get());
    format.set(YAML::Literal);
    local.push(&format, format.get());
    format.set(YAML::DoubleQuoted);
    local.push(&indent, indent.get());
    indent.set(7);
    // In this mode, clear puts the old values back and also empties the list. The format goes from
    // DoubleQuoted to Literal and then to Auto, and the indent record in the same list returns 7
    // to 2.
    local.clear();
    EXPECT_EQ(format.get(), YAML::Auto);
    EXPECT_EQ(indent.get(), 2u);
    EXPECT_TRUE(local.empty());
  }
  {
    // Global changes hold the new values and are reapplied oldest first.
    YAML::SettingChangeList global(YAML::SettingChangeList::ReapplyOldestFirst);
    // Pushing only makes a record and does not change the setting, so nothing is applied until
    // restore runs.
    global.push(&format, YAML::SingleQuoted);
    global.push(&format, YAML::Literal);
    global.push(&indent, 4u);
    // Stands in for an undo that has overwritten the global values, which is the case reapplying
    // is meant for.
    format.set(YAML::Auto);
    indent.set(2);
    // Oldest first means that SingleQuoted is applied and then Literal over it, so the latest
    // change is the one that lasts.
    global.restore();
    EXPECT_EQ(format.get(), YAML::Literal);
    EXPECT_EQ(indent.get(), 4u);
  }
}

// A local change normally ends with the next node. Here no node follows inside the map, so the end
// of the group has to undo it, or IntHex would carry over to whatever comes after the map.
TEST(EmitterState, LocalChangesAfterTheLastChildEndWithTheGroup) {
  EmitterState state;
  state.StartedGroup(GroupType::Map);
  state.SetLocalValue(YAML::IntHex);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.GetIntFormat(), YAML::IntDec);
}

// The local change saves the old Block, and the global change then writes Flow over the local
// value. When the scalar undoes the local change, the saved Block overwrites the global Flow too.
// Global changes are recorded with their new values, so the end of the group can bring Flow back.
TEST(EmitterState, GlobalChangeLostToALocalUndoComesBackAtGroupEnd) {
  EmitterState state;
  state.StartedGroup(GroupType::Seq);
  state.SetLocalValue(YAML::Block);
  state.SetFlowType(GroupType::Seq, YAML::Flow, FmtScope::Global);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Flow);
  state.StartedScalar();  // undoes the local Block to the old Block
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  state.EndedGroup(GroupType::Seq);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Flow);
}

// The end of a group runs through the global changes again, 4 and then 6. In the reverse order the
// indent would finish at 4, although 6 was set last.
TEST(EmitterState, LatestGlobalChangeWinsWhenReapplied) {
  EmitterState state;
  state.SetIndent(4, FmtScope::Global);
  state.SetIndent(6, FmtScope::Global);
  state.StartedGroup(GroupType::Map);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.GetIndent(), 6u);
}

// With no group open, the message names the end that was not expected. With a group of the other
// kind open, one message serves both directions.
TEST(EmitterState, GroupEndErrors) {
  struct Case {
    const char* name;
    std::function<void(EmitterState&)> run;
    std::string error;
  };
  const Case cases[] = {
      {"sequence end with no group",
       [](EmitterState& s) { s.EndedGroup(GroupType::Seq); },
       "unexpected end sequence token"},
      {"map end with no group",
       [](EmitterState& s) { s.EndedGroup(GroupType::Map); },
       "unexpected end map token"},
      {"map end in a sequence",
       [](EmitterState& s) {
         s.StartedGroup(GroupType::Seq);
         s.EndedGroup(GroupType::Map);
       },
       "unmatched group tag"},
      {"sequence end in a map",
       [](EmitterState& s) {
         s.StartedGroup(GroupType::Map);
         s.EndedGroup(GroupType::Seq);
       },
       "unmatched group tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterState state;
    c.run(state);
    EXPECT_FALSE(state.good());
    EXPECT_EQ(state.GetLastError(), c.error);
  }
}

// The error does not stop the bookkeeping: the map end closes the open sequence, undoes its Flow
// and leaves no group behind.
TEST(EmitterState, MismatchedEndStillUndoesTheGroupsLocalChanges) {
  EmitterState state;
  state.SetLocalValue(YAML::Flow);
  state.StartedGroup(GroupType::Seq);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.GetSeqFormat(), YAML::Block);
  EXPECT_EQ(state.CurGroupType(), GroupType::NoGroup);
}

// Keys and values are counted alike, so an odd count in a map means that a key is waiting for its
// value. The long-key mark belongs to the open map and lasts from before the key until its value
// has started.
TEST(EmitterState, ChildCountAndLongKeyInAMap) {
  EmitterState state;
  state.StartedGroup(GroupType::Map);
  EXPECT_EQ(state.CurGroupChildCount(), 0u);
  state.SetLongKey();
  state.StartedScalar();  // the key
  EXPECT_EQ(state.CurGroupChildCount(), 1u);
  EXPECT_TRUE(state.CurGroupLongKey());
  state.StartedScalar();  // the value ends the long key
  EXPECT_EQ(state.CurGroupChildCount(), 2u);
  EXPECT_FALSE(state.CurGroupLongKey());

  state.SetLongKey();
  state.StartedScalar();
  // A collection ends the long key just as a scalar does, and it counts as a single child: two
  // scalars, one key and this sequence make 4.
  state.StartedGroup(GroupType::Seq);  // a collection value
  state.EndedGroup(GroupType::Seq);
  EXPECT_FALSE(state.CurGroupLongKey());
  EXPECT_EQ(state.CurGroupChildCount(), 4u);
}

// Both calls act on the innermost group. Without one they do nothing and record no error, unlike
// EndedGroup, which reports one.
TEST(EmitterState, GroupOperationsWithNoGroupChangeNothing) {
  EmitterState state;
  state.SetLongKey();
  state.ForceFlow();
  EXPECT_FALSE(state.CurGroupLongKey());
  EXPECT_EQ(state.CurGroupFlowType(), YAML::FlowType::Unset);
  EXPECT_TRUE(state.good());
}

// Starting or ending a document does not reset the count. The first scalar and the sequence make
// 2; the scalar inside the sequence counts for the sequence alone.
TEST(EmitterState, TopLevelNodesAreCounted) {
  EmitterState state;
  state.StartedScalar();
  state.StartedDoc();
  state.StartedGroup(GroupType::Seq);
  state.StartedScalar();
  state.EndedGroup(GroupType::Seq);
  state.EndedDoc();
  EXPECT_EQ(state.CurGroupChildCount(), 2u);
}

// Anchor, tag and non-content are marks for what has been written ahead of the next node. Starting
// a scalar or a group uses them up together, and a document start or end drops them as well.
TEST(EmitterState, PendingPropertiesClearAtTheNextNodeOrDocument) {
  EmitterState state;
  state.SetAnchor();
  EXPECT_TRUE(state.HasPendingProperty());
  state.SetTag();
  state.SetNonContent();
  EXPECT_TRUE(state.HasAnchor() && state.HasTag() && state.HasNonContent());
  state.StartedGroup(GroupType::Seq);
  EXPECT_FALSE(state.HasAnythingPending());

  state.SetNonContent();
  // Non-content counts as pending but not as a property; HasPendingProperty answers for anchors
  // and tags.
  EXPECT_FALSE(state.HasPendingProperty());
  EXPECT_TRUE(state.HasAnythingPending());
  state.StartedScalar();
  EXPECT_FALSE(state.HasAnythingPending());

  state.SetAnchor();
  state.SetTag();
  state.StartedDoc();
  EXPECT_FALSE(state.HasAnythingPending());
  state.SetNonContent();
  state.EndedDoc();
  EXPECT_FALSE(state.HasAnythingPending());
}

// CurGroupIndent is what a group adds for its children, and CurIndent is the sum of what the
// groups around it add. The outer map adds 2 and the sequence 4, so the sequence stands at 2 and
// the inner map at 2 + 4 = 6. LastIndent is the CurIndent of the next group out.
TEST(EmitterState, IndentationOfNestedGroups) {
  EmitterState state;
  state.StartedGroup(GroupType::Map);
  EXPECT_EQ(state.CurIndent(), 0u);
  EXPECT_EQ(state.LastIndent(), 0u);
  state.SetIndent(4, FmtScope::Local);
  state.StartedScalar();  // the local indent ends here, unused
  // The scalar has just undone the first local indent, so it is set again to be in force when the
  // sequence starts.
  state.SetIndent(4, FmtScope::Local);
  state.StartedGroup(GroupType::Seq);
  EXPECT_EQ(state.CurGroupIndent(), 4u);
  EXPECT_EQ(state.CurIndent(), 2u);
  EXPECT_EQ(state.LastIndent(), 0u);
  // The local indent stays in force for the whole sequence, so a map
  // nested in it takes it too.
  state.StartedGroup(GroupType::Map);
  EXPECT_EQ(state.CurGroupIndent(), 4u);
  EXPECT_EQ(state.CurIndent(), 6u);
  EXPECT_EQ(state.LastIndent(), 2u);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.CurIndent(), 2u);
  state.EndedGroup(GroupType::Seq);
  EXPECT_EQ(state.CurIndent(), 0u);
  // The end of the sequence undid the local indent it had taken over, so a group started now would
  // add 2 again.
  EXPECT_EQ(state.GetIndent(), 2u);
}

TEST(EmitterState, GroupsInsideAFlowGroupAreFlow) {
  EmitterState state;
  // NextGroupType tells what a group would become if it started now, without opening it, so it can
  // be asked for both kinds in turn.
  EXPECT_EQ(state.NextGroupType(GroupType::Seq),
            YAML::EmitterNodeType::BlockSeq);
  EXPECT_EQ(state.NextGroupType(GroupType::Map),
            YAML::EmitterNodeType::BlockMap);
  state.SetFlowType(GroupType::Map, YAML::Flow, FmtScope::Global);
  EXPECT_EQ(state.NextGroupType(GroupType::Seq),
            YAML::EmitterNodeType::BlockSeq);
  EXPECT_EQ(state.NextGroupType(GroupType::Map),
            YAML::EmitterNodeType::FlowMap);
  state.StartedGroup(GroupType::Map);
  EXPECT_EQ(state.CurGroupNodeType(), YAML::EmitterNodeType::FlowMap);
  // The sequence setting itself is still Block. GetFlowType answers for the current place, and
  // block style is not possible inside a flow collection, so the open flow map overrides the
  // setting.
  EXPECT_EQ(state.GetFlowType(GroupType::Seq), YAML::Flow);
  EXPECT_EQ(state.NextGroupType(GroupType::Seq),
            YAML::EmitterNodeType::FlowSeq);
  state.StartedGroup(GroupType::Seq);
  EXPECT_EQ(state.CurGroupNodeType(), YAML::EmitterNodeType::FlowSeq);
}

// ForceFlow changes a group that is already open, where a style setting would come too late. It
// does not reach the sequence around the map, which is still Block once the map has ended.
TEST(EmitterState, ForceFlowMakesTheInnermostGroupFlow) {
  EmitterState state;
  state.StartedGroup(GroupType::Seq);
  state.StartedGroup(GroupType::Map);
  state.ForceFlow();
  EXPECT_EQ(state.CurGroupNodeType(), YAML::EmitterNodeType::FlowMap);
  state.EndedGroup(GroupType::Map);
  EXPECT_EQ(state.CurGroupNodeType(), YAML::EmitterNodeType::BlockSeq);
}

}  // namespace
