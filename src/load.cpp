// SPDX-License-Identifier: MIT
// The load functions.
#include "treeloom/load.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/parser.h"

namespace YAML {

Node Load(std::istream& input) {
  Parser parser(input);
  NodeBuilder builder;
  if (!parser.HandleNextDocument(builder)) return Node();
  return builder.Root();
}

Node Load(const std::string& input) {
  std::istringstream stream(input);
  return Load(stream);
}

Node Load(const char* input) { return Load(std::string(input)); }

Node LoadFile(const std::string& filename) {
  std::ifstream file(filename);
  if (!file) throw BadFile();
  return Load(file);
}

std::vector<Node> LoadAll(std::istream& input) {
  std::vector<Node> documents;
  Parser parser(input);
  for (;;) {
    NodeBuilder builder;
    if (!parser.HandleNextDocument(builder)) break;
    documents.push_back(builder.Root());
  }
  return documents;
}

std::vector<Node> LoadAll(const std::string& input) {
  std::istringstream stream(input);
  return LoadAll(stream);
}

std::vector<Node> LoadAll(const char* input) {
  return LoadAll(std::string(input));
}

std::vector<Node> LoadAllFromFile(const std::string& filename) {
  std::ifstream file(filename);
  if (!file) throw BadFile();
  return LoadAll(file);
}

}  // namespace YAML
