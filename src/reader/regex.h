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
/// Matching walks the operand tree. A pattern may also carry tables,
/// computed once by `Precompiled()`, that give the answer for every first
/// byte, and for every second byte where the first leaves it open; the named
/// patterns of Exp carry them, so the scanner's hot tests are mostly one or
/// two lookups. The tree walk stays the reference and serves whatever the
/// tables leave open, and patterns that callers build keep using it alone.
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
  /// Checked match against `size` characters at `data`.
  int MatchLength(const char* data, std::size_t size) const {
    return MatchString(data, size);
  }
  /// Checked match against the look-ahead of a stream; consumes nothing.
  int MatchLength(const Stream& in) const {
    if (tables_) {
      if (in._Buffered() == 0) in.EnsureLookAhead(0);
      const auto b0 = static_cast<unsigned char>(in.LookAt(0));
      signed char r = tables_->first[b0];
      if (r != Undecided) return r;
      const unsigned char row = tables_->secondRow[b0];
      if (row != NoRow) {
        if (in._Buffered() < 2) in.EnsureLookAhead(1);
        r = tables_->second[row][static_cast<unsigned char>(in.LookAt(1))];
        if (r != Undecided) return r;
      }
    }
    return MatchStream(in);
  }
  bool IsMatch(const std::string& text) const { return MatchLength(text) >= 0; }
  bool IsMatch(const Stream& in) const { return MatchLength(in) >= 0; }
  bool IsMatch(char ch) const { return MatchLength(std::string(1, ch)) >= 0; }

  /// A copy of this pattern that also carries its look-up tables.
  RegEx Precompiled() const;

  /// What a match at a stream position is, knowing only its first `n`
  /// bytes: the length, -1, or `Undecided` when more bytes would be needed.
  /// Past the end of the input a stream reads as EndOfInput bytes.
  static constexpr signed char Undecided = -2;
  signed char ClassifyPrefix(const unsigned char* bytes, std::size_t n) const;
  signed char ClassifyFirstByte(unsigned char b) const {
    return ClassifyPrefix(&b, 1);
  }
  /// ClassifyPrefix of the two bytes b0, b1, from the tables when the
  /// pattern has them.
  signed char ClassifyTwoBytes(unsigned char b0, unsigned char b1) const {
    if (!tables_) return ClassifyPrefixOfTwo(b0, b1);
    const signed char r = tables_->first[b0];
    if (r != Undecided) return r;
    const unsigned char row = tables_->secondRow[b0];
    return row == NoRow ? Undecided : tables_->second[row][b1];
  }

  friend TREELOOM_API RegEx operator!(const RegEx& ex);
  friend TREELOOM_API RegEx operator||(const RegEx& ex1, const RegEx& ex2);
  friend TREELOOM_API RegEx operator&&(const RegEx& ex1, const RegEx& ex2);
  friend TREELOOM_API RegEx operator+(const RegEx& ex1, const RegEx& ex2);

 private:
  // The answer for each first byte, and for first bytes that leave it open,
  // a row of answers by second byte.
  static constexpr unsigned char NoRow = 0xFF;
  struct Tables {
    std::array<signed char, 256> first;
    std::array<unsigned char, 256> secondRow;
    std::vector<std::array<signed char, 256>> second;
  };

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
  int ClassifyAt(const unsigned char* bytes, std::size_t n,
                 std::size_t offset) const;
  void MarkByteClasses(std::array<bool, 257>& starts) const;
  signed char ClassifyPrefixOfTwo(unsigned char b0, unsigned char b1) const;

  std::shared_ptr<const Tables> tables_;
};

TREELOOM_API RegEx operator!(const RegEx& ex);
TREELOOM_API RegEx operator||(const RegEx& ex1, const RegEx& ex2);
TREELOOM_API RegEx operator&&(const RegEx& ex1, const RegEx& ex2);
TREELOOM_API RegEx operator+(const RegEx& ex1, const RegEx& ex2);

}  // namespace YAML

#endif  // TREELOOM_READER_REGEX_H_
