// SPDX-License-Identifier: MIT
// Replaying a node graph as events, and cloning through a replay.
#include "treeloom/node/node_events.h"

#include <cstddef>
#include <vector>

#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "treeloom/node/node_builder.h"

namespace YAML {

NodeEvents::NodeEvents(const Node& node)
    : holder(node.holder), root(node.target) {
  if (root) Setup(*root);
}

// Walked with an explicit stack: a graph may be as deep as the parser
// allows, or deeper when built by hand.
void NodeEvents::Setup(const detail::node& start) {
  std::vector<const detail::node*> pending{&start};
  while (!pending.empty()) {
    const detail::node& node = *pending.back();
    pending.pop_back();
    int& count = referenceCounts[node.identity()];
    ++count;
    if (count > 1 || !node.defined()) continue;
    if (node.type() == NodeType::Sequence) {
      const auto& entries = node.sequence();
      for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        pending.push_back(*it);
    } else if (node.type() == NodeType::Map) {
      std::vector<const detail::node*> pairs;
      for (auto it = node.begin(); it != node.end(); ++it) {
        pairs.push_back(it.pair().first);
        pairs.push_back(it.pair().second);
      }
      for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        pending.push_back(*it);
    }
  }
}

void NodeEvents::Emit(EventHandler& handler) {
  AliasManager manager;
  handler.OnDocumentStart(Mark());
  if (root) Emit(*root, handler, manager);
  handler.OnDocumentEnd();
}

// Walked with an explicit stack of open collections, for the same reason
// as Setup. Each frame remembers how far its collection has been sent.
void NodeEvents::Emit(const detail::node& start, EventHandler& handler,
                      AliasManager& manager) const {
  struct Frame {
    const detail::node* collection;
    std::size_t index;                  // next sequence entry
    detail::collection_iterator pair;   // next map pair
    bool sendValue;                     // the current pair's key is sent
  };
  std::vector<Frame> open;

  // Sends a node; a collection is opened and left for the loop below.
  auto send = [&](const detail::node& node) {
    if (!node.defined()) return;
    AnchorId anchor = NoAnchor;
    if (IsAliased(node)) {
      anchor = manager.LookupAnchor(node);
      if (anchor != NoAnchor) {
        handler.OnAlias(Mark(), anchor);
        return;
      }
      manager.RegisterReference(node);
      anchor = manager.LookupAnchor(node);
    }
    switch (node.type()) {
      case NodeType::Undefined:
        break;
      case NodeType::Null:
        handler.OnNull(Mark(), anchor);
        break;
      case NodeType::Scalar:
        handler.OnScalar(Mark(), node.tag(), anchor, node.scalar());
        break;
      case NodeType::Sequence:
        handler.OnSequenceStart(Mark(), node.tag(), anchor, node.style());
        open.push_back({&node, 0, {}, false});
        break;
      case NodeType::Map:
        handler.OnMapStart(Mark(), node.tag(), anchor, node.style());
        open.push_back({&node, 0, node.begin(), false});
        break;
    }
  };

  send(start);
  while (!open.empty()) {
    Frame& frame = open.back();
    const detail::node& collection = *frame.collection;
    if (collection.type() == NodeType::Sequence) {
      const auto& entries = collection.sequence();
      if (frame.index == entries.size()) {
        open.pop_back();
        handler.OnSequenceEnd();
        continue;
      }
      send(*entries[frame.index++]);
    } else {
      if (frame.pair == collection.end()) {
        open.pop_back();
        handler.OnMapEnd();
        continue;
      }
      if (!frame.sendValue) {
        frame.sendValue = true;
        send(*frame.pair.pair().first);
      } else {
        const detail::node& value = *frame.pair.pair().second;
        frame.sendValue = false;
        ++frame.pair;
        send(value);
      }
    }
  }
}

bool NodeEvents::IsAliased(const detail::node& node) const {
  const auto it = referenceCounts.find(node.identity());
  return it != referenceCounts.end() && it->second > 1;
}

void NodeEvents::AliasManager::RegisterReference(const detail::node& node) {
  ++currentAnchor;
  anchorByNode.emplace(node.identity(), currentAnchor);
}

AnchorId NodeEvents::AliasManager::LookupAnchor(
    const detail::node& node) const {
  const auto it = anchorByNode.find(node.identity());
  return it == anchorByNode.end() ? NoAnchor : it->second;
}

Node Clone(const Node& node) {
  NodeEvents events(node);
  NodeBuilder builder;
  events.Emit(builder);
  return builder.Root();
}

}  // namespace YAML
