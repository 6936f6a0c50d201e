// SPDX-License-Identifier: MIT
// memory and memory_holder: the pools that own the nodes of graphs. Nodes
// are created in blocks; a pool holds its blocks through shared pointers, so
// merging two pools shares blocks instead of copying nodes, and a node lives
// as long as any pool that holds its block.
//
// Joined graphs form one set, kept as a union-find forest of pools: joining
// two graphs moves the blocks of one set's root pool into the other's and
// points the emptied root at the one that took them. Every holder reaches
// its set's root by following those pointers, so all holders of all joined
// graphs create their nodes in, and keep alive, one pool, however many
// graphs were joined and in whatever order. The smaller set is the one
// redirected, which keeps every chain of pointers short.
#ifndef TREELOOM_NODE_DETAIL_MEMORY_H_
#define TREELOOM_NODE_DETAIL_MEMORY_H_

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/node/detail/node.h"

namespace YAML {
namespace detail {

class node_block;

/// Where the nodes of one block lie: the identity (node_ref) of its first
/// node, the distance between identities, and how many nodes it holds. Lets
/// a walk number the nodes of a pool densely, by address.
struct node_span {
  const char* first;
  std::size_t stride;
  std::size_t count;
  bool shared;  ///< some node of the block may be reached twice
  bool noted;   ///< some node of the block may have notes
};

class TREELOOM_API memory {
 public:
  memory();
  memory(const memory&) = delete;
  memory& operator=(const memory&) = delete;
  ~memory();

  /// A new node with a payload of its own in its initial state.
  node& create_node();
  /// Holds every node of `other` too; `other` keeps its own.
  void merge(const memory& other);

  /// The number of nodes this pool holds.
  std::size_t size() const;
  /// The spans of the pool's blocks, appended to `out`.
  void spans(std::vector<node_span>& out) const;

 private:
  friend class memory_holder;

  /// Starts a new block for the nodes to come.
  void add_block();

  std::vector<std::shared_ptr<node_block>> blocks;
  std::unordered_set<const node_block*> held;  // the same blocks, to merge fast
  // The block that new nodes go into: always one this pool made, never one
  // that it shares through a merge.
  mutable node_block* current = nullptr;
  // Set once this pool's nodes have moved into the pool of a joined graph:
  // the pool to ask instead. It keeps that pool alive for the holders that
  // still point here.
  std::shared_ptr<memory> joined;
};

class TREELOOM_API memory_holder {
 public:
  memory_holder() : pool(std::make_shared<memory>()) {}

  node& create_node() { return current_pool().create_node(); }
  /// Joins the pools of both holders: afterwards they, and every holder
  /// that shared a pool with either, use one pool holding the nodes of
  /// both. Nothing happens when they already do.
  void merge(memory_holder& other);

  bool shares_pool_with(const memory_holder& other) const {
    return &root() == &other.root();
  }
  std::size_t size() const { return root().size(); }
  void spans(std::vector<node_span>& out) const { root().spans(out); }

 private:
  // The pool of the set, found without changing anything, so that threads
  // reading one graph may ask at once.
  const memory& root() const;
  // The same, remembered in this holder for next time; for changes only.
  memory& current_pool() { return pool->joined ? joined_pool() : *pool; }
  memory& joined_pool();

  std::shared_ptr<memory> pool;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_MEMORY_H_
