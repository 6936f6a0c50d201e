// SPDX-License-Identifier: MIT
// key_index: where a map's scalar keys are, by text, so that a lookup in a
// large map costs the same as in a small one.
//
// The index maps the text of a scalar key to the position of the FIRST pair
// whose key is a defined scalar of that text, which is the pair a scan in
// insertion order would find. It is an open-addressing table of (hash,
// position, payload) slots, at most half full: it copies no key text, and a
// hit is checked against the key's payload, which the slot points at so
// that a lookup reads one node's memory, not the pair, node and reference
// on the way to it.
//
// Key nodes can change after they are stored (through an alias, or a
// handle from an iteration). Every such change anywhere advances one
// process-wide count (node_data::key_epoch); an index built before the
// count last moved is stale and is not trusted.
#ifndef TREELOOM_NODE_KEY_INDEX_H_
#define TREELOOM_NODE_KEY_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "treeloom/node/detail/node_data.h"

namespace YAML {
namespace detail {

class key_index {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Indexes every pair of `pairs`, as of key epoch `epoch`.
  key_index(const node_map& pairs, std::uint64_t epoch);

  std::uint64_t epoch() const { return epoch_; }

  /// The position of the first pair whose key is a defined scalar of text
  /// `text`, or npos.
  std::size_t find(const node_map& pairs, const std::string& text) const;

  /// Takes the pair at `position` (the last of `pairs`) into account.
  void add(const node_map& pairs, std::size_t position);

  /// Whether a map of `pairs` pairs can be indexed at all.
  static bool fits(std::size_t pairs) { return pairs < 0x7FFFFFFFu; }

 private:
  struct slot {
    std::uint32_t hash;
    std::uint32_t position;  // + 1; 0 marks an empty slot
    const node_data* key;    // the key's payload when it was filed
  };

  static std::uint32_t hash_of(const std::string& text);
  void grow();
  // Inserts unless a key of the same text is there already.
  void place(const node_data& key, std::uint32_t hash, std::size_t position);

  std::vector<slot> slots_;  // a power of two in size
  std::size_t used_ = 0;
  std::uint64_t epoch_;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_KEY_INDEX_H_
