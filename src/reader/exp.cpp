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
TREELOOM_NAMED_EXP(TagChar, WordChar() || RegEx("#;/?:@&=+$_.~*'", OP_OR) ||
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
// A ':' before ']' or at the end of input is a value indicator too: a plain
// scalar cannot start there (it would end before its first character), so
// without these the scanner would make no progress on "[a:]" or "[a:".
TREELOOM_NAMED_EXP(FlowValueIndicator,
                   RegEx(':') + (WhiteSpaceOrBreak() || RegEx() ||
                                 RegEx(",]}", OP_OR)))
TREELOOM_NAMED_EXP(JsonValueIndicator, RegEx(':'))
TREELOOM_NAMED_EXP(PlainStart,
                   !(WhiteSpaceOrBreak() ||
                     RegEx(",[]{}#&*!|>%@`'\"", OP_OR) ||
                     (RegEx("-?:", OP_OR) + (WhiteSpaceOrBreak() || RegEx()))))
TREELOOM_NAMED_EXP(FlowPlainStart,
                   !(WhiteSpaceOrBreak() ||
                     RegEx(",[]{}#&*!|>%@`'\"?", OP_OR) ||
                     (RegEx("-:", OP_OR) + WhiteSpace())))
TREELOOM_NAMED_EXP(PlainEnd, RegEx(':') + (WhiteSpaceOrBreak() || RegEx()))
TREELOOM_NAMED_EXP(FlowPlainEnd,
                   (RegEx(':') + (WhiteSpaceOrBreak() || RegEx() ||
                                  RegEx(",]}", OP_OR))) ||
                       RegEx(",?[]{}", OP_OR))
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

std::string Escape(Stream& in, int codeLength) {
  const std::string digits = in.get(codeLength);
  const Mark mark = in.CurrentMark();
  const std::uint32_t cp = ParseHex(digits, mark);
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    throw ParserException(mark, ErrorMsg::InvalidUnicode + std::to_string(cp));

  std::string out;
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 + (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 + (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 + (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Escape(Stream& in) {
  const char escape = in.get();
  const char ch = in.get();

  // A doubled quote inside a single-quoted scalar.
  if (escape == '\'' && ch == '\'') return "'";

  switch (ch) {
    case '0': return std::string(1, '\x00');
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
    case '\'': return "'";
    case '/': return "/";
    case '\\': return "\\";
    case 'N': return "\xC2\x85";
    case '_': return "\xC2\xA0";
    case 'L': return "\xE2\x80\xA8";
    case 'P': return "\xE2\x80\xA9";
    case 'x': return Escape(in, 2);
    case 'u': return Escape(in, 4);
    case 'U': return Escape(in, 8);
    default: break;
  }
  throw ParserException(in.CurrentMark(),
                        std::string(ErrorMsg::InvalidEscape) + ch);
}

}  // namespace Exp
}  // namespace YAML
