// SPDX-License-Identifier: MIT
// Reference counts numbered by the nodes' places in their pool.
#include "emitter/reference_counts.h"

#include <cstddef>
#include <vector>

#include "treeloom/node/detail/memory.h"

namespace YAML {

namespace {

// A null holder gives an empty list, so the numbering then covers no node.
std::vector<detail::node_span> SpansOf(const detail::memory_holder* holder) {
  std::vector<detail::node_span> blocks;
  if (holder) holder->spans(blocks);
  return blocks;
}

}  // namespace

// The counts are sized from the numbering, so that member must stay declared first.
ReferenceCounts::ReferenceCounts(const detail::memory_holder* holder)
    : numbering(SpansOf(holder)), counts(numbering.size(), 0) {}

unsigned ReferenceCounts::Add(const detail::node_ref* identity) {
  const std::ptrdiff_t number = numbering.number(identity);
  unsigned char& count = number < 0
                             ? others[identity]
                             : counts[static_cast<std::size_t>(number)];
  // The count stops at 2: a third Add returns 2 again, and the byte never wraps to 0.
  if (count < 2) ++count;
  return count;
}

unsigned ReferenceCounts::Count(const detail::node_ref* identity) const {
  const std::ptrdiff_t number = numbering.number(identity);
  if (number >= 0) return counts[static_cast<std::size_t>(number)];
  // A lookup by find leaves the table unchanged, where the subscript in Add inserts a zero.
  const auto it = others.find(identity);
  return it == others.end() ? 0 : it->second;
}

}  // namespace YAML
