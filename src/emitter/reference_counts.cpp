// SPDX-License-Identifier: MIT
// Reference counts numbered by the nodes' places in their pool.
#include "emitter/reference_counts.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "treeloom/node/detail/memory.h"

namespace YAML {

ReferenceCounts::ReferenceCounts(const detail::memory_holder* holder) {
  std::vector<detail::node_span> blocks;
  if (holder) holder->spans(blocks);
  std::sort(blocks.begin(), blocks.end(),
            [](const detail::node_span& a, const detail::node_span& b) {
              return a.first < b.first;
            });
  std::size_t total = 0;
  for (const detail::node_span& block : blocks) {
    spans.push_back({block.first, block.first + block.stride * block.count,
                     block.stride, total});
    total += block.count;
  }
  counts.assign(total, 0);
}

std::ptrdiff_t ReferenceCounts::Number(
    const detail::node_ref* identity) const {
  const char* address = reinterpret_cast<const char*>(identity);
  // The span of the last lookup usually holds the next node too.
  if (lastSpan >= spans.size() || address < spans[lastSpan].first ||
      address >= spans[lastSpan].last) {
    const auto it = std::upper_bound(
        spans.begin(), spans.end(), address,
        [](const char* a, const Span& span) { return a < span.first; });
    if (it == spans.begin()) return -1;
    const std::size_t found = static_cast<std::size_t>(it - spans.begin()) - 1;
    if (address >= spans[found].last) return -1;
    lastSpan = found;
  }
  const Span& span = spans[lastSpan];
  const auto offset = static_cast<std::size_t>(address - span.first);
  if (offset % span.stride != 0) return -1;
  return static_cast<std::ptrdiff_t>(span.base + offset / span.stride);
}

unsigned ReferenceCounts::Add(const detail::node_ref* identity) {
  const std::ptrdiff_t number = Number(identity);
  unsigned char& count = number < 0
                             ? others[identity]
                             : counts[static_cast<std::size_t>(number)];
  if (count < 2) ++count;
  return count;
}

unsigned ReferenceCounts::Count(const detail::node_ref* identity) const {
  const std::ptrdiff_t number = Number(identity);
  if (number >= 0) return counts[static_cast<std::size_t>(number)];
  const auto it = others.find(identity);
  return it == others.end() ? 0 : it->second;
}

}  // namespace YAML
