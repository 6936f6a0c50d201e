// SPDX-License-Identifier: MIT
// The Emitter operations that write one value each: strings, booleans,
// characters, numbers, null, aliases, anchors, tags, comments and binary
// values.
#include <charconv>
#include <cmath>
#include <ios>
#include <locale>
#include <sstream>
#include <string>

#include "emitter/emitter_state.h"
#include "emitter/emitter_utils.h"
#include "emitter/plain_types.h"
#include "error_messages.h"
#include "treeloom/emitter.h"

namespace YAML {

namespace {

// Readers look at most 1024 characters ahead for the ":" of a simple key;
// this leaves room for the indentation (an anchor or tag makes a key long
// anyway).
constexpr std::size_t MaxSimpleKeyLength = 1000;

bool IsTooLongForSimpleKey(const std::string& str, StringFormat format,
                           bool escapeNonAscii) {
  // No character takes more than six once written, so short texts need not
  // be measured.
  if (str.size() * 6 <= MaxSimpleKeyLength) return false;
  ostream_wrapper scratch;
  switch (format) {
    case StringFormat::DoubleQuoted:
      Utils::WriteDoubleQuotedString(scratch, str, escapeNonAscii);
      break;
    case StringFormat::SingleQuoted:
      Utils::WriteSingleQuotedString(scratch, str);
      break;
    default:
      scratch.write(str);
      break;
  }
  return scratch.pos() > MaxSimpleKeyLength;
}

}  // namespace

Emitter& Emitter::Write(const std::string& str) {
  return WriteString(str, false);
}

Emitter& Emitter::WriteString(const std::string& str, bool keepString) {
  if (!good()) return *this;
  // The form is chosen for the characters the writers will write, and a
  // plain scalar is then written as it is: malformed UTF-8 becomes U+FFFD
  // here (raw FE FF at the start of the output would read back as a
  // byte-order mark), and an overlong form its character.
  if (!Utils::IsWrittenUnchanged(str))
    return WriteString(Utils::WrittenForm(str), keepString);
  const bool escapeNonAscii = state->GetOutputCharset() == AsciiCharset;
  StringFormat format = Utils::ComputeStringFormat(
      str, state->GetStringFormat(), state->CurGroupFlowType(), escapeNonAscii);
  // Only a text that would otherwise be plain changes its form, so that a
  // text quoted for another reason is written the same whichever way it
  // came, and a dump read back dumps the same.
  if (keepString && format == StringFormat::Plain &&
      Utils::ReadsAsNonString(str))
    format = Utils::ComputeStringFormat(
        str, SingleQuoted, state->CurGroupFlowType(), escapeNonAscii);
  // A literal block can only be a key after "?", and so can a text too
  // long for a reader to find the ":" after it; StartedScalar undoes this
  // with the other local changes.
  if (format == StringFormat::Literal ||
      (state->CurGroupType() == GroupType::Map &&
       state->CurGroupChildCount() % 2 == 0 &&
       IsTooLongForSimpleKey(str, format, escapeNonAscii)))
    state->SetMapKeyFormat(LongKey, FmtScope::Local);
  PrepareNode(EmitterNodeType::Scalar);
  switch (format) {
    case StringFormat::Literal:
      Utils::WriteLiteralString(output, str,
                                state->CurIndent() + state->GetIndent());
      state->SetLiteralEnd(output.pos());
      break;
    case StringFormat::DoubleQuoted:
      // The text is in its written form (above).
      if (escapeNonAscii)
        Utils::WriteDoubleQuotedString(output, str, true);
      else
        Utils::WriteDoubleQuotedUnchanged(output, str);
      break;
    case StringFormat::SingleQuoted:
      Utils::WriteSingleQuotedString(output, str);
      break;
    case StringFormat::Plain:
      output.write(str);
      break;
  }
  StartedScalar();
  return *this;
}

Emitter& Emitter::Write(const char* str) {
  if (!str) return Write(Null);
  return Write(std::string(str));
}

const char* Emitter::ComputeFullBoolName(bool b) const {
  const EMITTER_MANIP caseFormat = state->GetBoolCaseFormat();
  const EMITTER_MANIP words = state->GetBoolLengthFormat() == BoolShort
                                  ? BoolYesNo
                                  : state->GetBoolFormat();
  // Rows: yes/no, true/false, on/off; columns: upper, lower, camel case.
  static const char* const Names[3][3][2] = {
      {{"YES", "NO"}, {"yes", "no"}, {"Yes", "No"}},
      {{"TRUE", "FALSE"}, {"true", "false"}, {"True", "False"}},
      {{"ON", "OFF"}, {"on", "off"}, {"On", "Off"}},
  };
  int row;
  switch (words) {
    case BoolYesNo:
      row = 0;
      break;
    case BoolTrueFalse:
      row = 1;
      break;
    case BoolOnOff:
      row = 2;
      break;
    default:
      return b ? "y" : "n";
  }
  int column;
  switch (caseFormat) {
    case BoolUpperCase:
      column = 0;
      break;
    case BoolLowerCase:
      column = 1;
      break;
    case BoolCamelCase:
      column = 2;
      break;
    default:
      return b ? "y" : "n";
  }
  return Names[row][column][b ? 0 : 1];
}

Emitter& Emitter::Write(bool b) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  const char* name = ComputeFullBoolName(b);
  if (state->GetBoolLengthFormat() == BoolShort)
    output.write(name, 1);
  else
    output.write(name, std::char_traits<char>::length(name));
  StartedScalar();
  return *this;
}

Emitter& Emitter::Write(char ch) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  Utils::WriteChar(output, ch);
  StartedScalar();
  return *this;
}

void Emitter::PrepareIntegralStream(std::stringstream& stream) const {
  switch (state->GetIntFormat()) {
    case IntDec:
      stream << std::dec;
      break;
    case IntHex:
      stream << "0x" << std::hex;
      break;
    case IntOct:
      stream << "0" << std::oct;
      break;
    default:
      break;
  }
}

Emitter& Emitter::WriteInteger(bool negative, unsigned long long magnitude) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  // The classic locale keeps digit grouping and other locale habits out,
  // whatever the global locale is.
  std::stringstream stream;
  stream.imbue(std::locale::classic());
  if (negative) stream << '-';
  PrepareIntegralStream(stream);
  stream << magnitude;
  output.write(stream.str());
  StartedScalar();
  return *this;
}

namespace {

template <typename T>
bool IsNegative(T n) {
  return n < 0;
}

template <typename T>
unsigned long long Magnitude(T n) {
  // Through unsigned arithmetic, so that the lowest value has a magnitude.
  const auto wide = static_cast<unsigned long long>(n);
  return n < 0 ? 0ull - wide : wide;
}

}  // namespace

Emitter& Emitter::Write(signed char n) {
  return WriteInteger(IsNegative(n), Magnitude(n));
}
Emitter& Emitter::Write(unsigned char n) { return WriteInteger(false, n); }
Emitter& Emitter::Write(short n) {
  return WriteInteger(IsNegative(n), Magnitude(n));
}
Emitter& Emitter::Write(unsigned short n) { return WriteInteger(false, n); }
Emitter& Emitter::Write(int n) {
  return WriteInteger(IsNegative(n), Magnitude(n));
}
Emitter& Emitter::Write(unsigned n) { return WriteInteger(false, n); }
Emitter& Emitter::Write(long n) {
  return WriteInteger(IsNegative(n), Magnitude(n));
}
Emitter& Emitter::Write(unsigned long n) { return WriteInteger(false, n); }
Emitter& Emitter::Write(long long n) {
  return WriteInteger(IsNegative(n), Magnitude(n));
}
Emitter& Emitter::Write(unsigned long long n) { return WriteInteger(false, n); }

unsigned Emitter::GetFloatPrecision() const {
  return state->GetFloatPrecision();
}
unsigned Emitter::GetDoublePrecision() const {
  return state->GetDoublePrecision();
}

template <typename T>
Emitter& Emitter::WriteFloating(T value, unsigned precision) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  if (std::isnan(value)) {
    output.write(".nan", 4);
  } else if (std::isinf(value)) {
    if (value < 0)
      output.write("-.inf", 5);
    else
      output.write(".inf", 4);
  } else {
    // std::to_chars never consults a locale.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      std::chars_format::general, static_cast<int>(precision));
    output.write(buffer, static_cast<std::size_t>(result.ptr - buffer));
  }
  StartedScalar();
  return *this;
}

Emitter& Emitter::Write(float f) {
  return WriteFloating(f, GetFloatPrecision());
}
Emitter& Emitter::Write(double d) {
  return WriteFloating(d, GetDoublePrecision());
}

Emitter& Emitter::Write(const _Null&) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  output.write("~", 1);
  StartedScalar();
  return *this;
}

Emitter& Emitter::Write(const _Alias& alias) {
  if (!good()) return *this;
  // An empty name would leave a lone "*" (or "&" below), which no reader
  // takes.
  if (state->HasPendingProperty() || alias.content.empty()) {
    state->SetError(ErrorMsg::InvalidAlias);
    return *this;
  }
  // An alias is a key like any text: "*", the name and the space before
  // the ":" must fit within the reader's look-ahead, or the key is long.
  if (state->CurGroupType() == GroupType::Map &&
      state->CurGroupChildCount() % 2 == 0 &&
      // (A malformed byte is written as three, so short names need no
      // measure.)
      alias.content.size() * 3 + 2 > MaxSimpleKeyLength &&
      Utils::WrittenForm(alias.content).size() + 2 > MaxSimpleKeyLength)
    state->SetMapKeyFormat(LongKey, FmtScope::Local);
  PrepareNode(EmitterNodeType::Scalar);
  if (!Utils::WriteAlias(output, alias.content)) {
    state->SetError(ErrorMsg::InvalidAlias);
    return *this;
  }
  // A ":" may belong to an alias name, so the ":" after an alias that is
  // a key must stand apart from it: a simple key's, and a long key's in a
  // flow map, where the ":" follows on the same line.
  if (state->CurGroupType() == GroupType::Map &&
      state->CurGroupChildCount() % 2 == 0 &&
      (!state->CurGroupLongKey() ||
       state->CurGroupFlowType() == FlowType::Flow))
    output.write(" ", 1);
  StartedScalar();
  return *this;
}

Emitter& Emitter::Write(const _Anchor& anchor) {
  if (!good()) return *this;
  if (state->HasAnchor() || anchor.content.empty()) {
    state->SetError(ErrorMsg::InvalidAnchor);
    return *this;
  }
  PrepareNode(EmitterNodeType::Property);
  if (!Utils::WriteAnchor(output, anchor.content)) {
    state->SetError(ErrorMsg::InvalidAnchor);
    return *this;
  }
  state->SetAnchor();
  return *this;
}

namespace {

// "!!suffix" reads back only with a suffix. A named handle, "!e!suffix",
// reads back only under a %TAG directive that declares it, which the
// emitter never writes, so it is refused rather than written to be
// rejected by every reader.
bool ReadableHandleAndSuffix(const _Tag& tag) {
  // "!<>" does not read back: a verbatim tag holds at least one character,
  // and neither do "!<!>" and "!<?>", which would name no tag of their own.
  if (tag.kind == TagForm::Verbatim)
    return !tag.content.empty() && tag.content != "!" && tag.content != "?";
  if (tag.kind != TagForm::Prefixed) return true;
  return tag.prefix.empty() && !tag.content.empty();
}

}  // namespace

Emitter& Emitter::Write(const _Tag& tag) {
  if (!good()) return *this;
  if (state->HasTag() || !ReadableHandleAndSuffix(tag)) {
    state->SetError(ErrorMsg::InvalidTag);
    return *this;
  }
  PrepareNode(EmitterNodeType::Property);
  bool ok = false;
  switch (tag.kind) {
    case TagForm::Verbatim:
      ok = Utils::WriteTag(output, tag.content, true);
      break;
    case TagForm::Local:
      ok = Utils::WriteTag(output, tag.content, false);
      break;
    case TagForm::Prefixed:
      ok = Utils::WriteTagWithPrefix(output, tag.prefix, tag.content);
      break;
  }
  if (!ok) {
    state->SetError(ErrorMsg::InvalidTag);
    return *this;
  }
  state->SetTag();
  return *this;
}

void Emitter::EmitKindTag() { Write(LocalTag("")); }

Emitter& Emitter::Write(const _Comment& comment) {
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::NoNode);
  // Text on the last line of a literal block is content: a comment there
  // goes on a line of its own, less indented than the block.
  if (output.pos() == state->LiteralEnd() && output.col() > 0) {
    output.write("\n", 1);
    PadTo(state->CurIndent());
  } else if (output.col() > 0) {
    output.write(std::string(state->GetPreCommentIndent(), ' '));
  }
  Utils::WriteComment(output, comment.content, state->GetPostCommentIndent());
  state->SetNonContent();
  return *this;
}

Emitter& Emitter::Write(const Binary& binary) {
  Write(SecondaryTag("binary"));
  if (!good()) return *this;
  PrepareNode(EmitterNodeType::Scalar);
  Utils::WriteBinary(output, binary);
  StartedScalar();
  return *this;
}

}  // namespace YAML
