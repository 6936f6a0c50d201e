// SPDX-License-Identifier: MIT
// ostream_wrapper: the sink of emitted text. It collects the text in memory
// or hands it straight to a caller's output stream, and tracks the position
// of the next character, which the emitter's layout decisions read.
#ifndef TREELOOM_OSTREAM_WRAPPER_H_
#define TREELOOM_OSTREAM_WRAPPER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

#include "treeloom/export.h"

namespace YAML {

/// Positions count bytes, so a character of several UTF-8 bytes advances
/// the column by its byte count; only a line feed starts a new line (a
/// carriage return is an ordinary character). In stream mode the caller's
/// stream is written with its unformatted write and never examined: a
/// failing stream is not reported and the counters count what was handed to
/// it. The stream must outlive the wrapper, which neither flushes nor closes
/// it.
class TREELOOM_API ostream_wrapper {
 public:
  /// Buffer mode: the text is kept in memory.
  ostream_wrapper();
  /// Stream mode: the text goes to `out`.
  explicit ostream_wrapper(std::ostream& out);
  ostream_wrapper(const ostream_wrapper&) = delete;
  ostream_wrapper& operator=(const ostream_wrapper&) = delete;
  ~ostream_wrapper();

  void write(const std::string& s) { write(s.data(), s.size()); }
  // Always inlined: a compiler left to choose may keep a copy for a
  // constant argument out of line, a call for every indicator written.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  void write(const char* p, std::size_t n) {
    // A short write, which most of an emitter's are (an indicator, a
    // blank, a line break, an indentation, a short scalar), goes in place
    // while the buffer has room, without a call; written from a constant,
    // it folds to a few stores. In stream mode the buffer stays empty, so
    // that the test of its room sends every write to the stream.
    if (n <= ShortWrite && position + n + 1 <= buffer.size()) {
      WriteShort(p, n);
      return;
    }
    WriteOut(p, n);
  }

  /// The same as write("\n", 1) and as a write of `n` blanks, told
  /// without looking at the bytes: the line breaks and indentation that
  /// make up much of a writer's output.
  void newline() {
    if (position + 2 <= buffer.size()) {
      buffer[position++] = '\n';
      ++line;
      column = 0;
      inComment = false;
      return;
    }
    WriteOut("\n", 1);
  }
  void blanks(std::size_t n) {
    if (n <= ShortWrite && position + n + 1 <= buffer.size()) {
      WriteShortBlanks(n);
      return;
    }
    WriteBlanks(n);
  }

  /// Buffer mode: makes room for a text of `n` characters in all, so that
  /// a writer that knows about how long its text will be spares the copies
  /// of a buffer that grows as it goes. Stream mode: nothing.
  void reserve(std::size_t n);

  /// Buffer mode: the text written so far, NUL-terminated; the pointer
  /// stays valid until the next write. Stream mode: null.
  const char* str() const { return stream ? nullptr : buffer.data(); }

  /// Buffer mode: hands the text written so far over to the caller without
  /// copying it, and starts again empty at line 0, column 0. Stream mode:
  /// an empty string, and nothing changes.
  std::string release();

  /// Characters written so far.
  std::size_t pos() const { return position; }
  /// Line feeds written so far: the 0-based line of the next character.
  std::size_t row() const { return line; }
  /// Characters since the last line feed: the 0-based column of the next
  /// character.
  std::size_t col() const { return column; }
  /// True when a comment is open on the current line (set_comment() was
  /// called and no line feed has been written since).
  bool comment() const { return inComment; }
  void set_comment() { inComment = true; }

 private:
  // The longest write taken in place by write().
  static constexpr std::size_t ShortWrite = 16;
  // Copies n <= ShortWrite bytes to the buffer, which has room for them
  // and the NUL after, as at most two words that overlap, and counts the
  // line feeds they hold from the same words.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// Inlined where `p` is a small array and `n` unknown, the branches for
// longer writes, never taken then, look to GCC like reads past its end.
#pragma GCC diagnostic ignored "-Warray-bounds"
#if __GNUC__ >= 11
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#endif
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  void WriteShort(const char* p, std::size_t n) {
    char* const to = &buffer[position];
    position += n;
    std::uint64_t first = 0, last = 0;
    if (n >= 8) {
      std::memcpy(&first, p, 8);
      std::memcpy(&last, p + n - 8, 8);
      std::memcpy(to, &first, 8);
      std::memcpy(to + n - 8, &last, 8);
    } else if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
      first = a;
      last = b;
    } else if (n >= 2) {
      std::uint16_t a, b;
      std::memcpy(&a, p, 2);
      std::memcpy(&b, p + n - 2, 2);
      std::memcpy(to, &a, 2);
      std::memcpy(to + n - 2, &b, 2);
      first = a;
      last = b;
    } else if (n == 1) {
      to[0] = p[0];
      first = static_cast<unsigned char>(p[0]);
    }
    // A zero byte is no line feed, so the words' unused bytes count none.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Feeds = Ones * '\n';
    const std::uint64_t x = first ^ Feeds, y = last ^ Feeds;
    if ((((x - Ones) & ~x) | ((y - Ones) & ~y)) & (Ones * 0x80)) {
      CountLines(to, n);
      return;
    }
    column += n;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // n <= ShortWrite blanks into a buffer with room for them and the NUL
  // after, as at most two words that overlap.
  void WriteShortBlanks(std::size_t n) {
    char* const to = &buffer[position];
    position += n;
    column += n;
    constexpr std::uint64_t Blanks = 0x2020202020202020ull;
    if (n >= 8) {
      std::memcpy(to, &Blanks, 8);
      std::memcpy(to + n - 8, &Blanks, 8);
    } else if (n >= 4) {
      std::memcpy(to, &Blanks, 4);
      std::memcpy(to + n - 4, &Blanks, 4);
    } else if (n >= 2) {
      std::memcpy(to, &Blanks, 2);
      std::memcpy(to + n - 2, &Blanks, 2);
    } else if (n == 1) {
      to[0] = ' ';
    }
  }
  // The blanks of stream mode, of a buffer that must grow, or of a long
  // run.
  void WriteBlanks(std::size_t n);
  // The line and column after n bytes just written at `text`, which hold
  // a line feed.
  void CountLines(const char* text, std::size_t n);
  void WriteOut(const char* p, std::size_t n);
  // The writes of stream mode and the long ones of buffer mode, out of the
  // way of the short writes that make up most of an emitter's output.
  void WriteLong(const char* p, std::size_t n);

  // In buffer mode `buffer` is always longer than the text, and everything
  // past the text is NUL, so str() needs no terminator written; in stream
  // mode it is empty.
  std::string buffer;
  std::ostream* stream;
  std::size_t position = 0;
  std::size_t line = 0;
  std::size_t column = 0;
  bool inComment = false;
};

}  // namespace YAML

#endif  // TREELOOM_OSTREAM_WRAPPER_H_
