// SPDX-License-Identifier: MIT
// Text the emitter writes reads back as what it was given: comment text
// stays inside its comment, flow collections continue on lines a strict
// reader accepts, long alias keys are explicit, malformed UTF-8 becomes
// U+FFFD in every form, and empty collections stay beside their keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/core_schema.h"
#include "support/event_log.h"
#include "treeloom/emitter.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"

namespace {

using namespace YAML;  // the manipulators read as they do in user code

// Turns a graph into comparable text: NodeEvents walks the node, the typed handler receives its
// events and passes them on, and the log collects them. The log is declared first because the
// typed handler writes into it.
std::string TypedReplay(const Node& node) {
  treeloom_test::EventLog log;
  treeloom_test::CoreTypedEvents typed(log);
  NodeEvents events(node);
  events.Emit(typed);
  return log.Text();
}

// A row fixes the output twice: expected pins the exact bytes, and readsAs states the meaning in a
// simpler spelling. The second catches an expected text that was itself written down wrongly.
struct ReadBackCase {
  const char* name;
  std::function<void(Emitter&)> build;
  std::string expected;  // the text, byte for byte
  std::string readsAs;   // a plain text that loads into the same graph
};

// An emitter that has failed ends the whole table, since ASSERT_TRUE returns from this function. A
// text that does not load is reported and the loop goes on with the next row.
void CheckReadBack(const std::vector<ReadBackCase>& cases) {
  for (const ReadBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter out;
    c.build(out);
    ASSERT_TRUE(out.good()) << out.GetLastError();
    // Passing the size keeps a NUL byte in the output from cutting the text short unnoticed.
    const std::string text(out.c_str(), out.size());
    EXPECT_EQ(text, c.expected);
    Node loaded;
    try {
      loaded = Load(text);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what() << "\n--- text:\n" << text;
      continue;
    }
    // Comparing replays instead of texts lets the two sides differ in comments, block or flow
    // layout and anchor names.
    EXPECT_EQ(TypedReplay(loaded), TypedReplay(Load(c.readsAs)))
        << "--- text:\n"
        << text;
  }
}

// Each kind of line break in a comment starts a new line with its own "#", set under the first
// one. After "a: b" and two blanks the "#" stands at column 6, so the next line gets six blanks.
// Characters that are not printable become U+FFFD.
TEST(EmitterReadBack, CommentTextStaysInItsComment) {
  CheckReadBack({
      {"carriage return",
       [](Emitter& o) {
         // Copied as it is, the carriage return would end the comment for a reader, and "injected:
         // yes" would become a second entry of the map.
         o << BeginMap << "a" << "b" << Comment("note\rinjected: yes")
           << EndMap;
       },
       "a: b  # note\n      # injected: yes", "a: b"},
      {"carriage return and line feed are one break",
       [](Emitter& o) { o << Comment("x\r\ny") << "v"; }, "# x\n# y\nv", "v"},
      {"next line", [](Emitter& o) { o << Comment("x\xC2\x85y: 1") << "v"; },
       "# x\n# y: 1\nv", "v"},
      {"line and paragraph separators",
       [](Emitter& o) {
         o << Comment("x\xE2\x80\xA8y\xE2\x80\xA9z") << "v";
       },
       "# x\n# y\n# z\nv", "v"},
      {"a break last",
       [](Emitter& o) { o << "v" << Comment("x\r"); }, "v  # x\n   # ", "v"},
      {"inside a flow sequence",
       [](Emitter& o) {
         // The comma after a is written before the comment, because behind the "#" it would be
         // lost. The bracket in the comment text stays behind a "#" too and so does not close the
         // sequence.
         o << Flow << BeginSeq << "a" << Comment("c\r]: x") << "b" << EndSeq;
       },
       "[a,  # c\n     # ]: x\nb]", "[a, b]"},
      {"characters that are not printable",
       [](Emitter& o) { o << Comment("a\x01" "b\x7F" "c\xC2\x9F" "d") << "v"; },
       "# a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\nv", "v"},
  });
}

// YAML wants the continuation lines of a flow collection indented deeper than the block collection
// around it. At the top level there is no such block, so column 0 is allowed there.
TEST(EmitterReadBack, FlowLinesAreIndentedPastTheBlockAround) {
  CheckReadBack({
      {"flow sequence as a map value",
       [](Emitter& o) {
         // The map stands at column 0, so the lines with y and z start at column 2. Each comma
         // stays on the line of the item before it.
         o << BeginMap << "k" << Flow << BeginSeq << "x" << Newline << "y"
           << Comment("c") << "z" << EndSeq << EndMap;
       },
       "k: [x,\n  y,  # c\n  z]", "k: [x, y, z]"},
      {"flow map in a block sequence",
       [](Emitter& o) {
         o << BeginSeq << "a" << Flow << BeginMap << "x" << Newline << "y"
           << "z" << "w" << EndMap << EndSeq;
       },
       "- a\n- {x:\n  y, z: w}", "[a, {x: y, z: w}]"},
      {"flow in flow in a nested block map",
       [](Emitter& o) {
         // Three collections lie inside the outermost map, at two columns each, so y starts at
         // column 6.
         o << BeginMap << "a" << BeginMap << "b" << Flow << BeginSeq << "x"
           << BeginSeq << Newline << "y" << EndSeq << EndSeq << EndMap
           << EndMap;
       },
       "a:\n  b: [x, [\n      y]]", "a: {b: [x, [y]]}"},
      {"a key after a line break",
       [](Emitter& o) {
         o << BeginMap << "k" << Flow << BeginMap << Newline << "a" << "b"
           << EndMap << EndMap;
       },
       "k: {\n  a: b}", "k: {a: b}"},
      {"a long key after a comment",
       [](Emitter& o) {
         // The tagged key takes the "? " form, and its question mark has to wait for the next
         // line, since on the first it would be part of the comment.
         o << BeginMap << "k" << Flow << BeginMap << Comment("c")
           << LocalTag("t") << "a" << "b" << EndMap << EndMap;
       },
       "k: {  # c\n  ? !t a: b}", "k: {!t a: b}"},
      {"a top-level flow collection may continue at column 0",
       [](Emitter& o) {
         o << Flow << BeginSeq << "a" << Newline << "b" << EndSeq;
       },
       "[a,\nb]", "[a, b]"},
  });
}

TEST(EmitterReadBack, AliasKeysBeyondTheLookAheadAreLong) {
  // The blank before the colon counts toward the limit: 1 + 998 + 1 is 1000 and still fits, while
  // 999 letters make 1001 and need the "? " form. These two lengths lie on either side of the
  // boundary, so keep them one apart.
  const std::string fits(998, 'a');  // "*", the name and " " make 1000
  const std::string tooLong(999, 'b');
  CheckReadBack({
      {"an alias that fits stays a simple key",
       [&](Emitter& o) {
         o << BeginSeq << Anchor(fits) << "x" << BeginMap << Alias(fits)
           << "v" << EndMap << EndSeq;
       },
       "- &" + fits + " x\n- *" + fits + " : v", "[&a x, {*a : v}]"},
      {"a longer alias in a block map",
       [&](Emitter& o) {
         o << BeginSeq << Anchor(tooLong) << "x" << BeginMap << Alias(tooLong)
           << "v" << EndMap << EndSeq;
       },
       "- &" + tooLong + " x\n- ? *" + tooLong + "\n  : v", "[&a x, {*a : v}]"},
      {"a longer alias in a flow map",
       [&](Emitter& o) {
         o << BeginSeq << Anchor(tooLong) << "x" << Flow << BeginMap
           << Alias(tooLong) << "v" << EndMap << EndSeq;
       },
       "- &" + tooLong + " x\n- { ? *" + tooLong + " : v}", "[&a x, {*a : v}]"},
  });
}

// An overlong form spends more bytes on a character than UTF-8 allows. The whole sequence becomes
// one U+FFFD, whether it has two, three or four bytes, and quoting is decided on the result. The
// literals are split, as in "\xAF" "b", because a hex escape would also take in the b as a digit.
TEST(EmitterReadBack, OverlongFormsAreWrittenAsReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  CheckReadBack({
      {"plain", [](Emitter& o) { o << "a\xC0\xAF" "b"; }, "a" + R + "b",
       "a" + R + "b"},
      {"an overlong NUL, which no longer forces quotes",
       [](Emitter& o) { o << "x\xC0\x80"; }, "x" + R, "x" + R},
      {"an overlong colon, which no longer forces quotes",
       [](Emitter& o) { o << "a\xC0\xBA b"; }, "a" + R + " b", "a" + R + " b"},
      {"three and four bytes",
       [](Emitter& o) { o << "a\xE0\x80\xAF" "b\xF0\x80\x80\xAF"; },
       "a" + R + "b" + R, "a" + R + "b" + R},
      {"double-quoted",
       [](Emitter& o) { o << DoubleQuoted << "\xC0\xAF"; }, "\"" + R + "\"",
       R},
      {"single-quoted, where an overlong line feed is no line feed",
       [](Emitter& o) { o << SingleQuoted << "a\xC0\x8A" "b"; },
       "'a" + R + "b'", "a" + R + "b"},
      {"literal",
       [](Emitter& o) {
         o << BeginMap << "k" << Literal << "a\xC1\xBF\nb" << EndMap;
       },
       "k: |-\n  a" + R + "\n  b", "k: \"a" + R + "\\nb\""},
      {"comment",
       [](Emitter& o) { o << Comment("\xC0\xAF") << "v"; }, "# " + R + "\nv",
       "v"},
      {"anchor and alias",
       [](Emitter& o) {
         // Anchor and alias names get the same replacement, so the alias still finds its anchor.
         o << BeginSeq << Anchor("a\xC0\xAF") << "x" << Alias("a\xC0\xAF")
           << EndSeq;
       },
       "- &a" + R + " x\n- *a" + R, "[&a x, *a]"},
      {"a key",
       [](Emitter& o) { o << BeginMap << "k\xC0\xBA" << "v" << EndMap; },
       "k" + R + ": v", "k" + R + ": v"},
  });
}

// Whether a collection is empty is not known when it begins, so the line break after the key has
// to wait for the first entry or comment. If the end comes first, "[]" or "{}" goes on the key's
// line, after an anchor or tag.
TEST(EmitterReadBack, EmptyCollectionsStayBesideTheirKeys) {
  CheckReadBack({
      {"empty sequence and map",
       [](Emitter& o) {
         o << BeginMap << "b" << BeginSeq << EndSeq << "c" << BeginMap
           << EndMap << EndMap;
       },
       "b: []\nc: {}", "{b: [], c: {}}"},
      {"with an anchor and a tag",
       [](Emitter& o) {
         o << BeginMap << "b" << Anchor("x") << BeginSeq << EndSeq << "c"
           << LocalTag("t") << BeginMap << EndMap << EndMap;
       },
       "b: &x []\nc: !t {}", "{b: [], c: !t {}}"},
      {"nested",
       [](Emitter& o) {
         o << BeginMap << "a" << BeginMap << "b" << BeginSeq << EndSeq
           << EndMap << EndMap;
       },
       "a:\n  b: []", "{a: {b: []}}"},
      {"after a comment the collection goes below it",
       [](Emitter& o) {
         // The comment has used up the key's line, and brackets written behind it would be read as
         // comment text.
         o << BeginMap << "b" << Comment("c") << BeginSeq << EndSeq << EndMap;
       },
       "b:  # c\n  []", "{b: []}"},
      {"after a line break",
       [](Emitter& o) {
         o << BeginMap << "b" << Newline << BeginSeq << EndSeq << EndMap;
       },
       "b:\n  []", "{b: []}"},
      {"collections with entries start below their keys as before",
       [](Emitter& o) {
         o << BeginMap << "b" << BeginSeq << "x" << EndSeq << "c" << BeginMap
           << "d" << "e" << EndMap << EndMap;
       },
       "b:\n  - x\nc:\n  d: e", "{b: [x], c: {d: e}}"},
      {"a comment first in a collection goes below its key as before",
       [](Emitter& o) {
         // Here the comment comes after the start of the sequence, so the key's line ends before
         // it. Comment lines do not count for indentation, so column 0 does not disturb the
         // sequence.
         o << BeginMap << "b" << BeginSeq << Comment("c") << "x" << EndSeq
           << EndMap;
       },
       "b:\n# c\n  - x", "{b: [x]}"},
  });
}

// The quotes keep the item an empty string, where nothing at all after the dash would read back as
// null. The Literal request ends with that item, so x is plain.
TEST(EmitterReadBack, AnEmptyLiteralIsQuoted) {
  CheckReadBack({
      {"an empty text asked for as a literal block",
       [](Emitter& o) { o << BeginSeq << Literal << "" << "x" << EndSeq; },
       "- \"\"\n- x", "[\"\", x]"},
  });
}

}  // namespace
