// SPDX-License-Identifier: MIT
// EventHandler: the receiver of parse events. The parser delivers each
// document as OnDocumentStart, exactly one node, OnDocumentEnd. A node is a
// null, an alias, a scalar, or a collection start, its entries (a map's as
// key, value, key, value, ...) and its end.
#ifndef TREELOOM_EVENT_HANDLER_H_
#define TREELOOM_EVENT_HANDLER_H_

#include <string>

#include "treeloom/anchor.h"
#include "treeloom/emitter_style.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

/// Tags arrive as "?" for a node without an explicit tag (plain scalars and
/// all collections), "!" for a quoted or block scalar without one and for
/// the explicit non-specific tag, or else fully resolved. A collection's
/// anchor is announced in its start call, so an alias inside it may name it.
/// When the parser throws, the calls stop where they are, possibly inside
/// open collections and without OnDocumentEnd.
class TREELOOM_API EventHandler {
 public:
  virtual ~EventHandler();

  virtual void OnDocumentStart(const Mark& mark) = 0;
  virtual void OnDocumentEnd() = 0;

  virtual void OnNull(const Mark& mark, AnchorId anchor) = 0;
  virtual void OnAlias(const Mark& mark, AnchorId anchor) = 0;
  virtual void OnScalar(const Mark& mark, const std::string& tag,
                        AnchorId anchor, const std::string& value) = 0;

  virtual void OnSequenceStart(const Mark& mark, const std::string& tag,
                               AnchorId anchor, EmitterStyle::value style) = 0;
  virtual void OnSequenceEnd() = 0;

  virtual void OnMapStart(const Mark& mark, const std::string& tag,
                          AnchorId anchor, EmitterStyle::value style) = 0;
  virtual void OnMapEnd() = 0;
};

}  // namespace YAML

#endif  // TREELOOM_EVENT_HANDLER_H_
