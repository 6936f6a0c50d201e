// SPDX-License-Identifier: MIT
// The scalar writers and the choice of a string's form.
#include "emitter/emitter_utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "reader/exp.h"
#include "reader/regex.h"
#include "treeloom/null.h"

namespace YAML {
namespace Utils {

namespace {

constexpr std::uint32_t Replacement = 0xFFFD;

// The patterns used here look at most three bytes ahead ("\r\n#", "%" and
// two hex digits), so a match on the next eight bytes gives the same answer
// as one on the whole rest, and the scan of a string stays linear.
constexpr std::size_t MatchWindow = 8;

int MatchAt(const RegEx& ex, const std::string& str, std::size_t offset) {
  return ex.MatchLength(str.data() + offset,
                        std::min(MatchWindow, str.size() - offset));
}

// Bytes that can start none of the sequences a plain scalar must avoid
// (": ", " #", the flow indicators, controls, breaks, tabs, and anything
// outside ASCII, which is decided by the patterns): most of a text, which
// then needs no pattern match.
struct PlainSafeTable {
  bool safe[256] = {};
  constexpr PlainSafeTable() {
    for (int b = 0x21; b < 0x7F; ++b) safe[b] = true;
    for (char c : {':', ',', '?', '[', ']', '{', '}', '#'})
      safe[static_cast<unsigned char>(c)] = false;
  }
};
constexpr PlainSafeTable PlainSafe;

// Bytes a quoted or block writer copies as they are: printable ASCII other
// than the quote and escape characters, and the line feed is not one.
struct CopyTable {
  bool doubleQuoted[256] = {};
  bool singleQuoted[256] = {};
  bool block[256] = {};
  bool comment[256] = {};
  // Double quotes around a text that is written unchanged: its characters
  // outside ASCII go through as they are too, but for those that C2 or EF
  // starts, among which are the ones that are escaped.
  bool doubleQuotedUnchanged[256] = {};
  constexpr CopyTable() {
    for (int b = 0x80; b < 0x100; ++b)
      doubleQuotedUnchanged[b] = b != 0xC2 && b != 0xEF;
    for (int b = 0x20; b < 0x7F; ++b) {
      doubleQuotedUnchanged[b] = b != '"' && b != '\\';
      doubleQuoted[b] = b != '"' && b != '\\';
      singleQuoted[b] = b != '\'';
      block[b] = true;
    }
    // Other ASCII controls go through unchanged in single quotes, blocks
    // and comments (the format choice keeps the unquotable ones out).
    for (int b = 0; b < 0x20; ++b) {
      singleQuoted[b] = b != '\n';
      block[b] = b != '\n';
    }
    singleQuoted[0x7F] = block[0x7F] = true;
    // A comment holds printable characters only, and every line break,
    // the carriage return too, ends it.
    for (int b = 0x20; b < 0x7F; ++b) comment[b] = true;
    comment[0x09] = true;  // tab
  }
};
constexpr CopyTable Copy;

// The length of the run of bytes from `pos` that `table` lets through.
std::size_t RunLength(const bool (&table)[256], const std::string& str,
                      std::size_t pos) {
  std::size_t end = pos;
  while (end < str.size() && table[static_cast<unsigned char>(str[end])]) ++end;
  return end - pos;
}

const RegEx& PlainDisallowed() {
  static const RegEx ex =
      (Exp::PlainEnd() || (Exp::WhiteSpaceOrBreak() + Exp::CommentStart()) ||
       Exp::NonPrintable() || Exp::ByteOrderMark() || Exp::LineBreak() ||
       Exp::TabChar())
          .Precompiled();
  return ex;
}

const RegEx& FlowPlainDisallowed() {
  static const RegEx ex = (Exp::FlowPlainEnd() ||
                           (Exp::WhiteSpaceOrBreak() + Exp::CommentStart()) ||
                           Exp::NonPrintable() || Exp::ByteOrderMark() ||
                           Exp::LineBreak() || Exp::TabChar())
                              .Precompiled();
  return ex;
}

// A surrogate is no character, and UTF-8 cannot carry one. The
// noncharacters (U+FDD0 to U+FDEF, and the last two code points of every
// plane) are characters a text may hold: the reader takes them, so the
// writers keep them, or the text would read back as other data.
bool IsSurrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Reads one code point at `pos` and moves past it. A byte that cannot start
// a character, a sequence cut short, an overlong form and a value outside
// Unicode all read as U+FFFD; a byte that cuts a sequence short is left to
// start the next one. An overlong form is refused rather than taken at its
// value: read so, C0 AF would pass every check for "/" made on the bytes
// and come out as one.
bool DecodeNextCodePoint(std::uint32_t& codePoint, const std::string& str,
                         std::size_t& pos) {
  if (pos >= str.size()) return false;
  static constexpr int ByteCount[16] = {1, 1, 1, 1, 1, 1, 1, 1,
                                        0, 0, 0, 0, 2, 2, 3, 4};
  const auto lead = static_cast<unsigned char>(str[pos++]);
  // F8 to FF start no sequence: read as the lead of four, F9 90 80 80 would
  // come out as U+50000.
  const int n = lead >= 0xF8 ? 0 : ByteCount[lead >> 4];
  if (n == 0) {
    codePoint = Replacement;
    return true;
  }
  if (n == 1) {
    codePoint = lead;
    return true;
  }
  codePoint = lead & ~(0xFFu << (7 - n));
  for (int i = 1; i < n; ++i) {
    if (pos >= str.size() ||
        (static_cast<unsigned char>(str[pos]) & 0xC0) != 0x80) {
      codePoint = Replacement;
      return true;
    }
    codePoint =
        (codePoint << 6) | (static_cast<unsigned char>(str[pos]) & 0x3F);
    ++pos;
  }
  // The smallest value that needs n bytes.
  static constexpr std::uint32_t Shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < Shortest[n] || codePoint >= 0x110000 ||
      IsSurrogate(codePoint))
    codePoint = Replacement;
  return true;
}

// The UTF-8 bytes of `cp` (U+FFFD beyond Unicode) into `bytes`; their count.
std::size_t EncodeUtf8(std::uint32_t cp, char (&bytes)[4]) {
  if (cp >= 0x110000) cp = Replacement;
  std::size_t n = 0;
  if (cp <= 0x7F) {
    bytes[n++] = static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return n;
}

void WriteUtf8CodePoint(ostream_wrapper& out, std::uint32_t cp) {
  char bytes[4];
  out.write(bytes, EncodeUtf8(cp, bytes));
}

// \xXX up to 0xFE, \uXXXX up to 0xFFFE, \UXXXXXXXX above; lower-case digits.
void WriteEscapeSequence(ostream_wrapper& out, std::uint32_t cp) {
  static constexpr char Digits[] = "0123456789abcdef";
  char text[10] = {'\\'};
  int digits;
  if (cp <= 0xFE) {
    text[1] = 'x';
    digits = 2;
  } else if (cp <= 0xFFFE) {
    text[1] = 'u';
    digits = 4;
  } else {
    text[1] = 'U';
    digits = 8;
  }
  for (int i = 0; i < digits; ++i)
    text[2 + i] = Digits[(cp >> (4 * (digits - 1 - i))) & 0xF];
  out.write(text, static_cast<std::size_t>(2 + digits));
}

bool IsAnchorChar(std::uint32_t cp) {
  if (cp == 0x85) return true;
  switch (cp) {
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case ' ':
    case '\t':
    case 0xFEFF:
    case '\n':
    case '\r':
      return false;
    default:
      break;
  }
  if (cp < 0x20) return false;
  if (cp <= 0x7D) return true;
  if (cp <= 0x9F) return false;
  // U+FFFE and U+FFFF are not printable.
  if (IsSurrogate(cp) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF)
    return false;
  return true;
}

bool WriteAnchorName(ostream_wrapper& out, const std::string& str) {
  std::size_t pos = 0;
  for (std::uint32_t cp; DecodeNextCodePoint(cp, str, pos);) {
    if (!IsAnchorChar(cp)) return false;
    WriteUtf8CodePoint(out, cp);
  }
  return true;
}

void IndentTo(ostream_wrapper& out, std::size_t column) {
  static constexpr char Spaces[] = "                                ";
  while (out.col() < column) {
    const std::size_t n = std::min(column - out.col(), sizeof Spaces - 1);
    out.write(Spaces, n);
  }
}

bool IsValidPlainScalar(const std::string& str, FlowType::value flowType,
                        bool escapeNonAscii) {
  if (IsNullString(str)) return false;
  const auto first = static_cast<unsigned char>(str[0]);
  // At the start of a line "---" or "..." would end the document.
  if ((first == '-' || first == '.') && Exp::DocumentMarker().IsMatch(str))
    return false;
  const bool flow = flowType == FlowType::Flow;
  // A letter or digit starts a plain scalar anywhere; the patterns decide
  // the rest.
  const bool alnum = (first >= '0' && first <= '9') ||
                     ((first | 0x20) >= 'a' && (first | 0x20) <= 'z');
  if (!alnum &&
      !(flow ? Exp::FlowPlainStart() : Exp::PlainStart()).IsMatch(str))
    return false;
  // A "-" alone cannot start a plain scalar in flow context either: it must
  // be followed by a character of the scalar, and strict readers refuse it.
  if (flow && str.size() == 1 && first == '-') return false;
  if (str.back() == ' ') return false;
  const char* const data = str.data();
  const std::size_t size = str.size();
  for (std::size_t i = 0; i < size; ++i) {
    // Most of a text is safe bytes: the run is skipped in a tight loop.
    while (PlainSafe.safe[static_cast<unsigned char>(data[i])]) {
      if (++i == size) return true;
    }
    // A space is refused only before '#', where it would start a comment.
    if (str[i] == ' ') {
      if (i + 1 < str.size() && str[i + 1] == '#') return false;
      continue;
    }
    if (escapeNonAscii && static_cast<unsigned char>(str[i]) >= 0x80)
      return false;
    // U+FFFE and U+FFFF stand only inside quotes.
    if (str.compare(i, 3, "\xEF\xBF\xBE") == 0 ||
        str.compare(i, 3, "\xEF\xBF\xBF") == 0)
      return false;
    // A carriage return before the line feed that ends the line would be
    // read as part of that line break.
    if (str[i] == '\r') return false;
    const RegEx& disallowed =
        flow ? FlowPlainDisallowed() : PlainDisallowed();
    if (MatchAt(disallowed, str, i) >= 0) return false;
  }
  return true;
}

bool HasNonAscii(const std::string& str) {
  for (char ch : str)
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  return false;
}

// A literal block reads back as the same text only when it holds no
// character that only quotes may carry, when its first content
// line starts at the block's indentation, so that the reader detects it
// there, and when the text ends with at most one line feed, which the "|"
// and "|-" headers of WriteLiteralString keep or drop exactly.
bool FitsLiteral(const std::string& str) {
  if (HasUnquotable(str) || HoldsQuotedOnly(str)) return false;
  // An empty text would leave the block one line of indentation and no
  // text, whose indentation some readers refuse as more than the text's.
  const std::size_t first = str.find_first_not_of('\n');
  if (first == std::string::npos) return false;
  if (str[first] == ' ') return false;
  return str.size() < 2 || str.compare(str.size() - 2, 2, "\n\n") != 0;
}

// Copies the characters of `str` that `chars` matches, one match at a
// time; false at the first place where it matches nothing.
bool WriteMatching(ostream_wrapper& out, const std::string& str,
                   const RegEx& chars) {
  std::size_t pos = 0;
  while (pos < str.size()) {
    const int n = MatchAt(chars, str, pos);
    if (n <= 0) return false;
    out.write(str.data() + pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StringFormat ComputeStringFormat(const std::string& str,
                                        EMITTER_MANIP strFormat,
                                        FlowType::value flowType,
                                        bool escapeNonAscii) {
  switch (strFormat) {
    case Auto:
      return IsValidPlainScalar(str, flowType, escapeNonAscii)
                 ? StringFormat::Plain
                 : StringFormat::DoubleQuoted;
    case SingleQuoted:
      if (str.find('\n') != std::string::npos ||
          (escapeNonAscii && HasNonAscii(str)) || HasUnquotable(str))
        return StringFormat::DoubleQuoted;
      return StringFormat::SingleQuoted;
    case Literal:
      if (flowType == FlowType::Flow) return StringFormat::DoubleQuoted;
      if (escapeNonAscii && HasNonAscii(str)) return StringFormat::DoubleQuoted;
      return FitsLiteral(str) ? StringFormat::Literal
                              : StringFormat::DoubleQuoted;
    default:
      return StringFormat::DoubleQuoted;
  }
}

bool HasUnquotable(const std::string& str) {
  for (std::size_t i = 0; i < str.size(); ++i) {
    const auto byte = static_cast<unsigned char>(str[i]);
    // Printable ASCII, tab and line feed need no pattern, and neither does
    // a byte outside ASCII other than C2: the only non-printable
    // characters there are the C1 controls, which start with it.
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' ||
        (byte >= 0x80 && byte != 0xC2))
      continue;
    if (byte == '\r' || MatchAt(Exp::NonPrintable(), str, i) >= 0)
      return true;
  }
  return false;
}

bool HoldsQuotedOnly(const std::string& str) {
  return str.find("\xEF\xBB\xBF") != std::string::npos ||
         str.find("\xEF\xBF\xBE") != std::string::npos ||
         str.find("\xEF\xBF\xBF") != std::string::npos;
}

namespace {
// The place in a word read from memory of its first byte with the high
// bit set, given the word's high bits, of which one at least is set.
std::size_t FirstHighByte(std::uint64_t high) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<std::size_t>(__builtin_clzll(high)) / 8;
#else
  return static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
#endif
}
}  // namespace

bool IsWrittenUnchanged(const std::string& str) {
  // Most texts are ASCII, which a pass over eight bytes at a time tells.
  const char* const data = str.data();
  const std::size_t size = str.size();
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    any |= word;
  }
  // The rest, fewer than eight bytes (all of most scalars), in at most
  // three reads.
  if (i + 4 <= size) {
    std::uint32_t word;
    std::memcpy(&word, data + i, 4);
    any |= word;
    i += 4;
  }
  if (i + 2 <= size) {
    std::uint16_t word;
    std::memcpy(&word, data + i, 2);
    any |= word;
    i += 2;
  }
  if (i < size) any |= static_cast<unsigned char>(data[i]);
  if ((any & 0x8080808080808080ull) == 0) return true;
  std::size_t pos = 0;
  const auto at = [&](std::size_t k) {
    return k < size ? static_cast<unsigned char>(data[k]) : 0u;
  };
  const auto follows = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
  while (pos < size) {
    // ASCII between the other characters, eight bytes at a time, up to the
    // first byte of a word that is not.
    for (std::uint64_t word; pos + 8 <= size; pos += 8) {
      std::memcpy(&word, data + pos, 8);
      const std::uint64_t high = word & 0x8080808080808080ull;
      if (high != 0) {
        pos += FirstHighByte(high);
        break;
      }
    }
    const unsigned lead = at(pos);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    // The well-formed sequences of two, three and four bytes, in their
    // shortest form, that stand for a character: what the decoding below
    // accepts, told without it. Anything else is decoded.
    if (lead >= 0xC2 && lead <= 0xDF && follows(pos + 1)) {
      pos += 2;
      continue;
    }
    if (lead >= 0xE0 && lead <= 0xEF && follows(pos + 1) && follows(pos + 2)) {
      const std::uint32_t cp = (lead & 0x0Fu) << 12 | (at(pos + 1) & 0x3Fu) << 6 |
                               (at(pos + 2) & 0x3Fu);
      if (cp >= 0x800 && !IsSurrogate(cp)) {
        pos += 3;
        continue;
      }
    }
    if (lead >= 0xF0 && lead <= 0xF4 && follows(pos + 1) && follows(pos + 2) &&
        follows(pos + 3)) {
      const std::uint32_t cp = (lead & 0x07u) << 18 | (at(pos + 1) & 0x3Fu) << 12 |
                               (at(pos + 2) & 0x3Fu) << 6 | (at(pos + 3) & 0x3Fu);
      if (cp >= 0x10000 && cp < 0x110000 && !IsSurrogate(cp)) {
        pos += 4;
        continue;
      }
    }
    const std::size_t start = pos;
    std::uint32_t cp = Replacement;
    DecodeNextCodePoint(cp, str, pos);
    // A value other than U+FFFD comes only from a sequence in its shortest
    // form, which encodes back to the same bytes; U+FFFD stands for itself
    // only when it was written so.
    if (cp == Replacement &&
        (pos - start != 3 || str.compare(start, 3, "\xEF\xBF\xBD") != 0))
      return false;
  }
  return true;
}

std::string WrittenForm(const std::string& str) {
  std::string out;
  out.reserve(str.size() + 8);
  std::size_t pos = 0;
  for (std::uint32_t cp; DecodeNextCodePoint(cp, str, pos);) {
    char bytes[4];
    out.append(bytes, EncodeUtf8(cp, bytes));
  }
  return out;
}

// Copies the runs of bytes that `table` lets through as they are and hands
// every other character, decoded, to `special`; stops early, returning
// false, when `special` does.
template <typename Special>
bool CopyRunsAndHandle(ostream_wrapper& out, const std::string& str,
                       const bool (&table)[256], Special special) {
  std::size_t pos = 0;
  for (std::uint32_t cp;;) {
    const std::size_t run = RunLength(table, str, pos);
    out.write(str.data() + pos, run);
    pos += run;
    if (!DecodeNextCodePoint(cp, str, pos)) return true;
    if (!special(cp)) return false;
  }
}

bool WriteSingleQuotedString(ostream_wrapper& out, const std::string& str) {
  out.write("'", 1);
  const bool ok =
      CopyRunsAndHandle(out, str, Copy.singleQuoted, [&](std::uint32_t cp) {
        if (cp == '\n') return false;
        if (cp == '\'')
          out.write("''", 2);
        else
          WriteUtf8CodePoint(out, cp);
        return true;
      });
  if (!ok) return false;
  out.write("'", 1);
  return true;
}

namespace {

// A character of double-quoted text that is not copied as it is.
bool WriteDoubleQuotedSpecial(ostream_wrapper& out, std::uint32_t cp,
                              bool escapeNonAscii) {
  switch (cp) {
    case '\b':
      out.write("\\b", 2);
      return true;
    case '\t':
      out.write("\\t", 2);
      return true;
    case '\n':
      out.write("\\n", 2);
      return true;
    case '\r':
      out.write("\\r", 2);
      return true;
    case '"':
      out.write("\\\"", 2);
      return true;
    case '\\':
      out.write("\\\\", 2);
      return true;
    default:
      break;
  }
  // The C1 controls are not printable, and U+00A0 and U+FEFF would pass
  // for a space or for nothing at all, so they are escaped in UTF-8 too.
  if (cp < 0x20 || (cp >= 0x80 && cp <= 0xA0) || cp == 0xFEFF ||
      (escapeNonAscii && cp >= 0x7F))
    WriteEscapeSequence(out, cp);
  else
    WriteUtf8CodePoint(out, cp);
  return true;
}

}  // namespace

bool WriteDoubleQuotedString(ostream_wrapper& out, const std::string& str,
                             bool escapeNonAscii) {
  out.write("\"", 1);
  CopyRunsAndHandle(out, str, Copy.doubleQuoted, [&](std::uint32_t cp) {
    return WriteDoubleQuotedSpecial(out, cp, escapeNonAscii);
  });
  out.write("\"", 1);
  return true;
}

// A text written unchanged holds well-formed characters only, each in its
// shortest form, so a run of them is the same written as it is as decoded
// and encoded again. Of the characters outside ASCII only C1 controls,
// U+00A0 and U+FEFF are escaped, and C2 or EF starts each of them.
bool WriteDoubleQuotedUnchanged(ostream_wrapper& out, const std::string& str) {
  out.write("\"", 1);
  WriteDoubleQuotedContent(out, str, 0, str.size());
  out.write("\"", 1);
  return true;
}

void WriteDoubleQuotedContent(ostream_wrapper& out, const std::string& str,
                              std::size_t from, std::size_t to) {
  const char* const data = str.data();
  for (std::size_t pos = from; pos < to;) {
    std::size_t run = pos;
    while (run < to &&
           Copy.doubleQuotedUnchanged[static_cast<unsigned char>(data[run])])
      ++run;
    out.write(data + pos, run - pos);
    pos = run;
    if (pos >= to) return;
    std::uint32_t cp = Replacement;
    DecodeNextCodePoint(cp, str, pos);
    WriteDoubleQuotedSpecial(out, cp, false);
  }
}

bool WriteLiteralString(ostream_wrapper& out, const std::string& str,
                        unsigned indent) {
  // Without "-" the reader would keep the line break that ends the last
  // line, which the text may not have.
  const bool endsWithLineFeed = !str.empty() && str.back() == '\n';
  out.write(endsWithLineFeed ? "|\n" : "|-\n");
  IndentTo(out, indent);
  return CopyRunsAndHandle(out, str, Copy.block, [&](std::uint32_t cp) {
    if (cp == '\n') {
      out.write("\n", 1);
      IndentTo(out, indent);
    } else {
      WriteUtf8CodePoint(out, cp);
    }
    return true;
  });
}

bool WriteChar(ostream_wrapper& out, char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
    out.write(&ch, 1);
    return true;
  }
  out.write("\"", 1);
  switch (ch) {
    case '\b':
      out.write("\\b", 2);
      break;
    case '\t':
      out.write("\\t", 2);
      break;
    case '\n':
      out.write("\\n", 2);
      break;
    case '"':
      out.write("\\\"", 2);
      break;
    case '\\':
      out.write("\\\\", 2);
      break;
    default:
      if (byte >= 0x20 && byte <= 0x7E)
        out.write(&ch, 1);
      else
        WriteEscapeSequence(out, byte);
      break;
  }
  out.write("\"", 1);
  return true;
}

bool WriteComment(ostream_wrapper& out, const std::string& str,
                  unsigned postCommentIndent) {
  const std::size_t column = out.col();
  const std::string start = "#" + std::string(postCommentIndent, ' ');
  out.write(start);
  out.set_comment();
  std::size_t pos = 0;
  for (std::uint32_t cp;;) {
    const std::size_t run = RunLength(Copy.comment, str, pos);
    out.write(str.data() + pos, run);
    pos += run;
    if (!DecodeNextCodePoint(cp, str, pos)) return true;
    // Every character that some reader takes for a line break starts a
    // new comment line, so that no text can end up outside the comment;
    // a carriage return and line feed are one break.
    if (cp == '\n' || cp == '\r' || cp == 0x85 || cp == 0x2028 ||
        cp == 0x2029) {
      if (cp == '\r' && pos < str.size() && str[pos] == '\n') ++pos;
      out.write("\n", 1);
      IndentTo(out, column);
      out.write(start);
      out.set_comment();
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) ||
               cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) {
      // Not printable, so not allowed in a comment.
      WriteUtf8CodePoint(out, Replacement);
    } else {
      WriteUtf8CodePoint(out, cp);
    }
  }
}

bool WriteAlias(ostream_wrapper& out, const std::string& str) {
  out.write("*", 1);
  return WriteAnchorName(out, str);
}

bool WriteAnchor(ostream_wrapper& out, const std::string& str) {
  out.write("&", 1);
  return WriteAnchorName(out, str);
}

bool WriteTag(ostream_wrapper& out, const std::string& str, bool verbatim) {
  out.write(verbatim ? "!<" : "!");
  if (!WriteMatching(out, str, verbatim ? Exp::UriChar() : Exp::TagChar()))
    return false;
  if (verbatim) out.write(">", 1);
  return true;
}

bool WriteTagWithPrefix(ostream_wrapper& out, const std::string& prefix,
                        const std::string& tag) {
  out.write("!", 1);
  if (!WriteMatching(out, prefix, Exp::UriChar())) return false;
  out.write("!", 1);
  return WriteMatching(out, tag, Exp::TagChar());
}

bool WriteBinary(ostream_wrapper& out, const Binary& binary) {
  return WriteDoubleQuotedString(
      out, EncodeBase64(binary.data(), binary.size()), false);
}

}  // namespace Utils
}  // namespace YAML
