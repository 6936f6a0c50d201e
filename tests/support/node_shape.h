// SPDX-License-Identifier: MIT
// A node graph as compact text, so that tests compare whole graphs in one
// assertion: scalars as their text, nulls as "~", sequences as [a, b], maps
// as {k: v}, an undefined node as "?undefined". Only for graphs without
// cycles.
#ifndef TREELOOM_TESTS_SUPPORT_NODE_SHAPE_H_
#define TREELOOM_TESTS_SUPPORT_NODE_SHAPE_H_

#include <string>

#include "treeloom/node/node.h"
#include "treeloom/node/type.h"

namespace treeloom_test {

inline std::string Shape(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
      return "?undefined";
    case YAML::NodeType::Null:
      return "~";
    case YAML::NodeType::Scalar:
      return node.Scalar();
    case YAML::NodeType::Sequence: {
      std::string out = "[";
      for (const auto& entry : node) {
        if (out.size() > 1) out += ", ";
        out += Shape(entry);
      }
      return out + "]";
    }
    case YAML::NodeType::Map: {
      std::string out = "{";
      for (const auto& pair : node) {
        if (out.size() > 1) out += ", ";
        out += Shape(pair.first) + ": " + Shape(pair.second);
      }
      return out + "}";
    }
  }
  return "?";
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_NODE_SHAPE_H_
