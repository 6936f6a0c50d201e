// SPDX-License-Identifier: MIT
// NodeEvents replays a node graph as the events of one document; Clone
// copies a graph into a new, independent one.
#ifndef TREELOOM_NODE_NODE_EVENTS_H_
#define TREELOOM_NODE_NODE_EVENTS_H_

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "treeloom/anchor.h"
#include "treeloom/event_handler.h"
#include "treeloom/export.h"
#include "treeloom/node/detail/node_numbering.h"
#include "treeloom/node/node.h"

namespace YAML {

namespace detail {
class node;
class node_ref;
class memory_holder;
}  // namespace detail

/// Counts, once, how often each node of the graph is reached; then every
/// Emit sends the document with each node reached more than once in full
/// the first time, under anchor 1, 2, ... in order of first arrival (depth
/// first, keys before values), and as an alias every later time. Nodes that
/// are not defined send nothing. Every event carries the default mark.
class TREELOOM_API NodeEvents {
 public:
  explicit NodeEvents(const Node& node);
  NodeEvents(const NodeEvents&) = delete;
  NodeEvents& operator=(const NodeEvents&) = delete;

  void Emit(EventHandler& handler);

 private:
  class AliasManager {
   public:
    void RegisterReference(const detail::node& node);
    AnchorId LookupAnchor(const detail::node& node) const;

   private:
    std::map<const detail::node_ref*, AnchorId> anchorByNode;
    AnchorId currentAnchor = NoAnchor;
  };

  // How often each node is reached (0, 1, or 2 for "more than once"),
  // indexed by the nodes' numbers in their pool: replaying touches every
  // node twice, and a map from node to count cost more than all the rest
  // of the replay. A node outside the pool, which the graph's rules do not
  // produce, is counted in `others`.
  void Setup(const detail::node& node);
  void Emit(const detail::node& start, EventHandler& handler,
            AliasManager& manager) const;
  bool IsAliased(const detail::node& node) const;
  void CountReference(const detail::node_ref* identity);

  detail::node_numbering numbering;
  std::vector<unsigned char> counts;
  std::map<const detail::node_ref*, int> others;
  std::shared_ptr<detail::memory_holder> holder;
  detail::node* root;
};

/// A deep copy of the graph under `node` in a new pool: same shape, kinds,
/// tags, styles, scalar texts and sharing, no node in common; its nodes
/// carry the mark (0, 0, 0) and undefined nodes are left out.
TREELOOM_API Node Clone(const Node& node);

}  // namespace YAML

#endif  // TREELOOM_NODE_NODE_EVENTS_H_
