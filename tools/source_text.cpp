// SPDX-License-Identifier: MIT
// Decoding inputs for display, and error reports quoting them.
#include "source_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace treeloom_tools {

namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// Appends a decoded unit taking as many bytes as the reader gives it, so
// that marks count the same text: U+0004, which the reader keeps for the end
// of its input, and surrogates become U+FFFD; a UTF-32 value beyond U+10FFFF
// keeps the four bytes of its low 21 bits, as the reader writes it.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code == 0x04 || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The encoding and the length of its byte-order mark, told from the first
// four bytes exactly as the reader's detector tells them: a byte-order mark,
// or the pattern of zero bytes with the bytes that may not start a mark
// (EF BB BF FE FF) as the only non-zero ones that count ("00 41" is UTF-16,
// "00 FF" is not). Any other start is UTF-8.
Encoding Detect(const std::string& bytes, std::size_t& bom) {
  const auto at = [&](std::size_t i) -> int {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
  };
  const auto other = [](int c) {
    return c > 0 && c != 0xBB && c != 0xBF && c != 0xEF && c != 0xFE &&
           c != 0xFF;
  };
  bom = 0;
  const int b0 = at(0), b1 = at(1), b2 = at(2), b3 = at(3);
  if (b0 == 0) {
    if (b1 == 0) {
      if (b2 == 0) return Encoding::Utf32Be;
      if (b2 == 0xFE && b3 == 0xFF) {
        bom = 4;
        return Encoding::Utf32Be;
      }
      return Encoding::Utf8;
    }
    return other(b1) ? Encoding::Utf16Be : Encoding::Utf8;
  }
  if (b0 == 0xFE) {
    if (b1 != 0xFF) return Encoding::Utf8;
    bom = 2;
    return Encoding::Utf16Be;
  }
  if (b0 == 0xFF) {
    if (b1 != 0xFE) return Encoding::Utf8;
    if (b2 == 0 && b3 == 0) {
      bom = 4;
      return Encoding::Utf32Le;
    }
    bom = 2;
    return Encoding::Utf16Le;
  }
  if (other(b0)) {
    if (b1 != 0) return Encoding::Utf8;
    return b2 == 0 && b3 == 0 ? Encoding::Utf32Le : Encoding::Utf16Le;
  }
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) bom = 3;
  return Encoding::Utf8;
}

}  // namespace

std::string DecodedText(const std::string& bytes) {
  std::size_t i = 0;
  const Encoding encoding = Detect(bytes, i);
  if (encoding == Encoding::Utf8) return bytes.substr(i);
  const auto byte = [&](std::size_t k) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[k]);
  };
  std::string out;
  if (encoding == Encoding::Utf32Le || encoding == Encoding::Utf32Be) {
    const bool le = encoding == Encoding::Utf32Le;
    for (; i + 4 <= bytes.size(); i += 4)
      AppendUtf8(out, le ? byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 |
                               byte(i + 3) << 24
                         : byte(i) << 24 | byte(i + 1) << 16 |
                               byte(i + 2) << 8 | byte(i + 3));
    // The reader drops a unit cut short by the end.
    return out;
  }
  const bool le = encoding == Encoding::Utf16Le;
  const auto unit = [&](std::size_t k) {
    return le ? byte(k) | byte(k + 1) << 8 : byte(k) << 8 | byte(k + 1);
  };
  for (; i + 2 <= bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 4 <= bytes.size() &&
        unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, code);
  }
  // A last odd byte is dropped, as the reader drops it.
  return out;
}

void ReportError(std::ostream& out, const std::string& name,
                 const std::string& text, const YAML::Mark& mark,
                 const std::string& message) {
  if (mark.IsNull()) {
    out << name << ": " << message << '\n';
    return;
  }
  out << name << ':' << mark.line + 1 << ':' << mark.column + 1 << ": "
      << message << '\n';
  if (mark.line < 0 || mark.column < 0) return;
  // Lines end at a line feed, a carriage return and line feed, or a lone
  // carriage return, as the reader counts them; the column is in bytes of
  // the decoded text. At the end of the input the reader puts the column
  // back to 0, so the offset is no guide to the line.
  const auto lineEnd = [&text](std::size_t from) {
    const std::size_t found = text.find_first_of("\r\n", from);
    return found == std::string::npos ? text.size() : found;
  };
  std::size_t start = 0;
  for (YAML::Mark::value_type line = 0; line < mark.line; ++line) {
    const std::size_t brk = lineEnd(start);
    if (brk == text.size()) return;
    start = brk + (text.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
  }
  const std::size_t end = lineEnd(start);
  out << QuotedWindow(std::string_view(text).substr(start, end - start),
                      static_cast<std::uint64_t>(mark.column));
}

std::string QuotedWindow(std::string_view line, std::uint64_t column) {
  constexpr std::size_t Context = QuotedContext;
  const std::size_t end = line.size();
  const auto continuation = [&](std::size_t i) {
    return i < end && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80;
  };
  // The caret goes under the character the column falls in. A column past
  // the end of the line (at the line break, or beyond the input's end) is
  // taken as blanks after the text.
  std::size_t col = column < end ? static_cast<std::size_t>(column) : end;
  while (col > 0 && continuation(col)) --col;
  const std::uint64_t beyond = column > end ? column - end : 0;

  // Up to Context characters on either side of the caret's, whole UTF-8
  // sequences only, so that a cut never splits a character.
  std::size_t left = col;
  std::size_t before = beyond < Context ? static_cast<std::size_t>(beyond)
                                        : Context;
  const std::size_t blanks = before;
  while (left > 0 && before < Context) {
    --left;
    while (left > 0 && continuation(left)) --left;
    ++before;
  }
  std::size_t right = col;
  for (std::size_t n = 0; right < end && n <= Context; ++n) {
    ++right;
    while (continuation(right)) ++right;
  }
  // With the caret far past the end, the text shown is none of the line.
  if (beyond > Context) left = right = end;
  const bool cutLeft = left > 0 || beyond > Context;
  const bool cutRight = right < end;

  std::string quoted = cutLeft ? CutMarker : "";
  std::string caret(cutLeft ? std::string(CutMarker).size() : 0, ' ');
  for (std::size_t i = left; i < right; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool control = (c < 0x20 && c != '\t') || c == 0x7F;
    quoted += control ? '?' : static_cast<char>(c);
    // One caret column per character: continuation bytes take none.
    if (i < col && (c & 0xC0) != 0x80) caret += c == '\t' ? '\t' : ' ';
  }
  if (cutRight) quoted += CutMarker;
  caret.append(blanks, ' ');
  return quoted + '\n' + caret + "^\n";
}

}  // namespace treeloom_tools
