// SPDX-License-Identifier: MIT
// Dumped graphs read back as the same data: texts that were quoted keep
// quotes where they would read otherwise without them, and each case is
// loaded back and compared with its scalar types.
#include <gtest/gtest.h>

#include <string>

#include "support/core_schema.h"
#include "support/event_log.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"

namespace {

std::string TypedReplay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  treeloom_test::CoreTypedEvents typed(log);
  YAML::NodeEvents events(node);
  events.Emit(typed);
  return log.Text();
}

struct DumpCase {
  const char* name;
  std::string input;
  std::string dumped;
};

// Loads each input, checks its dump byte for byte, and loads the dump back:
// the same graph with the same types, and the same text once dumped again.
void CheckDumps(const DumpCase* begin, const DumpCase* end) {
  for (const DumpCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    const YAML::Node original = YAML::Load(c->input);
    const std::string text =
        YAML::Dump(original, YAML::DumpLayout::Normalised);
    EXPECT_EQ(text, c->dumped);
    const YAML::Node again = YAML::Load(text);
    EXPECT_EQ(TypedReplay(again), TypedReplay(original));
    EXPECT_EQ(YAML::Dump(again, YAML::DumpLayout::Normalised), text);
    // In the layout it was loaded in, the text keeps its types as well.
    const std::string kept = YAML::Dump(original);
    const YAML::Node keptAgain = YAML::Load(kept);
    EXPECT_EQ(TypedReplay(keptAgain), TypedReplay(original)) << kept;
    EXPECT_EQ(YAML::Dump(keptAgain), kept);
  }
}

template <std::size_t N>
void CheckDumps(const DumpCase (&cases)[N]) {
  CheckDumps(cases, cases + N);
}

TEST(DumpFidelity, QuotedTextsThatWouldReadAsOtherTypesStayQuoted) {
  const DumpCase cases[] = {
      {"core integer", "zip: \"01234\"", "zip: '01234'"},
      {"core float", "version: \"1.10\"", "version: '1.10'"},
      {"core boolean", "enabled: 'true'", "enabled: 'true'"},
      {"capitalised boolean", "- \"False\"\n- \"TRUE\"",
       "- 'False'\n- 'TRUE'"},
      {"older booleans in any case",
       "[\"yes\", \"No\", \"ON\", \"off\", \"y\", \"N\", \"yEs\"]",
       "['yes', 'No', 'ON', 'off', 'y', 'N', 'yEs']"},
      {"octal of either kind", "- \"0755\"\n- \"0o17\"", "- '0755'\n- '0o17'"},
      {"hexadecimal and binary", "- \"0x1F\"\n- \"0b101\"",
       "- '0x1F'\n- '0b101'"},
      {"signed numbers and exponents",
       "[\"+12\", \"-1.5e3\", \"1e9\", \".5\", \"7.\"]",
       "['+12', '-1.5e3', '1e9', '.5', '7.']"},
      {"infinities and not-a-number",
       "[\".inf\", \"-.INF\", \"+.Inf\", \".NaN\"]",
       "['.inf', '-.INF', '+.Inf', '.NaN']"},
      {"underscores and sexagesimal", "- \"1_000\"\n- \"12:30\"",
       "- '1_000'\n- '12:30'"},
      {"merge key", "\"<<\": x", "'<<': x"},
      // The texts of null are double-quoted whichever way they came.
      {"nulls", "a: \"\"\nb: 'null'\nc: '~'\nd: \"nULL\"",
       "a: \"\"\nb: \"null\"\nc: \"~\"\nd: 'nULL'"},
      {"a text quoted for other reasons keeps its quotes",
       "[\"...\", '- 1', \"1: 2\", \"-\"]",
       "[\"...\", \"- 1\", \"1: 2\", \"-\"]"},
      {"a key", "\"12\": x\n'true': y", "'12': x\n'true': y"},
      {"the non-specific tag", "- ! 12\n- ! yes", "- '12'\n- 'yes'"},
      {"a block scalar", "- |-\n  12\n- >-\n  no", "- '12'\n- 'no'"},
      {"texts that read as strings stay plain",
       "[\"hello\", \"1.2a\", \"yes please\", \"0x\", \"1e\", \"nulls\", "
       "\"Trueish\", \"+\"]",
       "[hello, 1.2a, yes please, 0x, 1e, nulls, Trueish, +]"},
      {"plain scalars stay plain", "a: 12\nb: yes\nc: 1.10\nd: true",
       "a: 12\nb: yes\nc: 1.10\nd: true"},
      {"a text that needs double quotes anyway", "- \"12\\t\"\n- \"\\n\"",
       "- \"12\\t\"\n- \"\\n\""},
  };
  CheckDumps(cases);
}

// Nodes built in code carry no tag: their texts are written as they are,
// as a program writing YAML expects.
TEST(DumpFidelity, TextsBuiltInCodeAreWrittenAsBefore) {
  YAML::Node seq;
  seq.push_back("12");
  seq.push_back("true");
  seq.push_back("null");
  EXPECT_EQ(YAML::Dump(seq), "- 12\n- true\n- \"null\"");
}

// Quotes are asked for only where the emitter would choose the plain form
// itself: a format set by the caller is kept.
TEST(DumpFidelity, TheCallersStringFormatIsKept) {
  const YAML::Node node = YAML::Load("[\"12\", 'x']");
  YAML::Emitter out;
  out.SetStringFormat(YAML::DoubleQuoted);
  out << node;
  EXPECT_STREQ(out.c_str(), "[\"12\", \"x\"]");
}

TEST(DumpFidelity, TagsAreWrittenInTheirShortestForm) {
  const DumpCase cases[] = {
      {"core tags", "- !!str 5\n- !!int '12'\n- !!map {a: 1}\n- !!seq [x]",
       "- !!str 5\n- !!int 12\n- !!map {a: 1}\n- !!seq [x]"},
      {"local tag", "!local x", "!local x"},
      {"local tag on a collection", "!point\nx: 1", "!point\nx: 1"},
      {"verbatim tags with a short form", "- !<tag:yaml.org,2002:str> a\n- !<!foo> b",
       "- !!str a\n- !foo b"},
      {"escapes in a suffix are kept", "!a%20b x", "!a%20b x"},
      {"a tag under a declared handle",
       "%TAG !e! tag:example.com,2000:app/\n--- !e!foo x",
       "!<tag:example.com,2000:app/foo> x"},
      {"the primary handle given a prefix",
       "%TAG ! tag:example.com,2000:\n--- !foo x",
       "!<tag:example.com,2000:foo> x"},
      {"a core tag without a suffix", "!<tag:yaml.org,2002:> x",
       "!<tag:yaml.org,2002:> x"},
      {"a core tag whose suffix no shorthand can carry",
       "!<tag:yaml.org,2002:a,b> x", "!<tag:yaml.org,2002:a,b> x"},
      {"a URI tag", "!<tag:example.com,2000:x> y", "!<tag:example.com,2000:x> y"},
      {"a verbatim local tag with an escape a shorthand would decode",
       "!<!%6F> \"\"", "!<!%6F> \"\""},
  };
  CheckDumps(cases);
}

// A tag set through the API may hold anything; the bytes that no form of a
// tag can carry are percent-encoded, and the text reads back with the tag
// as encoded.
TEST(DumpFidelity, TagsNoFormCanCarryArePercentEncoded) {
  struct Case {
    const char* name;
    std::string tag;
    std::string dumped;
    std::string readBack;
  };
  const Case cases[] = {
      {"blanks", "a tag", "!<a%20tag> x", "a%20tag"},
      {"a bracket", "a>b", "!<a%3Eb> x", "a%3Eb"},
      {"a lone percent sign", "100%", "!<100%25> x", "100%25"},
      {"a valid escape is kept", "a%41", "!<a%41> x", "a%41"},
      // A reader turns the escape of a character a tag may hold as it is
      // back into that character in a shorthand, never in a verbatim tag;
      // the escape of one it may not hold stays an escape in both.
      {"an escape a shorthand would decode", "!a%41", "!<!a%41> x", "!a%41"},
      {"the same in a core tag", "tag:yaml.org,2002:%6F",
       "!<tag:yaml.org,2002:%6F> x", "tag:yaml.org,2002:%6F"},
      {"an escape a shorthand keeps", "!a%25", "!a%25 x", "!a%25"},
      // The encoded tag has a short form, which is used.
      {"non-ASCII", "!caf\xC3\xA9", "!caf%C3%A9 x", "!caf%C3%A9"},
      {"non-ASCII in a core tag", "tag:yaml.org,2002:\xC3\xA9",
       "!!%C3%A9 x", "tag:yaml.org,2002:%C3%A9"},
      {"malformed UTF-8 as U+FFFD", "!a\xFF", "!a%EF%BF%BD x",
       "!a%EF%BF%BD"},
      {"an overlong form as U+FFFD", "!a\xC0\xAF", "!a%EF%BF%BD x",
       "!a%EF%BF%BD"},
      {"a local tag with a second '!'", "!a!b", "!<!a!b> x", "!a!b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Node node("x");
    node.SetTag(c.tag);
    const std::string text = YAML::Dump(node);
    EXPECT_EQ(text, c.dumped);
    const YAML::Node again = YAML::Load(text);
    EXPECT_EQ(again.Tag(), c.readBack);
    EXPECT_EQ(YAML::Dump(again, YAML::DumpLayout::Normalised), text);
    // Loaded, it is written as read, with the final line break.
    EXPECT_EQ(YAML::Dump(again), text + "\n");
  }
}

}  // namespace

// Noncharacters are characters a text may hold: the reader takes them, so
// each writer must give them back, or a file loaded and dumped would come
// back holding other data (U+FFFD in their place).
TEST(DumpFidelity, NoncharactersReadBackAsThemselves) {
  const char* const inputs[] = {
      "k: a\xEF\xB7\x90" "b\n",             // U+FDD0, plain
      "k: \"a\\uFDEFb\"\n",                 // U+FDEF by escape
      "k: \"a\\uFFFEb\"\n",                 // U+FFFE, printable only quoted
      "k: 'a\xEF\xBF\xBF" "b'\n",           // U+FFFF, single-quoted
      "k: a\xF0\x9F\xBF\xBE\n",             // U+1FFFE, plain
      "k: |\n  a\xF4\x8F\xBF\xBF\n",        // U+10FFFF in a block
      "- \xEF\xB7\x90: x\n",                // a key
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const YAML::Node loaded = YAML::Load(input);
    const YAML::Node node = loaded.IsMap() ? loaded["k"] : loaded[0];
    const std::string text = loaded.IsMap()
                                 ? node.Scalar()
                                 : node.begin()->first.Scalar();
    // The kept layout, the emitter's own, and the text built in code.
    const std::string dumped = YAML::Dump(loaded);
    YAML::Emitter reformatted;
    reformatted << loaded;
    YAML::Emitter built;
    built << text;
    for (const std::string& out :
         {dumped, std::string(reformatted.c_str()), std::string(built.c_str())}) {
      SCOPED_TRACE(out);
      const YAML::Node back = YAML::Load(out);
      const std::string again =
          back.IsScalar() ? back.Scalar()
          : back.IsMap()  ? back["k"].Scalar()
                          : back[0].begin()->first.Scalar();
      EXPECT_EQ(again, text);
    }
  }
}
