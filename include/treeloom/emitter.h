// SPDX-License-Identifier: MIT
// Emitter: the streaming writer of YAML text. Values and manipulators are
// streamed in and written at once, laid out by the innermost open
// collection:
//
//   YAML::Emitter out;
//   out << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "treeloom"
//       << YAML::Key << "tags" << YAML::Value << YAML::Flow << YAML::BeginSeq
//       << "yaml" << "c++" << YAML::EndSeq << YAML::EndMap;
//   // out.c_str() is "name: treeloom\ntags: [yaml, c++]"
//
// Map keys are simple ("key: value") where a reader can take them back as
// such, and explicit ("? key" then ": value") otherwise: a collection, a
// key that carries an anchor or tag, a literal block, and a text of more
// than 1000 characters as written (readers look only 1024 characters ahead
// for the ":"). The LongKey manipulator asks for an explicit key.
//
// The emitter never throws. Misuse (ending a collection that is not open, a
// second anchor or tag for one node, a name that cannot be written, a
// document boundary inside a collection) is recorded as the first error:
// good() turns false, GetLastError() says why, and every later value and
// manipulator is ignored; text written before the error stays. Collections
// left open are not closed, and no line break follows the last node.
// treeloom/emitter_containers.h adds the standard containers.
//
// An Emitter, like the stream it writes to, is used by one thread at a time;
// independent emitters may write on different threads at once. Its settings
// (SetIndent and the others) belong to that emitter alone.
#ifndef TREELOOM_EMITTER_H_
#define TREELOOM_EMITTER_H_

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "treeloom/binary.h"
#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/export.h"
#include "treeloom/null.h"
#include "treeloom/ostream_wrapper.h"

namespace YAML {

class EmitterState;
class Node;
enum class DumpLayout;

class TREELOOM_API Emitter {
 public:
  /// Collects the text in memory (c_str()).
  Emitter();
  /// Writes straight into `stream`, which must outlive the emitter; its
  /// state is never examined.
  explicit Emitter(std::ostream& stream);
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;
  ~Emitter();

  /// The text written so far, NUL-terminated, valid until the next write;
  /// null for an emitter that writes into a stream.
  const char* c_str() const;
  /// Characters written so far, in either mode.
  std::size_t size() const;

  /// True until the first error.
  bool good() const;
  /// The first error's message; empty while good().
  std::string GetLastError() const;

  // Global settings: each changes the setting for everything written
  // afterwards and returns false, changing nothing, for a value it does
  // not take. They work after an error too, to no visible effect.

  /// Utf8Charset or AsciiCharset.
  bool SetOutputCharset(EMITTER_MANIP value);
  /// Auto, SingleQuoted, DoubleQuoted or Literal.
  bool SetStringFormat(EMITTER_MANIP value);
  /// A word, case or length setting of booleans.
  bool SetBoolFormat(EMITTER_MANIP value);
  /// IntDec, IntHex or IntOct.
  bool SetIntBase(EMITTER_MANIP value);
  /// Flow or Block.
  bool SetSeqFormat(EMITTER_MANIP value);
  /// Flow or Block for maps, or Auto or LongKey for their keys.
  bool SetMapFormat(EMITTER_MANIP value);
  /// The indentation step of new collections, 2 or more.
  bool SetIndent(unsigned n);
  /// Spaces before "#" after text on the same line, 1 or more.
  bool SetPreCommentIndent(unsigned n);
  /// Spaces after "#", 1 or more.
  bool SetPostCommentIndent(unsigned n);
  /// Significant digits of floats, 0 to 7, and of doubles, 0 to 16; 0
  /// writes one digit.
  bool SetFloatPrecision(unsigned n);
  bool SetDoublePrecision(unsigned n);

  // Local settings and actions, as streamed in by operator<<.

  /// Runs an action manipulator, or applies a setting to the next value
  /// (to a whole collection when one starts next).
  Emitter& SetLocalValue(EMITTER_MANIP value);
  Emitter& SetLocalIndent(const _Indent& indent);
  Emitter& SetLocalPrecision(const _Precision& precision);

  // Values. Each writes whatever the enclosing collection needs first.

  /// Plain when it reads back as the same text, else double-quoted; or in
  /// the requested string format where the text allows it. A literal block
  /// that is a map key is written as an explicit "?" key.
  Emitter& Write(const std::string& str);
  /// As a string; a null pointer is written as the null value.
  Emitter& Write(const char* str);
  Emitter& Write(bool b);
  /// A letter bare, any other character double-quoted.
  Emitter& Write(char ch);
  /// Integers in the integer-base setting. A negative number in hex or
  /// octal is written with its sign before the prefix: -0x1f, -017.
  Emitter& Write(signed char n);
  Emitter& Write(unsigned char n);
  Emitter& Write(short n);
  Emitter& Write(unsigned short n);
  Emitter& Write(int n);
  Emitter& Write(unsigned n);
  Emitter& Write(long n);
  Emitter& Write(unsigned long n);
  Emitter& Write(long long n);
  Emitter& Write(unsigned long long n);
  /// At most the precision setting's significant digits, trailing zeros
  /// dropped, in exponent form where the exponent is below -4 or not below
  /// the precision (0.1, 3, 1e+20); infinities and NaN as .inf, -.inf and
  /// .nan. Whole numbers carry no ".0". The same under any global locale.
  Emitter& Write(float f);
  Emitter& Write(double d);
  /// "~".
  Emitter& Write(const _Null& n);
  /// "*" and the name; refused after a pending anchor or tag.
  Emitter& Write(const _Alias& alias);
  /// "&" and the name, for the next node; one per node.
  Emitter& Write(const _Anchor& anchor);
  /// A tag for the next node; one per node.
  Emitter& Write(const _Tag& tag);
  /// A comment; not a node, so it ends no local setting.
  Emitter& Write(const _Comment& comment);
  /// "!!binary" and the double-quoted Base64 text.
  Emitter& Write(const Binary& binary);

  /// Writes the non-specific tag "!" (the KindTag manipulator).
  void EmitKindTag();

  /// The boolean word for `b` under the current settings.
  const char* ComputeFullBoolName(bool b) const;

  /// Puts the prefix of the integer base ("0x", "0" or none) into
  /// `stream` and switches it to that base; the integer writers format
  /// their digits after it.
  void PrepareIntegralStream(std::stringstream& stream) const;
  /// The precision settings in force for the next value.
  unsigned GetFloatPrecision() const;
  unsigned GetDoublePrecision() const;

  /// Always true.
  bool CanEmitNewline() const { return true; }

 private:
  void EmitBeginDoc();
  void EmitEndDoc();
  void EmitBeginSeq();
  void EmitEndSeq();
  void EmitBeginMap();
  void EmitEndMap();
  void EmitNewline();
  void StartedScalar();
  void EmitEndGroup(GroupType::value type);

  /// Write(str); with `keepString`, a text that the automatic choice would
  /// leave plain is quoted when, plain, it would read as something other
  /// than a string (a number, boolean or null): in single quotes, or in
  /// double quotes where single ones cannot carry it.
  Emitter& WriteString(const std::string& str, bool keepString);
  Emitter& WriteInteger(bool negative, unsigned long long magnitude);
  template <typename T>
  Emitter& WriteFloating(T value, unsigned precision);

  void PrepareNode(EmitterNodeType::value child);
  void PrepareTopNode(EmitterNodeType::value child);
  void FlowSeqPrepareNode(EmitterNodeType::value child);
  void BlockSeqPrepareNode(EmitterNodeType::value child);
  void FlowMapPrepareNode(EmitterNodeType::value child);
  void FlowMapPrepareLongKey(EmitterNodeType::value child);
  void FlowMapPrepareLongKeyValue(EmitterNodeType::value child);
  void FlowMapPrepareSimpleKey(EmitterNodeType::value child);
  void FlowMapPrepareSimpleKeyValue(EmitterNodeType::value child);
  void BlockMapPrepareNode(EmitterNodeType::value child);
  void BlockMapPrepareLongKey(EmitterNodeType::value child);
  void BlockMapPrepareLongKeyValue(EmitterNodeType::value child);
  void BlockMapPrepareSimpleKey(EmitterNodeType::value child);
  void BlockMapPrepareSimpleKeyValue(EmitterNodeType::value child);
  void SpaceOrIndentTo(bool requireSpace, unsigned indent);
  /// In a flow collection: ends an open comment, and pads a new line to
  /// the collection's indentation.
  void StartFlowLine();
  /// As StartFlowLine, then a space if `requireSpace` on a line that has
  /// text already.
  void FlowSpaceOrIndent(bool requireSpace);
  void PadTo(std::size_t column);

  // Reads the settings, to leave out style changes that change nothing, and
  // writes the texts that were quoted as strings.
  friend class EmitFromEvents;
  // Takes the text over instead of copying it.
  friend TREELOOM_API std::string Dump(const Node& node, DumpLayout layout);

  std::unique_ptr<EmitterState> state;
  ostream_wrapper output;
};

inline Emitter& operator<<(Emitter& out, EMITTER_MANIP value) {
  return out.SetLocalValue(value);
}
inline Emitter& operator<<(Emitter& out, const _Indent& indent) {
  return out.SetLocalIndent(indent);
}
inline Emitter& operator<<(Emitter& out, const _Precision& precision) {
  return out.SetLocalPrecision(precision);
}
inline Emitter& operator<<(Emitter& out, const std::string& v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, const char* v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, bool v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, char v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, signed char v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, unsigned char v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, short v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, unsigned short v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, int v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, unsigned v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, long v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, unsigned long v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, long long v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, unsigned long long v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, float v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, double v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, const _Null& v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, const _Alias& v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, const _Anchor& v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, const _Tag& v) { return out.Write(v); }
inline Emitter& operator<<(Emitter& out, const _Comment& v) {
  return out.Write(v);
}
inline Emitter& operator<<(Emitter& out, const Binary& v) {
  return out.Write(v);
}

}  // namespace YAML

#endif  // TREELOOM_EMITTER_H_
