// SPDX-License-Identifier: MIT
// Parses the input into events. Whatever the bytes, the parser delivers
// well-formed documents (one node each, collections closed in order, map
// entries in pairs) and ends with no document left or a ParserException
// with a position. The token printer runs over the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/parser.h"

namespace {

using treeloom_fuzz::Check;

// Checks the order of events as they arrive.
class Grammar : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {
    Check(!inDocument, "document inside a document");
    inDocument = true;
    nodesInDocument = 0;
  }
  void OnDocumentEnd() override {
    Check(inDocument && open.empty(), "document end out of place");
    Check(nodesInDocument == 1, "a document without exactly one node");
    inDocument = false;
    ++documents;
  }
  void OnNull(const YAML::Mark&, YAML::AnchorId) override { Node(); }
  void OnAlias(const YAML::Mark&, YAML::AnchorId anchor) override {
    Check(anchor != YAML::NoAnchor, "an alias to no anchor");
    Node();
  }
  void OnScalar(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                const std::string&) override {
    Check(!tag.empty(), "a scalar without a tag");
    Node();
  }
  void OnSequenceStart(const YAML::Mark&, const std::string& tag,
                       YAML::AnchorId, YAML::EmitterStyle::value) override {
    Check(!tag.empty(), "a sequence without a tag");
    Node();
    open.push_back({'s', 0});
  }
  void OnSequenceEnd() override {
    Check(!open.empty() && open.back().kind == 's', "sequence end out of place");
    open.pop_back();
  }
  void OnMapStart(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {
    Check(!tag.empty(), "a map without a tag");
    Node();
    open.push_back({'m', 0});
  }
  void OnMapEnd() override {
    Check(!open.empty() && open.back().kind == 'm', "map end out of place");
    Check(open.back().entries % 2 == 0, "a map key without a value");
    open.pop_back();
  }

  int documents = 0;

 private:
  struct Open {
    char kind;
    std::size_t entries;
  };

  void Node() {
    Check(inDocument, "a node outside a document");
    if (open.empty())
      ++nodesInDocument;
    else
      ++open.back().entries;
    Check(open.size() <= YAML::Parser::MaxNestingDepth,
          "collections nested beyond the limit");
  }

  bool inDocument = false;
  int nodesInDocument = 0;
  std::vector<Open> open;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(text);
    YAML::Parser parser(in);
    Grammar grammar;
    try {
      while (parser.HandleNextDocument(grammar)) {
      }
      // After the last document the parser stays empty.
      Check(!parser.HandleNextDocument(grammar), "a document after the end");
    } catch (const YAML::ParserException& e) {
      treeloom_fuzz::CheckPositioned(e);
    }
  }
  {
    std::istringstream in(text);
    YAML::Parser parser(in);
    std::ostringstream tokens;
    try {
      parser.PrintTokens(tokens);
    } catch (const YAML::ParserException& e) {
      treeloom_fuzz::CheckPositioned(e);
    }
  }
  return 0;
}
