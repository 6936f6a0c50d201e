// SPDX-License-Identifier: MIT
// The stream parser: documents one call at a time, the %YAML and %TAG
// directives and the blocks they form, tag resolution, and the token
// printer.
#include "treeloom/parser.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "event_lines.h"
#include "support/expect_error.h"
#include "treeloom/directives.h"
#include "treeloom/exceptions.h"
#include "parser/tag.h"
#include "reader/token.h"

namespace {

using treeloom_test::ParseAll;
using treeloom_test::SplitLines;
using treeloom_test::ThrowsAt;
using Lines = std::vector<std::string>;
using TagMap = std::map<std::string, std::string>;

// The prefix that "!!" stands for while no %TAG directive redefines it, so "!!int" is expected as
// "tag:yaml.org,2002:int".
constexpr char CoreSchema[] = "tag:yaml.org,2002:";

// Delivers one document into `lines`; returns HandleNextDocument's result.
bool NextDocument(YAML::Parser& parser, Lines& lines) {
  // A new printer for every call keeps the events of one document apart from those of the one
  // before. `lines` is replaced, not appended to, and only after HandleNextDocument returns: when
  // that throws, the caller's `lines` stays as it was.
  std::ostringstream out;
  treeloom_tools::EventPrinter printer(out);
  const bool delivered = parser.HandleNextDocument(printer);
  lines = SplitLines(out.str());
  return delivered;
}

// Builds the mark an error is expected to carry. All three numbers count from 0, and `pos` runs
// from the start of the input with line breaks included: a directive after "# c\n" is at At(4, 1,
// 0).
YAML::Mark At(int pos, int line, int column) {
  YAML::Mark mark;
  mark.pos = pos;
  mark.line = line;
  mark.column = column;
  return mark;
}

// Without an input there are no directives either, so GetDirectives gives a null pointer that
// callers have to check for. Reading and printing are still allowed and simply find nothing.
TEST(Parser, DefaultConstructedHasNothing) {
  YAML::Parser parser;
  EXPECT_FALSE(parser);
  EXPECT_EQ(parser.GetDirectives(), nullptr);
  Lines lines;
  EXPECT_FALSE(NextDocument(parser, lines));
  EXPECT_TRUE(lines.empty());
  std::ostringstream tokens;
  parser.PrintTokens(tokens);
  EXPECT_EQ(tokens.str(), "");
}

TEST(Parser, InputWithoutTokensHasNoDocument) {
  // Comments, blanks and a lone UTF-8 byte order mark produce no token, and without a token there
  // is not even an empty document.
  for (const char* input : {"", "\n\n", "# only a comment\n", "   \t  ",
                            "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(input);
    std::istringstream in(input);
    YAML::Parser parser(in);
    EXPECT_FALSE(parser);
    Lines lines;
    EXPECT_FALSE(NextDocument(parser, lines));
    EXPECT_TRUE(lines.empty());
    // Asking again past the end gives the same answer and no exception, so a loop over documents
    // may call once too often.
    EXPECT_FALSE(NextDocument(parser, lines));
  }
}

TEST(Parser, DeliversOneDocumentPerCall) {
  struct Case {
    const char* input;
    std::vector<Lines> documents;
  };
  // Each inner list is what one call must deliver. A "---" opens a document even with nothing
  // after it, so "---\n---\n" gives two, each with one empty value. A "..." only closes one: "a:
  // 1\n...\n" stays a single document.
  const Case cases[] = {
      {"a", {{"+DOC", "=VAL :a", "-DOC"}}},
      {"--- a\n--- b\n...\n--- c",
       {{"+DOC", "=VAL :a", "-DOC"},
        {"+DOC", "=VAL :b", "-DOC"},
        {"+DOC", "=VAL :c", "-DOC"}}},
      {"---\n---\n", {{"+DOC", "=VAL :", "-DOC"}, {"+DOC", "=VAL :", "-DOC"}}},
      {"a: 1\n...\n", {{"+DOC", "+MAP", "=VAL :a", "=VAL :1", "-MAP", "-DOC"}}},
      {"%YAML 1.2\n--- [x]\n...\n%YAML 1.2\n--- y\n",
       {{"+DOC", "+SEQ []", "=VAL :x", "-SEQ", "-DOC"},
        {"+DOC", "=VAL :y", "-DOC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    YAML::Parser parser(in);
    for (const Lines& expected : c.documents) {
      // The parser converts to true before every expected document and to false right after the
      // last, so the conversion can serve as a loop condition.
      EXPECT_TRUE(parser);
      Lines lines;
      EXPECT_TRUE(NextDocument(parser, lines));
      EXPECT_EQ(lines, expected);
    }
    EXPECT_FALSE(parser);
    Lines lines;
    EXPECT_FALSE(NextDocument(parser, lines));
    EXPECT_TRUE(lines.empty());
  }
}

// Directives belong to the document after them: a stream of directives
// alone is an error, at the end of the input.
TEST(Parser, OperatorBoolSeesPendingDirectives) {
  std::istringstream in("%YAML 1.1\n%TAG !e! x:\n");
  YAML::Parser parser(in);
  EXPECT_TRUE(parser);
  Lines lines;
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [&] { NextDocument(parser, lines); },
      "directives must be followed by a document start marker '---'",
      At(22, 2, 0)));
  EXPECT_TRUE(lines.empty());
  // The failed call uses up the input, yet the directives it had read remain available, which lets
  // a caller look at them after the error.
  EXPECT_FALSE(parser);
  const YAML::Directives* directives = parser.GetDirectives();
  ASSERT_NE(directives, nullptr);
  EXPECT_FALSE(directives->version.isDefault);
  EXPECT_EQ(directives->version.major, 1);
  EXPECT_EQ(directives->version.minor, 1);
  EXPECT_EQ(directives->tags, (TagMap{{"!e!", "x:"}}));
}

TEST(Parser, LoadStartsOverWithDefaultDirectives) {
  // Only the first of these two documents is read before the parser gets another input; the second
  // must not turn up later.
  std::istringstream first("%YAML 1.1\n%TAG !e! a:\n--- !e!x 1\n--- !!str 2");
  YAML::Parser parser(first);
  Lines lines;
  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "=VAL <a:x> :1", "-DOC"}));

  std::istringstream second("!x 3");
  parser.Load(second);
  // The directives are looked at before any document of the new input is read, so it is Load
  // itself that puts back version 1.2 and empties the tags.
  const YAML::Directives* directives = parser.GetDirectives();
  ASSERT_NE(directives, nullptr);
  EXPECT_TRUE(directives->version.isDefault);
  EXPECT_EQ(directives->version.major, 1);
  EXPECT_EQ(directives->version.minor, 2);
  EXPECT_TRUE(directives->tags.empty());

  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "=VAL <!x> :3", "-DOC"}));
  // One document from the second input and then the end: the unread "--- !!str 2" of the first
  // input was dropped by Load.
  EXPECT_FALSE(NextDocument(parser, lines));
}

TEST(Parser, LoadGivesDefaultParserAnInput) {
  YAML::Parser parser;
  std::istringstream in("[a]");
  parser.Load(in);
  EXPECT_TRUE(parser);
  // Directives exist as soon as there is an input, before the first document has been asked for.
  ASSERT_NE(parser.GetDirectives(), nullptr);
  Lines lines;
  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "+SEQ []", "=VAL :a", "-SEQ", "-DOC"}));
}

// %YAML arguments: a decimal number, any one character, a decimal number.
TEST(Directives, AcceptedYamlVersions) {
  struct Case {
    const char* argument;
    int major;
    int minor;
  };
  // A sign belongs to its number only where a number may begin. In "1.-4" the dot is the separator
  // and the minor version is -4; in "1-3" the hyphen itself is the separator and the minor version
  // is 3. The minor version has no upper limit of its own here, as "1.999" shows.
  const Case cases[] = {
      {"1.2", 1, 2},  {"1.1", 1, 1},   {"1.9", 1, 9},   {"1,2", 1, 2},
      {"1-3", 1, 3},  {"1.0", 1, 0},   {"0.9", 0, 9},   {"01.02", 1, 2},
      {"+1.2", 1, 2}, {"-1.2", -1, 2}, {"1.-4", 1, -4}, {"1.999", 1, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // The trailing "# note" must be taken as a comment; counted as arguments, it would break the
    // rule of exactly one.
    std::istringstream in(std::string("%YAML ") + c.argument +
                          " # note\n--- a");
    YAML::Parser parser(in);
    Lines lines;
    ASSERT_NO_THROW(NextDocument(parser, lines));
    EXPECT_EQ(lines, (Lines{"+DOC", "=VAL :a", "-DOC"}));
    const YAML::Directives* directives = parser.GetDirectives();
    ASSERT_NE(directives, nullptr);
    EXPECT_FALSE(directives->version.isDefault);
    EXPECT_EQ(directives->version.major, c.major);
    EXPECT_EQ(directives->version.minor, c.minor);
  }
}

TEST(Directives, RejectedYamlVersions) {
  struct Case {
    const char* argument;
    std::string message;
  };
  const std::string bad = "bad YAML version: ";
  // Two different refusals. Text that is not number, character, number is a bad version, and so is
  // a number too large for a 32-bit int, such as 99999999999, which must not wrap around. A
  // well-formed version fails only for a major number above 1, compared as a number: "10.1" is too
  // large although it starts with 1.
  const Case cases[] = {
      {"1", bad + "1"},
      {"1.", bad + "1."},
      {"1.2.3", bad + "1.2.3"},
      {"1.x", bad + "1.x"},
      {"a.b", bad + "a.b"},
      {".2", bad + ".2"},
      {"1..2", bad + "1..2"},
      {"1.2x", bad + "1.2x"},
      {"1.99999999999", bad + "1.99999999999"},
      {"99999999999.0", bad + "99999999999.0"},
      {"2.0", "YAML major version too large"},
      {"2,0", "YAML major version too large"},
      {"10.1", "YAML major version too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // The mark is the directive's, on the second line.
    const std::string input = std::string("# c\n%YAML ") + c.argument + "\n---";
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ParseAll(input); },
                                                c.message, At(4, 1, 0)));
  }
}

TEST(Directives, ArgumentCounts) {
  struct Case {
    const char* input;
    const char* message;
  };
  const char* const yaml = "YAML directives must have exactly one argument";
  const char* const tag = "TAG directives must have exactly two arguments";
  // The count is taken after comments are removed, so "%YAML # 1.2" has no argument at all. Both
  // too few and too many are refused, as with the three of "%TAG ! a: b".
  const Case cases[] = {
      {"%YAML\n---", yaml},
      {"%YAML # 1.2\n---", yaml},
      {"%YAML 1.2 1.1\n---", yaml},
      {"%TAG\n---", tag},
      {"%TAG !\n---", tag},
      {"%TAG ! a: b\n---", tag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ParseAll(c.input); },
                                                c.message, At(0, 0, 0)));
  }
}

TEST(Directives, RepeatedInOneBlockRejected) {
  // The error points at the repetition, not at the first use: "%YAML 1.2\n" is 10 characters long,
  // so the second directive starts at position 10.
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [] { ParseAll("%YAML 1.2\n%YAML 1.1\n--- a"); },
      "repeated YAML directive", At(10, 1, 0)));
  // For %TAG a repetition means the same handle again. The "!!" in between is a different handle
  // and passes; the second "!" comes after 10 + 11 characters, at 21.
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [] { ParseAll("%TAG ! a:\n%TAG !! b:\n%TAG ! c:\n--- a"); },
      "repeated TAG directive", At(21, 2, 0)));
}

// A handle is "!", "!!" or a named handle; a global prefix cannot start
// with a flow indicator. Either is refused at the directive.
TEST(Directives, MalformedTagHandleOrPrefixRejected) {
  struct Case {
    const char* input;
    const char* message;
  };
  const char* const handle =
      "TAG directive handle must be '!', '!!' or a name of word characters "
      "between two '!'";
  const char* const start =
      "TAG directive prefix cannot start with a flow indicator";
  // The literal with \x85 is split in two because a hex escape takes every hex digit that follows,
  // and the "a" after it would become part of the number. Among the handles, "!a_!" fails since an
  // underscore is no word character here, and "!a!b!" for the "!" inside the name.
  const Case cases[] = {
      {"%TAG !a b\n--- x", handle},       {"%TAG !,a: b\n--- x", handle},
      {"%TAG :! ab\n--- x", handle},      {"%TAG . a:\n--- x", handle},
      {"%TAG !a!b! c\n--- x", handle},    {"%TAG !a_! c\n--- x", handle},
      {"%TAG \xC2\x85" "a: b\n--- x", handle}, {"%TAG !!! c\n--- x", handle},
      {"%TAG !e! [x]\n--- x", start},     {"%TAG ! ,a\n--- x", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { ParseAll(c.input); },
                                                c.message, At(0, 0, 0)));
  }
  // The accepted neighbours of the cases above: digits and hyphens in a name, a prefix that itself
  // starts with "!", and flow indicators anywhere but at the start of the prefix.
  for (const char* input : {"%TAG !a-9! p:\n--- !a-9!x y",
                            "%TAG ! !l\n--- !x y", "%TAG !! g:[x]\n--- !!x y"}) {
    SCOPED_TRACE(input);
    EXPECT_NO_THROW(ParseAll(input));
  }
}

// The tags a prefix gives must be writable as verbatim tags again, so a
// prefix holds URI characters and "%" escapes only.
TEST(Directives, TagPrefixOfOtherThanUriCharactersRejected) {
  const char* const message =
      "TAG directive prefix holds a character that is not a URI character";
  // The prefix is checked where it is declared, whether or not a tag uses it: "a%2", an escape cut
  // short, fails although the document after it is a bare "x".
  for (const char* input :
       {"%TAG !e! tag:exa\xC0mple.com,2000:\n--- !e!x y",
        "a\n...\n%TAG ! a<b\n--- !x y", "%TAG !! a%2\n--- x",
        "%TAG !e! a\"b\n--- x"}) {
    SCOPED_TRACE(input);
    const std::size_t start = std::string(input).find("%TAG");
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { ParseAll(input); }, message,
        At(static_cast<int>(start), start == 0 ? 0 : 2, 0)));
  }
  // A prefix is kept exactly as written. Its %C3%A9 is not decoded, and the suffix "y" is put
  // straight after the "~".
  std::istringstream in("%TAG !e! tag:a%C3%A9,2000:[x]!~\n--- !e!y z");
  YAML::Parser parser(in);
  Lines lines;
  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "=VAL <tag:a%C3%A9,2000:[x]!~y> :z", "-DOC"}));
}

TEST(Directives, RepeatedInSeparateBlocksAccepted) {
  // The "..." after the first document is what allows directives to follow. Each block is checked
  // for repetitions on its own, so %YAML and the handle "!e!" may appear again.
  std::istringstream in(
      "%YAML 1.2\n%TAG !e! a:\n--- !e!x 1\n...\n"
      "%YAML 1.1\n%TAG !e! b:\n--- !e!x 2\n");
  YAML::Parser parser(in);
  Lines lines;
  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "=VAL <a:x> :1", "-DOC"}));
  // After a call the directives are those of the document just delivered; the 1.1 of the next
  // block shows only once that document has been read.
  EXPECT_EQ(parser.GetDirectives()->version.minor, 2);
  ASSERT_TRUE(NextDocument(parser, lines));
  EXPECT_EQ(lines, (Lines{"+DOC", "=VAL <b:x> :2", "-DOC"}));
  EXPECT_EQ(parser.GetDirectives()->version.minor, 1);
  EXPECT_EQ(parser.GetDirectives()->tags, (TagMap{{"!e!", "b:"}}));
}

// A document without directives keeps those of the last document that had
// some; any directive at all, even an unknown one, starts a new block from
// the defaults.
// Directives hold for the one document after them; the next document
// starts from the defaults, so a named handle must be declared again.
TEST(Directives, HoldForOneDocumentOnly) {
  struct Case {
    const char* name;
    const char* input;
    Lines events;
    // This and `tags` describe the directives left when the whole stream has been read, which are
    // those of its last document alone.
    bool isDefault;
    TagMap tags;
  };
  // isDefault tells whether a version was declared, not whether it differs from the default. It is
  // false in the last case, where "%YAML 1.2" names the default version, and true in the second,
  // whose last block has only a %TAG.
  const Case cases[] = {
      {"NotCarriedToDocumentWithoutDirectives",
       "%YAML 1.1\n%TAG !e! a:\n--- !e!x 1\n--- !x 2\n...\n!x 3",
       {"+DOC", "=VAL <a:x> :1", "-DOC", "+DOC", "=VAL <!x> :2", "-DOC",
        "+DOC", "=VAL <!x> :3", "-DOC"},
       true,
       {}},
      {"EachDocumentItsOwn",
       "%TAG !e! a:\n--- !e!x 1\n...\n%TAG !e! b:\n--- !e!x 2",
       {"+DOC", "=VAL <a:x> :1", "-DOC", "+DOC", "=VAL <b:x> :2", "-DOC"},
       true,
       {{"!e!", "b:"}}},
      {"UnknownDirectiveStartsNewBlock",
       "%YAML 1.1\n%TAG !e! a:\n--- !e!x 1\n...\n%FOO bar\n--- !x 2",
       {"+DOC", "=VAL <a:x> :1", "-DOC", "+DOC", "=VAL <!x> :2", "-DOC"},
       true,
       {}},
      {"VersionDirectiveStartsNewBlock",
       "%TAG !e! a:\n--- !e!x 1\n...\n%YAML 1.2\n--- !x 2",
       {"+DOC", "=VAL <a:x> :1", "-DOC", "+DOC", "=VAL <!x> :2", "-DOC"},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    YAML::Parser parser(in);
    Lines all;
    Lines lines;
    // NextDocument overwrites `lines`, so the events are gathered in `all`. The final call, which
    // finds no document, must leave the directives alone, or the checks below would not see those
    // of the last document.
    while (NextDocument(parser, lines))
      all.insert(all.end(), lines.begin(), lines.end());
    EXPECT_EQ(all, c.events);
    ASSERT_NE(parser.GetDirectives(), nullptr);
    EXPECT_EQ(parser.GetDirectives()->version.isDefault, c.isDefault);
    EXPECT_EQ(parser.GetDirectives()->tags, c.tags);
  }
}

TEST(Directives, UndeclaredHandleFailsAtItsTag) {
  // make_pair turns the literals, arrays of different lengths, into plain pointers, which gives
  // all entries the one type a braced list needs. In the second input the tag comes after 12 + 11
  // characters and "--- ", at position 27: the handle declared for the first document is unknown
  // in the second.
  for (const auto& c : {std::make_pair("!e!x y", At(0, 0, 0)),
                        std::make_pair("%TAG !e! a:\n--- !e!x 1\n--- !e!x 2",
                                       At(27, 2, 4)),
                        std::make_pair("%TAG !f! a:\n--- [!e!x y]", At(17, 1, 5))}) {
    SCOPED_TRACE(c.first);
    EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
        [&] { ParseAll(c.first); },
        "tag handle not declared by a %TAG directive of the document: !e!",
        c.second));
  }
}

TEST(Directives, UnknownNamesAreIgnored) {
  // Names are compared whole and with their case, so "%yaml", "%Tag" and "%YAMLX" are unknown.
  // Their arguments are not counted: "%yaml 1 2" passes where "%YAML 1 2" would be refused.
  for (const char* input :
       {"%FOO bar baz\n--- a", "%FOO\n--- a", "%yaml 1 2\n--- a",
        "%Tag !\n--- a", "%\n--- a", "%YAMLX 1.2 1.3\n--- a"}) {
    SCOPED_TRACE(input);
    std::istringstream in(input);
    YAML::Parser parser(in);
    Lines lines;
    ASSERT_NO_THROW(NextDocument(parser, lines));
    EXPECT_EQ(lines, (Lines{"+DOC", "=VAL :a", "-DOC"}));
    EXPECT_TRUE(parser.GetDirectives()->version.isDefault);
    EXPECT_TRUE(parser.GetDirectives()->tags.empty());
  }
}

TEST(Directives, RejectedDirectiveKeepsEarlierOnes) {
  std::istringstream in("%TAG !e! a:\n%YAML 1.1\n%TAG !e! b:\n--- x");
  YAML::Parser parser(in);
  Lines lines;
  EXPECT_THROW(NextDocument(parser, lines), YAML::ParserException);
  const YAML::Directives* directives = parser.GetDirectives();
  ASSERT_NE(directives, nullptr);
  // The repeated handle fails before it is stored, so "!e!" still has its first prefix, and the
  // %YAML line between the two stays in force.
  EXPECT_EQ(directives->tags, (TagMap{{"!e!", "a:"}}));
  EXPECT_FALSE(directives->version.isDefault);
  EXPECT_EQ(directives->version.minor, 1);
}

TEST(Directives, TranslateTagHandle) {
  YAML::Directives directives;
  EXPECT_EQ(directives.TranslateTagHandle("!!"), CoreSchema);
  EXPECT_EQ(directives.TranslateTagHandle("!"), "!");
  // A handle without an entry comes back unchanged, with no exception. Refusing an undeclared
  // handle in a document is not part of this lookup.
  EXPECT_EQ(directives.TranslateTagHandle("!e!"), "!e!");
  EXPECT_EQ(directives.TranslateTagHandle(""), "");

  directives.tags = {{"!!", "s:"}, {"!", "p:"}, {"!e!", "n:"}};
  EXPECT_EQ(directives.TranslateTagHandle("!!"), "s:");
  EXPECT_EQ(directives.TranslateTagHandle("!"), "p:");
  EXPECT_EQ(directives.TranslateTagHandle("!e!"), "n:");
  // Having entries for other handles changes nothing for one that is not listed.
  EXPECT_EQ(directives.TranslateTagHandle("!f!"), "!f!");
}

// The tag of the first node of `yaml`'s first document, as delivered.
class FirstTag : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  // A null event carries no tag, so a fixed text marks that the first node was one.
  void OnNull(const YAML::Mark&, YAML::AnchorId) override { Take("(null)"); }
  // An alias has no tag of its own and leaves the recorder waiting for the next node.
  void OnAlias(const YAML::Mark&, YAML::AnchorId) override {}
  void OnScalar(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                const std::string&) override {
    Take(tag);
  }
  void OnSequenceStart(const YAML::Mark&, const std::string& tag,
                       YAML::AnchorId, YAML::EmitterStyle::value) override {
    Take(tag);
  }
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string& tag, YAML::AnchorId,
                  YAML::EmitterStyle::value) override {
    Take(tag);
  }
  void OnMapEnd() override {}

  std::string first;
  // Kept apart from `first` because an empty tag is a possible result and must still count as the
  // first one.
  bool seen = false;

 private:
  void Take(const std::string& tag) {
    if (!seen) first = tag;
    seen = true;
  }
};

TEST(TagResolution, AgainstDirectives) {
  struct Case {
    const char* input;
    std::string expected;
  };
  const std::string core = CoreSchema;
  // A verbatim "!<bar>" and a lone "!" do not go through the %TAG prefixes, so redefining "!"
  // leaves both alone. Nodes without a tag get "!" when quoted and "?" when plain. Decoding is for
  // suffixes only: "%21" becomes "!" in "!foo%21" but stays in "!<a%21>".
  const Case cases[] = {
      {"!!int 1", core + "int"},
      {"%TAG !! foo:\n--- !!int 1", "foo:int"},
      {"!local x", "!local"},
      {"%TAG ! foo:\n--- !local x", "foo:local"},
      {"%TAG !! foo:\n--- !local x", "!local"},
      {"%TAG !e! tag:example.com,2000:\n--- !e!x y", "tag:example.com,2000:x"},
      {"%TAG !e! a:\n--- !e!s [x]", "a:s"},
      {"%TAG !e! a:\n--- !e!m {x: y}", "a:m"},
      {"!<tag:x> y", "tag:x"},
      {"%TAG ! foo:\n--- !<bar> y", "bar"},
      {"! y", "!"},
      {"%TAG ! foo:\n--- ! y", "!"},
      // %-escapes of URI characters in a suffix are decoded; others stay.
      {"!foo%21 y", "!foo!"},
      {"!!str%2Dx y", core + "str-x"},
      {"%TAG !e! tag:example.com,2000:app/\n--- !e!tag%21 y",
       "tag:example.com,2000:app/tag!"},
      {"!a%20b%25c%C3%A9 y", "!a%20b%25c%C3%A9"},
      {"!<a%21> y", "a%21"},
      {"'q'", "!"},
      {"q", "?"},
      {"!t 'q'", "!t"},
      // A '!' that ends the input is the non-specific tag, as before a
      // line break.
      {"--- !", "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    YAML::Parser parser(in);
    FirstTag recorder;
    ASSERT_TRUE(parser.HandleNextDocument(recorder));
    EXPECT_EQ(recorder.first, c.expected);
  }
}

TEST(Tag, ReadsTokenByKind) {
  struct Case {
    int data;
    std::string handle;
    std::string value;
    std::string withDefaults;
    std::string withPrefixes;
  };
  const std::string core = CoreSchema;
  // Each row is one token kind under two sets of directives. Kind 3 is the one that uses the
  // parameter: the token's value names the handle and the parameter is the suffix, so "v" and "p"
  // give "!v!p" undeclared and "n:p" with the prefix for "!v!". Kinds 0 and 4 come out the same
  // under both sets.
  const Case cases[] = {
      {0, "", "v", "v", "v"},
      {1, "", "v", "!v", "p:v"},
      {2, "", "v", core + "v", "s:v"},
      {3, "v", "p", "!v!p", "n:p"},
      {4, "", "", "!", "!"},
  };
  YAML::Directives prefixes;
  prefixes.tags = {{"!", "p:"}, {"!!", "s:"}, {"!v!", "n:"}};
  const YAML::Directives defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    YAML::Token token(YAML::Token::TAG, YAML::Mark());
    // Value and parameter are set for every kind, even those that use one or neither, so that the
    // row shows which of them the Tag picks up.
    token.value = "v";
    token.params = {"p"};
    token.data = c.data;
    const YAML::Tag tag(token);
    EXPECT_EQ(static_cast<int>(tag.kind), c.data);
    EXPECT_EQ(tag.handle, c.handle);
    EXPECT_EQ(tag.value, c.value);
    EXPECT_EQ(tag.Translate(defaults), c.withDefaults);
    EXPECT_EQ(tag.Translate(prefixes), c.withPrefixes);
  }
}

TEST(Tag, NamedHandleWithEmptyNameLooksUpSecondaryHandle) {
  YAML::Token token(YAML::Token::TAG, YAML::Mark());
  // The token's value is not set, so the name between the two "!" is empty and the handle looked
  // up is "!!". It therefore follows the core schema by default and a %TAG for "!!" when there is
  // one.
  token.params = {"int"};
  token.data = YAML::NamedHandle;
  const YAML::Tag tag(token);
  EXPECT_EQ(tag.Translate(YAML::Directives()), std::string(CoreSchema) + "int");
  YAML::Directives directives;
  directives.tags = {{"!!", "foo:"}};
  EXPECT_EQ(tag.Translate(directives), "foo:int");
}

TEST(Tag, UnknownKindKeepsNumberAndNothingElse) {
  YAML::Token token(YAML::Token::TAG, YAML::Mark());
  token.value = "v";
  token.params = {"p"};
  // A number outside the kinds 0 to 4 tested above. The constructor must not throw, and it takes
  // neither the value nor the parameter from the token.
  token.data = 7;
  const YAML::Tag tag(token);
  EXPECT_EQ(static_cast<int>(tag.kind), 7);
  EXPECT_EQ(tag.handle, "");
  EXPECT_EQ(tag.value, "");
}

TEST(Parser, PrintTokensWritesOneLinePerToken) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // A line is the token's name, a colon and a space, then the value and the parameters with spaces
  // between. The space is there even with no value. "!e!s" prints as "TAG: e s", its handle's name
  // being the value and its suffix a parameter.
  const Case cases[] = {
      {"a: 1",
       "BLOCK_MAP_START: \nKEY: \nSCALAR: a\nVALUE: \nSCALAR: 1\n"
       "BLOCK_MAP_END: \n"},
      {"%TAG ! tag:x # note\n--- !e!s 'q'\n...",
       "DIRECTIVE: TAG ! tag:x\nDOC_START: \nTAG: e s\n"
       "QUOTED_OR_BLOCK_SCALAR: q\nDOC_END: \n"},
      // Tokens are printed, not parsed: neither the bad version nor the
      // undefined alias is an error here.
      {"%YAML 2.0\n- [x, &a y, *b]",
       "DIRECTIVE: YAML 2.0\nBLOCK_SEQ_START: \nBLOCK_ENTRY: \n"
       "FLOW_SEQ_START: \nSCALAR: x\nFLOW_ENTRY: \nANCHOR: a\nSCALAR: y\n"
       "FLOW_ENTRY: \nALIAS: b\nFLOW_SEQ_END: \nBLOCK_SEQ_END: \n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    YAML::Parser parser(in);
    std::ostringstream out;
    parser.PrintTokens(out);
    EXPECT_EQ(out.str(), c.expected);
    // Printing consumes the tokens, so the same parser has no document left to deliver afterwards.
    EXPECT_FALSE(parser);
    Lines lines;
    EXPECT_FALSE(NextDocument(parser, lines));
    EXPECT_TRUE(lines.empty());
  }
}

TEST(Parser, PrintTokensPrintsWhatIsLeft) {
  std::istringstream in("a\n--- [b]");
  YAML::Parser parser(in);
  Lines lines;
  ASSERT_TRUE(NextDocument(parser, lines));
  std::ostringstream out;
  parser.PrintTokens(out);
  // Delivering the first document must stop short of the next one's "---": that marker is still
  // there to be printed as DOC_START.
  EXPECT_EQ(out.str(),
            "DOC_START: \nFLOW_SEQ_START: \nSCALAR: b\nFLOW_SEQ_END: \n");
}

TEST(Parser, PrintTokensPassesScannerErrorOn) {
  std::istringstream in("a: ]");
  YAML::Parser parser(in);
  std::ostringstream out;
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [&] { parser.PrintTokens(out); }, "illegal flow end", At(3, 0, 3)));
  // Tokens are written as they are scanned, so the four before the stray "]" at position 3 are
  // already in the output when the exception passes through.
  EXPECT_EQ(out.str(), "BLOCK_MAP_START: \nKEY: \nSCALAR: a\nVALUE: \n");
}

}  // namespace
