// SPDX-License-Identifier: MIT
// The treeloom command-line program.
//
//   treeloom check [--strict] FILE...
//                            checks every document of each file
//   treeloom json [--pretty] [FILE]
//                            writes each document as JSON
//   treeloom dump [--indent N] [--flow|--block] [--reformat] [FILE]
//                            loads every document and writes it back
//   treeloom events [FILE]   parse events, one per line
//   treeloom tokens [FILE]   the scanner's tokens, one per line
//
// Each input is read whole, in bulk, then parsed in place, so that an error
// report can quote the offending line: "FILE:LINE:COLUMN: message", the part
// of the line around the column, a caret under the column. Standard input
// ("-" or no FILE) is called <stdin>. Standard output goes through a buffer
// of the program's own (nothing here writes through C stdio).
// Exit status: 0 on success, 1 for malformed input or an unreadable file,
// 2 for a usage error.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "event_printer.h"
#include "file_io.h"
#include "json_writer.h"
#include "source_text.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"
#include "treeloom/parser.h"

namespace {

constexpr char StdinName[] = "<stdin>";

constexpr char Usage[] =
    "usage: treeloom COMMAND [OPTIONS] [FILE...]\n"
    "\n"
    "Commands:\n"
    "  check FILE...       check that every document of each file is\n"
    "                      well-formed YAML (--strict: portable YAML)\n"
    "  json [FILE]         write each document as JSON (--pretty: indented)\n"
    "  dump [FILE]         load every document and write it back as YAML\n"
    "                      (--indent N, --flow, --block, --reformat)\n"
    "  events [FILE]       print the parse events, one per line\n"
    "  tokens [FILE]       print the scanner's tokens, one per line\n"
    "\n"
    "FILE may be - for standard input, called <stdin> in messages; all but\n"
    "check read standard input when FILE is left out. An error in the input\n"
    "is reported as FILE:LINE:COLUMN: message, then the line (40 characters\n"
    "either side of the column at most, ... where it is cut) and a caret\n"
    "under the column. Run 'treeloom COMMAND --help' for a command's\n"
    "options.\n"
    "\n"
    "treeloom --version prints the version.\n"
    "\n"
    "Exit status: 0 on success, 1 for malformed input or an unreadable file,\n"
    "2 for a usage error.\n";

// One subcommand: its name, its synopsis, the rest of its --help text and
// what runs it.
struct Command {
  const char* name;
  const char* synopsis;
  const char* help;
};

const Command Commands[] = {
    {"check", "treeloom check [--strict] FILE...",
     "Reads every document of each FILE (- for standard input) and prints\n"
     "nothing when all are well-formed. For each file with an error it\n"
     "prints FILE:LINE:COLUMN: message, the offending line (around the\n"
     "column) and a caret under the column, then goes on with the next file; the exit status is 1 when\n"
     "any file had an error or could not be read.\n"
     "\n"
     "  --strict       also refuse what treeloom reads by default though\n"
     "                 YAML does not allow it (continuation lines of quoted\n"
     "                 scalars and closing brackets of flow collections\n"
     "                 indented less than their node), and duplicate keys in\n"
     "                 a mapping: a file that passes reads alike everywhere\n"
     "  -h, --help     show this help\n"},
    {"json", "treeloom json [--pretty] [FILE]",
     "Writes each document of FILE as JSON, one document per line.\n"
     "\n"
     "  --pretty       indent by two spaces, one value per line\n"
     "  -h, --help     show this help\n"
     "\n"
     "Sequences become arrays and maps objects. A plain scalar without a tag\n"
     "becomes null (~, null, Null, NULL, empty), true or false (true, True,\n"
     "TRUE, false, False, FALSE), or a number when it is a YAML 1.2 core-\n"
     "schema integer (decimal, 0o octal, 0x hex; written in decimal, exactly,\n"
     "at any size) or float (digits kept as written); .inf, -.inf and .nan\n"
     "stay strings, as does every quoted or block scalar. An explicit\n"
     "!!null, !!bool, !!int or !!float tag resolves by that type alone.\n"
     "Octal and hex literals of more than 4096 digits stay strings.\n"
     "A map key must be a scalar; its text is the key (a null key is\n"
     "\"null\"). Aliases are expanded; a document whose aliases expand to\n"
     "more than 64 MiB, or an alias inside the collection it names, is an\n"
     "error.\n"},
    {"dump", "treeloom dump [--indent N] [--flow|--block] [--reformat] [FILE]",
     "Loads every document of FILE and writes it back as YAML, \"---\"\n"
     "between documents.\n"
     "\n"
     "  --indent N     indent collections by N spaces (2 to 9, default 2)\n"
     "  --flow         write every collection in flow style\n"
     "  --block        write every collection in block style, down to 32\n"
     "                 levels deep (deeper ones stay flow)\n"
     "  --reformat     write in the writer's own layout, without the\n"
     "                 recorded styles, indentation and comments\n"
     "  -h, --help     show this help\n"
     "\n"
     "By default each document is written as it was read: its directives\n"
     "and \"---\" and \"...\" markers, scalars in their styles, collections\n"
     "indented as they were, anchors under their names, comments and blank\n"
     "lines in place. Any option writes it in the\n"
     "writer's own layout, where each collection keeps the style it was read\n"
     "in unless --flow or --block says otherwise.\n"},
    {"events", "treeloom events [FILE]",
     "Prints the parse events of FILE, one per line, in the notation of the\n"
     "YAML test suite: +STR, +DOC, +MAP, =VAL :text, =ALI *1, -MAP, ...\n"
     "Anchors print as their numbers; a plain scalar prints with ':', any\n"
     "other with '\"'.\n"
     "\n"
     "  -h, --help     show this help\n"},
    {"tokens", "treeloom tokens [FILE]",
     "Prints the scanner's tokens of FILE, one per line: NAME: value params.\n"
     "The tokens are not parsed, so a stream the parser would refuse may\n"
     "still print in full.\n"
     "\n"
     "  -h, --help     show this help\n"},
};

// Settings of the dump and json commands.
struct Options {
  unsigned indent = 2;
  YAML::EMITTER_MANIP style = YAML::Auto;
  // A setting given for the layout, which then replaces the recorded one.
  bool reformat = false;
  bool pretty = false;
  bool strict = false;
};

// One input, read whole.
struct Input {
  std::string name;
  std::string bytes;
};

// A do-nothing handler: check only needs the parser to get to the end.
class Discard : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::AnchorId) override {}
  void OnAlias(const YAML::Mark&, YAML::AnchorId) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::AnchorId,
                const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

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

void RunEvents(std::istream& in, const Options&) {
  YAML::Parser parser(in);
  treeloom_tools::EventPrinter printer(std::cout);
  std::cout << "+STR\n";
  while (parser.HandleNextDocument(printer)) {
  }
  std::cout << "-STR\n";
}

void RunTokens(std::istream& in, const Options&) {
  YAML::Parser parser(in);
  parser.PrintTokens(std::cout);
}

void RunCheck(std::istream& in, const Options& options) {
  YAML::Parser parser(in);
  parser.SetStrict(options.strict);
  Discard discard;
  while (parser.HandleNextDocument(discard)) {
  }
}

void RunJson(std::istream& in, const Options& options) {
  YAML::Parser parser(in);
  treeloom_tools::JsonWriter writer(options.pretty);
  // Each document is written as soon as it is complete, so that the
  // documents before an error are printed.
  while (parser.HandleNextDocument(writer)) std::cout << writer.Text() << '\n';
}

void RunDump(std::istream& in, const Options& options) {
  std::vector<YAML::Node> documents = YAML::LoadAll(in);
  if (!options.reformat) {
    std::cout << YAML::DumpAll(documents);
    return;
  }
  YAML::Emitter out(std::cout);
  out.SetIndent(options.indent);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) out << YAML::BeginDoc;
    if (options.style == YAML::Auto)
      out << documents[i];
    else
      out << WithStyle(documents[i], options.style == YAML::Flow
                                         ? YAML::EmitterStyle::Flow
                                         : YAML::EmitterStyle::Block);
  }
  if (!documents.empty()) std::cout << '\n';
  if (!out.good())
    throw YAML::EmitterException("cannot write the documents: " +
                                 out.GetLastError());
}

// Reads a whole input; false, with the reason on standard error, when it
// cannot be read.
bool Read(const std::string& argument, Input& input) {
  input.name = argument == "-" ? StdinName : argument;
  std::string error;
  if (treeloom_tools::ReadWhole(argument, input.bytes, error)) return true;
  std::cerr << "treeloom: " << error << '\n';
  return false;
}

// Runs one command over one input; 0, or 1 after reporting the error.
int Process(const std::string& argument,
            void (*run)(std::istream&, const Options&),
            const Options& options) {
  Input input;
  if (!Read(argument, input)) return 1;
  try {
    treeloom_tools::InPlaceStream in(input.bytes.data(), input.bytes.size());
    run(in, options);
    return 0;
  } catch (const YAML::Exception& e) {
    std::cout.flush();
    treeloom_tools::ReportError(std::cerr, input.name,
                                treeloom_tools::DecodedText(input.bytes),
                                e.mark, e.msg);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << input.name << ": " << e.what() << '\n';
  }
  return 1;
}

int UsageError(const std::string& message, const Command* command) {
  std::cerr << "treeloom: " << message << '\n';
  if (command)
    std::cerr << "usage: " << command->synopsis << "\nRun 'treeloom "
              << command->name << " --help' for details.\n";
  else
    std::cerr << Usage;
  return 2;
}

}  // namespace

static int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no command given", nullptr);
  if (args[0] == "-h" || args[0] == "--help") {
    std::cout << Usage;
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "treeloom " << TREELOOM_VERSION << '\n';
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& c : Commands)
    if (args[0] == c.name) command = &c;
  if (!command) return UsageError("unknown command '" + args[0] + "'", nullptr);
  const std::string name = command->name;

  Options options;
  std::vector<std::string> files;
  bool optionsEnd = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: " << command->synopsis << "\n\n" << command->help;
      return 0;
    } else if (name == "check" && arg == "--strict") {
      options.strict = true;
    } else if (name == "json" && arg == "--pretty") {
      options.pretty = true;
    } else if (name == "dump" && arg == "--flow") {
      options.style = YAML::Flow;
      options.reformat = true;
    } else if (name == "dump" && arg == "--block") {
      options.style = YAML::Block;
      options.reformat = true;
    } else if (name == "dump" && arg == "--reformat") {
      options.reformat = true;
    } else if (name == "dump" && arg == "--indent") {
      if (i + 1 == args.size())
        return UsageError("--indent needs a value", command);
      const std::string& value = args[++i];
      if (value.size() != 1 || value[0] < '2' || value[0] > '9')
        return UsageError("--indent takes 2 to 9, not '" + value + "'",
                          command);
      options.indent = static_cast<unsigned>(value[0] - '0');
      options.reformat = true;
    } else {
      return UsageError("unknown option '" + arg + "' for " + name, command);
    }
  }

  void (*run)(std::istream&, const Options&) = nullptr;
  if (name == "check") {
    if (files.empty()) return UsageError("check needs a FILE", command);
    int status = 0;
    for (const std::string& file : files)
      if (Process(file, RunCheck, options) != 0) status = 1;
    return status;
  }
  if (name == "json") run = RunJson;
  if (name == "dump") run = RunDump;
  if (name == "events") run = RunEvents;
  if (name == "tokens") run = RunTokens;
  if (files.size() > 1)
    return UsageError(name + " takes at most one FILE", command);
  return Process(files.empty() ? "-" : files[0], run, options);
}

// Standard output goes through a buffer that is drained at the end, and a
// failed write is an error: output cut short must not exit with 0.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  treeloom_tools::FdOutputBuffer output(STDOUT_FILENO);
  std::streambuf* const previous = std::cout.rdbuf(&output);
  int status = Main(argc, argv);
  std::cout.flush();
  if (!std::cout.good() && status == 0) {
    std::cerr << "treeloom: cannot write the output\n";
    status = 1;
  }
  std::cout.rdbuf(previous);
  return status;
}
