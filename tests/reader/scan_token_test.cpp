// SPDX-License-Identifier: MIT
// The indicator tokens: directives, document markers, flow brackets and
// separators, block entries, explicit keys, values, anchors, aliases and
// tags, with the errors each of them raises.
#include "reader/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scan_cases.h"

namespace {

using treeloom_test::ExpectScanErrors;
using treeloom_test::ExpectTokens;

TEST(ScanToken, Directives) {
  ExpectTokens({
      {"YAML directive", "%YAML 1.2", {R"(DIRECTIVE "YAML" [1.2] @0:0)"}},
      {"TAG directive with a comment", "%TAG ! tag:x # note",
       {R"(DIRECTIVE "TAG" [!] [tag:x] @0:0)"}},
      {"named handle, then a document", "%TAG !e! tag:e.org,2000:\n---",
       {R"(DIRECTIVE "TAG" [!e!] [tag:e.org,2000:] @0:0)", "DOC_START @1:0"}},
      {"nothing after the percent sign", "%", {"DIRECTIVE @0:0"}},
      {"a '#' glued to a parameter belongs to it", "%A b#c",
       {R"(DIRECTIVE "A" [b#c] @0:0)"}},
      {"tabs and runs of blanks separate parameters", "%A\tb  c ",
       {R"(DIRECTIVE "A" [b] [c] @0:0)"}},
      {"a lone carriage return ends the directive", "%A\rb",
       {R"(DIRECTIVE "A" @0:0)", R"(SCALAR "b" @1:0)"}},
      {"directive ended by carriage return and line feed", "%A b\r\nx",
       {R"(DIRECTIVE "A" [b] @0:0)", R"(SCALAR "x" @1:0)"}},
      {"several directives before a document", "%A b\n%B\n---\nx",
       {R"(DIRECTIVE "A" [b] @0:0)", R"(DIRECTIVE "B" @1:0)",
        "DOC_START @2:0", R"(SCALAR "x" @3:0)"}},
      {"a directive closes open block collections", "a: b\n%X\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "BLOCK_MAP_END @1:0",
        R"(DIRECTIVE "X" @1:0)"}},
      {"a directive after a sequence", "- a\n%X",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(SCALAR "a" @0:2)",
        "BLOCK_SEQ_END @1:0", R"(DIRECTIVE "X" @1:0)"}},
  });
}

TEST(ScanToken, DocumentMarkers) {
  ExpectTokens({
      {"start marker alone", "---", {"DOC_START @0:0"}},
      {"start marker and content", "--- a",
       {"DOC_START @0:0", R"(SCALAR "a" @0:4)"}},
      {"start marker and a tab", "---\ta",
       {"DOC_START @0:0", R"(SCALAR "a" @0:4)"}},
      {"start marker and a comment", "--- # c\na",
       {"DOC_START @0:0", R"(SCALAR "a" @1:0)"}},
      {"two start markers", "---\n---", {"DOC_START @0:0", "DOC_START @1:0"}},
      {"hyphens glued to text", "---a", {R"(SCALAR "---a" @0:0)"}},
      {"dots glued to text", "...x", {R"(SCALAR "...x" @0:0)"}},
      {"markers between scalars", "a\n---\nb\n...\n",
       {R"(SCALAR "a" @0:0)", "DOC_START @1:0", R"(SCALAR "b" @2:0)",
        "DOC_END @3:0"}},
      {"start marker closes a map", "a: b\n---\nc: d",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "BLOCK_MAP_END @1:0",
        "DOC_START @1:0", "BLOCK_MAP_START @2:0", "KEY @2:0",
        R"(SCALAR "c" @2:0)", "VALUE @2:1", R"(SCALAR "d" @2:3)",
        "BLOCK_MAP_END @2:0"}},
      {"end marker after a sequence", "- a\n...\n",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(SCALAR "a" @0:2)",
        "BLOCK_SEQ_END @1:0", "DOC_END @1:0"}},
      {"block scalar after the start marker", "--- |\n  a\n",
       {"DOC_START @0:0", R"(QUOTED_OR_BLOCK_SCALAR "a\n" @0:4)"}},
      // The marker leaves the flow stack alone: b is still a flow scalar and
      // the ']' still closes the sequence. The keys recorded before the
      // marker were forgotten undecided, so they reach the end as they are.
      {"start marker inside a flow sequence", "[a\n--- b]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "DOC_START @1:0",
        R"(SCALAR "b" @1:4)", "FLOW_SEQ_END @1:5"}},
  });
  // A marker forbids a simple key on the rest of its line.
  ExpectScanErrors({
      {"map on the start marker's line", "--- a: b", "illegal map value", 0,
       5},
  });
}

// In a flow map every entry gets a KEY, and a missing value is supplied as a VALUE at the ',' or
// '}' that ends the entry: "{a}" has its VALUE at 0:2. In a flow sequence the KEY appears only
// once a ':' confirms it, yet it carries the position where the key began, so in "[[a]:b]" it
// stands before the inner FLOW_SEQ_START at 0:1. A ':' with no blank after it is a value indicator
// behind a quoted scalar or a closed collection, but part of the text in "{a:b}". A ',' cancels
// that allowance, so the later ":b" is a scalar.
TEST(ScanToken, FlowCollections) {
  ExpectTokens({
      {"empty sequence", "[]", {"FLOW_SEQ_START @0:0", "FLOW_SEQ_END @0:1"}},
      {"empty map", "{}", {"FLOW_MAP_START @0:0", "FLOW_MAP_END @0:1"}},
      {"sequence drops its entries' keys", "[a, b]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "FLOW_ENTRY @0:2",
        R"(SCALAR "b" @0:4)", "FLOW_SEQ_END @0:5"}},
      {"map", "{a: b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        R"(SCALAR "b" @0:4)", "FLOW_MAP_END @0:5"}},
      {"value implied at the ','", "{a, b: c}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_ENTRY @0:2", "KEY @0:4", R"(SCALAR "b" @0:4)", "VALUE @0:5",
        R"(SCALAR "c" @0:7)", "FLOW_MAP_END @0:8"}},
      {"value implied at the '}'", "{a}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_MAP_END @0:2"}},
      {"trailing ',' in a map", "{a: b,}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        R"(SCALAR "b" @0:4)", "FLOW_ENTRY @0:5", "FLOW_MAP_END @0:6"}},
      {"trailing ',' in a sequence", "[a,]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "FLOW_ENTRY @0:2",
        "FLOW_SEQ_END @0:3"}},
      {"single pair in a sequence", "[a: b]",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        R"(SCALAR "b" @0:4)", "FLOW_SEQ_END @0:5"}},
      {"value indicator before ','", "[a:,b]",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_ENTRY @0:3", R"(SCALAR "b" @0:4)", "FLOW_SEQ_END @0:5"}},
      {"value indicator before ']'", "[a:]",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_SEQ_END @0:3"}},
      {"value indicator alone in a sequence", "[:]",
       {"FLOW_SEQ_START @0:0", "VALUE @0:1", "FLOW_SEQ_END @0:2"}},
      // The unclosed sequence leaves the pending key it might have been.
      {"value indicator at the end of input", "[a:",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)",
        "VALUE @0:2"}},
      {"value indicator before '['", "{a:[b]}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_SEQ_START @0:3", R"(SCALAR "b" @0:4)", "FLOW_SEQ_END @0:5",
        "FLOW_MAP_END @0:6"}},
      {"value indicator before '}'", "{a:}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)", "VALUE @0:2",
        "FLOW_MAP_END @0:3"}},
      {"':' glued to a value after a quoted key", "{'a':b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1",
        R"(QUOTED_OR_BLOCK_SCALAR "a" @0:1)", "VALUE @0:4",
        R"(SCALAR "b" @0:5)", "FLOW_MAP_END @0:6"}},
      {"':' glued to text after a plain key", "{a:b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a:b" @0:1)",
        "VALUE @0:4", "FLOW_MAP_END @0:4"}},
      {"JSON text", R"({"a":1,"b":[2]})",
       {"FLOW_MAP_START @0:0", "KEY @0:1",
        R"(QUOTED_OR_BLOCK_SCALAR "a" @0:1)", "VALUE @0:4",
        R"(SCALAR "1" @0:5)", "FLOW_ENTRY @0:6", "KEY @0:7",
        R"(QUOTED_OR_BLOCK_SCALAR "b" @0:7)", "VALUE @0:10",
        "FLOW_SEQ_START @0:11", R"(SCALAR "2" @0:12)", "FLOW_SEQ_END @0:13",
        "FLOW_MAP_END @0:14"}},
      {"':' glued after a closed sequence", "[[a]:b]",
       {"FLOW_SEQ_START @0:0", "KEY @0:1", "FLOW_SEQ_START @0:1",
        R"(SCALAR "a" @0:2)", "FLOW_SEQ_END @0:3", "VALUE @0:4",
        R"(SCALAR "b" @0:5)", "FLOW_SEQ_END @0:6"}},
      {"sequence as a key in a map", "{[a]: b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", "FLOW_SEQ_START @0:1",
        R"(SCALAR "a" @0:2)", "FLOW_SEQ_END @0:3", "VALUE @0:4",
        R"(SCALAR "b" @0:6)", "FLOW_MAP_END @0:7"}},
      {"',' ends the JSON-style value after a quoted scalar", "{'a', :b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1",
        R"(QUOTED_OR_BLOCK_SCALAR "a" @0:1)", "VALUE @0:4", "FLOW_ENTRY @0:4",
        "KEY @0:6", R"(SCALAR ":b" @0:6)", "VALUE @0:8", "FLOW_MAP_END @0:8"}},
      {"an explicit key keeps the JSON-style value", "['a' ?\n:b]",
       {"FLOW_SEQ_START @0:0", R"(QUOTED_OR_BLOCK_SCALAR "a" @0:1)",
        "KEY @0:5", "VALUE @1:0", R"(SCALAR "b" @1:1)", "FLOW_SEQ_END @1:2"}},
      {"nested collections", "[[a, b], {c: [d]}]",
       {"FLOW_SEQ_START @0:0", "FLOW_SEQ_START @0:1", R"(SCALAR "a" @0:2)",
        "FLOW_ENTRY @0:3", R"(SCALAR "b" @0:5)", "FLOW_SEQ_END @0:6",
        "FLOW_ENTRY @0:7", "FLOW_MAP_START @0:9", "KEY @0:10",
        R"(SCALAR "c" @0:10)", "VALUE @0:11", "FLOW_SEQ_START @0:13",
        R"(SCALAR "d" @0:14)", "FLOW_SEQ_END @0:15", "FLOW_MAP_END @0:16",
        "FLOW_SEQ_END @0:17"}},
      {"sequence over several lines", "[\n a,\n b\n]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @1:1)", "FLOW_ENTRY @1:2",
        R"(SCALAR "b" @2:1)", "FLOW_SEQ_END @3:0"}},
      {"flow collections as block entries", "- {a: 1}\n- [b]",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "FLOW_MAP_START @0:2",
        "KEY @0:3", R"(SCALAR "a" @0:3)", "VALUE @0:4", R"(SCALAR "1" @0:6)",
        "FLOW_MAP_END @0:7", "BLOCK_ENTRY @1:0", "FLOW_SEQ_START @1:2",
        R"(SCALAR "b" @1:3)", "FLOW_SEQ_END @1:4", "BLOCK_SEQ_END @1:0"}},
  });
}

// A closing bracket must match the innermost flow collection still open, and the error points at
// the bracket itself. In "[[a]}" the ']' at column 3 has already closed the inner sequence, so the
// '}' at column 4 is checked against the outer one. With nothing open, as in "a: ]" or after the
// first ']' of "[a]]", either bracket is an error. Positions follow line breaks too: the '}' in
// "[\n a\n}" is reported at 2:0.
TEST(ScanToken, IllegalFlowEnd) {
  ExpectScanErrors({
      {"']' at the top level", "]", "illegal flow end", 0, 0},
      {"'}' at the top level", "}", "illegal flow end", 0, 0},
      {"']' as a block value", "a: ]", "illegal flow end", 0, 3},
      {"'}' closing a sequence", "[a}", "illegal flow end", 0, 2},
      {"']' closing a map", "{a]", "illegal flow end", 0, 2},
      {"'}' closing an inner sequence", "[[a]}", "illegal flow end", 0, 4},
      {"'}' on a later line", "[\n a\n}", "illegal flow end", 2, 0},
      {"one ']' too many", "[a]]", "illegal flow end", 0, 3},
  });
}

// A '-' is an entry indicator only before a blank, a tab or a line break; glued to text it starts
// a plain scalar, in block and flow context alike. The content may sit on a later line, and the
// sequence still opens at the hyphen's column: "-\n  a" starts at 0:0 with its scalar at 1:2.
TEST(ScanToken, BlockEntries) {
  ExpectTokens({
      {"entry with its content on the next line", "-\n  a",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(SCALAR "a" @1:2)",
        "BLOCK_SEQ_END @1:0"}},
      {"entry followed by a tab", "-\ta",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(SCALAR "a" @0:2)",
        "BLOCK_SEQ_END @0:0"}},
      {"hyphen glued to text is a scalar", "-a", {R"(SCALAR "-a" @0:0)"}},
      {"hyphen glued to text inside a flow sequence is a scalar", "[-a]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "-a" @0:1)", "FLOW_SEQ_END @0:3"}},
  });
  // Flow context tells two failures apart by what follows the hyphen. Before a blank or a line
  // break it is recognised as a block entry and refused as illegal there; before ']' it is neither
  // an entry nor the start of a scalar, hence "unknown token". In block context an entry cannot
  // begin on a line where a value, a quoted scalar or an anchor came first. The reported column is
  // the hyphen's, so "a: - b" fails at 3.
  ExpectScanErrors({
      {"hyphen alone inside a flow sequence", "[-]", "unknown token", 0, 1},
      {"hyphen before a line break inside a flow sequence", "[-\n]",
       "illegal block entry", 0, 1},
      {"entry after a value", "a: - b", "illegal block entry", 0, 3},
      {"entry inside a flow sequence", "[- a]", "illegal block entry", 0, 1},
      {"entry inside a flow map", "{a: - b}", "illegal block entry", 0, 4},
      {"entry after a quoted scalar", "'x' - a", "illegal block entry", 0, 4},
      {"entry after an anchor", "&a - b", "illegal block entry", 0, 3},
  });
}

// A '?' before a blank or line break emits KEY at its own position and, in block context, opens a
// map at that column. Its content can open another map: "? a: b" starts one at column 0 and one at
// column 2, and the end of input closes both. An empty key gives KEY directly followed by VALUE,
// with no scalar between. Unlike "{a}", the explicit "{? a}" gets no implied VALUE, so whoever
// reads the tokens must accept a KEY that has none.
TEST(ScanToken, ExplicitKeys) {
  ExpectTokens({
      {"empty explicit key", "?\n: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", "VALUE @1:0", R"(SCALAR "b" @1:2)",
        "BLOCK_MAP_END @1:0"}},
      {"explicit key holding a pair", "? a: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", "BLOCK_MAP_START @0:2",
        "KEY @0:2", R"(SCALAR "a" @0:2)", "VALUE @0:3", R"(SCALAR "b" @0:5)",
        "BLOCK_MAP_END @0:0", "BLOCK_MAP_END @0:0"}},
      {"explicit key as a block entry", "- ? a",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_MAP_START @0:2",
        "KEY @0:2", R"(SCALAR "a" @0:4)", "BLOCK_MAP_END @0:0",
        "BLOCK_SEQ_END @0:0"}},
      {"explicit key in a flow map", "{? a: b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:3)", "VALUE @0:4",
        R"(SCALAR "b" @0:6)", "FLOW_MAP_END @0:7"}},
      {"explicit key in a flow map without value", "{? a}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:3)",
        "FLOW_MAP_END @0:4"}},
      // Only a '?' that a blank follows is an indicator.
      {"'?' inside a plain scalar in flow", "[a?b, a? b]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a?b" @0:1)", "FLOW_ENTRY @0:4",
        R"(SCALAR "a? b" @0:6)", "FLOW_SEQ_END @0:10"}},
      {"'?' begins a plain scalar in flow", "[?x]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "?x" @0:1)", "FLOW_SEQ_END @0:3"}},
      {"'?' begins a flow-map key", "{?x: y}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "?x" @0:1)",
        "VALUE @0:3", R"(SCALAR "y" @0:5)", "FLOW_MAP_END @0:6"}},
      {"question mark glued to text is a scalar", "?a",
       {R"(SCALAR "?a" @0:0)"}},
  });
  // In block context '?' is accepted only where a new key may start. An anchor, a quoted scalar or
  // a value indicator earlier on the line has used up that place, so the error is raised at the
  // '?' itself: column 3 in "&x ? a", column 4 after the three characters and blank of "'k' ".
  ExpectScanErrors({
      {"key after an anchor", "&x ? a", "illegal map key", 0, 3},
      {"key after a quoted scalar", "'k' ? a", "illegal map key", 0, 4},
      {"key after a value", "a: ? b", "illegal map key", 0, 3},
  });
}

// A ':' followed by a blank may come without a key, and then VALUE appears with no KEY before it.
// At the column of the open map it continues that map, as ": c" does at 1:0. Where no map is open
// at its column, as in "- : a", it first opens one at the ':' itself, here 0:2. With text glued to
// it the colon belongs to a plain scalar, whether it leads or stands in the middle.
TEST(ScanToken, Values) {
  ExpectTokens({
      {"value without key at the map's column", "a: b\n: c",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "VALUE @1:0", R"(SCALAR "c" @1:2)",
        "BLOCK_MAP_END @1:0"}},
      {"value without key as a block entry", "- : a",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_MAP_START @0:2",
        "VALUE @0:2", R"(SCALAR "a" @0:4)", "BLOCK_MAP_END @0:0",
        "BLOCK_SEQ_END @0:0"}},
      {"colon glued to text is part of it", "a:b", {R"(SCALAR "a:b" @0:0)"}},
      {"colon glued to the start of text", ":a", {R"(SCALAR ":a" @0:0)"}},
  });
  // Both errors point at the ':' that has no usable key. In "a: b: c" the scalar b follows a value
  // indicator on the same line, so it cannot become a key, and the colon at column 4 is refused.
  // In the second case the indented c continues the plain scalar that began with b; a key may not
  // span lines, so the colon at 1:3 fails.
  ExpectScanErrors({
      {"second value on a line", "a: b: c", "illegal map value", 0, 4},
      {"a continued value that looks like a key", "a: b\n  c: d",
       "illegal map value", 1, 3},
  });
}

// A name takes in ':' and '?', so "&a: b" is an anchor named "a:" and opens no map; an alias used
// as a flow key therefore needs a blank before its colon, as in "{*a : b}". Columns count bytes,
// not characters: in the non-ASCII case '&' takes one byte, the name six and the blank one, which
// puts x at column 8. That expectation is an ordinary string literal because a raw string would
// keep the \x escapes as text.
TEST(ScanToken, AnchorsAndAliases) {
  ExpectTokens({
      {"anchor before a scalar", "&a x",
       {R"(ANCHOR "a" @0:0)", R"(SCALAR "x" @0:3)"}},
      {"alias", "*a", {R"(ALIAS "a" @0:0)"}},
      {"colon belongs to the name", "&a: b",
       {R"(ANCHOR "a:" @0:0)", R"(SCALAR "b" @0:4)"}},
      {"question mark belongs to the name", "*a?b", {R"(ALIAS "a?b" @0:0)"}},
      {"names of non-ASCII characters", "&\xC3\xA9t\xE2\x82\xAC x",
       {"ANCHOR \"\xC3\xA9t\xE2\x82\xAC\" @0:0", R"(SCALAR "x" @0:8)"}},
      {"in a flow sequence", "[*a, &b c]",
       {"FLOW_SEQ_START @0:0", R"(ALIAS "a" @0:1)", "FLOW_ENTRY @0:3",
        R"(ANCHOR "b" @0:5)", R"(SCALAR "c" @0:8)", "FLOW_SEQ_END @0:9"}},
      {"ended by ']'", "[*a]",
       {"FLOW_SEQ_START @0:0", R"(ALIAS "a" @0:1)", "FLOW_SEQ_END @0:3"}},
      {"alias as a flow key", "{*a : b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(ALIAS "a" @0:1)", "VALUE @0:4",
        R"(SCALAR "b" @0:6)", "FLOW_MAP_END @0:7"}},
      {"alias as a key ended by '}'", "{*a}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(ALIAS "a" @0:1)", "VALUE @0:3",
        "FLOW_MAP_END @0:3"}},
      {"anchor alone on its line is no key", "- &x\n  a: b",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(ANCHOR "x" @0:2)",
        "BLOCK_MAP_START @1:2", "KEY @1:2", R"(SCALAR "a" @1:2)",
        "VALUE @1:3", R"(SCALAR "b" @1:5)", "BLOCK_MAP_END @1:0",
        "BLOCK_SEQ_END @1:0"}},
  });
  // A missing name and a badly ended name are separate errors. With no name the position is just
  // after the indicator, even at the end of input, so "&" fails at column 1. A name may end at a
  // blank, a line break, ',' or a closing bracket, but not at '[' or '{'; there the error points
  // at the bracket, which is column 5 in "- *ab{".
  ExpectScanErrors({
      {"anchor without name", "& x", "anchor not found after &", 0, 1},
      {"anchor at the end of input", "&", "anchor not found after &", 0, 1},
      {"anchor before ']'", "[&]", "anchor not found after &", 0, 2},
      {"alias without name", "* a", "alias not found after *", 0, 1},
      {"alias at the end of input", "*", "alias not found after *", 0, 1},
      {"alias before ']'", "[*]", "alias not found after *", 0, 2},
      {"anchor stopped by '['", "&a[",
       "illegal character found while scanning anchor", 0, 2},
      {"anchor stopped by '{'", "&ab{c",
       "illegal character found while scanning anchor", 0, 3},
      {"alias stopped by '['", "*a[",
       "illegal character found while scanning alias", 0, 2},
      {"alias stopped by '{'", "- *ab{",
       "illegal character found while scanning alias", 0, 5},
  });
}

// A tag such as "!foo" counts as a handle only if a second '!' follows the name; otherwise the
// name is the token's text and data=1 is expected. The secondary and named forms both carry data=3
// and put the suffix in brackets; they differ in the quoted handle name, which "!!int" lacks.
// Verbatim tags expect no data field. Percent escapes are passed on as written, so whoever uses
// the tag has to decode them. A tag before a key moves the key's start to the tag: in "!t a: b"
// KEY is at 0:0, not at 0:3.
TEST(ScanToken, Tags) {
  ExpectTokens({
      {"verbatim", "!<x> a", {R"(TAG "x" @0:0)", R"(SCALAR "a" @0:5)"}},
      {"verbatim URI", "!<tag:yaml.org,2002:str> x",
       {R"(TAG "tag:yaml.org,2002:str" @0:0)", R"(SCALAR "x" @0:25)"}},
      {"verbatim '!' and percent escape", "!<!%21>", {R"(TAG "!%21" @0:0)"}},
      {"non-specific", "! a", {"TAG data=4 @0:0", R"(SCALAR "a" @0:2)"}},
      {"'!' at the end of input is non-specific too", "!", {"TAG data=4 @0:0"}},
      {"primary handle", "!foo bar",
       {R"(TAG "foo" data=1 @0:0)", R"(SCALAR "bar" @0:5)"}},
      {"primary handle with other tag characters", "!a.b",
       {R"(TAG "a.b" data=1 @0:0)"}},
      {"percent escape stays undecoded", "!foo%21",
       {R"(TAG "foo%21" data=1 @0:0)"}},
      {"secondary handle", "!!int 3",
       {"TAG [int] data=3 @0:0", R"(SCALAR "3" @0:6)"}},
      {"named handle", "!e!foo", {R"(TAG "e" [foo] data=3 @0:0)"}},
      {"named handle with a hyphen", "!a-b!c",
       {R"(TAG "a-b" [c] data=3 @0:0)"}},
      {"named handle with an escaped suffix", "!e!x%2F y",
       {R"(TAG "e" [x%2F] data=3 @0:0)", R"(SCALAR "y" @0:8)"}},
      {"tag in a flow sequence stops at ','", "[!foo, a]",
       {"FLOW_SEQ_START @0:0", R"(TAG "foo" data=1 @0:1)", "FLOW_ENTRY @0:5",
        R"(SCALAR "a" @0:7)", "FLOW_SEQ_END @0:8"}},
      {"the key starts at the tag", "!t a: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(TAG "t" data=1 @0:0)",
        R"(SCALAR "a" @0:3)", "VALUE @0:4", R"(SCALAR "b" @0:6)",
        "BLOCK_MAP_END @0:0"}},
  });
  // When a later '!' turns the text into a handle, the error points at the first character a
  // handle cannot hold, not at that '!': the '/' at column 2 of "!a/b!c", the '.' at column 6 of
  // "x: !ab.c!d". A verbatim tag is read up to the first character a URI cannot hold, and anything
  // but '>' there means its end was not found. Empty, "!" and "?" contents are refused at the '>'
  // instead, while the longer "!%21" passes above. A handle without suffix fails just after its
  // last '!'.
  ExpectScanErrors({
      {"'!' after a slash in a handle", "!a/b!c",
       "illegal character found while scanning tag handle", 0, 2},
      {"'!' after a percent escape in a handle", "!a%21!b",
       "illegal character found while scanning tag handle", 0, 2},
      {"'!' after a dot in a value's handle", "x: !ab.c!d",
       "illegal character found while scanning tag handle", 0, 6},
      {"blank inside a verbatim tag", "!<x y>", "end of verbatim tag not found",
       0, 3},
      {"verbatim tag at the end of input", "!<x",
       "end of verbatim tag not found", 0, 3},
      {"empty verbatim tag", "!<>", "illegal character found while scanning tag",
       0, 2},
      {"empty verbatim tag before a scalar", "- !<> a",
       "illegal character found while scanning tag", 0, 4},
      {"verbatim tag of the non-specific tag", "!<!> a",
       "illegal character found while scanning tag", 0, 3},
      {"verbatim tag of what untagged nodes carry", "- !<?> 1",
       "illegal character found while scanning tag", 0, 5},
      {"brace inside a verbatim tag", "!<a{b>",
       "end of verbatim tag not found", 0, 3},
      {"named handle before a blank", "!e! x", "tag handle with no suffix", 0,
       3},
      {"named handle at the end of input", "!e!", "tag handle with no suffix",
       0, 3},
      {"secondary handle at the end of input", "!!",
       "tag handle with no suffix", 0, 2},
  });
}

// Names, tags and directive parameters of several read blocks, behind a
// comment line whose length moves the block boundaries through them.
TEST(ScanToken, LongNamesTagsAndParameters) {
  // Each string is built from numbered pieces, so a piece that is lost, repeated or swapped where
  // two blocks meet changes the token text and fails the comparison.
  std::string param;
  std::string anchor;
  std::string uri = "tag:example.org,2002:";
  std::string suffix;
  for (int i = 0; i < 600; ++i) {
    // The '#' is glued to the text on its left, so it stays part of the one parameter and starts
    // no comment. The ':' in the anchor pieces works the same way: it belongs to the name and ends
    // no key.
    param += "p" + std::to_string(i) + "#";
    anchor += "a" + std::to_string(i) + ":";
    uri += "s" + std::to_string(i) + "/%2F";
    // The suffix uses "%21" rather than a literal '!', and the expected token holds the escape
    // unchanged. The "%2F" in the URI is likewise expected back undecoded.
    suffix += "x" + std::to_string(i) + "%21";
  }
  // These guard the premise of the test: should the pieces or the count be cut down, it stops here
  // instead of passing on short input. The 600 numbers have 1690 digits in all, which makes the
  // parameter and the anchor 2890 bytes each, the URI 4711 and the suffix 4090.
  ASSERT_GT(param.size(), 2048u);
  ASSERT_GT(anchor.size(), 2048u);
  ASSERT_GT(uri.size(), 2048u);
  ASSERT_GT(suffix.size(), 2048u);
  using treeloom_test::Tok;
  // Each step shifts everything after the comment by one byte. The longest piece, such as
  // "s599/%2F", has 8 bytes, so 64 shifts bring a fixed boundary to every offset within a piece,
  // including the middle of a percent escape.
  for (int padding = 0; padding < 64; ++padding) {
    // The padding is added to any failure message raised inside this iteration, since the token
    // lists are otherwise the same for all 64 runs.
    SCOPED_TRACE("padding " + std::to_string(padding));
    const std::string text =
        "#" + std::string(static_cast<std::size_t>(padding), 'p') + "\n" +
        "%D " + param + "\n---\n- &" + anchor + " x\n- *" + anchor +
        "\n- !<" + uri + "> y\n- !e!" + suffix + " z\n";
    // Three columns for "- &", then the name, then one blank: with 2890 bytes the scalar x is at
    // column 2894. The size can serve as a column because columns count bytes.
    const int x = 4 + static_cast<int>(anchor.size());
    // Here "- !<" takes four columns, and the '>' and the blank add two.
    const int y = 6 + static_cast<int>(uri.size());
    // "- !e!" takes five columns and the blank one, so the sum equals the one for the verbatim tag
    // although the parts differ.
    const int z = 6 + static_cast<int>(suffix.size());
    ExpectTokens(text, {"DIRECTIVE \"D\" [" + param + "] @1:0",
                        "DOC_START @2:0",
                        "BLOCK_SEQ_START @3:0",
                        "BLOCK_ENTRY @3:0",
                        Tok("ANCHOR", anchor, 3, 2),
                        Tok("SCALAR", "x", 3, x),
                        "BLOCK_ENTRY @4:0",
                        Tok("ALIAS", anchor, 4, 2),
                        "BLOCK_ENTRY @5:0",
                        Tok("TAG", uri, 5, 2),
                        Tok("SCALAR", "y", 5, y),
                        "BLOCK_ENTRY @6:0",
                        "TAG \"e\" [" + suffix + "] data=3 @6:2",
                        Tok("SCALAR", "z", 6, z),
                        "BLOCK_SEQ_END @7:0"});
  }
}

}  // namespace
