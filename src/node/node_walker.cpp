// SPDX-License-Identifier: MIT
// The walk over the distinct nodes of a graph.
#include "treeloom/node/node_walker.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/node/detail/node.h"

namespace YAML {

struct NodeWalker::State {
  struct Pending {
    detail::node* node;
    std::size_t depth;
  };

  std::shared_ptr<detail::memory_holder> holder;
  // Nodes are marked when visited, not when pushed, so that a node on the
  // stack twice is still visited in document order at its first place.
  std::vector<Pending> pending;
  std::unordered_set<const detail::node_ref*> visited;
  Node current;
  std::size_t depth = 0;
  bool expand = false;  // whether Next walks into `current` first
  // A handle that names no node stands for a null node of its own, which is
  // visited once; it has no identity to record.
  bool nodeless = false;

  void PushChildren(const detail::node& node) {
    const std::size_t below = depth + 1;
    const std::size_t first = pending.size();
    if (node.type() == NodeType::Sequence) {
      // The leading run of defined entries, as size() counts them.
      const auto& entries = node.sequence();
      const std::size_t count = node.size();
      for (std::size_t i = 0; i < count; ++i)
        if (!visited.count(entries[i]->identity()))
          pending.push_back({entries[i], below});
    } else if (node.type() == NodeType::Map) {
      for (const detail::node_pair& pair : node.map()) {
        if (!pair.first->defined() || !pair.second->defined()) continue;
        if (!visited.count(pair.first->identity()))
          pending.push_back({pair.first, below});
        if (!visited.count(pair.second->identity()))
          pending.push_back({pair.second, below});
      }
    }
    // Pushed in document order; the stack pops the last first.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first),
                 pending.end());
  }
};

NodeWalker::NodeWalker(const Node& root) : state(std::make_unique<State>()) {
  // A missing key's handle reads as an undefined node: nothing to visit.
  if (root.Absent()) return;
  root.ThrowIfInvalid();
  state->holder = root.holder;
  if (!root.target)
    state->nodeless = true;
  else if (root.target->defined())
    state->pending.push_back({root.target, 0});
}

NodeWalker::~NodeWalker() = default;
NodeWalker::NodeWalker(NodeWalker&&) noexcept = default;
NodeWalker& NodeWalker::operator=(NodeWalker&&) noexcept = default;

bool NodeWalker::Next() {
  if (!state) return false;  // moved from
  State& s = *state;
  if (s.nodeless) {
    s.nodeless = false;
    s.current.reset();
    s.depth = 0;
    s.expand = false;
    return true;
  }
  if (s.expand && s.current.target) s.PushChildren(*s.current.target);
  s.expand = false;
  while (!s.pending.empty()) {
    const State::Pending next = s.pending.back();
    s.pending.pop_back();
    if (!s.visited.insert(next.node->identity()).second) continue;
    // reset rebinds the handle; assignment would change the graph.
    s.current.reset(Node(*next.node, s.holder));
    s.depth = next.depth;
    s.expand = true;
    return true;
  }
  s.current.reset(Node(Node::Invalid{}));
  return false;
}

const Node& NodeWalker::Current() const { return state->current; }

std::size_t NodeWalker::Depth() const { return state->depth; }

void NodeWalker::SkipChildren() {
  if (state) state->expand = false;
}

}  // namespace YAML
