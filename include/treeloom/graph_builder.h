// SPDX-License-Identifier: MIT
// Parsing straight into a caller's own document model.
#ifndef TREELOOM_GRAPH_BUILDER_H_
#define TREELOOM_GRAPH_BUILDER_H_

#include <string>

#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

class Parser;

/// Implemented by the caller to build its own nodes. Nodes travel as
/// untyped pointers that the library never looks into. Every create
/// operation and ResolveAlias must return a non-null node: keys and values
/// are paired by position, and a null key would read as no key at all.
///
/// A collection is created at its start and handed to its own parent (by
/// AddToSequence or AddToMap) only after all its entries. Tags arrive as
/// the parser delivers them: "?" for no explicit tag on plain scalars and
/// collections, "!" for quoted and block scalars without one, or resolved.
class TREELOOM_API GraphBuilderInterface {
 public:
  virtual void* CreateNull(const Mark& mark, void* parent) = 0;
  virtual void* CreateScalar(const Mark& mark, const std::string& tag,
                             void* parent, const std::string& value) = 0;
  virtual void* CreateSequence(const Mark& mark, const std::string& tag,
                               void* parent) = 0;
  virtual void AddToSequence(void* sequence, void* element) = 0;
  /// Never called by the library; a hook for builders that want to mark a
  /// sequence as finished themselves. Does nothing by default.
  virtual void SequenceComplete(void* sequence);
  virtual void* CreateMap(const Mark& mark, const std::string& tag,
                          void* parent) = 0;
  virtual void AddToMap(void* map, void* key, void* value) = 0;
  /// Never called by the library; the counterpart of SequenceComplete.
  virtual void MapComplete(void* map);
  /// The node to use where an alias names `target`, a node this builder
  /// returned earlier (possibly a collection still being filled).
  virtual void* ResolveAlias(const Mark& mark, void* target) = 0;

  virtual ~GraphBuilderInterface();
};

/// Parses the next document of `parser` into `builder` and returns the
/// builder's root node, or null when the parser has no further document.
/// ParserException and the builder's own exceptions pass through; nodes
/// created before an error belong to the caller.
TREELOOM_API void* BuildGraphOfNextDocument(Parser& parser,
                                            GraphBuilderInterface& builder);

}  // namespace YAML

#endif  // TREELOOM_GRAPH_BUILDER_H_
