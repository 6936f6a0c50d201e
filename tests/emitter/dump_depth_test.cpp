// SPDX-License-Identifier: MIT
// Dumping deep graphs: block style up to MaxBlockDumpDepth, flow below it,
// text linear in the graph at any depth, and round trips of generated
// graphs that cross that depth in every kind of collection.
#include "treeloom/dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"

namespace {

using YAML::AnchorId;
using YAML::EmitterStyle;
using YAML::MaxBlockDumpDepth;
using YAML::NoAnchor;

const YAML::Mark M;

enum class Kind { Seq, Map };

// A chain of `depth` collections of one kind and style, each the only entry
// (or the value of the key "k") of the one above, ending in the scalar "v".
YAML::Node Chain(Kind kind, std::size_t depth, EmitterStyle::value style) {
  YAML::NodeBuilder builder;
  builder.OnDocumentStart(M);
  for (std::size_t i = 0; i < depth; ++i) {
    if (kind == Kind::Seq) {
      builder.OnSequenceStart(M, "?", NoAnchor, style);
    } else {
      builder.OnMapStart(M, "?", NoAnchor, style);
      builder.OnScalar(M, "?", NoAnchor, "k");
    }
  }
  builder.OnScalar(M, "?", NoAnchor, "v");
  for (std::size_t i = 0; i < depth; ++i)
    kind == Kind::Seq ? builder.OnSequenceEnd() : builder.OnMapEnd();
  builder.OnDocumentEnd();
  return builder.Root();
}

std::string Replay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  YAML::NodeEvents events(node);
  events.Emit(log);
  return log.Text();
}

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (const char ch : text)
    if (ch != ' ' && ch != '\n') out += ch;
  return out;
}

TEST(DumpDepth, BlockUpToTheDepthThenFlow) {
  const std::size_t max = MaxBlockDumpDepth;
  for (const std::size_t depth : {max - 1, max, max + 1, max + 3}) {
    SCOPED_TRACE(depth);
    std::string expected;
    for (std::size_t i = 0; i < depth && i < max; ++i) {
      if (i > 0) expected += '\n';
      expected += std::string(2 * i, ' ') + "k:";
    }
    const std::size_t flow = depth > max ? depth - max : 0;
    expected += " " + Repeat("{k: ", flow) + "v" + std::string(flow, '}');
    EXPECT_EQ(YAML::Dump(Chain(Kind::Map, depth, EmitterStyle::Block)),
              expected);

    const std::string seq =
        YAML::Dump(Chain(Kind::Seq, depth, EmitterStyle::Block));
    const std::size_t lines =
        static_cast<std::size_t>(std::count(seq.begin(), seq.end(), '\n'));
    EXPECT_EQ(lines + 1, depth < max ? depth : max) << seq;
    EXPECT_EQ(WithoutBlanks(seq), Repeat("-", depth < max ? depth : max) +
                                      std::string(flow, '[') + "v" +
                                      std::string(flow, ']'));
  }
}

// A graph far deeper than any parser accepts dumps to a few bytes a level.
TEST(DumpDepth, TextIsLinearAtAnyDepth) {
  constexpr std::size_t Depth = 100000;
  const std::size_t flow = Depth - MaxBlockDumpDepth;
  const std::string seq =
      YAML::Dump(Chain(Kind::Seq, Depth, EmitterStyle::Block));
  EXPECT_LT(seq.size(), 4 * Depth);
  EXPECT_EQ(WithoutBlanks(seq), Repeat("-", MaxBlockDumpDepth) +
                                    std::string(flow, '[') + "v" +
                                    std::string(flow, ']'));
  const std::string map =
      YAML::Dump(Chain(Kind::Map, Depth, EmitterStyle::Default));
  EXPECT_LT(map.size(), 6 * Depth);
  EXPECT_EQ(WithoutBlanks(map), Repeat("k:", MaxBlockDumpDepth) +
                                    Repeat("{k:", flow) + "v" +
                                    std::string(flow, '}'));
}

// Random graphs around a spine that crosses the block depth: every level a
// sequence or a map in any style, the spine sometimes a map's key, small
// side branches, scalars that need quoting, nulls, anchors and aliases.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng(seed) {}

  YAML::Node Graph(std::size_t spineDepth) {
    YAML::NodeBuilder builder;
    out = &builder;
    builder.OnDocumentStart(M);
    Spine(spineDepth);
    builder.OnDocumentEnd();
    return builder.Root();
  }

 private:
  std::size_t Pick(std::size_t n) { return rng() % n; }

  AnchorId MaybeAnchor() {
    return Pick(6) == 0 ? nextAnchor++ : NoAnchor;
  }
  EmitterStyle::value Style() {
    const EmitterStyle::value styles[] = {
        EmitterStyle::Default, EmitterStyle::Block, EmitterStyle::Flow};
    return styles[Pick(3)];
  }

  void Leaf() {
    static const char* const texts[] = {
        "a", "", "a: b", "- x", "#c", "x\ny", " lead", "[", "}", ",",
        "null", "*a", "&a", "!t", "'q'", "\"d\"", "tab\there", "trail "};
    switch (Pick(8)) {
      case 0:
        out->OnNull(M, MaybeAnchor());
        return;
      case 1:
        if (!done.empty()) {
          out->OnAlias(M, done[Pick(done.size())]);
          return;
        }
        break;
      default:
        break;
    }
    const AnchorId anchor = MaybeAnchor();
    out->OnScalar(M, Pick(2) ? "?" : "!", anchor,
                  texts[Pick(sizeof texts / sizeof *texts)]);
    if (anchor != NoAnchor) done.push_back(anchor);
  }

  void Branch(std::size_t depth) {
    if (depth == 0 || Pick(3) == 0) return Leaf();
    Collection([&] { Branch(depth - 1); }, Pick(3), depth - 1, Style());
  }

  void Spine(std::size_t depth) {
    if (depth == 0) return Branch(2);
    // Never flow, so that the block depth is what turns it to flow.
    const EmitterStyle::value style =
        Pick(2) ? EmitterStyle::Block : EmitterStyle::Default;
    Collection([&] { Spine(depth - 1); }, Pick(3), 2, style);
  }

  // A collection in `style` of `inner` and `others` branches at most
  // `side` deep.
  template <typename Inner>
  void Collection(Inner inner, std::size_t others, std::size_t side,
                  EmitterStyle::value style) {
    const AnchorId anchor = MaybeAnchor();
    const std::size_t at = Pick(others + 1);
    if (Pick(2) == 0) {
      out->OnSequenceStart(M, "?", anchor, style);
      for (std::size_t i = 0; i <= others; ++i)
        i == at ? inner() : Branch(side);
      out->OnSequenceEnd();
    } else {
      out->OnMapStart(M, "?", anchor, style);
      const bool asKey = Pick(4) == 0;
      for (std::size_t i = 0; i <= others; ++i) {
        // Keys differ from each other by construction: plain numbers.
        if (i == at && asKey) {
          inner();
          Branch(side);
        } else {
          out->OnScalar(M, "?", NoAnchor, std::to_string(i));
          i == at ? inner() : Branch(side);
        }
      }
      out->OnMapEnd();
    }
    if (anchor != NoAnchor) done.push_back(anchor);
  }

  std::mt19937 rng;
  YAML::NodeBuilder* out = nullptr;
  AnchorId nextAnchor = 1;
  std::vector<AnchorId> done;
};

TEST(DumpDepth, GeneratedGraphsAcrossTheDepthReadBackTheSame) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    Generator generator(seed);
    const YAML::Node graph =
        generator.Graph(MaxBlockDumpDepth - 4 + seed % 40);
    const std::string text = YAML::Dump(graph);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", text:\n" + text);
    YAML::Node again;
    ASSERT_NO_THROW(again = YAML::Load(text));
    EXPECT_EQ(Replay(again), Replay(graph));
    EXPECT_EQ(YAML::Dump(again, YAML::DumpLayout::Normalised), text);
    // Written as loaded, the text reads back the same and is stable.
    const std::string kept = YAML::Dump(again);
    YAML::Node keptAgain;
    ASSERT_NO_THROW(keptAgain = YAML::Load(kept)) << kept;
    EXPECT_EQ(Replay(keptAgain), Replay(graph));
    EXPECT_EQ(YAML::Dump(keptAgain), kept);
  }
}

}  // namespace
