// SPDX-License-Identifier: MIT
// Writing a node graph as YAML text: into an Emitter, into an output
// stream, or into a string. Each collection keeps the style it was read in
// (or set with Node::SetStyle); a node reached more than once is written
// once under an anchor, then as aliases to it.
//
// Depth: block collections indent every level, so block text nested n
// levels deep grows as n * n. A collection nested more than
// MaxBlockDumpDepth (32) collections deep within the dumped node, counting
// the node itself as depth 1, is therefore written in flow style whatever
// its own style, and so is everything inside it; the text stays linear in
// the size of the graph at any depth. It reads back as the same data
// within the depth that a parser accepts: this library's parser refuses
// text nested deeper than Parser::MaxNestingDepth (1000) whatever its
// style, so a deeper graph built through the API is written in full but
// cannot be loaded again here.
#ifndef TREELOOM_DUMP_H_
#define TREELOOM_DUMP_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "treeloom/emitter.h"
#include "treeloom/export.h"
#include "treeloom/node/node.h"

namespace YAML {

/// The deepest nesting written in block style by the operators below;
/// collections nested deeper are written in flow style.
constexpr std::size_t MaxBlockDumpDepth = 32;

/// Writes the graph under `node` as one node of `out`, with the emitter's
/// settings. A node that the graph reaches more than once is written in
/// full under the anchor 1, 2, ... (in order of first arrival, keys before
/// values) and as an alias every later time, whatever anchor names the text
/// it was loaded from used. Tags are written in their shortest form (!!str,
/// !local, or "!<" tag ">" where no shorthand can carry them; see
/// EmitFromEvents), and a text that was quoted keeps quotes where it would
/// read as another type without them. A handle that names no node writes
/// nothing. Errors are recorded in `out` as for any other value.
TREELOOM_API Emitter& operator<<(Emitter& out, const Node& node);

/// How Dump lays out a graph that was loaded from text.
enum class DumpLayout {
  /// As the text was written: each scalar in its style where that style
  /// can carry the text, each block collection indented as it was (a
  /// sequence under a key flush with the key or indented), each flow
  /// collection read over several lines broken where it was, anchors under
  /// their names, comments and blank lines at their places (see
  /// NodeComments), the document's directives and its "---" and "..."
  /// markers, and a line break at the end. Tags go under the handles of
  /// the %TAG directives written, or verbatim where a directive gave "!"
  /// or "!!" another meaning. A node added in code
  /// takes the layout of the document. A graph built in code (its root has
  /// no position and no comments) is written as with Normalised.
  AsLoaded,
  /// The emitter's own layout with the default settings, whatever was
  /// recorded: what operator<<(Emitter&, const Node&) writes, where
  /// explicit settings apply.
  Normalised,
};

/// Writes the graph under `node` into `out` as YAML text, as Dump does.
/// An error of the emitter stops the text where it occurred, and sets
/// failbit on `out` (which throws if `out` asks for that).
TREELOOM_API std::ostream& operator<<(std::ostream& out, const Node& node);

/// The YAML text of the graph under `node` in the given layout (AsLoaded
/// by default); an empty string for a handle that names no node. Throws
/// EmitterException, with the emitter's message and the position in the
/// text where it stopped, instead of returning text that an emitter error
/// cut short. Every graph that loading builds, and every graph built
/// through the Node API, is written without error: the throw guards
/// against a fault of the library, not against any data.
TREELOOM_API std::string Dump(const Node& node);
TREELOOM_API std::string Dump(const Node& node, DumpLayout layout);

/// The YAML text of a stream of documents, which LoadAll reads back as
/// the same documents. AsLoaded writes each as Dump does, with the
/// directives, "---" and "..." markers it was read with (and the comments
/// before and after them), adding only what the stream needs: a "---"
/// before a document that has none where the one before it did not end
/// with "...", and a "..." before directives that follow a document
/// without one. Normalised writes them in the emitter's layout, "---"
/// between them. Every document's text ends with a line break. Throws as
/// Dump does.
TREELOOM_API std::string DumpAll(const std::vector<Node>& documents,
                                 DumpLayout layout = DumpLayout::AsLoaded);

}  // namespace YAML

#endif  // TREELOOM_DUMP_H_
