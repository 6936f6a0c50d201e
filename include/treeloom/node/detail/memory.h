// SPDX-License-Identifier: MIT
// memory and memory_holder: the pools that own the nodes of graphs. Nodes
// are created in blocks; a pool holds its blocks through shared pointers, so
// merging two pools shares blocks instead of copying nodes, and a node lives
// as long as any pool that holds its block.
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
  std::vector<std::shared_ptr<node_block>> blocks;
  std::unordered_set<const node_block*> held;  // the same blocks, to merge fast
  // The block that new nodes go into: always one this pool made, never one
  // that it shares through a merge.
  mutable node_block* current = nullptr;
};

class TREELOOM_API memory_holder {
 public:
  memory_holder() : pool(std::make_shared<memory>()) {}

  node& create_node() { return pool->create_node(); }
  /// Moves `other` onto this holder's pool, which then holds the nodes of
  /// both. Nothing happens when both already use one pool.
  void merge(memory_holder& other);

  bool shares_pool_with(const memory_holder& other) const {
    return pool == other.pool;
  }
  std::size_t size() const { return pool->size(); }
  void spans(std::vector<node_span>& out) const { pool->spans(out); }

 private:
  std::shared_ptr<memory> pool;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_MEMORY_H_
