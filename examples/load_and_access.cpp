// SPDX-License-Identifier: MIT
// Loading YAML text into a node graph, reading values of several types,
// iterating, and what happens when a value does not convert.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "treeloom/treeloom.h"

int main() {
  // [load]
  YAML::Node config = YAML::Load(R"(
name: indexer
port: 8080
ratio: 0.75
debug: false
tags: [fast, small]
limits: {cpu: 2, memory: 512}
)");
  // [load]

  // [access]
  std::cout << config["name"].as<std::string>() << " on port "
            << config["port"].as<int>() << '\n';
  double ratio = config["ratio"].as<double>();
  bool debug = config["debug"].as<bool>();
  std::cout << "ratio " << ratio << ", debug " << std::boolalpha << debug
            << '\n';

  // A missing key reads as undefined; as<T>(fallback) gives the fallback.
  if (!config["timeout"]) std::cout << "no timeout given\n";
  std::cout << "timeout " << config["timeout"].as<int>(30) << '\n';

  // Sequences iterate over nodes, maps over key/value pairs.
  for (const YAML::Node& tag : config["tags"])
    std::cout << "tag " << tag.as<std::string>() << '\n';
  for (const auto& limit : config["limits"])
    std::cout << limit.first.as<std::string>() << " = "
              << limit.second.as<int>() << '\n';

  // Whole containers at once.
  auto tags = config["tags"].as<std::vector<std::string>>();
  auto limits = config["limits"].as<std::map<std::string, int>>();
  std::cout << tags.size() << " tags, " << limits.size() << " limits\n";
  // [access]

  // [walk]
  // Walking a path moves the handle with reset(); `cur = cur[key]` would
  // assign, making the node cur names the same node as its child.
  YAML::Node cur = config;
  for (const char* key : {"limits", "cpu"}) cur.reset(cur[key]);
  std::cout << "cpu " << cur.as<int>() << '\n';
  for (const auto& [key, value] : config["limits"])
    std::cout << key.Scalar() << " is " << value.Scalar() << '\n';
  // [walk]

  // [change]
  config["port"] = 9090;
  config["tags"].push_back("new");
  config.remove("debug");
  std::cout << YAML::Dump(config);  // ends with a line break
  // [change]

  // [errors]
  try {
    config["name"].as<int>();
  } catch (const YAML::BadConversion& e) {
    // The mark is the node's position in the text, counted from 0.
    std::cout << "line " << e.mark.line + 1 << ": " << e.what() << '\n';
  }
  // [errors]

  // Several documents in one stream.
  for (const YAML::Node& doc : YAML::LoadAll("--- 1\n--- [2, 3]\n"))
    std::cout << "document with " << doc.size() << " entries\n";
}
