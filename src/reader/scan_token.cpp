// SPDX-License-Identifier: MIT
// The scanner's token scanners for everything but scalars: directives,
// document markers, flow brackets and separators, block entries, keys,
// values, anchors, aliases and tags.
#include <cstddef>
#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/exp.h"
#include "reader/scan_tag.h"
#include "reader/scanner.h"

namespace YAML {

namespace {
// The kinds of tag a TAG token's data field names.
enum TagKindNumber {
  VerbatimTag = 0,
  PrimaryHandleTag = 1,
  SecondaryHandleTag = 2,
  NamedHandleTag = 3,
  NonSpecificTag = 4,
};
}  // namespace

void Scanner::ThrowGluedComment() const {
  throw ParserException(input.CurrentMark(), ErrorMsg::UnknownToken);
}

void Scanner::ScanDirective() {
  PopAllIndents();
  PopAllSimpleKeys();
  simpleKeyAllowed = false;
  jsonStyleValueAllowed = false;

  Token token(Token::DIRECTIVE, input.CurrentMark());
  input.eat(1);  // '%'

  const RegEx& blankOrBreak = Exp::WhiteSpaceOrBreak();
  while (input && !blankOrBreak.IsMatch(input)) token.value += input.get();

  for (;;) {
    while (Exp::WhiteSpace().IsMatch(input)) input.eat(1);
    if (!input || Exp::LineBreak().IsMatch(input) ||
        Exp::CommentStart().IsMatch(input))
      break;
    std::string param;
    while (input && !blankOrBreak.IsMatch(input)) param += input.get();
    token.params.push_back(std::move(param));
  }

  tokens.push_back(std::move(token));
}

void Scanner::ScanDocStart() {
  PopAllIndents();
  PopAllSimpleKeys();
  simpleKeyAllowed = false;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  input.eat(3);
  tokens.emplace_back(Token::DOC_START, mark);
}

void Scanner::ScanDocEnd() {
  PopAllIndents();
  PopAllSimpleKeys();
  simpleKeyAllowed = false;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  input.eat(3);
  // Only blanks and a comment may follow on the marker's line: text there
  // would belong to no document.
  std::size_t i = 0;
  while (input.EnsureLookAhead(i) &&
         (input.LookAt(i) == ' ' || input.LookAt(i) == '\t'))
    ++i;
  if (input.EnsureLookAhead(i)) {
    const char next = input.LookAt(i);
    if (next != '\n' && next != '\r' && next != '#' &&
        next != Stream::EndOfInput) {
      Mark at = input.CurrentMark();
      at.pos += static_cast<Mark::value_type>(i);
      at.column += static_cast<Mark::value_type>(i);
      throw ParserException(at, ErrorMsg::ContentAfterDocEnd);
    }
  }
  tokens.emplace_back(Token::DOC_END, mark);
}

void Scanner::ScanFlowStart() {
  // A flow collection may be a key; the key belongs to the outer level.
  InsertPotentialSimpleKey();
  simpleKeyAllowed = true;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  if (flows.empty()) {
    flowBaseIndent = GetConfirmedIndent();
    flowLine = mark.line;
  }
  // An indicator is one byte and no line break: stepped over in place.
  const char ch = input.peek();
  input._SkipInLine(1);
  const FLOW_MARKER flowType = ch == '[' ? FLOW_SEQ_MARKER : FLOW_MAP_MARKER;
  flows.push_back(flowType);
  tokens.emplace_back(
      flowType == FLOW_SEQ_MARKER ? Token::FLOW_SEQ_START : Token::FLOW_MAP_START,
      mark);
  RefuseGluedComment();
}

void Scanner::ScanFlowEnd() {
  if (IsInBlock())
    throw ParserException(input.CurrentMark(), ErrorMsg::FlowEnd);

  // A key without ':' before the closing brace gets an empty value.
  if (flows.back() == FLOW_MAP_MARKER && VerifySimpleKey())
    PushToken(Token::VALUE);
  else if (flows.back() == FLOW_SEQ_MARKER)
    InvalidateSimpleKey();

  simpleKeyAllowed = false;
  jsonStyleValueAllowed = true;

  const Mark mark = input.CurrentMark();
  const char ch = input.peek();
  input._SkipInLine(1);
  const FLOW_MARKER flowType = ch == ']' ? FLOW_SEQ_MARKER : FLOW_MAP_MARKER;
  if (flows.back() != flowType) throw ParserException(mark, ErrorMsg::FlowEnd);
  flows.pop_back();

  tokens.emplace_back(
      flowType == FLOW_SEQ_MARKER ? Token::FLOW_SEQ_END : Token::FLOW_MAP_END,
      mark);
  RefuseGluedComment();
}

void Scanner::ScanFlowEntry() {
  if (IsInFlow()) {
    if (flows.back() == FLOW_MAP_MARKER && VerifySimpleKey())
      PushToken(Token::VALUE);
    else if (flows.back() == FLOW_SEQ_MARKER)
      InvalidateSimpleKey();
  }

  simpleKeyAllowed = true;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  input._SkipInLine(1);
  tokens.emplace_back(Token::FLOW_ENTRY, mark);
  RefuseGluedComment();
}

void Scanner::ScanBlockEntry() {
  if (IsInFlow() || !simpleKeyAllowed)
    throw ParserException(input.CurrentMark(), ErrorMsg::BlockEntry);

  PushIndentTo(input.column(), IndentMarker::INDENT_SEQ);
  simpleKeyAllowed = true;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  input._SkipInLine(1);
  tokens.emplace_back(Token::BLOCK_ENTRY, mark);
}

void Scanner::ScanKey() {
  if (IsInBlock()) {
    if (!simpleKeyAllowed)
      throw ParserException(input.CurrentMark(), ErrorMsg::MapKey);
    PushIndentTo(input.column(), IndentMarker::INDENT_MAP);
  }
  simpleKeyAllowed = IsInBlock();

  const Mark mark = input.CurrentMark();
  input._SkipInLine(1);
  tokens.emplace_back(Token::KEY, mark);
}

void Scanner::ScanValue() {
  const bool isSimpleKey = VerifySimpleKey();
  jsonStyleValueAllowed = false;

  if (isSimpleKey) {
    simpleKeyAllowed = false;
  } else {
    if (IsInBlock()) {
      if (!simpleKeyAllowed)
        throw ParserException(input.CurrentMark(), ErrorMsg::MapValue);
      PushIndentTo(input.column(), IndentMarker::INDENT_MAP);
    }
    simpleKeyAllowed = IsInBlock();
  }

  const Mark mark = input.CurrentMark();
  input._SkipInLine(1);
  tokens.emplace_back(Token::VALUE, mark);
  RefuseGluedComment();
}

void Scanner::ScanAnchorOrAlias() {
  InsertPotentialSimpleKey();
  simpleKeyAllowed = false;
  jsonStyleValueAllowed = false;

  const Mark mark = input.CurrentMark();
  const bool alias = input.get() == '*';

  // One byte at a time, so any non-ASCII character may be part of a name.
  std::string name;
  const RegEx& anchorChar = Exp::AnchorChar();
  while (input && anchorChar.IsMatch(input)) name += input.get();

  if (name.empty())
    throw ParserException(input.CurrentMark(), alias ? ErrorMsg::AliasNotFound
                                                     : ErrorMsg::AnchorNotFound);
  if (input && !Exp::AnchorTerminator().IsMatch(input))
    throw ParserException(input.CurrentMark(), alias ? ErrorMsg::CharInAlias
                                                     : ErrorMsg::CharInAnchor);

  tokens.emplace_back(alias ? Token::ALIAS : Token::ANCHOR, mark,
                      std::move(name));
}

void Scanner::ScanTag() {
  InsertPotentialSimpleKey();
  simpleKeyAllowed = false;
  jsonStyleValueAllowed = false;

  Token token(Token::TAG, input.CurrentMark());
  input.eat(1);  // '!'

  if (input && input.peek() == '<') {
    token.value = ScanVerbatimTag(input);
    token.data = VerbatimTag;
  } else {
    bool canBeHandle = false;
    token.value = ScanTagHandle(input, canBeHandle);
    // Nothing after the '!' but what cannot continue a tag, the end of the
    // input included: the non-specific tag, not an empty "!!" suffix.
    if (token.value.empty() && !(input && input.peek() == '!'))
      token.data = NonSpecificTag;
    else if (token.value.empty())
      token.data = SecondaryHandleTag;
    else
      token.data = PrimaryHandleTag;

    if (canBeHandle && input.peek() == '!') {
      input.get();
      token.params.push_back(ScanTagSuffix(input));
      token.data = NamedHandleTag;
    }
  }

  // A tag ends at a blank, a line break or the end of the input; in flow
  // context also at the ',' or closing bracket after an empty node. Any
  // other character cannot belong to it, and must not begin the node
  // ("!a{}b" would split into a map and a stray scalar).
  if (input) {
    const char next = input.peek();
    const bool ends = next == ' ' || next == '\t' || next == '\n' ||
                      next == '\r' ||
                      (IsInFlow() && (next == ',' || next == ']' || next == '}'));
    if (!ends) throw ParserException(input.CurrentMark(), ErrorMsg::CharInTagText);
  }

  tokens.push_back(std::move(token));
}

}  // namespace YAML
