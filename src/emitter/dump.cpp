// SPDX-License-Identifier: MIT
// Node graphs written through a replay of their events.
#include "treeloom/dump.h"

#include <ostream>
#include <string>

#include "treeloom/emit_from_events.h"
#include "treeloom/node/node_events.h"
#include "emitter/flow_past_depth.h"

namespace YAML {

// The replay and the emitter both keep their open collections in explicit
// stacks, so a graph of any depth is written without recursion; past
// MaxBlockDumpDepth the collections go out in flow style, so its text does
// not grow with the square of the depth either.
Emitter& operator<<(Emitter& out, const Node& node) {
  EmitFromEvents handler(out);
  FlowPastDepth styled(handler, MaxBlockDumpDepth);
  NodeEvents events(node);
  events.Emit(styled);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Node& node) {
  Emitter emitter(out);
  emitter << node;
  return out;
}

std::string Dump(const Node& node) {
  Emitter emitter;
  emitter << node;
  return emitter.output.release();
}

}  // namespace YAML
