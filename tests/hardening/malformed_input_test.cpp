// SPDX-License-Identifier: MIT
// Malformed input through the parser and the load functions: broken UTF-8,
// UTF-16 and UTF-32, NUL bytes in every place a scalar can be, unclosed
// quotes at the end of large inputs, and tabs wherever indentation is read.
// Each case states its exact outcome: the events of an accepted input, with
// every byte of every scalar, or the error with its message and position.
//
// The reader decodes UTF-16 and UTF-32 and passes UTF-8 through unchecked:
// an unpaired surrogate becomes U+FFFD, a cut final code unit is dropped,
// U+0004 (the reader's end-of-input byte) becomes U+FFFD, and bytes that do
// not form UTF-8 reach the scalars as they are. Writing such a scalar
// replaces each malformed sequence with U+FFFD. A NUL byte is content like
// any other byte, except among the first bytes of the input, where it tells
// UTF-16 and UTF-32 apart from UTF-8.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

#include "treeloom/treeloom.h"
#include "support/event_log.h"
#include "support/expect_error.h"

namespace {

using namespace std::string_literals;
using treeloom_test::ThrowsAt;

std::string Events(const std::string& input) {
  std::istringstream in(input);
  YAML::Parser parser(in);
  treeloom_test::EventLog log;
  while (parser.HandleNextDocument(log)) {
  }
  return log.Text();
}

/// The events of a one-document stream whose root is the block map {k: v}.
std::string MapOfOne(const std::string& value) {
  return "+DOC\n+MAP\n=VAL :k\n=VAL :" + value + "\n-MAP\n-DOC\n";
}

/// An input and its outcome: the events when `message` is null, else the
/// error at (line, column), counted from 0.
struct Case {
  std::string name;
  std::string input;
  std::string events;
  const char* message = nullptr;
  int line = 0;
  int column = 0;
  int pos = -1;  // checked too when not negative
};

Case Accepts(std::string name, std::string input, std::string events) {
  return {std::move(name), std::move(input), std::move(events)};
}
Case Fails(std::string name, std::string input, const char* message, int line,
           int column, int pos = -1) {
  return {std::move(name), std::move(input), "", message, line, column, pos};
}

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message && c.pos >= 0) {
      YAML::Mark mark;
      mark.pos = c.pos;
      mark.line = c.line;
      mark.column = c.column;
      EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { Events(c.input); },
                                                   c.message, mark));
      EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
          [&] { YAML::LoadAll(c.input); }, c.message, mark));
    } else if (c.message) {
      EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { Events(c.input); },
                                                   c.message, c.line, c.column));
      EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
          [&] { YAML::LoadAll(c.input); }, c.message, c.line, c.column));
    } else {
      EXPECT_EQ(Events(c.input), c.events);
    }
  }
}

// --- UTF-8 -------------------------------------------------------------

// Every proper prefix of multi-byte characters, at the end of the input,
// before more text, in a key, and inside quotes: the bytes stay as they
// are, and nothing after them is lost.
TEST(MalformedUtf8, CutSequencesPassThrough) {
  const std::vector<std::string> characters = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"};
  std::vector<Case> cases;
  for (const std::string& ch : characters)
    for (std::size_t cut = 1; cut < ch.size(); ++cut) {
      const std::string part = ch.substr(0, cut);
      const std::string name = "prefix of " + std::to_string(ch.size()) +
                               " bytes cut after " + std::to_string(cut);
      cases.push_back(Accepts(name + " at the end", "k: v" + part,
                              MapOfOne("v" + part)));
      cases.push_back(Accepts(name + " before text", "k: v" + part + "w\n",
                              MapOfOne("v" + part + "w")));
      cases.push_back(Accepts(name + " alone", "k: " + part,
                              MapOfOne(part)));
      cases.push_back(
          Accepts(name + " in a key", "x" + part + ": y",
                  "+DOC\n+MAP\n=VAL :x" + part + "\n=VAL :y\n-MAP\n-DOC\n"));
      cases.push_back(Accepts(name + " double-quoted", "\"" + part + "\"",
                              "+DOC\n=VAL :" + part + "\n-DOC\n"));
      cases.push_back(Accepts(name + " in a block scalar",
                              "|\n " + part + "\n",
                              "+DOC\n=VAL :" + part + "\\n\n-DOC\n"));
    }
  Check(cases);
}

TEST(MalformedUtf8, OverlongFormsAndStrayBytesPassThrough) {
  std::vector<Case> cases = {
      Accepts("overlong slash, two bytes", "k: \xC0\xAF", MapOfOne("\xC0\xAF")),
      Accepts("overlong slash, three bytes", "k: \xE0\x80\xAF",
              MapOfOne("\xE0\x80\xAF")),
      Accepts("overlong slash, four bytes", "k: \xF0\x80\x80\xAF",
              MapOfOne("\xF0\x80\x80\xAF")),
      Accepts("overlong NUL", "k: \xC0\x80", MapOfOne("\xC0\x80")),
      Accepts("UTF-8 form of a surrogate", "k: \xED\xA0\x80",
              MapOfOne("\xED\xA0\x80")),
      Accepts("beyond U+10FFFF", "k: \xF4\x90\x80\x80",
              MapOfOne("\xF4\x90\x80\x80")),
      Accepts("five-byte lead", "k: \xF8\x88\x80\x80\x80",
              MapOfOne("\xF8\x88\x80\x80\x80")),
      // At the start, FE and FF are read as halves of a byte-order mark;
      // alone, or followed by anything else, they are data.
      Accepts("FE alone", "\xFE", "+DOC\n=VAL :\xFE\n-DOC\n"),
      Accepts("FF alone", "\xFF", "+DOC\n=VAL :\xFF\n-DOC\n"),
      Accepts("FE then text", "\xFE" "ab", "+DOC\n=VAL :\xFE" "ab\n-DOC\n"),
      Accepts("FF FF", "\xFF\xFF", "+DOC\n=VAL :\xFF\xFF\n-DOC\n"),
      Accepts("cut UTF-8 mark", "\xEF\xBB", "+DOC\n=VAL :\xEF\xBB\n-DOC\n"),
      Accepts("cut UTF-8 mark then text", "\xEF\xBBx",
              "+DOC\n=VAL :\xEF\xBBx\n-DOC\n"),
      // FF FE and FE FF are UTF-16 marks: what follows is read as UTF-16,
      // and a single byte after them is a cut code unit.
      Accepts("FF FE is an empty UTF-16LE stream", "\xFF\xFE", ""),
      Accepts("FE FF is an empty UTF-16BE stream", "\xFE\xFF", ""),
      Accepts("FE FF and one byte", "\xFE\xFF" "a", ""),
  };
  // Every byte that cannot start a UTF-8 character, and every lead byte
  // left without its continuation, between two letters.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    cases.push_back(Accepts("byte " + std::to_string(b), "k: a" + byte + "z",
                            MapOfOne("a" + byte + "z")));
  }
  Check(cases);
}

// Writing checks what reading did not: in plain, quoted and literal text
// each malformed sequence becomes U+FFFD, so the output is UTF-8 (raw bytes
// FE FF at its start would read back as a UTF-16 byte-order mark).
TEST(MalformedUtf8, DumpingReplacesMalformedSequencesInEveryForm) {
  struct DumpCase {
    const char* name;
    std::string value;
    std::string dumped;    // the value read back from Dump
    std::string replaced;  // the value with U+FFFD for each bad sequence
  };
  const std::string bad = "\xEF\xBF\xBD";
  const std::vector<DumpCase> cases = {
      {"plain, cut two-byte character", "a\xC3", "a" + bad, "a" + bad},
      {"plain, stray byte", "a\x80z", "a" + bad + "z", "a" + bad + "z"},
      {"plain, bytes of a byte-order mark", "\xFE\xFF&", bad + bad + "&",
       bad + bad + "&"},
      {"quoted, cut two-byte character", "a: \xC3", "a: " + bad,
       "a: " + bad},
      {"quoted, cut four-byte character", " \xF0\x9F\x98z", " " + bad + "z",
       " " + bad + "z"},
      {"quoted, stray continuation byte", "\x80x\n", bad + "x\n",
       bad + "x\n"},
      {"quoted, UTF-8 form of a surrogate", "\xED\xA0\x80 ", bad + " ",
       bad + " "},
  };
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Node node;
    node["k"] = c.value;
    const std::string text = YAML::Dump(node);
    EXPECT_EQ(YAML::Load(text)["k"].Scalar(), c.dumped) << text;

    YAML::Emitter literal;
    literal << YAML::Literal << c.value;
    ASSERT_TRUE(literal.good());
    EXPECT_EQ(YAML::Load(literal.c_str()).Scalar(), c.replaced)
        << literal.c_str();
  }
}

// --- UTF-16 and UTF-32 ---------------------------------------------------

std::string Utf16(const std::vector<std::uint16_t>& units, bool bigEndian,
                  bool mark) {
  std::string out;
  auto put = [&](std::uint16_t u) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  if (mark) put(0xFEFF);
  for (std::uint16_t u : units) put(u);
  return out;
}

std::string Utf32(const std::vector<std::uint32_t>& units, bool bigEndian,
                  bool mark) {
  std::string out;
  auto put = [&](std::uint32_t u) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out += static_cast<char>((u >> shift) & 0xFF);
    }
  };
  if (mark) put(0xFEFF);
  for (std::uint32_t u : units) put(u);
  return out;
}

/// "k: v" as code units, followed by `tail`.
template <typename Unit>
std::vector<Unit> KeyValue(std::vector<Unit> tail) {
  std::vector<Unit> units = {'k', ':', ' ', 'v'};
  units.insert(units.end(), tail.begin(), tail.end());
  return units;
}

// Each case in both byte orders, with and without a byte-order mark (the
// first bytes "k" and 0 tell the encoding without one).
TEST(MalformedUtf16, SurrogatesAndCutUnits) {
  struct Utf16Case {
    const char* name;
    std::vector<std::uint16_t> tail;  // after "k: v"
    std::string extraBytes;           // raw bytes after the units
    std::string value;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Utf16Case> table = {
      {"whole pair", {0xD83D, 0xDE00, 'w'}, "", "v\xF0\x9F\x98\x80w"},
      {"odd length: the last byte goes", {'w'}, "x", "vw"},
      {"lone high surrogate at the end", {0xD83D}, "", "v" + replacement},
      {"lone high surrogate then a letter", {0xD83D, 'w'}, "",
       "v" + replacement + "w"},
      {"lone high surrogate, then a cut unit", {0xD83D}, "x",
       "v" + replacement},
      {"lone low surrogate", {0xDE00, 'w'}, "", "v" + replacement + "w"},
      {"reversed pair", {0xDE00, 0xD83D, 'w'}, "",
       "v" + replacement + replacement + "w"},
      {"two high surrogates, then a low one", {0xD83D, 0xD83D, 0xDE00}, "",
       "v" + replacement + "\xF0\x9F\x98\x80"},
  };
  std::vector<Case> cases;
  for (const Utf16Case& c : table)
    for (bool bigEndian : {false, true})
      for (bool mark : {false, true})
        cases.push_back(Accepts(
            std::string(c.name) + (bigEndian ? ", BE" : ", LE") +
                (mark ? " with mark" : ""),
            Utf16(KeyValue<std::uint16_t>(c.tail), bigEndian, mark) +
                c.extraBytes,
            MapOfOne(c.value)));
  // Control characters are refused where they stand, U+0004 (which the
  // reader's own end-of-input byte stands for) as well; U+FFFF stands only
  // inside quotes.
  for (bool bigEndian : {false, true})
    for (bool mark : {false, true}) {
      const std::string order = std::string(bigEndian ? ", BE" : ", LE") +
                                (mark ? " with mark" : "");
      cases.push_back(Fails("U+0004" + order,
                            Utf16(KeyValue<std::uint16_t>({0x0004, 'w'}),
                                  bigEndian, mark),
                            "a control character cannot stand in YAML text "
                            "(U+0004)",
                            0, 4));
      cases.push_back(Fails(
          "NUL" + order,
          Utf16(KeyValue<std::uint16_t>({0x0000, 'w'}), bigEndian, mark),
          "a control character cannot stand in YAML text (U+0000)", 0, 4));
      cases.push_back(Fails(
          "U+FFFF" + order, Utf16(KeyValue<std::uint16_t>({0xFFFF}), bigEndian, mark),
          "this character may stand only inside a quoted scalar (U+FFFF)", 0,
          4));
      cases.push_back(Accepts(
          "U+FFFF quoted" + order,
          Utf16({'k', ':', ' ', '"', 0xFFFF, '"'}, bigEndian, mark),
          "+DOC\n+MAP\n=VAL :k\n=VAL :\xEF\xBF\xBF\n-MAP\n-DOC\n"));
    }
  Check(cases);
}

// The input is read in blocks of 2048 bytes: a pair split by a block
// boundary, or an unpaired high surrogate as the last unit of a block,
// decodes as it would anywhere else.
TEST(MalformedUtf16, SurrogatesAcrossReadBlocks) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (bool mark : {false, true}) {
    // With a mark, the mark is read before the blocks begin.
    const std::size_t before = 1023 - 4;  // units of "x" after "k: v"
    std::vector<std::uint16_t> split(before, 'x');
    split.insert(split.end(), {0xD83D, 0xDE00, 'y'});
    std::vector<std::uint16_t> unpaired(before, 'x');
    unpaired.insert(unpaired.end(), {0xD83D, 'y'});
    const std::string xs(before, 'x');
    SCOPED_TRACE(mark ? "with mark" : "without mark");
    Check({Accepts("pair split by a block boundary",
                   Utf16(KeyValue(split), false, mark),
                   MapOfOne("v" + xs + "\xF0\x9F\x98\x80y")),
           Accepts("high surrogate ending a block",
                   Utf16(KeyValue(unpaired), true, mark),
                   MapOfOne("v" + xs + replacement + "y"))});
  }
}

// UTF-32 units are taken as they are: a surrogate or a value beyond
// U+10FFFF is encoded like any other (the latter keeping its low 21 bits);
// U+0004 is replaced; a cut final unit is dropped.
TEST(MalformedUtf32, CutUnitsAndOutOfRangeValues) {
  struct Utf32Case {
    const char* name;
    std::vector<std::uint32_t> tail;
    std::string extraBytes;
    std::string value;
  };
  const std::vector<Utf32Case> table = {
      {"one byte of a unit", {}, "a", "v"},
      {"two bytes of a unit", {}, "ab", "v"},
      {"three bytes of a unit", {}, "abc", "v"},
      {"surrogate", {0xD83D, 'w'}, "", "v\xED\xA0\xBDw"},
      {"U+110000", {0x110000, 'w'}, "", "v\xF4\x90\x80\x80w"},
      {"FFFFFFFF", {0xFFFFFFFF, 'w'}, "", "v\xF7\xBF\xBF\xBFw"},
      {"astral", {0x1F600}, "", "v\xF0\x9F\x98\x80"},
  };
  std::vector<Case> cases;
  for (const Utf32Case& c : table)
    for (bool bigEndian : {false, true})
      for (bool mark : {false, true})
        cases.push_back(Accepts(
            std::string(c.name) + (bigEndian ? ", BE" : ", LE") +
                (mark ? " with mark" : ""),
            Utf32(KeyValue<std::uint32_t>(c.tail), bigEndian, mark) +
                c.extraBytes,
            MapOfOne(c.value)));
  for (bool bigEndian : {false, true})
    for (bool mark : {false, true}) {
      const std::string order = std::string(bigEndian ? ", BE" : ", LE") +
                                (mark ? " with mark" : "");
      cases.push_back(Fails(
          "U+0004 after a line" + order,
          Utf32({'a', ':', ' ', '1', '\n', 'k', ':', ' ', 0x0004}, bigEndian,
                mark),
          "a control character cannot stand in YAML text (U+0004)", 1, 3));
      cases.push_back(Fails(
          "NUL" + order, Utf32(KeyValue<std::uint32_t>({0x0000, 'w'}), bigEndian, mark),
          "a control character cannot stand in YAML text (U+0000)", 0, 4));
    }
  Check(cases);
}

// The first bytes choose the encoding: zero bytes there are not content.
TEST(MalformedUtf16, ZeroBytesAtTheStartChooseTheEncoding) {
  Check({
      Accepts("x 00 is UTF-16LE; the odd last byte goes", "a\0b"s,
              "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("00 x is UTF-16BE", "\0a"s, "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("00 00 00 x is UTF-32BE", "\0\0\0a"s, "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("x 00 00 00 is UTF-32LE", "a\0\0\0"s, "+DOC\n=VAL :a\n-DOC\n"),
      Fails("a lone zero byte is UTF-8: one NUL", "\0"s,
            "a control character cannot stand in YAML text (U+0000)", 0, 0),
  });
}

// --- Control characters ------------------------------------------------

// YAML text holds printable characters only: a control character other
// than tab, line feed and carriage return is refused wherever it stands,
// even inside quotes (where an escape writes it), with the position of the
// character itself. The byte 0x04, which the reader uses to mark the end
// of the input, is such a character too, and is never taken for the end.
TEST(ControlCharacters, AreRefusedWhereTheyStand) {
  const auto control = [](unsigned code) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "a control character cannot stand in YAML text (U+%04X)",
                  code);
    return std::string(text);
  };
  const std::string nul = control(0);
  const std::string eot = control(4);
  const std::string longLine(3000, 'x');
  struct Refusal {
    const char* name;
    std::string input;
    std::string message;
    int line;
    int column;
  };
  const std::vector<Refusal> refusals = {
      {"plain value", "k: a\0b"s, nul, 0, 4},
      {"plain value, first", "k: \0b"s, nul, 0, 3},
      {"plain key", "x: 1\na\0b: c"s, nul, 1, 1},
      {"plain continuation", "k: a\n  \0b"s, nul, 1, 2},
      {"single-quoted", "k: 'a\0b'"s, nul, 0, 5},
      {"double-quoted", "k: \"a\0b\""s, nul, 0, 5},
      {"literal", "k: |\n  a\0b\n"s, nul, 1, 3},
      {"folded", "k: >\n  a\n  c\0\n"s, nul, 2, 3},
      {"flow entry", "k: [a, {\0b: c}]"s, nul, 0, 8},
      {"comment", "k: v # c\0mment\n"s, nul, 0, 8},
      {"anchor name", "- &a\0b x"s, nul, 0, 4},
      {"tag", "k: !t\0g x"s, nul, 0, 5},
      {"alone", "\x04", eot, 0, 0},
      {"0x04 after a value indicator", "\x04:\x04 ", eot, 0, 0},
      {"0x04 after a hyphen", "&b -\x04 4]", eot, 0, 4},
      {"0x04 after a colon", "a\n|x:\x04" "e", eot, 1, 3},
      {"0x04 in a plain value", "k: a\x04" "b\n", eot, 0, 4},
      {"0x04 ending a literal", "|\n a\x04", eot, 1, 2},
      {"0x04 beyond the first block read", "|\n " + longLine + "\x04y\n",
       eot, 1, 3001},
      {"0x04 in quotes", "\"a\x04" "b\"", eot, 0, 2},
      {"unit separator", "a\n\n  b\x1F", control(0x1F), 2, 3},
      {"escape character", "- \x1B[0m", control(0x1B), 0, 2},
      {"vertical tab", "k: a\x0B" "b", control(0x0B), 0, 4},
      {"after a lone carriage return", "a: 1\rb: \x07", control(7), 1, 3},
  };
  std::vector<Case> cases;
  for (const Refusal& r : refusals)
    cases.push_back(Fails(r.name, r.input, r.message.c_str(), r.line, r.column));
  Check(cases);
}

// DEL, the C1 controls but U+0085, a byte order mark after the start, and
// U+FFFE and U+FFFF are no printable characters of plain text, but quoted
// scalars, which hold any character JSON allows, may carry them.
TEST(ControlCharacters, SomeStandOnlyInsideQuotes) {
  const char* const message =
      "this character may stand only inside a quoted scalar";
  const auto only = [&](const char* code) { return std::string(message) + " (" + code + ")"; };
  const std::string del = only("U+007F");
  const std::string c1 = only("U+0080");
  const std::string bom = only("U+FEFF");
  const std::string ffff = only("U+FFFF");
  std::vector<Case> cases = {
      Fails("DEL, plain", "k: a\x7F" "b", del.c_str(), 0, 4),
      Fails("DEL, literal", "|\n a\x7F", del.c_str(), 1, 2),
      Fails("DEL, comment", "a # \x7F", del.c_str(), 0, 4),
      Fails("C1, plain", "k: x\xC2\x80y", c1.c_str(), 0, 4),
      Fails("byte order mark inside plain text", "a\xEF\xBB\xBF", bom.c_str(), 0, 1),
      // Before a document marker it opens the next document instead.
      Fails("byte order mark before a later line", "a\n\xEF\xBB\xBF-- b",
            bom.c_str(), 1, 0),
      Fails("U+FFFF, plain", "k: \xEF\xBF\xBF", ffff.c_str(), 0, 3),
      Fails("before a later error in the same scalar", "a:\n  \xEF\xBB\xBF-x\n\t g",
            bom.c_str(), 1, 2),
      Fails("DEL in quotes, then an error there", "\"a\x7F\\q\"",
            "unknown escape character: q", 0, 5),
      Accepts("DEL, double-quoted", "k: \"a\x7F" "b\"", MapOfOne("a\x7F" "b")),
      Accepts("DEL, single-quoted", "k: 'a\x7F" "b'", MapOfOne("a\x7F" "b")),
      Accepts("C1, quoted", "k: \"x\xC2\x80y\"", MapOfOne("x\xC2\x80y")),
      Accepts("U+0085 is printable", "k: x\xC2\x85y", MapOfOne("x\xC2\x85y")),
      Accepts("byte order mark, quoted", "k: '\xEF\xBB\xBF'",
              MapOfOne("\xEF\xBB\xBF")),
      Accepts("byte order mark at the start", "\xEF\xBB\xBFk: v", MapOfOne("v")),
      Accepts("escapes write them all", "k: \"\\0\\x04\\x7F\\u0080\\uFEFF\"",
              MapOfOne("\0\x04\x7F\xC2\x80\xEF\xBB\xBF"s)),
  };
  Check(cases);
}

// A byte order mark may open any document of a stream, as streams joined
// from several files have them: between documents and before a document
// marker it takes no column and holds nothing. Inside a document it is
// still refused (above).
TEST(ControlCharacters, AByteOrderMarkMayOpenALaterDocument) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string text;
    std::vector<int> values;
  } cases[] = {
      {"after an end marker", "a: 1\n...\n" + bom + "a: 2\n", {1, 2}},
      {"before a start marker, a map open", "a: 1\n" + bom + "---\na: 2\n",
       {1, 2}},
      {"before an end marker", "a: 1\n" + bom + "...\n", {1}},
      {"before a directive", "a: 1\n...\n" + bom + "%YAML 1.2\n---\na: 2\n",
       {1, 2}},
      {"before comments and another mark",
       "a: 1\n...\n" + bom + "# c\n" + bom + "---\na: 2\n", {1, 2}},
      {"twice at the start", bom + bom + "a: 1\n", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<YAML::Node> docs;
    ASSERT_NO_THROW(docs = YAML::LoadAll(c.text));
    ASSERT_EQ(docs.size(), c.values.size());
    for (std::size_t i = 0; i < docs.size(); ++i)
      EXPECT_EQ(docs[i]["a"].as<int>(), c.values[i]);
  }
  const std::vector<YAML::Node> docs =
      YAML::LoadAll("a: 1\n...\n" + bom + "a: 2\n");
  EXPECT_EQ(docs[1].Mark().line, 2);
  EXPECT_EQ(docs[1].Mark().column, 0);
  EXPECT_EQ(docs[1].Mark().pos, 12);
  EXPECT_THROW(YAML::LoadAll("- a\n" + bom + "- b\n"), YAML::ParserException);
  EXPECT_THROW(YAML::LoadAll("a: 1\n" + bom + "b: 2\n"), YAML::ParserException);
}

TEST(ControlCharacters, SurviveDumpingAndLoadingAgain) {
  const YAML::Node loaded = YAML::Load(
      "plain: \"a\\0b\"\nquoted: \"\\x04\"\nkey\\0: \"\\x7F\\uFEFF\\n\"\n");
  const YAML::Node again = YAML::Load(YAML::Dump(loaded));
  EXPECT_EQ(again["plain"].Scalar(), "a\0b"s);
  EXPECT_EQ(again["quoted"].Scalar(), "\x04"s);
  EXPECT_EQ(loaded["key\\0"].Scalar(), "\x7F\xEF\xBB\xBF\n"s);
  EXPECT_EQ(again["key\\0"].Scalar(), "\x7F\xEF\xBB\xBF\n"s);
}

// --- Unclosed quotes at the end of large inputs ----------------------------

// The error is found at the end of the input, and reported there: an
// unclosed quote at the reader's position; an unclosed flow collection at
// the scanner's mark once the stream has ended, which has the last line and
// column 0 (the offset says where).
TEST(UnclosedQuotes, FailAtTheEndOfALargeInput) {
  const int size = 1 << 20;
  const std::string bulk(static_cast<std::size_t>(size), 'x');
  std::string lines;
  for (int i = 0; i < size / 8; ++i) lines += "xxxxxxx\n";
  Check({
      Fails("double quote, one line", "k: \"" + bulk,
            "illegal EOF in scalar", 0, size + 4, size + 4),
      Fails("single quote, one line", "k: '" + bulk, "illegal EOF in scalar",
            0, size + 4, size + 4),
      Fails("double quote over many lines", "k: \"" + lines,
            "illegal EOF in scalar", size / 8, 0, size + 4),
      Fails("single quote after a large value", "a: " + bulk + "\nb: 'c",
            "illegal EOF in scalar", 1, 5, size + 9),
      Fails("quote as the last byte", "a: " + bulk + "\n\"",
            "illegal EOF in scalar", 1, 1, size + 5),
      Fails("unclosed flow sequence", "[" + bulk + ", " + bulk,
            "end of sequence flow not found", 0, 0, 2 * size + 3),
      Fails("unclosed flow map", "k: {a: " + bulk,
            "end of map flow not found", 0, 0, size + 7),
      // An implicit key is at most 1024 characters long: the ':' after a
      // longer one is no value indicator for it.
      Fails("a 1 MiB implicit key", bulk + ": \"", "illegal map value", 0,
            size, size),
  });
}

// --- Tabs ----------------------------------------------------------------

// A tab is never indentation. Where indentation is required, a tab fails;
// elsewhere in a line it separates tokens like a space. In block context a
// tab before a simple key keeps the key from being recognised, so the ':'
// after it is an illegal map value.
TEST(Tabs, InEveryIndentationPosition) {
  Check({
      Fails("before a top-level key", "\ta: b", "illegal map value", 0, 2),
      Fails("before a nested key", "a:\n\tb: c", "illegal map value", 1, 2),
      Fails("after the indentation of a nested key", "a:\n \tb: c",
            "illegal map value", 1, 3),
      Fails("before the indentation of a nested key", "a:\n\t b: c",
            "illegal map value", 1, 3),
      Fails("before a second key", "a: 1\n\tb: 2",
            "illegal tab when looking for indentation", 1, 0),
      Fails("inside the indentation of a second nested key",
            "a:\n  x: 1\n  \tb: 2",
            "illegal tab when looking for indentation", 2, 2),
      Fails("before a top-level '-'", "\t- a", "illegal block entry", 0, 1),
      Fails("before a nested '-'", "a:\n\t- b", "illegal block entry", 1, 1),
      Fails("between two '-'", "-\t- a", "illegal block entry", 0, 2),
      Fails("after '- ', before a key", "- \ta: b", "illegal map value", 0, 4),
      Fails("before a second '-'", "- a\n\t- b",
            "illegal tab when looking for indentation", 1, 0),
      Fails("before a key of a map in a sequence", "- a: b\n \tc: d",
            "illegal tab when looking for indentation", 1, 1),
      Fails("before a key after a sequence in a map", "a:\n- b\n\tc: d",
            "illegal tab when looking for indentation", 2, 0),
      Fails("before '?'", "\t? a\n: b", "illegal map key", 0, 1),
      Fails("before an explicit ':'", "? a\n\t: b",
            "illegal tab when looking for indentation", 1, 0),
      Fails("indenting a block scalar of a map value", "a: |\n\tb",
            "illegal tab when looking for indentation", 1, 0),
      Fails("indenting a later line of a block scalar", "a: |\n  b\n\tc",
            "illegal tab when looking for indentation", 2, 0),
      Fails("inside an explicit block indentation", "|2\n \tabc",
            "illegal tab when looking for indentation", 1, 1),
      Fails("indenting a plain continuation line", "a: b\n\tc",
            "illegal tab when looking for indentation", 1, 0),

      Fails("a blank line of tabs in a block scalar", "a: |\n  x\n\t\n  y",
            "illegal tab when looking for indentation", 2, 0),
      Fails("before a comment line in a map", "a: 1\n\t# c\nb: 2",
            "illegal tab when looking for indentation", 1, 0),
      Accepts("after a key's ':'", "a:\tb",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b\n-MAP\n-DOC\n"),
      Accepts("after '-'", "-\ta", "+DOC\n+SEQ\n=VAL :a\n-SEQ\n-DOC\n"),
      Accepts("after '- '", "- \ta", "+DOC\n+SEQ\n=VAL :a\n-SEQ\n-DOC\n"),
      Accepts("after '?' and ':'", "?\ta\n:\tb",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b\n-MAP\n-DOC\n"),
      Accepts("before a value on its own line", "a:\n\t&x b",
              "+DOC\n+MAP\n=VAL :a\n=VAL &1 :b\n-MAP\n-DOC\n"),
      Accepts("before a flow value on its own line", "a:\n\t[b]",
              "+DOC\n+MAP\n=VAL :a\n+SEQ\n=VAL :b\n-SEQ\n-MAP\n-DOC\n"),
      Accepts("before a top-level scalar", "\ta", "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("before a top-level quoted scalar", "\t\"a\"",
              "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("before '---' it is no marker", "\t---\na",
              "+DOC\n=VAL :--- a\n-DOC\n"),
      Accepts("after '---'", "---\ta", "+DOC\n=VAL :a\n-DOC\n"),
      Accepts("only a tab", "\t", ""),
      Accepts("after spaces on a blank line", "a: 1\n \t \nb: 2",
              "+DOC\n+MAP\n=VAL :a\n=VAL :1\n=VAL :b\n=VAL :2\n-MAP\n-DOC\n"),
      Accepts("beyond the indentation of a plain continuation",
              "a:\n  b\n \tc",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b c\n-MAP\n-DOC\n"),
      Accepts("at the top level, a plain continuation", "a\n\tb",
              "+DOC\n=VAL :a b\n-DOC\n"),
      Accepts("at the start of a block scalar's content", "|\n\tabc\n",
              "+DOC\n=VAL :\\tabc\\n\n-DOC\n"),
      Accepts("a blank line of tabs in a map", "a: 1\n\t\nb: 2",
              "+DOC\n+MAP\n=VAL :a\n=VAL :1\n=VAL :b\n=VAL :2\n-MAP\n-DOC\n"),
      Accepts("a blank line of tabs in a sequence", "- a\n\t \t\n- b",
              "+DOC\n+SEQ\n=VAL :a\n=VAL :b\n-SEQ\n-DOC\n"),
      Accepts("after the detected indentation of a block scalar",
              "|\n  a\n  \tb\n", "+DOC\n=VAL :a\\n\\tb\\n\n-DOC\n"),
      Accepts("folded, more indented", ">\n a\n \tb\n c\n",
              "+DOC\n=VAL :a\\n\\tb\\nc\\n\n-DOC\n"),
      Accepts("double-quoted continuation", "a: \"b\n\tc\"",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b c\n-MAP\n-DOC\n"),
      Accepts("single-quoted continuation", "a: 'b\n\tc'",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b c\n-MAP\n-DOC\n"),
      Accepts("flow sequence", "[\ta,\tb\t]",
              "+DOC\n+SEQ\n=VAL :a\n=VAL :b\n-SEQ\n-DOC\n"),
      Accepts("flow sequence line", "[a,\n\tb]",
              "+DOC\n+SEQ\n=VAL :a\n=VAL :b\n-SEQ\n-DOC\n"),
      Accepts("flow map", "{\ta:\tb\t}",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b\n-MAP\n-DOC\n"),
      // Inside a block map a flow line needs a space of indentation; a tab
      // is none.
      Fails("flow map line in a block map", "k: {a: b,\n\tc: d}",
            "line indented less than the node it continues requires", 1, 1),
      Accepts("flow map line in a block map, indented", "k: {a: b,\n \tc: d}",
              "+DOC\n+MAP\n=VAL :k\n+MAP\n=VAL :a\n=VAL :b\n=VAL :c\n"
              "=VAL :d\n-MAP\n-MAP\n-DOC\n"),
  });
}

// A plain scalar never ends in a blank: trailing tabs go like trailing
// spaces, whatever ends the scalar.
TEST(Tabs, TrailingAPlainScalar) {
  Check({
      Accepts("before ': '", "a\t: b",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b\n-MAP\n-DOC\n"),
      Accepts("before ':' and more tabs", "a \t \t:\tb",
              "+DOC\n+MAP\n=VAL :a\n=VAL :b\n-MAP\n-DOC\n"),
      Accepts("at the end of the input", "k: v\t", MapOfOne("v")),
      Accepts("at the end of a line", "k: v\t\nl: w",
              "+DOC\n+MAP\n=VAL :k\n=VAL :v\n=VAL :l\n=VAL :w\n-MAP\n-DOC\n"),
      Accepts("before a flow indicator", "[a\t, {b\t: c\t}]",
              "+DOC\n+SEQ\n=VAL :a\n+MAP\n=VAL :b\n=VAL :c\n-MAP\n-SEQ\n"
              "-DOC\n"),
      Accepts("inside the scalar they stay", "k: a\tb", MapOfOne("a\\tb")),
      Accepts("quoted, they stay", "k: \"a\t\"", MapOfOne("a\\t")),
  });
  const YAML::Node loaded = YAML::Load("a\t: b\t");
  EXPECT_EQ(loaded["a"].Scalar(), "b");
}

}  // namespace
