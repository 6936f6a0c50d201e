// SPDX-License-Identifier: MIT
// Building a node graph from the events of one document.
#include "treeloom/node/node_builder.h"

#include <memory>

#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"

namespace YAML {

NodeBuilder::NodeBuilder()
    : holder(std::make_shared<detail::memory_holder>()), anchors(1, nullptr) {}

NodeBuilder::~NodeBuilder() = default;

Node NodeBuilder::Root() {
  if (!root) return Node();
  return Node(*root, holder);
}

void NodeBuilder::OnDocumentStart(const Mark&) {}
void NodeBuilder::OnDocumentEnd() {}

void NodeBuilder::OnNull(const Mark& mark, AnchorId anchor) {
  detail::node& node = Push(mark, anchor);
  node.set_null();
  Pop();
}

void NodeBuilder::OnAlias(const Mark& mark, AnchorId anchor) {
  // Anchors are numbered by the parser in the order this registry fills;
  // a number it never gave stands for a node of no content.
  if (anchor < anchors.size() && anchors[anchor]) {
    Push(*anchors[anchor]);
  } else {
    Push(mark, NoAnchor);
  }
  Pop();
}

void NodeBuilder::OnScalar(const Mark& mark, const std::string& tag,
                           AnchorId anchor, const std::string& value) {
  detail::node& node = Push(mark, anchor);
  node.set_scalar(value);
  node.set_tag(tag);
  Pop();
}

void NodeBuilder::OnSequenceStart(const Mark& mark, const std::string& tag,
                                  AnchorId anchor, EmitterStyle::value style) {
  detail::node& node = Push(mark, anchor);
  node.set_tag(tag);
  node.set_type(NodeType::Sequence);
  node.set_style(style);
}

void NodeBuilder::OnSequenceEnd() { Pop(); }

void NodeBuilder::OnMapStart(const Mark& mark, const std::string& tag,
                             AnchorId anchor, EmitterStyle::value style) {
  detail::node& node = Push(mark, anchor);
  node.set_type(NodeType::Map);
  node.set_tag(tag);
  node.set_style(style);
  ++mapDepth;
}

void NodeBuilder::OnMapEnd() {
  if (mapDepth > 0) --mapDepth;
  Pop();
}

detail::node& NodeBuilder::Push(const Mark& mark, AnchorId anchor) {
  detail::node& node = holder->create_node();
  node.set_mark(mark);
  RegisterAnchor(anchor, node);
  Push(node);
  return node;
}

void NodeBuilder::Push(detail::node& node) {
  const bool isKey = !stack.empty() && stack.back()->type() == NodeType::Map &&
                     keys.size() < mapDepth;
  stack.push_back(&node);
  if (isKey) keys.emplace_back(&node, false);
}

void NodeBuilder::Pop() {
  if (stack.empty()) return;
  if (stack.size() == 1) {
    root = stack.back();
    stack.pop_back();
    return;
  }

  detail::node& node = *stack.back();
  stack.pop_back();
  detail::node& collection = *stack.back();

  if (collection.type() == NodeType::Sequence) {
    collection.push_back(node, holder);
  } else if (collection.type() == NodeType::Map && !keys.empty()) {
    auto& key = keys.back();
    if (!key.second) {
      key.second = true;
    } else {
      collection.insert(*key.first, node, holder);
      keys.pop_back();
    }
  } else {
    stack.clear();
  }
}

void NodeBuilder::RegisterAnchor(AnchorId anchor, detail::node& node) {
  if (anchor != NoAnchor) anchors.push_back(&node);
}

}  // namespace YAML
