// SPDX-License-Identifier: MIT
// Runs the parser over every case of the YAML test suite: invalid cases must
// end in ParserException, valid ones must produce the suite's events once
// both sides are normalised for what this library's events do not carry.
// The leniencies the parser keeps by default are listed, with the reason,
// in suite_expectations.txt; the list is checked both ways, so it stays
// true. A strict parser has no leniency: every case passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "event_printer.h"
#include "treeloom/exceptions.h"
#include "treeloom/null.h"
#include "treeloom/parser.h"
#include "support/yaml_suite.h"

namespace {

namespace fs = std::filesystem;

const fs::path SuiteDir = TREELOOM_YAML_TEST_SUITE_DIR;
const fs::path ExpectationsFile =
    fs::path(TREELOOM_TEST_SOURCE_DIR) / "parser" / "suite_expectations.txt";

using treeloom_test::ReadFile;
using treeloom_test::SuiteCase;

std::vector<SuiteCase> ListCases() { return treeloom_test::AllSuiteCases(SuiteDir); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Reads the suite's event text escapes back into raw text, so that a plain
// scalar's text can be tested for a null spelling.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += c; break;
    }
  }
  return out;
}

// Normalises a list of events: document markers, flow markers and the
// non-specific tag <!> are dropped, scalar styles kept; anchors are
// numbered in order of definition per document; a plain scalar that
// spells null becomes a null when it has no tag or the null tag.
std::vector<std::string> Normalise(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  std::map<std::string, int> anchors;
  int lastAnchor = 0;
  for (const std::string& line : events) {
    const std::string head = line.substr(0, 4);
    if (head == "+DOC") {
      anchors.clear();
      lastAnchor = 0;
      out.push_back("+DOC");
      continue;
    }
    if (head == "-DOC") {
      out.push_back("-DOC");
      continue;
    }
    if (head == "=ALI") {
      const std::string name = line.substr(6);
      const auto it = anchors.find(name);
      out.push_back("=ALI *" +
                    (it == anchors.end() ? "?" + name : std::to_string(it->second)));
      continue;
    }
    std::string rest = line.size() > 4 ? line.substr(5) : std::string();
    std::string anchor;
    std::string tag;
    bool tagged = false;
    for (;;) {
      if (rest.compare(0, 2, "{}") == 0 || rest.compare(0, 2, "[]") == 0) {
        rest = rest.size() > 2 ? rest.substr(3) : std::string();
      } else if (!rest.empty() && rest[0] == '&') {
        const std::size_t end = rest.find(' ');
        const std::string name = rest.substr(1, end == std::string::npos ? end : end - 1);
        anchors[name] = ++lastAnchor;
        anchor = " &" + std::to_string(lastAnchor);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
      } else if (!rest.empty() && rest[0] == '<') {
        const std::size_t end = rest.find('>');
        tag = rest.substr(0, end + 1);
        tagged = tag != "<tag:yaml.org,2002:null>";
        if (tag == "<!>") tag.clear();
        rest = end + 1 < rest.size() ? rest.substr(end + 2) : std::string();
      } else {
        break;
      }
    }
    if (head == "=VAL") {
      const char style = rest.empty() ? ':' : rest[0];
      const std::string text = rest.empty() ? std::string() : rest.substr(1);
      if (style == ':' && !tagged && YAML::IsNullString(Unescape(text)))
        out.push_back("=NULL" + anchor);
      else
        out.push_back("=VAL" + anchor + (tag.empty() ? "" : " " + tag) + " " +
                      style + text);
    } else {
      out.push_back(head + anchor + (tag.empty() ? "" : " " + tag));
    }
  }
  return out;
}

struct Outcome {
  std::string kind;  // pass, accepts-invalid, rejects-valid, differs
  std::string detail;
};

Outcome RunCase(const SuiteCase& c, bool strict = false) {
  const bool invalid = fs::exists(c.dir / "error");
  std::ifstream in(c.dir / "in.yaml", std::ios::binary);
  std::ostringstream events;
  events << "+STR\n";
  try {
    YAML::Parser parser(in);
    parser.SetStrict(strict);
    treeloom_tools::EventPrinter printer(events);
    while (parser.HandleNextDocument(printer)) {
    }
  } catch (const YAML::ParserException& e) {
    if (invalid) return {"pass", ""};
    return {"rejects-valid", e.what()};
  }
  events << "-STR\n";
  if (invalid) return {"accepts-invalid", events.str()};

  const std::vector<std::string> expected =
      Normalise(Lines(ReadFile(c.dir / "test.event")));
  const std::vector<std::string> actual = Normalise(Lines(events.str()));
  if (expected == actual) return {"pass", ""};
  std::string detail = "expected:\n";
  for (const auto& l : expected) detail += "  " + l + "\n";
  detail += "actual:\n";
  for (const auto& l : actual) detail += "  " + l + "\n";
  return {"differs", detail};
}

const char StrictPrefix[] = "strict-";

// ID, outcome and reason, separated by whitespace; '#' starts a comment.
// The outcomes of strict parsing are those that begin with "strict-"; the
// rest are those of the default parser.
std::map<std::string, std::string> ReadExpectations(bool strict = false) {
  std::map<std::string, std::string> expected;
  std::ifstream in(ExpectationsFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id;
    std::string outcome;
    fields >> id >> outcome;
    if (id.empty()) continue;
    const bool strictOutcome = outcome.compare(0, 7, StrictPrefix) == 0;
    if (strictOutcome != strict) continue;
    expected[id] = strict ? outcome.substr(7) : outcome;
  }
  return expected;
}

class YamlTestSuite : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(YamlTestSuite, OutcomeAsExpected) {
  const SuiteCase& c = GetParam();
  static const std::map<std::string, std::string> expectations =
      ReadExpectations();
  const auto it = expectations.find(c.id);
  const std::string expected = it == expectations.end() ? "pass" : it->second;
  const Outcome outcome = RunCase(c);
  EXPECT_EQ(outcome.kind, expected) << c.id << "\n" << outcome.detail;
}

// Strict parsing keeps no leniency: every invalid case is refused, and
// every valid one reads as without it.
TEST_P(YamlTestSuite, StrictRefusesEveryInvalidCase) {
  const SuiteCase& c = GetParam();
  static const std::map<std::string, std::string> expectations =
      ReadExpectations(true);
  const auto it = expectations.find(c.id);
  const std::string expected = it == expectations.end() ? "pass" : it->second;
  if (fs::exists(c.dir / "error")) {
    EXPECT_EQ(expected, "pass") << c.id << ": an invalid case has no strict leniency";
  }
  const Outcome outcome = RunCase(c, true);
  EXPECT_EQ(outcome.kind, expected) << c.id << "\n" << outcome.detail;
}

std::string CaseName(const ::testing::TestParamInfo<SuiteCase>& info) {
  std::string name = info.param.id;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, YamlTestSuite, ::testing::ValuesIn(ListCases()),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(YamlTestSuite);

TEST(YamlTestSuiteSetup, SuiteIsPresent) {
  if (ListCases().empty())
    GTEST_SKIP() << "YAML test suite not found at " << SuiteDir
                 << "; set TREELOOM_YAML_TEST_SUITE_DIR to run it";
  SUCCEED();
}

TEST(YamlTestSuiteSetup, ExpectationsNameExistingCases) {
  const std::vector<SuiteCase> cases = ListCases();
  if (cases.empty()) GTEST_SKIP() << "YAML test suite not found";
  std::map<std::string, std::string> all = ReadExpectations();
  for (const auto& entry : ReadExpectations(true)) all.insert(entry);
  for (const auto& entry : all) {
    const bool found =
        std::any_of(cases.begin(), cases.end(),
                    [&](const SuiteCase& c) { return c.id == entry.first; });
    EXPECT_TRUE(found) << "expectation for unknown case " << entry.first;
  }
}

}  // namespace
