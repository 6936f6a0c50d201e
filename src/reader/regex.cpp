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
  // Returns a moved copy, so a failed attempt in one alternative leaves the caller's position as
  // it was.
  StringCursor Advanced(std::size_t n) const {
    return {data, size, offset + n};
  }
};

struct StreamCursor {
  const Stream* stream;
  // Counted from the stream's current position; matching only looks ahead and consumes nothing.
  std::size_t offset;

  unsigned char Byte() const {
    return static_cast<unsigned char>(stream->LookAt(offset));
  }
  bool AtEnd() const { return stream->LookAt(offset) == Stream::EndOfInput; }
  StreamCursor Advanced(std::size_t n) const { return {stream, offset + n}; }
};

// A byte or range tested directly needs a real byte. The other operators may run at the end of the
// text, which is how OP_EMPTY gets to match there.
bool IsValid(const StringCursor& c, REGEX_OP op) {
  return (op != OP_CHAR && op != OP_RANGE) || c.ValidForByte();
}
// The look-ahead has to be filled up to the offset before LookAt reads it. The operator does not
// matter here, because a stream shows its end as the byte EndOfInput.
bool IsValid(const StreamCursor& c, REGEX_OP) {
  return c.stream->EnsureLookAhead(c.offset);
}

}  // namespace

RegEx::RegEx() : op_(OP_EMPTY) {}
RegEx::RegEx(REGEX_OP op) : op_(op) {}
RegEx::RegEx(char ch) : op_(OP_CHAR), a_(ch) {}
RegEx::RegEx(char a, char z) : op_(OP_RANGE), a_(a), z_(z) {}
// One OP_CHAR operand is made per byte, and `op` says how they combine: "+-" with OP_OR matches
// one byte, "''" with OP_SEQUENCE matches two. An empty text matches with length 0 under
// OP_SEQUENCE and fails under OP_OR and OP_AND.
RegEx::RegEx(const std::string& text, REGEX_OP op) : op_(op) {
  params_.reserve(text.size());
  for (char ch : text) params_.emplace_back(ch);
}

// The operand is copied in, so the new pattern does not depend on its lifetime. The same holds for
// the operators below.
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
  // The tables are built from the stream's view of bytes; on a string they
  // are exact for bytes inside the text other than 0x04, which only a stream
  // treats as the end of input.
  if (tables_ && size > 0 && data[0] != Stream::EndOfInput) {
    const auto b0 = static_cast<unsigned char>(data[0]);
    signed char r = tables_->first[b0];
    if (r != Undecided) return r;
    const unsigned char row = tables_->secondRow[b0];
    // With BlockEntryIndicator, "-a" is settled here as -1 and "- " as 2, while a lone "-" has no
    // second byte and goes on to the tree walk, which returns 1.
    if (row != NoRow && size > 1 && data[1] != Stream::EndOfInput) {
      r = tables_->second[row][static_cast<unsigned char>(data[1])];
      if (r != Undecided) return r;
    }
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

// Expects the cursor's offset to have passed IsValid. Operands tested at that same offset skip the
// check; only OP_SEQUENCE moves on and has to repeat it.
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
        // The first alternative that matches wins, not the longest, so order matters:
        // BlockHeaderIndicators lists its two-byte forms first and returns 2 for "+2"; with the
        // single indicator in front it would return 1.
        if (n >= 0) return n;
      }
      return -1;
    case OP_AND: {
      int first = -1;
      for (std::size_t i = 0; i < params_.size(); ++i) {
        const int n = params_[i].MatchUnchecked(cursor);
        if (n == -1) return -1;
        // The length reported is the first operand's; the others only have to match, whatever
        // their lengths.
        if (i == 0) first = n;
      }
      return first;
    }
    case OP_NOT:
      if (params_.empty()) return -1;
      // A negation that holds takes one byte, however long the operand's own match would have
      // been.
      return params_[0].MatchUnchecked(cursor) >= 0 ? -1 : 1;
    case OP_SEQUENCE: {
      std::size_t total = 0;
      for (const RegEx& param : params_) {
        // Match rather than MatchUnchecked, since the offset has moved past what the caller
        // checked. An OP_EMPTY operand adds 0, so DocumentStartMarker returns 3 for "---" at the
        // end of input.
        const int n = param.Match(cursor.Advanced(total));
        if (n == -1) return -1;
        total += static_cast<std::size_t>(n);
      }
      return static_cast<int>(total);
    }
  }
  return -1;
}

// The match evaluated over a known prefix of the input, with the stream's
// reading of bytes (0x04 is the end of input). Whatever would need a byte
// beyond the prefix is undecided, and so is every pattern built on it.
int RegEx::ClassifyAt(const unsigned char* bytes, std::size_t n,
                      std::size_t offset) const {
  switch (op_) {
    case OP_EMPTY:
      if (offset >= n) return Undecided;
      return bytes[offset] == static_cast<unsigned char>(Stream::EndOfInput)
                 ? 0
                 : -1;
    case OP_CHAR:
      if (offset >= n) return Undecided;
      return bytes[offset] == static_cast<unsigned char>(a_) ? 1 : -1;
    case OP_RANGE:
      if (offset >= n) return Undecided;
      return static_cast<unsigned char>(a_) <= bytes[offset] &&
                     bytes[offset] <= static_cast<unsigned char>(z_)
                 ? 1
                 : -1;
    case OP_OR:
      for (const RegEx& param : params_) {
        const int r = param.ClassifyAt(bytes, n, offset);
        // An undecided alternative ends the search just as a match does, because it would take
        // precedence over later ones. After '+' alone BlockHeaderIndicators stays undecided: "+2"
        // gives 2, but "+x" gives 1.
        if (r != -1) return r;
      }
      return -1;
    case OP_AND: {
      if (params_.empty()) return -1;
      bool undecided = false;
      int first = -1;
      for (std::size_t i = 0; i < params_.size(); ++i) {
        const int r = params_[i].ClassifyAt(bytes, n, offset);
        if (r == -1) return -1;
        // The loop goes on, since a later operand that fails settles the answer as -1 whatever the
        // missing byte is.
        if (r == Undecided) undecided = true;
        if (i == 0) first = r;
      }
      return undecided ? Undecided : first;
    }
    case OP_NOT: {
      if (params_.empty()) return -1;
      const int r = params_[0].ClassifyAt(bytes, n, offset);
      if (r == Undecided) return Undecided;
      return r >= 0 ? -1 : 1;
    }
    case OP_SEQUENCE: {
      std::size_t total = 0;
      for (const RegEx& param : params_) {
        const int r = param.ClassifyAt(bytes, n, offset + total);
        // Passes on both a failure and Undecided, so Undecided has to be negative; otherwise it
        // would be added to the length.
        if (r < 0) return r;
        total += static_cast<std::size_t>(r);
      }
      return static_cast<int>(total);
    }
  }
  return -1;
}

signed char RegEx::ClassifyPrefix(const unsigned char* bytes,
                                  std::size_t n) const {
  const int r = ClassifyAt(bytes, n, 0);
  // Lengths beyond what a signed char holds are left to the tree walk.
  return r > 127 ? Undecided : static_cast<signed char>(r);
}

// Marks the bytes at which some operand's answer may change: every byte
// value between two marks is treated alike by the whole pattern.
void RegEx::MarkByteClasses(std::array<bool, 257>& starts) const {
  switch (op_) {
    case OP_EMPTY:
      starts[static_cast<unsigned char>(Stream::EndOfInput)] = true;
      starts[static_cast<unsigned char>(Stream::EndOfInput) + 1] = true;
      break;
    case OP_CHAR:
      starts[static_cast<unsigned char>(a_)] = true;
      // The mark after the byte closes its class. For 0xFF that is index 256, hence the 257
      // entries. A range '0' to '9' marks 48 and 58.
      starts[static_cast<std::size_t>(static_cast<unsigned char>(a_)) + 1] = true;
      break;
    case OP_RANGE:
      starts[static_cast<unsigned char>(a_)] = true;
      starts[static_cast<std::size_t>(static_cast<unsigned char>(z_)) + 1] = true;
      break;
    default:
      for (const RegEx& param : params_) param.MarkByteClasses(starts);
      break;
  }
}

signed char RegEx::ClassifyPrefixOfTwo(unsigned char b0,
                                       unsigned char b1) const {
  const unsigned char prefix[2] = {b0, b1};
  return ClassifyPrefix(prefix, 2);
}

RegEx RegEx::Precompiled() const {
  // Bytes of one class give one answer, so each class is evaluated once:
  // building the tables stays cheap even for the larger patterns.
  std::array<bool, 257> starts{};
  // Byte 0 must open a class, or the bytes before the first mark would keep the initial Undecided.
  starts[0] = true;
  MarkByteClasses(starts);

  RegEx ret(*this);
  auto tables = std::make_shared<Tables>();
  tables->secondRow.fill(NoRow);
  unsigned char prefix[2] = {0, 0};
  signed char r = Undecided;
  for (int b0 = 0; b0 < 256; ++b0) {
    prefix[0] = static_cast<unsigned char>(b0);
    // Between two marks the previous answer is carried over. The marks ignore an operand's
    // position in the pattern, so the same set serves the second byte below.
    if (starts[static_cast<std::size_t>(b0)]) r = ClassifyPrefix(prefix, 1);
    tables->first[static_cast<std::size_t>(b0)] = r;
  }
  for (int b0 = 0; b0 < 256; ++b0) {
    // A second byte is looked at only where the first leaves the answer open.
    if (tables->first[static_cast<std::size_t>(b0)] != Undecided) continue;
    prefix[0] = static_cast<unsigned char>(b0);
    std::array<signed char, 256> row;
    bool useful = false;
    signed char r2 = Undecided;
    for (int b1 = 0; b1 < 256; ++b1) {
      prefix[1] = static_cast<unsigned char>(b1);
      if (starts[static_cast<std::size_t>(b1)]) r2 = ClassifyPrefix(prefix, 2);
      row[static_cast<std::size_t>(b1)] = r2;
      useful = useful || r2 != Undecided;
    }
    // A row that decides nothing is dropped. Row numbers must stay below NoRow, which means "no
    // row"; once they run out, the remaining first bytes keep NoRow and are left to the tree walk.
    if (useful && tables->second.size() < NoRow) {
      tables->secondRow[static_cast<std::size_t>(b0)] =
          static_cast<unsigned char>(tables->second.size());
      tables->second.push_back(row);
    }
  }
  // Attached only once filled; copies of the pattern then share one set of tables.
  ret.tables_ = std::move(tables);
  return ret;
}

}  // namespace YAML
