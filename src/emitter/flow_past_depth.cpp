// SPDX-License-Identifier: MIT
// Events passed on, with flow style past the block depth.
#include "emitter/flow_past_depth.h"

#include <string>

namespace YAML {

// Counts the collection before judging it: with maxBlockDepth 2, depths 1 and 2 keep `style` and
// depth 3 gets Flow; with 0 even the outermost does.
EmitterStyle::value FlowPastDepth::Enter(EmitterStyle::value style) {
  ++depth;
  return depth > maxBlockDepth ? EmitterStyle::Flow : style;
}

void FlowPastDepth::OnDocumentStart(const Mark& mark) {
  // A count left by collections that never ended would turn the next document's to flow too early.
  depth = 0;
  next.OnDocumentStart(mark);
}

void FlowPastDepth::OnDocumentEnd() { next.OnDocumentEnd(); }

void FlowPastDepth::OnNull(const Mark& mark, AnchorId anchor) {
  next.OnNull(mark, anchor);
}

void FlowPastDepth::OnAlias(const Mark& mark, AnchorId anchor) {
  next.OnAlias(mark, anchor);
}

void FlowPastDepth::OnScalar(const Mark& mark, const std::string& tag,
                             AnchorId anchor, const std::string& value) {
  next.OnScalar(mark, tag, anchor, value);
}

void FlowPastDepth::OnSequenceStart(const Mark& mark, const std::string& tag,
                                    AnchorId anchor,
                                    EmitterStyle::value style) {
  next.OnSequenceStart(mark, tag, anchor, Enter(style));
}

void FlowPastDepth::OnSequenceEnd() {
  // Undoes Enter's increment, so that a sibling is judged at the same depth. At zero the unsigned
  // count would wrap, and the next outermost collection would count as 0, not 1.
  if (depth > 0) --depth;
  next.OnSequenceEnd();
}

void FlowPastDepth::OnMapStart(const Mark& mark, const std::string& tag,
                               AnchorId anchor, EmitterStyle::value style) {
  // Maps and sequences share one count.
  next.OnMapStart(mark, tag, anchor, Enter(style));
}

void FlowPastDepth::OnMapEnd() {
  if (depth > 0) --depth;
  next.OnMapEnd();
}

}  // namespace YAML
