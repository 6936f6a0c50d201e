// SPDX-License-Identifier: MIT
// ScalarStyle and ScalarForm: how a scalar was written in the text it was
// read from, or how it is to be written.
#ifndef TREELOOM_SCALAR_STYLE_H_
#define TREELOOM_SCALAR_STYLE_H_

#include <cstddef>
#include <vector>

namespace YAML {

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
struct ScalarStyle {
  enum value {
    Default,       ///< no particular style: the writer chooses
    Plain,         ///< unquoted (for a null, a spelled "~" or "null")
    SingleQuoted,  ///< 'text'
    DoubleQuoted,  ///< "text"
    Literal,       ///< | block, line breaks kept
    Folded,        ///< > block, lines folded
  };
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

/// A scalar's style with, for the block styles, its header. A writer uses
/// the header where the text allows it: chomping must agree with the
/// text's final line breaks and an indentation indicator is added where
/// the first line starts with a space, whatever was recorded.
struct ScalarForm {
  ScalarStyle::value style = ScalarStyle::Default;
  /// '-' (strip), '+' (keep) or 0 (clip, no indicator).
  char chomping = 0;
  /// The explicit indentation indicator, 1 to 9, or 0 for none.
  unsigned char indentation = 0;
  /// Of a scalar read by a parser for a handler that wants comments, and
  /// written over several lines: the offsets in its text of the characters
  /// that line breaks became, the spaces that folding made of them (folded,
  /// plain and quoted scalars) and the line feeds left by empty lines
  /// (plain and quoted scalars), and, plus Joined, the offsets where an
  /// escaped line break joined two lines of a double-quoted scalar; in
  /// text order, valid during the call, null otherwise. Not stored in
  /// nodes with the form (a node keeps them with its comments), nor
  /// compared.
  const std::vector<std::size_t>* folds = nullptr;
  static constexpr std::size_t Joined = ~(~std::size_t(0) >> 1);
};

inline bool operator==(const ScalarForm& a, const ScalarForm& b) {
  return a.style == b.style && a.chomping == b.chomping &&
         a.indentation == b.indentation;
}
inline bool operator!=(const ScalarForm& a, const ScalarForm& b) {
  return !(a == b);
}

}  // namespace YAML

#endif  // TREELOOM_SCALAR_STYLE_H_
