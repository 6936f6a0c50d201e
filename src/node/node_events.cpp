// SPDX-License-Identifier: MIT
// Replaying a node graph as events, and cloning through a replay.
#include "treeloom/node/node_events.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "treeloom/node/node_builder.h"

namespace YAML {

namespace {

// A node's cell starts with its handle and holds its identity and payload
// in the next two cache lines (see node_block); a node is fetched from
// memory when first visited, since graphs are larger than the caches, and
// asking for it ahead of its turn overlaps those fetches.
void Prefetch(const detail::node* node) {
  const char* cell = reinterpret_cast<const char*>(node);
  __builtin_prefetch(cell);
  __builtin_prefetch(cell + 64);
  __builtin_prefetch(cell + 128);
}

}  // namespace

NodeEvents::NodeEvents(const Node& node)
    : holder(node.holder), root(node.target) {
  if (!root) return;
  std::vector<detail::node_span> blocks;
  if (holder) holder->spans(blocks);
  // Only a block where a node gained a second holder (or shares another
  // node's identity or payload) can give a node reached twice, or a cycle,
  // which passes through the start node or through such a node.
  bool mayShare = root->linked();
  for (const detail::node_span& block : blocks) mayShare |= block.shared;
  if (!mayShare) return;
  numbering = detail::node_numbering(std::move(blocks));
  counts.assign(numbering.size(), 0);
  Setup(*root);
}

// Walked with an explicit stack: a graph may be as deep as the parser
// allows, or deeper when built by hand. Counting does not depend on the
// order of the walk, so children are pushed as they come.
void NodeEvents::Setup(const detail::node& start) {
  std::vector<const detail::node*> pending{&start};
  while (!pending.empty()) {
    const detail::node& node = *pending.back();
    pending.pop_back();
    CountReference(node.identity());
    if (!node.defined() || IsAliased(node)) continue;
    if (node.type() == NodeType::Sequence) {
      const auto& entries = node.sequence();
      for (const detail::node* entry : entries) Prefetch(entry);
      pending.insert(pending.end(), entries.begin(), entries.end());
    } else if (node.type() == NodeType::Map) {
      for (const detail::node_pair& pair : node.map()) {
        Prefetch(pair.first);
        Prefetch(pair.second);
      }
      for (const detail::node_pair& pair : node.map()) {
        // The pairs that iteration skips are never replayed.
        if (!pair.first->defined() || !pair.second->defined()) continue;
        pending.push_back(pair.first);
        pending.push_back(pair.second);
      }
    }
  }
}

void NodeEvents::CountReference(const detail::node_ref* identity) {
  const std::ptrdiff_t number = numbering.number(identity);
  if (number < 0) {
    int& count = others[identity];
    if (count < 2) ++count;
    return;
  }
  unsigned char& count = counts[static_cast<std::size_t>(number)];
  if (count < 2) ++count;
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
    std::size_t index;  // next sequence entry or map pair
    bool sendValue;     // the current pair's key is sent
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
        for (const detail::node* entry : node.sequence()) Prefetch(entry);
        handler.OnSequenceStart(Mark(), node.tag(), anchor, node.style());
        open.push_back({&node, 0, false});
        break;
      case NodeType::Map:
        for (const detail::node_pair& pair : node.map()) {
          Prefetch(pair.first);
          Prefetch(pair.second);
        }
        handler.OnMapStart(Mark(), node.tag(), anchor, node.style());
        open.push_back({&node, 0, false});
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
      const auto& pairs = collection.map();
      // Pairs with an undefined side are skipped, as iteration does.
      while (!frame.sendValue && frame.index < pairs.size() &&
             (!pairs[frame.index].first->defined() ||
              !pairs[frame.index].second->defined()))
        ++frame.index;
      if (frame.index == pairs.size()) {
        open.pop_back();
        handler.OnMapEnd();
        continue;
      }
      if (!frame.sendValue) {
        frame.sendValue = true;
        send(*pairs[frame.index].first);
      } else {
        frame.sendValue = false;
        send(*pairs[frame.index++].second);
      }
    }
  }
}

bool NodeEvents::IsAliased(const detail::node& node) const {
  if (numbering.size() == 0 && others.empty()) return false;  // nothing is shared
  const std::ptrdiff_t number = numbering.number(node.identity());
  if (number >= 0) return counts[static_cast<std::size_t>(number)] > 1;
  const auto it = others.find(node.identity());
  return it != others.end() && it->second > 1;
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

namespace {

// Gives each node of a clone what the replay does not carry: the form of
// its scalar or the layout of its collection, its comments and its
// anchor's name (not its mark: a clone stands nowhere in a text). The two graphs
// have one shape, walked in the same order.
void CopyPresentation(const detail::node& from, detail::node& to) {
  std::vector<std::pair<const detail::node*, detail::node*>> pending{
      {&from, &to}};
  std::unordered_set<const detail::node_ref*> seen;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (!seen.insert(a->identity()).second) continue;
    b->set_form(a->form());
    b->set_loaded(a->loaded());
    b->set_anchor_first(a->anchor_first());
    if (a->type() == NodeType::Null) b->set_null_spelling(a->null_spelling());
    if (a->type() == NodeType::Sequence || a->type() == NodeType::Map)
      b->set_layout(a->layout());
    if (const detail::node_notes* notes = a->notes()) {
      if (detail::node_notes* copy = b->edit_notes()) *copy = *notes;
    }
    b->copy_breaks(a->breaks());
    if (a->type() == NodeType::Sequence && b->type() == NodeType::Sequence) {
      std::vector<detail::node*> bs;
      for (detail::node* e : b->sequence())
        if (e->defined()) bs.push_back(e);
      std::size_t i = 0;
      for (const detail::node* e : a->sequence())
        if (e->defined() && i < bs.size()) pending.emplace_back(e, bs[i++]);
    } else if (a->type() == NodeType::Map && b->type() == NodeType::Map) {
      std::vector<detail::node_pair> bs;
      for (const detail::node_pair& p : b->map())
        if (p.first->defined() && p.second->defined()) bs.push_back(p);
      std::size_t i = 0;
      for (const detail::node_pair& p : a->map()) {
        if (!p.first->defined() || !p.second->defined() || i >= bs.size())
          continue;
        pending.emplace_back(p.first, bs[i].first);
        pending.emplace_back(p.second, bs[i].second);
        ++i;
      }
    }
  }
}

}  // namespace

Node Clone(const Node& node) {
  NodeEvents events(node);
  NodeBuilder builder;
  events.Emit(builder);
  Node copy = builder.Root();
  if (node.target && copy.target) CopyPresentation(*node.target, *copy.target);
  return copy;
}

}  // namespace YAML
