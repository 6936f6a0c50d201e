// SPDX-License-Identifier: MIT
// NodeComments: the comments and blank lines that stand around a node in
// the text it was loaded from, and that Dump writes back at their places.
#ifndef TREELOOM_NODE_COMMENTS_H_
#define TREELOOM_NODE_COMMENTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace YAML {

/// A map entry's comments are held by its key, so that a new value keeps
/// them; a sequence entry's by the entry. A comment is its text from the
/// "#" on; one set without a "#" is written as "# " and the text, and each
/// line of a text with line breaks becomes a comment line of its own.
struct NodeComments {
  /// The lines just before the node (for a map entry, before its key):
  /// comments, and an empty string for a blank line.
  std::vector<std::string> before;
  /// The comment at the end of the node's first line (for a map entry,
  /// the line of its key).
  std::string line;
  /// The column where that comment stood: Dump puts it there when the
  /// text before it ends in time, so that comments aligned in a column
  /// stay so, and one blank after the text otherwise.
  std::size_t lineColumn = 0;
  /// For a collection, the lines after its last entry, in the collection's
  /// indentation.
  std::vector<std::string> end;

  bool empty() const { return before.empty() && line.empty() && end.empty(); }
};

inline bool operator==(const NodeComments& a, const NodeComments& b) {
  return a.before == b.before && a.line == b.line &&
         a.lineColumn == b.lineColumn && a.end == b.end;
}
inline bool operator!=(const NodeComments& a, const NodeComments& b) {
  return !(a == b);
}

}  // namespace YAML

#endif  // TREELOOM_NODE_COMMENTS_H_
