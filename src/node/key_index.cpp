// SPDX-License-Identifier: MIT
// The index of a map's scalar keys.
#include "node/key_index.h"

#include <functional>
#include <string_view>

#include "treeloom/node/detail/node.h"

namespace YAML {
namespace detail {

namespace {

// A payload is only filed while its key is a defined scalar, and any change
// to it since makes the index stale, so a filed payload is a scalar still.
bool HasText(const node_data& key, const std::string& text) {
  return key.scalar() == text;
}

}  // namespace

key_index::key_index(const node_map& pairs, std::uint64_t epoch)
    : epoch_(epoch) {
  std::size_t size = 16;
  while (size < 2 * pairs.size() + 2) size *= 2;
  slots_.assign(size, slot{0, 0, nullptr});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const node& key = *pairs[i].first;
    if (key.type() == NodeType::Scalar)
      place(*key.payload(), hash_of(key.scalar()), i);
  }
}

std::uint32_t key_index::hash_of(const std::string& text) {
  const std::size_t h = std::hash<std::string_view>()(text);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t key_index::find(const node_map&, const std::string& text) const {
  const std::uint32_t hash = hash_of(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (s.position == 0) return npos;
    if (s.hash == hash && HasText(*s.key, text)) return s.position - 1;
  }
}

void key_index::place(const node_data& key, std::uint32_t hash,
                      std::size_t position) {
  const std::string& text = key.scalar();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (s.position == 0) break;
    // An earlier pair of the same text stays the one found.
    if (s.hash == hash && HasText(*s.key, text)) return;
  }
  slots_[i] = slot{hash, static_cast<std::uint32_t>(position + 1), &key};
  ++used_;
}

void key_index::grow() {
  std::vector<slot> old(2 * slots_.size(), slot{0, 0, nullptr});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const slot& s : old) {
    if (s.position == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void key_index::add(const node_map& pairs, std::size_t position) {
  const node& key = *pairs[position].first;
  if (key.type() != NodeType::Scalar) return;
  if (2 * (used_ + 1) > slots_.size()) grow();
  place(*key.payload(), hash_of(key.scalar()), position);
}

}  // namespace detail
}  // namespace YAML
