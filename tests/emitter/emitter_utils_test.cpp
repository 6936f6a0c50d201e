// SPDX-License-Identifier: MIT
// The scalar writers: the form chosen for a string, and the text of each
// form, of comments, names, tags and binary values.
#include "emitter/emitter_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "treeloom/binary.h"
#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/ostream_wrapper.h"

namespace {

using YAML::FlowType;
using YAML::StringFormat;
namespace Utils = YAML::Utils;

// Takes the length from pos(), so an output that holds a zero byte is compared whole instead of
// being cut at that byte.
std::string Text(const YAML::ostream_wrapper& out) {
  return std::string(out.str(), out.pos());
}

// The text is a std::string so that a row can hold a zero byte by giving its length, as the "zero
// byte" case does with a length of 3.
struct FormatCase {
  const char* name;
  std::string str;
  StringFormat expected;
};

// Runs a whole table under one manipulator, flow state and charset. The trace puts the row's name
// into a failure message, and EXPECT lets the remaining rows run after a mismatch.
void CheckFormats(const std::vector<FormatCase>& cases, YAML::EMITTER_MANIP fmt,
                  FlowType::value flow, bool ascii) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utils::ComputeStringFormat(c.str, fmt, flow, ascii), c.expected);
  }
}

// One-letter names keep each row of the tables below on one line.
constexpr StringFormat P = StringFormat::Plain;
constexpr StringFormat D = StringFormat::DoubleQuoted;
constexpr StringFormat S = StringFormat::SingleQuoted;
constexpr StringFormat L = StringFormat::Literal;

// With Auto the expected answer is either plain or double-quoted. Quotes are needed where a plain
// scalar would read back as something else: a null word in one of its three spellings, an
// indicator at the start, a colon before a blank or at the end, a blank before a hash. Words such
// as true and 123 stay plain, so the choice does not keep such strings apart from booleans and
// numbers.
TEST(ComputeStringFormat, AutoInBlockContext) {
  // Puts the colon at offset 300, so a scan that looked only at the start of the text would miss
  // it. Followed by a space it forces quotes; followed by another letter it does not.
  const std::string longPlain(300, 'a');
  CheckFormats(
      {
          {"word", "hello", P},
          {"empty", "", D},
          {"tilde", "~", D},
          {"null", "null", D},
          {"Null", "Null", D},
          {"NULL", "NULL", D},
          {"nULL is no null", "nULL", P},
          {"true stays plain", "true", P},
          {"number stays plain", "123", P},
          {"dash then letter", "-a", P},
          {"question then letter", "?a", P},
          {"dash space", "- a", D},
          {"lone dash", "-", D},
          {"question space", "? x", D},
          {"lone colon", ":", D},
          {"ends with colon", "a:", D},
          {"colon inside", "a:b", P},
          {"colon space", "a: b", D},
          {"hash inside", "a#b", P},
          {"space hash", "a #b", D},
          {"leading space", " a", D},
          {"trailing space", "a ", D},
          {"space inside", "a b", P},
          {"tab", "a\tb", D},
          {"line feed", "a\nb", D},
          {"carriage return line feed", "a\r\nb", D},
          {"carriage return", "a\rb", D},
          {"trailing carriage return", "a\r", D},
          {"starts with indicator", "&a", D},
          {"starts with quote", "'a", D},
          {"starts with percent", "%a", D},
          {"starts with at", "@a", D},
          {"starts with backquote", "`a", D},
          {"starts with bracket", "[a", D},
          {"comma inside is fine in block", "a,b", P},
          {"brackets inside are fine in block", "a[b]{c}", P},
          {"zero byte", std::string("a\0b", 3), D},
          {"delete byte", "a\x7F", D},
          {"C1 control", "a\xC2\x80", D},
          {"next line is printable", "a\xC2\x85", P},
          {"byte order mark inside", "a\xEF\xBB\xBF", D},
          {"non-ASCII in UTF-8", "caf\xC3\xA9", P},
          {"document start", "---", D},
          {"document end", "...", D},
          {"document start then text", "--- a", D},
          {"three dashes then text", "---a", P},
          {"four dots", "....", P},
          {"long plain", longPlain, P},
          {"colon space far in", longPlain + ": x", D},
          {"colon far in", longPlain + ":" + longPlain, P},
      },
      YAML::Auto, FlowType::Block, false);
}

// Unset must behave like Block: "a,b" stays plain here, whereas the flow table below wants it
// quoted.
TEST(ComputeStringFormat, AutoWithNoOpenGroupFollowsTheBlockRules) {
  CheckFormats({{"comma", "a,b", P}, {"question", "?a", P}, {"colon", "a:", D}},
               YAML::Auto, FlowType::Unset, false);
}

// Commas, brackets and braces end a plain scalar inside a flow collection, so texts that are plain
// in block context need quotes here: "a,b" is P there and D here. A question mark or dash directly
// before a letter is still no indicator.
TEST(ComputeStringFormat, AutoInFlowContext) {
  CheckFormats(
      {
          {"word", "hello", P},
          {"comma", "a,b", D},
          {"bracket", "a[b", D},
          {"closing brace", "a}", D},
          {"question inside", "a?b", P},
          {"question first", "?a", P},
          {"question then blank", "? a", D},
          {"question alone", "?", D},
          {"hyphen alone", "-", D},
          {"ends with colon", "a:", D},
          {"colon then comma", "a:,", D},
          {"colon inside", "a:b", P},
          {"dash then letter", "-a", P},
          {"dash space", "- a", D},
          {"lone dash", "-", D},
          {"null", "null", D},
      },
      YAML::Auto, FlowType::Flow, false);
}

// Double quotes are the one form with escapes, so with the ASCII charset a single non-ASCII
// character is enough to rule out the plain form.
TEST(ComputeStringFormat, AutoWithAsciiCharset) {
  CheckFormats({{"ASCII", "abc", P}, {"e acute", "caf\xC3\xA9", D}}, YAML::Auto,
               FlowType::Block, true);
}

// A requested form is a wish, not an order. Where it cannot hold the text, the answer falls back
// to double quotes, which can hold any of these texts. A manipulator that names no string form
// also ends in double quotes.
TEST(ComputeStringFormat, RequestedFormats) {
  // Manipulator, flow state and charset change from row to row here, so they are columns of the
  // table instead of arguments to CheckFormats.
  struct Case {
    const char* name;
    YAML::EMITTER_MANIP fmt;
    std::string str;
    FlowType::value flow;
    bool ascii;
    StringFormat expected;
  };
  // The literal rows follow from how a reader handles a block. It takes the indentation from the
  // first line with text, so " a\nb" would lose its space while "a\n b" keeps it. A header without
  // a keep sign preserves one final line feed at most, so "a\n" passes and "a\n\n" does not.
  // Inside a flow collection a block scalar is not allowed at all.
  const Case cases[] = {
      {"single", YAML::SingleQuoted, "a b", FlowType::Block, false, S},
      {"single empty", YAML::SingleQuoted, "", FlowType::Block, false, S},
      {"single in flow", YAML::SingleQuoted, "a,b", FlowType::Flow, false, S},
      {"single with line feed", YAML::SingleQuoted, "a\nb", FlowType::Block,
       false, D},
      {"single non-ASCII", YAML::SingleQuoted, "\xC3\xA9", FlowType::Block,
       false, S},
      {"single non-ASCII escaped", YAML::SingleQuoted, "\xC3\xA9",
       FlowType::Block, true, D},
      {"single with carriage return", YAML::SingleQuoted, "a\rb",
       FlowType::Block, false, D},
      {"single with zero byte", YAML::SingleQuoted, std::string("a\0", 2),
       FlowType::Block, false, D},
      {"single with escape character", YAML::SingleQuoted, "\x1B",
       FlowType::Block, false, D},
      {"single with tab", YAML::SingleQuoted, "a\tb", FlowType::Block, false,
       S},
      {"literal", YAML::Literal, "a\nb", FlowType::Block, false, L},
      // The block would hold one line of indentation only, which a strict
      // reader takes for more indentation than the (absent) text has.
      {"literal empty", YAML::Literal, "", FlowType::Block, false, D},
      {"literal at top", YAML::Literal, "a", FlowType::Unset, false, L},
      {"literal in flow", YAML::Literal, "a\nb", FlowType::Flow, false, D},
      {"literal one final line feed", YAML::Literal, "a\n", FlowType::Block,
       false, L},
      {"literal two final line feeds", YAML::Literal, "a\n\n", FlowType::Block,
       false, D},
      {"literal line feeds only", YAML::Literal, "\n", FlowType::Block, false,
       D},
      {"literal leading space", YAML::Literal, " a\nb", FlowType::Block, false,
       D},
      {"literal space after empty lines", YAML::Literal, "\n\n a",
       FlowType::Block, false, D},
      {"literal space on a later line", YAML::Literal, "a\n b", FlowType::Block,
       false, L},
      {"literal leading tab", YAML::Literal, "\ta", FlowType::Block, false, L},
      {"literal carriage return", YAML::Literal, "a\r\nb", FlowType::Block,
       false, D},
      {"literal control", YAML::Literal, "a\x01", FlowType::Block, false, D},
      {"literal non-ASCII escaped", YAML::Literal, "\xC3\xA9", FlowType::Block,
       true, D},
      {"double", YAML::DoubleQuoted, "hello", FlowType::Block, false, D},
      {"not a string format", YAML::BoolYesNo, "hello", FlowType::Block, false,
       D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utils::ComputeStringFormat(c.str, c.fmt, c.flow, c.ascii),
              c.expected);
  }
}

// Shared by the three double-quoted tests. The escape tables store the output with its quotes; the
// malformed UTF-8 table stores only what stands between them.
struct WriteCase {
  const char* name;
  std::string in;
  std::string out;
};

// Random byte strings, most of them near UTF-8: leads of every length,
// continuation bytes, bytes that can start nothing, and U+FFFD itself.
std::vector<std::string> NearUtf8Strings() {
  // Drawing from a short list instead of all 256 values makes complete and almost complete
  // sequences frequent enough to test both answers.
  static const unsigned char Bytes[] = {
      'a',  ' ',  '\n', 0x7F, 0x80, 0x85, 0x9F, 0xA0, 0xA8, 0xBB, 0xBD,
      0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4,
      0xF5, 0xF8, 0xF9, 0xFC, 0xFE, 0xFF};
  // The fixed seed gives the same strings on every run, so a failure can be repeated. The C++
  // standard fixes the output of mt19937, and plain remainders avoid the distributions, whose
  // results differ between libraries.
  std::mt19937 rng(7);
  // These strings are present whatever the generator yields. The second one is the replacement
  // character itself, correctly encoded: its written form contains U+FFFD and yet equals the text,
  // so finding that character in the output does not prove a change.
  std::vector<std::string> out = {"", "\xEF\xBF\xBD", "\xF9\x90\x80\x80",
                                  "\xC0\xAF", "\xED\xA0\x80"};
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    // Lengths run from 0 to 8, so several characters can follow one another and a sequence can
    // also be cut short by the end of the string.
    const std::size_t size = rng() % 9;
    for (std::size_t j = 0; j < size; ++j)
      s += static_cast<char>(Bytes[rng() % sizeof Bytes]);
    out.push_back(s);
  }
  return out;
}

// The quick answer agrees with the form itself on every string.
TEST(WrittenForm, IsWrittenUnchangedExactlyWhenTheFormIsTheText) {
  for (const std::string& s : NearUtf8Strings()) {
    SCOPED_TRACE(::testing::PrintToString(s));
    // Comparing the two booleans catches errors both ways: a changed text reported as unchanged,
    // and an unchanged one reported as changed.
    EXPECT_EQ(Utils::IsWrittenUnchanged(s), Utils::WrittenForm(s) == s);
  }
}

// Every lead byte with every second byte and the bytes around the edges of
// the continuation range after it, behind ASCII that is read eight bytes at
// a time and before more: the sequences the quick tests accept by their
// bits and those they leave to the decoder. A text written unchanged is
// written the same by the writer made for such texts.
TEST(WrittenForm, SequencesOfEveryLeadAfterAndBeforeAscii) {
  static const unsigned char Tails[] = {0x41, 0x7F, 0x80, 0x8F, 0x90,
                                        0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  // Counts the strings that get as far as the comparison of the two writers. Without the check at
  // the end, the test would still pass if that part were never reached.
  std::size_t unchanged = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      for (const unsigned char third : Tails) {
        // With 0x41 last, a shorter character can be complete and be followed by a letter; 0x80
        // and 0xBF are the two ends of the continuation range and can complete a four-byte one.
        for (const unsigned char fourth : {0x41, 0x80, 0xBF}) {
          // Nine letters put the lead at offset 9, just past the first group of eight. With four
          // bytes under test and "xyz" the length is 9 + 4 + 3 = 16, two full groups counted from
          // the start.
          std::string s = "abcdefghi";
          s += static_cast<char>(lead);
          s += static_cast<char>(second);
          s += static_cast<char>(third);
          s += static_cast<char>(fourth);
          s += "xyz";
          const bool same = Utils::WrittenForm(s) == s;
          // The loops build 128 * 256 * 10 * 3 = 983040 strings, so the checks are ASSERTs: the
          // first failure ends the test instead of printing one message per string.
          ASSERT_EQ(Utils::IsWrittenUnchanged(s), same)
              << ::testing::PrintToString(s);
          // WriteDoubleQuotedUnchanged is meant for texts whose written form is the text itself,
          // so the others must not be passed to it.
          if (!same) continue;
          ++unchanged;
          YAML::ostream_wrapper general, quick;
          Utils::WriteDoubleQuotedString(general, s, false);
          Utils::WriteDoubleQuotedUnchanged(quick, s);
          // Comparing as C strings loses nothing here. Only the second byte can be zero, and a
          // lead followed by zero is malformed, so such a string was skipped above.
          ASSERT_STREQ(quick.str(), general.str())
              << ::testing::PrintToString(s);
        }
      }
    }
  }
  // Two-, three- and four-byte characters were among them.
  EXPECT_GT(unchanged, 1000u);
}

// Unquotable are the characters outside the printable set of YAML, and
// the carriage return. The strings are in written form, as the writers
// judge them.
TEST(HasUnquotable, ExactlyTheNonPrintableCharactersAndCarriageReturns) {
  // The values stand on both sides of each limit: of the printable ranges (0x7E and 0x7F, 0x84 to
  // 0x86, 0x9F and 0xA0) and of the encoded lengths (0x7F and 0x80, 0x7FF and 0x800, 0xFFFD and
  // 0x10000). None is a surrogate, so each one encodes to well-formed UTF-8.
  const std::uint32_t codePoints[] = {
      0x00,   0x01,   0x08,   0x09,   0x0A,   0x0B,    0x0D,    0x1F,
      0x20,   0x7E,   0x7F,   0x80,   0x84,   0x85,    0x86,    0x9F,
      0xA0,   0xE9,   0x7FF,  0x800,  0x2028, 0xD7FF,  0xE000,  0xFEFF,
      0xFFFD, 0x10000, 0x1F600, 0x10FFFD};
  // U+FEFF counts as printable here because it is above 0xA0, so HasUnquotable is expected to let
  // it pass. The Auto table nevertheless wants quotes for it, so that decision cannot rest on
  // HasUnquotable alone.
  auto printable = [](std::uint32_t cp) {
    return cp == 0x09 || cp == 0x0A || (cp >= 0x20 && cp <= 0x7E) ||
           cp == 0x85 || cp >= 0xA0;
  };
  std::mt19937 rng(11);
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    bool expected = false;
    // The length, 0 to 4 characters, is drawn once and counted down. The empty string leaves
    // expected at false.
    for (std::size_t j = rng() % 5; j > 0; --j) {
      // The divisor 4 is the size of a std::uint32_t element; it has to change along with the
      // element type.
      const std::uint32_t cp = codePoints[rng() % (sizeof codePoints / 4)];
      expected |= !printable(cp) || cp == 0x0D;
      // Encodes the code point by hand, so the test does not depend on the code it checks. For
      // 0xE9 the two-byte branch gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9. For 0x1F600 the last
      // branch gives F0 9F 98 80.
      if (cp < 0x80) {
        s += static_cast<char>(cp);
      } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    SCOPED_TRACE(::testing::PrintToString(s));
    EXPECT_EQ(Utils::HasUnquotable(s), expected);
  }
}

// With UTF-8 output most characters are copied. Escaped are the quote, the backslash, the controls
// below 0x20, the C1 range, and characters a reader could not see or would treat as a break: next
// line, no-break space and byte order mark. Delete is copied here but escaped in ASCII output.
TEST(WriteDoubleQuotedString, EscapesInUtf8Output) {
  const WriteCase cases[] = {
      {"plain text", "abc", "\"abc\""},
      {"empty", "", "\"\""},
      {"named escapes", "\b\t\n\r\"\\", "\"\\b\\t\\n\\r\\\"\\\\\""},
      {"other controls", std::string("\0\x01\x1F", 3), "\"\\x00\\x01\\x1f\""},
      {"escape and vertical tab", "\x1B\x0B", "\"\\x1b\\x0b\""},
      {"delete written as is", "\x7F", "\"\x7F\""},
      {"C1 control", "\xC2\x80", "\"\\x80\""},
      {"next line", "\xC2\x85", "\"\\x85\""},
      {"no-break space", "\xC2\xA0", "\"\\xa0\""},
      {"inverted exclamation written as is", "\xC2\xA1", "\"\xC2\xA1\""},
      {"byte order mark", "\xEF\xBB\xBF", "\"\\ufeff\""},
      {"e acute", "\xC3\xA9", "\"\xC3\xA9\""},
      {"euro", "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
      {"emoji", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"single quote", "it's", "\"it's\""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_TRUE(Utils::WriteDoubleQuotedString(out, c.in, false));
    EXPECT_EQ(Text(out), c.out);
  }
}

TEST(WriteDoubleQuotedString, EscapesInAsciiOutput) {
  const WriteCase cases[] = {
      {"plain text", "abc", "\"abc\""},
      {"delete", "\x7F", "\"\\x7f\""},
      {"e acute", "\xC3\xA9", "\"\\xe9\""},
      {"y diaeresis takes four digits", "\xC3\xBF", "\"\\u00ff\""},
      {"thorn small", "\xC3\xBE", "\"\\xfe\""},
      {"euro", "\xE2\x82\xAC", "\"\\u20ac\""},
      {"last of the plane", "\xEF\xBF\xBD", "\"\\ufffd\""},
      {"emoji", "\xF0\x9F\x98\x80", "\"\\U0001f600\""},
      {"line feed", "\n", "\"\\n\""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_TRUE(Utils::WriteDoubleQuotedString(out, c.in, true));
    EXPECT_EQ(Text(out), c.out);
  }
}

// Every form goes through one decoder; the double-quoted form shows what
// it yields.
TEST(WriteDoubleQuotedString, MalformedUtf8BecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A broken sequence costs one replacement, and decoding resumes at the byte that broke it: E2 C3
  // A9 gives U+FFFD and then the intact C3 A9. A sequence of the right shape with a forbidden
  // value, such as ED A0 80, is replaced as a whole, while F8 starts nothing, so it and each byte
  // after it count singly. Literals are split after some escapes because a hex escape in C++
  // swallows every hex digit that follows, "a" included.
  const WriteCase cases[] = {
      {"lone high byte", "\xFF", fffd},
      {"continuation byte as lead",
       "\x80"
       "a",
       fffd + "a"},
      {"lead then ASCII",
       "\xC3"
       "A",
       fffd + "A"},
      {"cut short at the end", "\xE2\x82", fffd},
      {"three-byte lead then lead", "\xE2\xC3\xA9", fffd + "\xC3\xA9"},
      {"surrogate", "\xED\xA0\x80", fffd},
      {"beyond Unicode", "\xF4\x90\x80\x80", fffd},
      {"five-byte lead", "\xF8\x80\x80\x80", fffd + fffd + fffd + fffd},
      {"five-byte lead of a value in range", "\xF9\x90\x80\x80",
       fffd + fffd + fffd + fffd},
      {"six-byte lead then ASCII",
       "\xFC"
       "a",
       fffd + "a"},
      // Noncharacters are characters a text may hold: they stay.
      {"noncharacter FDD0", "\xEF\xB7\x90", "\xEF\xB7\x90"},
      {"noncharacter FFFE", "\xEF\xBF\xBE", "\xEF\xBF\xBE"},
      {"noncharacter 1FFFF", "\xF0\x9F\xBF\xBF", "\xF0\x9F\xBF\xBF"},
      // An overlong form is no character: read at its value, C0 AF would
      // slip a "/" past any check made on the bytes.
      {"overlong zero", "\xC0\x80", fffd},
      {"overlong slash", "\xC0\xAF", fffd},
      {"overlong in three bytes", "\xE0\x80\xAF", fffd},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", fffd},
      {"shortest forms at the boundaries",
       "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
       "\\x80\xE0\xA0\x80\xF0\x90\x80\x80"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    Utils::WriteDoubleQuotedString(out, c.in, false);
    EXPECT_EQ(Text(out), "\"" + c.out + "\"");
  }
}

// On a line feed the writer returns false and leaves what it has written, without a closing quote,
// so the output is of no use after a refusal. ComputeStringFormat prevents this by answering
// double-quoted for such texts. The only change to quotes is doubling: two apostrophes become
// four, six with the enclosing pair.
TEST(WriteSingleQuotedString, DoublesQuotesAndRefusesLineFeeds) {
  struct Case {
    const char* name;
    std::string in;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "abc", true, "'abc'"},
      {"empty", "", true, "''"},
      {"apostrophe", "it's", true, "'it''s'"},
      {"two apostrophes", "''", true, "''''''"},
      {"malformed byte", "a\xFF", true, "'a\xEF\xBF\xBD'"},
      {"line feed stops it", "ab\ncd", false, "'ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_EQ(Utils::WriteSingleQuotedString(out, c.in), c.ok);
    EXPECT_EQ(Text(out), c.out);
  }
}

// The header is "|-" when the text has no final line feed and "|" when it has one. The indent is
// counted from the start of the line, not from the header: after "k: " the lines still begin at
// column 2. Empty lines are indented too, and a final line feed leaves a last line of indentation
// only.
TEST(WriteLiteralString, IndentsEveryLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string in;
    unsigned indent;
    std::string out;
  };
  const Case cases[] = {
      {"two lines", "", "a\nb", 2, "|-\n  a\n  b"},
      {"trailing line feed", "", "a\n", 2, "|\n  a\n  "},
      {"empty", "", "", 4, "|-\n    "},
      {"after a key", "k: ", "x\ny", 2, "k: |-\n  x\n  y"},
      {"deeper indent", "", "a\n\nb", 6, "|-\n      a\n      \n      b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    out.write(c.before);
    EXPECT_TRUE(Utils::WriteLiteralString(out, c.in, c.indent));
    EXPECT_EQ(Text(out), c.out);
  }
}

// A bare digit would read back as a number and a bare tilde as null, so only letters go without
// quotes. A high byte is taken as a code point, not as UTF-8: E9 becomes \xe9 instead of a
// replacement character. Carriage return is \x0d here, although WriteDoubleQuotedString writes \r.
TEST(WriteChar, LettersBareEverythingElseQuoted) {
  struct Case {
    const char* name;
    char ch;
    std::string out;
  };
  const Case cases[] = {
      {"small letter", 'a', "a"},
      {"capital letter", 'Z', "Z"},
      {"digit", '5', "\"5\""},
      {"space", ' ', "\" \""},
      {"tilde", '~', "\"~\""},
      {"colon", ':', "\":\""},
      {"backspace", '\b', "\"\\b\""},
      {"tab", '\t', "\"\\t\""},
      {"line feed", '\n', "\"\\n\""},
      {"double quote", '"', "\"\\\"\""},
      {"backslash", '\\', "\"\\\\\""},
      {"carriage return", '\r', "\"\\x0d\""},
      {"zero", '\0', "\"\\x00\""},
      {"delete", '\x7F', "\"\\x7f\""},
      {"high byte", '\xE9', "\"\\xe9\""},
      {"byte FF", '\xFF', "\"\\u00ff\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_TRUE(Utils::WriteChar(out, c.ch));
    EXPECT_EQ(Text(out), c.out);
  }
}

// The column of the first hash is where the output stood at the call: after the four characters
// "ab  " each further line gets four spaces before its hash. postIndent is the number of spaces
// between hash and text. CR LF counts as one break. A comment has no escapes, so controls and the
// byte order mark are replaced by U+FFFD.
TEST(WriteComment, ContinuesUnderTheFirstHash) {
  struct Case {
    const char* name;
    std::string before;
    std::string in;
    unsigned postIndent;
    std::string out;
  };
  const Case cases[] = {
      {"one line", "", "note", 1, "# note"},
      {"two lines from column 4", "ab  ", "x\ny", 1, "ab  # x\n    # y"},
      {"wider gap", "", "a\nb", 3, "#   a\n#   b"},
      {"every line break ends a line", "ab  ",
       "1\r2\r\n3\xC2\x85" "4\xE2\x80\xA8" "5\xE2\x80\xA9" "6", 1,
       "ab  # 1\n    # 2\n    # 3\n    # 4\n    # 5\n    # 6"},
      {"controls replaced", "", "a\x1B" "b\xEF\xBB\xBF", 1,
       "# a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"nothing escaped", "", "\"\\\t:", 1, "# \"\\\t:"},
      {"malformed byte", "", "\xFF", 1, "# \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    // Must come before the call, because the writer takes its column from what is already in the
    // output.
    out.write(c.before);
    EXPECT_TRUE(Utils::WriteComment(out, c.in, c.postIndent));
    EXPECT_EQ(Text(out), c.out);
    // Anything added to this line would be read as part of the comment, so the wrapper has to
    // report that it is inside one.
    EXPECT_TRUE(out.comment());
  }
}

// A refused character ends the writing, and the accepted part stays in the output. Flow indicators
// are refused because they would end the name inside a flow collection. A malformed byte is judged
// after decoding, as U+FFFD, which is allowed, so the call succeeds with a name that differs from
// the input. An empty name succeeds as well and leaves a bare "&".
TEST(WriteAnchor, NamesStopAtTheFirstRefusedCharacter) {
  struct Case {
    const char* name;
    std::string in;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"word", "abc", true, "&abc"},
      {"digits", "17", true, "&17"},
      {"empty", "", true, "&"},
      {"punctuation", "a:b!|", true, "&a:b!|"},
      {"space", "a b", false, "&a"},
      {"tab", "a\tb", false, "&a"},
      {"tilde", "a~b", false, "&a"},
      {"comma", "a,b", false, "&a"},
      {"bracket", "a]", false, "&a"},
      {"brace", "{a", false, "&"},
      {"line feed", "a\n", false, "&a"},
      {"carriage return", "a\r", false, "&a"},
      {"control", "a\x01", false, "&a"},
      {"delete", "a\x7F", false, "&a"},
      {"C1 control", "a\xC2\x9F", false, "&a"},
      {"next line allowed", "a\xC2\x85", true, "&a\xC2\x85"},
      {"no-break space allowed", "\xC2\xA0", true, "&\xC2\xA0"},
      {"e acute", "caf\xC3\xA9", true, "&caf\xC3\xA9"},
      {"byte order mark", "a\xEF\xBB\xBF", false, "&a"},
      {"malformed byte becomes U+FFFD", "a\xFF", true, "&a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_EQ(Utils::WriteAnchor(out, c.in), c.ok);
    EXPECT_EQ(Text(out), c.out);
  }
}

// One accepted and one refused name are enough here; the full character set is covered by the
// anchor table.
TEST(WriteAlias, SameNamesAsAnchors) {
  YAML::ostream_wrapper good;
  EXPECT_TRUE(Utils::WriteAlias(good, "a1"));
  EXPECT_EQ(Text(good), "*a1");
  YAML::ostream_wrapper bad;
  EXPECT_FALSE(Utils::WriteAlias(bad, "a b"));
  EXPECT_EQ(Text(bad), "*a");
}

// A percent sign is accepted only together with two hex digits, so "a%2" stops before the sign and
// leaves "!a". Commas, brackets and exclamation marks are refused in a local tag but allowed in a
// verbatim one, where the angle brackets mark its end. A refusal inside a verbatim tag leaves it
// without the closing bracket.
TEST(WriteTag, LocalAndVerbatimCharacterSets) {
  struct Case {
    const char* name;
    std::string in;
    bool verbatim;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"local", "foo", false, true, "!foo"},
      {"local empty", "", false, true, "!"},
      {"local with space", "foo bar", false, false, "!foo"},
      {"local escape copied", "a%2Fb", false, true, "!a%2Fb"},
      {"local bad escape", "a%2", false, false, "!a"},
      {"local comma refused", "a,b", false, false, "!a"},
      {"local bracket refused", "a[", false, false, "!a"},
      {"local exclamation refused", "a!b", false, false, "!a"},
      {"verbatim", "tag:x,2000:y", true, true, "!<tag:x,2000:y>"},
      {"verbatim empty", "", true, true, "!<>"},
      {"verbatim local tag", "!foo", true, true, "!<!foo>"},
      {"verbatim brackets", "a[b]", true, true, "!<a[b]>"},
      {"verbatim escape", "%2F", true, true, "!<%2F>"},
      {"verbatim closing angle", "a>b", true, false, "!<a"},
      {"verbatim space", "a b", true, false, "!<a"},
      {"verbatim non-ASCII", "a\xC3\xA9", true, false, "!<a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_EQ(Utils::WriteTag(out, c.in, c.verbatim), c.ok);
    EXPECT_EQ(Text(out), c.out);
  }
}

// The parts are written in order, and the first refusal ends the call: with the prefix "a b"
// neither the second exclamation mark nor the suffix appears. An empty prefix gives the secondary
// handle "!!".
TEST(WriteTagWithPrefix, PrefixAndSuffix) {
  struct Case {
    const char* name;
    std::string prefix;
    std::string tag;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"secondary handle", "", "binary", true, "!!binary"},
      {"named handle", "e", "foo", true, "!e!foo"},
      {"bad prefix", "a b", "foo", false, "!a"},
      {"bad suffix", "e", "f,o", false, "!e!f"},
      {"both empty", "", "", true, "!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_EQ(Utils::WriteTagWithPrefix(out, c.prefix, c.tag), c.ok);
    EXPECT_EQ(Text(out), c.out);
  }
}

// Three bytes make four characters: 00 01 02 splits into the six-bit values 0, 0, 4 and 2, hence
// AAEC. The fourth byte, 0x61, gives 24 and 16, hence YQ, and two padding signs fill the group.
// Empty data still gets its quotes, since nothing at all would read back as null.
TEST(WriteBinary, DoubleQuotedBase64) {
  const unsigned char bytes[] = {0, 1, 2, 'a'};
  struct Case {
    const char* name;
    YAML::Binary binary;
    std::string out;
  };
  const Case cases[] = {
      {"three bytes", YAML::Binary(bytes, 3), "\"AAEC\""},
      {"four bytes", YAML::Binary(bytes, 4), "\"AAECYQ==\""},
      {"nothing", YAML::Binary(), "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    EXPECT_TRUE(Utils::WriteBinary(out, c.binary));
    EXPECT_EQ(Text(out), c.out);
  }
}

}  // namespace
