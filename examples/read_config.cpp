// SPDX-License-Identifier: MIT
// The example of the README: loading a file, reading values of several
// types, iterating and changing the graph. Run from the project root.
#include <iostream>
#include <map>
#include <string>
#include <vector>
#include "treeloom/treeloom.h"

int main() {
  try {
    YAML::Node config = YAML::LoadFile("examples/config.yaml");

    // Values of several types; as<T>() throws YAML::BadConversion (with the
    // node's position) when the text is not a T, and as<T>(fallback) gives
    // the fallback instead.
    std::string host = config["server"]["host"].as<std::string>();
    int port = config["server"]["port"].as<int>();
    bool tls = config["server"]["tls"]["enabled"].as<bool>();
    double timeout = config["server"]["timeout"].as<double>(2.5);

    // Iterating: sequences give nodes, maps give key/value pairs.
    for (const auto& worker : config["workers"])
      std::cout << worker["name"].as<std::string>() << ": "
                << worker["threads"].as<int>() << " threads\n";
    for (const auto& entry : config["server"])
      std::cout << entry.first.as<std::string>() << '\n';

    // Whole containers at once.
    std::vector<std::map<std::string, std::string>> workers =
        config["workers"].as<std::vector<std::map<std::string, std::string>>>();

    // Changing the graph: assign values, append, remove.
    config["server"]["port"] = port + 1;
    config["workers"].push_back(std::map<std::string, int>{{"threads", 8}});
    config.remove("banner");

    // A const Node never changes: a missing key reads as undefined.
    const YAML::Node& view = config;
    if (!view["missing"]) std::cout << "no key 'missing'\n";
    (void)host; (void)tls; (void)timeout; (void)workers;
  } catch (const YAML::Exception& e) {
    std::cerr << e.what() << '\n';  // "treeloom: error at line 3, column 5: ..."
    return 1;
  }
}
