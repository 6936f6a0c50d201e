// SPDX-License-Identifier: MIT
// scalar_breaks: where the lines of a scalar read over several lines were
// broken, as a node keeps them for the writer that puts the breaks back.
#ifndef TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_
#define TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "treeloom/scalar_style.h"

namespace YAML {
namespace detail {

/// A view of a node's kept break offsets, valid until the breaks of a node
/// of the same block change. Offsets are held in 32 bits, the top one
/// standing for ScalarForm::Joined; operator[] gives them as
/// ScalarForm::folds has them. A scalar whose text is too long for that
/// keeps no breaks, and is written with breaks of the writer's choosing.
class scalar_breaks {
 public:
  static constexpr std::uint32_t Joined = 0x80000000u;
  /// Offsets at or beyond this cannot be kept.
  static constexpr std::size_t Limit = Joined;

  scalar_breaks() = default;
  scalar_breaks(const std::uint32_t* offsets_, std::size_t count_,
                std::uint32_t text_)
      : offsets(offsets_), count(count_), text(text_) {}

  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  /// REQUIRES: i < size().
  std::size_t operator[](std::size_t i) const {
    const std::uint32_t v = offsets[i];
    return (v & Joined) ? (v & ~Joined) | ScalarForm::Joined : v;
  }
  /// The offsets in their kept form, and the hash of the text they were
  /// taken from.
  const std::uint32_t* data() const { return offsets; }
  std::uint32_t text_hash() const { return text; }

  /// True when `current` is, as far as a hash tells, the text the breaks
  /// were taken from: an edited text no longer matches them. A false match
  /// costs nothing worse than breaks at other spaces, which the writer
  /// checks still read back as the same text.
  bool fit(const std::string& current) const {
    return count > 0 && hash(current) == text;
  }

  static std::uint32_t hash(const std::string& s) {
    const std::size_t h = std::hash<std::string>()(s);
    // Both halves of a 64-bit hash; the shifts are in two steps so that
    // a 32-bit size_t shifts by no more than its width.
    return static_cast<std::uint32_t>(h ^ ((h >> 16) >> 16));
  }

 private:
  const std::uint32_t* offsets = nullptr;
  std::size_t count = 0;
  std::uint32_t text = 0;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_
