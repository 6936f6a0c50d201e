// SPDX-License-Identifier: MIT
// ReferenceCounts: how often a walk of a graph reaches each node, 0, 1 or
// 2 for "more than once", kept in one array indexed by the nodes' places
// in their pool, which the walks visit in about the order they were made.
// A table keyed by node cost several times the rest of a dump of a graph
// with a single alias in it.
#ifndef TREELOOM_EMITTER_REFERENCE_COUNTS_H_
#define TREELOOM_EMITTER_REFERENCE_COUNTS_H_

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "treeloom/node/detail/node_numbering.h"

namespace YAML {

namespace detail {
class memory_holder;
}  // namespace detail

class ReferenceCounts {
 public:
  /// Counts of zero for every node of the pool `holder` holds (none when
  /// null). REQUIRES: the pool outlives this object and gains no nodes
  /// meanwhile.
  explicit ReferenceCounts(const detail::memory_holder* holder);

  /// Counts one more reference to `identity`; the count after it.
  unsigned Add(const detail::node_ref* identity);
  unsigned Count(const detail::node_ref* identity) const;

 private:
  detail::node_numbering numbering;
  std::vector<unsigned char> counts;
  // A node outside the pool, which the graph's rules do not produce.
  std::unordered_map<const detail::node_ref*, unsigned char> others;
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_REFERENCE_COUNTS_H_
