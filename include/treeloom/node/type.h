// SPDX-License-Identifier: MIT
// NodeType: the kind of a node.
#ifndef TREELOOM_NODE_TYPE_H_
#define TREELOOM_NODE_TYPE_H_

namespace YAML {

// The kinds share names with other values of the namespace (YAML::Null),
// and are always named through the struct, so the shadowing that clang's
// -Wshadow reports here is harmless; it is silenced so that programs built
// with that warning as an error can include this header.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
struct NodeType {
  enum value {
    Undefined,  ///< no content yet; what every node that is not defined reports
    Null,
    Scalar,
    Sequence,
    Map,
  };
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace YAML

#endif  // TREELOOM_NODE_TYPE_H_
