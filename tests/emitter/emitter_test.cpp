// SPDX-License-Identifier: MIT
// The streaming writer: layouts of documents and collections, the values it
// writes, its settings and their scopes, and the errors it records.
#include "treeloom/emitter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "treeloom/binary.h"
#include "treeloom/emitter_containers.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace {

using Build = std::function<void(YAML::Emitter&)>;

// One row of a layout table. The build function runs against a new emitter, and the expected text
// is everything it wrote, byte for byte, with a final line break only where the emitter put one.
struct LayoutCase {
  // Shown through SCOPED_TRACE when a row fails. It takes no part in the check, so two rows may
  // describe the same calls under different names.
  const char* name;
  Build build;
  // Held as a std::string so that its length can be compared with the emitter's own count.
  std::string expected;
};

// Runs the rows in order. A new emitter per row keeps settings, open groups and recorded errors
// from reaching the next one, and the EXPECT macros let later rows run after a failure. A row also
// fails if the emitter recorded an error, even when the text matches, so calls that end in an
// error belong in RecordedErrors instead.
void CheckLayouts(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Emitter out;
    // The build function may also change settings through the setters, or hold its own EXPECT
    // calls; a failure there is reported under the same row name.
    c.build(out);
    EXPECT_TRUE(out.good()) << out.GetLastError();
    // The right side is a std::string, so this compares characters and not pointers. It reads the
    // output up to the first NUL; the size check below catches whatever might follow one.
    EXPECT_EQ(out.c_str(), c.expected);
    EXPECT_EQ(out.size(), c.expected.size());
  }
}

using namespace YAML;  // the manipulators read as they do in user code

// Before the first write the text is an empty string and not a null pointer, so a caller may read
// c_str() at once. The error message is empty as long as nothing has failed.
TEST(Emitter, NewEmitterIsEmptyAndGood) {
  Emitter out;
  EXPECT_STREQ(out.c_str(), "");
  EXPECT_EQ(out.size(), 0u);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(out.GetLastError(), "");
}

// With a stream given, the text goes to the caller's stream and the emitter has no buffer to show,
// so c_str() is null. The size is still counted: "- a", a line break and "- b" make 3 + 1 + 3 = 7.
TEST(Emitter, StreamModeWritesIntoTheStream) {
  std::ostringstream sink;
  {
    // The inner block ends the emitter's life before the stream is read, so the final check sees
    // what is there once the destructor has run. The stream is declared outside and outlives it.
    Emitter out(sink);
    EXPECT_EQ(out.c_str(), nullptr);
    out << BeginSeq << "a"
        << "b" << EndSeq;
    EXPECT_EQ(out.size(), 7u);
  }
  EXPECT_EQ(sink.str(), "- a\n- b");
}

// With no group open, a node is a root, and a second root starts a new document. The emitter
// writes "---" by itself where a root follows another root, but not where "..." has already closed
// the document before it. Line breaks go in front of the next item, so a text ends without one
// unless an explicit end marker wrote it.
TEST(Emitter, DocumentsAndBlockCollections) {
  CheckLayouts({
      {"two top-level scalars",
       [](Emitter& o) {
         // No group is open when "b" arrives, so it cannot join "a". The emitter ends the line and
         // writes "---" first; without the marker the two lines would read back as one folded
         // scalar, "a b".
         o << "a"
           << "b";
       },
       "a\n---\nb"},
      {"explicit document", [](Emitter& o) { o << BeginDoc << "a" << EndDoc; },
       "---\na\n...\n"},
      {"two explicit documents",
       [](Emitter& o) { o << BeginDoc << "a" << EndDoc << BeginDoc << "b"; },
       "---\na\n...\n---\nb"},
      {"document end then a bare node",
       [](Emitter& o) { o << "a" << EndDoc << "b"; }, "a\n...\nb"},
      {"sequence",
       [](Emitter& o) {
         o << BeginSeq << "a"
           << "b" << EndSeq;
       },
       "- a\n- b"},
      {"sequence in sequence",
       [](Emitter& o) {
         // A block sequence inside a sequence starts on the line after its dash, two columns
         // further in. A map in the same place, in the next row, starts on the line of the dash.
         o << BeginSeq << BeginSeq << "a"
           << "b" << EndSeq << EndSeq;
       },
       "-\n  - a\n  - b"},
      {"map in sequence",
       [](Emitter& o) {
         // The first pair shares the line with the dash. The second is indented by two columns,
         // which puts "c" right below "a", as both keys must stand in the same column to belong to
         // one map.
         o << BeginSeq << BeginMap << Key << "a" << Value << "b" << Key << "c"
           << Value << "d" << EndMap << EndSeq;
       },
       "- a: b\n  c: d"},
      {"map",
       [](Emitter& o) {
         // Without Key and Value the position decides: the first and third scalars are keys, the
         // second and fourth their values.
         o << BeginMap << "a"
           << "b"
           << "c"
           << "d" << EndMap;
       },
       "a: b\nc: d"},
      {"map in map",
       [](Emitter& o) {
         o << BeginMap << "a" << BeginMap << "b"
           << "c" << EndMap << EndMap;
       },
       "a:\n  b: c"},
      {"sequence in map",
       [](Emitter& o) {
         o << BeginMap << "a" << BeginSeq << "x"
           << "y" << EndSeq << EndMap;
       },
       "a:\n  - x\n  - y"},
      {"two top-level sequences",
       [](Emitter& o) {
         // The marker matters here: without "---", the "- b" at column 0 would read back as a
         // second entry of the first sequence.
         o << BeginSeq << "a" << EndSeq << BeginSeq << "b" << EndSeq;
       },
       "- a\n---\n- b"},
      // A line break or comment after the root leaves the column at 0 or
      // in a comment; the next root still starts a document of its own.
      {"second root after a line break",
       [](Emitter& o) { o << "a" << Newline << "b"; }, "a\n---\nb"},
      {"literal root after a map and a line break",
       [](Emitter& o) {
         // The header "|-" says that the text has no final line feed, as "A" has none. The content
         // needs an indentation even at the top level, so it stands two columns in.
         o << BeginMap << "k" << "v" << EndMap << Newline << Literal << "A";
       },
       "k: v\n---\n|-\n  A"},
      {"anchored root after a line break",
       [](Emitter& o) { o << "a" << Newline << Anchor("x") << "b"; },
       "a\n---\n&x b"},
      {"second root after a comment",
       [](Emitter& o) { o << "a" << Comment("c") << "b"; }, "a  # c\n---\nb"},
      {"a root after the end marker needs no start marker",
       [](Emitter& o) { o << "a" << EndDoc << "b"; }, "a\n...\nb"},
      {"entries after a nested map",
       [](Emitter& o) {
         // Once the inner map has ended, "c" is an entry of the sequence again, so its dash
         // returns to column 0.
         o << BeginSeq << BeginMap << "a"
           << "b" << EndMap << "c" << EndSeq;
       },
       "- a: b\n- c"},
      {"three levels",
       [](Emitter& o) {
         // Closing the map and then the sequence returns to the outer map in the state where a key
         // comes next. So "f" lands at column 0 as a key, although the line before it was four
         // columns in.
         o << BeginMap << "a" << BeginSeq << BeginMap << "b"
           << "c"
           << "d"
           << "e" << EndMap << EndSeq << "f"
           << "g" << EndMap;
       },
       "a:\n  - b: c\n    d: e\nf: g"},
  });
}

// Flow put before a group applies to that group and to what is nested in it, since block layout
// cannot stand inside brackets. A flow collection may stand inside a block one, on the line of its
// dash or key.
TEST(Emitter, FlowCollections) {
  CheckLayouts({
      {"flow sequence",
       [](Emitter& o) {
         o << Flow << BeginSeq << "a"
           << "b" << EndSeq;
       },
       "[a, b]"},
      {"flow map",
       [](Emitter& o) {
         o << Flow << BeginMap << "a"
           << "b"
           << "c"
           << "d" << EndMap;
       },
       "{a: b, c: d}"},
      {"flow in flow",
       [](Emitter& o) {
         o << Flow << BeginSeq << "a" << BeginMap << "b"
           << "c" << EndMap << BeginSeq << "d" << EndSeq << EndSeq;
       },
       "[a, {b: c}, [d]]"},
      {"block request inside flow stays flow",
       [](Emitter& o) {
         // The enclosing brackets win over the request for Block, and no error is recorded.
         o << Flow << BeginSeq << Block << BeginSeq << "a" << EndSeq << EndSeq;
       },
       "[[a]]"},
      {"flow sequence as map value",
       [](Emitter& o) {
         o << BeginMap << "a" << Flow << BeginSeq << "x"
           << "y" << EndSeq << EndMap;
       },
       "a: [x, y]"},
      {"flow sequence as sequence entry",
       [](Emitter& o) {
         o << BeginSeq << Flow << BeginSeq << "x" << EndSeq << "y" << EndSeq;
       },
       "- [x]\n- y"},
      {"flow map as block key",
       [](Emitter& o) {
         // A collection as the key of a block map takes the long form, with "?" before the key and
         // the ":" of its value on a line of its own, even if the key would fit on one line.
         o << BeginMap << Flow << BeginMap << "a"
           << "b" << EndMap << "c" << EndMap;
       },
       "? {a: b}\n: c"},
      {"quoting follows the flow rules",
       [](Emitter& o) {
         // A comma would split the entry in two inside brackets, so "a,b" is quoted. The colon in
         // "a:b" has no space after it and does not end a key, so that string stays plain.
         o << Flow << BeginSeq << "a,b"
           << "a:b" << EndSeq;
       },
       "[\"a,b\", a:b]"},
  });
}

// Block layout has no text for a collection without entries, so one is written as "[]" or "{}"
// even when no flow style was asked for. That can be decided only at the end of the group, as an
// entry may still come until then.
TEST(Emitter, EmptyCollections) {
  CheckLayouts({
      {"top-level sequence", [](Emitter& o) { o << BeginSeq << EndSeq; }, "[]"},
      {"top-level map", [](Emitter& o) { o << BeginMap << EndMap; }, "{}"},
      {"block sequence as map value",
       [](Emitter& o) { o << BeginMap << "a" << BeginSeq << EndSeq << EndMap; },
       "a: []"},
      {"flow sequence as map value",
       [](Emitter& o) {
         o << BeginMap << "a" << Flow << BeginSeq << EndSeq << EndMap;
       },
       "a: []"},
      {"empty map entry",
       [](Emitter& o) { o << BeginSeq << BeginMap << EndMap << "x" << EndSeq; },
       "- {}\n- x"},
      {"empty flow sequence in flow sequence",
       [](Emitter& o) {
         o << Flow << BeginSeq << BeginSeq << EndSeq << EndSeq;
       },
       "[[]]"},
      // A line break or comment has written the opening bracket already.
      {"line break in an empty flow sequence",
       [](Emitter& o) { o << Flow << BeginSeq << Newline << EndSeq; }, "[\n]"},
      {"comment in an empty flow map",
       [](Emitter& o) { o << Flow << BeginMap << Comment("c") << EndMap; },
       "{  # c\n}"},
      {"line break last in a nested flow sequence",
       [](Emitter& o) {
         // The line break after "b" writes the separating comma first. No further entry follows,
         // so the comma stands before the closing bracket, where YAML allows it and counts no
         // extra entry. The bracket is then indented by two columns as part of the nested
         // sequence.
         o << Flow << BeginSeq << "a" << BeginSeq << "b" << Newline << EndSeq
           << "c" << EndSeq;
       },
       "[a, [b,\n  ], c]"},
      {"comment last in an empty flow sequence in a flow map",
       [](Emitter& o) {
         // The closing bracket has to go on the next line, because after "#" it would be part of
         // the comment. The outer map then carries on behind it on that same line.
         o << Flow << BeginMap << "a" << BeginSeq << Comment("x") << EndSeq
           << "c" << "d" << EndMap;
       },
       "{a: [  # x\n  ], c: d}"},
      {"line break in an empty flow sequence as a map value",
       [](Emitter& o) {
         // The opening bracket stays on the line of the key, and the closing one is indented past
         // the column of the key.
         o << BeginMap << "k" << Flow << BeginSeq << Newline << EndSeq
           << EndMap;
       },
       "k: [\n  ]"},
  });
}

// A long key is written as "?" and the key, then ":" and the value. It is used on request, and by
// the emitter itself where the key is a collection, or is a scalar with an anchor or a tag. In
// block layout the ":" starts a new line, while in flow layout it follows the key directly.
TEST(Emitter, LongKeys) {
  CheckLayouts({
      {"requested long key",
       [](Emitter& o) {
         o << BeginMap << LongKey << Key << "a" << Value << "b" << EndMap;
       },
       "? a\n: b"},
      {"only the next key is long",
       [](Emitter& o) {
         // Given in the stream, LongKey holds for one key: "a" is long and "c" is simple again. A
         // lasting change goes through SetMapFormat, as in a later row.
         o << BeginMap << LongKey << "a"
           << "b"
           << "c"
           << "d" << EndMap;
       },
       "? a\n: b\nc: d"},
      {"sequence as key",
       [](Emitter& o) {
         // Nobody asked for a long key here; a block sequence as key brings it about. Its first
         // entry shares the line with "?".
         o << BeginMap << BeginSeq << "a" << EndSeq << "b" << EndMap;
       },
       "? - a\n: b"},
      {"map as key",
       [](Emitter& o) {
         o << BeginMap << BeginMap << "a"
           << "b" << EndMap << "c" << EndMap;
       },
       "? a: b\n: c"},
      {"long key in flow map",
       [](Emitter& o) {
         // In flow layout "?" is set off from the opening brace by a space, while a simple key
         // follows the brace directly.
         o << Flow << BeginMap << LongKey << "a"
           << "b" << EndMap;
       },
       "{ ? a: b}"},
      {"second long key in flow map",
       [](Emitter& o) {
         // After a pair, the usual comma and space come before "?", so no additional space is
         // written.
         o << Flow << BeginMap << "a"
           << "b" << LongKey << "c"
           << "d" << EndMap;
       },
       "{a: b, ? c: d}"},
      {"anchored sequence as key",
       [](Emitter& o) {
         // With an anchor the sequence can no longer start on the line of the "?". The anchor
         // takes that line, and the entries move to the next one, two columns in.
         o << BeginMap << Anchor("a") << BeginSeq << "x" << EndSeq << "v"
           << EndMap;
       },
       "? &a\n  - x\n: v"},
      {"tagged map as key in a nested map",
       [](Emitter& o) {
         // Both markers of the long key stand in the column of the nested map, here 2, and the
         // tagged map goes two columns further, to 4. The ":" must return to column 2 to belong to
         // the same pair as its "?".
         o << BeginMap << "k" << BeginMap << "j"
           << "w" << LocalTag("t") << BeginMap << "a"
           << "b" << EndMap << "v" << EndMap << EndMap;
       },
       "k:\n  j: w\n  ? !t\n    a: b\n  : v"},
      {"anchored value of a long key",
       [](Emitter& o) {
         // The anchor belongs to the value, so it follows the ":" and pushes the sequence to the
         // next line. The last block row below, without an anchor, has its first entry right after
         // the ":".
         o << BeginMap << LongKey << "k" << Anchor("a") << BeginSeq << "x"
           << EndSeq << EndMap;
       },
       "? k\n: &a\n  - x"},
      {"empty flow sequence as key on its own line",
       [](Emitter& o) {
         // Even an empty sequence on one line counts as a collection, so the key is long. The "?"
         // starts a new line, as it follows a finished pair.
         o << BeginMap << "a"
           << "b" << Flow << BeginSeq << EndSeq << "c" << EndMap;
       },
       "a: b\n? []\n: c"},
      {"flow sequence as key in a flow map",
       [](Emitter& o) {
         o << Flow << BeginMap << BeginSeq << "a" << EndSeq << "b" << EndMap;
       },
       "{ ? [a]: b}"},
      {"anchored key in a flow map",
       [](Emitter& o) {
         // The anchor alone makes "x" a long key, while "k" in the same map stays simple.
         o << Flow << BeginMap << "k"
           << "v" << Anchor("a") << "x"
           << "y" << EndMap;
       },
       "{k: v, ? &a x: y}"},
      {"every key long after SetMapFormat",
       [](Emitter& o) {
         // The setter changes the format for the whole emitter, so it holds for "c" as well as for
         // "a".
         o.SetMapFormat(LongKey);
         o << BeginMap << "a"
           << "b"
           << "c"
           << "d" << EndMap;
       },
       "? a\n: b\n? c\n: d"},
      {"long key with a sequence value",
       [](Emitter& o) {
         o << BeginMap << LongKey << "a" << BeginSeq << "x" << EndSeq << EndMap;
       },
       "? a\n: - x"},
      // A line break or comment before a key writes the separator of a
      // simple key; a key that turns out long still gets its "?".
      {"kind tag on a flow key after a line break",
       [](Emitter& o) {
         // The first line break has already written the comma, before anything showed that the key
         // would be long. The tag then makes it long, so "?" is added after the break without a
         // second comma. The second line break separates the tag from its key and must not end the
         // pair.
         o << Flow << BeginMap << "a" << "b" << Newline << KindTag << Newline
           << "k" << "v" << EndMap;
       },
       "{a: b,\n? !\nk: v}"},
      {"tagged flow key after a comment",
       [](Emitter& o) {
         o << Flow << BeginMap << "a" << "b" << Comment("c") << LocalTag("t")
           << "k" << "v" << EndMap;
       },
       "{a: b,  # c\n? !t k: v}"},
      {"sequence as a flow key after a line break",
       [](Emitter& o) {
         // The start of the sequence is what makes the key long here, again after the comma and
         // the line break are out.
         o << Flow << BeginMap << "a" << "b" << Newline << BeginSeq << "k"
           << EndSeq << "v" << EndMap;
       },
       "{a: b,\n? [k]: v}"},
      // The ":" after an alias would join its name.
      {"alias as a long key in a flow map",
       [](Emitter& o) {
         // The value of an alias key gets a space before its ":", but that of the anchored key "i"
         // does not, since there a scalar stands between the anchor name and the colon.
         o << Flow << BeginMap << LongKey << Anchor("b") << "i" << "t"
           << LongKey << Alias("b") << "k" << EndMap;
       },
       "{ ? &b i: t, ? *b : k}"},
  });
}

// Anchors and tags are written in the order in which they are given and hold for the next node. On
// a block collection they take the current line, and the collection starts on the next. An alias
// is a node by itself: it fills an entry, a key or a value.
TEST(Emitter, AnchorsTagsAndAliases) {
  CheckLayouts({
      {"anchor on a top-level sequence",
       [](Emitter& o) { o << Anchor("a") << BeginSeq << "x" << EndSeq; },
       "&a\n- x"},
      {"anchor on an entry",
       [](Emitter& o) { o << BeginSeq << Anchor("a") << "x" << EndSeq; },
       "- &a x"},
      {"anchor on a sequence value",
       [](Emitter& o) {
         // The anchor stays on the line of the key. The key itself carries no property, so it
         // remains simple.
         o << BeginMap << "a" << Anchor("x") << BeginSeq << 1 << EndSeq
           << EndMap;
       },
       "a: &x\n  - 1"},
      {"anchor on a map entry",
       [](Emitter& o) {
         // Without the anchor the pair would share the line with the dash. Here it must not: in "-
         // &m a: b" the anchor would belong to the key "a" and not to the map.
         o << BeginSeq << Anchor("m") << BeginMap << "a"
           << "b" << EndMap << EndSeq;
       },
       "- &m\n  a: b"},
      {"anchor and alias",
       [](Emitter& o) {
         o << BeginSeq << Anchor("a") << "x" << Alias("a") << EndSeq;
       },
       "- &a x\n- *a"},
      {"alias as key and value",
       [](Emitter& o) { o << BeginMap << Alias("k") << Alias("v") << EndMap; },
       "*k : *v"},
      {"alias as flow key",
       [](Emitter& o) {
         // The alias used as a key needs a space before the ":", as a colon may be part of an
         // alias name. The one used as a value is ended by the brace and needs no space.
         o << Flow << BeginMap << Alias("k") << "v"
           << "a" << Alias("w") << EndMap;
       },
       "{*k : v, a: *w}"},
      {"alias as long key",
       [](Emitter& o) {
         // In block layout the ":" of a long key stands on a new line, so the alias name is
         // already ended and no space is added.
         o << BeginMap << LongKey << Alias("k") << "v" << EndMap;
       },
       "? *k\n: v"},
      {"tag then anchor",
       [](Emitter& o) { o << LocalTag("t") << Anchor("a") << "x"; }, "!t &a x"},
      {"anchor then tag",
       [](Emitter& o) { o << Anchor("a") << VerbatimTag("tag:x,1:y") << "x"; },
       "&a !<tag:x,1:y> x"},
      {"kind tag", [](Emitter& o) { o << KindTag << "x"; }, "! x"},
      {"secondary tag on a key",
       [](Emitter& o) {
         // A tag makes a scalar key long in a block map too, not only in a flow map.
         o << BeginMap << SecondaryTag("str") << "k"
           << "v" << EndMap;
       },
       "? !!str k\n: v"},
      {"tag on a flow entry",
       [](Emitter& o) {
         o << Flow << BeginSeq << LocalTag("t") << "x"
           << "y" << EndSeq;
       },
       "[!t x, y]"},
      {"anchor on a flow map value",
       [](Emitter& o) {
         o << Flow << BeginMap << "a" << Anchor("n") << "b" << EndMap;
       },
       "{a: &n b}"},
      {"tagged root of a second document",
       [](Emitter& o) { o << "a" << LocalTag("t") << "b"; }, "a\n---\n!t b"},
      {"anchored block root of a second document",
       [](Emitter& o) {
         // The map starts below the anchor at column 0. On the same line, "&x k: v" would put the
         // anchor on the key "k".
         o << "a" << Anchor("x") << BeginMap << "k"
           << "v" << EndMap;
       },
       "a\n---\n&x\nk: v"},
  });
}

// By default two spaces stand before a comment and one after its "#". Further lines of a comment
// get their own "#", in the column of the first: after "a" that is column 3. What follows a
// comment starts on a new line, so separators such as "," and ":" must be written before it.
TEST(Emitter, CommentsAndNewlines) {
  CheckLayouts({
      {"comment at column 0", [](Emitter& o) { o << Comment("c"); }, "# c"},
      {"comment after a pair",
       [](Emitter& o) {
         // The comment comes right before the end of the map, which writes nothing in block
         // layout, so no line break follows it.
         o << BeginMap << "a"
           << "b" << Comment("c") << EndMap;
       },
       "a: b  # c"},
      {"pre-comment indent",
       [](Emitter& o) {
         // The setting counts the spaces between the text and the "#". At the start of a line
         // there is nothing to keep clear of, and the "#" stands at column 0.
         o.SetPreCommentIndent(4);
         o << "a" << Comment("c");
       },
       "a    # c"},
      {"post-comment indent",
       [](Emitter& o) {
         o.SetPostCommentIndent(3);
         o << Comment("c");
       },
       "#   c"},
      {"two-line comment", [](Emitter& o) { o << "a" << Comment("x\ny"); },
       "a  # x\n   # y"},
      {"comment then a second document",
       [](Emitter& o) { o << "a" << Comment("c") << "b"; }, "a  # c\n---\nb"},
      {"comment between pairs",
       [](Emitter& o) {
         // The comment leaves the line unfinished. The next key ends it, and no blank line appears
         // between the pairs.
         o << BeginMap << "a"
           << "b" << Comment("c") << "d"
           << "e" << EndMap;
       },
       "a: b  # c\nd: e"},
      {"comment between key and value",
       [](Emitter& o) {
         // The ":" goes out before the comment, so that the key is complete on its line. The value
         // moves to the next line and is indented deeper than the key.
         o << BeginMap << "a" << Comment("c") << "b" << EndMap;
       },
       "a:  # c\n  b"},
      {"comment in a flow sequence",
       [](Emitter& o) {
         // The comma is written ahead of the comment, because after the "#" it would be comment
         // text and the two entries would run together.
         o << Flow << BeginSeq << "a" << Comment("c") << "b" << EndSeq;
       },
       "[a,  # c\nb]"},
      {"comment before a flow end",
       [](Emitter& o) {
         // The comma is already out when the sequence ends without a further entry. The bracket
         // goes on the next line, clear of the comment.
         o << Flow << BeginSeq << "a" << Comment("c") << EndSeq;
       },
       "[a,  # c\n]"},
      {"newline between sequence entries",
       [](Emitter& o) { o << BeginSeq << "a" << Newline << "b" << EndSeq; },
       "- a\n\n- b"},
      {"newline between pairs",
       [](Emitter& o) {
         // In a block map the request supplies the line break that the next key needs anyway, so
         // no blank line results. Between the entries of a block sequence, in the row above, it
         // does leave one.
         o << BeginMap << "a"
           << "b" << Newline << "c"
           << "d" << EndMap;
       },
       "a: b\nc: d"},
      {"newline in a flow sequence",
       [](Emitter& o) {
         o << Flow << BeginSeq << "a" << Newline << "b" << EndSeq;
       },
       "[a,\nb]"},
      // On the last line of a literal block a "#" would be content.
      {"comment after a literal entry",
       [](Emitter& o) {
         // The comment moves to a line of its own at column 0, the column of the sequence. That is
         // less than the indentation of the literal text, so the block has ended there.
         o << BeginSeq << Literal << "x" << Comment("c") << "y" << EndSeq;
       },
       "- |-\n  x\n# c\n- y"},
      {"comment after a literal value in a nested sequence",
       [](Emitter& o) {
         // Both comment lines stand at column 2, with the dashes of the nested sequence. The
         // literal text stands at column 4, so neither line can be taken for content.
         o << BeginMap << "a" << BeginSeq << Literal << "x\ny"
           << Comment("c\nd") << "z" << EndSeq << EndMap;
       },
       "a:\n  - |-\n    x\n    y\n  # c\n  # d\n  - z"},
      {"comment after a literal ending with a line feed",
       [](Emitter& o) { o << Literal << "x\n" << Comment("c"); },
       "|\n  x\n  \n# c"},
      // A "?" written before the line break would read back as a null key.
      {"long-key format, then a line break and the end of a flow map",
       [](Emitter& o) {
         // The "?" is held back until a key arrives. Here none does, so only the braces and the
         // line break are written.
         o << Flow << LongKey << BeginMap << Newline << EndMap;
       },
       "{\n}"},
      {"long-key format, then a comment and the end of a flow map",
       [](Emitter& o) {
         o << Flow << BeginMap << LongKey << Comment("c") << EndMap;
       },
       "{  # c\n}"},
      {"long key after a line break in a flow map",
       [](Emitter& o) {
         // The counterpart of the two rows above: once a key does arrive, "?" is written at the
         // start of the new line, without the space that follows an opening brace on the same
         // line.
         o << Flow << LongKey << BeginMap << Newline << "k"
           << "v" << EndMap;
       },
       "{\n? k: v}"},
  });
}

// The indent sets two widths: how far a nested collection moves in, and how wide the dash with its
// padding is. The smallest accepted value is 2, which leaves room for the dash and one space.
TEST(Emitter, Indentation) {
  CheckLayouts({
      {"global indent 4",
       [](Emitter& o) {
         // The sequence moves in by four columns, and the dash is padded with three spaces, so "x"
         // stands at column 8.
         EXPECT_TRUE(o.SetIndent(4));
         o << BeginMap << "a" << BeginSeq << "x" << EndSeq << EndMap;
       },
       "a:\n    -   x"},
      {"top-level sequence with indent 4",
       [](Emitter& o) {
         o.SetIndent(4);
         o << BeginSeq << "x" << EndSeq;
       },
       "-   x"},
      {"local indent reaches one sequence only",
       [](Emitter& o) {
         // The local indent of 4 is used inside the sequence under "a", whose own dash still
         // stands at column 2. The inner dash comes to 2 + 4 = 6 and "x" to 6 + 4 = 10. Under "b"
         // the indent is 2 again, which gives 4 and 6.
         o << BeginMap << "a" << Indent(4) << BeginSeq << BeginSeq << "x"
           << EndSeq << EndSeq << "b" << BeginSeq << BeginSeq << "y" << EndSeq
           << EndSeq << EndMap;
       },
       "a:\n  -\n      -   x\nb:\n  -\n    - y"},
      {"refused indent changes nothing",
       [](Emitter& o) {
         // A refused value makes the setter return false, but it records no error: the emitter
         // stays usable with the indent of 2 that it had.
         EXPECT_FALSE(o.SetIndent(1));
         o << BeginSeq << BeginSeq << "x" << EndSeq << EndSeq;
       },
       "-\n  - x"},
  });
}

// A string that would read back as something else, such as "~" or "null", is quoted, and a null
// pointer is written as a bare null. A requested format is kept where the text allows it;
// otherwise double quotes are used. In malformed UTF-8 the two bytes C0 BA give one U+FFFD,
// whereas FE and FF give one each.
TEST(Emitter, Strings) {
  CheckLayouts({
      {"plain", [](Emitter& o) { o << "hello"; }, "hello"},
      {"empty", [](Emitter& o) { o << ""; }, "\"\""},
      {"tilde", [](Emitter& o) { o << "~"; }, "\"~\""},
      {"null", [](Emitter& o) { o << std::string("null"); }, "\"null\""},
      {"null pointer is null",
       [](Emitter& o) { o << static_cast<const char*>(nullptr); }, "~"},
      {"single quoted", [](Emitter& o) { o << SingleQuoted << "it's"; },
       "'it''s'"},
      {"double quoted", [](Emitter& o) { o << DoubleQuoted << "x"; }, "\"x\""},
      {"local format ends with the scalar",
       [](Emitter& o) {
         // The format holds for the next scalar alone, so "y" is plain again.
         o << BeginSeq << DoubleQuoted << "x"
           << "y" << EndSeq;
       },
       "- \"x\"\n- y"},
      {"global format",
       [](Emitter& o) {
         // A line break inside single quotes would be folded into a space by a reader. So the
         // second string takes double quotes, where it can be written as an escape, even though
         // the global format asks for single ones.
         EXPECT_TRUE(o.SetStringFormat(SingleQuoted));
         o << BeginSeq << "x"
           << "a\nb" << EndSeq;
       },
       "- 'x'\n- \"a\\nb\""},
      {"literal value",
       [](Emitter& o) { o << BeginMap << "k" << Literal << "a\nb" << EndMap; },
       "k: |-\n  a\n  b"},
      {"literal key is a long key",
       [](Emitter& o) {
         // Literal text spans several lines, and a simple key must fit on one, so the key becomes
         // long. The next key, "c", is short and plain, and takes the simple form.
         o << BeginMap << Literal << "a\nb"
           << "v"
           << "c"
           << "d" << EndMap;
       },
       "? |-\n  a\n  b\n: v\nc: d"},
      {"literal in flow is double-quoted",
       [](Emitter& o) { o << Flow << BeginSeq << Literal << "a\nb" << EndSeq; },
       "[\"a\\nb\"]"},
      {"literal in a nested sequence",
       [](Emitter& o) {
         // The text stands at column 4, two beyond the dash of its own sequence and not two beyond
         // the outer key.
         o << BeginMap << "k" << BeginSeq << Literal << "a\nb" << EndSeq
           << EndMap;
       },
       "k:\n  - |-\n    a\n    b"},
      {"literal ending with a line feed",
       [](Emitter& o) {
         // The header is "|" without a minus, because the string ends with a line feed that must
         // be kept. The empty rest after that line feed appears as a line of two spaces, which a
         // reader drops, leaving "a" and one line feed.
         o << BeginMap << "k" << Literal << "a\n"
           << "j"
           << "b" << EndMap;
       },
       "k: |\n  a\n  \nj: b"},
      {"literal then a pair",
       [](Emitter& o) {
         // The literal text ends without a line break, so the next key has to supply it before
         // returning to column 0.
         o << BeginMap << "k" << Literal << "a"
           << "j"
           << "b" << EndMap;
       },
       "k: |-\n  a\nj: b"},
      {"ASCII charset escapes",
       [](Emitter& o) { o << AsciiCharset << "caf\xC3\xA9"; }, "\"caf\\xe9\""},
      {"UTF-8 charset keeps the text", [](Emitter& o) { o << "caf\xC3\xA9"; },
       "caf\xC3\xA9"},
      {"global ASCII charset",
       [](Emitter& o) {
         EXPECT_TRUE(o.SetOutputCharset(AsciiCharset));
         o << "\xE2\x82\xAC";
       },
       "\"\\u20ac\""},
      // Malformed UTF-8 in a plain scalar comes out as U+FFFD, as in every
      // other form: written raw, FE FF at the start would read back as a
      // UTF-16 byte-order mark.
      {"plain with bytes of a byte-order mark",
       [](Emitter& o) { o << "\xFE\xFF&"; },
       "\xEF\xBF\xBD\xEF\xBF\xBD&"},
      // A noncharacter is a character and stays; U+FFFE and U+FFFF are
      // not printable, and stand raw only inside quotes.
      {"plain with a truncated sequence and a noncharacter",
       [](Emitter& o) {
         // E4 announces a sequence of three bytes, but "b" cannot continue it, so E4 alone is
         // replaced and "b" is kept. EF B7 90 is U+FDD0 and passes unchanged. The literals are
         // split because a hex escape takes in every hex digit that follows, and "b" and "c" are
         // hex digits.
         o << BeginSeq << "a\xE4" "b\xEF\xB7\x90" "c" << EndSeq;
       },
       "- a\xEF\xBF\xBD" "b\xEF\xB7\x90" "c"},
      {"U+FFFE quoted",
       [](Emitter& o) {
         // EF BF BE is U+FFFE, so the whole string is put in quotes, in which the character stands
         // as it is. The broken E4 is replaced there just as in a plain scalar.
         o << BeginSeq << "a\xE4" "b\xEF\xBF\xBE" "c" << EndSeq;
       },
       "- \"a\xEF\xBF\xBD" "b\xEF\xBF\xBE" "c\""},
      // An overlong form is no character, so it can neither pass for a
      // structure or a control character nor come out as one.
      {"overlong colon",
       [](Emitter& o) { o << "a\xC0\xBA b"; }, "a\xEF\xBF\xBD b"},
      {"overlong NUL",
       [](Emitter& o) { o << BeginSeq << "x\xC0\x80" << EndSeq; },
       "- x\xEF\xBF\xBD"},
      {"overlong line feed in single quotes",
       [](Emitter& o) { o << SingleQuoted << "a\xC0\x8A" "b"; },
       "'a\xEF\xBF\xBD" "b'"},
      {"plain keeps well-formed UTF-8",
       [](Emitter& o) { o << "\xF0\x9F\x98\x80 \xE2\x98\xBA"; },
       "\xF0\x9F\x98\x80 \xE2\x98\xBA"},
  });
}

// A boolean has three separate settings: the pair of words, the letter case and the length. The
// short form is y or n whichever words are chosen. A single character is treated as a string, so
// the digit '1' is quoted to keep it from reading back as a number.
TEST(Emitter, BooleansCharactersNullAndBinary) {
  // The lambdas hold this array by reference, which works because CheckLayouts runs them before it
  // returns. Three bytes fill one base64 group, "AAEC", while a single byte leaves the group
  // padded, "AA==".
  const unsigned char bytes[] = {0, 1, 2};
  CheckLayouts({
      {"true", [](Emitter& o) { o << true; }, "true"},
      {"false", [](Emitter& o) { o << false; }, "false"},
      {"yes upper case",
       [](Emitter& o) {
         // Both calls go through the same setter but change different settings, so the second does
         // not undo the first.
         o.SetBoolFormat(BoolYesNo);
         o.SetBoolFormat(BoolUpperCase);
         o << true;
       },
       "YES"},
      {"on camel case",
       [](Emitter& o) { o << BoolOnOff << BoolCamelCase << false; }, "Off"},
      {"true camel case", [](Emitter& o) { o << BoolCamelCase << true; },
       "True"},
      {"short", [](Emitter& o) { o << BoolShort << true; }, "y"},
      {"short whatever the words",
       [](Emitter& o) { o << BoolOnOff << BoolShort << false; }, "n"},
      {"short upper case",
       [](Emitter& o) {
         // Three local settings gather for one value. The result is "Y" and not "T", as the short
         // form does not depend on the words.
         o << BoolShort << BoolUpperCase << BoolTrueFalse << true;
       },
       "Y"},
      {"local bool format ends",
       [](Emitter& o) { o << BeginSeq << BoolYesNo << true << true << EndSeq; },
       "- yes\n- true"},
      {"letter", [](Emitter& o) { o << 'a'; }, "a"},
      {"digit", [](Emitter& o) { o << '1'; }, "\"1\""},
      {"null", [](Emitter& o) { o << Null; }, "~"},
      {"null in a map",
       [](Emitter& o) { o << BeginMap << Null << Null << EndMap; }, "~: ~"},
      {"binary", [&](Emitter& o) { o << Binary(bytes, 3); },
       "!!binary \"AAEC\""},
      {"binary entry",
       [&](Emitter& o) { o << BeginSeq << Binary(bytes, 1) << EndSeq; },
       "- !!binary \"AA==\""},
  });
}

// Covers the nine combinations of words and letter case. The names are asked for directly, so
// nothing is written and no layout is involved.
TEST(Emitter, ComputeFullBoolNameTable) {
  struct Case {
    EMITTER_MANIP words;
    EMITTER_MANIP letterCase;
    // The name expected for true; the field after it holds the one for false.
    const char* yes;
    const char* no;
  };
  const Case cases[] = {
      {BoolYesNo, BoolUpperCase, "YES", "NO"},
      {BoolYesNo, BoolLowerCase, "yes", "no"},
      {BoolYesNo, BoolCamelCase, "Yes", "No"},
      {BoolTrueFalse, BoolUpperCase, "TRUE", "FALSE"},
      {BoolTrueFalse, BoolLowerCase, "true", "false"},
      {BoolTrueFalse, BoolCamelCase, "True", "False"},
      {BoolOnOff, BoolUpperCase, "ON", "OFF"},
      {BoolOnOff, BoolLowerCase, "on", "off"},
      {BoolOnOff, BoolCamelCase, "On", "Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.yes) + "/" + c.no);
    Emitter out;
    // Words and case are set one after the other on a new emitter, so no combination inherits a
    // setting from the row before it.
    out.SetBoolFormat(c.words);
    out.SetBoolFormat(c.letterCase);
    EXPECT_STREQ(out.ComputeFullBoolName(true), c.yes);
    EXPECT_STREQ(out.ComputeFullBoolName(false), c.no);
  }
}

// The sign goes before the prefix of the base: -31 is 1 * 16 + 15 with a minus, "-0x1f", and -15
// is 1 * 8 + 7, "-017". The octal prefix is a single "0". Of the character types, signed char and
// unsigned char are written as numbers, unlike plain char.
TEST(Emitter, Integers) {
  CheckLayouts({
      {"int", [](Emitter& o) { o << 42; }, "42"},
      {"negative", [](Emitter& o) { o << -7; }, "-7"},
      {"zero", [](Emitter& o) { o << 0; }, "0"},
      {"hex", [](Emitter& o) { o << IntHex << 255; }, "0xff"},
      {"octal", [](Emitter& o) { o << IntOct << 8; }, "010"},
      {"negative hex", [](Emitter& o) { o << IntHex << -31; }, "-0x1f"},
      {"negative octal", [](Emitter& o) { o << IntOct << -15; }, "-017"},
      {"global base",
       [](Emitter& o) {
         // The setter changes the base for good, and IntDec in the stream overrides it for one
         // number. So 16 comes out as 0x10, then 16, then 0x10 again.
         EXPECT_TRUE(o.SetIntBase(IntHex));
         o << BeginSeq << 16 << IntDec << 16 << 16 << EndSeq;
       },
       "- 0x10\n- 16\n- 0x10"},
      {"signed char is a number",
       [](Emitter& o) { o << static_cast<signed char>(-5); }, "-5"},
      {"unsigned char is a number",
       [](Emitter& o) { o << static_cast<unsigned char>(200); }, "200"},
      {"short limits",
       [](Emitter& o) {
         o << Flow << BeginSeq << std::numeric_limits<short>::min()
           << std::numeric_limits<unsigned short>::max() << EndSeq;
       },
       "[-32768, 65535]"},
      {"int limits",
       [](Emitter& o) {
         o << Flow << BeginSeq << std::numeric_limits<int>::min()
           << std::numeric_limits<unsigned>::max() << EndSeq;
       },
       "[-2147483648, 4294967295]"},
      {"long long limits",
       [](Emitter& o) {
         // The lowest value has no positive counterpart in its own type: 9223372036854775808 is
         // one more than the maximum. Code that writes a minus and then the negated number must do
         // the negation in an unsigned type.
         o << Flow << BeginSeq << std::numeric_limits<long long>::min()
           << std::numeric_limits<long long>::max()
           << std::numeric_limits<unsigned long long>::max() << EndSeq;
       },
       "[-9223372036854775808, 9223372036854775807, 18446744073709551615]"},
      {"lowest long in hex",
       [](Emitter& o) { o << IntHex << std::numeric_limits<long>::min(); },
       "-0x8000000000000000"},
      {"size_t", [](Emitter& o) { o << static_cast<std::size_t>(12); }, "12"},
      {"int64_t", [](Emitter& o) { o << static_cast<std::int64_t>(-12); },
       "-12"},
  });
}

// A third shows the default number of digits, 16 for a double and 7 for a float. These are upper
// bounds, so 0.1 and 3.0 are not padded with zeros. Infinity and NaN take the YAML spellings. A
// local precision that is out of range is dropped without an error, as the last row would
// otherwise fail on good().
TEST(Emitter, FloatingPoint) {
  CheckLayouts({
      {"double", [](Emitter& o) { o << 1.5; }, "1.5"},
      {"double tenth", [](Emitter& o) { o << 0.1; }, "0.1"},
      {"double third", [](Emitter& o) { o << 1.0 / 3; }, "0.3333333333333333"},
      {"float third", [](Emitter& o) { o << 1.0f / 3; }, "0.3333333"},
      {"float tenth", [](Emitter& o) { o << 0.1f; }, "0.1"},
      {"whole number", [](Emitter& o) { o << 3.0; }, "3"},
      {"large", [](Emitter& o) { o << 1e20; }, "1e+20"},
      {"small", [](Emitter& o) { o << -2.5e-10; }, "-2.5e-10"},
      {"infinity",
       [](Emitter& o) { o << std::numeric_limits<double>::infinity(); },
       ".inf"},
      {"negative infinity",
       [](Emitter& o) { o << -std::numeric_limits<float>::infinity(); },
       "-.inf"},
      {"nan", [](Emitter& o) { o << std::numeric_limits<double>::quiet_NaN(); },
       ".nan"},
      {"local precision ends with the value",
       [](Emitter& o) {
         // The precision counts significant digits and not decimals, so 3 gives "3.14". The second
         // number is written with the default again.
         o << Flow << BeginSeq << DoublePrecision(3) << 3.14159 << 3.14159
           << EndSeq;
       },
       "[3.14, 3.14159]"},
      {"float precision leaves doubles",
       [](Emitter& o) {
         // The float precision is no concern of the double in the sequence. It is given again for
         // the float, which stands outside any group and so becomes the root of a second document.
         o << Flow << BeginSeq << FloatPrecision(2) << 3.14159 << EndSeq
           << FloatPrecision(2) << 3.14159f;
       },
       "[3.14159]\n---\n3.1"},
      {"one precision for both",
       [](Emitter& o) { o << Precision(2) << 2.71828; }, "2.7"},
      {"global precision",
       [](Emitter& o) {
         // The refused calls, 17 for double and 8 for float, leave the earlier values 4 and 0 in
         // place. With four significant digits 1.23456789 becomes 1.235. A precision of 0 still
         // gives one digit, so 1.5 is rounded to 2.
         EXPECT_TRUE(o.SetDoublePrecision(4));
         EXPECT_FALSE(o.SetDoublePrecision(17));
         EXPECT_TRUE(o.SetFloatPrecision(0));
         EXPECT_FALSE(o.SetFloatPrecision(8));
         o << Flow << BeginSeq << 1.23456789 << 1.5f << EndSeq;
       },
       "[1.235, 2]"},
      {"refused local precision changes nothing",
       [](Emitter& o) { o << DoublePrecision(40) << 0.5; }, "0.5"},
  });
}

// Vectors and pairs are written as sequences and both kinds of map as maps, by the same rules as
// groups opened by hand, so a Flow given before the container applies to it.
TEST(Emitter, StandardContainers) {
  const std::vector<int> numbers{1, 2};
  const std::map<std::string, int> map{{"a", 1}, {"b", 2}};
  // One element only, because the order of an unordered map is not specified and the expected text
  // is fixed.
  const std::unordered_map<int, bool> single{{5, true}};
  // The empty inner vector matters: its brackets stand on the line after the dash, where a block
  // sequence inside a sequence would have begun.
  const std::vector<std::vector<std::string>> nested{{"x"}, {}};
  const std::pair<std::string, double> pair{"p", 0.5};
  CheckLayouts({
      {"vector", [&](Emitter& o) { o << numbers; }, "- 1\n- 2"},
      {"flow vector", [&](Emitter& o) { o << Flow << numbers; }, "[1, 2]"},
      {"map", [&](Emitter& o) { o << map; }, "a: 1\nb: 2"},
      {"unordered map", [&](Emitter& o) { o << single; }, "5: true"},
      {"nested", [&](Emitter& o) { o << nested; }, "-\n  - x\n-\n  []"},
      {"pair", [&](Emitter& o) { o << pair; }, "- p\n- 0.5"},
      {"map of vectors",
       [&](Emitter& o) {
         o << std::map<int, std::vector<int>>{{1, {2, 3}}};
       },
       "1:\n  - 2\n  - 3"},
  });
}

// Readers find the ":" of a simple key only within 1024 characters.
TEST(Emitter, KeysTooLongForASimpleKeyAreLong) {
  struct Case {
    const char* name;
    std::string key;
    // Whether the key is expected in the long form, which shows as a "? " at the start of the
    // text.
    bool isLong;
  };
  // The limit is 1000 characters and applies to the key as written. The 300 control characters
  // become escapes of four characters each, 1200 in all. The 999 spaces need quotes, which makes
  // 1001. Both strings would pass if the limit were applied to their own length.
  const Case cases[] = {
      {"short", "k", false},
      {"plain at the limit", std::string(1000, 'k'), false},
      {"plain past the limit", std::string(1001, 'k'), true},
      {"escapes count as written", std::string(300, '\x01'), true},
      {"quotes count", std::string(999, ' '), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter out;
    out << BeginMap << c.key << "v" << EndMap;
    const std::string text = out.c_str();
    // The map is the root and its first key starts the text, so two characters decide. The message
    // is cut to 20 characters to keep a thousand of them out of the log.
    EXPECT_EQ(text.compare(0, 2, "? ") == 0, c.isLong) << text.substr(0, 20);
    // Loading shows that the chosen form is readable as well: the value must be found under the
    // unchanged key, in either form.
    const Node loaded = Load(text);
    EXPECT_EQ(loaded[c.key].as<std::string>(), "v");
  }
}

// Whether a node is a key or a value follows from its position in the map. The markers may be left
// out, repeated or placed after the last value without changing the text or recording an error.
TEST(Emitter, KeyAndValueMarkersChangeNothing) {
  Emitter marked;
  marked << BeginMap << Key << Key << "a" << Value << "b" << Value << EndMap;
  Emitter bare;
  bare << BeginMap << "a"
       << "b" << EndMap;
  EXPECT_STREQ(marked.c_str(), bare.c_str());
  EXPECT_TRUE(marked.good());
}

// A setter returns whether the value suits that setting. LongKey is accepted for maps but not for
// sequences, which have no keys, and SetBoolFormat takes words, case and length alike. A refusal
// is reported by the return value.
TEST(Emitter, GlobalSetterResults) {
  struct Case {
    const char* name;
    // Returns what the setter returned, which is compared with the accepted field.
    std::function<bool(Emitter&)> set;
    bool accepted;
  };
  const Case cases[] = {
      {"bool length through SetBoolFormat",
       [](Emitter& o) { return o.SetBoolFormat(BoolShort); }, true},
      {"bool case through SetBoolFormat",
       [](Emitter& o) { return o.SetBoolFormat(BoolCamelCase); }, true},
      {"not a bool setting", [](Emitter& o) { return o.SetBoolFormat(IntHex); },
       false},
      {"map format long key",
       [](Emitter& o) { return o.SetMapFormat(LongKey); }, true},
      {"map format flow", [](Emitter& o) { return o.SetMapFormat(Flow); },
       true},
      {"map format auto", [](Emitter& o) { return o.SetMapFormat(Auto); },
       true},
      {"map format refused", [](Emitter& o) { return o.SetMapFormat(Literal); },
       false},
      {"sequence format long key",
       [](Emitter& o) { return o.SetSeqFormat(LongKey); }, false},
      {"sequence format flow", [](Emitter& o) { return o.SetSeqFormat(Flow); },
       true},
      {"int base refused", [](Emitter& o) { return o.SetIntBase(BoolYesNo); },
       false},
      {"string format refused",
       [](Emitter& o) { return o.SetStringFormat(BoolYesNo); }, false},
      {"charset refused", [](Emitter& o) { return o.SetOutputCharset(Auto); },
       false},
      {"indent 0", [](Emitter& o) { return o.SetIndent(0); }, false},
      {"indent 2", [](Emitter& o) { return o.SetIndent(2); }, true},
      {"pre-comment indent 0",
       [](Emitter& o) { return o.SetPreCommentIndent(0); }, false},
      {"post-comment indent 0",
       [](Emitter& o) { return o.SetPostCommentIndent(0); }, false},
      {"post-comment indent 1",
       [](Emitter& o) { return o.SetPostCommentIndent(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter out;
    EXPECT_EQ(c.set(out), c.accepted);
  }
}

// Settings given in the stream are undone later, while those made by a setter must last. Here both
// touch the sequence format at the same time, and undoing the local one must not lose the global
// one for good.
TEST(Emitter, GlobalChangeMadeInsideAGroupOutlivesAnOlderLocalChange) {
  Emitter out;
  // Given after the group has opened, Block stays pending as a local change until the next node is
  // written.
  out << BeginSeq << Block;
  // Set while the local Block is still in force, so the value stored for undoing it dates from
  // before this call.
  EXPECT_TRUE(out.SetSeqFormat(Flow));
  out << "a";  // undoes the local Block, over the global Flow
  // Still laid out in block style, as the expected text shows, because the undo at "a" put the
  // older format back for the rest of this group.
  out << BeginSeq << "b" << EndSeq << EndSeq;
  // The outer group has ended, so the global Flow holds again and the new root is written in
  // brackets.
  out << BeginSeq << "c" << EndSeq;
  EXPECT_STREQ(out.c_str(), "- a\n-\n  - b\n---\n[c]");
}

// The first misuse puts the emitter in an error state with a message. What was written before it
// stays, sometimes with part of the refused item: an anchor, alias or tag name is written up to
// the first character that is not allowed. An item refused as a whole, such as an empty name,
// leaves not even the dash of its entry.
TEST(Emitter, RecordedErrors) {
  struct Case {
    const char* name;
    Build build;
    // Compared as a whole, including upper and lower case. BeginDoc and EndDoc in a wrong place
    // share one message.
    std::string error;
    // The output left behind at the moment of the error, which may be an unfinished document.
    std::string text;
  };
  const Case cases[] = {
      {"begin document in a sequence",
       [](Emitter& o) { o << BeginSeq << "a" << BeginDoc; },
       "Unexpected begin document", "- a"},
      {"begin document after a pending anchor",
       [](Emitter& o) { o << Anchor("a") << BeginDoc; },
       "Unexpected begin document", "&a"},
      {"begin document after a pending tag",
       [](Emitter& o) { o << LocalTag("t") << BeginDoc; },
       "Unexpected begin document", "!t"},
      {"end document in a map", [](Emitter& o) { o << BeginMap << EndDoc; },
       "Unexpected begin document", ""},
      {"end document after a pending anchor",
       [](Emitter& o) { o << Anchor("a") << EndDoc; },
       "Unexpected begin document", "&a"},
      {"end sequence with no group", [](Emitter& o) { o << EndSeq; },
       "unexpected end sequence token", ""},
      {"end map with no group", [](Emitter& o) { o << "a" << EndMap; },
       "unexpected end map token", "a"},
      {"end map in a flow sequence",
       [](Emitter& o) { o << Flow << BeginSeq << "a" << EndMap; },
       "unmatched group tag", "[a}"},
      {"end sequence in a block map",
       [](Emitter& o) {
         // The wrong end token is detected and nothing is added, as a block map has no closing
         // bracket. In the flow row above, the bracket of the requested end is written before the
         // error is recorded.
         o << BeginMap << "a"
           << "b" << EndSeq;
       },
       "unmatched group tag", "a: b"},
      {"alias after an anchor",
       [](Emitter& o) { o << Anchor("a") << Alias("b"); }, "invalid alias",
       "&a"},
      {"alias after a tag",
       [](Emitter& o) { o << LocalTag("t") << Alias("b"); }, "invalid alias",
       "!t"},
      {"alias name with a space",
       [](Emitter& o) { o << BeginSeq << Alias("a b"); }, "invalid alias",
       "- *a"},
      {"two anchors", [](Emitter& o) { o << Anchor("a") << Anchor("b"); },
       "invalid anchor", "&a"},
      {"anchor name with a tilde",
       [](Emitter& o) { o << Anchor("a~b") << "x"; }, "invalid anchor", "&a"},
      {"two tags", [](Emitter& o) { o << LocalTag("a") << LocalTag("b"); },
       "invalid tag", "!a"},
      {"kind tag after a tag",
       [](Emitter& o) { o << LocalTag("a") << KindTag; }, "invalid tag", "!a"},
      {"binary after a tag", [](Emitter& o) { o << LocalTag("a") << Binary(); },
       "invalid tag", "!a"},
      {"tag with a space", [](Emitter& o) { o << LocalTag("foo bar") << "x"; },
       "invalid tag", "!foo"},
      {"verbatim tag with a space", [](Emitter& o) { o << VerbatimTag("a b"); },
       "invalid tag", "!<a"},
      {"empty verbatim tag",
       [](Emitter& o) { o << BeginSeq << VerbatimTag("") << "x"; },
       "invalid tag", ""},
      {"verbatim tag of the non-specific tag",
       [](Emitter& o) { o << BeginSeq << VerbatimTag("!") << "x"; },
       "invalid tag", ""},
      {"verbatim tag of what untagged nodes carry",
       [](Emitter& o) { o << BeginSeq << VerbatimTag("?") << "x"; },
       "invalid tag", ""},
      {"secondary tag with a comma",
       [](Emitter& o) { o << SecondaryTag("a,b"); }, "invalid tag", "!!a"},
      // "!!" needs a suffix, and a named handle a %TAG directive, which the
      // emitter does not write, or the text would not read back.
      {"secondary tag with no suffix",
       [](Emitter& o) { o << BeginSeq << SecondaryTag("") << "x"; },
       "invalid tag", ""},
      {"named handle", [](Emitter& o) { o << LocalTag("e", "t") << "x"; },
       "invalid tag", ""},
      {"named handle with no suffix",
       [](Emitter& o) { o << LocalTag("e", "") << "x"; }, "invalid tag", ""},
      {"named handle with a slash",
       [](Emitter& o) { o << "a" << LocalTag("a/b", "c") << "x"; },
       "invalid tag", "a"},
      {"empty anchor name", [](Emitter& o) { o << BeginSeq << Anchor("") << "x"; },
       "invalid anchor", ""},
      {"empty alias name", [](Emitter& o) { o << BeginSeq << Alias(""); },
       "invalid alias", ""},
      // A property needs its node before the collection ends.
      {"anchor then the end of an empty block map",
       [](Emitter& o) { o << BeginMap << Anchor("b") << EndMap; },
       "unexpected end map token", "? &b"},
      {"tag then the end of a flow sequence",
       [](Emitter& o) {
         // The comma and the tag are already out when the sequence ends. The tag still waits for
         // its node, so the end is refused and no bracket follows.
         o << Flow << BeginSeq << "a" << LocalTag("t") << EndSeq;
       },
       "unexpected end sequence token", "[a, !t"},
      {"anchor then the end of a block sequence",
       [](Emitter& o) { o << BeginSeq << "a" << Anchor("x") << EndSeq; },
       "unexpected end sequence token", "- a\n- &x"},
      // And a key needs its value.
      {"block map ended after a key",
       [](Emitter& o) { o << BeginMap << "g" << "@" << "~" << EndMap; },
       "unexpected end map token", "g: \"@\"\n\"~\""},
      {"flow map ended after a key",
       [](Emitter& o) { o << Flow << BeginMap << "a" << EndMap; },
       "unexpected end map token", "{a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter out;
    c.build(out);
    // The check that CheckLayouts makes the other way round, which is why these rows have a loop
    // of their own.
    EXPECT_FALSE(out.good());
    EXPECT_EQ(out.GetLastError(), c.error);
    EXPECT_EQ(out.c_str(), c.text);
  }
}

// After an error each further call must leave the text, the size and the message as they are. The
// chain below uses the scalar types, groups, properties, comments and document markers, as each
// kind of output has to look at the state for itself.
TEST(Emitter, NothingIsWrittenAfterAnError) {
  const unsigned char byte = 1;
  Emitter out;
  // Ending a sequence with the token of a map is what sets the error.
  out << BeginSeq << "a" << EndMap;
  // A copy, so that the comparison below does not depend on the emitter's own buffer staying the
  // same.
  const std::string text = out.c_str();
  const std::size_t size = out.size();
  out << "b" << BeginSeq << EndSeq << BeginMap << 5 << 2.5 << true << 'c'
      << Null << Alias("x") << Anchor("y") << LocalTag("z") << Comment("c")
      << Newline << KindTag << Binary(&byte, 1) << BeginDoc << EndDoc << EndSeq;
  EXPECT_EQ(out.c_str(), text);
  EXPECT_EQ(out.size(), size);
  // The first message is kept. Later calls that would be errors by themselves, such as a tag after
  // an anchor with no node, do not replace it.
  EXPECT_EQ(out.GetLastError(), "unmatched group tag");
}

// Reading the text with groups still open is no error, and the emitter adds nothing to close them.
// So good() does not tell whether a document is complete.
TEST(Emitter, OpenCollectionsAreLeftOpen) {
  Emitter out;
  out << BeginMap << "a" << BeginSeq << "b";
  EXPECT_TRUE(out.good());
  EXPECT_STREQ(out.c_str(), "a:\n  - b");
}

// A numpunct that groups digits in threes and writes a decimal comma, as
// many locales do.
struct GroupingPunct : std::numpunct<char> {
  // Under this facet an ordinary stream writes 1234.5 as "1.234,5", so both the decimal point and
  // the separator would show in the output.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character has the value 3 and is not the digit '3'. The last group size repeats, so
  // 1234567 would become "1.234.567".
  std::string do_grouping() const override { return "\3"; }
};

// Numbers in YAML have a fixed form, so neither the C++ nor the C locale of the program may change
// them. Both are switched, since streams follow the first, and functions such as printf the
// second.
TEST(Emitter, NumbersIgnoreTheGlobalLocale) {
  // The new locale owns the facet and deletes it, so there is no delete here. The call returns the
  // previous global locale, which is needed to restore it.
  const std::locale saved = std::locale::global(
      std::locale(std::locale::classic(), new GroupingPunct));
  // A null argument only asks for the current setting. The result is copied because a later
  // setlocale call may overwrite the string it points to.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // A C locale with a decimal comma, where the system has one.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) break;
  // Created after both locales are switched: a stream takes the global locale when it is
  // constructed, so an emitter made earlier might not show the effect.
  Emitter out;
  out << Flow << BeginSeq << 1234567 << IntHex << 65535 << 1234.5 << 0.25f
      << 1e21 << EndSeq;
  // Both locales belong to the whole process and would reach the tests that run later, so they are
  // put back before the result is checked.
  std::setlocale(LC_ALL, savedC.c_str());
  std::locale::global(saved);
  EXPECT_STREQ(out.c_str(), "[1234567, 0xffff, 1234.5, 0.25, 1e+21]");
}

// What the emitter writes must load back as what was written.
TEST(Emitter, TrickyStringsLoadBackUnchanged) {
  // Strings that a plain scalar would lose or change: words with a meaning of their own,
  // indicators of the syntax, spaces at either end, line breaks of each kind, control characters
  // and document markers. The NUL needs an explicit length, as a string built from a pointer alone
  // would be empty.
  const std::string strings[] = {
      "",
      "~",
      "null",
      "NULL",
      "true",
      "123",
      "-",
      "- a",
      "-a",
      "?",
      "? a",
      ":",
      "a:",
      "a: b",
      "a:b",
      "#",
      "a #b",
      "a#b",
      " lead",
      "trail ",
      "a\tb",
      "a\nb",
      "a\r\nb",
      "line\n",
      "\n",
      "'",
      "\"",
      "\\",
      "it's",
      "[",
      "]",
      "{",
      "}",
      ",",
      "a,b",
      "a[b]",
      "&a",
      "*a",
      "!a",
      "|",
      ">",
      "%",
      "@",
      "`",
      "caf\xC3\xA9",
      "\xC2\x85",
      "\xC2\xA0",
      "\xEF\xBB\xBF"
      "x",
      "\x7F",
      std::string("\0", 1),
      "\x1B",
      "a  b",
      "a  ",
      "a\n b",
      "a\n\n",
      " a\nb",
      "a\n",
      "\n\n a",
      "a\rb",
      "a\r",
      "\r",
      "\ta",
      "--- a",
      "...",
      "---",
      "a\n---\nb",
  };
  // Auto leaves the choice to the emitter. The other three are requests that some strings cannot
  // meet, such as a line break in single quotes, and then the emitter must fall back on a form
  // that loads correctly.
  const EMITTER_MANIP formats[] = {Auto, SingleQuoted, DoubleQuoted, Literal};
  for (const EMITTER_MANIP format : formats) {
    // The two styles have different rules for plain scalars: a comma or bracket inside a string
    // matters in flow layout and may stand freely in block layout.
    for (const EMITTER_MANIP style : {Block, Flow}) {
      for (const std::string& s : strings) {
        SCOPED_TRACE("format " + std::to_string(format) + ", style " +
                     std::to_string(style) + ", string \"" + s + "\"");
        Emitter out;
        out.SetStringFormat(format);
        // The same string stands in three places with different rules: as a key, as an entry with
        // another after it, and as the last entry before the end.
        out << style << BeginMap << s << BeginSeq << s << s << EndSeq << EndMap;
        ASSERT_TRUE(out.good()) << out.GetLastError();
        Node root;
        try {
          // The length is passed along, so a NUL in the output could not cut the text short
          // unnoticed.
          root = Load(std::string(out.c_str(), out.size()));
        } catch (const Exception& e) {
          // A text that cannot be loaded counts as a failure of this one string, and the loop goes
          // on with the next. Without the catch, the exception would end the whole test.
          ADD_FAILURE() << e.what() << "\n" << out.c_str();
          continue;
        }
        // ASSERT rather than EXPECT: the checks below take the first pair, which needs a map with
        // something in it.
        ASSERT_TRUE(root.IsMap()) << out.c_str();
        // A string that broke out of its scalar could add pairs of its own, so the number of pairs
        // is checked before the contents.
        ASSERT_EQ(root.size(), 1u) << out.c_str();
        const auto pair = *root.begin();
        // A lone root has no surrounding collection, so the style does not matter and one of the
        // two rounds is enough. At the top level a string such as "---" or "..." stands at column
        // 0, where it could pass for a document marker.
        if (style == Block) {
          Emitter alone;
          alone.SetStringFormat(format);
          alone << s;
          EXPECT_EQ(Load(std::string(alone.c_str(), alone.size())).Scalar(), s)
              << alone.c_str();
        }
        EXPECT_EQ(pair.first.Scalar(), s) << out.c_str();
        ASSERT_TRUE(pair.second.IsSequence()) << out.c_str();
        EXPECT_EQ(pair.second[0].Scalar(), s) << out.c_str();
        // The second entry also shows that the first one ended where it should, for example after
        // literal text with line feeds at its end.
        EXPECT_EQ(pair.second[1].Scalar(), s) << out.c_str();
      }
    }
  }
}

}  // namespace
