// SPDX-License-Identifier: MIT
// The treeloom command-line program.
//
//   treeloom events [FILE]   parse events, one per line
//   treeloom tokens [FILE]   the scanner's tokens, one per line
//   treeloom dump [--indent N] [--flow|--block] [FILE]
//                            loads every document and writes it back,
//                            documents separated by "---"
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
#include <vector>

#include "event_printer.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"
#include "treeloom/parser.h"

namespace {

constexpr char Usage[] =
    "usage: treeloom events [FILE]\n"
    "       treeloom tokens [FILE]\n"
    "       treeloom dump [--indent N] [--flow|--block] [FILE]\n"
    "FILE may be - or left out for standard input.\n"
    "dump: --indent N indents collections by N spaces (2 to 9, default 2);\n"
    "      --flow writes every collection in flow style, --block in block\n"
    "      style; by default each keeps the style it was read in.\n";

// Settings of the dump command.
struct DumpOptions {
  unsigned indent = 2;
  YAML::EMITTER_MANIP style = YAML::Auto;
};
DumpOptions dumpOptions;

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

// Forwards events, giving every collection one style: a loaded document
// keeps the style each collection was read in, which would override the
// emitter's own collection settings.
class Restyle : public YAML::EventHandler {
 public:
  Restyle(YAML::EventHandler& next_, YAML::EmitterStyle::value style_)
      : next(next_), style(style_) {}

  void OnDocumentStart(const YAML::Mark& mark) override {
    next.OnDocumentStart(mark);
  }
  void OnDocumentEnd() override { next.OnDocumentEnd(); }
  void OnNull(const YAML::Mark& mark, YAML::AnchorId anchor) override {
    next.OnNull(mark, anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::AnchorId anchor) override {
    next.OnAlias(mark, anchor);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    next.OnScalar(mark, tag, anchor, value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value) override {
    next.OnSequenceStart(mark, tag, anchor, style);
  }
  void OnSequenceEnd() override { next.OnSequenceEnd(); }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag,
                  YAML::AnchorId anchor, YAML::EmitterStyle::value) override {
    next.OnMapStart(mark, tag, anchor, style);
  }
  void OnMapEnd() override { next.OnMapEnd(); }

 private:
  YAML::EventHandler& next;
  YAML::EmitterStyle::value style;
};

// A copy of the document whose collections all have the given style.
YAML::Node WithStyle(const YAML::Node& document,
                     YAML::EmitterStyle::value style) {
  YAML::NodeEvents events(document);
  YAML::NodeBuilder builder;
  Restyle restyle(builder, style);
  events.Emit(restyle);
  return builder.Root();
}

int RunDump(std::istream& in, const std::string& name) {
  std::vector<YAML::Node> documents = YAML::LoadAll(in);
  if (const int status = CheckRead(in, name)) return status;
  YAML::Emitter out(std::cout);
  out.SetIndent(dumpOptions.indent);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) out << YAML::BeginDoc;
    if (dumpOptions.style == YAML::Auto)
      out << documents[i];
    else
      out << WithStyle(documents[i], dumpOptions.style == YAML::Flow
                                         ? YAML::EmitterStyle::Flow
                                         : YAML::EmitterStyle::Block);
  }
  if (!documents.empty()) std::cout << '\n';
  if (!out.good()) {
    std::cout.flush();
    std::cerr << "treeloom: cannot write the documents: " << out.GetLastError()
              << '\n';
    return 1;
  }
  return 0;
}

int RunTokens(std::istream& in, const std::string& name) {
  YAML::Parser parser(in);
  parser.PrintTokens(std::cout);
  return CheckRead(in, name);
}

}  // namespace

// Reads the dump command's options; the index of the first argument that
// is not one, or 0 for a usage error.
int ReadDumpOptions(int argc, char** argv) {
  int i = 2;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--flow") {
      dumpOptions.style = YAML::Flow;
    } else if (arg == "--block") {
      dumpOptions.style = YAML::Block;
    } else if (arg == "--indent") {
      if (i + 1 >= argc) return 0;
      const std::string value = argv[++i];
      if (value.size() != 1 || value[0] < '2' || value[0] > '9') return 0;
      dumpOptions.indent = static_cast<unsigned>(value[0] - '0');
    } else {
      break;
    }
  }
  return i;
}

int main(int argc, char** argv) {
  // Standard input stays synchronised with C stdio: the reader puts bytes
  // back while it detects the encoding, which an unsynchronised stream on
  // a pipe cannot do once it has seen the end of a one-byte input.
  if (argc < 2) {
    std::cerr << Usage;
    return 2;
  }
  const std::string command = argv[1];
  int fileArg = 2;
  if (command == "dump") {
    fileArg = ReadDumpOptions(argc, argv);
    if (fileArg == 0) {
      std::cerr << Usage;
      return 2;
    }
  }
  if (argc > fileArg + 1) {
    std::cerr << Usage;
    return 2;
  }
  if (command == "-h" || command == "--help") {
    std::cout << Usage;
    return 0;
  }
  int (*run)(std::istream&, const std::string&) = nullptr;
  if (command == "events")
    run = RunEvents;
  else if (command == "tokens")
    run = RunTokens;
  else if (command == "dump")
    run = RunDump;
  if (!run) {
    std::cerr << "treeloom: unknown command '" << command << "'\n" << Usage;
    return 2;
  }

  const std::string name = argc == fileArg + 1 ? argv[fileArg] : "-";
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
