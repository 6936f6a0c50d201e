// SPDX-License-Identifier: MIT
// Using one's own type with as<T>(), assignment and the standard
// containers, by specialising YAML::convert.
#include <iostream>
#include <string>
#include <vector>

#include "treeloom/treeloom.h"

// [type]
struct Point {
  double x = 0;
  double y = 0;
};

namespace YAML {
template <>
struct convert<Point> {
  // Point -> Node: a two-element flow sequence.
  static Node encode(const Point& p) {
    Node node;
    node.push_back(p.x);
    node.push_back(p.y);
    node.SetStyle(EmitterStyle::Flow);
    return node;
  }
  // Node -> Point; false when the node is not a point, which as<Point>()
  // turns into a BadConversion carrying the node's position.
  static bool decode(const Node& node, Point& p) {
    if (!node.IsSequence() || node.size() != 2) return false;
    p.x = node[0].as<double>();
    p.y = node[1].as<double>();
    return true;
  }
};
}  // namespace YAML
// [type]

int main() {
  // [use]
  YAML::Node shape =
      YAML::Load("name: triangle\npoints: [[0, 0], [4, 0], [0, 3]]\n");
  std::vector<Point> points = shape["points"].as<std::vector<Point>>();
  double area = 0.5 * (points[1].x * points[2].y - points[2].x * points[1].y);
  std::cout << shape["name"].as<std::string>() << " area " << area << '\n';

  shape["centre"] = Point{4.0 / 3, 1};
  shape["points"].push_back(Point{0, 0});
  std::cout << YAML::Dump(shape);  // ends with a line break
  // [use]

  try {
    YAML::Load("[1, 2, 3]").as<Point>();
  } catch (const YAML::BadConversion& e) {
    std::cout << e.what() << '\n';
  }
}
