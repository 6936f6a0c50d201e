// SPDX-License-Identifier: MIT
// Node graphs written through a replay of their events.
#include "treeloom/dump.h"

#include <ostream>
#include <string>

#include "treeloom/emit_from_events.h"
#include "treeloom/node/node_events.h"

namespace YAML {

// The replay and the emitter both keep their open collections in explicit
// stacks, so a graph of any depth is written without recursion.
Emitter& operator<<(Emitter& out, const Node& node) {
  EmitFromEvents handler(out);
  NodeEvents events(node);
  events.Emit(handler);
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
