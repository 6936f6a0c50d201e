// SPDX-License-Identifier: MIT
// NodeBuilder: the EventHandler that builds the node graph of one document.
#ifndef TREELOOM_NODE_NODE_BUILDER_H_
#define TREELOOM_NODE_NODE_BUILDER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/event_handler.h"
#include "treeloom/export.h"
#include "treeloom/node/node.h"

namespace YAML {

namespace detail {
class node;
class memory_holder;
}  // namespace detail

/// Builds one document's graph in a pool of its own; aliases become the
/// very node their anchor named. Root() hands the graph out; it outlives the
/// builder. The builder expects the events of a well-formed document, as
/// the parser delivers them: an alias to an unknown anchor resolves to an
/// undefined node, and events past the end of the document are ignored.
class TREELOOM_API NodeBuilder : public EventHandler {
 public:
  NodeBuilder();
  NodeBuilder(const NodeBuilder&) = delete;
  NodeBuilder& operator=(const NodeBuilder&) = delete;
  ~NodeBuilder() override;

  /// The finished document's root, or the default Node before one is done.
  Node Root();

  void OnDocumentStart(const Mark& mark) override;
  void OnDocumentEnd() override;
  void OnNull(const Mark& mark, AnchorId anchor) override;
  void OnAlias(const Mark& mark, AnchorId anchor) override;
  void OnScalar(const Mark& mark, const std::string& tag, AnchorId anchor,
                const std::string& value) override;
  void OnSequenceStart(const Mark& mark, const std::string& tag,
                       AnchorId anchor, EmitterStyle::value style) override;
  void OnSequenceEnd() override;
  void OnMapStart(const Mark& mark, const std::string& tag, AnchorId anchor,
                  EmitterStyle::value style) override;
  void OnMapEnd() override;

 private:
  detail::node& Push(const Mark& mark, AnchorId anchor);
  void Push(detail::node& node);
  void Pop();
  void RegisterAnchor(AnchorId anchor, detail::node& node);

  std::shared_ptr<detail::memory_holder> holder;
  detail::node* root = nullptr;
  std::vector<detail::node*> stack;
  std::vector<detail::node*> anchors;
  std::vector<std::pair<detail::node*, bool>> keys;
  std::size_t mapDepth = 0;
};

}  // namespace YAML

#endif  // TREELOOM_NODE_NODE_BUILDER_H_
