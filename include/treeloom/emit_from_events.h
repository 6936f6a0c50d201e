// SPDX-License-Identifier: MIT
// EmitFromEvents: the EventHandler that writes the events it receives as
// calls on an Emitter, so that a parser or a node graph replay can be
// turned back into YAML text.
#ifndef TREELOOM_EMIT_FROM_EVENTS_H_
#define TREELOOM_EMIT_FROM_EVENTS_H_

#include <deque>
#include <stack>
#include <string>
#include <vector>

#include "treeloom/anchor.h"
#include "treeloom/emitter.h"
#include "treeloom/emitter_style.h"
#include "treeloom/event_handler.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

/// Marks are ignored. Tags are written in their shortest form: "!!" and the
/// suffix for the core tags (tag:yaml.org,2002:...), "!" and the suffix for
/// local tags, verbatim ("!<" tag ">") where no shorthand can carry the tag,
/// with the bytes that a verbatim tag cannot hold percent-encoded. The
/// non-specific "?" and "!", which the parser gives to untagged nodes, are
/// never written; a scalar tagged "!" (one that was quoted or a block) whose
/// text would read as a number, boolean or null when plain is quoted
/// instead of plain, in single quotes where they can carry it. Anchors and aliases are named by their anchor
/// number in decimal. Collection styles Block and Flow are passed on as the
/// manipulators of that name; Default leaves the emitter's own setting.
/// Document boundaries are not passed on: the emitter starts a new
/// document itself when a further top-level node arrives. Nothing is
/// checked here; what the emitter refuses it records as its error, and the
/// handler goes on passing calls, which it then ignores. The emitter must
/// outlive the handler.
class TREELOOM_API EmitFromEvents : public EventHandler {
 public:
  explicit EmitFromEvents(Emitter& emitter_);
  ~EmitFromEvents() override;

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
  struct State {
    enum value { SequenceEntry, MapKey, MapValue };
  };

  /// Sends the Key or Value marker that the enclosing map expects next.
  void BeginNode();
  /// The tag, then the anchor, of the node about to be written.
  void EmitProps(const std::string& tag, AnchorId anchor);
  void EmitStyle(EmitterStyle::value style);
  /// Pops the innermost collection's entry, if any; the event sources of
  /// this library never end a collection that is not open.
  void PopState();

  Emitter& emitter;
  std::stack<State::value, std::deque<State::value>> stateStack;
  // Per open collection: whether it was opened in flow style, so that its
  // children, which are flow whatever their style says, need no setting.
  std::vector<bool> flowStack;
};

}  // namespace YAML

#endif  // TREELOOM_EMIT_FROM_EVENTS_H_
