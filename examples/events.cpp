// SPDX-License-Identifier: MIT
// Event parsing: a Parser calls an EventHandler for each node of each
// document, without building a graph. This one prints an outline of the
// stream and counts the scalars.
#include <iostream>
#include <sstream>
#include <string>

#include "treeloom/treeloom.h"

// [handler]
class Outline : public YAML::EventHandler {
 public:
  int scalars = 0;

  void OnDocumentStart(const YAML::Mark& mark) override {
    std::cout << "document at line " << mark.line + 1 << '\n';
    depth = 1;
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::AnchorId) override { Line("null"); }
  void OnAlias(const YAML::Mark&, YAML::AnchorId anchor) override {
    Line("alias of anchor " + std::to_string(anchor));
  }
  void OnScalar(const YAML::Mark&, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    ++scalars;
    // "?": a plain scalar without a tag; "!": quoted or block.
    Line((tag == "?"   ? "plain "
          : tag == "!" ? "quoted "
                       : tag + " ") +
         value + (anchor ? " &" + std::to_string(anchor) : ""));
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                       YAML::EmitterStyle::value) override {
    Line("sequence");
    ++depth;
  }
  void OnSequenceEnd() override { --depth; }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {
    Line("map");
    ++depth;
  }
  void OnMapEnd() override { --depth; }

 private:
  void Line(const std::string& text) {
    std::cout << std::string(2 * depth, ' ') << text << '\n';
  }
  int depth = 0;
};
// [handler]

int main() {
  // [parse]
  std::istringstream in("a: &x 1\nb: [*x, 'two', !!int 3]\n--- ~\n");
  YAML::Parser parser(in);
  Outline outline;
  while (parser.HandleNextDocument(outline)) {
  }
  std::cout << outline.scalars << " scalars\n";
  // [parse]

  // [error]
  std::istringstream bad("key: \"unclosed\n");
  YAML::Parser failing(bad);
  try {
    while (failing.HandleNextDocument(outline)) {
    }
  } catch (const YAML::ParserException& e) {
    std::cout << e.what() << '\n'
              << "bare message: " << e.msg << ", line " << e.mark.line + 1
              << ", column " << e.mark.column + 1 << '\n';
  }
  // [error]

  // [strict]
  std::istringstream twice("a: 1\nb: 2\na: 3\n");
  YAML::Parser strict(twice);
  strict.SetStrict(true);
  try {
    while (strict.HandleNextDocument(outline)) {
    }
  } catch (const YAML::ParserException& e) {
    std::cout << e.what() << '\n';
  }
  // [strict]
}
