// SPDX-License-Identifier: MIT
// node_numbering: the nodes of a pool numbered 0, 1, ... densely by
// address, block by block, so that a walk can keep something per node in
// one array instead of a table keyed by node. Walks visit nodes in about
// the order they were made, so the array is read in about its own order.
#ifndef TREELOOM_NODE_DETAIL_NODE_NUMBERING_H_
#define TREELOOM_NODE_DETAIL_NODE_NUMBERING_H_

#include <cstddef>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/node/detail/memory.h"

namespace YAML {
namespace detail {

class node_ref;

class TREELOOM_API node_numbering {
 public:
  /// Numbers no node.
  node_numbering() = default;
  /// Numbers the nodes of `blocks`, in any order. REQUIRES: the blocks
  /// outlive this object and gain no nodes meanwhile.
  explicit node_numbering(std::vector<node_span> blocks);

  /// How many nodes are numbered.
  std::size_t size() const { return total; }
  /// The number of `identity`, or -1 when it is not a node of the blocks.
  std::ptrdiff_t number(const node_ref* identity) const;

 private:
  struct span {
    const char* first;
    const char* last;  // one past the last identity
    std::size_t stride;
    std::size_t base;  // the number of the span's first node
  };

  std::vector<span> spans;  // sorted by address
  // The span of the last lookup, which usually holds the next node too.
  mutable std::size_t lastSpan = 0;
  std::size_t total = 0;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_NODE_NUMBERING_H_
