// SPDX-License-Identifier: MIT
// Stream: decodes a caller's input stream (UTF-8, UTF-16 or UTF-32 of either
// byte order, detected from the first bytes) into one sequence of UTF-8
// bytes with a look-ahead queue and the Mark of the current character; a
// carriage return that no line feed follows is read as a line feed. The
// caller's stream is borrowed and must outlive the Stream; it may be read up
// to 2048 bytes beyond the last character consumed.
#ifndef TREELOOM_READER_STREAM_H_
#define TREELOOM_READER_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

enum InputEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

class TREELOOM_API Stream {
 public:
  /// The byte that `peek` and `get` return once the input is exhausted.
  static constexpr char EndOfInput = '\x04';
  static constexpr std::size_t PrefetchSize = 2048;

  explicit Stream(std::istream& input);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  Stream(Stream&&) = delete;
  Stream& operator=(Stream&&) = delete;

  /// True while characters remain. A 0x04 byte of UTF-8 input is a
  /// character like any other: the end is where the first EndOfInput was
  /// appended, not wherever the byte appears.
  explicit operator bool() const {
    // The buffered test first: it decides most calls without reaching
    // into the caller's stream.
    return (head_ < tail_ && (endPos_ < 0 || mark_.pos < endPos_)) ||
           input_.good();
  }
  bool operator!() const { return !static_cast<bool>(*this); }

  /// The current byte, or EndOfInput when the queue is empty.
  char peek() const { return head_ < tail_ ? data_[head_] : EndOfInput; }

  /// Returns the current byte and consumes it, keeping the mark.
  char get() {
    const char ch = peek();
    AdvanceCurrent();
    ++mark_.column;
    if (ch == '\n') {
      mark_.column = 0;
      ++mark_.line;
    }
    return ch;
  }
  /// The next n bytes, consumed.
  std::string get(int n);
  /// Consumes n bytes; nothing for n <= 0.
  void eat(int n) {
    for (int i = 0; i < n; ++i) get();
  }

  Mark CurrentMark() const { return mark_; }
  Mark::value_type pos() const { return mark_.pos; }
  Mark::value_type line() const { return mark_.line; }
  Mark::value_type column() const { return mark_.column; }
  void ZeroColumn() { mark_.column = 0; }

  /// True when byte i of the look-ahead exists, decoding up to it if needed.
  /// Past the end of the input the look-ahead is padded with EndOfInput.
  bool EnsureLookAhead(std::size_t i) const {
    return tail_ - head_ > i || _ReadAheadTo(i);
  }
  /// Byte i of the look-ahead; EnsureLookAhead(i) must have been true.
  char LookAt(std::size_t i) const { return data_[head_ + i]; }

  InputEncoding encoding() const { return encoding_; }

  // Bulk access for the scanner's inner loops. `_Front` points at the
  // current byte, `_Buffered` says how many bytes are decoded from there on.
  const char* _Front() const { return data_ + head_; }
  std::size_t _Buffered() const { return tail_ - head_; }
  /// Consumes n buffered bytes that the caller has checked hold no line
  /// feed; the same as n calls of get(), without the per-byte work.
  void _SkipInLine(std::size_t n) {
    head_ += n;
    mark_.pos += static_cast<Mark::value_type>(n);
    mark_.column += static_cast<Mark::value_type>(n);
    if (head_ == tail_) _ReadAheadTo(0);
  }

  /// Steps over the line feed at the front and the `n` bytes after it,
  /// none of them a line break, where more than n + 1 bytes are buffered:
  /// the next line's column n, without reading ahead.
  void _StepOverLineFeedWithinBuffer(std::size_t n) {
    head_ += n + 1;
    mark_.pos += static_cast<Mark::value_type>(n + 1);
    mark_.column = static_cast<Mark::value_type>(n);
    ++mark_.line;
  }

  /// _SkipInLine for fewer bytes than are buffered, which leaves some to
  /// read without reading ahead: n < _Buffered().
  void _StepWithinBuffer(std::size_t n) {
    head_ += n;
    mark_.pos += static_cast<Mark::value_type>(n);
    mark_.column += static_cast<Mark::value_type>(n);
  }

  /// Steps over a byte order mark at the front, which takes no column:
  /// one may open any document of a stream, as it may open the first.
  void _SkipByteOrderMark() {
    head_ += 3;
    mark_.pos += 3;
    if (head_ == tail_) _ReadAheadTo(0);
  }

  bool _ReadAheadTo(std::size_t i) const;

  /// A character that YAML text may not hold where it stands: a control
  /// character other than tab, line feed and carriage return, which no
  /// YAML text holds; or DEL, a C1 control other than U+0085, a byte order
  /// mark after the start, or U+FFFE or U+FFFF, which only a quoted scalar
  /// may hold. The stream notes them as it decodes, in order, and the
  /// scanner, which knows where quoted scalars are, refuses them.
  struct Restricted {
    Mark mark;
    std::uint32_t codePoint = 0;
    bool quotedOnly = false;
  };
  /// The first restricted character not yet looked at, if any.
  const Restricted* FirstRestricted() const {
    return restrictedHead_ < restricted_.size() ? &restricted_[restrictedHead_]
                                                : nullptr;
  }
  /// Drops the first restricted character, once it stood where it may.
  void DropFirstRestricted() const {
    if (++restrictedHead_ == restricted_.size()) {
      restricted_.clear();
      restrictedHead_ = 0;
    }
  }

 private:
  void AdvanceCurrent() {
    if (head_ < tail_) {
      ++head_;
      ++mark_.pos;
    }
    if (head_ == tail_) _ReadAheadTo(0);
  }

  void DetectEncoding();
  void StreamInUtf8() const;
  void StreamInUtf16() const;
  void StreamInUtf32() const;
  unsigned char GetNextByte() const;
  bool FillPrefetch() const;
  // Up to n bytes of the input into `out`: how many came, 0 at its end or
  // on a read error, which end the input.
  std::size_t ReadInput(char* out, std::size_t n) const;

  // The queue is a sliding window data_[head_, tail_) in one growable
  // buffer: constant-time indexing and front removal, and a whole block of
  // decoded input appended with one copy.
  char* Reserve(std::size_t n) const;
  void Append(char ch) const {
    *Reserve(1) = ch;
    ++tail_;
  }
  void QueueCodePoint(std::uint32_t cp) const;
  void NormaliseBreaks(std::size_t live) const;
  void NoteRestricted() const;

  std::istream& input_;
  Mark mark_;
  InputEncoding encoding_ = Utf8;

  mutable std::unique_ptr<char[]> buffer_;
  mutable char* data_ = nullptr;
  mutable std::size_t capacity_ = 0;
  mutable std::size_t head_ = 0;
  mutable std::size_t tail_ = 0;

  // The position of the first EndOfInput appended, -1 before it is.
  mutable std::int64_t endPos_ = -1;
  // A carriage return decoded last, not yet queued: whether it is a line
  // break of its own depends on the character after it.
  mutable bool heldCr_ = false;

  // The restricted characters noted and not yet dropped, from
  // restrictedHead_ on; how far the decoded bytes were examined for them
  // (an absolute position), and the line and line start there.
  mutable std::vector<Restricted> restricted_;
  mutable std::size_t restrictedHead_ = 0;
  mutable std::int64_t examinedTo_ = 0;
  mutable Mark::value_type examinedLine_ = 0;
  mutable std::int64_t examinedLineStart_ = 0;
  // A U+0004 decoded from UTF-16 or UTF-32 is queued as U+FFFD (the byte
  // 0x04 stands for the end); its position is noted here until examined.
  mutable std::vector<std::int64_t> replacedControls_;

  std::unique_ptr<unsigned char[]> prefetch_;
  mutable std::size_t prefetchSize_ = 0;
  mutable std::size_t prefetchUsed_ = 0;
};

}  // namespace YAML

#endif  // TREELOOM_READER_STREAM_H_
