// SPDX-License-Identifier: MIT
// Writing YAML with an Emitter: structure, styles and the value records
// (anchors, aliases, tags, comments) written with manipulators.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "treeloom/treeloom.h"

int main() {
  // [emit]
  YAML::Emitter out;
  out << YAML::Comment("generated") << YAML::BeginMap;
  out << YAML::Key << "name" << YAML::Value << "indexer";
  out << YAML::Key << "ports" << YAML::Value << YAML::Flow
      << std::vector<int>{8080, 8081};
  out << YAML::Key << "defaults" << YAML::Value << YAML::Anchor("base")
      << YAML::BeginMap << YAML::Key << "retries" << YAML::Value << 3
      << YAML::Key << "verbose" << YAML::Value << YAML::BoolYesNo << false
      << YAML::EndMap;
  out << YAML::Key << "job" << YAML::Value << YAML::Alias("base");
  out << YAML::Key << "mode" << YAML::Value << YAML::IntHex << 493;
  out << YAML::Key << "motd" << YAML::Value << YAML::Literal
      << "Welcome.\nMind the gap.";
  out << YAML::Key << "id" << YAML::Value << YAML::SecondaryTag("str")
      << YAML::DoubleQuoted << "0042";
  out << YAML::EndMap;

  if (!out.good()) {
    std::cerr << "emitter error: " << out.GetLastError() << '\n';
    return 1;
  }
  std::cout << out.c_str() << '\n';
  // [emit]

  // [settings]
  // Settings for the whole emitter; manipulators change them for one value.
  YAML::Emitter custom;
  custom.SetIndent(4);
  custom.SetBoolFormat(YAML::BoolOnOff);
  custom << YAML::BeginMap << YAML::Key << "enabled" << YAML::Value << true
         << YAML::Key << "paths" << YAML::Value << YAML::BeginSeq << "/srv/a"
         << YAML::SingleQuoted << "/srv/b" << YAML::EndSeq << YAML::EndMap;
  std::cout << custom.c_str() << '\n';
  // [settings]

  // [graph]
  // A node graph is one value; each collection keeps the style it was read
  // in.
  YAML::Emitter graph;
  graph << YAML::Load("a: 1\nb: {c: [x, y]}\n");
  std::cout << graph.c_str() << '\n';
  // [graph]

  // [misuse]
  // Misuse is recorded, not thrown: the first error stops the output.
  YAML::Emitter broken;
  broken << YAML::BeginSeq << "a" << YAML::EndMap;
  std::cout << "good: " << broken.good() << ", error: " << broken.GetLastError()
            << '\n';
  // [misuse]
}
