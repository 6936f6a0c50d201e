// SPDX-License-Identifier: MIT
// Walking a node graph once per distinct node. A graph shares the node of
// an anchor among all its aliases, so a walk that follows every alias (a
// recursive function over operator[] and iteration, a conversion of the
// whole graph to nested containers) repeats the work below a shared node
// once per path to it; a small text of nested aliases ("billion laughs")
// has exponentially many paths, and a graph may also contain cycles. The
// walkers here visit each distinct node once, with an explicit stack, so
// their work is linear in the nodes and entries of the graph whatever its
// sharing or depth, and they end on cyclic graphs.
//
//   std::size_t scalars = 0;
//   YAML::VisitUnique(root, [&](const YAML::Node& node, std::size_t depth) {
//     if (node.IsScalar()) ++scalars;
//   });
//
// The graph must not change during a walk. Walking reads the graph only, so
// many threads may walk the same graph at once while nobody changes it.
#ifndef TREELOOM_NODE_NODE_WALKER_H_
#define TREELOOM_NODE_NODE_WALKER_H_

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "treeloom/export.h"
#include "treeloom/node/node.h"

namespace YAML {

/// Visits the distinct nodes reachable from a root, each exactly once, in
/// document order: a node before its entries, a key before its value, the
/// entries of a collection in order. A node reached again (through an alias,
/// a node stored twice, or a cycle) is not visited again, nor is anything
/// below it walked again. Identity is that of Node::is. The entries walked
/// are those that iteration yields (defined entries and pairs).
///
///   for (YAML::NodeWalker walker(root); walker.Next();) {
///     if (walker.Current().Tag() == "!skip") walker.SkipChildren();
///   }
///
/// Memory: one stack entry per entry of the collections visited so far that
/// is not yet visited, and one set entry per node visited.
class TREELOOM_API NodeWalker {
 public:
  /// A walker positioned before `root`. Throws InvalidNode when `root` is
  /// the result of a lookup that found nothing; an undefined root has no
  /// nodes to visit. The walker keeps the graph alive.
  explicit NodeWalker(const Node& root);
  ~NodeWalker();
  NodeWalker(const NodeWalker&) = delete;
  NodeWalker& operator=(const NodeWalker&) = delete;
  /// A walker moved from has nothing more to visit.
  NodeWalker(NodeWalker&&) noexcept;
  NodeWalker& operator=(NodeWalker&&) noexcept;

  /// Moves to the next node not visited yet, first walking into the entries
  /// of the current node unless SkipChildren was called for it. Returns
  /// false, and stays there, when every node has been visited.
  bool Next();

  /// The node visited now. REQUIRES: the last Next() returned true.
  const Node& Current() const;
  /// The number of collections between the root and the current node on
  /// the path the walk took to it: 0 for the root, 1 for its entries, keys
  /// and values. REQUIRES: the last Next() returned true.
  std::size_t Depth() const;
  /// The next Next() leaves out the entries of the current node (they may
  /// still be visited when reached along another path).
  void SkipChildren();

 private:
  struct State;
  std::unique_ptr<State> state;
};

/// Calls `visitor(node, depth)` once for each distinct node reachable from
/// `root`, in the order and with the depth of NodeWalker. A visitor that
/// returns bool decides whether the walk goes into the entries of the node:
/// false leaves them out. Throws what NodeWalker's constructor throws, and
/// whatever the visitor throws, which ends the walk.
template <typename Visitor>
void VisitUnique(const Node& root, Visitor&& visitor) {
  for (NodeWalker walker(root); walker.Next();) {
    using Result = decltype(visitor(walker.Current(), walker.Depth()));
    if constexpr (std::is_same<Result, bool>::value) {
      if (!visitor(walker.Current(), walker.Depth())) walker.SkipChildren();
    } else {
      visitor(walker.Current(), walker.Depth());
    }
  }
}

}  // namespace YAML

#endif  // TREELOOM_NODE_NODE_WALKER_H_
