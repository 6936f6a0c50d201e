// SPDX-License-Identifier: MIT
// Events into a caller's document model.
#include "graph/graph_builder_adapter.h"

#include <string>

#include "treeloom/parser.h"

namespace YAML {

// Its address marks a frame as a sequence's, in the slot where a map's frame keeps the outer
// pending key. The value plays no part.
int GraphBuilderAdapter::ContainerFrame::sequenceMarker = 0;

void GraphBuilderInterface::SequenceComplete(void*) {}
void GraphBuilderInterface::MapComplete(void*) {}
GraphBuilderInterface::~GraphBuilderInterface() = default;

void GraphBuilderAdapter::OnDocumentStart(const Mark&) {}
void GraphBuilderAdapter::OnDocumentEnd() {}

void GraphBuilderAdapter::OnNull(const Mark& mark, AnchorId anchor) {
  void* node = builder.CreateNull(mark, GetCurrentParent());
  RegisterAnchor(anchor, node);
  DispositionNode(node);
}

void GraphBuilderAdapter::OnAlias(const Mark& mark, AnchorId anchor) {
  // The parser only delivers aliases to anchors it announced before, but
  // events may come from elsewhere: an unknown number resolves a null
  // target rather than reading outside the table.
  void* target = anchor >= 1 && anchor <= anchors.size() ? anchors[anchor - 1]
                                                         : nullptr;
  DispositionNode(builder.ResolveAlias(mark, target));
}

void GraphBuilderAdapter::OnScalar(const Mark& mark, const std::string& tag,
                                   AnchorId anchor, const std::string& value) {
  void* node = builder.CreateScalar(mark, tag, GetCurrentParent(), value);
  RegisterAnchor(anchor, node);
  DispositionNode(node);
}

void GraphBuilderAdapter::OnSequenceStart(const Mark& mark,
                                          const std::string& tag,
                                          AnchorId anchor,
                                          EmitterStyle::value) {
  // The sequence joins its parent only at its end, but its anchor is registered now, so an alias
  // inside it can already refer to it. The pending key needs no saving: adding to a sequence
  // leaves it alone.
  void* sequence = builder.CreateSequence(mark, tag, GetCurrentParent());
  containers.emplace_back(sequence, &ContainerFrame::sequenceMarker);
  RegisterAnchor(anchor, sequence);
}

void GraphBuilderAdapter::OnSequenceEnd() {
  if (containers.empty()) return;
  void* sequence = containers.back().container;
  // The frame goes first, so that DispositionNode sees the parent and does not add the sequence to
  // itself.
  containers.pop_back();
  DispositionNode(sequence);
}

void GraphBuilderAdapter::OnMapStart(const Mark& mark, const std::string& tag,
                                     AnchorId anchor, EmitterStyle::value) {
  void* map = builder.CreateMap(mark, tag, GetCurrentParent());
  // The outer key is set aside and cleared, so that the first child counts as a key. In {a: {b:
  // c}}, "a" is saved, "b" and "c" pair up in the inner map, and OnMapEnd restores "a" to take
  // that map as its value.
  containers.emplace_back(map, pendingKey);
  pendingKey = nullptr;
  RegisterAnchor(anchor, map);
}

void GraphBuilderAdapter::OnMapEnd() {
  if (containers.empty()) return;
  void* map = containers.back().container;
  // Read before the pop, which destroys the frame.
  pendingKey = containers.back().previousKey;
  containers.pop_back();
  DispositionNode(map);
}

void* GraphBuilderAdapter::GetCurrentParent() const {
  return containers.empty() ? nullptr : containers.back().container;
}

void GraphBuilderAdapter::RegisterAnchor(AnchorId anchor, void* node) {
  if (anchor == NoAnchor) return;
  // Anchors count from 1: anchor 3 on an empty table makes three slots and fills the last. Skipped
  // slots stay null, and an alias to one resolves a null target.
  if (anchors.size() < anchor) anchors.resize(anchor, nullptr);
  anchors[anchor - 1] = node;
}

// Without an open container the node becomes the root. In a map, nodes alternate: the first waits
// as the key, the next completes the pair.
void GraphBuilderAdapter::DispositionNode(void* node) {
  if (containers.empty()) {
    root = node;
    return;
  }

  ContainerFrame& frame = containers.back();
  if (frame.isSequence()) {
    builder.AddToSequence(frame.container, node);
  } else if (pendingKey) {
    builder.AddToMap(frame.container, pendingKey, node);
    pendingKey = nullptr;
  } else {
    pendingKey = node;
  }
}

void* BuildGraphOfNextDocument(Parser& parser, GraphBuilderInterface& builder) {
  GraphBuilderAdapter adapter(builder);
  // The adapter lives for one document, so anchors do not carry over to the next call.
  if (parser.HandleNextDocument(adapter)) return adapter.RootNode();
  return nullptr;
}

}  // namespace YAML
