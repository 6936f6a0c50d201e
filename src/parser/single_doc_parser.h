// SPDX-License-Identifier: MIT
// SingleDocParser: turns the tokens of one document into events. Built by
// the Parser for each document and destroyed after it, so anchor numbers
// start afresh in every document.
#ifndef TREELOOM_PARSER_SINGLE_DOC_PARSER_H_
#define TREELOOM_PARSER_SINGLE_DOC_PARSER_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "treeloom/anchor.h"
#include "treeloom/directives.h"
#include "treeloom/event_handler.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

class Scanner;
class RemarkWeaver;
struct Token;

struct CollectionType {
  enum value {
    NoCollection,
    BlockMap,
    BlockSeq,
    FlowMap,
    FlowSeq,
    CompactMap,  ///< a single-pair map opened by a key or value indicator
  };
};

class TREELOOM_API SingleDocParser {
 public:
  /// Both references must outlive the parser. `maxDepth` bounds the number
  /// of collections open at once.
  SingleDocParser(Scanner& scanner_, const Directives& directives_,
                  std::size_t maxDepth_);
  SingleDocParser(const SingleDocParser&) = delete;
  SingleDocParser& operator=(const SingleDocParser&) = delete;

  /// Parses one document into `handler`. REQUIRES: a token is left.
  void HandleDocument(EventHandler& handler);
  /// The directive tokens read before the document, passed on to a
  /// handler that wants comments; they must outlive the parser.
  void SetWrittenDirectives(const std::vector<Token>* tokens) {
    writtenDirectives = tokens;
  }

 private:
  /// With `marks`, the handler hears of the directives and the document
  /// markers too.
  void HandleDocumentBody(EventHandler& handler, bool marks);
  void HandleNode(EventHandler& handler);
  // Any node but a plain scalar without properties; `minColumn` is the
  // limit HandleNode took for its properties.
  void HandleGeneralNode(EventHandler& handler, Mark::value_type minColumn);
  // The plain scalar at the front; `tag` is null for a scalar without one.
  /// `token` is the plain scalar's, at the front of the scanner's queue.
  void HandlePlainScalar(EventHandler& handler, Token& token, const Mark& mark,
                         const std::string* tag, AnchorId anchor);
  void HandleTaggedNode(EventHandler& handler, const Mark& mark,
                        const std::string& tag, AnchorId anchor);
  void HandleSequence(EventHandler& handler);
  void HandleBlockSequence(EventHandler& handler);
  void HandleFlowSequence(EventHandler& handler);
  void HandleMap(EventHandler& handler);
  void HandleBlockMap(EventHandler& handler);
  void HandleFlowMap(EventHandler& handler);
  void HandleCompactMap(EventHandler& handler);
  void HandleCompactMapWithNoKey(EventHandler& handler);

  // A scalar whose token tells where its lines were broken. Its text is
  // handed to the handler, moved out of the token.
  void HandleBrokenScalar(EventHandler& handler, const Mark& mark,
                          const std::string* tag, AnchorId anchor,
                          Token& token, ScalarForm form);

  // Reads the anchor and tag of a node; each must stand at minColumn or
  // further right.
  void ParseProperties(std::string& tag, AnchorId& anchor,
                       Mark::value_type minColumn);
  void ParseTag(std::string& tag);
  void ParseAnchor(AnchorId& anchor);
  AnchorId RegisterAnchor(const std::string& name);
  AnchorId LookupAnchor(const Mark& mark, const std::string& name) const;

  /// Where a scalar's event goes: with no remark waiting, the weaver
  /// would only pass it on, so the most common events of all skip it and
  /// go to its handler straight.
  EventHandler& Straight(EventHandler& handler);
  /// At the closing bracket of a flow collection that began on line
  /// `openLine`, for a handler that wants comments.
  void TellFlowEnd(EventHandler& handler, Mark::value_type openLine,
                   bool comma);
  void PushCollection(CollectionType::value type, const Mark& mark);
  void PopCollection() { collections.pop_back(); }

  Scanner& scanner;
  const Directives& directives;
  std::vector<CollectionType::value> collections;
  std::map<std::string, AnchorId> anchors;
  AnchorId lastAnchor = NoAnchor;
  // Set by a block collection just before its value or entry node: that
  // node's properties belong to it only when indented more than the
  // collection, even on a line of their own ("key:\n&a\n- x" is invalid).
  // -1 for no limit; HandleNode takes it and resets it.
  Mark::value_type propertyMinColumn = -1;
  std::string lastAnchorName;
  // Set by ParseProperties when the anchor it read came before the tag.
  bool anchorBeforeTag = false;
  std::size_t maxDepth;
  const std::vector<Token>* writtenDirectives = nullptr;
  bool marks = false;  // the handler hears of markers and flow ends
  RemarkWeaver* weaver = nullptr;  // while one passes the events on
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_SINGLE_DOC_PARSER_H_
