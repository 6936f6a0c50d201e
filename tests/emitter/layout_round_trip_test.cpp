// SPDX-License-Identifier: MIT
// Loading and dumping keeps the text as its author wrote it: scalar styles
// and block headers, the indentation of block collections (sequences flush
// with their key or indented), anchor names, comments and blank lines. And
// an edit keeps what stands around the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/yaml_suite.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"
#include "treeloom/parser.h"

namespace {

namespace fs = std::filesystem;

std::string Replay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  YAML::NodeEvents events(node);
  events.Emit(log);
  return log.Text();
}

// The dump is `expected`; it reads back as the same graph as the input,
// and dumps the same again.
void ExpectDump(const std::string& input, const std::string& expected) {
  const YAML::Node loaded = YAML::Load(input);
  const std::string text = YAML::Dump(loaded);
  EXPECT_EQ(text, expected);
  const YAML::Node again = YAML::Load(text);
  EXPECT_EQ(Replay(again), Replay(loaded)) << text;
  EXPECT_EQ(YAML::Dump(again), text);
}

std::string ReplayAll(const std::vector<YAML::Node>& documents) {
  std::string text;
  for (const YAML::Node& document : documents) text += Replay(document);
  return text;
}

// The same for a stream of documents.
void ExpectDumpAll(const std::string& input, const std::string& expected) {
  const std::vector<YAML::Node> loaded = YAML::LoadAll(input);
  const std::string text = YAML::DumpAll(loaded);
  EXPECT_EQ(text, expected);
  const std::vector<YAML::Node> again = YAML::LoadAll(text);
  EXPECT_EQ(again.size(), loaded.size()) << text;
  EXPECT_EQ(ReplayAll(again), ReplayAll(loaded)) << text;
  EXPECT_EQ(YAML::DumpAll(again), text);
}

struct Case {
  const char* name;
  const char* text;
};

struct Fallback {
  const char* name;
  const char* text;
  const char* expected;
};

TEST(KeptLayout, ScalarStylesComeBackAsWritten) {
  const Case cases[] = {
      {"plain", "a: text with spaces\n"},
      {"single quotes", "a: 'single'\nb: 'it''s'\n"},
      {"double quotes", "a: \"double\"\nb: \"tab\\there\"\n"},
      {"quoted texts that plain would read otherwise",
       "zip: \"01234\"\non: 'yes'\nv: \"1.10\"\nn: 'null'\n"},
      {"literal, clip", "a: |\n  one\n  two\n"},
      {"literal, strip", "a: |-\n  one\nb: 1\n"},
      {"literal, keep", "a: |+\n  one\n\nb: 1\n"},
      {"literal with an indentation indicator", "a: |2\n    lead\n  next\n"},
      {"folded", "a: >\n  one line\n"},
      {"folded paragraphs", "a: >-\n  first\n\n  second\n"},
      {"folded lines broken where the author broke them",
       "a: >\n  a long text\n  wrapped by hand\n\n  and a paragraph\n  more\n"},
      {"folded with a more indented line", "a: >\n  text\n    code\n  more\n"},
      {"null spellings", "- ~\n- null\n- Null\n- NULL\n-\n"},
      {"empty values", "a:\nb:\n"},
      {"explicit non-specific tag", "a: ! 12\n"},
      {"short tags", "a: !!str 5\nb: !local x\n"},
      {"block scalar in a sequence", "- |\n  text\n- >-\n  folded\n"},
      {"flow collections", "a: [1, 'two', {k: \"v\"}]\nb: {}\nc: []\n"},
      {"anchors keep their names", "base: &base\n  k: v\nuse: *base\n"},
      {"merge keys", "a: &d {x: 1}\nb:\n  <<: *d\n  y: 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
}

TEST(KeptLayout, StylesThatCannotCarryTheTextFallBack) {
  YAML::Node node = YAML::Load("a: 'x'\nb: |\n  x\nc: plain\n");
  // A new value has no recorded style.
  node["a"] = "line\nbreak";
  EXPECT_EQ(node["a"].Form().style, YAML::ScalarStyle::Default);
  // Styles set in code are used where they can carry the text.
  node["b"].SetForm({YAML::ScalarStyle::SingleQuoted});
  node["c"].SetForm({YAML::ScalarStyle::Literal});
  EXPECT_EQ(YAML::Dump(node), "a: \"line\\nbreak\"\nb: \"x\\n\"\nc: |-\n  plain\n");

  YAML::Node blocks = YAML::Load("- |\n  x\n- >\n  y\n");
  blocks[0] = "\x01 control";  // no block can hold it
  blocks[1].SetForm({YAML::ScalarStyle::Folded, '+', 0});
  EXPECT_EQ(YAML::Dump(blocks), "- \"\\x01 control\"\n- >+\n  y\n");
}

TEST(KeptLayout, FormsAreReadAsLoaded) {
  const YAML::Node node =
      YAML::Load("a: plain\nb: 'q'\nc: \"d\"\nd: |2-\n   x\ne: >+\n  y\n\nf: ~\ng:\n");
  EXPECT_EQ(node["a"].Form().style, YAML::ScalarStyle::Plain);
  EXPECT_EQ(node["b"].Form().style, YAML::ScalarStyle::SingleQuoted);
  EXPECT_EQ(node["c"].Form().style, YAML::ScalarStyle::DoubleQuoted);
  EXPECT_EQ(node["d"].Form(),
            (YAML::ScalarForm{YAML::ScalarStyle::Literal, '-', 2}));
  EXPECT_EQ(node["e"].Form(),
            (YAML::ScalarForm{YAML::ScalarStyle::Folded, '+', 0}));
  EXPECT_EQ(node["f"].Form().style, YAML::ScalarStyle::Plain);
  EXPECT_EQ(node["g"].Form().style, YAML::ScalarStyle::Default);
  EXPECT_EQ(YAML::Node("x").Form().style, YAML::ScalarStyle::Default);
}

// The writer makes room for about the text the graph was read from; a
// graph that has lost most of it since takes no more memory for its text
// than one written from scratch.
TEST(KeptLayout, TextOfAGraphThatLostMostOfItsNodesKeepsNoSpareRoom) {
  std::string input;
  for (int i = 0; i < 2000; ++i)
    input += "key" + std::to_string(i) + ": value " + std::to_string(i) + "\n";
  YAML::Node node = YAML::Load(input);
  EXPECT_EQ(YAML::Dump(node), input);
  for (int i = 1; i < 1999; ++i) node.remove("key" + std::to_string(i));
  const std::string text = YAML::Dump(node);
  EXPECT_EQ(text, "key0: value 0\nkey1999: value 1999\n");
  EXPECT_LT(text.capacity(), 2 * text.size() + 8192);
}

TEST(KeptLayout, ScalarsOverSeveralLinesKeepTheirLines) {
  const Case cases[] = {
      {"plain in a map", "key: word word\n  word word\n  end\n"},
      {"plain with an empty line", "key: first\n  second\n\n\n  third\n"},
      {"plain at the top level", "a\nb\nc\n\ne\n"},
      {"plain in a sequence", "- one two\n  three\n- x\n"},
      {"plain in a map in a sequence", "- k: one\n    two\n  j: x\n"},
      {"plain after an explicit key", "? - k\n: one\n  two\n"},
      {"in a flow collection as an explicit key", "? [a\n  b]\n: c\n"},
      {"plain with properties", "a: !!str &x one\n  two\nb: *x\n"},
      {"plain with properties in a sequence", "- !!str one\n    two\n- x\n"},
      {"plain in flow collections", "k: [one two\n  three, {a: b\n  c}]\n"},
      {"top-level flow", "[a\nb, c]\n"},
      {"single-quoted", "k: 'it''s a\n  long text\n\n  para'\n"},
      {"single-quoted at the top level", "'one\ntwo'\n"},
      {"single-quoted with quotes by the breaks and text outside ASCII",
       "k: 'na\xC3\xAFve ''a''\n  ''b'' \xCE\xB1\xCE\xB2\n  it''s'\n"},
      {"double-quoted", "k: \"first\n  second\n\n  third\"\n"},
      {"double-quoted with escapes kept as escapes",
       "k: \"a\\nb\\t\n  c\"\n"},
      {"double-quoted with an escaped line break",
       "k: \"one two\\\n  three\\\n  \\ four\"\n"},
      {"double-quoted blanks at the line ends",
       "k: \"one\\ \n  \\ two\"\n"},
      {"double-quoted tabs at the line ends and text outside ASCII",
       "k: \"\xC3\xA9t\xC3\xA9\\t\n  \\t\xE2\x82\xAC \\xa0\\\"\n  \\\\ end\"\n"},
      {"line comment after the last line", "k: one\n  two  # c\nj: x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
}

TEST(KeptLayout, LinesOnlyWhereTheyCanBeWritten) {
  const Fallback cases[] = {
      // An implicit key keeps to one line.
      {"key", "? long key\n  text\n: v\n", "long key text: v\n"},
      {"key in flow", "{? a\n  b : c}\n", "{a b: c}\n"},
      // Continuation lines go where the context needs them.
      {"indented as the map needs", "k: one\n      two\n", "k: one\n  two\n"},
      {"top level", "a\n  b\n", "a\nb\n"},
      {"top level after properties", "!!str\na\nb\n", "!!str a\n  b\n"},
      // A line that would start with an indicator stays joined.
      {"indicator", "k: a\n  - b\n", "k: a - b\n"},
      {"double-quoted blank lines after a break",
       "k: \"a \\\n  \n  b\"\n", "k: \"a\\ \n\n  b\"\n"},
      // A line that would read as a document marker stays joined.
      {"document marker", "\"a\n  --- b\nc\"\n", "\"a --- b\nc\"\n"},
  };
  for (const Fallback& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.expected);
  }
}

TEST(KeptLayout, EditedScalarsOverSeveralLines) {
  const std::string text = "a: one two\n  three\nb: 'x\n  y'\nc: \"p\n\n  q\"\n";
  {
    // A new value takes the writer's own choice.
    YAML::Node node = YAML::Load(text);
    node["a"] = "one two three four";
    node["c"] = "p\nq";
    EXPECT_EQ(YAML::Dump(node), "a: one two three four\nb: 'x\n  y'\nc: \"p\\nq\"\n");
  }
  {
    // Another style breaks at the same places where it can; the line
    // feed that was an empty line stays one.
    YAML::Node node = YAML::Load(text);
    node["a"].SetForm({YAML::ScalarStyle::DoubleQuoted});
    node["b"].SetForm({YAML::ScalarStyle::Plain});
    node["c"].SetForm({YAML::ScalarStyle::SingleQuoted});
    const std::string dumped = YAML::Dump(node);
    EXPECT_EQ(dumped, "a: \"one two\n  three\"\nb: ! x\n  y\nc: 'p\n\n  q'\n");
    EXPECT_EQ(YAML::Dump(YAML::Load(dumped)), dumped);
  }
  {
    // A text changed in place, its style kept, no longer matches where
    // the old one was broken.
    YAML::Node node = YAML::Load(text);
    YAML::Node a = node["a"];
    a = "one two thre";
    a.SetForm({YAML::ScalarStyle::Plain});
    EXPECT_EQ(YAML::Dump(node), "a: one two thre\nb: 'x\n  y'\nc: \"p\n\n  q\"\n");

    YAML::Node folded = YAML::Load("f: >\n  one two\n  three\n");
    YAML::Node f = folded["f"];
    f = "one two three four\n";
    f.SetForm({YAML::ScalarStyle::Folded});
    EXPECT_EQ(YAML::Dump(folded), "f: >\n  one two three four\n");
  }
}

TEST(KeptLayout, PropertiesKeepTheirOrder) {
  const Case cases[] = {
      {"scalars", "- &a !!str a\n- !!int &c 4\n- &d d\n- *a\n"},
      {"collections", "a: &m !!map\n  k: v\nb: !!seq &s\n- x\nc: *m\n"},
      {"flow", "[&a !!str x, !!str &b y, {&c !!str k: &d !!int 1}]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
}

TEST(KeptLayout, CollectionsKeepTheirIndentation) {
  const Case cases[] = {
      {"indented sequence under a key", "a:\n  - x\n  - y\n"},
      {"flush sequence under a key", "a:\n- x\n- y\n"},
      {"both in one file", "a:\n- x\nb:\n    - y\n"},
      {"four-space maps", "a:\n    b:\n        c: 1\n"},
      {"mixed widths", "a:\n  b: 1\nc:\n   d: 2\n"},
      {"maps in sequences", "- name: a\n  value: 1\n-   name: b\n    value: 2\n"},
      {"sequences in sequences", "- - a\n  - b\n- - c\n"},
      {"long keys", "? - a\n  - b\n: value\n? |\n  block key\n: v\n"},
      {"properties on block collections",
       "a: !!map &m\n  k: v\nb: !!seq\n- x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
}

TEST(KeptLayout, CommentsAndBlankLinesStayInPlace) {
  const Case cases[] = {
      {"document head", "# head\n# more\n\na: 1\n"},
      {"before a key", "a: 1\n# about b\nb: 2\n"},
      {"after a value", "a: 1  # one\nb: 2 # two\n"},
      {"aligned line comments", "a: 1      # one\nlonger: 2 # two\n"},
      {"after a key with a block value", "a:  # the map\n  b: 1\n"},
      {"after a block scalar header", "a: |  # text\n  x\n"},
      {"on an empty value", "a: # nothing\nb:\n"},
      {"at the end of a nested map", "a:\n  b: 1\n  # end of a\nc: 2\n"},
      {"at the end of the document", "a: 1\n# the end\n"},
      {"before and after sequence entries",
       "- x  # first\n# second\n- y\n  # end of list\n"},
      {"in a flush sequence", "a:\n# first\n- x\n- y  # last\n"},
      {"before a compact map in a sequence",
       "- name: a\n# about b\n- name: b\n  # about value\n  value: 1\n"},
      {"blank lines between entries", "a: 1\n\nb: 2\n\n\nc: 3\n"},
      {"blank line after a nested map", "a:\n  b: 1\n\nc: 2\n"},
      {"blank line after a block scalar", "a: |\n  x\n\nb: 1\n"},
      {"blank line at the end", "a: 1\n\n"},
      {"scalar document with comments", "# head\ntext  # line\n# tail\n"},
      {"comment without a blank after #", "#tight\na: 1 #tight too\n"},
      {"blank line before a scalar document", "\ntext\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
  // A block scalar's header on the line after its key goes back to the
  // key's line, and the comment on it with it: after the text it would
  // be read as part of it.
  ExpectDump("a:\n  !t\n  >1 # c\n x\nb: 1\n", "a: !t >1 # c\n x\nb: 1\n");
}

TEST(KeptLayout, DocumentMarkersAndDirectivesComeBack) {
  const Case cases[] = {
      {"start marker", "---\na: 1\n"},
      {"comment on the marker's line", "---   # the manifest\na: 1\n"},
      {"comments before and after the marker",
       "# before the marker\n\n---\n# after it\na: 1\n"},
      {"properties on the marker's line", "--- !!map &root\na: 1\n"},
      {"properties and a comment there", "--- !!seq # list\n- a\n"},
      {"properties on a line of their own", "---\n!!map\na: 1\n"},
      {"scalar on the marker's line", "--- text  # note\n"},
      {"block scalar on the marker's line", "--- |\n  literal\n"},
      {"flow collection on the marker's line", "--- [1, 2]\n"},
      {"empty document", "---\n"},
      {"empty document with comments", "---\n# nothing here\n"},
      {"end marker", "a: 1\n...\n"},
      {"both markers around an empty document", "---\n...\n"},
      {"comments before and after the end marker",
       "---\na: 1\n# last\n...\n\n# after the end\n  # indented\n"},
      {"version directive", "%YAML 1.2\n---\na: 1\n...\n"},
      {"directives with comments among them",
       "# head\n%YAML 1.2   # version\n\n%TAG !e! tag:example.com,2000:\n"
       "--- !e!root\na: !e!x 1\n"},
      {"a directive of another name", "%FOO bar baz\n---\na: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
    ExpectDumpAll(c.text, c.text);
  }
}

TEST(KeptLayout, StreamsKeepTheirDocumentsApart) {
  const Case cases[] = {
      {"separators", "a: 1\n---\nb: 2\n--- c\n"},
      {"comments before a separator",
       "a:\n  b: 1\n  # end of a\n# about the next one\n\n---\nc: 2\n"},
      {"comments between end and start markers",
       "a: 1\n...\n# between\n---\nb: 2\n...\n# trailing\n"},
      {"a document after an end marker needs no start", "a: 1\n...\nb: 2\n"},
      {"directives for each document",
       "%YAML 1.2\n---\na: 1\n...\n%YAML 1.2\n---\nb: 2\n"},
      {"empty documents", "---\n---\na: 1\n---\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDumpAll(c.text, c.text);
  }

  // Documents put together in code get what the stream needs.
  std::vector<YAML::Node> documents = YAML::LoadAll("a: 1\n");
  documents.push_back(YAML::Load("%YAML 1.2\n---\nb: 2\n"));
  documents.push_back(YAML::Load("c: 3\n"));
  YAML::Node built;
  built["d"] = 4;
  documents.push_back(built);
  ExpectDumpAll(YAML::DumpAll(documents),
                "a: 1\n...\n%YAML 1.2\n---\nb: 2\n---\nc: 3\n---\nd: 4\n");
  EXPECT_EQ(YAML::DumpAll(documents, YAML::DumpLayout::Normalised),
            "a: 1\n---\nb: 2\n---\nc: 3\n---\nd: 4\n");
}

TEST(KeptLayout, TagsAgreeWithTheDirectivesKept) {
  // Each text comes back as it was: a tag under a declared handle goes
  // back under it, and a tag that "!" or "!!" would carry in their usual
  // meaning is written verbatim where a directive redefined them.
  const Case cases[] = {
      {"primary handle redefined",
       "%TAG ! tag:example.com,2000:\n---\na: !foo 1\nb: !<!local> 2\n"},
      {"secondary handle redefined",
       "%TAG !! tag:example.com,2000:\n---\na: !!int 1\n"
       "b: !<tag:yaml.org,2002:str> 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
  const std::string prefixes =
      "%TAG !a! tag:example.com,2000:\n%TAG !b! tag:example.com,2000:app/\n"
      "---\n";
  // The longest prefix that leaves a suffix wins.
  ExpectDump(prefixes + "- !a!x 1\n- !a!app/y 2\n- !<tag:example.com,2000:app/> 3\n",
             prefixes + "- !a!x 1\n- !b!y 2\n- !a!app/ 3\n");

  // Tags set in code are written through the same directives.
  YAML::Node node = YAML::Load(
      "%TAG !! tag:example.com,2000:\n%TAG !e! tag:example.com,2000:app/\n"
      "---\na: 1\n");
  node["b"] = "x";
  node["b"].SetTag("tag:yaml.org,2002:str");
  node["c"] = "y";
  node["c"].SetTag("tag:example.com,2000:app/new");
  node["d"] = "z";
  node["d"].SetTag("!local");
  const std::string text = YAML::Dump(node);
  EXPECT_EQ(text,
            "%TAG !! tag:example.com,2000:\n%TAG !e! tag:example.com,2000:app/\n"
            "---\na: 1\nb: !<tag:yaml.org,2002:str> x\nc: !e!new y\nd: !local z\n");
  const YAML::Node again = YAML::Load(text);
  EXPECT_EQ(again["b"].Tag(), "tag:yaml.org,2002:str");
  EXPECT_EQ(again["c"].Tag(), "tag:example.com,2000:app/new");
  EXPECT_EQ(again["d"].Tag(), "!local");
  EXPECT_EQ(Replay(again), Replay(node));
}

TEST(KeptLayout, MarkersSurviveEditsAndStayOutOfOtherLayouts) {
  YAML::Node node = YAML::Load("--- # config\na: 1\n...\n# done\n");
  node["b"] = 2;
  node.SetComments(YAML::NodeComments());
  EXPECT_EQ(YAML::Dump(node), "--- # config\na: 1\nb: 2\n...\n# done\n");
  EXPECT_EQ(YAML::Dump(YAML::Clone(node)), YAML::Dump(node));
  // A part of the document has no markers of its own; the normalised
  // layout writes none.
  const YAML::Node part = YAML::Load("%YAML 1.2\n---\na:\n  b: 1\n...\n")["a"];
  EXPECT_EQ(YAML::Dump(part), "b: 1");
  EXPECT_EQ(YAML::Dump(node, YAML::DumpLayout::Normalised), "a: 1\nb: 2");
}

TEST(KeptLayout, FlowCollectionsKeepTheirLinesAndComments) {
  const Case cases[] = {
      {"comment after an entry", "a: [1, # one\n  2]\n"},
      {"entries on lines of their own, with a trailing comma",
       "args: [\n  --config=/etc/x,\n  --verbose,  # chatty\n]\nb: 1\n"},
      {"continuation lines aligned", "env: {a: 1,\n      b: 2} # after\n"},
      {"comments after the opening bracket, before entries and at the end",
       "l: [ # open\n  # first\n  a,\n\n  b\n  # end\n]\n"},
      {"a value on the line after its key", "{a:\n  1, # one\n b: 2}\n"},
      {"in a block sequence", "- [x, # c\n   y]\n- {k:\n    v}\n"},
      {"nested", "[[1,\n  2], # nested\n 3]\n"},
      {"closing brace alone after a trailing comma", "k: {a: 1, b: 2,\n}\n"},
      {"pretty-printed JSON",
       "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ],\n  \"c\": {\n"
       "    \"d\": [],\n    \"e\": {}\n  }\n}\n"},
      {"a comment after the document's flow collection", "[1, 2]\n# tail\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDump(c.text, c.text);
  }
  // A key must stay on one line: its breaks and comments are not kept.
  ExpectDump("{[a,\n  b]: 1}\n", "{[a, b]: 1}\n");
  // A comment written where the author put none still ends its line.
  ExpectDump("a: [1, 2 # two\n  ]\n", "a: [1, 2 # two\n  ]\n");
}

TEST(KeptLayout, FlowEditsKeepTheLinesAroundThem) {
  YAML::Node node =
      YAML::Load("args: [\n  a,\n  b,  # second\n]\nl: [x, y]\ns: [\n  1,\n]\n");
  node["args"].push_back("c");  // one line per entry, as the others
  YAML::Node key = node["l"][0];
  YAML::NodeComments note;
  note.line = "note";
  key.SetComments(note);         // ends its line in a one-line list
  node["s"].SetStyle(YAML::EmitterStyle::Block);
  const std::string text = YAML::Dump(node);
  EXPECT_EQ(text,
            "args: [\n  a,\n  b,  # second\n  c,\n]\nl: [x, # note\n    y]\n"
            "s:\n  - 1\n");
  const YAML::Node again = YAML::Load(text);
  EXPECT_EQ(Replay(again), Replay(node));
  EXPECT_EQ(YAML::Dump(again), text);
  // A block collection made flow keeps no line breaks of its block lines.
  YAML::Node block = YAML::Load("a:\n    - 1\n    - 2\n");
  block["a"].SetStyle(YAML::EmitterStyle::Flow);
  EXPECT_EQ(YAML::Dump(block), "a: [1, 2]\n");
  // A clone keeps the comments, and reads back as the same graph.
  const std::string cloned = YAML::Dump(YAML::Clone(node));
  EXPECT_EQ(Replay(YAML::Load(cloned)), Replay(node)) << cloned;
}

TEST(KeptLayout, CommentsAreReadAndSetThroughNodes) {
  YAML::Node node = YAML::Load("# head\n\n# about a\na: 1  # one\nb:\n  c: 2\n  # end\n");
  YAML::NodeComments root = node.Comments();
  EXPECT_EQ(root.before, (std::vector<std::string>{"# head", "", "# about a"}));
  // A map entry's comments are its key's.
  YAML::Node keyA, keyB;
  for (const auto& pair : node) {
    if (pair.first.Scalar() == "a") keyA = pair.first;
    if (pair.first.Scalar() == "b") keyB = pair.first;
  }
  EXPECT_EQ(keyA.Comments().line, "# one");
  EXPECT_EQ(keyA.Comments().lineColumn, 6u);
  EXPECT_EQ(node["b"].Comments().end, (std::vector<std::string>{"# end"}));

  YAML::NodeComments set;
  set.before = {"plain words", "", "# kept as is"};
  set.line = "why";
  keyB.SetComments(set);
  EXPECT_EQ(keyB.Comments(), set);
  EXPECT_EQ(YAML::Dump(node),
            "# head\n\n# about a\na: 1  # one\n# plain words\n\n# kept as is\n"
            "b: # why\n  c: 2\n  # end\n");
}

TEST(KeptLayout, CommentTextNeverLeavesItsComment) {
  YAML::Node node = YAML::Load("a: 1\n");
  YAML::NodeComments c;
  c.before = {"note\rinjected: yes", "x\xC2\x85y: 1"};
  c.line = "tail\nz: 2";
  node.SetComments(c);
  const std::string text = YAML::Dump(node);
  EXPECT_EQ(text,
            "# note\n# injected: yes\n# x\n# y: 1\na: 1\n");
  const YAML::Node again = YAML::Load(text);
  EXPECT_EQ(again.size(), 1u);
  EXPECT_FALSE(again["injected"]);

  YAML::Node keyed = YAML::Load("a: 1\n");
  YAML::Node key;
  for (const auto& pair : keyed) key = pair.first;
  YAML::NodeComments line;
  line.line = "tail\nz: 2";
  key.SetComments(line);
  const std::string keyedText = YAML::Dump(keyed);
  EXPECT_EQ(keyedText, "a: 1 # tail\n# z: 2\n");
  EXPECT_EQ(YAML::Load(keyedText).size(), 1u);
}

// Comment texts set in code, long enough to be read a word at a time, with
// a line break of each kind at each place or none, outside ASCII or not:
// each line of the text stays a comment, before a node and on its line,
// and a text without a break is written as it is.
TEST(KeptLayout, EveryLineBreakInACommentIsFoundWhereverItStands) {
  const std::string breaks[] = {"", "\n", "\r", "\r\n", "\xC2\x85",
                                "\xE2\x80\xA8", "\xE2\x80\xA9"};
  const std::string bodies[] = {"abcdefghijklmnopqrst",
                                "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 12"};
  for (const std::string& body : bodies) {
    for (const std::string& brk : breaks) {
      for (std::size_t at = 0; at <= body.size(); ++at) {
        if (brk.empty() && at > 0) break;
        // Not inside a character of several bytes.
        if (at < body.size() && (body[at] & 0xC0) == 0x80) continue;
        const std::string comment = body.substr(0, at) + brk + body.substr(at);
        SCOPED_TRACE(::testing::Message() << "at " << at << " break "
                                          << brk.size());
        YAML::Node node = YAML::Load("a: 1\nb: 2\n");
        YAML::Node key;
        for (const auto& pair : node) {
          key = pair.first;
          break;
        }
        YAML::NodeComments c;
        c.before = {comment};
        c.line = comment;
        key.SetComments(c);
        const std::string text = YAML::Dump(node);
        if (brk.empty()) {
          EXPECT_EQ(text, "# " + body + "\na: 1 # " + body + "\nb: 2\n");
        }
        std::size_t lines = 0, comments = 0;
        for (std::size_t from = 0; from < text.size(); ++lines) {
          const std::size_t end = text.find('\n', from);
          const std::string line = text.substr(from, end - from);
          if (line.rfind("# ", 0) == 0 || line.rfind("a: 1 # ", 0) == 0)
            ++comments;
          from = end + 1;
        }
        // Each break starts a line of its own that is a comment.
        const std::size_t parts = brk.empty() ? 1 : 2;
        EXPECT_EQ(lines, 2 * parts + 1) << text;
        EXPECT_EQ(comments, 2 * parts) << text;
        const YAML::Node again = YAML::Load(text);
        EXPECT_EQ(again.size(), 2u);
        EXPECT_EQ(again["b"].as<int>(), 2);
      }
    }
  }
}

TEST(KeptLayout, EditsKeepTheCommentsAroundThem) {
  const std::string text =
      "# settings\n"
      "name: demo  # shown in the title\n"
      "\n"
      "# network\n"
      "port: 8080\n"
      "hosts:\n"
      "- alpha  # primary\n"
      "- beta\n"
      "limits:\n"
      "    cpu: 2  # cores\n"
      "    # memory in MiB\n"
      "    memory: 512\n";
  YAML::Node node = YAML::Load(text);
  node["port"] = 9090;                  // a value changed
  node["hosts"].push_back("gamma");     // an entry added to a flush list
  node["limits"]["disk"] = "10Gi";      // a key added to a 4-space map
  node["limits"].remove("cpu");         // an entry removed
  node["extra"]["nested"] = true;       // a new map takes the document's step
  node["list"].push_back(1);            // and a new list its sequence layout
  const std::string edited = YAML::Dump(node);
  EXPECT_EQ(edited,
            "# settings\n"
            "name: demo  # shown in the title\n"
            "\n"
            "# network\n"
            "port: 9090\n"
            "hosts:\n"
            "- alpha  # primary\n"
            "- beta\n"
            "- gamma\n"
            "limits:\n"
            "    # memory in MiB\n"
            "    memory: 512\n"
            "    disk: 10Gi\n"
            "extra:\n"
            "    nested: true\n"
            "list:\n"
            "- 1\n");
  EXPECT_EQ(YAML::Dump(YAML::Load(edited)), edited);
}

// A collection made in code takes the indentation step and the sequence
// layout of the first collection that records each, which the writer looks
// for apart: a document may record one, both in either order, or neither.
TEST(KeptLayout, CollectionsMadeInCodeTakeTheFirstRecordedLayout) {
  const struct {
    const char* name;
    const char* text;
    const char* added;  // what the additions below are written as
  } cases[] = {
      {"a step and no sequence", "a:\n   b: 1\n",
       "list:\n   - 1\nm:\n   k: 1\n"},
      {"a flush sequence before a step", "s:\n- x\nm0:\n     k: 1\n",
       "list:\n- 1\nm:\n     k: 1\n"},
      {"a step before an indented sequence", "m0:\n    k: 1\ns:\n  - x\n",
       "list:\n    - 1\nm:\n    k: 1\n"},
      {"a sequence and no step", "s:\n- x\n", "list:\n- 1\nm:\n  k: 1\n"},
      {"neither", "a: 1\n", "list:\n  - 1\nm:\n  k: 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Node node = YAML::Load(c.text);
    node["list"].push_back(1);
    node["m"]["k"] = 1;
    EXPECT_EQ(YAML::Dump(node), std::string(c.text) + c.added);
  }
}

TEST(KeptLayout, NormalisedLayoutAndGraphsBuiltInCode) {
  const YAML::Node loaded = YAML::Load("# c\na:   'x'\nb:\n- 1\n");
  EXPECT_EQ(YAML::Dump(loaded, YAML::DumpLayout::Normalised),
            "a: x\nb:\n  - 1");
  YAML::Emitter out;
  out << loaded;
  EXPECT_EQ(std::string(out.c_str()), "a: x\nb:\n  - 1");

  YAML::Node built;
  built["k"] = "v";
  built["list"].push_back("two words");
  EXPECT_EQ(YAML::Dump(built), "k: v\nlist:\n  - two words");
  EXPECT_EQ(YAML::Dump(built), YAML::Dump(built, YAML::DumpLayout::Normalised));
}

// A text nested deeper than the kept layout goes takes the emitter's
// layout, whether or not the graph shares a node (which decides how the
// depth is found); up to that depth the layout is kept.
TEST(KeptLayout, TooDeepForTheKeptLayoutTakesTheEmittersLayout) {
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  auto block = [&](std::size_t depth) { return repeat("- ", depth) + "x\n"; };
  auto shared = [&](std::size_t depth) {
    return "a: &r v\nb: " + repeat("[", depth) + "*r" + repeat("]", depth) +
           "\n";
  };
  const struct {
    std::string text;
    bool kept;
  } cases[] = {
      {block(256), true},
      {block(257), false},
      {shared(255), true},
      {shared(256), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + " " + std::to_string(c.text.size()));
    const YAML::Node loaded = YAML::Load(c.text);
    const std::string text = YAML::Dump(loaded);
    if (c.kept)
      EXPECT_EQ(text, c.text);
    else
      EXPECT_EQ(text, YAML::Dump(loaded, YAML::DumpLayout::Normalised));
    EXPECT_EQ(Replay(YAML::Load(text)), Replay(loaded));
  }
}

TEST(KeptLayout, ClonesKeepTheLayout) {
  const std::string text =
      "# c\na: |\n  x\nb:\n- 'y'  # z\nc: &n !!str one\n  two\n";
  const YAML::Node copy = YAML::Clone(YAML::Load(text));
  EXPECT_EQ(YAML::Dump(copy), text);
}

// Enough scalars over several lines to fill many blocks of nodes, in
// every style that keeps its breaks; a clone keeps each its own, and an
// edit of one changes no other, in the clone or in the original.
TEST(KeptLayout, ManyScalarsOverSeveralLinesKeepEachItsLines) {
  std::string text;
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0: text += "p" + n + ": plain " + n + "\n  goes on\n"; break;
      case 1: text += "q" + n + ": 'single " + n + "\n\n  quoted'\n"; break;
      case 2: text += "d" + n + ": \"double\\\n  " + n + " quoted\"\n"; break;
      default: text += "f" + n + ": >\n  folded " + n + "\n  text\n"; break;
    }
  }
  const YAML::Node loaded = YAML::Load(text);
  EXPECT_EQ(YAML::Dump(loaded), text);

  YAML::Node copy = YAML::Clone(loaded);
  EXPECT_EQ(YAML::Dump(copy), text);
  copy["p1000"] = "plain 1000 went on";
  copy["d1002"] = "double1002 quoted again";
  // Another style for the same text breaks it at the same places.
  copy["q1001"].SetForm({YAML::ScalarStyle::DoubleQuoted});
  std::string edited = text;
  const std::string plain = "p1000: plain 1000\n  goes on\n";
  edited.replace(edited.find(plain), plain.size(), "p1000: plain 1000 went on\n");
  const std::string dq = "d1002: \"double\\\n  1002 quoted\"\n";
  edited.replace(edited.find(dq), dq.size(), "d1002: double1002 quoted again\n");
  const std::string sq = "q1001: 'single 1001\n\n  quoted'\n";
  edited.replace(edited.find(sq), sq.size(), "q1001: \"single 1001\n\n  quoted\"\n");
  EXPECT_EQ(YAML::Dump(copy), edited);
  EXPECT_EQ(YAML::Dump(loaded), text);
}

// Handlers that override none of the new calls receive what they always
// did; one that asks for comments gets them in the order of the text.
class RemarkLog : public treeloom_test::EventLog {
 public:
  bool WantsComments() const override { return true; }
  void OnDirective(const YAML::Mark& mark, const std::string& name,
                   const std::vector<std::string>& arguments) override {
    std::string line = "%" + std::to_string(mark.line) + " " + name;
    for (const std::string& argument : arguments) line += " " + argument;
    lines.push_back(line);
  }
  void OnDocumentStartMarker(const YAML::Mark& mark) override {
    lines.push_back("--- " + std::to_string(mark.line));
  }
  void OnDocumentEndMarker(const YAML::Mark& mark) override {
    lines.push_back("... " + std::to_string(mark.line));
  }
  void OnFlowEnd(const YAML::Mark& mark, bool trailingComma) override {
    lines.push_back("] " + std::to_string(mark.line) +
                    (trailingComma ? " after ," : ""));
  }
  void OnComment(const YAML::Mark& mark, const std::string& text,
                 bool ownLine) override {
    lines.push_back((ownLine ? "#own " : "#end ") + std::to_string(mark.line) +
                    " " + text);
  }
  void OnBlankLine(const YAML::Mark& mark) override {
    lines.push_back("#blank " + std::to_string(mark.line));
  }
};

TEST(KeptLayout, EventsCarryCommentsToHandlersThatAsk) {
  const std::string text = "# head\na: 1  # one\n\n- x\n";
  const std::string doc = "# head\na: 1  # one\n\nb: [x]\n# tail\n";
  {
    treeloom_test::EventLog plain;
    YAML::Parser parser;
    std::istringstream in(doc);
    parser.Load(in);
    while (parser.HandleNextDocument(plain)) {
    }
    EXPECT_EQ(plain.Text(),
              "+DOC\n+MAP\n=VAL :a\n=VAL :1\n=VAL :b\n+SEQ\n=VAL :x\n-SEQ\n"
              "-MAP\n-DOC\n");
  }
  RemarkLog log;
  std::istringstream in(doc);
  YAML::Parser parser(in);
  while (parser.HandleNextDocument(log)) {
  }
  EXPECT_EQ(log.Text(),
            "+DOC\n#own 0 # head\n+MAP\n=VAL :a\n=VAL :1\n#end 1 # one\n"
            "#blank 2\n=VAL :b\n+SEQ\n=VAL :x\n-SEQ\n-MAP\n#own 4 # tail\n"
            "-DOC\n");
  (void)text;
}

TEST(KeptLayout, EventsTellWhereFlowCollectionsEndAcrossLines) {
  RemarkLog log;
  std::istringstream in("a: [1, # one\n  {b: 2},\n]\nc: [3]\n");
  YAML::Parser parser(in);
  while (parser.HandleNextDocument(log)) {
  }
  EXPECT_EQ(log.Text(),
            "+DOC\n+MAP\n=VAL :a\n+SEQ\n=VAL :1\n#end 0 # one\n+MAP\n=VAL :b\n"
            "=VAL :2\n-MAP\n] 2 after ,\n-SEQ\n=VAL :c\n+SEQ\n=VAL :3\n-SEQ\n"
            "-MAP\n-DOC\n");
}

TEST(KeptLayout, EventsCarryDirectivesAndMarkersToHandlersThatAsk) {
  const std::string stream =
      "# head\n%TAG !e! tag:e,2000:\n--- # one\na\n# end of one\n...\n"
      "# between\n---\nb\n# tail\n---\nc\n...\n# after\n";
  {
    treeloom_test::EventLog plain;
    std::istringstream in(stream);
    YAML::Parser parser(in);
    while (parser.HandleNextDocument(plain)) {
    }
    EXPECT_EQ(plain.Text(),
              "+DOC\n=VAL :a\n-DOC\n+DOC\n=VAL :b\n-DOC\n+DOC\n=VAL :c\n"
              "-DOC\n");
  }
  RemarkLog log;
  std::istringstream in(stream);
  YAML::Parser parser(in);
  while (parser.HandleNextDocument(log)) {
  }
  EXPECT_EQ(log.Text(),
            "+DOC\n#own 0 # head\n%1 TAG !e! tag:e,2000:\n--- 2\n"
            "#end 2 # one\n=VAL :a\n#own 4 # end of one\n... 5\n-DOC\n"
            "+DOC\n#own 6 # between\n--- 7\n=VAL :b\n-DOC\n"
            "+DOC\n#own 9 # tail\n--- 10\n=VAL :c\n... 12\n#own 13 # after\n"
            "-DOC\n");
}

// Files in the shapes configurations take: each comes back byte for byte.
TEST(KeptLayout, FixtureFilesComeBackByteForByte) {
  const fs::path dir = fs::path(TREELOOM_TEST_SOURCE_DIR) / "emitter" /
                       "layout_fixtures";
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = treeloom_test::ReadFile(entry.path());
    ExpectDumpAll(text, text);
    ++files;
  }
  EXPECT_GE(files, 5u);
}

}  // namespace
