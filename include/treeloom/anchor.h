// SPDX-License-Identifier: MIT
// AnchorId: the number that names an anchor within one document.
#ifndef TREELOOM_ANCHOR_H_
#define TREELOOM_ANCHOR_H_

#include <cstdint>

namespace YAML {

/// Anchors are numbered 1, 2, 3, ... in order of definition, afresh in each
/// document; handlers see numbers, never the names of the text.
using AnchorId = std::uint32_t;

/// The anchor number of a node that has no anchor.
constexpr AnchorId NoAnchor = 0;

}  // namespace YAML

#endif  // TREELOOM_ANCHOR_H_
