// SPDX-License-Identifier: MIT
// GraphBuilderAdapter: an EventHandler that turns parse events into the
// calls of a caller's GraphBuilderInterface. One adapter serves one
// document.
#ifndef TREELOOM_GRAPH_GRAPH_BUILDER_ADAPTER_H_
#define TREELOOM_GRAPH_GRAPH_BUILDER_ADAPTER_H_

#include <string>
#include <vector>

#include "treeloom/event_handler.h"
#include "treeloom/graph_builder.h"

namespace YAML {

class GraphBuilderAdapter : public EventHandler {
 public:
  explicit GraphBuilderAdapter(GraphBuilderInterface& builder_)
      : builder(builder_) {}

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

  void* RootNode() const { return root; }

 private:
  struct ContainerFrame {
    ContainerFrame(void* container_, void* previousKey_)
        : container(container_), previousKey(previousKey_) {}
    bool isSequence() const { return previousKey == &sequenceMarker; }

    // A frame whose previousKey points here is a sequence; a map's frame
    // keeps the enclosing map's pending key instead.
    static int sequenceMarker;

    void* container;
    void* previousKey;
  };

  void* GetCurrentParent() const;
  void RegisterAnchor(AnchorId anchor, void* node);
  void DispositionNode(void* node);

  GraphBuilderInterface& builder;
  std::vector<ContainerFrame> containers;
  std::vector<void*> anchors;
  void* root = nullptr;
  void* pendingKey = nullptr;
};

}  // namespace YAML

#endif  // TREELOOM_GRAPH_GRAPH_BUILDER_ADAPTER_H_
