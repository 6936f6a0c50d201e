// SPDX-License-Identifier: MIT
// NodeType: the kind of a node.
#ifndef TREELOOM_NODE_TYPE_H_
#define TREELOOM_NODE_TYPE_H_

namespace YAML {

struct NodeType {
  enum value {
    Undefined,  ///< no content yet; what every node that is not defined reports
    Null,
    Scalar,
    Sequence,
    Map,
  };
};

}  // namespace YAML

#endif  // TREELOOM_NODE_TYPE_H_
