// SPDX-License-Identifier: MIT
// Drives an Emitter with a program read from the input: each byte picks an
// operation (a manipulator, a value, a record, a setting), and the bytes
// after it give its operands. The emitter must never throw; when it is
// still good() at the end, every collection is closed and every alias names
// an anchor defined before it in the same document, the text must load.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/binary.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace {

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size)
      : next(data), end(data + size) {}

  bool done() const { return next == end; }
  std::uint8_t Byte() { return next == end ? 0 : *next++; }
  template <typename T>
  T Number() {
    unsigned char raw[sizeof(T)] = {};
    for (unsigned char& b : raw) b = Byte();
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  // A length byte, then that many bytes (fewer at the end of the input).
  std::string Text() {
    const std::size_t length = Byte();
    std::string text;
    while (text.size() < length && next != end)
      text.push_back(static_cast<char>(*next++));
    return text;
  }
  // Mostly one of a few names, so that aliases meet their anchors; else
  // any text.
  std::string Name() {
    const std::uint8_t b = Byte();
    static const char* const names[] = {"a", "b", "id1", "x-y"};
    if (b < 240) return names[b % 4];
    return Text();
  }

 private:
  const std::uint8_t* next;
  const std::uint8_t* end;
};

const YAML::EMITTER_MANIP Manips[] = {
    YAML::Auto,          YAML::KindTag,       YAML::Newline,
    YAML::Utf8Charset,   YAML::AsciiCharset,  YAML::SingleQuoted,
    YAML::DoubleQuoted,  YAML::Literal,       YAML::BoolYesNo,
    YAML::BoolTrueFalse, YAML::BoolOnOff,     YAML::BoolUpperCase,
    YAML::BoolLowerCase, YAML::BoolCamelCase, YAML::BoolLong,
    YAML::BoolShort,     YAML::IntDec,        YAML::IntHex,
    YAML::IntOct,        YAML::BeginDoc,      YAML::EndDoc,
    YAML::BeginSeq,      YAML::EndSeq,        YAML::Flow,
    YAML::Block,         YAML::BeginMap,      YAML::EndMap,
    YAML::Key,           YAML::Value,         YAML::LongKey,
};
constexpr std::size_t ManipCount = sizeof Manips / sizeof Manips[0];

// What the program has done, as far as it decides whether the text must
// load.
struct Tracker {
  int depth = 0;
  bool checkable = true;
  std::set<std::string> defined;
  std::set<std::string> pending;

  // A node starts: a new document forgets the anchors of the last one.
  void Node() {
    if (depth == 0) defined.clear();
    defined.insert(pending.begin(), pending.end());
    pending.clear();
  }
  void Manip(YAML::EMITTER_MANIP m) {
    switch (m) {
      case YAML::BeginSeq:
      case YAML::BeginMap:
        Node();
        ++depth;
        break;
      case YAML::EndSeq:
      case YAML::EndMap:
        --depth;
        break;
      case YAML::BeginDoc:
      case YAML::EndDoc:
        defined.clear();
        break;
      default:
        break;
    }
  }
  void Alias(const std::string& name) {
    if (depth == 0 || !defined.count(name)) checkable = false;
    Node();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Program program(data, size);
  YAML::Emitter out;
  Tracker track;
  int steps = 0;
  while (!program.done() && ++steps < 4096) {
    const std::uint8_t op = program.Byte();
    if (op < ManipCount) {
      out << Manips[op];
      track.Manip(Manips[op]);
      continue;
    }
    switch (op - ManipCount) {
      case 0:
        out << program.Text();
        track.Node();
        break;
      case 1:
        out << ((program.Byte() & 1) != 0);
        track.Node();
        break;
      case 2:
        out << program.Number<long long>();
        track.Node();
        break;
      case 3:
        out << program.Number<unsigned long long>();
        track.Node();
        break;
      case 4:
        out << program.Number<int>() << program.Number<short>();
        track.Node();
        track.Node();
        break;
      case 5:
        out << program.Number<double>();
        track.Node();
        break;
      case 6:
        out << program.Number<float>();
        track.Node();
        break;
      case 7: {
        static const double special[] = {
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
            -0.0,
            std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::max(),
            1e-5,
            123456789012345678.0};
        out << special[program.Byte() % 8];
        track.Node();
        break;
      }
      case 8:
        out << static_cast<char>(program.Byte());
        track.Node();
        break;
      case 9:
        out << YAML::Null;
        track.Node();
        break;
      case 10:
        out << static_cast<const char*>(nullptr);
        track.Node();
        break;
      case 11: {
        const std::string bytes = program.Text();
        out << YAML::Binary(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        track.Node();
        break;
      }
      case 12: {
        const std::string name = program.Name();
        out << YAML::Alias(name);
        track.Alias(name);
        break;
      }
      case 13: {
        const std::string name = program.Name();
        out << YAML::Anchor(name);
        track.pending.insert(name);
        break;
      }
      case 14: {
        const std::uint8_t form = program.Byte();
        const std::string content = program.Text();
        switch (form % 4) {
          case 0:
            out << YAML::VerbatimTag(content);
            break;
          case 1:
            out << YAML::LocalTag(content);
            break;
          case 2:
            out << YAML::LocalTag(program.Text(), content);
            break;
          default:
            out << YAML::SecondaryTag(content);
            break;
        }
        break;
      }
      case 15:
        out << YAML::Comment(program.Text());
        break;
      case 16:
        out << YAML::Indent(program.Byte() % 12);
        break;
      case 17: {
        const std::uint8_t which = program.Byte();
        const int n = static_cast<int>(program.Byte() % 20) - 2;
        if (which % 3 == 0) out << YAML::FloatPrecision(n);
        if (which % 3 == 1) out << YAML::DoublePrecision(n);
        if (which % 3 == 2) out << YAML::Precision(n);
        break;
      }
      case 18: {
        // A global setting, with a value that may be refused.
        const std::uint8_t which = program.Byte();
        const std::uint8_t arg = program.Byte();
        const YAML::EMITTER_MANIP m = Manips[arg % ManipCount];
        switch (which % 11) {
          case 0: out.SetOutputCharset(m); break;
          case 1: out.SetStringFormat(m); break;
          case 2: out.SetBoolFormat(m); break;
          case 3: out.SetIntBase(m); break;
          case 4: out.SetSeqFormat(m); break;
          case 5: out.SetMapFormat(m); break;
          case 6: out.SetIndent(arg % 12); break;
          case 7: out.SetPreCommentIndent(arg % 6); break;
          case 8: out.SetPostCommentIndent(arg % 6); break;
          case 9: out.SetFloatPrecision(arg % 20); break;
          default: out.SetDoublePrecision(arg % 20); break;
        }
        break;
      }
      case 19: {
        // A node graph written whole: a scalar, or a sequence holding the
        // same scalar twice (so shared, under an anchor of its own).
        const YAML::Node scalar = YAML::Node::ScalarNode(program.Text());
        if (program.Byte() & 1) {
          out << scalar;
        } else {
          YAML::Node seq(YAML::NodeType::Sequence);
          seq.push_back(scalar);
          seq.push_back(scalar);
          out << seq;
        }
        track.Node();
        break;
      }
      default:
        out << std::string(1, static_cast<char>(op));
        track.Node();
        break;
    }
  }
  // Queries work in any state.
  (void)out.size();
  (void)out.GetLastError();
  (void)out.ComputeFullBoolName(true);
  if (!out.good()) {
    treeloom_fuzz::Check(!out.GetLastError().empty(), "an error without a message");
    return 0;
  }
  treeloom_fuzz::Check(out.c_str() != nullptr && std::strlen(out.c_str()) <= out.size(),
                       "the text and its size");
  if (track.depth != 0 || !track.checkable) return 0;
  const std::string text(out.c_str(), out.size());
  try {
    (void)YAML::LoadAll(text);
  } catch (const YAML::Exception& e) {
    treeloom_fuzz::Fail("the emitter's text does not load",
                        std::string(e.what()) + "\n--- text:\n" + text);
  }
  return 0;
}
