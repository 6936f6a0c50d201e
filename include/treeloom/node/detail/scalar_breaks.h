// SPDX-License-Identifier: MIT
// scalar_breaks: where the lines of a scalar read over several lines were
// broken, as a node keeps them for the writer that puts the breaks back.
#ifndef TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_
#define TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_

#include <cstddef>
#include <cstdint>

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
  scalar_breaks(const std::uint32_t* offsets_, std::size_t count_)
      : offsets(offsets_), count(count_) {}

  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  /// REQUIRES: i < size().
  std::size_t operator[](std::size_t i) const {
    const std::uint32_t v = offsets[i];
    return (v & Joined) ? (v & ~Joined) | ScalarForm::Joined : v;
  }
  /// The offsets in their kept form.
  const std::uint32_t* data() const { return offsets; }

 private:
  const std::uint32_t* offsets = nullptr;
  std::size_t count = 0;
};

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_SCALAR_BREAKS_H_
