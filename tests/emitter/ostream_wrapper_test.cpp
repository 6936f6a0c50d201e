// SPDX-License-Identifier: MIT
// The output sink: the text in both modes, and the position it tracks.
#include "treeloom/ostream_wrapper.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Position {
  std::size_t pos, row, col;
  bool comment;
};

void ExpectPosition(const YAML::ostream_wrapper& out, const Position& p) {
  EXPECT_EQ(out.pos(), p.pos);
  EXPECT_EQ(out.row(), p.row);
  EXPECT_EQ(out.col(), p.col);
  EXPECT_EQ(out.comment(), p.comment);
}

TEST(OstreamWrapper, NewBufferIsEmptyAndAtTheStart) {
  YAML::ostream_wrapper out;
  ASSERT_NE(out.str(), nullptr);
  EXPECT_STREQ(out.str(), "");
  ExpectPosition(out, {0, 0, 0, false});
}

TEST(OstreamWrapper, PositionAfterWrites) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    bool setCommentFirst;
    Position expected;
  };
  const Case cases[] = {
      {"nothing", {}, false, {0, 0, 0, false}},
      {"empty write", {""}, false, {0, 0, 0, false}},
      {"one line", {"abc"}, false, {3, 0, 3, false}},
      {"line feed inside", {"a\nbc"}, false, {4, 1, 2, false}},
      {"one character at a time",
       {"a", "\n", "b", "c"},
       false,
       {4, 1, 2, false}},
      {"carriage return is ordinary", {"a\nbc", "\r"}, false, {5, 1, 3, false}},
      {"ends with line feed", {"ab\n"}, false, {3, 1, 0, false}},
      {"two line feeds", {"\n\n"}, false, {2, 2, 0, false}},
      {"two-byte character", {"\xC3\xA9"}, false, {2, 0, 2, false}},
      {"four-byte character", {"x\xF0\x9F\x98\x80"}, false, {5, 0, 5, false}},
      {"comment stays open on its line",
       {"# c", "more"},
       true,
       {7, 0, 7, true}},
      {"line feed closes the comment",
       {"# c", "\n", "x"},
       true,
       {5, 1, 1, false}},
      {"line feed inside a write closes it", {"a\nb"}, true, {3, 1, 1, false}},
      // Writes longer than a short indicator or scalar take another path.
      {"long write without line feed",
       {std::string(40, 'x')},
       false,
       {40, 0, 40, false}},
      {"long write with line feeds",
       {"0123456789abcdefghij\nklmnopqrstuvwxyz\n0123"},
       false,
       {42, 2, 4, false}},
      {"long write starting with a line feed",
       {"ab", "\n" + std::string(20, 'y')},
       true,
       {23, 1, 20, false}},
      {"long write ending with a line feed",
       {std::string(20, 'z') + "\n"},
       false,
       {21, 1, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::ostream_wrapper out;
    if (c.setCommentFirst) out.set_comment();
    std::string all;
    for (const std::string& w : c.writes) {
      out.write(w);
      all += w;
    }
    ExpectPosition(out, c.expected);
    EXPECT_EQ(std::string(out.str()), all);
  }
}

// Single characters take a path of their own while the buffer has room,
// and the general one when it must grow: both keep text and position.
TEST(OstreamWrapper, SingleCharactersAcrossGrowth) {
  YAML::ostream_wrapper out;
  std::string all;
  for (int i = 0; i < 1000; ++i) {
    const char ch = i % 10 == 9 ? '\n' : static_cast<char>('a' + i % 7);
    if (i == 500) out.set_comment();
    out.write(&ch, 1);
    all += ch;
    ASSERT_EQ(out.pos(), all.size());
    ASSERT_EQ(out.col(), static_cast<std::size_t>(i % 10 == 9 ? 0 : i % 10 + 1));
    ASSERT_EQ(out.comment(), i >= 500 && i < 509);
  }
  EXPECT_EQ(out.row(), 100u);
  EXPECT_EQ(std::string(out.str()), all);
}

// Short writes are copied as words that overlap and their line feeds told
// from the same words: every length up to past the short ones, with a line
// feed at each place or none, after text of each length within a word,
// into a buffer with room and into one that must grow.
TEST(OstreamWrapper, ShortWritesOfEveryLengthAndLineFeedPlace) {
  for (const bool room : {false, true}) {
    for (std::size_t before = 0; before < 9; ++before) {
      for (std::size_t n = 0; n <= 20; ++n) {
        for (std::size_t feed = 0; feed <= n; ++feed) {  // n: no line feed
          std::string w(n, 'w');
          for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<char>('a' + i);
          if (feed < n) w[feed] = '\n';
          YAML::ostream_wrapper out;
          if (room) out.reserve(64);
          const std::string lead(before, 'x');
          out.write(lead);
          out.set_comment();
          out.write(w.data(), w.size());
          SCOPED_TRACE(::testing::Message() << "room " << room << " before "
                                            << before << " n " << n
                                            << " feed " << feed);
          const bool fed = feed < n;
          ExpectPosition(out, {before + n, fed ? 1u : 0u,
                               fed ? n - feed - 1 : before + n, !fed});
          // The text ends where it should: nothing past it but NUL.
          ASSERT_EQ(std::string(out.str()), lead + w);
        }
      }
    }
  }
}

// newline() and blanks() are writes of a line feed and of blanks told
// without looking at them: the text, the counters and the open comment
// must come out as those writes leave them, in a buffer with room or one
// that must grow, and in stream mode.
TEST(OstreamWrapper, NewlinesAndBlanksAreTheWritesOfThem) {
  for (const int mode : {0, 1, 2}) {  // growing, with room, stream
    for (std::size_t before = 0; before < 9; ++before) {
      for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " before "
                                          << before << " blanks " << n);
        std::ostringstream sinkA, sinkB;
        YAML::ostream_wrapper bufA, bufB, streamA(sinkA), streamB(sinkB);
        YAML::ostream_wrapper& a = mode == 2 ? streamA : bufA;
        YAML::ostream_wrapper& b = mode == 2 ? streamB : bufB;
        if (mode == 1) {
          a.reserve(128);
          b.reserve(128);
        }
        const std::string lead(before, 'x');
        a.write(lead);
        b.write(lead);
        a.set_comment();
        b.set_comment();
        a.blanks(n);
        b.write(std::string(n, ' '));
        ExpectPosition(a, {b.pos(), b.row(), b.col(), b.comment()});
        a.newline();
        b.write("\n", 1);
        ExpectPosition(a, {b.pos(), b.row(), b.col(), b.comment()});
        a.blanks(n);
        b.write(std::string(n, ' '));
        a.write("z", 1);
        b.write("z", 1);
        ExpectPosition(a, {b.pos(), b.row(), b.col(), b.comment()});
        if (mode == 2) {
          EXPECT_EQ(sinkA.str(), sinkB.str());
        } else {
          // Nothing past the text but NUL.
          ASSERT_EQ(std::string(a.str()), std::string(b.str()));
          EXPECT_EQ(std::string(a.str()).size(), a.pos());
        }
      }
    }
  }
}

TEST(OstreamWrapper, PointerAndLengthWriteTakesExactlyNCharacters) {
  YAML::ostream_wrapper out;
  out.write("abcdef", 3);
  out.write(std::string("x\0y", 3));
  EXPECT_EQ(out.pos(), 6u);
  EXPECT_EQ(std::string(out.str(), out.pos()), std::string("abcx\0y", 6));
}

TEST(OstreamWrapper, TextReflectsLaterWritesAfterGrowth) {
  YAML::ostream_wrapper out;
  out.write("a");
  EXPECT_STREQ(out.str(), "a");
  const std::string big(10000, 'z');
  out.write(big);
  EXPECT_EQ(std::string(out.str()), "a" + big);
}

// Room made ahead changes nothing that can be seen: the position, the text
// and what later writes and a release give, past the room too.
TEST(OstreamWrapper, ReserveKeepsTheTextAndThePosition) {
  YAML::ostream_wrapper out;
  out.write("ab\nc");
  out.reserve(64);
  ExpectPosition(out, {4, 1, 1, false});
  EXPECT_STREQ(out.str(), "ab\nc");
  out.reserve(2);  // less than the text: nothing is lost
  EXPECT_STREQ(out.str(), "ab\nc");
  const std::string more(100, 'x');
  out.write(more);
  EXPECT_EQ(std::string(out.str()), "ab\nc" + more);
  EXPECT_EQ(out.release(), "ab\nc" + more);

  std::ostringstream sink;
  YAML::ostream_wrapper streamed(sink);
  streamed.reserve(1000);
  streamed.write("d");
  EXPECT_EQ(sink.str(), "d");
  ExpectPosition(streamed, {1, 0, 1, false});
}

TEST(OstreamWrapper, StreamModeHandsEverythingToTheStream) {
  std::ostringstream sink;
  YAML::ostream_wrapper out(sink);
  out.write("ab\n");
  out.write("cd", 1);
  EXPECT_EQ(out.str(), nullptr);
  EXPECT_EQ(sink.str(), "ab\nc");
  ExpectPosition(out, {4, 1, 1, false});
}

// The short writes, line breaks and blanks that go in place in buffer mode
// reach the stream in stream mode, a reserve asked for or not.
TEST(OstreamWrapper, StreamModeTakesNoShortWriteInPlace) {
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "reserved" : "not reserved");
    std::ostringstream sink;
    YAML::ostream_wrapper out(sink);
    if (reserved) out.reserve(64);
    out.write("k:", 2);
    out.blanks(3);
    out.write("v", 1);
    out.newline();
    out.write("- x\n", 4);
    EXPECT_EQ(out.str(), nullptr);
    EXPECT_EQ(sink.str(), "k:   v\n- x\n");
    ExpectPosition(out, {11, 2, 0, false});
  }
}

TEST(OstreamWrapper, StreamModeCountsWhatAFailedStreamRefuses) {
  std::ostringstream sink;
  sink.setstate(std::ios::badbit);
  YAML::ostream_wrapper out(sink);
  out.write("abc\nd");
  EXPECT_EQ(sink.str(), "");
  ExpectPosition(out, {5, 1, 1, false});
}

TEST(OstreamWrapper, ReleaseHandsOverTheTextAndStartsAgain) {
  YAML::ostream_wrapper out;
  out.write("key: value\n" + std::string(30, 'v'));
  out.set_comment();
  EXPECT_EQ(out.release(), "key: value\n" + std::string(30, 'v'));
  ExpectPosition(out, {0, 0, 0, false});
  EXPECT_STREQ(out.str(), "");
  out.write("next");
  EXPECT_STREQ(out.str(), "next");
  EXPECT_EQ(out.release(), "next");
}

TEST(OstreamWrapper, ReleaseInStreamModeGivesNothing) {
  std::ostringstream stream;
  YAML::ostream_wrapper out(stream);
  out.write("abc");
  EXPECT_EQ(out.release(), "");
  ExpectPosition(out, {3, 0, 3, false});
  EXPECT_EQ(stream.str(), "abc");
}

}  // namespace
