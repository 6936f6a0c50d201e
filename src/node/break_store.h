// SPDX-License-Identifier: MIT
// break_store: the break offsets of the multi-line scalars of one node
// block, held flat.
#ifndef TREELOOM_NODE_BREAK_STORE_H_
#define TREELOOM_NODE_BREAK_STORE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "treeloom/node/detail/scalar_breaks.h"

namespace YAML {
namespace detail {

/// A loaded document has breaks on few nodes, and a node keeps them as
/// long as it lives: a node's entry is 12 bytes, each break 4, all in two
/// arrays of the block, without a heap block or a table entry of its own.
/// Entries are kept in cell order, which is the order a load adds them
/// in, so a load only appends and a lookup is a binary search; a bit per
/// cell answers for the many cells without breaks.
class break_store {
 public:
  /// For a block of `cells` cells.
  explicit break_store(std::size_t cells) : present((cells + 63) / 64) {}

  /// The breaks of the node in cell `cell`; empty when it has none.
  scalar_breaks find(std::uint32_t cell) const;
  /// Gives cell `cell` the `count` offsets (as ScalarForm::folds has them)
  /// at `offsets`, in place of any it had. False, keeping none, when an
  /// offset is too large to keep, or there are none.
  bool keep(std::uint32_t cell, const std::size_t* offsets, std::size_t count);
  /// The same with offsets in their kept form, which may lie in this
  /// store.
  bool copy(std::uint32_t cell, const scalar_breaks& from);
  void drop(std::uint32_t cell);

  bool empty() const { return entries.empty(); }
  /// Gives back the room a load left over.
  void shrink();

 private:
  struct entry {
    std::uint32_t cell;
    std::uint32_t begin;  // in offsets
    std::uint32_t count;
  };

  entry* slot(std::uint32_t cell);
  // Room for `count` offsets of cell `cell`'s entry, which it creates if
  // need be; null when the arrays cannot index that many.
  std::uint32_t* place(std::uint32_t cell, std::size_t count);
  void compact();

  bool has(std::uint32_t cell) const {
    return cell / 64 < present.size() && (present[cell / 64] >> (cell % 64) & 1);
  }
  void set_present(std::uint32_t cell, bool on);

  std::vector<entry> entries;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint64_t> present;  // a bit per cell with an entry
  std::size_t unused = 0;  // offsets no entry refers to any longer
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_BREAK_STORE_H_
