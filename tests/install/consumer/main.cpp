// SPDX-License-Identifier: MIT
// Loads a document, reads and changes it, and writes it back: enough to
// need the headers, the shared object and the exported exception classes.
#include <iostream>

#include "treeloom/treeloom.h"

int main() {
  YAML::Node doc = YAML::Load("name: consumer\nsizes: [1, 2, 3]\n");
  int sum = 0;
  for (const auto& size : doc["sizes"]) sum += size.as<int>();
  doc["sum"] = sum;
  YAML::Emitter out;
  out << doc;
  std::cout << out.c_str() << '\n';
  try {
    YAML::Load("[unclosed");
  } catch (const YAML::ParserException& e) {
    std::cout << e.what() << '\n';
  }
}
