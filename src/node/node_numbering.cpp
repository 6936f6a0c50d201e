// SPDX-License-Identifier: MIT
// Numbering the nodes of a pool by address.
#include "treeloom/node/detail/node_numbering.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace YAML {
namespace detail {

// Numbers the nodes of several memory blocks densely by address. The constructor sorts the blocks
// and gives each a base, the count of nodes before it: after a block of 3 nodes, the next base is
// 3 higher. A lookup tries the span that matched last, then searches the sorted spans.
node_numbering::node_numbering(std::vector<node_span> blocks) {
  std::sort(blocks.begin(), blocks.end(),
            [](const node_span& a, const node_span& b) {
              return a.first < b.first;
            });
  spans.reserve(blocks.size());
  for (const node_span& block : blocks) {
    spans.push_back({block.first, block.first + block.stride * block.count,
                     block.stride, total});
    total += block.count;
  }
}

std::ptrdiff_t node_numbering::number(const node_ref* identity) const {
  const char* address = reinterpret_cast<const char*>(identity);
  if (lastSpan >= spans.size() || address < spans[lastSpan].first ||
      address >= spans[lastSpan].last) {
    // The candidate is the span just before the first one that starts above the address; begin()
    // means there is none.
    const auto it = std::upper_bound(
        spans.begin(), spans.end(), address,
        [](const char* a, const span& s) { return a < s.first; });
    if (it == spans.begin()) return -1;
    const std::size_t found = static_cast<std::size_t>(it - spans.begin()) - 1;
    if (address >= spans[found].last) return -1;
    lastSpan = found;
  }
  const span& s = spans[lastSpan];
  const auto offset = static_cast<std::size_t>(address - s.first);
  // An address inside a node, not at its start, gets no number.
  if (offset % s.stride != 0) return -1;
  return static_cast<std::ptrdiff_t>(s.base + offset / s.stride);
}

}  // namespace detail
}  // namespace YAML
