// SPDX-License-Identifier: MIT
// Construction and matching of byte patterns.
#include "reader/regex.h"

#include <string>

namespace YAML {

namespace {

// The byte at a string offset equal to the size reads as the terminator.
struct StringCursor {
  const char* data;
  std::size_t size;
  std::size_t offset;

  bool ValidForByte() const { return offset < size; }
  unsigned char Byte() const {
    return offset < size ? static_cast<unsigned char>(data[offset]) : 0;
  }
  bool AtEnd() const { return offset >= size; }
  StringCursor Advanced(std::size_t n) const {
    return {data, size, offset + n};
  }
};

struct StreamCursor {
  const Stream* stream;
  std::size_t offset;

  unsigned char Byte() const {
    return static_cast<unsigned char>(stream->LookAt(offset));
  }
  bool AtEnd() const { return stream->LookAt(offset) == Stream::EndOfInput; }
  StreamCursor Advanced(std::size_t n) const { return {stream, offset + n}; }
};

bool IsValid(const StringCursor& c, REGEX_OP op) {
  return (op != OP_CHAR && op != OP_RANGE) || c.ValidForByte();
}
bool IsValid(const StreamCursor& c, REGEX_OP) {
  return c.stream->EnsureLookAhead(c.offset);
}

}  // namespace

RegEx::RegEx() : op_(OP_EMPTY) {}
RegEx::RegEx(REGEX_OP op) : op_(op) {}
RegEx::RegEx(char ch) : op_(OP_CHAR), a_(ch) {}
RegEx::RegEx(char a, char z) : op_(OP_RANGE), a_(a), z_(z) {}
RegEx::RegEx(const std::string& text, REGEX_OP op) : op_(op) {
  params_.reserve(text.size());
  for (char ch : text) params_.emplace_back(ch);
}

RegEx operator!(const RegEx& ex) {
  RegEx ret(OP_NOT);
  ret.params_.push_back(ex);
  return ret;
}

RegEx operator||(const RegEx& ex1, const RegEx& ex2) {
  RegEx ret(OP_OR);
  ret.params_.push_back(ex1);
  ret.params_.push_back(ex2);
  return ret;
}

RegEx operator&&(const RegEx& ex1, const RegEx& ex2) {
  RegEx ret(OP_AND);
  ret.params_.push_back(ex1);
  ret.params_.push_back(ex2);
  return ret;
}

RegEx operator+(const RegEx& ex1, const RegEx& ex2) {
  RegEx ret(OP_SEQUENCE);
  ret.params_.push_back(ex1);
  ret.params_.push_back(ex2);
  return ret;
}

int RegEx::MatchString(const char* data, std::size_t size) const {
  // The table is built from the stream's view of bytes; on a string it is
  // exact for any byte inside the text except 0x04, which only a stream
  // treats as the end of input.
  if (table_ && size > 0 && data[0] != Stream::EndOfInput) {
    const signed char r = (*table_)[static_cast<unsigned char>(data[0])];
    if (r != Undecided) return r;
  }
  return Match(StringCursor{data, size, 0});
}

int RegEx::MatchStream(const Stream& in) const {
  return Match(StreamCursor{&in, 0});
}

template <typename Cursor>
int RegEx::Match(const Cursor& cursor) const {
  if (!IsValid(cursor, op_)) return -1;
  return MatchUnchecked(cursor);
}

template <typename Cursor>
int RegEx::MatchUnchecked(const Cursor& cursor) const {
  switch (op_) {
    case OP_EMPTY:
      return cursor.AtEnd() ? 0 : -1;
    case OP_CHAR:
      return cursor.Byte() == static_cast<unsigned char>(a_) ? 1 : -1;
    case OP_RANGE: {
      const unsigned char b = cursor.Byte();
      return static_cast<unsigned char>(a_) <= b &&
                     b <= static_cast<unsigned char>(z_)
                 ? 1
                 : -1;
    }
    case OP_OR:
      for (const RegEx& param : params_) {
        const int n = param.MatchUnchecked(cursor);
        if (n >= 0) return n;
      }
      return -1;
    case OP_AND: {
      int first = -1;
      for (std::size_t i = 0; i < params_.size(); ++i) {
        const int n = params_[i].MatchUnchecked(cursor);
        if (n == -1) return -1;
        if (i == 0) first = n;
      }
      return first;
    }
    case OP_NOT:
      if (params_.empty()) return -1;
      return params_[0].MatchUnchecked(cursor) >= 0 ? -1 : 1;
    case OP_SEQUENCE: {
      std::size_t total = 0;
      for (const RegEx& param : params_) {
        const int n = param.Match(cursor.Advanced(total));
        if (n == -1) return -1;
        total += static_cast<std::size_t>(n);
      }
      return static_cast<int>(total);
    }
  }
  return -1;
}

// What the first byte alone says about a match at a stream position. Past
// the first byte nothing is known, so a sequence that needs a second byte is
// undecided; so is every pattern built on one.
signed char RegEx::ClassifyFirstByte(unsigned char b) const {
  switch (op_) {
    case OP_EMPTY:
      return b == static_cast<unsigned char>(Stream::EndOfInput) ? 0 : -1;
    case OP_CHAR:
      return b == static_cast<unsigned char>(a_) ? 1 : -1;
    case OP_RANGE:
      return static_cast<unsigned char>(a_) <= b &&
                     b <= static_cast<unsigned char>(z_)
                 ? 1
                 : -1;
    case OP_OR:
      for (const RegEx& param : params_) {
        const signed char r = param.ClassifyFirstByte(b);
        if (r != -1) return r;
      }
      return -1;
    case OP_AND: {
      if (params_.empty()) return -1;
      bool undecided = false;
      signed char first = -1;
      for (std::size_t i = 0; i < params_.size(); ++i) {
        const signed char r = params_[i].ClassifyFirstByte(b);
        if (r == -1) return -1;
        if (r == Undecided) undecided = true;
        if (i == 0) first = r;
      }
      return undecided ? Undecided : first;
    }
    case OP_NOT: {
      if (params_.empty()) return -1;
      const signed char r = params_[0].ClassifyFirstByte(b);
      if (r == Undecided) return Undecided;
      return r >= 0 ? -1 : 1;
    }
    case OP_SEQUENCE: {
      int total = 0;
      for (const RegEx& param : params_) {
        if (total > 0) return Undecided;
        const signed char r = param.ClassifyFirstByte(b);
        if (r < 0) return r;
        total += r;
      }
      return static_cast<signed char>(total);
    }
  }
  return -1;
}

RegEx RegEx::Precompiled() const {
  RegEx ret(*this);
  auto table = std::make_shared<Table>();
  for (int b = 0; b < 256; ++b)
    (*table)[static_cast<std::size_t>(b)] =
        ClassifyFirstByte(static_cast<unsigned char>(b));
  ret.table_ = std::move(table);
  return ret;
}

}  // namespace YAML
