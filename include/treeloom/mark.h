// SPDX-License-Identifier: MIT
// Mark: a position in the input, as the reader counts it.
#ifndef TREELOOM_MARK_H_
#define TREELOOM_MARK_H_

#include <cstdint>

namespace YAML {

/// A position in the decoded input. `pos` is the offset in bytes of the
/// decoded UTF-8 text, `line` and `column` are counted from 0 (the column in
/// bytes since the last line feed). The null mark (-1, -1, -1) means "no
/// position"; a mark is null only when all three fields are -1.
///
/// The fields are signed 64-bit, so that positions stay exact in inputs of
/// any size (a 32-bit count would wrap past 2 GiB, and a single line can be
/// that long). They were 32-bit before: code that builds marks from `int`
/// values or compares fields with `int` values compiles unchanged, while
/// code that stores a field in an `int` narrows it and should use
/// `Mark::value_type` instead.
struct Mark {
  using value_type = std::int64_t;

  Mark() = default;
  Mark(value_type pos_, value_type line_, value_type column_)
      : pos(pos_), line(line_), column(column_) {}

  /// The mark that stands for no position at all.
  static Mark NullMark() { return Mark(-1, -1, -1); }
  /// True exactly when every field is -1.
  bool IsNull() const { return pos == -1 && line == -1 && column == -1; }

  value_type pos = 0;
  value_type line = 0;
  value_type column = 0;
};

inline bool operator==(const Mark& a, const Mark& b) {
  return a.pos == b.pos && a.line == b.line && a.column == b.column;
}
inline bool operator!=(const Mark& a, const Mark& b) { return !(a == b); }

}  // namespace YAML

#endif  // TREELOOM_MARK_H_
