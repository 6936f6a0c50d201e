// SPDX-License-Identifier: MIT
// The scalar reader's fast paths against its general loop, on generated
// inputs: runs of ordinary content copied at once, and one-line plain and
// unescaped quoted scalars taken whole, must give exactly what the
// byte-by-byte loop gives, text, errors and positions alike. Both paths see the same parameters; only
// the run-stop table, which enables the fast paths, differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "reader/exp.h"
#include "reader/regex.h"
#include "reader/scan_scalar.h"
#include "reader/scanner.h"
#include "reader/stream.h"
#include "support/raw_stream.h"
#include "support/token_text.h"

namespace {

using YAML::ScanScalarParams;

// Pieces that reach every branch of scalar reading: blanks before and after
// content, line breaks of both kinds, indicators that may or may not end a
// plain scalar, quotes and escapes, document markers, multi-byte text, the
// end-of-input byte.
const char* const Pieces[] = {
    "a",  "bc", "z9", " ",   "  ",  "\t",  "\n",    "\r\n",  "\n  ", "\n\n",
    ":",  ": ", " #", "#",   "-",   "- ",  "\n---", "\n...", "'",    "''",
    "\"", "\\", "\\n", "\\x41", "\\u00e9", "\\\n", "\xC3\xA9", ",", "[", "]",
    "{",  "}",  "?",  "\x04", "\n\t", "\n a", "\\U0001F600", "\\N",
    "\\_", "\\L", "\\ ", "\\t", "\\uD834\\uDD1E", "\\xZ1", "\\\"",
    "\\\t"};

std::string Generate(std::mt19937& rng) {
  std::string text;
  const std::size_t count = 1 + rng() % 24;
  for (std::size_t i = 0; i < count; ++i)
    text += Pieces[rng() % (sizeof Pieces / sizeof *Pieces)];
  return text;
}

bool Alnum(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
         (b >= '0' && b <= '9');
}

// A run-stop table that is exact for every kind of scalar because it lets
// through only what can never end one, break a line or start an escape:
// letters and digits, and a blank before one of them or before another
// blank (so that runs may end in blanks, which trimming must see).
YAML::ScalarRunStops LettersOnly() {
  YAML::ScalarRunStops stops;
  std::array<bool, 256> beforeBlank{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    stops.first[byte] = Alnum(byte) ? YAML::ScalarRunStops::Ordinary
                                    : YAML::ScalarRunStops::Stop;
    beforeBlank[byte] = !Alnum(byte) && byte != ' ' && byte != '\t';
  }
  for (const unsigned char blank : {' ', '\t'}) {
    stops.first[blank] = YAML::ScalarRunStops::SeeNext;
    stops.row[blank] = 0;
  }
  stops.stopsBefore.push_back(beforeBlank);
  return stops;
}

// For quoted scalars blanks are ordinary too: neither ends one nor starts
// an escape. With blanks ordinary the reader also steps over a line's
// leading blanks at once and folds a line break in a few steps.
YAML::ScalarRunStops LettersAndBlanks() {
  YAML::ScalarRunStops stops = LettersOnly();
  stops.first[static_cast<unsigned char>(' ')] = YAML::ScalarRunStops::Ordinary;
  stops.first[static_cast<unsigned char>('\t')] = YAML::ScalarRunStops::Ordinary;
  return stops;
}

struct Kind {
  const char* name;
  std::string before;  // consumed first: the scalar starts after it
  std::string start;   // how the scalar starts where the scanner calls it
  ScanScalarParams params;
};

std::vector<Kind> Kinds() {
  static const YAML::RegEx singleQuoteEnd =
      YAML::RegEx('\'') && !YAML::Exp::EscapedSingleQuote();
  static const YAML::RegEx doubleQuoteEnd('"');
  ScanScalarParams plain;
  plain.endPattern = &YAML::Exp::PlainScanEnd();
  plain.foldMode = YAML::FlowFold;
  plain.skipLeadingBlanks = true;
  plain.trimTrailingBlanks = true;
  plain.chompMode = YAML::ChompStrip;
  plain.onDocumentMarker = YAML::Stop;
  plain.onTabIndent = YAML::Fail;
  ScanScalarParams nested = plain;
  nested.indent = 3;
  ScanScalarParams flow = plain;
  flow.endPattern = &YAML::Exp::FlowPlainScanEnd();

  ScanScalarParams quoted;
  quoted.consumeEnd = true;
  quoted.foldMode = YAML::FlowFold;
  quoted.skipLeadingBlanks = true;
  quoted.chompMode = YAML::ChompKeep;
  quoted.onDocumentMarker = YAML::Fail;
  ScanScalarParams single = quoted;
  single.endPattern = &singleQuoteEnd;
  single.escapeChar = '\'';
  ScanScalarParams dbl = quoted;
  dbl.endPattern = &doubleQuoteEnd;
  dbl.escapeChar = '\\';

  ScanScalarParams literal;
  literal.indent = 1;
  literal.autoIndent = true;
  literal.foldMode = YAML::NoFold;
  literal.onTabIndent = YAML::Fail;
  ScanScalarParams folded = literal;
  folded.foldMode = YAML::BlockFold;
  folded.chompMode = YAML::ChompKeep;

  // A plain scalar starts at a character that may start one, a block
  // scalar's content at the line break after its header.
  return {{"plain at the top", "", "a", plain},
          {"plain after a key", "k: ", "-x", plain},
          {"plain, nested", "  k: ", "b", nested},
          {"plain in flow", "[", "c", flow},
          {"single-quoted", "k: '", "", single},
          {"double-quoted", "\"", "", dbl},
          {"literal", "- |", "\n", literal},
          {"folded", "- >+", "\n", folded}};
}

struct Outcome {
  std::string text;
  std::string error;
  YAML::Mark mark;
  bool endedAtLineStart = false;
  YAML::Mark::value_type indent = 0;

  bool operator==(const Outcome& o) const {
    return text == o.text && error == o.error && mark == o.mark &&
           endedAtLineStart == o.endedAtLineStart && indent == o.indent;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "text " << treeloom_test::HexBytes(o.text) << ", error \""
             << o.error << "\", at " << o.mark.pos << " (" << o.mark.line
             << ":" << o.mark.column << "), line start " << o.endedAtLineStart
             << ", indent " << o.indent;
}

Outcome Scan(const Kind& kind, const std::string& text,
             const YAML::ScalarRunStops* stops) {
  treeloom_test::RawStream raw(kind.before + text);
  raw.stream.eat(static_cast<int>(kind.before.size()));
  ScanScalarParams params = kind.params;
  params.runStops = stops;
  Outcome outcome;
  try {
    outcome.text = YAML::ScanScalar(raw.stream, params);
    outcome.mark = raw.stream.CurrentMark();
  } catch (const YAML::ParserException& e) {
    outcome.error = e.msg;
    outcome.mark = e.mark;
  }
  outcome.endedAtLineStart = params.endedAtLineStart;
  outcome.indent = params.indent;
  return outcome;
}

TEST(ScalarFastPaths, RunsAndOneLinePlainScalarsAgreeWithTheByteLoop) {
  const YAML::ScalarRunStops stops = LettersOnly();
  const YAML::ScalarRunStops quotedStops = LettersAndBlanks();
  std::mt19937 rng(5);
  for (const Kind& kind : Kinds()) {
    for (int round = 0; round < 1500; ++round) {
      const std::string text = kind.start + Generate(rng);
      SCOPED_TRACE(std::string(kind.name) + ": " +
                   treeloom_test::HexBytes(text));
      const Outcome expected = Scan(kind, text, nullptr);
      ASSERT_EQ(Scan(kind, text, &stops), expected);
      if (kind.params.consumeEnd) {
        ASSERT_EQ(Scan(kind, text, &quotedStops), expected) << "blanks ordinary";
      }
    }
  }
}

// Block scalars over many lines, indented as their first line says or as
// a header fixes, with lines more indented, empty, blank or ending in a
// tab, carriage returns and a scalar's end at a less indented line or the
// end of the input: the line breaks that the reader takes in a few steps
// (the next line's indentation and text in sight) fold, keep and chomp
// exactly as the byte loop does, with the same marks and errors.
TEST(ScalarFastPaths, BlockScalarLineBreaksAgreeWithTheByteLoop) {
  const char* const pieces[] = {"a",     "bc d",  " ",      "\t",  "\n  ",
                                "\n  ",  "\n   ", "\n    ", "\n ",  "\n",
                                "\n\n", "\n  \t", "\r\n  ", "\n\t",
                                "\n  \n", "\xC3\xA9", "#",   "\n---",
                                "\n  -"};
  const YAML::ScalarRunStops letters = LettersOnly();
  const YAML::ScalarRunStops blanks = LettersAndBlanks();
  std::mt19937 rng(23);
  for (const YAML::FoldMode fold : {YAML::NoFold, YAML::BlockFold}) {
    for (const YAML::ChompMode chomp :
         {YAML::ChompStrip, YAML::ChompClip, YAML::ChompKeep}) {
      for (const bool autoIndent : {true, false}) {
        Kind kind{"block", "k: |", "\n  ", ScanScalarParams()};
        kind.params.indent = 2;
        kind.params.autoIndent = autoIndent;
        kind.params.foldMode = fold;
        kind.params.chompMode = chomp;
        kind.params.onTabIndent = YAML::Fail;
        for (int round = 0; round < 400; ++round) {
          std::string text = kind.start;
          const std::size_t count = 1 + rng() % 30;
          for (std::size_t i = 0; i < count; ++i)
            text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
          if (rng() % 2) text += "\nnext: x\n";
          SCOPED_TRACE(std::string(fold == YAML::NoFold ? "literal" : "folded") +
                       " chomp " + std::to_string(chomp) +
                       (autoIndent ? " auto" : " fixed") + ": " +
                       treeloom_test::HexBytes(text));
          // Where the lines of a folded scalar were broken, too.
          const auto scan = [&](const YAML::ScalarRunStops* stops,
                                std::vector<std::size_t>& folds) {
            Kind noted = kind;
            noted.params.folds = &folds;
            return Scan(noted, text, stops);
          };
          std::vector<std::size_t> expectedFolds, folds, blankFolds;
          const Outcome expected = scan(nullptr, expectedFolds);
          ASSERT_EQ(scan(&letters, folds), expected);
          ASSERT_EQ(folds, expectedFolds);
          ASSERT_EQ(scan(&blanks, blankFolds), expected) << "blanks ordinary";
          ASSERT_EQ(blankFolds, expectedFolds) << "blanks ordinary";
        }
      }
    }
  }
}

// "\L" and "\P" are the escapes whose text, three bytes, is longer than
// they are: runs of them, as long as the reader's chunks of a quoted run
// and longer, and with text between, read to exactly their characters.
TEST(ScalarFastPaths, EscapesLongerThanTheirTextFillWholeChunks) {
  struct Case {
    const char* piece;
    const char* text;
  };
  const Case cases[] = {{"\\L", "\xE2\x80\xA8"},
                        {"\\P", "\xE2\x80\xA9"},
                        {"\\L\\P", "\xE2\x80\xA8\xE2\x80\xA9"},
                        {"a\\L", "a\xE2\x80\xA8"}};
  for (const Case& c : cases) {
    for (const std::size_t count : {1, 119, 120, 121, 160, 161, 500}) {
      std::string input = "\"";
      std::string expected;
      for (std::size_t i = 0; i < count; ++i) {
        input += c.piece;
        expected += c.text;
      }
      input += "\"\n";
      SCOPED_TRACE(std::string(c.piece) + " x " + std::to_string(count));
      std::istringstream in(input);
      YAML::Scanner scanner(in);
      ASSERT_FALSE(scanner.empty());
      EXPECT_EQ(treeloom_test::HexBytes(scanner.peek().value),
                treeloom_test::HexBytes(expected));
    }
  }
}

// A stream buffer whose bulk reads deliver at most `chunk` bytes, so that
// the reader never holds more than a few bytes ahead: the scanner's fast
// paths, which work on what is already decoded, then give way to the
// general loop at nearly every byte.
class ChunkedBuf : public std::streambuf {
 public:
  ChunkedBuf(const std::string& data, std::streamsize chunk)
      : data_(data), chunk_(chunk) {
    setg(&data_[0], &data_[0], &data_[0] + data_.size());
  }

 protected:
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    const std::streamsize k =
        std::min({n, chunk_, static_cast<std::streamsize>(egptr() - gptr())});
    if (k <= 0) return 0;
    std::memcpy(out, gptr(), static_cast<std::size_t>(k));
    gbump(static_cast<int>(k));
    return k;
  }

 private:
  std::string data_;
  std::streamsize chunk_;
};

std::vector<std::string> Tokens(std::istream& in) {
  std::vector<std::string> lines;
  try {
    YAML::Scanner scanner(in);
    while (!scanner.empty()) {
      lines.push_back(treeloom_test::TokenLine(scanner.peek()));
      scanner.pop();
    }
  } catch (const YAML::ParserException& e) {
    lines.push_back("error " + e.msg + " @" + std::to_string(e.mark.pos));
  }
  return lines;
}

// With the scanner's own run-stop tables: documents of generated scalars in
// every context, scanned from one whole block and from reads of one to
// three bytes, give the same tokens, values, marks and errors.
TEST(ScalarFastPaths, ScannerTokensDoNotDependOnHowMuchIsBuffered) {
  const char* const frames[] = {"", "k: ", "- ", "[", "{k: ", "'", "\"",
                                "|\n ", ">-\n  ", "? "};
  std::mt19937 rng(9);
  for (int round = 0; round < 1500; ++round) {
    const std::string input =
        frames[rng() % (sizeof frames / sizeof *frames)] + Generate(rng) +
        (rng() % 2 ? "\nnext: line\n" : "");
    SCOPED_TRACE(treeloom_test::HexBytes(input));
    std::istringstream whole(input);
    const std::vector<std::string> expected = Tokens(whole);
    for (const std::streamsize chunk : {1, 2, 3}) {
      ChunkedBuf buf(input, chunk);
      std::istream in(&buf);
      ASSERT_EQ(Tokens(in), expected) << "reads of " << chunk;
    }
  }
}

// Long scalars, so that the reader's block-at-a-time loops run over many
// blocks and meet stops, escapes, quotes and line breaks at every offset
// of a block: scanned from one whole block and from reads of a few bytes,
// which leave those loops nothing whole to take, they give the same tokens.
TEST(ScalarFastPaths, LongScalarsDoNotDependOnHowMuchIsBuffered) {
  const char* const frames[] = {"", "k: ", "- ", "[", "{k: ", "'", "\"",
                                "\"ab\\tc ", "? "};
  const char* const runs[] = {"abcdefghijklmnopqrstuvwxyz", "0123456789",
                              "x y z", "\xC3\xA9t\xC3\xA9", "\n      x",
                              "\n \t  \t y", "\\t  \n   "};
  std::mt19937 rng(17);
  for (int round = 0; round < 1500; ++round) {
    std::string input = frames[rng() % (sizeof frames / sizeof *frames)];
    const std::size_t count = 1 + rng() % 40;
    for (std::size_t i = 0; i < count; ++i)
      input += rng() % 2 ? runs[rng() % (sizeof runs / sizeof *runs)]
                         : Pieces[rng() % (sizeof Pieces / sizeof *Pieces)];
    if (rng() % 2) input += "\nnext: line\n";
    SCOPED_TRACE(treeloom_test::HexBytes(input));
    std::istringstream whole(input);
    const std::vector<std::string> expected = Tokens(whole);
    for (const std::streamsize chunk : {1, 5}) {
      ChunkedBuf buf(input, chunk);
      std::istream in(&buf);
      ASSERT_EQ(Tokens(in), expected) << "reads of " << chunk;
    }
  }
}

// Block scalars indented by 1 to 12 spaces whose next line is indented by
// anything from none to more than the scalar, and then holds text, a tab,
// a '#' or nothing: the line break's quick step, which tests the next
// line's indentation at once, folds, keeps and ends the scalar exactly as
// the byte loop does, whatever breaks the indentation and wherever.
TEST(ScalarFastPaths, BlockScalarIndentationAgreesWithTheByteLoop) {
  const char* const afters[] = {"yy", "\tq", "#c", "", " zz"};
  const YAML::ScalarRunStops letters = LettersOnly();
  const YAML::ScalarRunStops blanks = LettersAndBlanks();
  for (const YAML::FoldMode fold : {YAML::NoFold, YAML::BlockFold}) {
    for (int width = 1; width <= 12; ++width) {
      Kind kind{"block", "k: |", "\n", ScanScalarParams()};
      kind.params.indent = width;
      kind.params.autoIndent = false;
      kind.params.foldMode = fold;
      kind.params.onTabIndent = YAML::Fail;
      const std::string indent(static_cast<std::size_t>(width), ' ');
      for (int spaces = 0; spaces <= width + 2; ++spaces) {
        for (const char* after : afters) {
          const std::string text = kind.start + indent + "firstline\n" +
                                   std::string(static_cast<std::size_t>(spaces), ' ') +
                                   after + "\n" + indent + "lastline\n";
          SCOPED_TRACE(treeloom_test::HexBytes(text));
          const Outcome expected = Scan(kind, text, nullptr);
          ASSERT_EQ(Scan(kind, text, &letters), expected);
          ASSERT_EQ(Scan(kind, text, &blanks), expected) << "blanks ordinary";
        }
      }
    }
  }
}

// The outcome of reading one escape: its expansion and where the stream
// stands after it, or the error and its mark.
std::string EscapeOutcome(YAML::Stream& stream) {
  try {
    const std::string expansion = YAML::Exp::Escape(stream);
    const YAML::Mark mark = stream.CurrentMark();
    return treeloom_test::HexBytes(expansion) + " then @" +
           std::to_string(mark.pos) + " " + std::to_string(mark.line) + ":" +
           std::to_string(mark.column);
  } catch (const YAML::ParserException& e) {
    return "error " + e.msg + " @" + std::to_string(e.mark.pos) + " " +
           std::to_string(e.mark.line) + ":" + std::to_string(e.mark.column);
  }
}

// An escape whose bytes are all decoded is read in place; one the stream
// delivers a byte at a time is read byte by byte. Both give the same text,
// the same position after it, and the same errors at the same marks: every
// kind of escape, valid or not, surrogates, line breaks and the end of the
// input inside it.
TEST(ScalarFastPaths, EscapesReadInPlaceAgreeWithTheByteByByteReading) {
  const char* const starts[] = {"\\", "\\", "\\", "'"};
  const char escaped[] = "0abt\tnvfre \"/\\N_LPxuUxuU'qZ9\n\r\x04";
  const char* const tails[] = {"",     "4",        "41",       "e9",
                               "00e9", "D834",     "DD1E",     "d83d\\ude00",
                               "D834\\uDD1E", "D834\\u0041", "0001F600",
                               "00110000", "FFFFFFFF", "g1",     "4G",
                               "12\n34", "'",     "\\n",      "0010FFFF"};
  std::mt19937 rng(11);
  for (int round = 0; round < 4000; ++round) {
    std::string escape = starts[rng() % 4];
    escape += escaped[rng() % (sizeof escaped - 1)];
    escape += tails[rng() % (sizeof tails / sizeof *tails)];
    // Cut short now and then, so that the input ends inside the escape.
    if (rng() % 5 == 0) escape.resize(rng() % escape.size());
    SCOPED_TRACE(treeloom_test::HexBytes(escape));

    treeloom_test::RawStream whole(escape + "!!!!!!!!!!!!");
    ASSERT_TRUE(whole.stream.EnsureLookAhead(escape.size() + 10));
    const std::string inPlace = EscapeOutcome(whole.stream);

    const std::string input = "\xEF\xBB\xBF" + escape + "!!!!!!!!!!!!";
    ChunkedBuf buf(input, 1);
    std::istream in(&buf);
    YAML::Stream trickle(in);
    ASSERT_LT(trickle._Buffered(), 10u);
    ASSERT_EQ(inPlace, EscapeOutcome(trickle));
  }
}

}  // namespace
