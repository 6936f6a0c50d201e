// SPDX-License-Identifier: MIT
// FlowPastDepth: an event filter that keeps collections nested past a given
// depth out of block style, so that a deep graph is written as text of a
// size linear in the graph instead of quadratic in its depth.
#ifndef TREELOOM_EMITTER_FLOW_PAST_DEPTH_H_
#define TREELOOM_EMITTER_FLOW_PAST_DEPTH_H_

#include <cstddef>
#include <string>

#include "treeloom/event_handler.h"

namespace YAML {

/// Passes every event on to `next` unchanged, except that a collection
/// nested more than `maxBlockDepth` collections deep (the outermost one
/// counting as depth 1) starts in flow style whatever style it had. A flow
/// collection holds only flow collections, so from that depth on the text
/// gains no indentation. `next` must outlive the filter.
class FlowPastDepth : public EventHandler {
 public:
  FlowPastDepth(EventHandler& next_, std::size_t maxBlockDepth_)
      : next(next_), maxBlockDepth(maxBlockDepth_) {}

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

 private:
  EmitterStyle::value Enter(EmitterStyle::value style);

  EventHandler& next;
  std::size_t maxBlockDepth;
  std::size_t depth = 0;
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_FLOW_PAST_DEPTH_H_
