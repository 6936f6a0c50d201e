// SPDX-License-Identifier: MIT
// Encoding detection and decoding of the character stream.
#include "reader/stream.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <string>

#include "reader/byte_block.h"

namespace YAML {

namespace {

// Readings of the encoding detector.
enum Reading { R00, RBB, RBF, REF, RFE, RFF, ROther, REnd };

Reading Classify(std::istream::int_type c) {
  if (c == std::istream::traits_type::eof()) return REnd;
  switch (c) {
    case 0x00: return R00;
    case 0xBB: return RBB;
    case 0xBF: return RBF;
    case 0xEF: return REF;
    case 0xFE: return RFE;
    case 0xFF: return RFF;
    default: return ROther;
  }
}

// States of the detector; the final ones name the encoding they select.
enum State {
  S0, S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, S13, S14, S15, S16,
  S17
};

struct Step {
  State next;
  int putBack;
};

Step Transition(State s, Reading r) {
  switch (s) {
    case S0:
      switch (r) {
        case R00: return {S1, 0};
        case REF: return {S15, 0};
        case RFE: return {S6, 0};
        case RFF: return {S7, 0};
        case ROther: return {S12, 0};
        default: return {S17, 1};
      }
    case S1:
      if (r == R00) return {S2, 0};
      if (r == ROther) return {S5, 2};
      return {S17, 2};
    case S2:
      if (r == R00) return {S4, 3};
      if (r == RFE) return {S3, 0};
      return {S17, 3};
    case S3: return r == RFF ? Step{S4, 0} : Step{S17, 4};
    case S6: return r == RFF ? Step{S5, 0} : Step{S17, 2};
    case S7: return r == RFE ? Step{S8, 0} : Step{S17, 2};
    case S8: return r == R00 ? Step{S9, 0} : Step{S10, 1};
    case S9: return r == R00 ? Step{S11, 0} : Step{S10, 2};
    case S12: return r == R00 ? Step{S13, 0} : Step{S17, 2};
    case S13: return r == R00 ? Step{S14, 0} : Step{S10, 3};
    case S14: return r == R00 ? Step{S11, 4} : Step{S10, 4};
    case S15: return r == RBB ? Step{S16, 0} : Step{S17, 2};
    case S16: return r == RBF ? Step{S17, 0} : Step{S17, 3};
    default: return {S17, 0};
  }
}

bool IsFinal(State s) {
  return s == S4 || s == S5 || s == S10 || s == S11 || s == S17;
}

InputEncoding EncodingOf(State s) {
  switch (s) {
    case S4: return Utf32BE;
    case S5: return Utf16BE;
    case S10: return Utf16LE;
    case S11: return Utf32LE;
    default: return Utf8;
  }
}

constexpr std::uint32_t ReplacementChar = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) { return (unit & 0xFC00) == 0xD800; }
bool IsLowSurrogate(std::uint32_t unit) { return (unit & 0xFC00) == 0xDC00; }

std::uint32_t CombineSurrogates(std::uint32_t high, std::uint32_t low) {
  return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}

}  // namespace

Stream::Stream(std::istream& input)
    : input_(input), prefetch_(new unsigned char[PrefetchSize]) {
  if (!input_) return;
  DetectEncoding();
  EnsureLookAhead(0);
}

Stream::~Stream() = default;

void Stream::DetectEncoding() {
  std::istream::int_type readings[4];
  int count = 0;
  State state = S0;
  while (!IsFinal(state) && count < 4) {
    const std::istream::int_type c = input_.get();
    readings[count++] = c;
    const Step step = Transition(state, Classify(c));
    if (step.putBack > 0) {
      input_.clear();
      for (int k = 0; k < step.putBack; ++k) {
        const std::istream::int_type back = readings[count - 1 - k];
        if (back != std::istream::traits_type::eof())
          input_.putback(std::istream::traits_type::to_char_type(back));
      }
    }
    state = step.next;
  }
  encoding_ = EncodingOf(state);
}

std::string Stream::get(int n) {
  std::string ret;
  if (n <= 0) return ret;
  ret.reserve(static_cast<std::size_t>(n));
  // Bytes already decoded in one line are copied at once; the rest goes
  // through get() so that line feeds and the end of input are kept exact.
  while (n > 0) {
    const std::size_t avail = tail_ - head_;
    const std::size_t want = static_cast<std::size_t>(n);
    std::size_t run = avail < want ? avail : want;
    if (run > 0) {
      const char* p = data_ + head_;
      const void* lf = std::memchr(p, '\n', run);
      if (lf) run = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
    }
    if (run > 0) {
      ret.append(data_ + head_, run);
      _SkipInLine(run);
      n -= static_cast<int>(run);
    } else {
      ret += get();
      --n;
    }
  }
  return ret;
}

char* Stream::Reserve(std::size_t n) const {
  if (capacity_ - tail_ >= n) return data_ + tail_;
  const std::size_t live = tail_ - head_;
  if (head_ > 0 && capacity_ - live >= n && live <= capacity_ / 2) {
    std::memmove(data_, data_ + head_, live);
  } else {
    std::size_t cap = capacity_ ? capacity_ : 2 * PrefetchSize;
    while (cap - live < n) cap *= 2;
    std::unique_ptr<char[]> grown(new char[cap]);
    if (live) std::memcpy(grown.get(), data_ + head_, live);
    buffer_ = std::move(grown);
    data_ = buffer_.get();
    capacity_ = cap;
  }
  head_ = 0;
  tail_ = live;
  return data_ + tail_;
}

bool Stream::_ReadAheadTo(std::size_t i) const {
  for (;;) {
    if (!input_.good()) {
      if (heldCr_) {
        // The input ends with a carriage return: a line break.
        heldCr_ = false;
        Append('\n');
      }
      if (endPos_ < 0)
        endPos_ = static_cast<std::int64_t>(mark_.pos) +
                  static_cast<std::int64_t>(tail_ - head_);
      Append(EndOfInput);
      break;
    }
    if (tail_ - head_ > i) break;
    const std::size_t live = tail_ - head_;
    switch (encoding_) {
      case Utf8: StreamInUtf8(); break;
      case Utf16LE:
      case Utf16BE: StreamInUtf16(); break;
      case Utf32LE:
      case Utf32BE: StreamInUtf32(); break;
    }
    NormaliseBreaks(live);
    NoteRestricted();
  }
  return tail_ - head_ > i;
}

namespace {

// How NoteRestricted classes a byte of the decoded text.
enum ByteClass : unsigned char {
  Plain = 0,
  LineFeed,
  Control,    // a C0 control other than tab, line feed and carriage return
  Delete,     // DEL
  LeadC2,     // may begin a C1 control
  LeadEF,     // may begin a byte order mark, U+FFFE or U+FFFF
};

struct ByteClasses {
  unsigned char of[256] = {};
  ByteClasses() {
    for (int b = 0; b < 0x20; ++b) of[b] = Control;
    of[static_cast<unsigned char>('\t')] = Plain;
    of[static_cast<unsigned char>('\r')] = Plain;
    of[static_cast<unsigned char>('\n')] = LineFeed;
    of[0x7F] = Delete;
    of[0xC2] = LeadC2;
    of[0xEF] = LeadEF;
  }
};

}  // namespace

// Examines the bytes decoded since the last call for restricted
// characters (see Restricted), keeping the line count as it goes so that
// each gets its exact mark. A character whose bytes are not all decoded
// yet is examined on the next call.
void Stream::NoteRestricted() const {
  static const ByteClasses classes;
  const std::int64_t base = static_cast<std::int64_t>(mark_.pos) -
                            static_cast<std::int64_t>(head_);
  std::size_t i = static_cast<std::size_t>(examinedTo_ - base);
  const auto note = [&](std::size_t at, std::uint32_t cp, bool quotedOnly) {
    const std::int64_t pos = base + static_cast<std::int64_t>(at);
    Restricted r;
    r.mark = Mark(static_cast<Mark::value_type>(pos), examinedLine_,
                  static_cast<Mark::value_type>(pos - examinedLineStart_));
    r.codePoint = cp;
    r.quotedOnly = quotedOnly;
    restricted_.push_back(r);
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_);
  const unsigned char* of = classes.of;
  std::size_t bytewiseTo = 0;
  for (; i < tail_; ++i) {
    // Nearly every byte is plain: eight of them are stepped over with one
    // test instead of eight rounds of the loop; eight that are not all
    // plain are then looked at one by one.
    if (i >= bytewiseTo) {
      // Thirty-two at a time first, then sixteen, line feeds counted from
      // masks: text has a line break every few dozen bytes, and stopping
      // at each would cost a mispredicted branch per line.
      Mark::value_type line = examinedLine_;
      std::int64_t lineStart = examinedLineStart_;
      const PlainTextRun run = SkipPlainText(bytes, i, tail_);
      if (run.lineFeeds != 0) {
        line += static_cast<Mark::value_type>(run.lineFeeds);
        lineStart = base + static_cast<std::int64_t>(run.lastLineStart);
      }
      i = run.end;
      while (i + ByteBlock::Size <= tail_) {
        const ByteBlock block(bytes + i);
        const std::uint32_t lineFeeds = block.Equal('\n');
        const std::uint32_t allowed =
            lineFeeds | block.Equal('\t') | block.Equal('\r');
        const std::uint32_t odd = (block.Below(0x20) & ~allowed) |
                                  block.Equal(0x7F) | block.Equal(0xC2) |
                                  block.Equal(0xEF);
        if (odd != 0) break;
        if (lineFeeds != 0) {
          line += static_cast<Mark::value_type>(BitCount(lineFeeds));
          lineStart = base + static_cast<std::int64_t>(i + LastBit(lineFeeds)) + 1;
        }
        i += ByteBlock::Size;
      }
      examinedLine_ = line;
      examinedLineStart_ = lineStart;
      while (i + 8 <= tail_ &&
             (of[bytes[i]] | of[bytes[i + 1]] | of[bytes[i + 2]] |
              of[bytes[i + 3]] | of[bytes[i + 4]] | of[bytes[i + 5]] |
              of[bytes[i + 6]] | of[bytes[i + 7]]) == Plain)
        i += 8;
      if (i >= tail_) break;
      bytewiseTo = i + 8;
    }
    const unsigned char b = bytes[i];
    const unsigned char c = of[b];
    if (c == Plain) continue;
    if (c == LineFeed) {
      ++examinedLine_;
      examinedLineStart_ = base + static_cast<std::int64_t>(i) + 1;
    } else if (c == Control) {
      note(i, b, false);
    } else if (c == Delete) {
      note(i, b, true);
    } else {
      const std::size_t need = c == LeadC2 ? 2 : 3;
      if (tail_ - i < need) {
        if (input_.good()) break;
        continue;
      }
      const unsigned char b1 = bytes[i + 1];
      if (c == LeadC2) {
        if (b1 >= 0x80 && b1 <= 0x9F && b1 != 0x85) note(i, b1, true);
      } else {
        const unsigned char b2 = bytes[i + 2];
        if (b1 == 0xBB && b2 == 0xBF) {
          note(i, 0xFEFF, true);
        } else if (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)) {
          note(i, b2 == 0xBE ? 0xFFFEu : 0xFFFFu, true);
        } else if (b1 == 0xBF && b2 == 0xBD && !replacedControls_.empty() &&
                   replacedControls_.front() ==
                       base + static_cast<std::int64_t>(i)) {
          // U+0004 of UTF-16 or UTF-32 input, queued as U+FFFD.
          note(i, 0x04, false);
          replacedControls_.erase(replacedControls_.begin());
        }
      }
    }
  }
  examinedTo_ = base + static_cast<std::int64_t>(i);
}

// A carriage return not followed by a line feed is a line break of its own
// (as old Mac editors write them) and becomes a line feed here, so that the
// scanner knows only two spellings of a line break: LF and CR LF. A CR at
// the end of what is decoded waits, unqueued, for the character after it.
// The character count stays the same, so marks are those of the input.
void Stream::NormaliseBreaks(std::size_t live) const {
  std::size_t start = head_ + live;
  if (heldCr_) {
    if (tail_ == start) return;
    heldCr_ = false;
    const char held = data_[start] == '\n' ? '\r' : '\n';
    Reserve(1);
    start = head_ + live;
    std::memmove(data_ + start + 1, data_ + start, tail_ - start);
    data_[start] = held;
    ++tail_;
  }
  char* p = data_ + start;
  char* const end = data_ + tail_;
  while (p < end) {
    p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (!p) break;
    if (p + 1 == end) {
      if (input_.good()) {
        heldCr_ = true;
        --tail_;
      } else {
        *p = '\n';
      }
      break;
    }
    if (p[1] != '\n') *p = '\n';
    ++p;
  }
}

std::size_t Stream::ReadInput(char* out, std::size_t n) const {
  std::streambuf* buf = input_.rdbuf();
  std::streamsize got = 0;
  if (buf) {
    // A stream buffer may throw on a read error (a file stream opened on a
    // directory does). The stream reports no errors of its own: a failed
    // read marks the input bad and ends it, like a failed input at the
    // start. The caller's exception mask still decides whether that throws.
    try {
      got = buf->sgetn(out, static_cast<std::streamsize>(n));
    } catch (...) {
      got = 0;
      input_.setstate(std::ios_base::badbit);
    }
  }
  if (got <= 0) {
    input_.setstate(std::ios_base::eofbit);
    return 0;
  }
  return static_cast<std::size_t>(got);
}

bool Stream::FillPrefetch() const {
  prefetchSize_ = ReadInput(reinterpret_cast<char*>(prefetch_.get()),
                            PrefetchSize);
  prefetchUsed_ = 0;
  return prefetchSize_ != 0;
}

unsigned char Stream::GetNextByte() const {
  if (prefetchUsed_ >= prefetchSize_ && !FillPrefetch()) return 0;
  return prefetch_[prefetchUsed_++];
}

void Stream::QueueCodePoint(std::uint32_t cp) const {
  if (cp == 0x04) {
    // Where it lands: after the queue, and after a carriage return still
    // held back, which goes in front of what is decoded now.
    replacedControls_.push_back(static_cast<std::int64_t>(mark_.pos) +
                                static_cast<std::int64_t>(tail_ - head_) +
                                (heldCr_ ? 1 : 0));
    cp = ReplacementChar;
  }
  char* out = Reserve(4);
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    tail_ += 1;
  } else if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | ((cp >> 6) & 0x1F));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    tail_ += 2;
  } else if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    tail_ += 3;
  } else {
    out[0] = static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    tail_ += 4;
  }
}

// UTF-8 is passed through unvalidated, so a whole block of buffered input is
// appended at once; only at a block boundary is a byte read on its own, which
// is where the input's end is noticed.
void Stream::StreamInUtf8() const {
  if (prefetchUsed_ < prefetchSize_) {
    const std::size_t n = prefetchSize_ - prefetchUsed_;
    std::memcpy(Reserve(n), prefetch_.get() + prefetchUsed_, n);
    tail_ += n;
    prefetchUsed_ = prefetchSize_;
    return;
  }
  // Once the bytes read ahead to tell the encoding are used up, UTF-8 is
  // read straight into the buffer, a block at a time: through the prefetch
  // buffer each byte would be copied once more, and each block would come
  // in two steps (its first byte, then the rest), each examined on its own.
  tail_ += ReadInput(Reserve(PrefetchSize), PrefetchSize);
}

void Stream::StreamInUtf16() const {
  const bool bigEndian = encoding_ == Utf16BE;
  const unsigned char* const p = prefetch_.get();
  auto unitAt = [&](std::size_t at) -> std::uint32_t {
    return bigEndian ? (std::uint32_t{p[at]} << 8) | p[at + 1]
                     : (std::uint32_t{p[at + 1]} << 8) | p[at];
  };

  // Bulk path: every step whose bytes are all buffered is decoded straight
  // from the prefetch buffer, with the same result as the step below.
  bool decoded = false;
  while (prefetchSize_ - prefetchUsed_ >= 2) {
    const std::uint32_t unit = unitAt(prefetchUsed_);
    if (IsLowSurrogate(unit)) {
      QueueCodePoint(ReplacementChar);
      prefetchUsed_ += 2;
    } else if (!IsHighSurrogate(unit)) {
      QueueCodePoint(unit);
      prefetchUsed_ += 2;
    } else {
      if (prefetchSize_ - prefetchUsed_ < 4) break;
      const std::uint32_t next = unitAt(prefetchUsed_ + 2);
      if (IsLowSurrogate(next)) {
        QueueCodePoint(CombineSurrogates(unit, next));
        prefetchUsed_ += 4;
      } else if (IsHighSurrogate(next)) {
        // The unpaired high surrogate is replaced and the next one starts a
        // step of its own, exactly as the pending surrogate does below.
        QueueCodePoint(ReplacementChar);
        prefetchUsed_ += 2;
      } else {
        QueueCodePoint(ReplacementChar);
        QueueCodePoint(next);
        prefetchUsed_ += 4;
      }
    }
    decoded = true;
  }
  if (decoded) return;

  auto readUnit = [&](std::uint32_t& unit) -> bool {
    const unsigned char b0 = GetNextByte();
    const unsigned char b1 = GetNextByte();
    if (!input_.good()) return false;
    unit = bigEndian ? (std::uint32_t{b0} << 8) | b1
                     : (std::uint32_t{b1} << 8) | b0;
    return true;
  };

  std::uint32_t unit = 0;
  if (!readUnit(unit)) return;
  if (IsLowSurrogate(unit)) {
    QueueCodePoint(ReplacementChar);
    return;
  }
  if (!IsHighSurrogate(unit)) {
    QueueCodePoint(unit);
    return;
  }
  for (;;) {
    std::uint32_t next = 0;
    if (!readUnit(next)) {
      QueueCodePoint(ReplacementChar);
      return;
    }
    if (IsLowSurrogate(next)) {
      QueueCodePoint(CombineSurrogates(unit, next));
      return;
    }
    QueueCodePoint(ReplacementChar);
    if (!IsHighSurrogate(next)) {
      QueueCodePoint(next);
      return;
    }
    unit = next;
  }
}

void Stream::StreamInUtf32() const {
  const bool bigEndian = encoding_ == Utf32BE;
  auto combine = [bigEndian](const unsigned char* b) -> std::uint32_t {
    return bigEndian ? (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                           (std::uint32_t{b[2]} << 8) | b[3]
                     : (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) |
                           (std::uint32_t{b[1]} << 8) | b[0];
  };
  if (prefetchSize_ - prefetchUsed_ >= 4) {
    while (prefetchSize_ - prefetchUsed_ >= 4) {
      QueueCodePoint(combine(prefetch_.get() + prefetchUsed_));
      prefetchUsed_ += 4;
    }
    return;
  }
  unsigned char b[4];
  for (unsigned char& byte : b) byte = GetNextByte();
  if (!input_.good()) return;
  QueueCodePoint(combine(b));
}

}  // namespace YAML
