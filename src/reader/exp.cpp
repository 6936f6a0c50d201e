// SPDX-License-Identifier: MIT
// Definitions of the named patterns and the escape decoder.
#include "reader/exp.h"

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
    const char ch = in.get();
    if (ch >= '0' && ch <= '9')
      value = (value << 4) + static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      value = (value << 4) + static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      value = (value << 4) + static_cast<std::uint32_t>(ch - 'A' + 10);
    else
      bad = true;
  }
  if (bad) throw ParserException(in.CurrentMark(), ErrorMsg::BadHex);
  return value;
}

}  // namespace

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
  out.append(bytes, n);
}

std::string Escape(Stream& in, int codeLength) {
  std::string out;
  AppendEscape(in, codeLength, out);
  return out;
}

void AppendEscape(Stream& in, std::string& out) {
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

  switch (ch) {
    case '0': out += '\x00'; return;
    case 'a': out += '\x07'; return;
    case 'b': out += '\x08'; return;
    case 't':
    case '\t': out += '\x09'; return;
    case 'n': out += '\x0A'; return;
    case 'v': out += '\x0B'; return;
    case 'f': out += '\x0C'; return;
    case 'r': out += '\x0D'; return;
    case 'e': out += '\x1B'; return;
    case ' ': out += ' '; return;
    case '"': out += '"'; return;
    case '/': out += '/'; return;
    case '\\': out += '\\'; return;
    case 'N': out.append("\xC2\x85", 2); return;
    case '_': out.append("\xC2\xA0", 2); return;
    case 'L': out.append("\xE2\x80\xA8", 3); return;
    case 'P': out.append("\xE2\x80\xA9", 3); return;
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
