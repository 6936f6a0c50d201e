// SPDX-License-Identifier: MIT
// The kept-layout writer decides most scalars' forms by quick tests of the
// commonest texts before the full judgement of the scalar writers. The
// quick tests must agree with that judgement on every text: a text written
// plain where the writers would quote it could read back as other data,
// and one quoted where they would not changes the kept text for nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emitter/emitter_utils.h"
#include "treeloom/dump.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/ostream_wrapper.h"

namespace {

// The texts at the edges of the quick tests: their first characters,
// ':' and '#' by what stands around them, the flow indicators, blanks at
// the end, the spellings of null, document markers, controls and bytes
// outside ASCII, which the quick tests leave to the full judgement.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {
      "a", "Z9", "0", "a b", "a  b", "a ", " a", "a\tb",
      "a:b", "a: b", "a:", "a::b", "a:/b", "a:,b", "a:]b", "a:#b", "a:\tb",
      "12:30:00", "2024-11-18T15:21:00Z", "http://example.org/a?b=c#d",
      "a#b", "a #b", "a\t#b", "#a", "a#", "a ##",
      "/usr/lib", "/", "_x", "_", "./x", ".x", "...", "... x", "---", "--- x",
      "-", "-a", "- a", "?a", "? a", ":a", ": a", "~", "~a", "@a", "`a", "%a",
      "!a", "&a", "*a", "|a", ">a", "'a", "\"a", "a'b", "a\"b", "a\\b",
      "a,b", "a[b", "a]b", "a{b", "a}b", "a?b", "a%b", "a!b", "a&b", "a*b",
      "null", "Null", "NULL", "nULL", "nul", "nulls", "n", "N", "true",
      "", std::string("a\0b", 3), "a\x01", "a\x7F", "a\rb", "a\nb", "a\n",
      "na\xC3\xAFve", "\xCE\xB1\xCE\xB2", "a\xC2\x85" "b", "a\xEF\xBB\xBF",
      "a\xFF", "\xC0\xAF", "it's", "a'", "'", "'a'",
  };
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v = texts;
    // Characters outside ASCII at the edges of the quick test's ranges,
    // and malformed or overlong sequences, inside a text, at its end,
    // after ':' and before '#'.
    const char* const wide[] = {
        "\xC2\x80", "\xC2\x84", "\xC2\x85", "\xC2\x86", "\xC2\x9F",
        "\xC2\xA0", "\xC3\xBF", "\xDF\xBF", "\xE0\xA0\x80",
        "\xE2\x80\xA7", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x82\xAC",
        "\xED\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xEE\x80\x80",
        "\xEF\xB7\x8F", "\xEF\xB7\x90", "\xEF\xB7\xAF", "\xEF\xB7\xB0",
        "\xEF\xBB\xBF", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\xBF\xBE",
        "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
        "\xC1\xBF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xF5\x80\x80\x80",
        "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC3\xC3",
        "\xE2\x82\x41", "\xFE", "\xFF"};
    for (const char* w : wide) {
      const std::string c = w;
      for (const std::string& text :
           {"a" + c + "b", "a" + c, "ab" + c + c + "cd", "a:" + c + "b",
            "a" + c + "#b", "a " + c, "a" + c + " ", "abcdefgh" + c})
        v.push_back(text);
    }
    return v;
  }();
  return all;
}

// `text` in `format` as the scalar writers write it.
std::string Written(const std::string& text, YAML::StringFormat format) {
  YAML::ostream_wrapper out;
  switch (format) {
    case YAML::StringFormat::Plain:
      out.write(text);
      break;
    case YAML::StringFormat::SingleQuoted:
      EXPECT_TRUE(YAML::Utils::WriteSingleQuotedString(out, text));
      break;
    case YAML::StringFormat::DoubleQuoted:
    case YAML::StringFormat::Literal:
      EXPECT_TRUE(YAML::Utils::WriteDoubleQuotedString(out, text, false));
      break;
  }
  return out.release();
}

// The text of a scalar in `style` as the writers judge it in `context`.
std::string Judged(const std::string& text, YAML::ScalarStyle::value style,
                   YAML::FlowType::value context) {
  const std::string form = YAML::Utils::WrittenForm(text);
  YAML::EMITTER_MANIP wanted = YAML::Auto;
  if (style == YAML::ScalarStyle::SingleQuoted) wanted = YAML::SingleQuoted;
  if (style == YAML::ScalarStyle::DoubleQuoted) wanted = YAML::DoubleQuoted;
  return Written(
      form, YAML::Utils::ComputeStringFormat(form, wanted, context, false));
}

TEST(KeptLayoutScalarForms, AgreeWithTheWritersJudgement) {
  const YAML::ScalarStyle::value styles[] = {YAML::ScalarStyle::Plain,
                                             YAML::ScalarStyle::SingleQuoted,
                                             YAML::ScalarStyle::DoubleQuoted};
  for (const std::string& text : Texts()) {
    for (const YAML::ScalarStyle::value style : styles) {
      SCOPED_TRACE(::testing::Message()
                   << "text \"" << text << "\", style " << style);
      // A value in block context, and an entry and a value in flow
      // context.
      YAML::Node block = YAML::Load("k: x\n");
      block["k"] = text;
      block["k"].SetForm({style});
      EXPECT_EQ(YAML::Dump(block),
                "k: " + Judged(text, style, YAML::FlowType::Block) + "\n");

      YAML::Node flow = YAML::Load("[x, {k: x}]\n");
      flow[0] = text;
      flow[0].SetForm({style});
      flow[1]["k"] = text;
      flow[1]["k"].SetForm({style});
      const std::string judged = Judged(text, style, YAML::FlowType::Flow);
      EXPECT_EQ(YAML::Dump(flow), "[" + judged + ", {k: " + judged + "}]\n");

      // Whatever the form, the text reads back as it was written.
      const std::string form = YAML::Utils::WrittenForm(text);
      EXPECT_EQ(YAML::Load(YAML::Dump(block))["k"].Scalar(), form);
      const YAML::Node again = YAML::Load(YAML::Dump(flow));
      EXPECT_EQ(again[0].Scalar(), form);
      EXPECT_EQ(again[1]["k"].Scalar(), form);
    }
  }
}

// A literal or folded scalar stays a block exactly where a block can carry
// its text: characters that are not printable, break a line or stand raw
// only in quotes, and malformed bytes, send it to double quotes.
TEST(KeptLayoutScalarForms, BlocksCarryExactlyTheTextsTheyCan) {
  struct BlockCase {
    const char* name;
    std::string text;
    bool block;
  };
  const BlockCase cases[] = {
      {"ASCII", "line one\nline two\n", true},
      {"tab", "a\tb\n", true},
      {"two-byte characters", "na\xC3\xAFve\n", true},
      {"no-break space", "a\xC2\xA0" "b\n", true},
      {"three-byte characters", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC\n", true},
      {"next to the line separators", "a\xE2\x80\xA7" "b\n", true},
      {"four-byte characters", "smile\xF0\x9F\x98\x80\n", true},
      {"last plane", "a\xF4\x8F\xBF\xBD\n", true},
      {"replacement character as written", "a\xEF\xBF\xBD\n", true},
      {"C1 control", "a\xC2\x80" "b\n", false},
      {"next line", "a\xC2\x85" "b\n", false},
      {"line separator", "a\xE2\x80\xA8" "b\n", false},
      {"paragraph separator", "a\xE2\x80\xA9" "b\n", false},
      {"byte order mark", "a\xEF\xBB\xBF" "b\n", false},
      {"noncharacter U+FFFE", "a\xEF\xBF\xBE\n", false},
      {"noncharacter U+FDD0", "a\xEF\xB7\x90\n", true},
      {"noncharacter U+1FFFF", "a\xF0\x9F\xBF\xBF\n", true},
      {"surrogate", "a\xED\xA0\x80\n", false},
      {"overlong", "a\xC0\xAF\n", false},
      {"cut short", "a\xE6\x97\n", false},
      {"no lead", "a\x80\n", false},
      {"byte FF", "a\xFF\n", false},
      {"carriage return", "a\rb\n", false},
      {"control", "a\x01" "b\n", false},
      {"delete", "a\x7F" "b\n", false},
      {"line feeds only", "\n\n", false},
  };
  // Each text also among ASCII before and after it, so that the character
  // each case is about stands at every place of the words and blocks of
  // bytes that the quick test reads at a time.
  std::vector<BlockCase> all;
  for (const BlockCase& c : cases) {
    all.push_back(c);
    if (c.text.find_first_not_of('\n') == std::string::npos) continue;
    const std::string inner = c.text.substr(0, c.text.size() - 1);
    for (std::size_t pad = 1; pad <= 17; ++pad)
      all.push_back({c.name,
                     std::string(pad, 'x') + inner + std::string(20, 'y') + "\n",
                     c.block});
  }
  for (const BlockCase& c : all) {
    for (const YAML::ScalarStyle::value style :
         {YAML::ScalarStyle::Literal, YAML::ScalarStyle::Folded}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", style " << style
                                        << ", text of " << c.text.size());
      YAML::Node node = YAML::Load("k: |\n  x\n");
      node["k"] = c.text;
      node["k"].SetForm({style});
      const std::string text = YAML::Dump(node);
      const char indicator =
          style == YAML::ScalarStyle::Literal ? '|' : '>';
      EXPECT_EQ(text.size() > 3 && text[3] == indicator, c.block) << text;
      EXPECT_EQ(YAML::Load(text)["k"].Scalar(),
                YAML::Utils::WrittenForm(c.text))
          << text;
    }
  }
}

}  // namespace
