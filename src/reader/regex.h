// SPDX-License-Identifier: MIT
// RegEx: a small composable byte pattern, matched against the look-ahead of
// a Stream (consuming nothing) or against a string. Patterns are immutable
// values; the named patterns of Exp are built once and shared.
#ifndef TREELOOM_READER_REGEX_H_
#define TREELOOM_READER_REGEX_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/export.h"
#include "reader/stream.h"

namespace YAML {

enum REGEX_OP {
  OP_EMPTY,     ///< matches only at the end of the input, length 0
  OP_CHAR,      ///< one byte equal to the pattern's character
  OP_RANGE,     ///< one byte within the pattern's two bounds, inclusive
  OP_OR,        ///< the first operand that matches
  OP_AND,       ///< every operand; the length is the first one's
  OP_NOT,       ///< one byte at which the first operand does not match
  OP_SEQUENCE,  ///< the operands one after another
};

/// A pattern over bytes. A match gives the number of bytes covered at the
/// current position, or -1.
///
/// Matching walks the operand tree. A pattern may also carry a table,
/// computed once by `Precompiled()`, that gives the answer for every first
/// byte for which that byte alone decides it; the named patterns of Exp
/// carry one, so the scanner's hot tests are mostly one table lookup. The
/// tree walk stays the reference and serves whatever the table leaves open.
class TREELOOM_API RegEx {
 public:
  RegEx();
  explicit RegEx(REGEX_OP op);
  explicit RegEx(char ch);
  RegEx(char a, char z);
  RegEx(const std::string& text, REGEX_OP op);

  /// Checked match against a string, from its start.
  int MatchLength(const std::string& text) const {
    return MatchString(text.data(), text.size());
  }
  /// Checked match against the look-ahead of a stream; consumes nothing.
  int MatchLength(const Stream& in) const {
    if (table_) {
      if (in._Buffered() == 0) in.EnsureLookAhead(0);
      const signed char r =
          (*table_)[static_cast<unsigned char>(in.LookAt(0))];
      if (r != Undecided) return r;
    }
    return MatchStream(in);
  }
  bool IsMatch(const std::string& text) const { return MatchLength(text) >= 0; }
  bool IsMatch(const Stream& in) const { return MatchLength(in) >= 0; }
  bool IsMatch(char ch) const { return MatchLength(std::string(1, ch)) >= 0; }

  /// A copy of this pattern that also carries its first-byte table.
  RegEx Precompiled() const;

  /// The first-byte answer for b, or `Undecided`; for tests and tools.
  static constexpr signed char Undecided = -2;
  signed char ClassifyFirstByte(unsigned char b) const;

  REGEX_OP op() const { return op_; }

  friend TREELOOM_API RegEx operator!(const RegEx& ex);
  friend TREELOOM_API RegEx operator||(const RegEx& ex1, const RegEx& ex2);
  friend TREELOOM_API RegEx operator&&(const RegEx& ex1, const RegEx& ex2);
  friend TREELOOM_API RegEx operator+(const RegEx& ex1, const RegEx& ex2);

 private:
  using Table = std::array<signed char, 256>;

  int MatchString(const char* data, std::size_t size) const;
  int MatchStream(const Stream& in) const;

  template <typename Cursor>
  int Match(const Cursor& cursor) const;
  template <typename Cursor>
  int MatchUnchecked(const Cursor& cursor) const;

  REGEX_OP op_;
  char a_ = 0;
  char z_ = 0;
  std::vector<RegEx> params_;
  std::shared_ptr<const Table> table_;
};

TREELOOM_API RegEx operator!(const RegEx& ex);
TREELOOM_API RegEx operator||(const RegEx& ex1, const RegEx& ex2);
TREELOOM_API RegEx operator&&(const RegEx& ex1, const RegEx& ex2);
TREELOOM_API RegEx operator+(const RegEx& ex1, const RegEx& ex2);

}  // namespace YAML

#endif  // TREELOOM_READER_REGEX_H_
