// SPDX-License-Identifier: MIT
// The scanner core: the token queue and its laziness, dispatch, blanks and
// comments, indentation, simple keys and their limits, the end of input,
// and whole documents in UTF-8 and UTF-16.
#include "reader/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/exceptions.h"
#include "support/expect_error.h"
#include "support/scan_cases.h"
#include "support/token_text.h"

namespace {

using treeloom_test::ExpectScanErrors;
using treeloom_test::ExpectTokens;
using treeloom_test::ScanErrorCase;
using treeloom_test::ScanLines;
using treeloom_test::Tok;
using treeloom_test::TokenCase;

// The UTF-16 form of UTF-8 text, optionally behind a byte-order mark.
std::string ToUtf16(const std::string& utf8, bool bigEndian, bool bom) {
  // Decodes one character per pass, then writes it as one or two 16-bit units. The text must be
  // well-formed UTF-8, because the lead byte alone decides how many bytes are taken and the bytes
  // after it are not checked.
  std::string out;
  // Writes one 16-bit unit as two bytes, in the order asked for. U+00E9 becomes 00 E9 in
  // big-endian and E9 00 in little-endian form.
  auto unit = [&](std::uint32_t u) {
    const char hi = static_cast<char>((u >> 8) & 0xFF);
    const char lo = static_cast<char>(u & 0xFF);
    if (bigEndian) {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  };
  // The mark goes through the same function as the text, so its own bytes show the order: FE FF
  // for big-endian, FF FE for little-endian.
  if (bom) unit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = 1;
    std::uint32_t cp = lead;
    // The tests run from the longest form down, since a lead byte of 0xF0 also passes the tests
    // for 0xE0 and 0xC0. The mask keeps the payload bits of the lead byte. For C3 A9 that leaves
    // 3, and the loop below adds six bits from A9: (3 << 6) | 0x29 = 0xE9.
    if (lead >= 0xF0) {
      length = 4;
      cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      cp = lead & 0x1Fu;
    }
    for (int k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += static_cast<std::size_t>(length);
    // Characters above U+FFFF need a surrogate pair. For F0 9F 98 80 the code point is 0x1F600;
    // less 0x10000 it is 0xF600, whose top ten bits 0x3D give D83D and whose low ten bits 0x200
    // give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// A document of nested block maps and sequences, flow collections inside
// block ones, and quoted scalars.
const char* const ServerDocument = R"(server:
  host: example.org
  ports: [80, 443]
  tls: {cert: "a.pem", key: 'b.pem'}
users:
  - name: ann
    roles: [admin]
  - name: bob
)";

// Token lines for ServerDocument in input order, with lines and columns counted from 0. An end
// token that a dedent causes carries the position of the text that closed the collection: the map
// under "server" ends at 4:0, where "users" starts. The input ends with a line break, so the last
// three collections all close at 8:0, innermost first. Any edit to the document shifts the
// positions here.
std::vector<std::string> ServerTokens() {
  return {
      "BLOCK_MAP_START @0:0",
      "KEY @0:0",
      R"(SCALAR "server" @0:0)",
      "VALUE @0:6",
      "BLOCK_MAP_START @1:2",
      "KEY @1:2",
      R"(SCALAR "host" @1:2)",
      "VALUE @1:6",
      R"(SCALAR "example.org" @1:8)",
      "KEY @2:2",
      R"(SCALAR "ports" @2:2)",
      "VALUE @2:7",
      "FLOW_SEQ_START @2:9",
      R"(SCALAR "80" @2:10)",
      "FLOW_ENTRY @2:12",
      R"(SCALAR "443" @2:14)",
      "FLOW_SEQ_END @2:17",
      "KEY @3:2",
      R"(SCALAR "tls" @3:2)",
      "VALUE @3:5",
      "FLOW_MAP_START @3:7",
      "KEY @3:8",
      R"(SCALAR "cert" @3:8)",
      "VALUE @3:12",
      R"(QUOTED_OR_BLOCK_SCALAR "a.pem" @3:14)",
      "FLOW_ENTRY @3:21",
      "KEY @3:23",
      R"(SCALAR "key" @3:23)",
      "VALUE @3:26",
      R"(QUOTED_OR_BLOCK_SCALAR "b.pem" @3:28)",
      "FLOW_MAP_END @3:35",
      "BLOCK_MAP_END @4:0",
      "KEY @4:0",
      R"(SCALAR "users" @4:0)",
      "VALUE @4:5",
      "BLOCK_SEQ_START @5:2",
      "BLOCK_ENTRY @5:2",
      "BLOCK_MAP_START @5:4",
      "KEY @5:4",
      R"(SCALAR "name" @5:4)",
      "VALUE @5:8",
      R"(SCALAR "ann" @5:10)",
      "KEY @6:4",
      R"(SCALAR "roles" @6:4)",
      "VALUE @6:9",
      "FLOW_SEQ_START @6:11",
      R"(SCALAR "admin" @6:12)",
      "FLOW_SEQ_END @6:17",
      "BLOCK_MAP_END @7:2",
      "BLOCK_ENTRY @7:2",
      "BLOCK_MAP_START @7:4",
      "KEY @7:4",
      R"(SCALAR "name" @7:4)",
      "VALUE @7:8",
      R"(SCALAR "bob" @7:10)",
      "BLOCK_MAP_END @8:0",
      "BLOCK_SEQ_END @8:0",
      "BLOCK_MAP_END @8:0",
  };
}

// A document with a directive, document markers, a tag, an anchor and an
// alias, block scalars and a flow map after a tag.
const char* const ConfigDocument = R"(%YAML 1.2
--- !config
base: &base
  retries: 3
  note: |
    line one
    line two
prod:
  <<: *base
  desc: >-
    folded
    text

  tags: !!set {a, b}
...
)";

std::vector<std::string> ConfigTokens() {
  return {
      R"(DIRECTIVE "YAML" [1.2] @0:0)",
      "DOC_START @1:0",
      R"(TAG "config" data=1 @1:4)",
      "BLOCK_MAP_START @2:0",
      "KEY @2:0",
      R"(SCALAR "base" @2:0)",
      "VALUE @2:4",
      R"(ANCHOR "base" @2:6)",
      "BLOCK_MAP_START @3:2",
      "KEY @3:2",
      R"(SCALAR "retries" @3:2)",
      "VALUE @3:9",
      R"(SCALAR "3" @3:11)",
      "KEY @4:2",
      R"(SCALAR "note" @4:2)",
      "VALUE @4:6",
      R"(QUOTED_OR_BLOCK_SCALAR "line one\nline two\n" @4:8)",
      "BLOCK_MAP_END @7:0",
      "KEY @7:0",
      R"(SCALAR "prod" @7:0)",
      "VALUE @7:4",
      "BLOCK_MAP_START @8:2",
      "KEY @8:2",
      R"(SCALAR "<<" @8:2)",
      "VALUE @8:4",
      R"(ALIAS "base" @8:6)",
      "KEY @9:2",
      R"(SCALAR "desc" @9:2)",
      "VALUE @9:6",
      R"(QUOTED_OR_BLOCK_SCALAR "folded text" @9:8)",
      "KEY @13:2",
      R"(SCALAR "tags" @13:2)",
      "VALUE @13:6",
      "TAG [set] data=3 @13:8",
      "FLOW_MAP_START @13:14",
      "KEY @13:15",
      R"(SCALAR "a" @13:15)",
      "VALUE @13:16",
      "FLOW_ENTRY @13:16",
      "KEY @13:18",
      R"(SCALAR "b" @13:18)",
      "VALUE @13:19",
      "FLOW_MAP_END @13:19",
      "BLOCK_MAP_END @14:0",
      "BLOCK_MAP_END @14:0",
      "DOC_END @14:0",
  };
}

// An input together with the token lines expected from it, so that both can be built in one pass
// and cannot drift apart.
struct Document {
  std::string text;
  std::vector<std::string> tokens;
};

// A block sequence of `entries` maps, seven lines each, behind a comment
// line of `padding` bytes that moves the read-block boundaries around. Each
// entry holds a plain, a double-quoted, a commented, a flow and a literal
// value, and characters of two, three and four bytes.
Document EntryDocument(int entries, int padding) {
  // Text and expected tokens grow side by side, entry by entry. A change to a line of the text
  // needs the matching change to the columns below, and a change to the number of lines needs a
  // new factor 7 in both line computations.
  Document doc;
  doc.text = "#" + std::string(static_cast<std::size_t>(padding), 'p') + "\n";
  const int base = 1;
  for (int i = 0; i < entries; ++i) {
    // Starting at 1000 keeps the number at four digits for up to 9000 entries. All entries then
    // have the same length of 142 bytes, which the padding loop in DocumentLargerThanReadBlock
    // profits from.
    std::string id = std::to_string(1000 + i);
    const int l = base + 7 * i;
    doc.text += "- id: " + id + "\n";
    // The input holds backslash escapes here, while the expected scalar below holds real quotes
    // and a real tab.
    doc.text += "  text: \"say \\\"hi\\\" " + id + "\\tx\"\n";
    doc.text += "  words: alpha beta  # note " + id + "\n";
    doc.text += "  list: [a, 'b c', {k: v}]\n";
    doc.text += "  body: |\n";
    doc.text += "    line " + id + " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    doc.text += "    end\n";

    std::vector<std::string>& t = doc.tokens;
    // The first dash opens the sequence. A later dash at column 0 first closes the map of the
    // entry before it, which sits at column 2, so that map's end token carries the new dash's
    // position. The last entry has no dash after it and is closed after the loop.
    t.push_back(Tok(i == 0 ? "BLOCK_SEQ_START" : "BLOCK_MAP_END", l, 0));
    t.push_back(Tok("BLOCK_ENTRY", l, 0));
    t.push_back(Tok("BLOCK_MAP_START", l, 2));
    t.push_back(Tok("KEY", l, 2));
    t.push_back(Tok("SCALAR", "id", l, 2));
    t.push_back(Tok("VALUE", l, 4));
    t.push_back(Tok("SCALAR", id, l, 6));
    t.push_back(Tok("KEY", l + 1, 2));
    t.push_back(Tok("SCALAR", "text", l + 1, 2));
    t.push_back(Tok("VALUE", l + 1, 6));
    t.push_back(Tok("QUOTED_OR_BLOCK_SCALAR", "say \"hi\" " + id + "\tx",
                    l + 1, 8));
    t.push_back(Tok("KEY", l + 2, 2));
    t.push_back(Tok("SCALAR", "words", l + 2, 2));
    t.push_back(Tok("VALUE", l + 2, 7));
    // The two blanks and the comment behind the value belong to no token; the scalar ends at
    // "beta".
    t.push_back(Tok("SCALAR", "alpha beta", l + 2, 9));
    t.push_back(Tok("KEY", l + 3, 2));
    t.push_back(Tok("SCALAR", "list", l + 3, 2));
    t.push_back(Tok("VALUE", l + 3, 6));
    t.push_back(Tok("FLOW_SEQ_START", l + 3, 8));
    t.push_back(Tok("SCALAR", "a", l + 3, 9));
    t.push_back(Tok("FLOW_ENTRY", l + 3, 10));
    t.push_back(Tok("QUOTED_OR_BLOCK_SCALAR", "b c", l + 3, 12));
    t.push_back(Tok("FLOW_ENTRY", l + 3, 17));
    t.push_back(Tok("FLOW_MAP_START", l + 3, 19));
    t.push_back(Tok("KEY", l + 3, 20));
    t.push_back(Tok("SCALAR", "k", l + 3, 20));
    t.push_back(Tok("VALUE", l + 3, 21));
    t.push_back(Tok("SCALAR", "v", l + 3, 23));
    t.push_back(Tok("FLOW_MAP_END", l + 3, 24));
    t.push_back(Tok("FLOW_SEQ_END", l + 3, 25));
    t.push_back(Tok("KEY", l + 4, 2));
    t.push_back(Tok("SCALAR", "body", l + 4, 2));
    t.push_back(Tok("VALUE", l + 4, 6));
    // The literal block keeps both line breaks and loses the four columns of indentation. Its
    // position is that of the '|' at column 8 on the key's line.
    t.push_back(Tok("QUOTED_OR_BLOCK_SCALAR",
                    "line " + id +
                        " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\nend\n",
                    l + 4, 8));
  }
  const int end = base + 7 * entries;
  doc.tokens.push_back(Tok("BLOCK_MAP_END", end, 0));
  doc.tokens.push_back(Tok("BLOCK_SEQ_END", end, 0));
  return doc;
}

TEST(Scanner, InputsWithoutContentYieldNoTokens) {
  for (const char* input :
       {"", "# only a comment", "\n\n\n", "  \t \n\t\n", "# a\n  # b\n#c",
        "\r\n# c\r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF# c\n"}) {
    SCOPED_TRACE(treeloom_test::Escaped(input));
    std::istringstream in(input);
    YAML::Scanner scanner(in);
    // To answer, empty() has to scan on until a token is ready or the input runs out. Here it must
    // get past all blanks, comments and byte-order marks without queuing anything.
    EXPECT_TRUE(scanner.empty());
    scanner.pop();  // harmless on an empty queue
    EXPECT_TRUE(scanner.empty());
  }
}

// Collections open and close by column alone, as the scanner has no closing indicator to go by in
// block context. The cases check which tokens are made up at each change of column and where they
// are placed.
TEST(Scanner, BlockCollectionsFollowIndentation) {
  // At the end of input, open collections close at column 0 of the line the scanner has reached:
  // "a: b" ends its map at 0:0, and with a final line break at 1:0. On a dedent the end token
  // takes the place of the text that caused it. A sequence may share its map's column, as in
  // "a:\n- b\n- c\nd: e"; the sequence then ends at "d", which is no dash, while the map goes on.
  ExpectTokens({
      {"single pair; the end token sits at column 0 of the last line",
       "a: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "BLOCK_MAP_END @0:0"}},
      {"single pair with a final line break", "a: b\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "BLOCK_MAP_END @1:0"}},
      {"indented map starts at its first key", "  a: b",
       {"BLOCK_MAP_START @0:2", "KEY @0:2", R"(SCALAR "a" @0:2)",
        "VALUE @0:3", R"(SCALAR "b" @0:5)", "BLOCK_MAP_END @0:0"}},
      {"value indicator at the end of input", "a:",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_MAP_END @0:0"}},
      {"value without a key opens a map", ": a",
       {"BLOCK_MAP_START @0:0", "VALUE @0:0", R"(SCALAR "a" @0:2)",
        "BLOCK_MAP_END @0:0"}},
      {"lone block entry", "-",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_SEQ_END @0:0"}},
      {"sequence at the column of its map's keys", "a:\n- b\n- c\nd: e",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_SEQ_START @1:0", "BLOCK_ENTRY @1:0",
        R"(SCALAR "b" @1:2)", "BLOCK_ENTRY @2:0", R"(SCALAR "c" @2:2)",
        "BLOCK_SEQ_END @3:0", "KEY @3:0", R"(SCALAR "d" @3:0)", "VALUE @3:1",
        R"(SCALAR "e" @3:3)", "BLOCK_MAP_END @3:0"}},
      // No possible key is pending after a block scalar, so nothing but
      // the column closes the sequence here.
      {"sequence at its map's column ends after a block scalar",
       "a:\n- |\n  x\nd: e",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_SEQ_START @1:0", "BLOCK_ENTRY @1:0",
        R"(QUOTED_OR_BLOCK_SCALAR "x\n" @1:2)", "BLOCK_SEQ_END @3:0",
        "KEY @3:0", R"(SCALAR "d" @3:0)", "VALUE @3:1", R"(SCALAR "e" @3:3)",
        "BLOCK_MAP_END @3:0"}},
      {"indented sequence under a key", "a:\n  - b\n  - c\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_SEQ_START @1:2", "BLOCK_ENTRY @1:2",
        R"(SCALAR "b" @1:4)", "BLOCK_ENTRY @2:2", R"(SCALAR "c" @2:4)",
        "BLOCK_SEQ_END @3:0", "BLOCK_MAP_END @3:0"}},
      {"end of input closes innermost first", "a:\n  b:\n    - c",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_MAP_START @1:2", "KEY @1:2",
        R"(SCALAR "b" @1:2)", "VALUE @1:3", "BLOCK_SEQ_START @2:4",
        "BLOCK_ENTRY @2:4", R"(SCALAR "c" @2:6)", "BLOCK_SEQ_END @2:0",
        "BLOCK_MAP_END @2:0", "BLOCK_MAP_END @2:0"}},
      {"dedent closes the inner map only", "a:\n  b: c\nd: e",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "BLOCK_MAP_START @1:2", "KEY @1:2",
        R"(SCALAR "b" @1:2)", "VALUE @1:3", R"(SCALAR "c" @1:5)",
        "BLOCK_MAP_END @2:0", "KEY @2:0", R"(SCALAR "d" @2:0)", "VALUE @2:1",
        R"(SCALAR "e" @2:3)", "BLOCK_MAP_END @2:0"}},
      {"nested sequences", "- - a\n  - b\n- c",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_SEQ_START @0:2",
        "BLOCK_ENTRY @0:2", R"(SCALAR "a" @0:4)", "BLOCK_ENTRY @1:2",
        R"(SCALAR "b" @1:4)", "BLOCK_SEQ_END @2:0", "BLOCK_ENTRY @2:0",
        R"(SCALAR "c" @2:2)", "BLOCK_SEQ_END @2:0"}},
      {"map inside a sequence entry", "- a: b\n  c: d",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_MAP_START @0:2",
        "KEY @0:2", R"(SCALAR "a" @0:2)", "VALUE @0:3", R"(SCALAR "b" @0:5)",
        "KEY @1:2", R"(SCALAR "c" @1:2)", "VALUE @1:3", R"(SCALAR "d" @1:5)",
        "BLOCK_MAP_END @1:0", "BLOCK_SEQ_END @1:0"}},
      {"carriage return and line feed end lines", "a: b\r\nc: d\r\n",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "KEY @1:0", R"(SCALAR "c" @1:0)",
        "VALUE @1:1", R"(SCALAR "d" @1:3)", "BLOCK_MAP_END @2:0"}},
  });
}

// A scalar, property or flow collection may turn out to be a key only when a ':' follows. If it
// does, KEY, and in block context BLOCK_MAP_START where a new map begins, must appear before
// tokens that were scanned earlier. If it does not, neither may remain in the output.
TEST(Scanner, SimpleKeysAreConfirmedOrDropped) {
  // The start of a key is that of its first property, so "&x a: b" has KEY at 0:0 and not at the
  // scalar's 0:3. In "- 'a'\n  : b" the quoted scalar is no key, since the ':' is on the next
  // line; the ':' then opens a map of its own at 1:2, with a VALUE and no KEY. The flow cases
  // differ by the kind of collection: {a\n: b} gives a KEY, [a\n: b] only a VALUE.
  ExpectTokens({
      {"multi-word plain key", "a b: c d",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a b" @0:0)",
        "VALUE @0:3", R"(SCALAR "c d" @0:5)", "BLOCK_MAP_END @0:0"}},
      {"quoted key", "'a': b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0",
        R"(QUOTED_OR_BLOCK_SCALAR "a" @0:0)", "VALUE @0:3",
        R"(SCALAR "b" @0:5)", "BLOCK_MAP_END @0:0"}},
      {"the key starts at the anchor", "&x a: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(ANCHOR "x" @0:0)",
        R"(SCALAR "a" @0:3)", "VALUE @0:4", R"(SCALAR "b" @0:6)",
        "BLOCK_MAP_END @0:0"}},
      {"flow sequence as a key", "[a, b]: c",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", "FLOW_SEQ_START @0:0",
        R"(SCALAR "a" @0:1)", "FLOW_ENTRY @0:2", R"(SCALAR "b" @0:4)",
        "FLOW_SEQ_END @0:5", "VALUE @0:6", R"(SCALAR "c" @0:8)",
        "BLOCK_MAP_END @0:0"}},
      {"flow map as a key", "{a: 1}: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", "FLOW_MAP_START @0:0", "KEY @0:1",
        R"(SCALAR "a" @0:1)", "VALUE @0:2", R"(SCALAR "1" @0:4)",
        "FLOW_MAP_END @0:5", "VALUE @0:6", R"(SCALAR "b" @0:8)",
        "BLOCK_MAP_END @0:0"}},
      {"flow sequence that is no key", "[a, b]\n",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "FLOW_ENTRY @0:2",
        R"(SCALAR "b" @0:4)", "FLOW_SEQ_END @0:5"}},
      {"explicit key", "? a\n: b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:2)",
        "VALUE @1:0", R"(SCALAR "b" @1:2)", "BLOCK_MAP_END @1:0"}},
      {"a rejected key leaves no map end behind", "- 'a'\n  : b",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0",
        R"(QUOTED_OR_BLOCK_SCALAR "a" @0:2)", "BLOCK_MAP_START @1:2",
        "VALUE @1:2", R"(SCALAR "b" @1:4)", "BLOCK_MAP_END @1:0",
        "BLOCK_SEQ_END @1:0"}},
      // Every entry of a flow map is a key, on as many lines as it takes.
      {"a key of a flow map may span lines", "{a\nb: c}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a b" @0:1)",
        "VALUE @1:1", R"(SCALAR "c" @1:3)", "FLOW_MAP_END @1:4"}},
      {"flow key whose value indicator is on the next line", "{a\n: b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)",
        "VALUE @1:0", R"(SCALAR "b" @1:2)", "FLOW_MAP_END @1:3"}},
      {"quoted flow key, value indicator on the next line", "{\"a\"\n:b}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(QUOTED_OR_BLOCK_SCALAR "a" @0:1)",
        "VALUE @1:0", R"(SCALAR "b" @1:1)", "FLOW_MAP_END @1:2"}},
      {"a key of a single-pair map in a flow sequence is one line", "[a\n: b]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "VALUE @1:0",
        R"(SCALAR "b" @1:2)", "FLOW_SEQ_END @1:3"}},
      // Properties before a block scalar open a possible key that the
      // scalar ends; its content is indented from the sequence, not from
      // the map the key would have started.
      {"anchor then a literal block in a sequence entry", "- &a |\n  ab\n",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(ANCHOR "a" @0:2)",
        R"(QUOTED_OR_BLOCK_SCALAR "ab\n" @0:5)", "BLOCK_SEQ_END @2:0"}},
      {"tag then a folded block in a sequence entry", "- !t >-\n  a\n  b\n- c",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", R"(TAG "t" data=1 @0:2)",
        R"(QUOTED_OR_BLOCK_SCALAR "a b" @0:5)", "BLOCK_ENTRY @3:0",
        R"(SCALAR "c" @3:2)", "BLOCK_SEQ_END @3:0"}},
      {"anchor then a literal block as a top-level node", "&a |\n ab\n",
       {R"(ANCHOR "a" @0:0)", R"(QUOTED_OR_BLOCK_SCALAR "ab\n" @0:3)"}},
  });
}

// In block context the limit is the distance from the start of the key to its ':', so quotes and
// brackets count and anything before the key does not. After "- " the ':' stands at column 1026,
// and 1026 - 2 = 1024 still passes. A flow map has no such limit: 1025 bytes there give a KEY as
// well.
TEST(Scanner, SimpleKeyMayRunUpTo1024Bytes) {
  const std::string k1024(1024, 'k');
  // Two bytes per character tell a limit in bytes from one in characters. Columns count bytes too,
  // which is why VALUE is expected at column 1024 and not at 512.
  std::string e512;
  for (int i = 0; i < 512; ++i) e512 += "\xC3\xA9";  // 1024 bytes
  ExpectTokens({
      {"1024 bytes", k1024 + ": v",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Tok("SCALAR", k1024, 0, 0),
        "VALUE @0:1024", R"(SCALAR "v" @0:1026)", "BLOCK_MAP_END @0:0"}},
      {"1024 bytes after a block entry", "- " + k1024 + ": v",
       {"BLOCK_SEQ_START @0:0", "BLOCK_ENTRY @0:0", "BLOCK_MAP_START @0:2",
        "KEY @0:2", Tok("SCALAR", k1024, 0, 2), "VALUE @0:1026",
        R"(SCALAR "v" @0:1028)", "BLOCK_MAP_END @0:0", "BLOCK_SEQ_END @0:0"}},
      {"1024 bytes in 512 two-byte characters", e512 + ": v",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Tok("SCALAR", e512, 0, 0),
        "VALUE @0:1024", R"(SCALAR "v" @0:1026)", "BLOCK_MAP_END @0:0"}},
      {"quoted key of 1024 bytes with its quotes",
       "'" + std::string(1022, 'q') + "': v",
       {"BLOCK_MAP_START @0:0", "KEY @0:0",
        Tok("QUOTED_OR_BLOCK_SCALAR", std::string(1022, 'q'), 0, 0),
        "VALUE @0:1024", R"(SCALAR "v" @0:1026)", "BLOCK_MAP_END @0:0"}},
      {"1024 bytes in a flow map", "{" + k1024 + ": v}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", Tok("SCALAR", k1024, 0, 1),
        "VALUE @0:1025", R"(SCALAR "v" @0:1027)", "FLOW_MAP_END @0:1028"}},
      {"1025 bytes in a flow map: a key all the same", "{k" + k1024 + ": v}",
       {"FLOW_MAP_START @0:0", "KEY @0:1", Tok("SCALAR", "k" + k1024, 0, 1),
        "VALUE @0:1026", R"(SCALAR "v" @0:1028)", "FLOW_MAP_END @0:1029"}},
  });
}

// The counterpart of the test above, one byte over the limit or one line too far. The error points
// at the ':', not at the start of the key: the text itself is a legal scalar, and it is the ':'
// that finds no key to belong to.
TEST(Scanner, SimpleKeyOfMoreThan1024BytesOrLinesFails) {
  // With 513 characters this key would pass a limit counted in characters; only a count of bytes,
  // 512 * 2 + 1 = 1025, makes it fail.
  std::string e512a;
  for (int i = 0; i < 512; ++i) e512a += "\xC3\xA9";
  e512a += "a";  // 1025 bytes in 513 characters
  ExpectScanErrors({
      {"1025 bytes", std::string(1025, 'k') + ": v", "illegal map value", 0,
       1025},
      {"1025 bytes in 513 characters", e512a + ": v", "illegal map value", 0,
       1025},
      {"1025 bytes after a block entry", "- " + std::string(1025, 'k') + ": v",
       "illegal map value", 0, 1027},
      {"quoted key of 1025 bytes", "'" + std::string(1023, 'q') + "': v",
       "illegal map value", 0, 1025},
      {"plain key over two lines", "a\n b: c", "illegal map value", 1, 2},
      {"quoted key over two lines", "'a\n b': c", "illegal map value", 1, 3},
      {"value indicator on the line after a plain key", "a\n: b",
       "illegal map value", 1, 0},
  });
  // The offset of the ':' is part of the mark.
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [] { treeloom_test::ScanToEnd("#\n" + std::string(1025, 'k') + ": v"); },
      "illegal map value", YAML::Mark(1027, 1, 1025)));
}

// A tab in the indentation is not an error in itself. It only takes away the right to start a key
// on that line, so the failure shows at the ':' and not at the tab: in "\ta: b" the tab is at
// column 0 and the error at column 2. With 3000 blanks before the tab, the rule must also hold
// when the indentation spans more than one read block.
TEST(Scanner, TabInIndentationForbidsSimpleKey) {
  ExpectScanErrors({
      {"tab before the first key", "\ta: b", "illegal map value", 0, 2},
      {"tab before a later key", "a:\n\tb: c", "illegal map value", 1, 2},
      {"tab after blanks", "a:\n  \tb: c", "illegal map value", 1, 4},
      {"tab after blanks longer than a read block",
       std::string(3000, ' ') + "\ta: b", "illegal map value", 0, 3002},
  });
  // The restriction covers only tabs that indent a line in block context. After "a:" the line
  // already has content, and inside brackets indentation has no meaning, so keys and values scan
  // as usual.
  ExpectTokens({
      {"a tab after a value indicator is only a separator", "a:\tb",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "BLOCK_MAP_END @0:0"}},
      {"a tab in flow context leaves keys allowed", "[\ta: b]",
       {"FLOW_SEQ_START @0:0", "KEY @0:2", R"(SCALAR "a" @0:2)",
        "VALUE @0:3", R"(SCALAR "b" @0:5)", "FLOW_SEQ_END @0:6"}},
  });
}

// The same characters mean different things by column. Away from column 0, "---" and "..." are not
// markers and begin an ordinary plain scalar, so the whole "--- a" becomes one scalar.
TEST(Scanner, DirectivesAndMarkersOnlyAtColumnZero) {
  ExpectTokens({
      {"three hyphens after blanks", "  --- a", {R"(SCALAR "--- a" @0:2)"}},
      {"three dots after a blank", " ... a", {R"(SCALAR "... a" @0:1)"}},
      {"three hyphens as a value", "a: --- b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "--- b" @0:3)", "BLOCK_MAP_END @0:0"}},
  });
  // A '%' has no such second reading. Away from column 0 it is not a directive and it cannot begin
  // a plain scalar either, so the scan fails at the '%' itself.
  ExpectScanErrors({
      {"percent after blanks", "  %YAML 1.2", "unknown token", 0, 2},
      {"percent as a value", "a: %x", "unknown token", 0, 3},
  });
}

// Covers characters that no token can start with at their place. The error is placed at the
// offending character, so its column shows how far the scan got before failing.
TEST(Scanner, UnknownToken) {
  // A '#' begins a comment only after a blank or at the start of a line; glued to a quote, a
  // bracket or a comma it is refused. A '?' or '-' directly before ']' is neither an indicator, as
  // no blank follows, nor the start of a plain scalar.
  ExpectScanErrors({
      {"at sign", "@a", "unknown token", 0, 0},
      {"backtick", "`a", "unknown token", 0, 0},
      {"at sign on a later line", "a:\n  @x", "unknown token", 1, 2},
      {"at sign in a flow sequence", "[a, @]", "unknown token", 0, 4},
      {"question mark before a closing bracket", "[?]", "unknown token", 0,
       1},
      {"hyphen before a closing bracket", "[-]", "unknown token", 0, 1},
      {"comment glued to a quoted scalar", "\"a\"#c", "unknown token", 0, 3},
      {"comment glued to a closing bracket", "[a]#c", "unknown token", 0, 3},
      {"comment glued to a flow entry", "[a,#c\n]", "unknown token", 0, 3},
      {"percent after a block entry", "- %", "unknown token", 0, 2},
  });
}

// A possible key that is still undecided at the end of the input met no
// ':' and is no key: its tokens go, so that the parser sees the unclosed
// collection as written.
TEST(Scanner, UnclosedFlowDropsUndecidedKeysAtEnd) {
  // Keys that already met their ':' keep their tokens, as "a" does in "{a: [b". Collections left
  // open in flow context get no end token, and neither does the block map around them: "a: [b"
  // stops after "b". Without an open bracket the block map is closed as usual, even after a scalar
  // that is no key.
  ExpectTokens({
      {"open sequence", "[a",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)"}},
      {"open map around an open sequence", "{a: [b",
       {"FLOW_MAP_START @0:0", "KEY @0:1", R"(SCALAR "a" @0:1)",
        "VALUE @0:2", "FLOW_SEQ_START @0:4", R"(SCALAR "b" @0:5)"}},
      {"open sequence as a block value: no block end", "a: [b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", "FLOW_SEQ_START @0:3", R"(SCALAR "b" @0:4)"}},
      {"block key without ':' on the last line", "a: 1\nb",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "1" @0:3)", R"(SCALAR "b" @1:0)",
        "BLOCK_MAP_END @1:0"}},
  });
}

// Each step peeks at the front token, then records where the stream stands:
// the scanner reads on only while no ready token is queued.
std::vector<std::pair<std::string, std::string>> PeekWalk(
    const std::string& yaml) {
  std::istringstream in(yaml);
  YAML::Scanner scanner(in);
  std::vector<std::pair<std::string, std::string>> steps;
  // empty() is the call that makes a token ready, so it has to come before peek() in each step.
  while (!scanner.empty()) {
    const YAML::Token& token = scanner.peek();
    // Taken before pop() and before the next empty(), which may read on. The token's line is
    // recorded before pop() as well, since pop() takes the token off the queue.
    const YAML::Mark at = scanner.mark();
    steps.emplace_back(treeloom_test::TokenLine(token),
                       std::to_string(at.line) + ":" +
                           std::to_string(at.column));
    scanner.pop();
  }
  return steps;
}

TEST(Scanner, ScansOnlyWhenNoTokenIsReady) {
  using Steps = std::vector<std::pair<std::string, std::string>>;
  // The dash yields two tokens at once with the scanner just behind it, at 0:1. Scalar "a" might
  // be a key, so it is held until the next line settles that; by then the second dash has been
  // scanned as well, and both tokens come out with the scanner at 1:1. At the end of input the
  // column goes back to 0, which gives 1:0 for the last two.
  EXPECT_EQ(PeekWalk("- a\n- b"),
            (Steps{{"BLOCK_SEQ_START @0:0", "0:1"},
                   {"BLOCK_ENTRY @0:0", "0:1"},
                   {R"(SCALAR "a" @0:2)", "1:1"},
                   {"BLOCK_ENTRY @1:0", "1:1"},
                   {R"(SCALAR "b" @1:2)", "1:0"},
                   {"BLOCK_SEQ_END @1:0", "1:0"}}));
}

// While a possible key is open, even the first token may not be handed out, since a map start and
// a key might still have to go in front of it. The scanner's position after the first peek shows
// what decided the matter.
TEST(Scanner, PossibleKeyHoldsBackTokensUntilDecided) {
  {
    SCOPED_TRACE("decided by the value indicator");
    std::istringstream in("[a, b]: c");
    YAML::Scanner scanner(in);
    ASSERT_FALSE(scanner.empty());
    EXPECT_EQ(treeloom_test::TokenLine(scanner.peek()),
              "BLOCK_MAP_START @0:0");
    // The ':' is at column 6, so the scanner stands right behind it and has not yet read the
    // value. BLOCK_MAP_START is at the front although "[" was scanned first.
    EXPECT_EQ(scanner.mark().column, 7);
  }
  {
    SCOPED_TRACE("decided by the line break");
    std::istringstream in("[a, b]\n");
    YAML::Scanner scanner(in);
    ASSERT_FALSE(scanner.empty());
    EXPECT_EQ(treeloom_test::TokenLine(scanner.peek()), "FLOW_SEQ_START @0:0");
    // The line break rules the key out, so the sequence start comes first and no map is opened.
    // The scanner has gone no further than the start of the next line.
    EXPECT_EQ(scanner.mark().line, 1);
    EXPECT_EQ(scanner.mark().column, 0);
  }
}

// A flow sequence of `entries` scalars on line 0, with the tokens of its
// content (the start and end tokens and whatever follows are the caller's).
struct FlowLine {
  // The input line, from "[" on. While it is being built, its size is the column of whatever is
  // added next, because it holds one-byte characters only and no line break.
  std::string text;
  std::vector<std::string> content;
};

FlowLine FlowSequenceLine(int entries, bool close) {
  FlowLine line{"[", {}};
  for (int i = 0; i < entries; ++i) {
    // The separator goes before every entry but the first, and its column is read before the text
    // grows. With two entries the text is "[e0, e1": "e0" at 1, the comma at 3, "e1" at 5.
    if (i > 0) {
      line.content.push_back(
          Tok("FLOW_ENTRY", 0, static_cast<int>(line.text.size())));
      line.text += ", ";
    }
    const std::string entry = "e" + std::to_string(i);
    const int column = static_cast<int>(line.text.size());
    line.content.push_back(Tok("SCALAR", entry, 0, column));
    line.text += entry;
  }
  // The end token is not added to the content, so a caller that passes true has to append
  // FLOW_SEQ_END itself, at the last column of the text.
  if (close) line.text += "]";
  return line;
}

TEST(Scanner, PossibleKeyHoldsBackManyTokens) {
  {
    SCOPED_TRACE("a sequence of 120 entries as a key");
    const FlowLine seq = FlowSequenceLine(120, true);
    // Guards the premise of the case: beyond 1024 bytes the sequence could not be a key and the
    // expected tokens would be wrong. With 120 entries the text is 610 bytes long.
    ASSERT_LT(seq.text.size(), 1024u);
    // Everything after the sequence is placed relative to the ':': the bracket one column before
    // it, the value two columns after it.
    const int colon = static_cast<int>(seq.text.size());
    std::vector<std::string> tokens = {"BLOCK_MAP_START @0:0", "KEY @0:0",
                                       "FLOW_SEQ_START @0:0"};
    tokens.insert(tokens.end(), seq.content.begin(), seq.content.end());
    tokens.push_back(Tok("FLOW_SEQ_END", 0, colon - 1));
    tokens.push_back(Tok("VALUE", 0, colon));
    tokens.push_back(Tok("SCALAR", "v", 0, colon + 2));
    tokens.push_back("BLOCK_MAP_END @0:0");
    ExpectTokens(seq.text + ": v", tokens);
  }
  {
    SCOPED_TRACE("a sequence of 400 entries decided at the line break");
    // With 400 entries the text is 2290 bytes long, well past what a key may span. No map or key
    // tokens are expected in front, and the "x" on the next line is a scalar of its own.
    const FlowLine seq = FlowSequenceLine(400, true);
    std::vector<std::string> tokens = {"FLOW_SEQ_START @0:0"};
    tokens.insert(tokens.end(), seq.content.begin(), seq.content.end());
    tokens.push_back(
        Tok("FLOW_SEQ_END", 0, static_cast<int>(seq.text.size()) - 1));
    tokens.push_back(R"(SCALAR "x" @1:0)");
    ExpectTokens(seq.text + "\nx", tokens);
  }
  {
    SCOPED_TRACE("an unclosed sequence of 300 entries");
    // The end of input comes without a "]" or a ':', so the list ends with the last entry: no
    // FLOW_SEQ_END, no KEY and no map.
    const FlowLine seq = FlowSequenceLine(300, false);
    std::vector<std::string> tokens = {"FLOW_SEQ_START @0:0"};
    tokens.insert(tokens.end(), seq.content.begin(), seq.content.end());
    ExpectTokens(seq.text, tokens);
  }
  {
    SCOPED_TRACE("a map of 60 pairs as a key");
    std::string text = "{";
    std::vector<std::string> tokens = {"BLOCK_MAP_START @0:0", "KEY @0:0",
                                       "FLOW_MAP_START @0:0"};
    // Each inner key is confirmed while the outer one is still undecided, so KEY tokens are put in
    // at many places in a queue that keeps growing. The outer BLOCK_MAP_START and KEY must still
    // end up at the very front.
    for (int i = 0; i < 60; ++i) {
      if (i > 0) {
        tokens.push_back(Tok("FLOW_ENTRY", 0, static_cast<int>(text.size())));
        text += ", ";
      }
      const std::string k = "k" + std::to_string(i);
      // Read before the text is extended, so it is the key's first column. For "k10" the ':'
      // follows at column + 3 and the value at column + 5.
      const int column = static_cast<int>(text.size());
      tokens.push_back(Tok("KEY", 0, column));
      tokens.push_back(Tok("SCALAR", k, 0, column));
      tokens.push_back(Tok("VALUE", 0, column + static_cast<int>(k.size())));
      tokens.push_back(
          Tok("SCALAR", "v", 0, column + static_cast<int>(k.size()) + 2));
      text += k + ": v";
    }
    // The text still lacks its "}", which is added only in the call below. Its size is therefore
    // the column of the "}", the ':' is one further and "x" three further.
    tokens.push_back(Tok("FLOW_MAP_END", 0, static_cast<int>(text.size())));
    tokens.push_back(Tok("VALUE", 0, static_cast<int>(text.size()) + 1));
    tokens.push_back(Tok("SCALAR", "x", 0, static_cast<int>(text.size()) + 3));
    tokens.push_back("BLOCK_MAP_END @0:0");
    ASSERT_LT(text.size(), 1024u);
    ExpectTokens(text + "}: x", tokens);
  }
}

// A possible key that a line break or the distance has ruled out no longer
// holds back the tokens after it: the parser gets the first token while the
// scanner is still near the start, however long the collection runs.
TEST(Scanner, RuledOutKeyOfAnOuterLevelHoldsNothingBack) {
  struct Case {
    const char* name;
    std::string text;
    const char* front;
    std::int64_t maxPos;  // how far the scanner may have read
  };
  // Three inputs that run on far beyond the point where their first token is settled: one rules
  // the outer key out by distance, the others by a line break. In the third, each line adds a
  // small map with a key of its own.
  std::string oneLine = "[";
  std::string manyLines = "[";
  std::string nested = "- {a: [";
  for (int i = 0; i < 20000; ++i) {
    oneLine += "e, ";
    manyLines += "e,\n";
    nested += "  {b: c},\n";
  }
  // The last number of a case bounds how far the scanner may have read when the first token is
  // out. On one line the key is ruled out after 1024 bytes, and 1100 leaves some room beyond that.
  // With line breaks the first one decides, after the four bytes "[e,\n". Behind a dash the
  // sequence start has nothing to wait for at all.
  const Case cases[] = {
      {"one long line", oneLine + "e]", "FLOW_SEQ_START @0:0", 1100},
      {"many lines", manyLines + "e]", "FLOW_SEQ_START @0:0", 8},
      {"unclosed, many lines", manyLines, "FLOW_SEQ_START @0:0", 8},
      {"a block entry around flow levels", nested + "]}", "BLOCK_SEQ_START @0:0",
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    YAML::Scanner scanner(in);
    ASSERT_FALSE(scanner.empty());
    EXPECT_EQ(treeloom_test::TokenLine(scanner.peek()), c.front);
    // The inputs are tens of thousands of bytes long, so a scanner that held tokens back until the
    // closing bracket would miss these bounds by far.
    EXPECT_LE(scanner.mark().pos, c.maxPos);
  }
  // Taking the tokens one by one never lets the scanner run ahead by more
  // than the distance and a line.
  std::istringstream in(nested + "]}");
  YAML::Scanner scanner(in);
  std::int64_t worst = 0;
  while (!scanner.empty()) {
    // The lead of the scanner over the token about to be taken, in bytes. empty() has made that
    // token ready, so peek() has no need to move the scanner between the two readings.
    worst = std::max(worst, scanner.mark().pos - scanner.peek().mark.pos);
    scanner.pop();
  }
  // The bound is the 1024 bytes a key may span plus some room for the rest of a line. The peak
  // over the whole input is compared, so one stretch of held-back tokens anywhere would fail the
  // test.
  EXPECT_LE(worst, 1100);
}

// The exception takes its position from the front token and not from where the scanner stands.
// With an empty queue there is no position to give, both before the first scan and after the last
// token.
TEST(Scanner, ThrowParserExceptionUsesFrontTokenMark) {
  std::istringstream in("a: b");
  YAML::Scanner scanner(in);
  // Nothing is queued yet, and nothing is scanned for the exception.
  try {
    // Called inside try, not through ThrowsAt, because the null mark and the bare message are
    // checked one by one. ADD_FAILURE is reached only if the call returns.
    scanner.ThrowParserException("first");
    ADD_FAILURE() << "nothing was thrown";
  } catch (const YAML::ParserException& e) {
    EXPECT_TRUE(e.mark.IsNull());
    EXPECT_EQ(e.msg, "first");
    // Without a position, what() is the message alone.
    EXPECT_STREQ(e.what(), "first");
  }
  // Still at the start of the input, so raising the error did not scan for a token to point at.
  EXPECT_EQ(scanner.mark().pos, 0);

  // This call fills the queue, and from here on BLOCK_MAP_START at 0:0 is the front token.
  ASSERT_FALSE(scanner.empty());
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { scanner.ThrowParserException("at the map"); }, "at the map", 0,
      0));
  scanner.pop();  // BLOCK_MAP_START
  scanner.pop();  // KEY
  scanner.pop();  // SCALAR a
  ASSERT_FALSE(scanner.empty());
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { scanner.ThrowParserException("at the value"); }, "at the value",
      YAML::Mark(1, 0, 1)));
  while (!scanner.empty()) scanner.pop();
  // The queue is drained, so the mark is null again, although the scanner has been through the
  // whole input by now.
  try {
    scanner.ThrowParserException("after the end");
    ADD_FAILURE() << "nothing was thrown";
  } catch (const YAML::ParserException& e) {
    EXPECT_TRUE(e.mark.IsNull());
    EXPECT_STREQ(e.what(), "after the end");
  }
}

TEST(Scanner, SkipsBlanksAndComments) {
  // A line feed, a lone carriage return, and the pair of both each count as one line break: "x" is
  // at 1:0 after "# a\r" and after "# c\r\n" alike. The long cases make a run of blanks or a
  // comment cross a read block without losing count: "b" stands at 2 + 3000 = 3002.
  ExpectTokens({
      {"comments after a value and on their own lines",
       "a: b # c\n# d\n  # e\nf: g",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3)", "KEY @3:0", R"(SCALAR "f" @3:0)",
        "VALUE @3:1", R"(SCALAR "g" @3:3)", "BLOCK_MAP_END @3:0"}},
      {"comment inside a flow sequence", "[a, # c\n b]",
       {"FLOW_SEQ_START @0:0", R"(SCALAR "a" @0:1)", "FLOW_ENTRY @0:2",
        R"(SCALAR "b" @1:1)", "FLOW_SEQ_END @1:2"}},
      {"a lone carriage return ends a comment", "# a\rx",
       {R"(SCALAR "x" @1:0)"}},
      {"comment ended by carriage return and line feed", "# c\r\nx",
       {R"(SCALAR "x" @1:0)"}},
      {"comment at the end of input after a tab", "x\t# c",
       {R"(SCALAR "x" @0:0)"}},
      {"blanks longer than a read block", "a:" + std::string(3000, ' ') + "b",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", R"(SCALAR "a" @0:0)",
        "VALUE @0:1", R"(SCALAR "b" @0:3002)", "BLOCK_MAP_END @0:0"}},
      {"comment longer than a read block",
       "# " + std::string(5000, 'c') + "\n  x",
       {R"(SCALAR "x" @1:2)"}},
  });
}

// A comment's text, kept as a remark, runs to its line break or to the end
// of the input and holds neither: comments longer than a block of bytes
// are looked at a block at a time.
TEST(Scanner, KeptCommentEndsBeforeItsLineBreakOrTheEnd) {
  // Longer than sixteen bytes, so the line break is not found in the first block looked at; the
  // short case "# c" covers a comment that does not fill one.
  const std::string longText = "# a comment of more than sixteen bytes";
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> texts;
  } cases[] = {
      {"line feed", "a: b " + longText + "\nc: d", {longText}},
      {"carriage return and line feed", "a: b " + longText + "\r\nc: d",
       {longText}},
      {"lone carriage return", longText + "\rx", {longText}},
      {"end of input", "a: b " + longText, {longText}},
      {"short, at the end of input", "a: b # c", {"# c"}},
      {"two lines", longText + "\r\n" + longText + "\n", {longText, longText}},
  };
  // The expected texts start at the '#' and stop before the break, whichever form it has. A
  // carriage return left at the end of a text would make the comparison fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    YAML::Scanner scanner(in);
    // Switched on before the loop below, whose first empty() starts the scan, so that a comment on
    // the first line is kept too.
    scanner.KeepRemarks(true);
    while (!scanner.empty()) scanner.pop();
    std::vector<std::string> texts;
    // Remarks are gathered after the whole input has been scanned. Those with an empty text are
    // left out, since this test compares comment texts only, in the order in which they were kept.
    for (const auto& remark : scanner.remarks())
      if (!remark.text.empty()) texts.push_back(remark.text);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(Scanner, RealisticDocuments) {
  ExpectTokens({
      {"nested maps, sequences and flow collections", ServerDocument,
       ServerTokens()},
      {"directive, markers, properties and block scalars", ConfigDocument,
       ConfigTokens()},
  });
}

TEST(Scanner, DocumentLargerThanReadBlock) {
  // An entry is 142 bytes long. Over the 140 paddings a boundary at a fixed offset falls on 140
  // successive places within an entry, so it cuts through quoted scalars, escapes, comments,
  // indentation and multi-byte characters in turn.
  for (int padding = 0; padding < 140; ++padding) {
    SCOPED_TRACE("padding " + std::to_string(padding));
    const Document doc = EntryDocument(40, padding);
    // Makes sure the document spans more than two read blocks and so crosses several boundaries.
    // Forty entries of 142 bytes and the two bytes of the shortest comment line make 5682 bytes.
    ASSERT_GT(doc.text.size(), 2 * 2048u);
    ExpectTokens(doc.text, doc.tokens);
  }
}

TEST(Scanner, Utf16InputGivesSameTokensAsUtf8) {
  // The expected tokens are the very lists used for UTF-8, so offsets and columns must be counted
  // in the converted text and not in the bytes of the input. The large document also brings
  // surrogate pairs into play.
  const Document large = EntryDocument(30, 7);
  const std::string k1024(1024, 'k');
  const std::vector<TokenCase> utf8 = {
      {"server document", ServerDocument, ServerTokens()},
      {"config document", ConfigDocument, ConfigTokens()},
      {"large document", large.text, large.tokens},
      {"key of 1024 characters", k1024 + ": v",
       {"BLOCK_MAP_START @0:0", "KEY @0:0", Tok("SCALAR", k1024, 0, 0),
        "VALUE @0:1024", R"(SCALAR "v" @0:1026)", "BLOCK_MAP_END @0:0"}},
  };
  for (const TokenCase& c : utf8) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("UTF-16LE with byte-order mark");
      ExpectTokens(ToUtf16(c.input, false, true), c.tokens);
    }
    {
      // Without a mark the byte order has to be told from the content. All these texts begin with
      // an ASCII character, so a zero byte comes first in big-endian form.
      SCOPED_TRACE("UTF-16BE without byte-order mark");
      ExpectTokens(ToUtf16(c.input, true, false), c.tokens);
    }
  }
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] {
        // The limit applies after conversion as well. The key takes 2050 bytes in the input, yet
        // the error is expected at offset 1025, with neither the doubled size nor the byte-order
        // mark counted.
        treeloom_test::ScanToEnd(
            ToUtf16(std::string(1025, 'k') + ": v", false, true));
      },
      "illegal map value", YAML::Mark(1025, 0, 1025)));
}

}  // namespace
