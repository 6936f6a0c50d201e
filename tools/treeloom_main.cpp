// SPDX-License-Identifier: MIT
// The treeloom command-line program.
//
//   treeloom events [FILE]   parse events, one per line
//   treeloom tokens [FILE]   the scanner's tokens, one per line
//
// FILE "-" or none reads standard input. Exit status: 0 on success, 1 for
// malformed input (the error goes to standard error, after the output
// already produced) or an unreadable file, 2 for a usage error.
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "event_printer.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"

namespace {

constexpr char Usage[] =
    "usage: treeloom events [FILE]\n"
    "       treeloom tokens [FILE]\n"
    "FILE may be - or left out for standard input.\n";

// The library reads a stream that fails as if it ended there; the program
// tells the user instead.
int CheckRead(const std::istream& in, const std::string& name) {
  if (!in.bad()) return 0;
  std::cout.flush();
  std::cerr << "treeloom: cannot read '" << name << "'\n";
  return 1;
}

int RunEvents(std::istream& in, const std::string& name) {
  YAML::Parser parser(in);
  treeloom_tools::EventPrinter printer(std::cout);
  std::cout << "+STR\n";
  while (parser.HandleNextDocument(printer)) {
  }
  if (const int status = CheckRead(in, name)) return status;
  std::cout << "-STR\n";
  return 0;
}

int RunTokens(std::istream& in, const std::string& name) {
  YAML::Parser parser(in);
  parser.PrintTokens(std::cout);
  return CheckRead(in, name);
}

}  // namespace

int main(int argc, char** argv) {
  // Standard input stays synchronised with C stdio: the reader puts bytes
  // back while it detects the encoding, which an unsynchronised stream on
  // a pipe cannot do once it has seen the end of a one-byte input.
  if (argc < 2 || argc > 3) {
    std::cerr << Usage;
    return 2;
  }
  const std::string command = argv[1];
  if (command == "-h" || command == "--help") {
    std::cout << Usage;
    return 0;
  }
  int (*run)(std::istream&, const std::string&) = nullptr;
  if (command == "events")
    run = RunEvents;
  else if (command == "tokens")
    run = RunTokens;
  if (!run) {
    std::cerr << "treeloom: unknown command '" << command << "'\n" << Usage;
    return 2;
  }

  const std::string name = argc == 3 ? argv[2] : "-";
  try {
    if (name == "-") return run(std::cin, "standard input");
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
      std::cerr << "treeloom: cannot open '" << name
                << "': " << std::strerror(EISDIR) << '\n';
      return 1;
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) {
      std::cerr << "treeloom: cannot open '" << name
                << "': " << std::strerror(errno) << '\n';
      return 1;
    }
    return run(file, name);
  } catch (const YAML::Exception& e) {
    std::cout.flush();
    std::cerr << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "treeloom: " << e.what() << '\n';
    return 1;
  }
}
