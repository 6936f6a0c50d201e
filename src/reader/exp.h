// SPDX-License-Identifier: MIT
// The named patterns of YAML's character classes and indicators, shared by
// the scanner and the scalar writers, and the decoding of escape sequences.
// Each pattern is built on first use (thread-safe) and lives until exit.
#ifndef TREELOOM_READER_EXP_H_
#define TREELOOM_READER_EXP_H_

#include <cstdint>
#include <string>

#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "reader/byte_block.h"
#include "reader/regex.h"
#include "reader/stream.h"

namespace YAML {
namespace Exp {

TREELOOM_API const RegEx& SpaceChar();
TREELOOM_API const RegEx& TabChar();
TREELOOM_API const RegEx& WhiteSpace();
/// A line feed, or a carriage return followed by a line feed. (A carriage
/// return alone is a line break too: the Stream reads it as a line feed.)
TREELOOM_API const RegEx& LineBreak();
TREELOOM_API const RegEx& WhiteSpaceOrBreak();
TREELOOM_API const RegEx& DecimalDigit();
TREELOOM_API const RegEx& Letter();
TREELOOM_API const RegEx& LetterOrDigit();
TREELOOM_API const RegEx& WordChar();
TREELOOM_API const RegEx& HexDigit();
TREELOOM_API const RegEx& NonPrintable();
TREELOOM_API const RegEx& ByteOrderMark();
TREELOOM_API const RegEx& CommentStart();
TREELOOM_API const RegEx& AnchorChar();
TREELOOM_API const RegEx& AnchorTerminator();
TREELOOM_API const RegEx& UriChar();
TREELOOM_API const RegEx& TagChar();
TREELOOM_API const RegEx& DocumentStartMarker();
TREELOOM_API const RegEx& DocumentEndMarker();
TREELOOM_API const RegEx& DocumentMarker();
TREELOOM_API const RegEx& BlockEntryIndicator();
TREELOOM_API const RegEx& KeyIndicator();
TREELOOM_API const RegEx& FlowKeyIndicator();
TREELOOM_API const RegEx& ValueIndicator();
TREELOOM_API const RegEx& FlowValueIndicator();
TREELOOM_API const RegEx& JsonValueIndicator();
TREELOOM_API const RegEx& PlainStart();
TREELOOM_API const RegEx& FlowPlainStart();
TREELOOM_API const RegEx& PlainEnd();
TREELOOM_API const RegEx& FlowPlainEnd();
TREELOOM_API const RegEx& PlainScanEnd();
TREELOOM_API const RegEx& FlowPlainScanEnd();
TREELOOM_API const RegEx& EscapedSingleQuote();
TREELOOM_API const RegEx& EscapedLineBreak();
TREELOOM_API const RegEx& ChompingIndicator();
TREELOOM_API const RegEx& BlockHeaderIndicators();

/// The value of a hexadecimal digit, or -1.
inline int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

/// The URI characters a tag may hold as they are; '%' is not among them,
/// since it starts an escape.
inline bool IsPlainUriChar(unsigned char ch) {
  if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
      (ch >= 'A' && ch <= 'Z'))
    return true;
  switch (ch) {
    case '-': case '#': case ';': case '/': case '?': case ':': case '@':
    case '&': case '=': case '+': case '$': case ',': case '_': case '.':
    case '!': case '~': case '*': case '\'': case '(': case ')': case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

/// The value of a string of hexadecimal digits (0 for the empty string).
/// Throws ParserException at `mark` for any other character.
TREELOOM_API std::uint32_t ParseHex(const std::string& text, const Mark& mark);

/// A one-byte string holding the low 8 bits of `code`.
TREELOOM_API std::string Str(std::uint32_t code);

/// Consumes an escape sequence (the escape character, the escaped character
/// and any hexadecimal digits) and returns its UTF-8 expansion. Throws
/// ParserException for an unknown escape, a bad hexadecimal digit or a code
/// point outside Unicode; what was read before stays consumed.
TREELOOM_API std::string Escape(Stream& in);

/// Consumes `codeLength` characters, reads them as a hexadecimal code point
/// and returns its UTF-8 encoding.
TREELOOM_API std::string Escape(Stream& in, int codeLength);

/// As the two above, appending the expansion to `out`: a scalar reader
/// builds its text with no string per escape.
TREELOOM_API void AppendEscape(Stream& in, std::string& out);
TREELOOM_API void AppendEscape(Stream& in, int codeLength, std::string& out);

/// Reads in place what a double-quoted scalar holds from `p`, within the
/// `avail` decoded bytes there, up to its next stop: the bytes `ordinary`
/// marks 0 are copied (`notOrdinary`, when usable, holds the others, to
/// find them a block at a time), and the valid escapes whose bytes all lie
/// there are
/// decoded, except those the stream's own reading must see (surrogates,
/// errors, and the two whose text outgrows their escape). Anything else
/// stops it, a line break or a closing quote among them, so that no byte
/// taken is a line feed. Appends to `out` and returns the bytes taken;
/// `escapeEnd` becomes the size of `out` after the last escape taken, if
/// one was. Only the reader calls it, so it is not exported.
std::size_t ReadQuotedRun(const char* p, std::size_t avail,
                          const unsigned char* ordinary,
                          const ByteSet& notOrdinary, std::string& out,
                          std::size_t& escapeEnd);

}  // namespace Exp
}  // namespace YAML

#endif  // TREELOOM_READER_EXP_H_
