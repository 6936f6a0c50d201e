// SPDX-License-Identifier: MIT
// The character stream: encoding detection, decoding into UTF-8, marks, the
// end of input, look-ahead, and bulk reading in blocks of 2048 bytes.
#include "reader/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ios>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include "treeloom/mark.h"

#include "support/generated_input.h"
#include "support/raw_stream.h"

namespace {

using treeloom_test::HexBytes;
using YAML::Stream;

constexpr char Eoi = Stream::EndOfInput;

// Raw bytes written as numbers, so that zero bytes and bytes above 0x7F
// need no escapes.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

// The standard UTF-8 form of a Unicode scalar value; the oracle for what the
// stream must produce.
std::string Utf8Of(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Utf8Of(const std::vector<std::uint32_t>& cps) {
  std::string out;
  for (std::uint32_t cp : cps) out += Utf8Of(cp);
  return out;
}

std::string Unit16(std::uint32_t unit, bool bigEndian) {
  const char hi = static_cast<char>((unit >> 8) & 0xFF);
  const char lo = static_cast<char>(unit & 0xFF);
  return bigEndian ? std::string{hi, lo} : std::string{lo, hi};
}

std::string Units16(const std::vector<std::uint32_t>& units, bool bigEndian) {
  std::string out;
  for (std::uint32_t unit : units) out += Unit16(unit, bigEndian);
  return out;
}

std::string Unit32(std::uint32_t unit, bool bigEndian) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((unit >> shift) & 0xFF);
  if (!bigEndian) std::reverse(out.begin(), out.end());
  return out;
}

struct EncodingCase {
  const char* name;
  YAML::InputEncoding encoding;
  std::string mark;
  std::size_t unitSize;
};

// Parameterised tests print the encoding by name.
void PrintTo(const EncodingCase& encoding, std::ostream* out) {
  *out << encoding.name;
}

const EncodingCase kEncodings[] = {
    {"Utf8", YAML::Utf8, "\xEF\xBB\xBF", 1},
    {"Utf16LE", YAML::Utf16LE, "\xFF\xFE", 2},
    {"Utf16BE", YAML::Utf16BE, "\xFE\xFF", 2},
    {"Utf32LE", YAML::Utf32LE, std::string("\xFF\xFE\0\0", 4), 4},
    {"Utf32BE", YAML::Utf32BE, std::string("\0\0\xFE\xFF", 4), 4},
};

// Code points in the given encoding, with surrogate pairs in UTF-16.
std::string Encode(const std::vector<std::uint32_t>& cps,
                   YAML::InputEncoding encoding) {
  std::string out;
  for (std::uint32_t cp : cps) {
    switch (encoding) {
      case YAML::Utf8:
        out += Utf8Of(cp);
        break;
      case YAML::Utf16LE:
      case YAML::Utf16BE: {
        const bool be = encoding == YAML::Utf16BE;
        if (cp >= 0x10000) {
          out += Unit16(0xD800 + ((cp - 0x10000) >> 10), be);
          out += Unit16(0xDC00 + ((cp - 0x10000) & 0x3FF), be);
        } else {
          out += Unit16(cp, be);
        }
        break;
      }
      case YAML::Utf32LE:
      case YAML::Utf32BE:
        out += Unit32(cp, encoding == YAML::Utf32BE);
        break;
    }
  }
  return out;
}

// Every character up to the end of input, through get().
std::string Drain(Stream& stream) {
  std::string out;
  for (int guard = 0; stream && guard < (1 << 22); ++guard) out += stream.get();
  return out;
}

// How far the caller's input has been read, without touching its state.
std::streamoff Taken(std::istream& in) {
  return in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

// A stream buffer over fixed bytes whose bulk reads deliver at most `chunk`
// bytes at a time, as a pipe or a socket may; code units then arrive split
// at any offset.
class ChunkedBuf : public std::streambuf {
 public:
  ChunkedBuf(const std::string& data, std::streamsize chunk)
      : data_(data), chunk_(chunk) {
    char* begin = &data_[0];
    setg(begin, begin, begin + data_.size());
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

TEST(Stream, DetectsEncodingFromFirstBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    YAML::InputEncoding encoding;
    std::string text;
  };
  const Case cases[] = {
      {"empty input", Bytes({}), YAML::Utf8, Bytes({})},
      {"utf8 without mark", Bytes({'a', 'b'}), YAML::Utf8, "ab"},
      {"utf8 mark is dropped", Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'}), YAML::Utf8,
       "ab"},
      {"utf8 mark alone", Bytes({0xEF, 0xBB, 0xBF}), YAML::Utf8, ""},
      {"only the first utf8 mark is dropped",
       Bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}), YAML::Utf8,
       Bytes({0xEF, 0xBB, 0xBF})},
      {"partial utf8 mark at end", Bytes({0xEF, 0xBB}), YAML::Utf8,
       Bytes({0xEF, 0xBB})},
      {"partial utf8 mark then text", Bytes({0xEF, 0xBB, 'a'}), YAML::Utf8,
       Bytes({0xEF, 0xBB, 'a'})},
      {"EF then text", Bytes({0xEF, 'a'}), YAML::Utf8, Bytes({0xEF, 'a'})},
      {"EF alone", Bytes({0xEF}), YAML::Utf8, Bytes({0xEF})},
      {"utf16le with mark", Bytes({0xFF, 0xFE, 'a', 0, '\n', 0, 'b', 0}),
       YAML::Utf16LE, "a\nb"},
      {"utf16be with mark", Bytes({0xFE, 0xFF, 0, 'a', 0, 'b'}), YAML::Utf16BE,
       "ab"},
      {"utf16be without mark", Bytes({0, 'a', 0, 'b'}), YAML::Utf16BE, "ab"},
      {"utf16le without mark", Bytes({'a', 0, 'b', 0}), YAML::Utf16LE, "ab"},
      {"utf16le single unit without mark", Bytes({'a', 0}), YAML::Utf16LE, "a"},
      {"utf32le with mark", Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}),
       YAML::Utf32LE, "a"},
      {"utf32be with mark", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}),
       YAML::Utf32BE, "a"},
      {"utf32be without mark", Bytes({0, 0, 0, 'a'}), YAML::Utf32BE, "a"},
      {"utf32le without mark", Bytes({'a', 0, 0, 0}), YAML::Utf32LE, "a"},
      {"utf32 zero code point", Bytes({0, 0, 0, 0}), YAML::Utf32BE, Bytes({0})},
      {"utf32le mark alone", Bytes({0xFF, 0xFE, 0, 0}), YAML::Utf32LE, ""},
      {"utf32be mark alone", Bytes({0, 0, 0xFE, 0xFF}), YAML::Utf32BE, ""},
      {"utf16be mark alone", Bytes({0xFE, 0xFF}), YAML::Utf16BE, ""},
      {"utf16le mark alone", Bytes({0xFF, 0xFE}), YAML::Utf16LE, ""},
      // FF FE 00 then a non-zero byte: the first unit is 00 xx.
      {"utf16le mark then unit 00 xx", Bytes({0xFF, 0xFE, 0, 'a', 'b', 0}),
       YAML::Utf16LE, Bytes({0xE6, 0x84, 0x80, 'b'})},
      {"utf16le mark then one zero byte", Bytes({0xFF, 0xFE, 0}), YAML::Utf16LE,
       ""},
      {"utf16le mark then one byte", Bytes({0xFF, 0xFE, 'a'}), YAML::Utf16LE,
       ""},
      {"utf16le mark then letter", Bytes({0xFF, 0xFE, 'a', 0}), YAML::Utf16LE,
       "a"},
      {"utf16le second mark is a character", Bytes({0xFF, 0xFE, 0xFF, 0xFE}),
       YAML::Utf16LE, Bytes({0xEF, 0xBB, 0xBF})},
      {"x 00 00 then other is utf16le", Bytes({'a', 0, 0, 'a'}), YAML::Utf16LE,
       Bytes({'a', 0xE6, 0x84, 0x80})},
      {"x 00 00 at end is utf16le", Bytes({'a', 0, 0}), YAML::Utf16LE, "a"},
      {"FE alone", Bytes({0xFE}), YAML::Utf8, Bytes({0xFE})},
      {"FE then text", Bytes({0xFE, 'a'}), YAML::Utf8, Bytes({0xFE, 'a'})},
      {"FF alone", Bytes({0xFF}), YAML::Utf8, Bytes({0xFF})},
      {"FF FF", Bytes({0xFF, 0xFF}), YAML::Utf8, Bytes({0xFF, 0xFF})},
      {"zero byte alone", Bytes({0}), YAML::Utf8, Bytes({0})},
      {"zero then named byte", Bytes({0, 0xFF}), YAML::Utf8, Bytes({0, 0xFF})},
      {"two zero bytes", Bytes({0, 0}), YAML::Utf8, Bytes({0, 0})},
      {"two zero bytes then other", Bytes({0, 0, 'a'}), YAML::Utf8,
       Bytes({0, 0, 'a'})},
      {"00 00 FE at end", Bytes({0, 0, 0xFE}), YAML::Utf8, Bytes({0, 0, 0xFE})},
      {"00 00 FE 00", Bytes({0, 0, 0xFE, 0}), YAML::Utf8,
       Bytes({0, 0, 0xFE, 0})},
      {"one letter", Bytes({'a'}), YAML::Utf8, "a"},
      {"BB first", Bytes({0xBB, 'a'}), YAML::Utf8, Bytes({0xBB, 'a'})},
      {"BF first", Bytes({0xBF}), YAML::Utf8, Bytes({0xBF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.bytes);
    Stream stream(in);
    EXPECT_EQ(stream.encoding(), c.encoding);
    EXPECT_EQ(stream.CurrentMark(), YAML::Mark(0, 0, 0));
    EXPECT_EQ(HexBytes(Drain(stream)), HexBytes(c.text));
    EXPECT_EQ(stream.pos(), static_cast<std::int32_t>(c.text.size()));
  }
}

class StreamEncoding
    : public ::testing::TestWithParam<std::tuple<EncodingCase, bool>> {};

TEST_P(StreamEncoding, DecodesMixedTextToUtf8) {
  const EncodingCase& enc = std::get<0>(GetParam());
  const bool withMark = std::get<1>(GetParam());
  // Starts with a letter so that detection without a mark works; then one,
  // two, three and four byte characters and both line break forms.
  const std::vector<std::uint32_t> cps = {
      'k',   'e',   'y',    ':',     ' ',      0xE9,   '\n',
      '-',   ' ',   0x4E2D, 0x1F600, '\r',     '\n',   0x80,
      0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF, 0xFEFF, 0};
  std::istringstream in((withMark ? enc.mark : std::string()) +
                        Encode(cps, enc.encoding));
  Stream stream(in);
  EXPECT_EQ(stream.encoding(), enc.encoding);
  EXPECT_EQ(stream.peek(), 'k');
  EXPECT_EQ(HexBytes(Drain(stream)), HexBytes(Utf8Of(cps)));
  EXPECT_EQ(stream.CurrentMark(),
            YAML::Mark(static_cast<std::int32_t>(Utf8Of(cps).size()), 2, 22));
}

TEST_P(StreamEncoding, MarksCountDecodedBytesAndLineFeeds) {
  const EncodingCase& enc = std::get<0>(GetParam());
  const bool withMark = std::get<1>(GetParam());
  // "\r\n" is one line break; a carriage return alone is one too, and
  // reads as a line feed, one character like the one it stands for.
  const std::vector<std::uint32_t> cps = {'a',  '\r', '\n', 'b', 0xE9,
                                          '\r', 'c',  '\n', 'd'};
  struct Step {
    char byte;
    YAML::Mark after;
  };
  const Step steps[] = {
      {'a', {1, 0, 1}},  {'\r', {2, 0, 2}},   {'\n', {3, 1, 0}},
      {'b', {4, 1, 1}},  {'\xC3', {5, 1, 2}}, {'\xA9', {6, 1, 3}},
      {'\n', {7, 2, 0}}, {'c', {8, 2, 1}},    {'\n', {9, 3, 0}},
      {'d', {10, 3, 1}}, {Eoi, {11, 3, 2}},   {Eoi, {12, 3, 3}},
  };
  std::istringstream in((withMark ? enc.mark : std::string()) +
                        Encode(cps, enc.encoding));
  Stream stream(in);
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(0, 0, 0));
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    EXPECT_EQ(static_cast<bool>(stream), step.byte != Eoi);
    EXPECT_EQ(stream.peek(), step.byte);
    EXPECT_EQ(stream.get(), step.byte);
    EXPECT_EQ(stream.CurrentMark(), step.after);
    EXPECT_EQ(stream.pos(), step.after.pos);
    EXPECT_EQ(stream.line(), step.after.line);
    EXPECT_EQ(stream.column(), step.after.column);
  }
  EXPECT_FALSE(stream);
}

INSTANTIATE_TEST_SUITE_P(
    AllEncodings, StreamEncoding,
    ::testing::Combine(::testing::ValuesIn(kEncodings), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<EncodingCase, bool>>&
           testInfo) {
      return std::string(std::get<0>(testInfo.param).name) +
             (std::get<1>(testInfo.param) ? "WithMark" : "WithoutMark");
    });

TEST(Stream, Utf16SurrogatesAndSpecialUnits) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::vector<std::uint32_t> units;
    std::string trailing;  // raw bytes after the units
    std::string text;
  };
  const Case cases[] = {
      {"pair", {0xD83D, 0xDE00}, "", "\xF0\x9F\x98\x80"},
      {"lowest pair", {0xD800, 0xDC00}, "", "\xF0\x90\x80\x80"},
      {"highest pair", {0xDBFF, 0xDFFF}, "", "\xF4\x8F\xBF\xBF"},
      {"high then letter", {0xD800, 0x61}, "", replacement + "a"},
      {"high then line feed", {0xD800, 0x0A}, "", replacement + "\n"},
      {"high at end", {0x61, 0xD800}, "", "a" + replacement},
      {"high then odd byte", {0xD800}, "x", replacement},
      {"lone low", {0xDC00}, "", replacement},
      {"lone low then letter", {0xDC00, 0x61}, "", replacement + "a"},
      {"high high low",
       {0xD800, 0xD800, 0xDC00},
       "",
       replacement + "\xF0\x90\x80\x80"},
      {"high high letter",
       {0xD800, 0xDBFF, 0x61},
       "",
       replacement + replacement + "a"},
      {"pair then low",
       {0xD800, 0xDC00, 0xDC00},
       "",
       "\xF0\x90\x80\x80" + replacement},
      {"high then U+0004", {0xD800, 0x04}, "", replacement + replacement},
      {"U+0004 is replaced", {0x61, 0x04, 0x62}, "", "a" + replacement + "b"},
      // After the letter, since FF FE 00 00 would be the UTF-32LE mark.
      {"U+0000", {0x61, 0x00, 0x62}, "", std::string("a\0b", 3)},
      {"byte order mark inside", {0x61, 0xFEFF}, "", "a\xEF\xBB\xBF"},
      {"odd trailing byte dropped", {0x61}, "b", "a"},
  };
  for (bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? " BE" : " LE"));
      std::istringstream in((bigEndian ? "\xFE\xFF" : "\xFF\xFE") +
                            Units16(c.units, bigEndian) + c.trailing);
      Stream stream(in);
      EXPECT_EQ(HexBytes(Drain(stream)), HexBytes(c.text));
    }
  }
}

TEST(Stream, Utf32CodePointsWithoutRangeCheck) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> units;
    std::string trailing;
    std::string text;
  };
  const Case cases[] = {
      {"letters", {0x61, 0x62}, "", "ab"},
      {"U+0004 is replaced", {0x04}, "", "\xEF\xBF\xBD"},
      {"two bytes lowest", {0x80}, "", "\xC2\x80"},
      {"two bytes highest", {0x7FF}, "", "\xDF\xBF"},
      {"three bytes lowest", {0x800}, "", "\xE0\xA0\x80"},
      {"surrogate value encoded as is", {0xD800}, "", "\xED\xA0\x80"},
      {"three bytes highest", {0xFFFF}, "", "\xEF\xBF\xBF"},
      {"four bytes lowest", {0x10000}, "", "\xF0\x90\x80\x80"},
      {"highest scalar value", {0x10FFFF}, "", "\xF4\x8F\xBF\xBF"},
      {"beyond unicode", {0x110000}, "", "\xF4\x90\x80\x80"},
      {"largest 21-bit value", {0x1FFFFF}, "", "\xF7\xBF\xBF\xBF"},
      {"keeps low 21 bits in four bytes", {0x200041}, "", "\xF0\x80\x81\x81"},
      {"all bits set", {0xFFFFFFFF}, "", "\xF7\xBF\xBF\xBF"},
      {"one trailing byte dropped", {0x61}, "x", "a"},
      {"two trailing bytes dropped", {0x61}, "xy", "a"},
      {"three trailing bytes dropped", {0x61}, "xyz", "a"},
  };
  for (bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? " BE" : " LE"));
      std::string bytes = Unit32(0xFEFF, bigEndian);
      for (std::uint32_t unit : c.units) bytes += Unit32(unit, bigEndian);
      std::istringstream in(bytes + c.trailing);
      Stream stream(in);
      EXPECT_EQ(HexBytes(Drain(stream)), HexBytes(c.text));
    }
  }
}

TEST(Stream, Utf8PassesBytesThroughUnchecked) {
  // Neither 0x04 nor malformed sequences are touched in UTF-8 input.
  const std::string bytes =
      Bytes({'a', 0x04, 'b', 0xC3, 0x28, 0xFF, 0x80, 0xED, 0xA0, 0x80, 0, 'z'});
  std::istringstream in(bytes);
  Stream stream(in);
  EXPECT_EQ(stream.encoding(), YAML::Utf8);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(stream);
    out += stream.get();
  }
  EXPECT_EQ(HexBytes(out), HexBytes(bytes));
  EXPECT_FALSE(stream);
  EXPECT_EQ(stream.peek(), Eoi);
}

// Once the input is exhausted, a 0x04 byte still queued is a character,
// not the end: the end is where the reader appended its own end byte.
TEST(Stream, EndByteOfTheInputIsNoEndOnceTheInputIsExhausted) {
  std::istringstream in("a\x04" "b\x04");
  Stream stream(in);
  // Looking past the last byte reads to the end of the input.
  ASSERT_TRUE(stream.EnsureLookAhead(4));
  ASSERT_EQ(stream.LookAt(4), Eoi);
  std::string out;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(stream);
    out += stream.get();
  }
  EXPECT_EQ(HexBytes(out), HexBytes("a\x04" "b\x04"));
  EXPECT_FALSE(stream);
  EXPECT_EQ(stream.peek(), Eoi);
}

TEST(Stream, EmptyInputEndsAtOnce) {
  std::istringstream in("");
  Stream stream(in);
  EXPECT_FALSE(stream);
  EXPECT_TRUE(!stream);
  EXPECT_EQ(stream.peek(), Eoi);
  // Past the end every get returns the end byte and still moves the mark.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(stream.get(), Eoi);
    EXPECT_EQ(stream.CurrentMark(), YAML::Mark(i, 0, i));
  }
  stream.ZeroColumn();
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(3, 0, 0));
}

TEST(Stream, FailedInputIsNeitherDetectedNorRead) {
  struct Case {
    const char* name;
    std::ios_base::iostate state;
  };
  const Case cases[] = {
      {"failed", std::ios_base::failbit},
      {"bad", std::ios_base::badbit},
      {"failed at end", std::ios_base::failbit | std::ios_base::eofbit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(Bytes({0xFF, 0xFE, 'a', 0}));
    in.setstate(c.state);
    Stream stream(in);
    EXPECT_FALSE(stream);
    EXPECT_EQ(stream.peek(), Eoi);
    EXPECT_EQ(stream.get(), Eoi);
    EXPECT_EQ(Taken(in), 0);
    EXPECT_EQ(in.rdstate(), c.state);
  }
}

// A stream buffer whose reads fail by throwing, as a file stream opened on
// a directory does.
class ThrowingBuf : public std::streambuf {
 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }
  std::streamsize xsgetn(char*, std::streamsize) override {
    throw std::ios_base::failure("read error");
  }
};

TEST(Stream, ReadErrorEndsTheInputAndMarksItBad) {
  ThrowingBuf buf;
  std::istream in(&buf);
  Stream stream(in);
  EXPECT_FALSE(stream);
  EXPECT_EQ(stream.peek(), Eoi);
  EXPECT_TRUE(in.bad());
}

// A stream buffer that delivers its bytes, then fails by throwing.
class FailingAfterBuf : public std::streambuf {
 public:
  explicit FailingAfterBuf(const std::string& data) : data_(data) {
    char* begin = &data_[0];
    setg(begin, begin, begin + data_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    const std::streamsize k =
        std::min(n, static_cast<std::streamsize>(egptr() - gptr()));
    if (k <= 0) throw std::ios_base::failure("read error");
    std::memcpy(out, gptr(), static_cast<std::size_t>(k));
    gbump(static_cast<int>(k));
    return k;
  }

 private:
  std::string data_;
};

// A read that fails after some blocks came ends the input after them, at
// every length around a block's: the bytes read stay, nothing follows.
TEST(Stream, ReadErrorAfterSomeBlocksEndsTheInputThere) {
  for (std::size_t size : {Stream::PrefetchSize - 1, Stream::PrefetchSize,
                           Stream::PrefetchSize + 1, 3 * Stream::PrefetchSize + 7}) {
    SCOPED_TRACE(size);
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
      text += i % 41 == 40 ? '\n' : static_cast<char>('a' + i % 26);
    FailingAfterBuf buf(text);
    std::istream in(&buf);
    Stream stream(in);
    EXPECT_EQ(Drain(stream), text);
    EXPECT_EQ(stream.peek(), Eoi);
    EXPECT_TRUE(in.bad());
  }
}

TEST(Stream, GetAndEatCountBytes) {
  struct Case {
    const char* name;
    bool useGet;
    int n;
    std::string text;  // what get(n) returns
    YAML::Mark after;
    char next;
  };
  const Case cases[] = {
      {"get none", true, 0, "", {0, 0, 0}, 'a'},
      {"get two", true, 2, "ab", {2, 0, 2}, '\n'},
      {"get over a line feed", true, 4, "ab\nc", {4, 1, 1}, 'd'},
      {"get past the end", true, 7, "ab\ncd\x04\x04", {7, 1, 4}, Eoi},
      {"eat none", false, 0, "", {0, 0, 0}, 'a'},
      {"eat negative", false, -3, "", {0, 0, 0}, 'a'},
      {"eat over a line feed", false, 3, "", {3, 1, 0}, 'c'},
      {"eat past the end", false, 9, "", {9, 1, 6}, Eoi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("ab\ncd");
    Stream stream(in);
    if (c.useGet) {
      EXPECT_EQ(HexBytes(stream.get(c.n)), HexBytes(c.text));
    } else {
      stream.eat(c.n);
    }
    EXPECT_EQ(stream.CurrentMark(), c.after);
    EXPECT_EQ(stream.peek(), c.next);
  }
}

TEST(Stream, GetOfManyBytesMatchesSingleGets) {
  // Long runs across line feeds, block boundaries and the end of input.
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += (i % 37 == 0) ? '\n' : static_cast<char>('a' + i % 26);
  const int lengths[] = {1, 2, 36, 37, 38, 2047, 2048, 2049, 4000};
  for (int n : lengths) {
    SCOPED_TRACE(n);
    std::istringstream bulkIn(text);
    std::istringstream singleIn(text);
    Stream bulk(bulkIn);
    Stream single(singleIn);
    for (int round = 0; round < 4; ++round) {
      std::string expected;
      for (int i = 0; i < n; ++i) expected += single.get();
      ASSERT_EQ(bulk.get(n), expected);
      ASSERT_EQ(bulk.CurrentMark(), single.CurrentMark());
    }
  }
}

TEST(Stream, LookAheadConsumesNothing) {
  std::istringstream in(Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0, '\n', 0}));
  Stream stream(in);
  ASSERT_TRUE(stream.EnsureLookAhead(3));
  EXPECT_EQ(stream.LookAt(0), 'a');
  EXPECT_EQ(stream.LookAt(1), '\xC3');
  EXPECT_EQ(stream.LookAt(2), '\xA9');
  EXPECT_EQ(stream.LookAt(3), '\n');
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(0, 0, 0));
  EXPECT_EQ(stream.peek(), 'a');
  // Just past the last character the look-ahead reads the end byte.
  ASSERT_TRUE(stream.EnsureLookAhead(4));
  EXPECT_EQ(stream.LookAt(4), Eoi);
  EXPECT_TRUE(stream);
  EXPECT_EQ(stream.get(4), "a\xC3\xA9\n");
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(4, 1, 0));
  EXPECT_FALSE(stream);
}

TEST(Stream, EachLookAheadPastTheEndAddsOneEndByte) {
  std::istringstream in("ab");
  Stream stream(in);
  // "ab" plus one end byte per call: 3, 4, 5, then 6 bytes, more than 5.
  int calls = 0;
  bool found = false;
  while (!found && calls < 10) {
    found = stream.EnsureLookAhead(5);
    ++calls;
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(stream.LookAt(0), 'a');
  EXPECT_EQ(stream.LookAt(1), 'b');
  for (std::size_t i = 2; i <= 5; ++i) EXPECT_EQ(stream.LookAt(i), Eoi);
  EXPECT_EQ(stream.get(3), "ab\x04");
}

// Every encoding, with and without a mark, through bulk reads that deliver
// at most `chunk` bytes, so that code units, surrogate pairs and UTF-8
// sequences meet a read boundary at every offset.
class StreamChunked : public ::testing::TestWithParam<
                          std::tuple<EncodingCase, bool, std::streamsize>> {};

TEST_P(StreamChunked, LongInputDecodesAcrossReadBoundaries) {
  const EncodingCase& enc = std::get<0>(GetParam());
  const bool withMark = std::get<1>(GetParam());
  const std::streamsize chunk = std::get<2>(GetParam());
  // Lone carriage returns and CR LF pairs land on every read boundary
  // somewhere; each lone one reads as a line feed, a pair stays a pair.
  const std::uint32_t cycle[] = {'a',   '\n', 0xE9, 0x4E2D, 0x1F600,
                                 'b',   0x10FFFF, '\r', 0x7FF, '\r',
                                 '\n', 0x800, 'z'};
  std::vector<std::uint32_t> cps = {'k'};
  for (int i = 0; i < 4000; ++i) cps.push_back(cycle[i % 13]);
  cps.push_back('\r');  // last of all, with nothing after it
  const std::string bytes =
      (withMark ? enc.mark : std::string()) + Encode(cps, enc.encoding);
  ASSERT_GT(bytes.size(), 3 * Stream::PrefetchSize);

  ChunkedBuf buf(bytes, chunk);
  std::istream in(&buf);
  Stream stream(in);
  EXPECT_EQ(stream.encoding(), enc.encoding);
  std::vector<std::uint32_t> read = cps;
  for (std::size_t i = 0; i < read.size(); ++i)
    if (read[i] == '\r' && (i + 1 == read.size() || read[i + 1] != '\n'))
      read[i] = '\n';
  const std::string expected = Utf8Of(read);
  const std::string actual = Drain(stream);
  ASSERT_EQ(actual.size(), expected.size());
  const auto diff =
      std::mismatch(actual.begin(), actual.end(), expected.begin());
  EXPECT_TRUE(diff.first == actual.end())
      << "first difference at byte " << (diff.first - actual.begin());
  EXPECT_EQ(stream.pos(), static_cast<std::int32_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    AllEncodings, StreamChunked,
    ::testing::Combine(::testing::ValuesIn(kEncodings), ::testing::Bool(),
                       ::testing::Values(std::streamsize{1}, std::streamsize{2},
                                         std::streamsize{3}, std::streamsize{5},
                                         std::streamsize{2046},
                                         std::streamsize{2047},
                                         std::streamsize{1 << 20})),
    [](const ::testing::TestParamInfo<
        std::tuple<EncodingCase, bool, std::streamsize>>& testInfo) {
      return std::string(std::get<0>(testInfo.param).name) +
             (std::get<1>(testInfo.param) ? "WithMark" : "WithoutMark") +
             "Chunk" + std::to_string(std::get<2>(testInfo.param));
    });

// The bulk decoders take whole code units straight from a block of input;
// the step decoders read a unit byte by byte. A stream buffer that hands
// over one byte per read leaves the bulk path nothing whole to take, so
// every unit goes the step way: the two must give the same characters and
// marks. Generated units favour what the paths treat apart: surrogates
// paired, unpaired and repeated, U+0004, out-of-range UTF-32 values, units
// across a block boundary, and a cut last unit.
TEST(Stream, BulkDecodersAgreeWithStepDecoders) {
  const std::uint32_t units16[] = {'a',    '\n',   0x04,   0xD800, 0xDBFF,
                                   0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFF,
                                   0xFEFF, 0x7FF,  0x800,  0};
  const std::uint32_t units32[] = {'a',      '\n',      0x04,     0xD800,
                                   0xDFFF,   0x10FFFF,  0x110000, 0x1FFFFF,
                                   0x200000, 0xFFFFFFFF, 0x80,    0};
  struct Run {
    std::string text;
    YAML::Mark mark;
  };
  const auto read = [](const std::string& bytes, std::streamsize chunk) {
    ChunkedBuf buf(bytes, chunk);
    std::istream in(&buf);
    Stream stream(in);
    Run run;
    run.text = Drain(stream);
    run.mark = stream.CurrentMark();
    return run;
  };
  std::mt19937 rng(11);
  for (const EncodingCase& enc : kEncodings) {
    if (enc.encoding == YAML::Utf8) continue;
    const bool wide = enc.unitSize == 4;
    const bool bigEndian =
        enc.encoding == YAML::Utf16BE || enc.encoding == YAML::Utf32BE;
    for (int round = 0; round < 150; ++round) {
      std::string bytes = enc.mark;
      const std::size_t count = rng() % 1500;
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t unit;
        if (rng() % 4 != 0)
          unit = wide ? units32[rng() % (sizeof units32 / sizeof *units32)]
                      : units16[rng() % (sizeof units16 / sizeof *units16)];
        else
          unit = wide ? static_cast<std::uint32_t>(rng())
                      : static_cast<std::uint32_t>(rng() % 0x10000);
        bytes += wide ? Unit32(unit, bigEndian) : Unit16(unit, bigEndian);
      }
      bytes.append(rng() % enc.unitSize, 'x');  // a cut last unit, maybe
      SCOPED_TRACE(std::string(enc.name) + " round " + std::to_string(round));
      const Run step = read(bytes, 1);
      for (const std::streamsize chunk :
           {std::streamsize{7}, std::streamsize{1} << 20}) {
        const Run bulk = read(bytes, chunk);
        ASSERT_EQ(HexBytes(bulk.text), HexBytes(step.text)) << chunk;
        ASSERT_EQ(bulk.mark, step.mark) << chunk;
      }
    }
  }
}

TEST(Stream, Utf16SurrogatesAtTheBlockBoundary) {
  // With whole 2048-byte reads, 1023 leading units put the next unit at
  // bytes 2046 and 2047 of the first block (after the mark, when there is
  // one); its partner then comes from the second block.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Tail {
    const char* name;
    std::vector<std::uint32_t> units;
    bool thenText;
    std::string text;
  };
  const Tail tails[] = {
      {"pair", {0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
      {"high then letter", {0xD83D, 0x78}, true, replacement + "x"},
      {"high high low",
       {0xD83D, 0xD83D, 0xDE00},
       true,
       replacement + "\xF0\x9F\x98\x80"},
      {"lone low", {0xDE00}, true, replacement},
      {"high at the end of input", {0xD83D}, false, replacement},
  };
  for (bool bigEndian : {false, true}) {
    for (bool withMark : {false, true}) {
      for (std::size_t lead : {1021u, 1022u, 1023u, 1024u}) {
        for (const Tail& tail : tails) {
          SCOPED_TRACE(std::string(tail.name) + (bigEndian ? " BE" : " LE") +
                       (withMark ? " with mark" : "") + " after " +
                       std::to_string(lead));
          std::vector<std::uint32_t> units(lead, 'a');
          units.insert(units.end(), tail.units.begin(), tail.units.end());
          if (tail.thenText) units.insert(units.end(), {'b', 'c', '\n'});
          std::string bytes = Units16(units, bigEndian);
          if (withMark) bytes = Unit16(0xFEFF, bigEndian) + bytes;
          std::istringstream in(bytes);
          Stream stream(in);
          const std::string expected = std::string(lead, 'a') + tail.text +
                                       (tail.thenText ? "bc\n" : "");
          const std::string actual = Drain(stream);
          ASSERT_GE(actual.size(), lead);
          EXPECT_EQ(actual.substr(0, lead), expected.substr(0, lead));
          EXPECT_EQ(HexBytes(actual.substr(lead)),
                    HexBytes(expected.substr(lead)));
        }
      }
    }
  }
}

TEST(Stream, ReadsAtMostOneBlockPastTheLastCharacterConsumed) {
  std::vector<std::uint32_t> cps;
  for (int i = 0; i < 7000; ++i)
    cps.push_back(i % 50 == 49 ? '\n'
                               : static_cast<std::uint32_t>('a' + i % 26));
  for (const EncodingCase& enc : kEncodings) {
    for (bool withMark : {false, true}) {
      SCOPED_TRACE(std::string(enc.name) + (withMark ? " with mark" : ""));
      const std::string prefix = withMark ? enc.mark : std::string();
      const std::string bytes = prefix + Encode(cps, enc.encoding);
      std::istringstream in(bytes);
      Stream stream(in);
      for (std::size_t consumed = 0;; ++consumed) {
        const std::streamoff limit = static_cast<std::streamoff>(
            prefix.size() + consumed * enc.unitSize + Stream::PrefetchSize);
        ASSERT_LE(Taken(in), limit) << "after " << consumed << " characters";
        if (!stream) break;
        stream.get();
      }
      EXPECT_EQ(Taken(in), static_cast<std::streamoff>(bytes.size()));
      EXPECT_EQ(stream.pos(), static_cast<std::int32_t>(cps.size()));
    }
  }
}

TEST(Stream, LeavesTheCallersInputWhereReadingStopped) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  std::istringstream in(text);
  {
    Stream stream(in);
    EXPECT_EQ(stream.get(10), text.substr(0, 10));
  }
  // One block was taken for the first character; nothing is put back.
  EXPECT_EQ(Taken(in), static_cast<std::streamoff>(Stream::PrefetchSize));
  EXPECT_EQ(in.get(), text[Stream::PrefetchSize]);
}

// A line longer than 2^31 bytes, skipped in bulk as the scanner skips
// blanks and comments, then crossed again byte by byte: every count keeps
// going where a 32-bit one would wrap to negative.
TEST(Stream, MarksStayExactPastTwoGiB) {
  using Pos = YAML::Mark::value_type;
  const std::uint64_t lineLength = (std::uint64_t{1} << 31) + 4;
  treeloom_test::GeneratedInput generated(lineLength, 'a', "\nb");
  Stream stream(generated.input);

  const std::uint64_t byteByByte = 8;
  for (std::uint64_t left = lineLength - byteByByte; left > 0;) {
    ASSERT_TRUE(stream.EnsureLookAhead(0xFFFF));
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(left, stream._Buffered()));
    stream._SkipInLine(n);
    left -= n;
  }
  Pos at = static_cast<Pos>(lineLength - byteByByte);
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(at, 0, at));
  for (std::uint64_t i = 0; i < byteByByte; ++i) {
    ASSERT_EQ(stream.get(), 'a');
    ++at;
    ASSERT_EQ(stream.CurrentMark(), YAML::Mark(at, 0, at));
  }
  EXPECT_EQ(at, Pos{2147483652});
  EXPECT_EQ(stream.get(), '\n');
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(at + 1, 1, 0));
  EXPECT_EQ(stream.get(), 'b');
  EXPECT_EQ(stream.CurrentMark(), YAML::Mark(at + 2, 1, 1));
  EXPECT_FALSE(stream);
}

// The restricted characters the stream notes, with their marks, against a
// plain reading of the bytes: many lines of every length, so that line
// feeds and restricted characters stand at every offset of the blocks the
// stream examines at once, read whole and through reads of a few bytes.
TEST(Stream, NotesRestrictedCharactersWithTheirMarksWhereverTheyStand) {
  const char* const pieces[] = {
      "a",   "bc",       "0123456789abcdefghijklmnop", "\n",  "\n\n", "  ",
      "\t",  "\r\n",     "\xC3\xA9",  "\xE2\x82\xAC",  "\x01", "\x04",
      "\x1F", "\x7F",    "\xC2\x80",  "\xC2\x85",      "\xC2\x9F", "\xC2\xA0",
      "\xEF\xBB\xBF",    "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xBF\xBD",
      "\xEF\xBC\x81"};
  struct Noted {
    std::int64_t pos, line, column;
    std::uint32_t codePoint;
    bool quotedOnly;
    bool operator==(const Noted& o) const {
      return pos == o.pos && line == o.line && column == o.column &&
             codePoint == o.codePoint && quotedOnly == o.quotedOnly;
    }
  };
  std::mt19937 rng(13);
  for (int round = 0; round < 150; ++round) {
    // Mostly plain text, so that long stretches hold no restricted
    // character; up to a few times the read-ahead block in all.
    std::string text = "k";
    const std::size_t count = 1 + rng() % 1200;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t pick = rng() % 4 == 0
                                   ? rng() % (sizeof pieces / sizeof *pieces)
                                   : rng() % 5;
      text += pieces[pick];
    }

    std::vector<Noted> expected;
    std::int64_t line = 0;
    std::int64_t lineStart = 0;
    const auto at = [&](std::size_t i) -> unsigned {
      return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned b = at(i);
      const auto pos = static_cast<std::int64_t>(i);
      if (b == '\n') {
        ++line;
        lineStart = pos + 1;
      } else if (b < 0x20 && b != '\t' && b != '\r') {
        expected.push_back({pos, line, pos - lineStart, b, false});
      } else if (b == 0x7F) {
        expected.push_back({pos, line, pos - lineStart, b, true});
      } else if (b == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F &&
                 at(i + 1) != 0x85) {
        expected.push_back({pos, line, pos - lineStart, at(i + 1), true});
      } else if (b == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) {
        expected.push_back({pos, line, pos - lineStart, 0xFEFF, true});
      } else if (b == 0xEF && at(i + 1) == 0xBF &&
                 (at(i + 2) == 0xBE || at(i + 2) == 0xBF)) {
        expected.push_back(
            {pos, line, pos - lineStart, at(i + 2) == 0xBE ? 0xFFFEu : 0xFFFFu, true});
      }
    }

    for (const std::streamsize chunk :
         {std::streamsize{1}, std::streamsize{7}, std::streamsize{1 << 20}}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", reads of " +
                   std::to_string(chunk));
      ChunkedBuf buf(text, chunk);
      std::istream in(&buf);
      Stream stream(in);
      std::vector<Noted> noted;
      // Consumed a stretch at a time, so that the stream reads on and
      // examines what it decodes piece by piece.
      const auto take = [&] {
        while (const Stream::Restricted* r = stream.FirstRestricted()) {
          noted.push_back({r->mark.pos, r->mark.line, r->mark.column,
                           r->codePoint, r->quotedOnly});
          stream.DropFirstRestricted();
        }
      };
      while (stream) {
        stream.EnsureLookAhead(rng() % 100);
        take();
        stream.eat(1 + static_cast<int>(rng() % 60));
      }
      take();
      ASSERT_EQ(noted.size(), expected.size());
      for (std::size_t k = 0; k < noted.size(); ++k)
        ASSERT_TRUE(noted[k] == expected[k])
            << "#" << k << " at " << expected[k].pos << ": noted "
            << noted[k].pos << " " << noted[k].line << ":" << noted[k].column
            << " U+" << std::hex << noted[k].codePoint;
    }
  }
}

}  // namespace
