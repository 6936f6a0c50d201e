// SPDX-License-Identifier: MIT
// ByteBlock and ByteSet: sixteen bytes of decoded text tested at once, for
// the reader's inner loops that look for the few bytes ending a run of
// ordinary text. A test gives a mask with bit k set for byte k, so the
// first hit is found by counting trailing zeros, with one branch per block
// instead of one per byte. With SSE2, which every x86-64 processor has, a
// test is a few instructions; elsewhere it is a plain loop over the bytes.
#ifndef TREELOOM_READER_BYTE_BLOCK_H_
#define TREELOOM_READER_BYTE_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace YAML {

class ByteBlock {
 public:
  static constexpr std::size_t Size = 16;

  /// The Size bytes from p, which must all be readable.
  explicit ByteBlock(const unsigned char* p) {
#if defined(__SSE2__)
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#else
    std::memcpy(b, p, Size);
#endif
  }

  /// The bytes equal to c.
  std::uint32_t Equal(unsigned char c) const {
#if defined(__SSE2__)
    return Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
#else
    std::uint32_t m = 0;
    for (std::size_t k = 0; k < Size; ++k)
      m |= static_cast<std::uint32_t>(b[k] == c) << k;
    return m;
#endif
  }

  /// The bytes below c, as unsigned values; c must not be 0.
  std::uint32_t Below(unsigned char c) const {
#if defined(__SSE2__)
    // x < c exactly when min(x, c - 1) is x.
    const __m128i top = _mm_set1_epi8(static_cast<char>(c - 1));
    return Mask(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v));
#else
    std::uint32_t m = 0;
    for (std::size_t k = 0; k < Size; ++k)
      m |= static_cast<std::uint32_t>(b[k] < c) << k;
    return m;
#endif
  }

  /// Writes the Size bytes to d, which must have room for them.
  void StoreTo(char* d) const {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
#else
    std::memcpy(d, b, Size);
#endif
  }

 private:
  friend class ByteSet;
#if defined(__SSE2__)
  static std::uint32_t Mask(__m128i m) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
  }
  __m128i v;
#else
  unsigned char b[Size];
#endif
};

/// A few byte values, found in a block with one comparison each. The
/// comparisons come in fixed groups of eight, the unused ones repeating a
/// value, so that a test runs straight through with no loop of its own.
class ByteSet {
 public:
  static constexpr std::size_t MaxBytes = 16;

  /// No byte: usable() is false.
  ByteSet() = default;
  /// The bytes b with table[b] != 0 (of 256 entries). With none, or more
  /// than MaxBytes of them, the set is not usable, and a caller keeps to
  /// its table: comparing with each would cost more than looking bytes up.
  explicit ByteSet(const unsigned char* table) {
    std::size_t count = 0;
    for (int b = 0; b < 256; ++b) {
      if (table[b] == 0) continue;
      if (count == MaxBytes) return;
      values[count++] = static_cast<unsigned char>(b);
    }
    if (count == 0) return;
    for (std::size_t k = count; k < MaxBytes; ++k) values[k] = values[0];
    groups = count > Group ? 2 : 1;
    few = count <= Few;
#if defined(__SSE2__)
    for (std::size_t k = 0; k < MaxBytes; ++k)
      splats[k] = _mm_set1_epi8(static_cast<char>(values[k]));
#endif
    // The stops of scalar text are mostly blanks, line breaks and the
    // end-of-input byte, all below 0x21: every byte up to the highest of
    // them is one range, told in two steps, and the few above it are
    // compared one by one. That names some bytes outside the set too
    // (other controls, which text seldom holds), so it serves Candidates.
    std::size_t top = 0x21;
    while (top > 0 && table[top - 1] == 0) --top;
    if (top == 0) return;
    std::size_t above = 0;
    for (int b = static_cast<int>(top); b < 256; ++b) {
      if (table[b] == 0) continue;
      if (above == MaxAbove) return;
      aboveValues[above++] = static_cast<unsigned char>(b);
    }
    // Worth it only when cheaper than the exact comparisons.
    if (1 + above >= (few ? Few : groups * Group)) return;
    rangeEnd = static_cast<unsigned char>(top);
    aboveCount = above;
#if defined(__SSE2__)
    rangeTop = _mm_set1_epi8(static_cast<char>(top - 1));
    for (std::size_t k = 0; k < above; ++k)
      aboveSplats[k] = _mm_set1_epi8(static_cast<char>(aboveValues[k]));
#endif
  }

  bool usable() const { return groups > 0; }

  /// Every byte of `block` in the set, and maybe some others below 0x21:
  /// a caller looks up each byte named before it takes it for one of the
  /// set. Cheaper than In for most sets of scalar text. REQUIRES: usable().
  std::uint32_t Candidates(const ByteBlock& block) const {
    if (rangeEnd == 0) return In(block);
#if defined(__SSE2__)
    const __m128i v = block.v;
    __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(v, rangeTop), v);
    for (std::size_t k = 0; k < aboveCount; ++k)
      m = _mm_or_si128(m, _mm_cmpeq_epi8(v, aboveSplats[k]));
    return ByteBlock::Mask(m);
#else
    std::uint32_t m = block.Below(rangeEnd);
    for (std::size_t k = 0; k < aboveCount; ++k) m |= block.Equal(aboveValues[k]);
    return m;
#endif
  }

  /// The bytes of `block` in the set; REQUIRES: usable().
  std::uint32_t In(const ByteBlock& block) const {
    // The run of a block scalar stops at three bytes, so half a group
    // does: four comparisons instead of eight.
    if (few) return InFew(block);
    std::uint32_t m = InGroup(block, 0);
    if (groups > 1) m |= InGroup(block, Group);
    return m;
  }

 private:
  static constexpr std::size_t Group = 8;
  static constexpr std::size_t Few = 4;

  std::uint32_t InFew(const ByteBlock& block) const {
#if defined(__SSE2__)
    const __m128i v = block.v;
    const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(v, splats[0]),
                                   _mm_cmpeq_epi8(v, splats[1]));
    const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, splats[2]),
                                   _mm_cmpeq_epi8(v, splats[3]));
    return ByteBlock::Mask(_mm_or_si128(a, b));
#else
    std::uint32_t m = 0;
    for (std::size_t k = 0; k < Few; ++k) m |= block.Equal(values[k]);
    return m;
#endif
  }

  std::uint32_t InGroup(const ByteBlock& block, std::size_t from) const {
#if defined(__SSE2__)
    const __m128i* s = splats + from;
    const __m128i v = block.v;
    const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(v, s[0]), _mm_cmpeq_epi8(v, s[1]));
    const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, s[2]), _mm_cmpeq_epi8(v, s[3]));
    const __m128i c = _mm_or_si128(_mm_cmpeq_epi8(v, s[4]), _mm_cmpeq_epi8(v, s[5]));
    const __m128i d = _mm_or_si128(_mm_cmpeq_epi8(v, s[6]), _mm_cmpeq_epi8(v, s[7]));
    return ByteBlock::Mask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
#else
    std::uint32_t m = 0;
    for (std::size_t k = from; k < from + Group; ++k) m |= block.Equal(values[k]);
    return m;
#endif
  }

  static constexpr std::size_t MaxAbove = 8;

  std::size_t groups = 0;
  bool few = false;  // at most Few bytes: the rest repeat the first
  unsigned char values[MaxBytes] = {};
  // Candidates' form, when it has one: the bytes below rangeEnd, and
  // aboveCount more.
  unsigned char rangeEnd = 0;
  std::size_t aboveCount = 0;
  unsigned char aboveValues[MaxAbove] = {};
#if defined(__SSE2__)
  __m128i splats[MaxBytes] = {};
  __m128i rangeTop = {};
  __m128i aboveSplats[MaxAbove] = {};
#endif
};

/// The index of the lowest bit set; m must not be 0.
inline unsigned FirstBit(std::uint32_t m) {
  return static_cast<unsigned>(__builtin_ctz(m));
}
/// The index of the highest bit set; m must not be 0.
inline unsigned LastBit(std::uint32_t m) {
  return 31u - static_cast<unsigned>(__builtin_clz(m));
}
/// The number of bits set in a block's mask (its low 16 bits). Counted
/// here in a few steps: without a target that has the instruction, the
/// compiler's builtin is a call.
inline unsigned BitCount(std::uint32_t m) {
  m = m - ((m >> 1) & 0x5555u);
  m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
  m = (m + (m >> 4)) & 0x0F0Fu;
  return (m + (m >> 8)) & 0x1Fu;
}

/// What SkipPlainText found in the text it stepped over.
struct PlainTextRun {
  std::size_t end = 0;            // where it stopped
  std::size_t lineFeeds = 0;      // the line feeds before `end`
  std::size_t lastLineStart = 0;  // just past the last of them, if any
};

/// Steps over p[from, to) two blocks at a time while no byte of them may
/// need the stream's closer look: a C0 control other than tab, line feed
/// and carriage return, DEL, or 0xC2 or 0xEF, which may begin a C1 control
/// or a byte order mark. It stops at the first pair holding one, or where
/// fewer than two blocks remain, counting the line feeds it passed. Every
/// mask is combined in the vector registers, one test per pair, and line
/// feeds are counted there too, so that text with a line break every few
/// dozen bytes runs without a branch that the text decides.
inline PlainTextRun SkipPlainText(const unsigned char* p, std::size_t from,
                                  std::size_t to) {
  constexpr std::size_t Pair = 2 * ByteBlock::Size;
  PlainTextRun run;
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i c0Top = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const __m128i space = _mm_set1_epi8(0x20);
  const auto odd = [&](__m128i v, __m128i isLf) {
    const __m128i c0 = _mm_cmpeq_epi8(_mm_min_epu8(v, c0Top), v);
    const __m128i allowed =
        _mm_or_si128(isLf, _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)));
    const __m128i lead =
        _mm_or_si128(_mm_cmpeq_epi8(v, del),
                     _mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_cmpeq_epi8(v, ef)));
    return _mm_or_si128(_mm_andnot_si128(allowed, c0), lead);
  };
  // Each byte lane of `counts` takes at most two line feeds a round, so it
  // is summed before 128 rounds can overflow it.
  __m128i counts = zero;
  unsigned rounds = 0;
  const auto sum = [&] {
    const __m128i s = _mm_sad_epu8(counts, zero);
    run.lineFeeds += static_cast<std::size_t>(_mm_cvtsi128_si32(s)) +
                     static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    counts = zero;
    rounds = 0;
  };
  while (i + Pair <= to) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(p + i + ByteBlock::Size));
    const __m128i lfA = _mm_cmpeq_epi8(a, lf);
    const __m128i lfB = _mm_cmpeq_epi8(b, lf);
    // Printable ASCII (0x20 to 0x7E, the only bytes above 0x1F that stay
    // positive once one is added) and line feeds are the common case, told
    // in three steps a block; anything else has the full test.
    const __m128i okA =
        _mm_or_si128(_mm_cmpgt_epi8(_mm_add_epi8(a, one), space), lfA);
    const __m128i okB =
        _mm_or_si128(_mm_cmpgt_epi8(_mm_add_epi8(b, one), space), lfB);
    if (_mm_movemask_epi8(_mm_and_si128(okA, okB)) != 0xFFFF &&
        _mm_movemask_epi8(_mm_or_si128(odd(a, lfA), odd(b, lfB))) != 0)
      break;
    counts = _mm_sub_epi8(_mm_sub_epi8(counts, lfA), lfB);
    if (++rounds == 127) sum();
    i += Pair;
  }
  sum();
  // The last line feed is found once, looking back from the end: it is
  // seldom more than a line away.
  if (run.lineFeeds != 0) {
    std::size_t k = i;
    for (;;) {
      k -= ByteBlock::Size;
      const std::uint32_t m = ByteBlock(p + k).Equal('\n');
      if (m != 0) {
        run.lastLineStart = k + LastBit(m) + 1;
        break;
      }
    }
  }
#else
  for (; i + Pair <= to; i += Pair) {
    bool plain = true;
    for (std::size_t k = i; k < i + Pair && plain; ++k) {
      const unsigned char b = p[k];
      plain = !((b < 0x20 && b != '\t' && b != '\n' && b != '\r') ||
                b == 0x7F || b == 0xC2 || b == 0xEF);
    }
    if (!plain) break;
    for (std::size_t k = i; k < i + Pair; ++k) {
      if (p[k] != '\n') continue;
      ++run.lineFeeds;
      run.lastLineStart = k + 1;
    }
  }
#endif
  run.end = i;
  return run;
}

/// The number of spaces p[0, avail) begins with.
inline std::size_t LeadingSpaces(const char* p, std::size_t avail) {
  std::size_t n = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  while (n + ByteBlock::Size <= avail) {
    const std::uint32_t other = ~ByteBlock(bytes + n).Equal(' ') & 0xFFFFu;
    if (other != 0) return n + FirstBit(other);
    n += ByteBlock::Size;
  }
  while (n < avail && p[n] == ' ') ++n;
  return n;
}

}  // namespace YAML

#endif  // TREELOOM_READER_BYTE_BLOCK_H_
