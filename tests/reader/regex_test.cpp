// SPDX-License-Identifier: MIT
// The byte pattern matcher: each operation on strings and on streams, and
// the first-byte tables of precompiled patterns against the plain tree walk.
#include "reader/regex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "reader/exp.h"
#include "reader/stream.h"

#include "support/named_patterns.h"
#include "support/raw_stream.h"

namespace {

using treeloom_test::HexBytes;
using treeloom_test::RawStream;
using YAML::RegEx;

// Checks the pattern matcher in two ways. Tables of small patterns give the expected length for
// each operation on strings and on streams, and further tests cover the cursor and the lifetime of
// copies. Then precompiled patterns, first the named ones and later random ones, are compared with
// an equivalent that is matched by the tree walk. These comparisons go through SweepInput, which
// offers the same bytes in three ways, and CompareOn, which counts and reports differences.
// Streams are reused for many matches, so the tests depend on matching never consuming input.
RegEx Seq(const std::string& text) { return RegEx(text, YAML::OP_SEQUENCE); }

TEST(RegEx, OperationsOnStringsAndStreams) {
  // A length of -1 means no match, while 0 is a match that covers no bytes, as for RegEx() at the
  // end of input.
  struct Case {
    const char* name;
    RegEx pattern;
    std::string input;
    int onString;
    int onStream;
  };
  // Only a sequence adds up lengths. Or gives the length of the first operand that matches, and
  // gives that of its first operand once all of them match, and not gives 1. Without operands the
  // first three never match, whereas a sequence matches everywhere with length 0.
  const Case cases[] = {
      {"empty at end", RegEx(), "", 0, 0},
      {"empty before text", RegEx(), "a", -1, -1},
      // Only a stream takes the byte 0x04 for the end of input.
      {"empty on byte 04", RegEx(), "\x04", -1, 0},
      {"char", RegEx('a'), "a", 1, 1},
      {"char mismatch", RegEx('a'), "b", -1, -1},
      {"char at end", RegEx('a'), "", -1, -1},
      {"zero char at end of string is out of range", RegEx('\0'), "", -1, -1},
      {"zero char on zero byte", RegEx('\0'), std::string(1, '\0'), 1, 1},
      {"range inside", RegEx('a', 'c'), "b", 1, 1},
      {"range lower bound", RegEx('a', 'c'), "a", 1, 1},
      {"range upper bound", RegEx('a', 'c'), "c", 1, 1},
      {"range above", RegEx('a', 'c'), "d", -1, -1},
      {"range bytes are unsigned", RegEx('\x80', '\x9F'), "\x85", 1, 1},
      {"range below high bytes", RegEx('\x80', '\x9F'), "\x7F", -1, -1},
      {"range above high bytes", RegEx('\x80', '\x9F'), "\xA0", -1, -1},
      {"low range misses high bytes", RegEx('\0', '\x7F'), "\xFF", -1, -1},
      {"reversed range never matches", RegEx('z', 'a'), "m", -1, -1},
      // At the end a stream shows the end byte, which a full range covers.
      {"full range at end", RegEx('\0', '\xFF'), "", -1, 1},
      {"or takes the first match", RegEx('a') || Seq("ab"), "ab", 1, 1},
      {"or longer first", Seq("ab") || RegEx('a'), "ab", 2, 2},
      {"or falls through", Seq("ab") || RegEx('a'), "ax", 1, 1},
      {"or without operands", RegEx(YAML::OP_OR), "a", -1, -1},
      {"or without operands at end", RegEx(YAML::OP_OR), "", -1, -1},
      {"any of text", RegEx("xyz", YAML::OP_OR), "y", 1, 1},
      {"any of text misses", RegEx("xyz", YAML::OP_OR), "w", -1, -1},
      {"any of empty text", RegEx("", YAML::OP_OR), "a", -1, -1},
      {"nested or", (RegEx('a') || RegEx('b')) || RegEx('c'), "c", 1, 1},
      {"and gives the first length", RegEx('a') && Seq("abc"), "abc", 1, 1},
      {"and fails on any operand", RegEx('a') && Seq("abc"), "abd", -1, -1},
      {"and longer first", Seq("abc") && RegEx('a'), "abc", 3, 3},
      {"and without operands", RegEx(YAML::OP_AND), "a", -1, -1},
      {"and of text", RegEx("aa", YAML::OP_AND), "a", 1, 1},
      {"and of differing text", RegEx("ab", YAML::OP_AND), "a", -1, -1},
      {"not", !RegEx('a'), "b", 1, 1},
      {"not on a match", !RegEx('a'), "a", -1, -1},
      {"not covers one byte", !Seq("ab"), "ax", 1, 1},
      {"not of a longer match", !Seq("ab"), "ab", -1, -1},
      // The operand reads the string's terminator, or the stream's end byte.
      {"not at end", !RegEx('a'), "", 1, 1},
      {"not zero at end", !RegEx('\0'), "", -1, 1},
      {"not of empty at end", !RegEx(), "", -1, -1},
      {"not of empty on text", !RegEx(), "a", 1, 1},
      {"not without operands", RegEx(YAML::OP_NOT), "a", -1, -1},
      {"not ignores further operands", RegEx("ab", YAML::OP_NOT), "b", 1, 1},
      {"not tests its first operand", RegEx("ab", YAML::OP_NOT), "a", -1, -1},
      {"sequence", Seq("abc"), "abcd", 3, 3},
      {"sequence mismatch", Seq("abc"), "abx", -1, -1},
      {"sequence cut short", Seq("abc"), "ab", -1, -1},
      {"sequence with zero byte", Seq(std::string("a\0b", 3)),
       std::string("a\0b", 3), 3, 3},
      {"sequence without operands", RegEx(YAML::OP_SEQUENCE), "x", 0, 0},
      {"sequence without operands at end", RegEx(YAML::OP_SEQUENCE), "", 0, 0},
      {"sequence of empty text", Seq(""), "x", 0, 0},
      {"carriage return and line feed", Seq("\r\n"), "\r\n", 2, 2},
      {"lone carriage return", Seq("\r\n"), "\r", -1, -1},
      {"carriage return then other", Seq("\r\n"), "\rx", -1, -1},
      {"line feed or crlf on lf", RegEx('\n') || Seq("\r\n"), "\n", 1, 1},
      {"line feed or crlf on crlf", RegEx('\n') || Seq("\r\n"), "\r\n", 2, 2},
      {"colon at end", RegEx(':') + (RegEx(' ') || RegEx()), ":", 1, 1},
      {"colon space", RegEx(':') + (RegEx(' ') || RegEx()), ": ", 2, 2},
      {"colon letter", RegEx(':') + (RegEx(' ') || RegEx()), ":x", -1, -1},
      {"colon byte 04", RegEx(':') + (RegEx(' ') || RegEx()), ":\x04", -1, 1},
      {"each element is checked", RegEx('a') + RegEx('b'), "a", -1, -1},
      // A not is valid at the end of a string and reads the terminator.
      {"not after the last byte", RegEx('a') + !RegEx('b'), "a", 2, 2},
      {"empty after the last byte", RegEx('a') + RegEx(), "a", 1, 1},
      {"empty before another byte", RegEx('a') + RegEx(), "ab", -1, -1},
      {"nested sequences", (RegEx('a') + RegEx('b')) + (RegEx('c') + RegEx()),
       "abc", 3, 3},
      {"range and not", RegEx('\0', '\xFF') && !RegEx('a'), "b", 1, 1},
      {"range and not on a match", RegEx('\0', '\xFF') && !RegEx('a'), "a", -1,
       -1},
      {"unknown operation", RegEx(static_cast<YAML::REGEX_OP>(7)), "a", -1, -1},
      {"unknown operation at end", RegEx(static_cast<YAML::REGEX_OP>(7)), "",
       -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pattern.MatchLength(c.input), c.onString);
    // Length 0 has to count as a match, so the limit is >= 0 and not > 0.
    EXPECT_EQ(c.pattern.IsMatch(c.input), c.onString >= 0);
    // This one stream serves the plain pattern and, further down, the precompiled one. It stays at
    // its first character throughout.
    RawStream raw(c.input);
    EXPECT_EQ(c.pattern.MatchLength(raw.stream), c.onStream);
    EXPECT_EQ(c.pattern.IsMatch(raw.stream), c.onStream >= 0);
    // The same answers from a precompiled copy.
    const RegEx compiled = c.pattern.Precompiled();
    EXPECT_EQ(compiled.MatchLength(c.input), c.onString);
    EXPECT_EQ(compiled.MatchLength(raw.stream), c.onStream);
  }
}

// The character is matched like a string of one byte. RegEx() therefore fails on 'a', since a byte
// is left, and Seq("ab") fails for want of a second one. A zero character is ordinary input here
// and not an end.
TEST(RegEx, IsMatchOfOneCharacter) {
  EXPECT_TRUE(RegEx('\0').IsMatch('\0'));
  EXPECT_TRUE(RegEx('\x80', '\x9F').IsMatch('\x9F'));
  EXPECT_FALSE(RegEx('\x80', '\x9F').IsMatch('\x7F'));
  EXPECT_FALSE(RegEx().IsMatch('a'));
  EXPECT_FALSE((!RegEx('a')).IsMatch('a'));
  EXPECT_TRUE((!RegEx('a')).IsMatch('\0'));
  EXPECT_FALSE(Seq("ab").IsMatch('a'));
}

// The three matches look ahead with a mismatch on the last byte, with success, and beyond the end
// of input. Afterwards the first character, the mark and the whole text must be unchanged. The
// line feed is there because consuming it would move the mark to another line.
TEST(RegEx, StreamMatchConsumesNothing) {
  RawStream raw("ab\ncdef");
  YAML::Stream& stream = raw.stream;
  EXPECT_EQ(Seq("ab\ncdeX").MatchLength(stream), -1);
  EXPECT_EQ(Seq("ab\nc").MatchLength(stream), 4);
  EXPECT_EQ(Seq("ab\ncdef!").MatchLength(stream), -1);
  EXPECT_EQ(stream.peek(), 'a');
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(0, 0, 0));
  // Drains the stream, so it has to come after the checks of the untouched position.
  EXPECT_EQ(stream.get(7), "ab\ncdef");
  EXPECT_EQ(stream.peek(), YAML::Stream::EndOfInput);
}

// The second character, ':', is followed by a blank and gives 2. The last ':' is followed by the
// end and gives 1, because RegEx() adds nothing to the length.
TEST(RegEx, StreamMatchStartsAtTheCurrentCharacter) {
  const RegEx valueIndicator = RegEx(':') + (RegEx(' ') || RegEx());
  RawStream raw("k: v:");
  YAML::Stream& stream = raw.stream;
  // At each of "k", ":", " ", "v", ":" and the end of input.
  const int expected[] = {-1, 2, -1, -1, 1, -1};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(valueIndicator.MatchLength(stream), expected[i]);
    // The empty pattern matches at the end alone, so this confirms that the sixth step really
    // stands behind the last character.
    EXPECT_EQ(RegEx().MatchLength(stream), i == 5 ? 0 : -1);
    stream.get();
  }
}

// Both copies are used after the original is gone, so they must not refer to operands that only
// the original keeps alive. For "bq" the or takes 'b' and the negation takes 'q', which gives 2;
// 'y' is one of the excluded characters, so "by" fails.
TEST(RegEx, CopyOutlivesItsOriginal) {
  auto original = std::make_unique<RegEx>((RegEx('a') || RegEx('b')) +
                                          !RegEx("xyz", YAML::OP_OR));
  const RegEx copy = *original;
  const RegEx compiledCopy = original->Precompiled();
  original.reset();
  EXPECT_EQ(copy.MatchLength(std::string("bq")), 2);
  EXPECT_EQ(copy.MatchLength(std::string("by")), -1);
  EXPECT_EQ(compiledCopy.MatchLength(std::string("aq")), 2);
  EXPECT_EQ(compiledCopy.MatchLength(std::string("cq")), -1);
}

// One input for comparing two matchers: the bytes as a string, as a stream
// at its start, and as a stream one byte in (after a consumed prefix byte),
// so that the cursor is not at the front of the queue's storage.
struct SweepInput {
  // The added "_" is consumed at once in the body, so both streams show the same bytes to a
  // matcher and must give the same lengths.
  explicit SweepInput(const std::string& bytes)
      : text(bytes), atStart(bytes), afterOne("_" + bytes) {
    afterOne.stream.get();
  }
  std::string text;
  RawStream atStart;
  RawStream afterOne;
};

// Compares `expected` and `actual` on one input, reporting the first few
// disagreements that `failures` counts.
void CompareOn(const SweepInput& input, const RegEx& expected,
               const RegEx& actual, const std::string& what, int& failures) {
  // Slots 0, 1 and 2 are the string, the fresh stream and the advanced stream. The array a and the
  // labels in kinds use the same order.
  const int e[] = {expected.MatchLength(input.text),
                   expected.MatchLength(input.atStart.stream),
                   expected.MatchLength(input.afterOne.stream)};
  const int a[] = {actual.MatchLength(input.text),
                   actual.MatchLength(input.atStart.stream),
                   actual.MatchLength(input.afterOne.stream)};
  const char* const kinds[] = {"string", "stream", "stream after one byte"};
  for (int k = 0; k < 3; ++k) {
    if (e[k] == a[k]) continue;
    // The counter belongs to the caller, so the limit of five messages holds for as long as the
    // caller keeps the same counter, and the count itself goes on past it.
    if (++failures <= 5)
      ADD_FAILURE() << what << " on " << kinds[k] << " " << HexBytes(input.text)
                    << ": tree walk " << e[k] << ", precompiled " << a[k];
  }
}

TEST(RegEx, PrecompiledNamedPatternsAgreeWithTheTreeWalk) {
  const auto& named = treeloom_test::NamedPatterns();
  // A sequence of the pattern and an empty sequence matches exactly like the
  // pattern, but through the tree walk alone: the wrapper has no first-byte
  // table and the table of an operand is never consulted.
  std::vector<RegEx> walked;
  // Keeps the order of named, so that walked[i] is the counterpart of named[i].
  for (const treeloom_test::NamedPattern& pattern : named)
    walked.push_back(pattern.get() + RegEx(YAML::OP_SEQUENCE));
  std::vector<int> failures(named.size(), 0);
  for (const std::string& text : treeloom_test::PatternInputs()) {
    // Built once per text and shared by all patterns, which avoids setting up two streams for each
    // comparison.
    const SweepInput input(text);
    for (std::size_t i = 0; i < named.size(); ++i)
      CompareOn(input, walked[i], named[i].get(), named[i].name, failures[i]);
  }
  for (std::size_t i = 0; i < named.size(); ++i)
    EXPECT_EQ(failures[i], 0) << named[i].name;
}

// Random patterns over a small alphabet, with a readable form for messages.
struct Generated {
  // The text is put together alongside the pattern, so a failure message shows which tree was
  // generated.
  RegEx pattern;
  std::string text;
};

// Draws from rng in a fixed order, so one seed gives one series of patterns. At depth 0 or below
// only the first three cases, the leaves, can come up, and the other recursive calls pass depth -
// 1, which bounds the recursion.
Generated RandomPattern(std::mt19937& rng, int depth) {
  // Includes the zero byte, the byte 04, which a stream takes for its end, and two bytes from 80
  // up, where signed and unsigned comparison differ. The array has no terminator, so sizeof gives
  // exactly the eight choices.
  static const char alphabet[] = {'\0', '\x04', 'a',    'b',
                                  ' ',  '\n',   '\x80', '\xFF'};
  auto pick = [&rng] { return alphabet[rng() % sizeof alphabet]; };
  auto show = [](char ch) { return HexBytes(std::string(1, ch)); };
  switch (depth <= 0 ? rng() % 3 : rng() % 10) {
    case 0:
      return {RegEx(), "E"};
    case 1: {
      const char ch = pick();
      return {RegEx(ch), show(ch)};
    }
    case 2: {
      // The bounds are not sorted. A range such as 'b' to 'a' is wanted as well, since it must
      // never match in either form.
      const char a = pick();
      const char z = pick();
      return {RegEx(a, z), "[" + show(a) + "-" + show(z) + "]"};
    }
    case 3: {
      Generated operand = RandomPattern(rng, depth - 1);
      return {!operand.pattern, "!(" + operand.text + ")"};
    }
    case 4:
    case 5:
    case 6: {
      // Each operand gets its own statement. As arguments of a single expression they could be
      // drawn in either order, and the same seed could give different patterns with another
      // compiler.
      Generated left = RandomPattern(rng, depth - 1);
      Generated right = RandomPattern(rng, depth - 1);
      const unsigned which = rng() % 3;
      if (which == 0)
        return {left.pattern || right.pattern,
                "(" + left.text + " | " + right.text + ")"};
      if (which == 1)
        return {left.pattern && right.pattern,
                "(" + left.text + " & " + right.text + ")"};
      return {left.pattern + right.pattern,
              "(" + left.text + " " + right.text + ")"};
    }
    case 7: {
      static const YAML::REGEX_OP ops[] = {YAML::OP_OR, YAML::OP_AND,
                                           YAML::OP_NOT, YAML::OP_SEQUENCE};
      static const char* const names[] = {"or", "and", "not", "seq"};
      // One index selects from ops and names alike, so the two arrays must keep the same order.
      const unsigned op = rng() % 4;
      // Zero to three characters, so operations without operands and a not with surplus operands
      // come up too.
      std::string text(rng() % 4, ' ');
      for (char& ch : text) ch = pick();
      return {RegEx(text, ops[op]),
              std::string(names[op]) + "\"" + HexBytes(text) + "\""};
    }
    case 8: {
      Generated operand = RandomPattern(rng, depth - 1);
      return {operand.pattern + RegEx(YAML::OP_SEQUENCE),
              "(" + operand.text + " seq())"};
    }
    default: {
      Generated left = RandomPattern(rng, depth - 1);
      Generated right = RandomPattern(rng, depth - 1);
      // The ! binds more tightly than +, so the negation covers the left pattern alone. This puts
      // a not in front of further elements, where it decides on the first byte.
      return {!left.pattern + right.pattern,
              "(!(" + left.text + ") " + right.text + ")"};
    }
  }
}

// The texts are all strings of up to three bytes over the eight characters: 1 + 8 + 64 + 512 = 585
// in total.
TEST(RegEx, PrecompiledRandomPatternsAgreeWithTheTreeWalk) {
  std::vector<std::string> texts{std::string()};
  // Must stay the same set as in RandomPattern. The brace list keeps the zero byte, which a plain
  // literal would cut off.
  const std::string alphabet{'\0', '\x04', 'a', 'b', ' ', '\n', '\x80', '\xFF'};
  for (char x : alphabet) {
    texts.emplace_back(1, x);
    for (char y : alphabet) {
      texts.push_back(std::string{x, y});
      for (char z : alphabet) texts.push_back(std::string{x, y, z});
    }
  }
  // Each input is built once and used for all the patterns. The pointers keep it at a fixed
  // address while the vector grows.
  std::vector<std::unique_ptr<SweepInput>> sweep;
  for (const std::string& text : texts)
    sweep.push_back(std::make_unique<SweepInput>(text));

  // The seed is fixed and the output of std::mt19937 is laid down by the C++ standard, so a
  // failing pattern comes back on the next run.
  std::mt19937 rng(20240607u);
  int failingPatterns = 0;
  // The depth runs through 1, 2, 3, 4 and starts over. The loop ends early after five failing
  // patterns, which bounds the output.
  for (int i = 0; i < 1500 && failingPatterns < 5; ++i) {
    const Generated generated = RandomPattern(rng, 1 + i % 4);
    const RegEx compiled = generated.pattern.Precompiled();
    // Starts at zero for each pattern, so that each failing one gets its own few messages.
    int failures = 0;
    for (const auto& input : sweep)
      CompareOn(*input, generated.pattern, compiled, generated.text, failures);
    if (failures > 0) ++failingPatterns;
  }
  EXPECT_EQ(failingPatterns, 0);
}

}  // namespace
