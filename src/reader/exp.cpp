// SPDX-License-Identifier: MIT
// Definitions of the named patterns and the escape decoder.
#include "reader/exp.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"

namespace YAML {
namespace Exp {

// Every named pattern is precompiled: the scanner tests them once or more
// per input byte, and the first byte decides most tests.
#define TREELOOM_NAMED_EXP(name, definition)   \
  const RegEx& name() {                        \
    static const RegEx e = (definition).Precompiled(); \
    return e;                                  \
  }

TREELOOM_NAMED_EXP(SpaceChar, RegEx(' '))
TREELOOM_NAMED_EXP(TabChar, RegEx('\t'))
TREELOOM_NAMED_EXP(WhiteSpace, SpaceChar() || TabChar())
TREELOOM_NAMED_EXP(LineBreak, RegEx('\n') || RegEx("\r\n", OP_SEQUENCE))
TREELOOM_NAMED_EXP(WhiteSpaceOrBreak, WhiteSpace() || LineBreak())
TREELOOM_NAMED_EXP(DecimalDigit, RegEx('0', '9'))
TREELOOM_NAMED_EXP(Letter, RegEx('a', 'z') || RegEx('A', 'Z'))
TREELOOM_NAMED_EXP(LetterOrDigit, Letter() || DecimalDigit())
TREELOOM_NAMED_EXP(WordChar, LetterOrDigit() || RegEx('-'))
TREELOOM_NAMED_EXP(HexDigit,
                   DecimalDigit() || RegEx('A', 'F') || RegEx('a', 'f'))
TREELOOM_NAMED_EXP(
    NonPrintable,
    RegEx('\0') ||
        RegEx("\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x7F", OP_OR) ||
        RegEx('\x0E', '\x1F') ||
        (RegEx('\xC2') + (RegEx('\x80', '\x84') || RegEx('\x86', '\x9F'))))
TREELOOM_NAMED_EXP(ByteOrderMark, RegEx("\xEF\xBB\xBF", OP_SEQUENCE))
TREELOOM_NAMED_EXP(CommentStart, RegEx('#'))
TREELOOM_NAMED_EXP(AnchorChar, !(RegEx("[]{},", OP_OR) || WhiteSpaceOrBreak()))
TREELOOM_NAMED_EXP(AnchorTerminator,
                   RegEx("?:,]}%@`", OP_OR) || WhiteSpaceOrBreak())
TREELOOM_NAMED_EXP(UriChar,
                   WordChar() || RegEx("#;/?:@&=+$,_.!~*'()[]", OP_OR) ||
                       (RegEx('%') + HexDigit() + HexDigit()))
TREELOOM_NAMED_EXP(TagChar, WordChar() || RegEx("#;/?:@&=+$_.~*'()", OP_OR) ||
                                (RegEx('%') + HexDigit() + HexDigit()))
TREELOOM_NAMED_EXP(DocumentStartMarker,
                   RegEx("---", OP_SEQUENCE) + (WhiteSpaceOrBreak() || RegEx()))
TREELOOM_NAMED_EXP(DocumentEndMarker,
                   RegEx("...", OP_SEQUENCE) + (WhiteSpaceOrBreak() || RegEx()))
TREELOOM_NAMED_EXP(DocumentMarker, DocumentStartMarker() || DocumentEndMarker())
TREELOOM_NAMED_EXP(BlockEntryIndicator,
                   RegEx('-') + (WhiteSpaceOrBreak() || RegEx()))
TREELOOM_NAMED_EXP(KeyIndicator, RegEx('?') + WhiteSpaceOrBreak())
TREELOOM_NAMED_EXP(FlowKeyIndicator, RegEx('?') + WhiteSpaceOrBreak())
TREELOOM_NAMED_EXP(ValueIndicator, RegEx(':') + (WhiteSpaceOrBreak() || RegEx()))
// A ':' before a flow indicator or at the end of input is a value indicator
// too: a plain scalar cannot start there (it would end before its first
// character), so without these the scanner would make no progress on
// "[a:]" or "[a:", and "{a:[b]}" pairs a with [b].
TREELOOM_NAMED_EXP(FlowValueIndicator,
                   RegEx(':') + (WhiteSpaceOrBreak() || RegEx() ||
                                 RegEx(",[]{}", OP_OR)))
TREELOOM_NAMED_EXP(JsonValueIndicator, RegEx(':'))
TREELOOM_NAMED_EXP(PlainStart,
                   !(WhiteSpaceOrBreak() ||
                     RegEx(",[]{}#&*!|>%@`'\"", OP_OR) ||
                     (RegEx("-?:", OP_OR) + (WhiteSpaceOrBreak() || RegEx()))))
// In flow context '-', '?' and ':' begin a plain scalar only when a
// character that may continue one follows: not a blank, a line break, the
// end of input or a flow indicator ("[-]" holds no scalar, "[?x]" does).
TREELOOM_NAMED_EXP(FlowPlainStart,
                   !(WhiteSpaceOrBreak() ||
                     RegEx(",[]{}#&*!|>%@`'\"", OP_OR) ||
                     (RegEx("-?:", OP_OR) + (WhiteSpaceOrBreak() || RegEx() ||
                                             RegEx(",[]{}", OP_OR)))))
TREELOOM_NAMED_EXP(PlainEnd, RegEx(':') + (WhiteSpaceOrBreak() || RegEx()))
// A '?' inside a plain scalar is content in flow context as in block
// context ("[a?b]"); only a flow indicator or a ':' that a blank, the end or
// a flow indicator follows ends the scalar.
TREELOOM_NAMED_EXP(FlowPlainEnd,
                   (RegEx(':') + (WhiteSpaceOrBreak() || RegEx() ||
                                  RegEx(",[]{}", OP_OR))) ||
                       RegEx(",[]{}", OP_OR))
TREELOOM_NAMED_EXP(PlainScanEnd,
                   PlainEnd() || (WhiteSpaceOrBreak() + CommentStart()))
TREELOOM_NAMED_EXP(FlowPlainScanEnd,
                   FlowPlainEnd() || (WhiteSpaceOrBreak() + CommentStart()))
TREELOOM_NAMED_EXP(EscapedSingleQuote, RegEx("''", OP_SEQUENCE))
TREELOOM_NAMED_EXP(EscapedLineBreak, RegEx('\\') + LineBreak())
TREELOOM_NAMED_EXP(ChompingIndicator, RegEx("+-", OP_OR))
TREELOOM_NAMED_EXP(BlockHeaderIndicators,
                   (ChompingIndicator() + DecimalDigit()) ||
                       (DecimalDigit() + ChompingIndicator()) ||
                       ChompingIndicator() || DecimalDigit())

#undef TREELOOM_NAMED_EXP

std::uint32_t ParseHex(const std::string& text, const Mark& mark) {
  std::uint32_t value = 0;
  for (char ch : text) {
    std::uint32_t digit;
    if (ch >= '0' && ch <= '9')
      digit = static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      digit = static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      digit = static_cast<std::uint32_t>(ch - 'A' + 10);
    else
      throw ParserException(mark, ErrorMsg::BadHex);
    value = (value << 4) + digit;
  }
  return value;
}

std::string Str(std::uint32_t code) {
  return std::string(1, static_cast<char>(code & 0xFF));
}

namespace {

bool IsHighSurrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// True when the stream continues with "\u" and four hexadecimal digits
// that name a low surrogate. Consumes nothing.
bool LowSurrogateEscapeFollows(const Stream& in) {
  if (!in.EnsureLookAhead(5) || in.LookAt(0) != '\\' || in.LookAt(1) != 'u')
    return false;
  std::uint32_t cp = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    const char ch = in.LookAt(i);
    std::uint32_t digit;
    if (ch >= '0' && ch <= '9')
      digit = static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      digit = static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      digit = static_cast<std::uint32_t>(ch - 'A' + 10);
    else
      return false;
    cp = (cp << 4) + digit;
  }
  return IsLowSurrogate(cp);
}

// Consumes `count` characters and reads them as hexadecimal digits, as
// ParseHex reads them, without a string in between.
std::uint32_t ReadHex(Stream& in, int count) {
  std::uint32_t value = 0;
  bool bad = false;
  for (int i = 0; i < count; ++i) {
    const int digit = HexValue(in.get());
    if (digit < 0)
      bad = true;
    else
      value = (value << 4) + static_cast<std::uint32_t>(digit);
  }
  if (bad) throw ParserException(in.CurrentMark(), ErrorMsg::BadHex);
  return value;
}

}  // namespace

namespace {

// The UTF-8 encoding of `cp`, which must name a character.
void AppendUtf8(std::uint32_t cp, std::string& out) {
  char bytes[4];
  std::size_t n = 0;
  if (cp <= 0x7F) {
    bytes[n++] = static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    bytes[n++] = static_cast<char>(0xC0 + (cp >> 6));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    bytes[n++] = static_cast<char>(0xE0 + (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 + (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  if (n == 1)
    out += bytes[0];
  else
    out.append(bytes, n);
}

// The text of the escape "\ch" when it names a fixed one, with its size;
// null for the hexadecimal escapes and for what is no escape.
const char* FixedEscape(char ch, std::size_t& size) {
  size = 1;
  switch (ch) {
    case '0': return "\x00";
    case 'a': return "\x07";
    case 'b': return "\x08";
    case 't':
    case '\t': return "\x09";
    case 'n': return "\x0A";
    case 'v': return "\x0B";
    case 'f': return "\x0C";
    case 'r': return "\x0D";
    case 'e': return "\x1B";
    case ' ': return " ";
    case '"': return "\"";
    case '/': return "/";
    case '\\': return "\\";
    default: break;
  }
  size = ch == 'N' || ch == '_' ? 2 : 3;
  switch (ch) {
    case 'N': return "\xC2\x85";
    case '_': return "\xC2\xA0";
    case 'L': return "\xE2\x80\xA8";
    case 'P': return "\xE2\x80\xA9";
    default: return nullptr;
  }
}

void AppendFixedEscape(const char* text, std::size_t size, std::string& out) {
  if (size == 1)
    out += text[0];
  else
    out.append(text, size);
}

// The longest escape: "\U" and eight digits.
constexpr std::size_t LongestEscape = 10;

// An escape whose bytes p[0, LongestEscape) are decoded, read in place when
// it is a valid one: returns how many bytes it takes, or 0 for anything the
// stream's own reading must see (surrogates, errors), appending nothing.
std::size_t AppendBufferedEscape(const char* p, std::string& out) {
  const char escape = p[0];
  const char ch = p[1];
  if (escape == '\'') {
    if (ch != '\'') return 0;
    out += '\'';
    return 2;
  }
  const std::size_t digits = ch == 'x' ? 2 : ch == 'u' ? 4 : ch == 'U' ? 8 : 0;
  if (digits == 0) {
    std::size_t size = 0;
    const char* text = FixedEscape(ch, size);
    if (!text) return 0;
    AppendFixedEscape(text, size, out);
    return 2;
  }
  std::uint32_t cp = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(p[2 + i]);
    if (digit < 0) return 0;
    cp = (cp << 4) + static_cast<std::uint32_t>(digit);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  AppendUtf8(cp, out);
  return 2 + digits;
}

}  // namespace

namespace {

// How ReadQuotedRun takes the escape "\c", by the byte c: its text of one
// to three bytes, or its hexadecimal digits; 0 leaves it to the stream's own
// reading. Only "\L" and "\P" have a text longer than the escape, three
// bytes for two, so the text of a run fits in one and a half times as many
// bytes as the run.
struct QuotedEscapes {
  static constexpr unsigned char OneByte = 1;
  static constexpr unsigned char TwoBytes = 2;
  static constexpr unsigned char ThreeBytes = 3;
  static constexpr unsigned char Hex = 16;  // plus the number of digits

  unsigned char kind[256] = {};
  char text[256][3] = {};

  QuotedEscapes() {
    for (int c = 0; c < 256; ++c) {
      std::size_t size = 0;
      const char* t = FixedEscape(static_cast<char>(c), size);
      if (!t) continue;
      kind[c] = static_cast<unsigned char>(size);
      for (std::size_t k = 0; k < size; ++k) text[c][k] = t[k];
    }
    kind[static_cast<unsigned char>('x')] = Hex + 2;
    kind[static_cast<unsigned char>('u')] = Hex + 4;
    kind[static_cast<unsigned char>('U')] = Hex + 8;
  }
};

// The most input ReadQuotedRun reads into its own buffer before it appends
// that to the output; about a line or two.
constexpr std::size_t QuotedChunk = 240;
// The room a chunk's text takes beyond its one and a half times the chunk's
// length: an escape begun at its last byte, or a block written from there.
constexpr std::size_t QuotedSlack = std::max(LongestEscape, ByteBlock::Size);
constexpr std::size_t QuotedRoom = QuotedChunk + QuotedChunk / 2 + QuotedSlack;

// The escape at p[0, left), its backslash first, written at d + o when the
// fast reading takes it: returns the bytes it takes, or 0.
inline std::size_t TakeQuotedEscape(const QuotedEscapes& escapes,
                                    const char* p, std::size_t left, char* d,
                                    std::size_t& o) {
  if (left < 2) return 0;
  const auto c = static_cast<unsigned char>(p[1]);
  const unsigned char kind = escapes.kind[c];
  if (kind == QuotedEscapes::OneByte) {
    d[o++] = escapes.text[c][0];
    return 2;
  }
  if (kind == QuotedEscapes::TwoBytes) {
    d[o++] = escapes.text[c][0];
    d[o++] = escapes.text[c][1];
    return 2;
  }
  if (kind == QuotedEscapes::ThreeBytes) {
    d[o++] = escapes.text[c][0];
    d[o++] = escapes.text[c][1];
    d[o++] = escapes.text[c][2];
    return 2;
  }
  if (kind <= QuotedEscapes::Hex) return 0;
  const std::size_t digits = kind - QuotedEscapes::Hex;
  if (2 + digits > left) return 0;
  std::uint32_t cp = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const int digit = HexValue(p[2 + k]);
    if (digit < 0) return 0;
    cp = (cp << 4) + static_cast<std::uint32_t>(digit);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp <= 0x7F) {
    d[o++] = static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    d[o++] = static_cast<char>(0xC0 + (cp >> 6));
    d[o++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    d[o++] = static_cast<char>(0xE0 + (cp >> 12));
    d[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d[o++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    d[o++] = static_cast<char>(0xF0 + (cp >> 18));
    d[o++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    d[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d[o++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return 2 + digits;
}


// Reads p[i, limit) of a quoted run into d + o, as ReadQuotedRun describes,
// the room there holding (limit - i) * 3 / 2 + QuotedSlack bytes. Returns false at
// a stop that is no escape it takes; `escapeEnd` becomes o after the last
// escape taken.
inline bool ReadQuotedChunk(const QuotedEscapes& escapes, const char* p,
                            std::size_t& i, std::size_t limit,
                            std::size_t avail, const unsigned char* ordinary,
                            const ByteSet& notOrdinary, char* d,
                            std::size_t& o, std::size_t& escapeEnd) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  while (i < limit) {
    if (notOrdinary.usable() && i + ByteBlock::Size <= avail) {
      // A block is copied whole before its first stop is looked for, the
      // chunk's end counting as one: the bytes after the stop are written
      // over next, and the room takes a block at any byte of the chunk, as
      // no escape's text is longer than one and a half times the escape.
      const ByteBlock block(bytes + i);
      block.StoreTo(d + o);
      std::uint32_t hits = notOrdinary.Candidates(block);
      if (limit - i < ByteBlock::Size) hits |= 1u << (limit - i);
      if (hits == 0) {
        i += ByteBlock::Size;
        o += ByteBlock::Size;
        continue;
      }
      const unsigned first = FirstBit(hits);
      i += first;
      o += first;
      if (i >= limit) break;
      // A candidate that is no stop is text, copied with the block.
      if (ordinary[bytes[i]] == 0) {
        ++i;
        ++o;
        continue;
      }
    } else {
      while (i + 4 <= limit && (ordinary[bytes[i]] | ordinary[bytes[i + 1]] |
                                ordinary[bytes[i + 2]] |
                                ordinary[bytes[i + 3]]) == 0) {
        std::memcpy(d + o, p + i, 4);
        i += 4;
        o += 4;
      }
      if (i >= limit) break;
      if (ordinary[bytes[i]] == 0) {
        d[o++] = static_cast<char>(bytes[i]);
        ++i;
        continue;
      }
    }
    const std::size_t taken =
        bytes[i] == '\\' ? TakeQuotedEscape(escapes, p + i, avail - i, d, o)
                          : 0;
    if (taken == 0) return false;
    i += taken;
    escapeEnd = o;
  }
  return true;
}

}  // namespace

std::size_t ReadQuotedRun(const char* p, std::size_t avail,
                          const unsigned char* ordinary,
                          const ByteSet& notOrdinary, std::string& out,
                          std::size_t& escapeEnd) {
  static const QuotedEscapes escapes;
  // The text is written a chunk at a time to a buffer here and appended at
  // once: that spares sizing the output with zeros first and shrinking it
  // after, and a search for the closing quote to size it by. The quote is
  // a stop like any other.
  char local[QuotedRoom];
  std::size_t i = 0;
  bool more = true;
  while (i < avail && more) {
    const std::size_t limit = std::min(avail, i + QuotedChunk);
    const std::size_t before = out.size();
    std::size_t o = 0;
    std::size_t lastEscape = std::string::npos;
    more = ReadQuotedChunk(escapes, p, i, limit, avail, ordinary, notOrdinary,
                           local, o, lastEscape);
    out.append(local, o);
    if (lastEscape != std::string::npos) escapeEnd = before + lastEscape;
  }
  return i;
}

void AppendEscape(Stream& in, int codeLength, std::string& out) {
  std::uint32_t cp = ReadHex(in, codeLength);
  Mark mark = in.CurrentMark();
  // A character beyond the 16-bit range may be written as the two escapes
  // of its UTF-16 surrogate pair, as JSON writes it: "\uD834\uDD1E". A
  // surrogate on its own names no character.
  if (codeLength == 4 && IsHighSurrogate(cp) && LowSurrogateEscapeFollows(in)) {
    in.eat(2);  // the backslash and the 'u'
    const std::uint32_t low = ReadHex(in, 4);
    mark = in.CurrentMark();
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    throw ParserException(mark, ErrorMsg::InvalidUnicode + std::to_string(cp));
  AppendUtf8(cp, out);
}

std::string Escape(Stream& in, int codeLength) {
  std::string out;
  AppendEscape(in, codeLength, out);
  return out;
}

void AppendEscape(Stream& in, std::string& out) {
  // A valid escape whose bytes are all decoded is read in place and
  // consumed at once (none of them is a line feed); the byte-by-byte
  // reading below keeps the exact marks of every error.
  if (in._Buffered() >= LongestEscape) {
    if (const std::size_t taken = AppendBufferedEscape(in._Front(), out)) {
      in._SkipInLine(taken);
      return;
    }
  }

  const char escape = in.get();
  // An escape cut off by the end of the input leaves the scalar unclosed;
  // reading on would take the end-of-input sentinel for the escaped
  // character.
  if (!in) throw ParserException(in.CurrentMark(), ErrorMsg::EofInScalar);
  const char ch = in.get();

  // A doubled quote inside a single-quoted scalar.
  if (escape == '\'' && ch == '\'') {
    out += '\'';
    return;
  }

  std::size_t size = 0;
  if (const char* text = FixedEscape(ch, size)) {
    AppendFixedEscape(text, size, out);
    return;
  }
  switch (ch) {
    case 'x': return AppendEscape(in, 2, out);
    case 'u': return AppendEscape(in, 4, out);
    case 'U': return AppendEscape(in, 8, out);
    default: break;
  }
  throw ParserException(in.CurrentMark(),
                        std::string(ErrorMsg::InvalidEscape) + ch);
}

std::string Escape(Stream& in) {
  std::string out;
  AppendEscape(in, out);
  return out;
}

}  // namespace Exp
}  // namespace YAML
