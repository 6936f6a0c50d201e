// SPDX-License-Identifier: MIT
// treeloom-tokens: prints the token stream of a YAML file (or standard
// input), one token per line, as the scanner hands it to the parser.
#include <fstream>
#include <iostream>
#include <string>

#include "treeloom/exceptions.h"
#include "reader/scanner.h"
#include "reader/token.h"

namespace {

int PrintTokens(std::istream& in) {
  YAML::Scanner scanner(in);
  try {
    while (!scanner.empty()) {
      std::cout << scanner.peek();
      scanner.pop();
    }
  } catch (const YAML::ParserException& e) {
    std::cout.flush();
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: treeloom-tokens [FILE]\n";
    return 2;
  }
  const std::string name = argc == 2 ? argv[1] : "-";
  if (name == "-") return PrintTokens(std::cin);
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    std::cerr << "treeloom-tokens: cannot open " << name << '\n';
    return 1;
  }
  return PrintTokens(file);
}
