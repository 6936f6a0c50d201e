// SPDX-License-Identifier: MIT
// Scanner: splits the character stream into YAML tokens, lazily, one token
// at a time as the parser asks. It tracks indentation (emitting the block
// collection start and end tokens the text implies), flow depth, and the
// possible simple keys whose KEY token is held back until a ':' confirms it
// or the line ends. A simple key must lie on one line and within 1024
// characters, so a possible key of an outer flow level lets go of its held
// tokens as soon as a line break or that distance rules it out: the queue
// never holds more than the tokens of the last 1024 characters and of one
// line, however long a flow collection runs. The caller's input stream must
// outlive the scanner.
#ifndef TREELOOM_READER_SCANNER_H_
#define TREELOOM_READER_SCANNER_H_

#include <cstddef>
#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "reader/regex.h"
#include "reader/stream.h"
#include "reader/token.h"
#include "reader/token_queue.h"

namespace YAML {

struct ScanScalarParams;
struct OneLinePlain;
struct QuoteSight;

class TREELOOM_API Scanner {
 public:
  explicit Scanner(std::istream& input);
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  /// True when no token is left (scanning as far as needed to know).
  bool empty() {
    if (!FrontIsReady()) EnsureTokensInQueue();
    return tokens.empty();
  }
  /// Removes the front token, if any.
  void pop() {
    if (!FrontIsReady()) EnsureTokensInQueue();
    if (!tokens.empty()) tokens.pop_front();
  }
  /// The front token; REQUIRES: !empty().
  Token& peek() {
    if (!FrontIsReady()) EnsureTokensInQueue();
    return tokens.front();
  }
  /// empty() and peek() in one: the front token, or null when none is
  /// left.
  Token* next() {
    if (!FrontIsReady()) EnsureTokensInQueue();
    return tokens.empty() ? nullptr : &tokens.front();
  }
  /// pop() of the token that peek() or next() has just given: a token
  /// ready at the front stays there, whatever is scanned after it, so it
  /// needs no second look.
  void drop() { tokens.pop_front(); }
  /// The stream's current position.
  Mark mark() const;

  /// Strict scanning refuses the leniencies the scanner keeps by default
  /// for text that is read the same either way: continuation lines of
  /// quoted scalars and closing brackets of flow collections indented less
  /// than their node requires.
  void SetStrict(bool on) { strict = on; }
  bool IsStrict() const { return strict; }

  /// Throws ParserException with `message` at the front token's mark, or at
  /// the null mark when no token is queued. Scans nothing.
  [[noreturn]] void ThrowParserException(const std::string& message) const;

  /// A comment or blank line met between tokens.
  struct Remark {
    Mark mark;
    std::string text;  ///< from the "#" to the end of the line; empty for
                       ///< a blank line
    bool ownLine;      ///< only blanks before it on its line
  };
  /// Starts or stops keeping comments and blank lines. Off by default, and
  /// then they cost nothing but the test of this flag.
  void KeepRemarks(bool keep) {
    keepRemarks = keep;
    noteBreaks = keep ? &scalarFolds : nullptr;
  }
  /// The remarks kept so far, in the order of the text, until taken; a
  /// remark may have been scanned ahead of tokens still queued.
  std::deque<Remark>& remarks() { return keptRemarks; }

 private:
  enum FLOW_MARKER { FLOW_MAP_MARKER, FLOW_SEQ_MARKER };
  enum IndentStatus { INDENT_CONFIRMED, INDENT_REJECTED, INDENT_PENDING };

  struct IndentMarker {
    enum INDENT_TYPE { INDENT_MAP, INDENT_SEQ, INDENT_NONE };
    IndentMarker(Mark::value_type column_, INDENT_TYPE type_)
        : column(column_), type(type_) {}
    Mark::value_type column;
    INDENT_TYPE type;
    IndentStatus status = INDENT_CONFIRMED;
    Token* startToken = nullptr;
  };

  struct SimpleKey {
    SimpleKey(const Mark& mark_, std::size_t flowLevel_)
        : mark(mark_), flowLevel(flowLevel_) {}
    void Validate();
    void Invalidate();
    /// Drops the held tokens of a key that can no longer be one; its
    /// indentation marker waits for the key's ordinary end.
    void ReleaseTokens();

    Mark mark;
    std::size_t flowLevel;
    IndentMarker* indentMarker = nullptr;
    Token* mapStartToken = nullptr;
    Token* keyToken = nullptr;
    // A key of a flow map, queued ready: neither a line break nor its
    // length can reject it.
    bool certain = false;
  };

  // The named patterns the scanner tests, looked up once.
  struct Patterns;
  static const Patterns& SharedPatterns();

  // The scanning loop.
  bool FrontIsReady() const {
    return !tokens.empty() && tokens.front().status == TOKEN_READY;
  }
  void EnsureTokensInQueue();
  void ScanNextToken();
  void ScanNextTokenInFull();
  void DispatchToken(char ch);
  bool ScanLineStartMarker(char ch);
  void ScanIndicatorOrPlain(char ch);
  void ScanPlainOrFail();
  [[noreturn]] void ThrowUnknownToken() const;
  void ScanToNextToken();
  void StartStream();
  void EndStream();
  Token& PushToken(Token::TYPE type) {
    return tokens.emplace_back(type, input.CurrentMark());
  }

  bool IsInFlow() const { return !flows.empty(); }
  bool IsInBlock() const { return flows.empty(); }
  std::size_t FlowDepth() const { return flows.size(); }

  // Indentation.
  // Opens a block collection at `column` unless one that holds it is open
  // there already. Most calls open nothing (every possible key asks), so
  // that test is inline.
  IndentMarker* PushIndentTo(Mark::value_type column, IndentMarker::INDENT_TYPE type) {
    if (IsInFlow() || indents.empty()) return nullptr;
    const IndentMarker& top = *indents.back();
    if (column < top.column) return nullptr;
    if (column == top.column &&
        !(type == IndentMarker::INDENT_SEQ &&
          top.type == IndentMarker::INDENT_MAP))
      return nullptr;
    return OpenIndent(column, type);
  }
  IndentMarker* OpenIndent(Mark::value_type column, IndentMarker::INDENT_TYPE type);
  void PopIndentToHere();
  void PopAllIndents();
  void PopIndent();
  Mark::value_type GetTopIndent() const;
  // The column of the innermost block collection that is certain to exist:
  // a level opened for a possible key does not count until the key is.
  // Asked by every plain scalar, and nearly always the innermost level.
  Mark::value_type GetConfirmedIndent() const {
    if (!indents.empty() && indents.back()->status == INDENT_CONFIRMED)
      return indents.back()->column;
    return GetConfirmedOuterIndent();
  }
  Mark::value_type GetConfirmedOuterIndent() const;
  void CheckFlowLineIndent();
  static Token::TYPE GetStartTokenFor(IndentMarker::INDENT_TYPE type);
  IndentMarker* NewIndentMarker(Mark::value_type column, IndentMarker::INDENT_TYPE type);
  void RetireIndentMarker(IndentMarker* marker);

  // Simple keys. The tests that decide whether anything is to be done are
  // inline: every scalar, property and flow indicator asks, and most of the
  // time the answer is no (a value after its ':', a ',' with no pending
  // key).
  bool ExistsActiveSimpleKey() const {
    return !simpleKeys.empty() && simpleKeys.back().flowLevel == FlowDepth();
  }
  bool CanInsertPotentialSimpleKey() const {
    return simpleKeyAllowed && !ExistsActiveSimpleKey();
  }
  void InsertPotentialSimpleKey() {
    if (CanInsertPotentialSimpleKey()) InsertSimpleKeyHere();
  }
  void InsertSimpleKeyHere();
  void InvalidateSimpleKey() {
    if (ExistsActiveSimpleKey() && !simpleKeys.back().certain)
      DropActiveSimpleKey();
  }
  void DropActiveSimpleKey();
  bool VerifySimpleKey();
  void PopAllSimpleKeys();
  void PopSimpleKey();
  void ReleaseKeysBeforeThisLine();
  // Keys are stacked in the order they began, so the oldest one that still
  // holds tokens is the first that can be too far back. Checked before
  // every token, so kept inline.
  void ReleaseDistantKeys() {
    const Mark::value_type here = input.pos();
    while (releasedKeys < simpleKeys.size() &&
           here - simpleKeys[releasedKeys].mark.pos > SimpleKeyMaxDistance)
      simpleKeys[releasedKeys++].ReleaseTokens();
  }

  const RegEx& GetValueRegex() const;

  // Token scanners.
  // After a quoted scalar or a flow indicator, a '#' directly following
  // starts no comment ("a"#c): only a blank or a line break before it
  // does, and no token begins with '#'.
  void RefuseGluedComment() const {
    if (input.peek() == '#') ThrowGluedComment();
  }
  [[noreturn]] void ThrowGluedComment() const;
  void ScanDirective();
  void ScanDocStart();
  void ScanDocEnd();
  void ScanFlowStart();
  void ScanFlowEnd();
  void ScanFlowEntry();
  void ScanBlockEntry();
  void ScanKey();
  void ScanValue();
  void ScanAnchorOrAlias();
  void ScanTag();
  void ScanPlainScalar();
  // Takes a reader type of its own, so it stays inside the library.
  __attribute__((visibility("hidden"))) bool FindOneLinePlainFurther(
      OneLinePlain& line);
  // How far FindOneLinePlainFurther reads ahead: more than nearly any
  // line, and less than the decoded text a read gives.
  static constexpr std::size_t OneLineLookAhead = 512;
  __attribute__((visibility("hidden"))) void ScanPlainScalarLines(
      Token& token, const OneLinePlain& line);
  void ScanQuotedScalar();
  // Takes a reader type of its own, so it stays inside the library.
  __attribute__((visibility("hidden"))) void ReadQuotedText(
      bool single, const QuoteSight& sight, std::string& scalar);
  void RefuseRestricted();
  [[noreturn]] void ThrowRestricted(const Stream::Restricted& r) const;
  bool SkipDocumentPrefixMark();
  bool IsSkippedPrefixMark(const Stream::Restricted& r) const;
  void ScanBlockScalar();
  void KeepEmptyLinesAfter(Mark::value_type lastContentLine);
  std::string ScanBrokenScalar(ScanScalarParams& params);

  Stream input;
  const Patterns& patterns;
  // Keeps every token at a fixed address while tokens are appended at the
  // back and taken from the front; simple keys point into it.
  TokenQueue tokens;
  bool streamStarted = false;
  bool streamEnded = false;
  // The span of the last quoted scalar read, [quotedStart, quotedEnd).
  Mark::value_type quotedStart = -1;
  Mark::value_type quotedEnd = -1;
  // Where the quoted scalar being read opened, -1 outside one.
  Mark::value_type quotedOpenAt = -1;
  // Byte order marks skipped where a document may begin, not yet matched
  // with the stream's note of them.
  std::vector<Mark::value_type> prefixMarks;
  bool simpleKeyAllowed = false;
  bool jsonStyleValueAllowed = false;
  bool strict = false;
  // Inside flow collections every line must be indented more than the
  // block collection around the outermost one (flowBaseIndent, -1 at the
  // top level). flowLine is the last line whose first token was checked;
  // flowLineSpaces the leading spaces of the line the scanner moved to,
  // when it consumed that line break itself.
  Mark::value_type flowBaseIndent = -1;
  Mark::value_type flowLine = -1;
  Mark::value_type flowLineSpaces = UnknownSpaces;
  static constexpr Mark::value_type UnknownSpaces = Mark::value_type{1} << 62;
  std::vector<SimpleKey> simpleKeys;
  // A simple key ends within this many characters of its start.
  static constexpr Mark::value_type SimpleKeyMaxDistance = 1024;
  // simpleKeys[0, releasedKeys) have let go of their tokens.
  std::size_t releasedKeys = 0;
  std::vector<IndentMarker*> indents;
  // Owns every indentation marker. A popped marker may still be named by a
  // pending simple key, so it is only reused once no simple key is left.
  std::vector<std::unique_ptr<IndentMarker>> indentStore;
  std::vector<IndentMarker*> retiredIndents;
  std::vector<IndentMarker*> freeIndents;
  std::vector<FLOW_MARKER> flows;
  bool keepRemarks = false;
  // A block scalar ends at the start of a line, so what follows it is not
  // on the line of a token.
  bool blockScalarEnded = false;
  std::deque<Remark> keptRemarks;
  // Where the scalar being read had its lines broken, when remarks are
  // kept (see ScanScalarParams::folds); emptied once the token has them,
  // and reused from scalar to scalar.
  std::vector<std::size_t> scalarFolds;
  std::vector<std::size_t>* noteBreaks = nullptr;  // it, when remarks are kept
  // The text of a scalar read over lines or with escapes is built here,
  // in room kept from scalar to scalar, and copied at its size into the
  // token (TakeScalarText): the token's text goes on into a node as it is,
  // where room left over from growing it step by step would stay for the
  // node's life.
  std::string scalarText;
  std::string TakeScalarText() {
    std::string text(scalarText);
    scalarText.clear();
    return text;
  }
};

}  // namespace YAML

#endif  // TREELOOM_READER_SCANNER_H_
