// SPDX-License-Identifier: MIT
// The scanner core: the token queue, dispatch, blanks and comments,
// indentation and simple keys.
#include "reader/scanner.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/byte_block.h"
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

namespace {

// The bytes of p[0, avail) before the first that may end a comment: a line
// break, or the end-of-input byte. Comments are long enough to be worth
// looking at a block at a time.
std::size_t CommentRunLength(const char* p, std::size_t avail) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  std::size_t n = 0;
  for (; n + ByteBlock::Size <= avail; n += ByteBlock::Size) {
    const ByteBlock block(bytes + n);
    const std::uint32_t stops = block.Equal('\n') | block.Equal('\r') |
                                block.Equal(Stream::EndOfInput);
    if (stops != 0) return n + FirstBit(stops);
  }
  while (n < avail && p[n] != '\n' && p[n] != '\r' && p[n] != Stream::EndOfInput)
    ++n;
  return n;
}

}  // namespace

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
    try {
      ScanNextToken();
    } catch (const ParserException& e) {
      // A character the text may not hold where it stands, before the
      // place of the error or just after it, is the first fault: one
      // after it may have caused the error (a 0x04 byte read ahead looks
      // like the end of the input, and '-' or ':' before it like an
      // indicator). Decoded that far first, so that the answer does not
      // depend on how much of the input was read at the time.
      const Mark::value_type reach = e.mark.pos + 4 - input.pos();
      if (reach >= 0) input.EnsureLookAhead(static_cast<std::size_t>(reach));
      const Stream::Restricted* r = input.FirstRestricted();
      const bool inOpenQuotes =
          r && r->quotedOnly && quotedOpenAt >= 0 && r->mark.pos >= quotedOpenAt;
      quotedOpenAt = -1;
      if (r && !inOpenQuotes && !IsSkippedPrefixMark(*r) &&
          r->mark.pos <= e.mark.pos + 4)
        ThrowRestricted(*r);
      throw;
    }
    if (input.FirstRestricted()) RefuseRestricted();
  }
}

void Scanner::ThrowRestricted(const Stream::Restricted& r) const {
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(r.codePoint));
  throw ParserException(r.mark, std::string(r.quotedOnly
                                                ? ErrorMsg::OnlyInQuotedScalar
                                                : ErrorMsg::ControlCharacter) +
                                    code);
}

// The restricted characters the last token took in (see Stream::Restricted)
// are refused, but for those a quoted scalar may hold, inside one. Rarely
// called, and kept apart from the loop that asks for tokens.
__attribute__((noinline)) void Scanner::RefuseRestricted() {
  while (const Stream::Restricted* r = input.FirstRestricted()) {
    // Once the stream has ended every character counts as read, even one
    // that a reader's look-ahead took for the end.
    if (!streamEnded && r->mark.pos >= input.pos()) return;
    if (IsSkippedPrefixMark(*r)) {
      prefixMarks.erase(prefixMarks.begin());
    } else if (!(r->quotedOnly && r->mark.pos >= quotedStart &&
                 r->mark.pos < quotedEnd)) {
      ThrowRestricted(*r);
    }
    input.DropFirstRestricted();
  }
}

bool Scanner::IsSkippedPrefixMark(const Stream::Restricted& r) const {
  return !prefixMarks.empty() && prefixMarks.front() == r.mark.pos;
}

// A byte order mark may open any document of a stream: at the start of a
// line between documents, or before the marker of the next one. Anywhere
// else it is no character of YAML text, and the stream's note of it is
// refused as usual.
bool Scanner::SkipDocumentPrefixMark() {
  if (input.column() != 0 || IsInFlow() || !input.EnsureLookAhead(2) ||
      input.LookAt(0) != '\xEF' || input.LookAt(1) != '\xBB' ||
      input.LookAt(2) != '\xBF')
    return false;
  const bool betweenDocuments =
      indents.empty() || indents.back()->type == IndentMarker::INDENT_NONE;
  if (!betweenDocuments) {
    input.EnsureLookAhead(6);
    const char m = input.LookAt(3);
    const char after = input.LookAt(6);
    const bool marker = (m == '-' || m == '.') && input.LookAt(4) == m &&
                        input.LookAt(5) == m &&
                        (after == ' ' || after == '\t' || after == '\n' ||
                         after == '\r' || after == Stream::EndOfInput);
    if (!marker) return false;
  }
  prefixMarks.push_back(input.pos());
  input._SkipByteOrderMark();
  return true;
}

namespace {

// A blank, a comment or a line break, which ScanToNextToken steps over.
inline bool BeginsSkip(char ch) {
  return ch == ' ' || ch == '\t' || ch == '#' || ch == '\n' || ch == '\r';
}

}  // namespace

// The scanner for the token that begins with `ch`, at the current
// character. Each rule below needs a particular first character, so
// dispatching on it tests only the rules that can apply, in their order.
__attribute__((always_inline)) inline void Scanner::DispatchToken(char ch) {
  switch (ch) {
    case '[':
    case '{':
      return ScanFlowStart();
    case ']':
    case '}':
      return ScanFlowEnd();
    case ',':
      return ScanFlowEntry();
    // "- " and ": ", by far their most common forms, are indicators in
    // any context, and are told without the patterns.
    case '-':
      if (input._Buffered() >= 2 && input.LookAt(1) == ' ')
        return ScanBlockEntry();
      return ScanIndicatorOrPlain(ch);
    case ':':
      if (input._Buffered() >= 2 && input.LookAt(1) == ' ') return ScanValue();
      return ScanIndicatorOrPlain(ch);
    case '?':
      return ScanIndicatorOrPlain(ch);
    case '*':
    case '&':
      return ScanAnchorOrAlias();
    case '!':
      return ScanTag();
    case '|':
    case '>':
      // In flow context neither begins a token: ScanPlainOrFail says so.
      if (IsInBlock()) return ScanBlockScalar();
      return ScanPlainOrFail();
    case '\'':
    case '"':
      return ScanQuotedScalar();
    default:
      // A letter or a digit begins a plain scalar in any context.
      if (static_cast<unsigned char>((ch | 0x20) - 'a') < 26 ||
          static_cast<unsigned char>(ch - '0') < 10)
        return ScanPlainScalar();
      return ScanPlainOrFail();
  }
}

// Most tokens follow the last one directly or after one space, on the same
// line, where no possible key has grown too long, no indentation closes,
// and no marker can begin: that is tested first, with nothing changed
// until it holds, so that this path calls nothing before it jumps to the
// token's scanner and saves no registers. Everything else takes the whole
// way, ScanNextTokenInFull, from the start.
void Scanner::ScanNextToken() {
  const std::size_t avail = input._Buffered();
  if (!streamStarted || streamEnded || avail < 2) return ScanNextTokenInFull();
  const char* p = input._Front();
  const std::size_t skip = p[0] == ' ' ? 1 : 0;
  const char ch = p[skip];
  if (BeginsSkip(ch) || ch == '\xEF' || ch == Stream::EndOfInput)
    return ScanNextTokenInFull();
  if (releasedKeys < simpleKeys.size() &&
      input.pos() + static_cast<Mark::value_type>(skip) -
              simpleKeys[releasedKeys].mark.pos >
          SimpleKeyMaxDistance)
    return ScanNextTokenInFull();
  const Mark::value_type column =
      input.column() + static_cast<Mark::value_type>(skip);
  if (column == 0 && (ch == '%' || ch == '-' || ch == '.'))
    return ScanNextTokenInFull();
  if (IsInFlow()) {
    if (input.line() != flowLine) return ScanNextTokenInFull();
  } else if (indents.empty() || indents.back()->column >= column ||
             indents.back()->status == INDENT_REJECTED) {
    return ScanNextTokenInFull();
  }
  input._StepWithinBuffer(skip);
  blockScalarEnded = false;
  DispatchToken(ch);
}

__attribute__((noinline)) void Scanner::ScanNextTokenInFull() {
  if (!streamStarted || streamEnded) {
    if (!streamEnded) StartStream();
    return;
  }

  // Nothing to skip but one space, and nothing to keep, unless a blank, a
  // comment or a line break begins here.
  const char first = input.peek();
  if (first == ' ' && input._Buffered() >= 2 && !BeginsSkip(input.LookAt(1))) {
    input._SkipInLine(1);
    blockScalarEnded = false;
  } else if (BeginsSkip(first) || first == '\xEF') {
    // '\xEF' may begin a byte order mark that opens a document.
    ScanToNextToken();
  } else {
    blockScalarEnded = false;
  }
  ReleaseDistantKeys();
  if (IsInBlock()) {
    // Indentation closes only at a column no greater than the innermost
    // level's, or where a level opened for a key that was none waits.
    if (indents.empty() || indents.back()->column >= input.column() ||
        indents.back()->status == INDENT_REJECTED)
      PopIndentToHere();
  }

  // Only the end-of-input byte can stand where the input has ended.
  const char ch = input.peek();
  if (ch == Stream::EndOfInput && !input) return EndStream();
  if (IsInFlow() && input.line() != flowLine) CheckFlowLineIndent();
  if (input.column() == 0 && (ch == '%' || ch == '-' || ch == '.') &&
      ScanLineStartMarker(ch))
    return;
  DispatchToken(ch);
}

// A directive or a document marker at the start of a line; false, having
// scanned nothing, for any other token that begins with the same character.
bool Scanner::ScanLineStartMarker(char ch) {
  if (ch == '%') {
    ScanDirective();
    return true;
  }
  if (ch == '-' && patterns.documentStartMarker.IsMatch(input)) {
    ScanDocStart();
    return true;
  }
  if (ch == '.' && patterns.documentEndMarker.IsMatch(input)) {
    ScanDocEnd();
    return true;
  }
  return false;
}

// '-', '?' and ':' are indicators where a separator follows them, and the
// start of a plain scalar elsewhere.
void Scanner::ScanIndicatorOrPlain(char ch) {
  switch (ch) {
    case '-':
      if (patterns.blockEntryIndicator.IsMatch(input)) return ScanBlockEntry();
      break;
    case '?':
      if ((IsInBlock() ? patterns.keyIndicator : patterns.flowKeyIndicator)
              .IsMatch(input))
        return ScanKey();
      // In block context a '?' that ends the input is a key too, as a '-'
      // or ':' there is an indicator: the end of the input separates.
      if (IsInBlock()) {
        static const RegEx keyAtEnd = (RegEx('?') + RegEx()).Precompiled();
        if (keyAtEnd.IsMatch(input)) return ScanKey();
      }
      break;
    default:  // ':'
      if (GetValueRegex().IsMatch(input)) return ScanValue();
      break;
  }
  return ScanPlainOrFail();
}

void Scanner::ScanPlainOrFail() {
  if ((IsInBlock() ? patterns.plainStart : patterns.flowPlainStart).IsMatch(input))
    return ScanPlainScalar();
  ThrowUnknownToken();
}

void Scanner::ThrowUnknownToken() const {
  throw ParserException(input.CurrentMark(), ErrorMsg::UnknownToken);
}

void Scanner::ScanToNextToken() {
  const RegEx& lineBreak = patterns.lineBreak;
  // With remarks kept: the line of the token just scanned, and whether
  // nothing but blanks has been seen on the current line.
  Mark::value_type tokenLine = -1;
  bool lineBlank = false;
  if (keepRemarks) {
    lineBlank = input.column() == 0 || blockScalarEnded;
    if (!lineBlank) tokenLine = input.line();
  }
  blockScalarEnded = false;
  for (;;) {
    // Marks in a row, as files joined one of which was empty leave them.
    while (input.column() == 0 && input.peek() == '\xEF' &&
           SkipDocumentPrefixMark()) {
    }
    // Blanks, a whole buffered run at a time.
    for (;;) {
      const char* p = input._Front();
      const std::size_t avail = input._Buffered();
      std::size_t n = LeadingSpaces(p, avail);
      if (n < avail && p[n] == '\t') {
        while (n < avail && (p[n] == ' ' || p[n] == '\t')) ++n;
        // A tab in block context may not begin a simple key's indentation.
        if (IsInBlock()) simpleKeyAllowed = false;
      }
      if (n == 0) break;
      input._SkipInLine(n);
    }

    if (input.peek() == '#') {
      if (keepRemarks) {
        keptRemarks.push_back(Remark{input.CurrentMark(), std::string(),
                                     input.line() != tokenLine});
        lineBlank = false;
      }
      // A comment runs to the line break.
      for (;;) {
        const char* p = input._Front();
        const std::size_t avail = input._Buffered();
        const std::size_t n = CommentRunLength(p, avail);
        if (n > 0) {
          if (keepRemarks) keptRemarks.back().text.append(p, n);
          input._SkipInLine(n);
          continue;
        }
        if (!input || lineBreak.IsMatch(input)) break;
        if (keepRemarks) keptRemarks.back().text.push_back(input.peek());
        input.eat(1);
      }
    }

    // A line feed is the common line break; the pattern decides the rest.
    const char next = input.peek();
    const int n = next == '\n'   ? 1
                  : next == '\r' ? lineBreak.MatchLength(input)
                                 : -1;
    if (n < 0) break;
    if (keepRemarks) {
      if (lineBlank) keptRemarks.push_back(Remark{input.CurrentMark(), std::string(), true});
      lineBlank = true;
    }
    input.eat(n);
    InvalidateSimpleKey();
    ReleaseKeysBeforeThisLine();
    if (IsInBlock()) {
      simpleKeyAllowed = true;
    } else {
      std::size_t spaces = 0;
      while (input.EnsureLookAhead(spaces) && input.LookAt(spaces) == ' ')
        ++spaces;
      flowLineSpaces = static_cast<Mark::value_type>(spaces);
    }
  }
}

void Scanner::StartStream() {
  streamStarted = true;
  simpleKeyAllowed = true;
  IndentMarker* bottom = NewIndentMarker(-1, IndentMarker::INDENT_NONE);
  indents.push_back(bottom);
}

void Scanner::EndStream() {
  // A key still undecided at the end of the input met no ':', so it is no
  // key: its tokens go, in block context and inside an unclosed flow
  // collection alike. The parser then sees the text as written and reports
  // what is really wrong with it.
  PopAllSimpleKeys();
  if (input.column() > 0) input.ZeroColumn();
  PopAllIndents();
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

// REQUIRES: PushIndentTo's conditions for a new level hold.
Scanner::IndentMarker* Scanner::OpenIndent(Mark::value_type column,
                                           IndentMarker::INDENT_TYPE type) {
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

// GetConfirmedIndent past an innermost level that is not confirmed.
Mark::value_type Scanner::GetConfirmedOuterIndent() const {
  for (auto it = indents.rbegin(); it != indents.rend(); ++it)
    if ((*it)->status == INDENT_CONFIRMED) return (*it)->column;
  return -1;
}

// The first token of a line inside a flow collection: the line must be
// indented, with spaces, more than the block collection around the flow
// collection. A line that only closes a flow collection is let through
// unless scanning strictly: files write "key: {\n  a: 1\n}" often, and
// the bracket means the same wherever it stands.
void Scanner::CheckFlowLineIndent() {
  flowLine = input.line();
  const Mark::value_type spaces = flowLineSpaces;
  flowLineSpaces = UnknownSpaces;
  if (input.column() > flowBaseIndent && spaces > flowBaseIndent) return;
  const char ch = input.peek();
  if (!strict && (ch == ']' || ch == '}')) return;
  throw ParserException(input.CurrentMark(), ErrorMsg::UnderIndented);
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

void Scanner::SimpleKey::ReleaseTokens() {
  if (mapStartToken) mapStartToken->status = TOKEN_DROPPED;
  if (keyToken) keyToken->status = TOKEN_DROPPED;
  mapStartToken = nullptr;
  keyToken = nullptr;
}

// REQUIRES: CanInsertPotentialSimpleKey().
void Scanner::InsertSimpleKeyHere() {
  SimpleKey key(input.CurrentMark(), FlowDepth());
  if (IsInFlow() && flows.back() == FLOW_MAP_MARKER) {
    // Every entry of a flow map that does not begin with '?' is a key,
    // whether a ':' follows or not, and it may span lines: its KEY token
    // is certain at once and holds nothing back. The record stays, so that
    // the ',' or '}' that ends the entry gives it its empty value.
    PushToken(Token::KEY);
    key.certain = true;
    simpleKeys.push_back(key);
    return;
  }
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

// REQUIRES: an active simple key that is not certain.
void Scanner::DropActiveSimpleKey() {
  simpleKeys.back().Invalidate();
  PopSimpleKey();
}

bool Scanner::VerifySimpleKey() {
  if (simpleKeys.empty()) return false;
  SimpleKey& key = simpleKeys.back();
  if (key.flowLevel != FlowDepth()) return false;

  bool valid = true;
  if (!key.certain) {
    const Mark here = input.CurrentMark();
    valid = here.line == key.mark.line &&
            here.pos - key.mark.pos <= SimpleKeyMaxDistance;
    if (valid)
      key.Validate();
    else
      key.Invalidate();
  }
  PopSimpleKey();
  return valid;
}

// Called where no ':' can follow any more: a document marker, a directive,
// the end of the input. Every key still undecided is rejected.
void Scanner::PopAllSimpleKeys() {
  for (SimpleKey& key : simpleKeys) key.Invalidate();
  simpleKeys.clear();
  releasedKeys = 0;
}

void Scanner::PopSimpleKey() {
  simpleKeys.pop_back();
  if (releasedKeys > simpleKeys.size()) releasedKeys = simpleKeys.size();
}

// A key stays on its stack until its own level decides it, which keeps the
// indentation logic as it is; what it lets go of early is the KEY token, and
// the map start of a block key, which would hold back every token queued
// after them. Keys of outer flow levels are the ones that matter: the key of
// the current level is dropped at a line break anyway.

// Every possible key began before this line break, and a key must end on
// the line it began on, as the mark counts lines (a lone carriage return
// breaks a line without counting one, so a key before it is kept).
void Scanner::ReleaseKeysBeforeThisLine() {
  const Mark::value_type line = input.line();
  while (releasedKeys < simpleKeys.size() &&
         simpleKeys[releasedKeys].mark.line != line)
    simpleKeys[releasedKeys++].ReleaseTokens();
}


}  // namespace YAML
