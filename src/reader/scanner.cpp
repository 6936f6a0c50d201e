// SPDX-License-Identifier: MIT
// The scanner core: the token queue, dispatch, blanks and comments,
// indentation and simple keys.
#include "reader/scanner.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/exp.h"

namespace YAML {

struct Scanner::Patterns {
  const RegEx& lineBreak = Exp::LineBreak();
  const RegEx& documentStartMarker = Exp::DocumentStartMarker();
  const RegEx& documentEndMarker = Exp::DocumentEndMarker();
  const RegEx& blockEntryIndicator = Exp::BlockEntryIndicator();
  const RegEx& keyIndicator = Exp::KeyIndicator();
  const RegEx& flowKeyIndicator = Exp::FlowKeyIndicator();
  const RegEx& valueIndicator = Exp::ValueIndicator();
  const RegEx& flowValueIndicator = Exp::FlowValueIndicator();
  const RegEx& jsonValueIndicator = Exp::JsonValueIndicator();
  const RegEx& plainStart = Exp::PlainStart();
  const RegEx& flowPlainStart = Exp::FlowPlainStart();
};

const Scanner::Patterns& Scanner::SharedPatterns() {
  static const Patterns patterns;
  return patterns;
}

Scanner::Scanner(std::istream& in) : input(in), patterns(SharedPatterns()) {}

Scanner::~Scanner() = default;

Mark Scanner::mark() const { return input.CurrentMark(); }

void Scanner::ThrowParserException(const std::string& message) const {
  const Mark where = tokens.empty() ? Mark::NullMark() : tokens.front().mark;
  throw ParserException(where, message);
}

void Scanner::EnsureTokensInQueue() {
  for (;;) {
    if (!tokens.empty()) {
      const Token& token = tokens.front();
      if (token.status == TOKEN_READY) return;
      if (token.status == TOKEN_DROPPED) {
        tokens.pop_front();
        continue;
      }
      // A pending token waits until its simple key is decided.
    }
    if (streamEnded) return;
    ScanNextToken();
  }
}

void Scanner::ScanNextToken() {
  if (streamEnded) return;
  if (!streamStarted) return StartStream();

  ScanToNextToken();
  PopIndentToHere();

  if (!input) return EndStream();

  // Each rule below needs a particular first character, so dispatching on
  // it tests only the rules that can apply, in their order.
  const char ch = input.peek();
  if (input.column() == 0) {
    if (ch == '%') return ScanDirective();
    if (ch == '-' && patterns.documentStartMarker.IsMatch(input))
      return ScanDocStart();
    if (ch == '.' && patterns.documentEndMarker.IsMatch(input)) return ScanDocEnd();
  }

  switch (ch) {
    case '[':
    case '{':
      return ScanFlowStart();
    case ']':
    case '}':
      return ScanFlowEnd();
    case ',':
      return ScanFlowEntry();
    case '-':
      if (patterns.blockEntryIndicator.IsMatch(input)) return ScanBlockEntry();
      break;
    case '?':
      if ((IsInBlock() ? patterns.keyIndicator : patterns.flowKeyIndicator)
              .IsMatch(input))
        return ScanKey();
      break;
    case ':':
      if (GetValueRegex().IsMatch(input)) return ScanValue();
      break;
    case '*':
    case '&':
      return ScanAnchorOrAlias();
    case '!':
      return ScanTag();
    case '|':
    case '>':
      if (IsInBlock()) return ScanBlockScalar();
      break;
    case '\'':
    case '"':
      return ScanQuotedScalar();
    default:
      break;
  }

  if ((IsInBlock() ? patterns.plainStart : patterns.flowPlainStart).IsMatch(input))
    return ScanPlainScalar();

  throw ParserException(input.CurrentMark(), ErrorMsg::UnknownToken);
}

void Scanner::ScanToNextToken() {
  const RegEx& lineBreak = patterns.lineBreak;
  for (;;) {
    // Blanks, a whole buffered run at a time.
    for (;;) {
      const char* p = input._Front();
      const std::size_t avail = input._Buffered();
      std::size_t n = 0;
      bool tab = false;
      while (n < avail && (p[n] == ' ' || p[n] == '\t')) {
        tab = tab || p[n] == '\t';
        ++n;
      }
      if (n == 0) break;
      // A tab in block context may not begin a simple key's indentation.
      if (tab && IsInBlock()) simpleKeyAllowed = false;
      input._SkipInLine(n);
    }

    if (input.peek() == '#') {
      // A comment runs to the line break.
      for (;;) {
        const char* p = input._Front();
        const std::size_t avail = input._Buffered();
        std::size_t n = 0;
        while (n < avail && p[n] != '\n' && p[n] != '\r' &&
               p[n] != Stream::EndOfInput)
          ++n;
        if (n > 0) {
          input._SkipInLine(n);
          continue;
        }
        if (!input || lineBreak.IsMatch(input)) break;
        input.eat(1);
      }
    }

    const int n = lineBreak.MatchLength(input);
    if (n < 0) break;
    input.eat(n);
    InvalidateSimpleKey();
    if (IsInBlock()) simpleKeyAllowed = true;
  }
}

void Scanner::StartStream() {
  streamStarted = true;
  simpleKeyAllowed = true;
  IndentMarker* bottom = NewIndentMarker(-1, IndentMarker::INDENT_NONE);
  indents.push_back(bottom);
}

void Scanner::EndStream() {
  if (input.column() > 0) input.ZeroColumn();
  PopAllIndents();
  PopAllSimpleKeys();
  simpleKeyAllowed = false;
  streamEnded = true;
}

const RegEx& Scanner::GetValueRegex() const {
  if (IsInBlock()) return patterns.valueIndicator;
  return jsonStyleValueAllowed ? patterns.jsonValueIndicator
                               : patterns.flowValueIndicator;
}

// Indentation.

Token::TYPE Scanner::GetStartTokenFor(IndentMarker::INDENT_TYPE type) {
  switch (type) {
    case IndentMarker::INDENT_SEQ:
      return Token::BLOCK_SEQ_START;
    case IndentMarker::INDENT_MAP:
      return Token::BLOCK_MAP_START;
    case IndentMarker::INDENT_NONE:
      break;
  }
  throw std::runtime_error(ErrorMsg::InvalidIndentType);
}

Scanner::IndentMarker* Scanner::NewIndentMarker(
    Mark::value_type column, IndentMarker::INDENT_TYPE type) {
  if (!freeIndents.empty()) {
    IndentMarker* marker = freeIndents.back();
    freeIndents.pop_back();
    *marker = IndentMarker(column, type);
    return marker;
  }
  indentStore.push_back(std::make_unique<IndentMarker>(column, type));
  return indentStore.back().get();
}

void Scanner::RetireIndentMarker(IndentMarker* marker) {
  retiredIndents.push_back(marker);
  if (simpleKeys.empty()) {
    freeIndents.insert(freeIndents.end(), retiredIndents.begin(),
                       retiredIndents.end());
    retiredIndents.clear();
  }
}

Scanner::IndentMarker* Scanner::PushIndentTo(Mark::value_type column,
                                             IndentMarker::INDENT_TYPE type) {
  if (IsInFlow() || indents.empty()) return nullptr;

  const IndentMarker& top = *indents.back();
  if (column < top.column) return nullptr;
  if (column == top.column &&
      !(type == IndentMarker::INDENT_SEQ &&
        top.type == IndentMarker::INDENT_MAP))
    return nullptr;

  const Token::TYPE startType = GetStartTokenFor(type);
  IndentMarker* marker = NewIndentMarker(column, type);
  marker->status = INDENT_CONFIRMED;
  marker->startToken = &PushToken(startType);
  indents.push_back(marker);
  return marker;
}

void Scanner::PopIndentToHere() {
  if (IsInFlow()) return;

  while (!indents.empty()) {
    const IndentMarker& top = *indents.back();
    const Mark::value_type column = input.column();
    if (top.column < column) break;
    if (top.column == column &&
        !(top.type == IndentMarker::INDENT_SEQ &&
          !patterns.blockEntryIndicator.IsMatch(input)))
      break;
    PopIndent();
  }

  while (!indents.empty() && indents.back()->status == INDENT_REJECTED)
    PopIndent();
}

void Scanner::PopAllIndents() {
  if (IsInFlow()) return;
  while (!indents.empty() &&
         indents.back()->type != IndentMarker::INDENT_NONE)
    PopIndent();
}

void Scanner::PopIndent() {
  IndentMarker* marker = indents.back();
  indents.pop_back();
  const IndentStatus status = marker->status;
  const IndentMarker::INDENT_TYPE type = marker->type;

  if (status != INDENT_CONFIRMED) {
    InvalidateSimpleKey();
  } else if (type == IndentMarker::INDENT_SEQ) {
    PushToken(Token::BLOCK_SEQ_END);
  } else if (type == IndentMarker::INDENT_MAP) {
    PushToken(Token::BLOCK_MAP_END);
  }
  RetireIndentMarker(marker);
}

Mark::value_type Scanner::GetTopIndent() const {
  return indents.empty() ? 0 : indents.back()->column;
}

// Simple keys.

void Scanner::SimpleKey::Validate() {
  if (indentMarker) indentMarker->status = INDENT_CONFIRMED;
  if (mapStartToken) mapStartToken->status = TOKEN_READY;
  if (keyToken) keyToken->status = TOKEN_READY;
}

void Scanner::SimpleKey::Invalidate() {
  if (indentMarker) indentMarker->status = INDENT_REJECTED;
  if (mapStartToken) mapStartToken->status = TOKEN_DROPPED;
  if (keyToken) keyToken->status = TOKEN_DROPPED;
}

bool Scanner::ExistsActiveSimpleKey() const {
  return !simpleKeys.empty() && simpleKeys.back().flowLevel == FlowDepth();
}

bool Scanner::CanInsertPotentialSimpleKey() const {
  return simpleKeyAllowed && !ExistsActiveSimpleKey();
}

void Scanner::InsertPotentialSimpleKey() {
  if (!CanInsertPotentialSimpleKey()) return;

  SimpleKey key(input.CurrentMark(), FlowDepth());
  if (IsInBlock()) {
    key.indentMarker = PushIndentTo(input.column(), IndentMarker::INDENT_MAP);
    if (key.indentMarker) {
      key.indentMarker->status = INDENT_PENDING;
      key.mapStartToken = key.indentMarker->startToken;
      key.mapStartToken->status = TOKEN_PENDING;
    }
  }
  key.keyToken = &PushToken(Token::KEY);
  key.keyToken->status = TOKEN_PENDING;
  simpleKeys.push_back(key);
}

void Scanner::InvalidateSimpleKey() {
  if (simpleKeys.empty()) return;
  SimpleKey& key = simpleKeys.back();
  if (key.flowLevel != FlowDepth()) return;
  key.Invalidate();
  simpleKeys.pop_back();
}

bool Scanner::VerifySimpleKey() {
  if (simpleKeys.empty()) return false;
  SimpleKey key = simpleKeys.back();
  if (key.flowLevel != FlowDepth()) return false;
  simpleKeys.pop_back();

  constexpr Mark::value_type SimpleKeyMaxDistance = 1024;
  const Mark here = input.CurrentMark();
  const bool valid = here.line == key.mark.line &&
                     here.pos - key.mark.pos <= SimpleKeyMaxDistance;
  if (valid)
    key.Validate();
  else
    key.Invalidate();
  return valid;
}

void Scanner::PopAllSimpleKeys() { simpleKeys.clear(); }

}  // namespace YAML
