// SPDX-License-Identifier: MIT
// Round trips over the YAML test suite. For every valid case that loads,
// each root dumped and loaded again gives an equal graph: the same shape,
// kinds, scalar texts, sharing and tags, the non-specific "?" and "!"
// aside. And the parser's events, written through EmitFromEvents and
// parsed again, come back the same. Over every case that loads, valid or
// not, the dumped text reads back with each scalar of the same core-schema
// type, and dumping it again gives the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "treeloom/emit_from_events.h"
#include "support/core_schema.h"
#include "support/event_log.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"
#include "treeloom/parser.h"
#include "support/yaml_suite.h"

namespace {

namespace fs = std::filesystem;

const fs::path SuiteDir = TREELOOM_YAML_TEST_SUITE_DIR;

using treeloom_test::ReadFile;
using treeloom_test::SuiteCase;

std::vector<SuiteCase> ValidCases() {
  return treeloom_test::ValidSuiteCases(SuiteDir);
}

// The replay numbers shared nodes in the order it reaches them, so equal
// replays mean equal sharing as well as equal content.
std::string Replay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  YAML::NodeEvents events(node);
  events.Emit(log);
  return log.Text();
}

// As Replay, with the scalars that carry no tag of their own marked with
// the type a reader gives them.
std::string TypedReplay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  treeloom_test::CoreTypedEvents typed(log);
  YAML::NodeEvents events(node);
  events.Emit(typed);
  return log.Text();
}

// Sends every event to two handlers.
class Tee : public YAML::EventHandler {
 public:
  Tee(YAML::EventHandler& a_, YAML::EventHandler& b_) : a(a_), b(b_) {}
  void OnDocumentStart(const YAML::Mark& m) override {
    a.OnDocumentStart(m);
    b.OnDocumentStart(m);
  }
  void OnDocumentEnd() override {
    a.OnDocumentEnd();
    b.OnDocumentEnd();
  }
  void OnNull(const YAML::Mark& m, YAML::AnchorId anchor) override {
    a.OnNull(m, anchor);
    b.OnNull(m, anchor);
  }
  void OnAlias(const YAML::Mark& m, YAML::AnchorId anchor) override {
    a.OnAlias(m, anchor);
    b.OnAlias(m, anchor);
  }
  void OnScalar(const YAML::Mark& m, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    a.OnScalar(m, tag, anchor, value);
    b.OnScalar(m, tag, anchor, value);
  }
  void OnSequenceStart(const YAML::Mark& m, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value style) override {
    a.OnSequenceStart(m, tag, anchor, style);
    b.OnSequenceStart(m, tag, anchor, style);
  }
  void OnSequenceEnd() override {
    a.OnSequenceEnd();
    b.OnSequenceEnd();
  }
  void OnMapStart(const YAML::Mark& m, const std::string& tag,
                  YAML::AnchorId anchor,
                  YAML::EmitterStyle::value style) override {
    a.OnMapStart(m, tag, anchor, style);
    b.OnMapStart(m, tag, anchor, style);
  }
  void OnMapEnd() override {
    a.OnMapEnd();
    b.OnMapEnd();
  }

 private:
  YAML::EventHandler& a;
  YAML::EventHandler& b;
};

void Parse(std::istream& in, YAML::EventHandler& handler) {
  YAML::Parser parser(in);
  while (parser.HandleNextDocument(handler)) {
  }
}

class RoundTrip : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(RoundTrip, DumpThenLoadGivesAnEqualGraph) {
  const SuiteCase& c = GetParam();
  std::vector<YAML::Node> roots;
  try {
    roots = YAML::LoadAll(ReadFile(c.dir / "in.yaml"));
  } catch (const YAML::Exception& e) {
    GTEST_SKIP() << "the parser rejects this case: " << e.what();
  }
  for (std::size_t i = 0; i < roots.size(); ++i) {
    for (const auto layout :
         {YAML::DumpLayout::AsLoaded, YAML::DumpLayout::Normalised}) {
      const bool asLoaded = layout == YAML::DumpLayout::AsLoaded;
      SCOPED_TRACE("document " + std::to_string(i) +
                   (asLoaded ? ", as loaded" : ", normalised"));
      const std::string text = YAML::Dump(roots[i], layout);
      YAML::Node again;
      try {
        again = YAML::Load(text);
      } catch (const YAML::Exception& e) {
        ADD_FAILURE() << e.what() << "\n--- dumped text:\n" << text;
        continue;
      }
      EXPECT_EQ(Replay(again), Replay(roots[i])) << "--- dumped text:\n"
                                                 << text;
      // The text kept its layout, so a second dump changes nothing.
      if (asLoaded) {
        EXPECT_EQ(YAML::Dump(again), text);
      }
    }
  }
}

TEST_P(RoundTrip, EventsWrittenAndParsedAgainAreTheSame) {
  const SuiteCase& c = GetParam();
  treeloom_test::EventLog first;
  YAML::Emitter out;
  {
    YAML::EmitFromEvents writer(out);
    Tee tee(first, writer);
    std::istringstream in(ReadFile(c.dir / "in.yaml"));
    try {
      Parse(in, tee);
    } catch (const YAML::Exception& e) {
      GTEST_SKIP() << "the parser rejects this case: " << e.what();
    }
  }
  ASSERT_TRUE(out.good()) << out.GetLastError() << "\n--- text:\n"
                          << out.c_str();
  const std::string text(out.c_str(), out.size());
  treeloom_test::EventLog second;
  std::istringstream in(text);
  try {
    Parse(in, second);
  } catch (const YAML::Exception& e) {
    FAIL() << e.what() << "\n--- written text:\n" << text;
  }
  EXPECT_EQ(second.Text(), first.Text()) << "--- written text:\n" << text;
}

class DumpFidelity : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(DumpFidelity, DumpReadsBackWithTheSameTypesAndDumpsTheSame) {
  const SuiteCase& c = GetParam();
  std::vector<YAML::Node> roots;
  try {
    roots = YAML::LoadAll(ReadFile(c.dir / "in.yaml"));
  } catch (const YAML::Exception& e) {
    GTEST_SKIP() << "does not load: " << e.what();
  }
  for (std::size_t i = 0; i < roots.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    const std::string text = YAML::Dump(roots[i]);
    YAML::Node again;
    try {
      again = YAML::Load(text);
    } catch (const YAML::Exception& e) {
      ADD_FAILURE() << e.what() << "\n--- dumped text:\n" << text;
      continue;
    }
    EXPECT_EQ(TypedReplay(again), TypedReplay(roots[i]))
        << "--- dumped text:\n" << text;
    EXPECT_EQ(YAML::Dump(again), text) << "--- dumped text:\n" << text;
  }
  // The stream as a whole, with its markers and directives.
  const std::string stream = YAML::DumpAll(roots);
  std::vector<YAML::Node> streamAgain;
  try {
    streamAgain = YAML::LoadAll(stream);
  } catch (const YAML::Exception& e) {
    FAIL() << e.what() << "\n--- dumped stream:\n" << stream;
  }
  ASSERT_EQ(streamAgain.size(), roots.size()) << stream;
  for (std::size_t i = 0; i < roots.size(); ++i)
    EXPECT_EQ(TypedReplay(streamAgain[i]), TypedReplay(roots[i]))
        << "--- dumped stream:\n" << stream;
  EXPECT_EQ(YAML::DumpAll(streamAgain), stream) << stream;
}

// Inputs the fuzzing of the load, dump and load-back cycle found: each
// dumps as shown, and that text loads into a graph that dumps the same.
TEST(RoundTripFound, DumpedTextLoadsBackTheSame) {
  struct Case {
    const char* name;
    std::string input;
    std::string dumped;
  };
  const Case cases[] = {
      // Raw bytes FE FF at the start of the output would read back as a
      // UTF-16 byte-order mark.
      {"malformed bytes of a byte-order mark", "?\t\xFE\xFF&",
       "\xEF\xBF\xBD\xEF\xBF\xBD&: ~"},
      // An overlong NUL must not reach the output raw, where it would read
      // as UTF-16.
      {"overlong NUL", "z\xC0\x80\xF0\xA3\xB8\xA0",
       "z\xEF\xBF\xBD\xF0\xA3\xB8\xA0"},
      {"overlong colon", "'a\xC0\xBA b'", "a\xEF\xBF\xBD b"},
      {"anchored literal block in a sequence", "- &1 |-\n  ab\n- *1",
       "- &1 ab\n- *1"},
      {"tag from a prefix with escapes",
       "%TAG !e! tag:a%C3%A9,2000:\n--- !e!x y", "!<tag:a%C3%A9,2000:x> y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<YAML::Node> roots = YAML::LoadAll(c.input);
    ASSERT_EQ(roots.size(), 1u);
    const std::string text =
        YAML::Dump(roots[0], YAML::DumpLayout::Normalised);
    EXPECT_EQ(text, c.dumped);
    const YAML::Node again = YAML::Load(text);
    EXPECT_EQ(YAML::Dump(again, YAML::DumpLayout::Normalised), text);
    // As loaded, the text differs (a final line break, the input's
    // styles) but reads back as the same data and dumps the same again.
    const std::string kept = YAML::Dump(roots[0]);
    const YAML::Node keptAgain = YAML::Load(kept);
    EXPECT_EQ(Replay(keptAgain), Replay(again)) << kept;
    EXPECT_EQ(YAML::Dump(keptAgain), kept);
  }
}

std::string CaseName(const ::testing::TestParamInfo<SuiteCase>& info) {
  std::string name = info.param.id;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Suite, RoundTrip, ::testing::ValuesIn(ValidCases()),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RoundTrip);
INSTANTIATE_TEST_SUITE_P(Suite, DumpFidelity,
                         ::testing::ValuesIn(treeloom_test::AllSuiteCases(
                             SuiteDir)),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DumpFidelity);

TEST(RoundTripSetup, SuiteIsPresent) {
  if (ValidCases().empty())
    GTEST_SKIP() << "YAML test suite not found at " << SuiteDir
                 << "; set TREELOOM_YAML_TEST_SUITE_DIR to run it";
  SUCCEED();
}

}  // namespace
