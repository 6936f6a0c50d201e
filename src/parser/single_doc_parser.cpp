// SPDX-License-Identifier: MIT
// The recursive-descent parser of one document.
#include "parser/single_doc_parser.h"

#include <string>
#include <utility>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/null.h"
#include "error_messages.h"
#include "parser/remark_weaver.h"
#include "parser/tag.h"
#include "reader/scanner.h"

namespace YAML {

namespace {
const char NullTag[] = "tag:yaml.org,2002:null";

// The implicit tags are shared texts rather than copies per node. Both fit
// in a string's own buffer, so building them at load time costs nothing,
// and a node reaches them without a guard.
const std::string NonSpecificTag = "!";
const std::string UnresolvedTag = "?";
const std::string& NonSpecificTagText() { return NonSpecificTag; }
const std::string& UnresolvedTagText() { return UnresolvedTag; }

// A null spelling is one, four or no bytes long, and starts with '~', 'n'
// or 'N': most scalars are told apart by those alone, without a call.
inline bool IsNullText(const std::string& text) {
  const std::size_t size = text.size();
  if (size == 0) return true;
  if (size != 1 && size != 4) return false;
  const char first = text[0];
  return (first == '~' || (first | 0x20) == 'n') && IsNullString(text);
}
}  // namespace

SingleDocParser::SingleDocParser(Scanner& scanner_,
                                 const Directives& directives_,
                                 std::size_t maxDepth_)
    : scanner(scanner_), directives(directives_), maxDepth(maxDepth_) {}

void SingleDocParser::HandleDocument(EventHandler& handler) {
  // A token that can neither begin a node nor mark a document would stay
  // where it is, and every later document would begin at it again (a ','
  // in block context is one): it is an error here, so that reading a
  // stream document by document always moves on.
  switch (scanner.peek().type) {
    case Token::BLOCK_SEQ_END:
    case Token::BLOCK_MAP_END:
    case Token::BLOCK_ENTRY:
    case Token::FLOW_SEQ_END:
    case Token::FLOW_MAP_END:
    case Token::FLOW_MAP_COMPACT:
    case Token::FLOW_ENTRY:
    case Token::KEY:
      throw ParserException(scanner.peek().mark, ErrorMsg::NoDocumentStart);
    default:
      break;
  }

  if (handler.WantsComments()) {
    RemarkWeaver remarks(handler, scanner);
    weaver = &remarks;
    HandleDocumentBody(remarks, true);
    weaver = nullptr;
  } else {
    HandleDocumentBody(handler, false);
  }
}

void SingleDocParser::HandleDocumentBody(EventHandler& handler, bool marks_) {
  marks = marks_;
  handler.OnDocumentStart(scanner.peek().mark);
  if (marks && writtenDirectives) {
    for (const Token& directive : *writtenDirectives)
      handler.OnDirective(directive.mark, directive.value,
                          directive.params.texts());
  }
  if (scanner.peek().type == Token::DOC_START) {
    if (marks) handler.OnDocumentStartMarker(scanner.peek().mark);
    scanner.pop();
  }

  HandleNode(handler);
  // A document holds one root node. Whatever follows it must begin the next
  // document or end this one; read as a document of its own it would
  // silently split the text ("- a\n- b\nc: 1"), and a directive needs a
  // document end marker before it.
  if (!scanner.empty()) {
    const Token& next = scanner.peek();
    if (next.type == Token::DIRECTIVE)
      throw ParserException(next.mark, ErrorMsg::DirectiveInDocument);
    if (next.type != Token::DOC_START && next.type != Token::DOC_END)
      throw ParserException(next.mark, ErrorMsg::ContentAfterRoot);
    if (marks && next.type == Token::DOC_END) {
      handler.OnDocumentEndMarker(next.mark);
      scanner.pop();
    }
  }
  handler.OnDocumentEnd();

  while (!scanner.empty() && scanner.peek().type == Token::DOC_END)
    scanner.pop();
}

EventHandler& SingleDocParser::Straight(EventHandler& handler) {
  return weaver && scanner.remarks().empty() ? weaver->Target() : handler;
}

void SingleDocParser::TellFlowEnd(EventHandler& handler,
                                  Mark::value_type openLine, bool comma) {
  // A collection on one line, with no remark waiting, holds none and
  // leaves nothing to record: most of them are told nothing.
  const Mark& mark = scanner.peek().mark;
  if (mark.line != openLine || !scanner.remarks().empty())
    handler.OnFlowEnd(mark, comma);
}

void SingleDocParser::PushCollection(CollectionType::value type,
                                     const Mark& mark) {
  // Every level of nesting is one collection on this stack and a few frames
  // of recursion, so bounding the stack bounds the recursion.
  if (collections.size() >= maxDepth)
    throw ParserException(mark, ErrorMsg::NestingTooDeep);
  collections.push_back(type);
}

void SingleDocParser::HandleNode(EventHandler& handler) {
  // The limit set for this node's properties, taken before any return.
  const Mark::value_type minColumn = propertyMinColumn;
  propertyMinColumn = -1;

  Token* const next = scanner.next();
  if (!next) {
    handler.OnNull(scanner.mark(), NoAnchor);
    return;
  }

  // Most nodes have no properties: a plain scalar, a quoted or block
  // scalar, or a collection. Those need none of the steps of
  // HandleGeneralNode but the indentation check, which a block collection's
  // start passes wherever it stands.
  Token& first = *next;
  switch (first.type) {
    case Token::SCALAR:
      if (first.mark.column < minColumn)
        throw ParserException(first.mark, ErrorMsg::UnderIndented);
      HandlePlainScalar(handler, first, first.mark, nullptr, NoAnchor);
      return;
    case Token::QUOTED_OR_BLOCK_SCALAR:
    case Token::FLOW_SEQ_START:
    case Token::FLOW_MAP_START:
      if (first.mark.column < minColumn)
        throw ParserException(first.mark, ErrorMsg::UnderIndented);
      [[fallthrough]];
    case Token::BLOCK_SEQ_START:
    case Token::BLOCK_MAP_START: {
      const Mark mark = first.mark;
      HandleTaggedNode(handler, mark,
                       first.type == Token::QUOTED_OR_BLOCK_SCALAR
                           ? NonSpecificTagText()
                           : UnresolvedTagText(),
                       NoAnchor);
      return;
    }
    default:
      return HandleGeneralNode(handler, minColumn);
  }
}

void SingleDocParser::HandleGeneralNode(EventHandler& handler,
                                        Mark::value_type minColumn) {
  // Every event of this node carries the mark of its first token, the
  // first property if it has any.
  const Mark mark = scanner.peek().mark;

  // A value of a block collection that starts on a later line must be
  // indented more than the collection, as its properties must: "a:\nb" is
  // a second key without its ':', not the value of a.
  const auto underIndented = [minColumn](const Token& token) {
    switch (token.type) {
      case Token::SCALAR:
      case Token::QUOTED_OR_BLOCK_SCALAR:
      case Token::ALIAS:
      case Token::FLOW_SEQ_START:
      case Token::FLOW_MAP_START:
        return token.mark.column < minColumn;
      default:
        return false;
    }
  };
  if (underIndented(scanner.peek()))
    throw ParserException(scanner.peek().mark, ErrorMsg::UnderIndented);

  if (scanner.peek().type == Token::VALUE) {
    // A value indicator where an entry of a flow sequence is expected opens
    // a single-pair flow map whose key is null ("[: b]"). Anywhere else it
    // follows an empty node: the key of "? \n: b" is null, not a map.
    const bool inFlowSeq = !collections.empty() &&
                           collections.back() == CollectionType::FlowSeq;
    if (!inFlowSeq) {
      handler.OnNull(mark, NoAnchor);
      return;
    }
    handler.OnMapStart(mark, "?", NoAnchor, EmitterStyle::Flow);
    HandleMap(handler);
    handler.OnMapEnd();
    return;
  }

  if (scanner.peek().type == Token::ALIAS) {
    handler.OnAlias(mark, LookupAnchor(mark, scanner.peek().value));
    scanner.pop();
    return;
  }

  std::string tag;
  AnchorId anchor = NoAnchor;
  // Most nodes have no properties: only a property token needs reading.
  const Token::TYPE firstType = scanner.peek().type;
  if (firstType == Token::ANCHOR || firstType == Token::TAG)
    ParseProperties(tag, anchor, minColumn);
  if (anchor != NoAnchor) {
    handler.OnAnchorName(anchor, lastAnchorName);
    if (anchorBeforeTag) handler.OnAnchorBeforeTag(anchor);
  }
  if (!scanner.empty() && underIndented(scanner.peek()))
    throw ParserException(scanner.peek().mark, ErrorMsg::UnderIndented);

  // Properties that end the input stand for an empty node, as before any
  // other token that cannot begin one.
  if (scanner.empty()) {
    if (tag.empty())
      handler.OnNull(mark, anchor);
    else
      handler.OnScalar(mark, tag, anchor, std::string());
    return;
  }

  Token& token = scanner.peek();
  if (token.type == Token::SCALAR) {
    HandlePlainScalar(handler, token, mark, tag.empty() ? nullptr : &tag, anchor);
    return;
  }

  const std::string& tagText =
      !tag.empty() ? tag
      : token.type == Token::QUOTED_OR_BLOCK_SCALAR ? NonSpecificTagText()
                                                     : UnresolvedTagText();
  HandleTaggedNode(handler, mark, tagText, anchor);
}

// Only a plain null spelling without a tag is a null: "!!str null" is the
// text null, and keeps its tag. "!!null ~" says no more than a null does,
// and is one.
//
// A scalar token is removed right after its event, so its text is handed
// over with the event (OnMovedScalar) rather than lent: a handler that keeps
// it, as the node builder does, takes the string instead of copying it.
void SingleDocParser::HandlePlainScalar(EventHandler& handler, Token& token,
                                        const Mark& mark,
                                        const std::string* tag,
                                        AnchorId anchor) {
  if ((!tag || *tag == NullTag) && IsNullText(token.value))
    handler.OnSpelledNull(mark, anchor, token.value);
  else if (token.params.breaks())
    HandleBrokenScalar(handler, mark, tag, anchor, token,
                       ScalarForm{ScalarStyle::Plain, 0, 0});
  else
    Straight(handler).OnMovedScalar(mark, tag ? *tag : UnresolvedTagText(),
                                    anchor, std::move(token.value),
                                    ScalarForm{ScalarStyle::Plain, 0, 0});
  scanner.drop();
}

void SingleDocParser::HandleTaggedNode(EventHandler& handler, const Mark& mark,
                                       const std::string& tag,
                                       AnchorId anchor) {
  Token& token = scanner.peek();
  switch (token.type) {
    case Token::BLOCK_SEQ_START:
      handler.OnSequenceStart(mark, tag, anchor, EmitterStyle::Block);
      HandleSequence(handler);
      handler.OnSequenceEnd();
      return;
    case Token::FLOW_SEQ_START:
      handler.OnSequenceStart(mark, tag, anchor, EmitterStyle::Flow);
      HandleSequence(handler);
      handler.OnSequenceEnd();
      return;
    case Token::BLOCK_MAP_START:
      handler.OnMapStart(mark, tag, anchor, EmitterStyle::Block);
      HandleMap(handler);
      handler.OnMapEnd();
      return;
    case Token::FLOW_MAP_START:
      handler.OnMapStart(mark, tag, anchor, EmitterStyle::Flow);
      HandleMap(handler);
      handler.OnMapEnd();
      return;
    case Token::KEY:
      // A key inside a flow sequence opens a single-pair map, which has no
      // properties of its own: after an anchor or tag ("[&a ? b]") the key
      // follows an empty node, and cannot.
      if (!collections.empty() &&
          collections.back() == CollectionType::FlowSeq &&
          anchor == NoAnchor && tag == UnresolvedTagText()) {
        handler.OnMapStart(mark, tag, anchor, EmitterStyle::Flow);
        HandleMap(handler);
        handler.OnMapEnd();
        return;
      }
      break;
    case Token::QUOTED_OR_BLOCK_SCALAR: {
      ScalarForm form;
      form.style = static_cast<ScalarStyle::value>(token.form % 16);
      if (token.form & ScalarTokenData::StripChomping) form.chomping = '-';
      if (token.form & ScalarTokenData::KeepChomping) form.chomping = '+';
      form.indentation = static_cast<unsigned char>(
          token.form / ScalarTokenData::IndentUnit);
      // Literal and folded are the last two styles.
      const bool block = form.style >= ScalarStyle::Literal;
      if (!token.params.breaks())
        Straight(handler).OnMovedScalar(mark, tag, anchor,
                                        std::move(token.value), form);
      else
        HandleBrokenScalar(handler, mark, &tag, anchor, token, form);
      if (block && weaver) weaver->HandHeaderComment(mark);
      scanner.drop();
      return;
    }
    default:
      break;
  }

  if (tag == "?")
    handler.OnNull(mark, anchor);
  else
    handler.OnScalar(mark, tag, anchor, std::string());
}

// Where the lines of a scalar token were broken, as the reader noted them
// for a handler that wants the layout, lent to the scalar's form for the
// call. A plain scalar without a tag gives none. Kept out of line, away
// from the scalars of one line.
__attribute__((noinline)) void SingleDocParser::HandleBrokenScalar(
    EventHandler& handler, const Mark& mark, const std::string* tag,
    AnchorId anchor, Token& token, ScalarForm form) {
  static const std::string Unresolved = "?";
  form.folds = token.params.breaks();
  handler.OnMovedScalar(mark, tag ? *tag : Unresolved, anchor,
                        std::move(token.value), form);
}

void SingleDocParser::HandleSequence(EventHandler& handler) {
  switch (scanner.peek().type) {
    case Token::BLOCK_SEQ_START:
      HandleBlockSequence(handler);
      break;
    case Token::FLOW_SEQ_START:
      HandleFlowSequence(handler);
      break;
    default:
      break;
  }
}

void SingleDocParser::HandleBlockSequence(EventHandler& handler) {
  const Mark::value_type column = scanner.peek().mark.column;
  PushCollection(CollectionType::BlockSeq, scanner.peek().mark);
  scanner.pop();

  while (const Token* const entry = scanner.next()) {
    if (entry->type != Token::BLOCK_ENTRY && entry->type != Token::BLOCK_SEQ_END)
      throw ParserException(entry->mark, ErrorMsg::EndOfSeq);

    const bool end = entry->type == Token::BLOCK_SEQ_END;
    scanner.drop();
    if (end) {
      PopCollection();
      return;
    }

    if (const Token* const next = scanner.next()) {
      if (next->type == Token::BLOCK_ENTRY ||
          next->type == Token::BLOCK_SEQ_END) {
        handler.OnNull(next->mark, NoAnchor);
        continue;
      }
    }
    propertyMinColumn = column + 1;
    HandleNode(handler);
  }

  throw ParserException(scanner.mark(), ErrorMsg::EndOfSeq);
}

void SingleDocParser::HandleFlowSequence(EventHandler& handler) {
  const Mark::value_type openLine = scanner.peek().mark.line;
  PushCollection(CollectionType::FlowSeq, scanner.peek().mark);
  scanner.pop();

  // Whether a "," stands after the last entry read.
  bool comma = false;
  for (;;) {
    const Token* const entry = scanner.next();
    if (!entry) throw ParserException(scanner.mark(), ErrorMsg::EndOfSeqFlow);

    if (entry->type == Token::FLOW_SEQ_END) {
      if (marks) TellFlowEnd(handler, openLine, comma);
      scanner.drop();
      PopCollection();
      return;
    }
    // An entry cannot be empty: "[,a]" and "[a,,b]" hold no null.
    if (entry->type == Token::FLOW_ENTRY)
      throw ParserException(entry->mark, ErrorMsg::EndOfSeqFlow);

    HandleNode(handler);

    const Token* const token = scanner.next();
    if (!token) throw ParserException(scanner.mark(), ErrorMsg::EndOfSeqFlow);

    comma = token->type == Token::FLOW_ENTRY;
    if (comma)
      scanner.drop();
    else if (token->type != Token::FLOW_SEQ_END)
      throw ParserException(token->mark, ErrorMsg::EndOfSeqFlow);
  }
}

void SingleDocParser::HandleMap(EventHandler& handler) {
  switch (scanner.peek().type) {
    case Token::BLOCK_MAP_START:
      HandleBlockMap(handler);
      break;
    case Token::FLOW_MAP_START:
      HandleFlowMap(handler);
      break;
    case Token::KEY:
      HandleCompactMap(handler);
      break;
    case Token::VALUE:
      HandleCompactMapWithNoKey(handler);
      break;
    default:
      break;
  }
}

void SingleDocParser::HandleBlockMap(EventHandler& handler) {
  const Mark::value_type column = scanner.peek().mark.column;
  PushCollection(CollectionType::BlockMap, scanner.peek().mark);
  scanner.pop();

  while (const Token* const token = scanner.next()) {
    const Token::TYPE type = token->type;
    const Mark mark = token->mark;

    if (type == Token::BLOCK_MAP_END) {
      scanner.drop();
      PopCollection();
      return;
    }

    if (type == Token::KEY) {
      scanner.drop();
      // An explicit key's content on a later line must be indented more
      // than the map, as a value's must: "?\na" is a second key without
      // its ':'. (An implicit key starts where its KEY token does.)
      const Token* const key = scanner.next();
      if (key && key->mark.pos != mark.pos) propertyMinColumn = column + 1;
      HandleNode(handler);
    } else if (type == Token::VALUE) {
      handler.OnNull(mark, NoAnchor);
    } else {
      throw ParserException(mark, ErrorMsg::EndOfMap);
    }

    const Token* const value = scanner.next();
    if (value && value->type == Token::VALUE) {
      const Mark::value_type valueLine = value->mark.line;
      scanner.drop();
      // The value of an empty implicit key (": a: b", ": - a") is no
      // compact collection, as an explicit key's value may be: a block
      // collection starts on a line of its own, as after "k:".
      if (type == Token::VALUE) {
        const Token* const after = scanner.next();
        if (after && after->mark.line == valueLine) {
          if (after->type == Token::BLOCK_MAP_START)
            throw ParserException(after->mark, ErrorMsg::MapValue);
          if (after->type == Token::BLOCK_SEQ_START)
            throw ParserException(after->mark, ErrorMsg::BlockEntry);
        }
      }
      propertyMinColumn = column + 1;
      HandleNode(handler);
    } else {
      handler.OnNull(mark, NoAnchor);
    }
  }

  throw ParserException(scanner.mark(), ErrorMsg::EndOfMap);
}

void SingleDocParser::HandleFlowMap(EventHandler& handler) {
  const Mark::value_type openLine = scanner.peek().mark.line;
  PushCollection(CollectionType::FlowMap, scanner.peek().mark);
  scanner.pop();

  bool comma = false;  // as in a flow sequence
  while (const Token* const entry = scanner.next()) {
    const Mark mark = entry->mark;
    const Token::TYPE type = entry->type;

    if (type == Token::KEY) {
      scanner.drop();
      HandleNode(handler);
    } else if (type == Token::FLOW_MAP_END) {
      if (marks) TellFlowEnd(handler, openLine, comma);
      scanner.drop();
      PopCollection();
      return;
    } else if (type == Token::FLOW_ENTRY) {
      // An entry cannot be empty: "{,}" and "{a: 1,,}" hold no pair.
      throw ParserException(mark, ErrorMsg::EndOfMapFlow);
    } else {
      handler.OnNull(mark, NoAnchor);
    }

    if (!scanner.empty() && scanner.peek().type == Token::VALUE) {
      scanner.pop();
      HandleNode(handler);
    } else {
      handler.OnNull(mark, NoAnchor);
    }

    if (scanner.empty())
      throw ParserException(scanner.mark(), ErrorMsg::EndOfMapFlow);

    const Token& token = scanner.peek();
    comma = token.type == Token::FLOW_ENTRY;
    if (comma)
      scanner.pop();
    else if (token.type != Token::FLOW_MAP_END)
      throw ParserException(token.mark, ErrorMsg::EndOfMapFlow);
  }

  throw ParserException(scanner.mark(), ErrorMsg::EndOfMapFlow);
}

void SingleDocParser::HandleCompactMap(EventHandler& handler) {
  const Mark mark = scanner.peek().mark;
  PushCollection(CollectionType::CompactMap, mark);
  scanner.pop();

  HandleNode(handler);

  if (!scanner.empty() && scanner.peek().type == Token::VALUE) {
    scanner.pop();
    HandleNode(handler);
  } else {
    handler.OnNull(mark, NoAnchor);
  }

  PopCollection();
}

void SingleDocParser::HandleCompactMapWithNoKey(EventHandler& handler) {
  const Mark mark = scanner.peek().mark;
  PushCollection(CollectionType::CompactMap, mark);

  handler.OnNull(mark, NoAnchor);
  scanner.pop();

  HandleNode(handler);
  PopCollection();
}

void SingleDocParser::ParseProperties(std::string& tag, AnchorId& anchor,
                                      Mark::value_type minColumn) {
  tag.clear();
  anchor = NoAnchor;
  anchorBeforeTag = false;
  // Whether a tag was read, whatever text it translates to: a second one is
  // refused even when the first left the text empty.
  bool tagged = false;

  while (!scanner.empty()) {
    const Token& token = scanner.peek();
    switch (token.type) {
      case Token::ANCHOR:
        if (token.mark.column < minColumn)
          throw ParserException(token.mark, ErrorMsg::PropertyIndent);
        ParseAnchor(anchor);
        break;
      case Token::TAG:
        if (token.mark.column < minColumn)
          throw ParserException(token.mark, ErrorMsg::PropertyIndent);
        if (tagged) throw ParserException(token.mark, ErrorMsg::MultipleTags);
        tagged = true;
        if (anchor != NoAnchor) anchorBeforeTag = true;
        ParseTag(tag);
        break;
      default:
        return;
    }
  }
}

void SingleDocParser::ParseTag(std::string& tag) {
  const Token& token = scanner.peek();
  if (!tag.empty()) throw ParserException(token.mark, ErrorMsg::MultipleTags);

  const Tag parsed(token);
  if (!parsed.HandleDeclared(directives))
    throw ParserException(token.mark, std::string(ErrorMsg::UndeclaredTagHandle) + "!" +
                                          parsed.handle + "!");
  tag = parsed.Translate(directives);
  scanner.pop();
}

void SingleDocParser::ParseAnchor(AnchorId& anchor) {
  const Token& token = scanner.peek();
  if (anchor != NoAnchor)
    throw ParserException(token.mark, ErrorMsg::MultipleAnchors);

  anchor = RegisterAnchor(token.value);
  scanner.pop();
}

AnchorId SingleDocParser::RegisterAnchor(const std::string& name) {
  if (name.empty()) return NoAnchor;
  lastAnchorName = name;
  anchors[name] = ++lastAnchor;
  return lastAnchor;
}

AnchorId SingleDocParser::LookupAnchor(const Mark& mark,
                                       const std::string& name) const {
  const auto it = anchors.find(name);
  if (it == anchors.end())
    throw ParserException(mark, ErrorMsg::UnknownAnchor);
  return it->second;
}

}  // namespace YAML
