// SPDX-License-Identifier: MIT
// The scanner's scalar token scanners: each prepares the parameters of
// ScanScalar for its kind of scalar and queues the token.
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/exp.h"
#include "reader/scan_scalar.h"
#include "reader/scanner.h"
#include "treeloom/scalar_style.h"

namespace YAML {

namespace {

const RegEx& SingleQuoteEnd() {
  static const RegEx e =
      (RegEx('\'') && !Exp::EscapedSingleQuote()).Precompiled();
  return e;
}

const RegEx& DoubleQuoteEnd() {
  static const RegEx e = RegEx('"').Precompiled();
  return e;
}

const ScalarRunStops& PlainBlockStops() {
  static const ScalarRunStops t = MakeScalarRunStops(Exp::PlainScanEnd(), 0);
  return t;
}
const ScalarRunStops& PlainFlowStops() {
  static const ScalarRunStops t =
      MakeScalarRunStops(Exp::FlowPlainScanEnd(), 0);
  return t;
}
const ScalarRunStops& SingleQuotedStops() {
  static const ScalarRunStops t = MakeScalarRunStops(SingleQuoteEnd(), '\'');
  return t;
}
const ScalarRunStops& DoubleQuotedStops() {
  static const ScalarRunStops t = MakeScalarRunStops(DoubleQuoteEnd(), '\\');
  return t;
}
const ScalarRunStops& BlockStops() {
  static const ScalarRunStops t = MakeScalarRunStops(RegEx(), 0);
  return t;
}

// What the plain scalar scanner needs, looked up once.
struct PlainScalarKinds {
  const RegEx& blockEnd = Exp::PlainScanEnd();
  const RegEx& flowEnd = Exp::FlowPlainScanEnd();
  const ScalarRunStops& blockStops = PlainBlockStops();
  const ScalarRunStops& flowStops = PlainFlowStops();
};

// Where a scalar's lines were broken, for a handler that wants the
// layout: each offset that the final text still holds. Empties `breaks`
// for the next scalar.
void KeepBreaks(Token& token, std::vector<std::size_t>& breaks) {
  std::size_t kept = 0;
  for (const std::size_t offset : breaks) {
    const std::size_t at = offset & ~ScalarForm::Joined;
    if (at < token.value.size() || (offset != at && at == token.value.size()))
      breaks[kept++] = offset;
  }
  breaks.resize(kept);
  if (kept > 0) token.params.set_breaks(breaks);
  breaks.clear();
}

}  // namespace

void Scanner::ScanPlainScalar() {
  static const PlainScalarKinds kinds;
  const bool inFlow = IsInFlow();
  // Most plain scalars are one line long, and need nothing of the general
  // reader's setup. The indentation is that of the collection around the
  // scalar, not of a map its possible key would open: a level opened for a
  // key that an anchor or tag before the scalar may begin does not count,
  // as a scalar that spans lines is no key.
  OneLinePlain line;
  line.endPattern = inFlow ? &kinds.flowEnd : &kinds.blockEnd;
  line.runStops = inFlow ? &kinds.flowStops : &kinds.blockStops;
  line.indent = inFlow ? flowBaseIndent + 1 : GetConfirmedIndent() + 1;

  InsertPotentialSimpleKey();
  const Mark mark = input.CurrentMark();
  if (FindOneLinePlain(input, line) || FindOneLinePlainFurther(line)) {
    // The token's text is made from the bytes in sight, at its size, with
    // no string to grow; they are consumed only then.
    tokens.emplace_back(Token::SCALAR, mark, input._Front(), line.length);
    FinishOneLinePlain(input, line);
    // Empty lines taken in after the text, when there are any.
    if (keepRemarks && (line.endedAtLineStart || !input) &&
        line.lastContentLine + 1 < input.line())
      KeepEmptyLinesAfter(line.lastContentLine);
    // A new key may begin only where the scalar ended at the start of a
    // less indented line.
    simpleKeyAllowed = line.endedAtLineStart;
    jsonStyleValueAllowed = false;
    return;
  }
  // The token is queued first and the text read straight into it; nothing
  // else is queued meanwhile, so it lands where it would have anyway.
  Token& token = tokens.emplace_back(Token::SCALAR, mark);
  ScanPlainScalarLines(token, line);
}

// A one-line scalar that runs past the bytes decoded so far, as one in
// every few hundred does at the end of a read, is looked for again once
// more is decoded: the general reader would cost more than the reading.
// The look-ahead changes nothing that is read, only how much is in sight.
__attribute__((noinline)) bool Scanner::FindOneLinePlainFurther(
    OneLinePlain& line) {
  if (input._Buffered() >= OneLineLookAhead || !input) return false;
  input.EnsureLookAhead(OneLineLookAhead);
  return FindOneLinePlain(input, line);
}

// The general reader's way, for the plain scalars that ScanOneLinePlain
// does not take: kept apart, so that the common one-line scalar does not
// pay for its setup.
__attribute__((noinline)) void Scanner::ScanPlainScalarLines(
    Token& token, const OneLinePlain& line) {
  ScanScalarParams params;
  params.endPattern = line.endPattern;
  params.runStops = line.runStops;
  params.consumeEnd = false;
  params.indent = line.indent;
  params.foldMode = FlowFold;
  params.skipLeadingBlanks = true;
  params.trimTrailingBlanks = true;
  params.chompMode = ChompStrip;
  params.onDocumentMarker = Stop;
  params.stopAtPrefixMark = !IsInFlow();
  params.onTabIndent = Fail;
  // Where the lines were broken is kept with the comments, for a writer
  // to break them there again.
  params.folds = noteBreaks;
  try {
    ScanScalarInto(input, params, scalarText);
  } catch (...) {
    tokens.pop_back();
    scalarFolds.clear();
    scalarText.clear();
    throw;
  }
  token.value = TakeScalarText();
  if (!scalarFolds.empty()) KeepBreaks(token, scalarFolds);
  const bool endedAtLineStart = params.endedAtLineStart;
  const Mark::value_type lastContentLine = params.lastContentLine;

  // Empty lines taken in after the text, when there are any.
  if (keepRemarks && (endedAtLineStart || !input) &&
      lastContentLine + 1 < input.line())
    KeepEmptyLinesAfter(lastContentLine);

  // A new key may begin only where the scalar ended at the start of a less
  // indented line.
  simpleKeyAllowed = endedAtLineStart;
  jsonStyleValueAllowed = false;
}

// The empty lines that a scalar took in after its content and dropped,
// as remarks: they come before whatever follows.
void Scanner::KeepEmptyLinesAfter(Mark::value_type lastContentLine) {
  if (lastContentLine < 0) return;
  const Mark here = input.CurrentMark();
  for (Mark::value_type line = lastContentLine + 1; line < here.line; ++line)
    keptRemarks.push_back(
        Remark{Mark(here.pos - 1, line, 0), std::string(), true});
}

// What a quoted scalar's first stretch in sight holds: where the first
// byte that is `quote` stands (`avail` for none), and whether a backslash
// or a line feed comes before it. One pass over the bytes, a block at a
// time, tells both the scalars of one line without escapes, whose text is
// the bytes up to the quote, and those whose escapes the quoted run may
// read. A lone carriage return reads as a line feed already, and one
// before a line feed is found with it.
struct QuoteSight {
  std::size_t quoteAt = 0;
  bool escape = false;
  bool lineFeed = false;
};

namespace {

QuoteSight LookForQuote(const char* p, std::size_t avail, char quote) {
  QuoteSight sight;
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  const auto q = static_cast<unsigned char>(quote);
  std::size_t n = 0;
  for (; n + ByteBlock::Size <= avail; n += ByteBlock::Size) {
    const ByteBlock block(bytes + n);
    const std::uint32_t quotes = block.Equal(q);
    std::uint32_t before = 0xFFFFu;
    if (quotes != 0) before = (1u << FirstBit(quotes)) - 1;
    sight.escape |= (block.Equal('\\') & before) != 0;
    sight.lineFeed |= (block.Equal('\n') & before) != 0;
    if (quotes != 0) {
      sight.quoteAt = n + FirstBit(quotes);
      return sight;
    }
  }
  for (; n < avail && p[n] != quote; ++n) {
    sight.escape |= p[n] == '\\';
    sight.lineFeed |= p[n] == '\n';
  }
  sight.quoteAt = n;
  return sight;
}

// A double-quoted scalar with escapes, read in one go when its first line
// in sight ends at its closing quote: its text is what the quoted run reads
// up to that quote, as the general reader would read it there. Returns the
// bytes taken, the quote's included, or 0 with `out` left empty where the
// run stops short of the quote (the general reader starts over then).
std::size_t ReadQuotedLine(const char* p, std::size_t avail, std::string& out) {
  std::size_t lastEscape = 0;
  const ScalarRunStops& stops = DoubleQuotedStops();
  const std::size_t taken = Exp::ReadQuotedRun(
      p, avail, stops.first.data(), stops.notOrdinary, out, lastEscape);
  if (taken < avail && p[taken] == '"') return taken + 1;
  out.clear();
  return 0;
}

}  // namespace

void Scanner::ScanQuotedScalar() {
  InsertPotentialSimpleKey();
  const Mark mark = input.CurrentMark();
  quotedOpenAt = mark.pos;
  const char quote = input.peek();
  input._SkipInLine(1);
  const bool single = quote == '\'';

  // Most quoted scalars end on the line they start on and hold no escape:
  // their text is then the bytes up to the closing quote, and the token is
  // made from them. A line break before the quote would fold; an escape is
  // a backslash, or in single quotes a doubled quote, which the byte after
  // the quote tells. Otherwise the token is queued first and the text read
  // into it; it goes again if the text is faulty.
  const char* p = input._Front();
  const std::size_t avail = input._Buffered();
  const QuoteSight sight = LookForQuote(p, avail, quote);
  const std::size_t length = sight.quoteAt;
  Token* queued = nullptr;
  if (length + 1 < avail && !sight.lineFeed &&
      (single ? p[length + 1] != '\'' : !sight.escape)) {
    queued = &tokens.emplace_back(Token::QUOTED_OR_BLOCK_SCALAR, mark, p, length);
    input._SkipInLine(length + 1);
  } else {
    queued = &tokens.emplace_back(Token::QUOTED_OR_BLOCK_SCALAR, mark);
    try {
      ReadQuotedText(single, sight, queued->value);
    } catch (...) {
      tokens.pop_back();
      throw;
    }
  }
  Token& token = *queued;
  // Where the characters that only quoted scalars may hold are allowed.
  quotedStart = mark.pos;
  quotedEnd = input.pos();
  quotedOpenAt = -1;

  simpleKeyAllowed = false;
  jsonStyleValueAllowed = true;

  token.form = single ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted;
  if (!scalarFolds.empty()) KeepBreaks(token, scalarFolds);
  RefuseGluedComment();
}

// The text of a quoted scalar whose opening quote was just read, up to and
// with its closing quote, where `sight` shows it is not one line of bytes
// between the quotes.
void Scanner::ReadQuotedText(bool single, const QuoteSight& sight,
                             std::string& scalar) {
  const char* p = input._Front();
  const std::size_t avail = input._Buffered();
  const bool close = sight.quoteAt < avail;
  const std::size_t length = close ? sight.quoteAt : 0;
  std::size_t taken = 0;
  if (!single && close && !sight.lineFeed &&
             (taken = ReadQuotedLine(p, avail, scalarText)) > 0) {
    input._SkipInLine(taken);
    scalar = TakeScalarText();
  } else {
    ScanScalarParams params;
    params.endPattern = single ? &SingleQuoteEnd() : &DoubleQuoteEnd();
    params.runStops = single ? &SingleQuotedStops() : &DoubleQuotedStops();
    params.consumeEnd = true;
    params.escapeChar = single ? '\'' : '\\';
    params.indent = 0;
    params.foldMode = FlowFold;
    params.skipLeadingBlanks = true;
    params.trimTrailingBlanks = false;
    // Every line feed a quoted scalar holds at its end comes from an empty
    // line inside the quotes, and is content: nothing is chomped.
    params.chompMode = ChompKeep;
    params.onDocumentMarker = Fail;
    params.onTabIndent = Ignore;
    // Continuation lines belong indented like any line of the node; by
    // default less indented ones are read all the same (many files have
    // them, and nothing else could be meant), strictly they are refused.
    if (strict)
      params.continuationIndent =
          (IsInFlow() ? flowBaseIndent : GetConfirmedIndent()) + 1;

    // The text up to the next quote in sight is about as long as the
    // scalar (escapes only shorten it): reserving that much at once spares
    // growing the string step by step.
    if (close) scalarText.reserve(length);
    // Where its lines were broken, as for plain scalars.
    params.folds = noteBreaks;
    try {
      ScanScalarInto(input, params, scalarText);
    } catch (...) {
      scalarFolds.clear();
      scalarText.clear();
      throw;
    }
    scalar = TakeScalarText();
  }
}

void Scanner::ScanBlockScalar() {
  ScanScalarParams params;
  params.indent = 1;
  params.autoIndent = true;
  params.runStops = &BlockStops();

  const Mark mark = input.CurrentMark();
  params.foldMode = input.get() == '>' ? BlockFold : NoFold;
  params.chompMode = ChompClip;
  std::int32_t header = params.foldMode == BlockFold ? ScalarStyle::Folded
                                                     : ScalarStyle::Literal;

  const int n = Exp::BlockHeaderIndicators().MatchLength(input);
  for (int i = 0; i < n; ++i) {
    const char ch = input.get();
    if (ch == '+') {
      params.chompMode = ChompKeep;
      header += ScalarTokenData::KeepChomping;
    } else if (ch == '-') {
      params.chompMode = ChompStrip;
      header += ScalarTokenData::StripChomping;
    } else if (ch == '0') {
      throw ParserException(input.CurrentMark(), ErrorMsg::ZeroIndentInBlock);
    } else {
      params.indent = ch - '0';
      params.autoIndent = false;
      header += ScalarTokenData::IndentUnit * (ch - '0');
    }
  }

  bool blank = false;
  while (Exp::WhiteSpace().IsMatch(input)) {
    input.eat(1);
    blank = true;
  }
  // A comment after the header needs a blank before its '#'.
  if (Exp::CommentStart().IsMatch(input)) {
    if (!blank)
      throw ParserException(input.CurrentMark(), ErrorMsg::CharInBlock);
    if (keepRemarks)
      keptRemarks.push_back(Remark{input.CurrentMark(), std::string(), false});
    while (input && !Exp::LineBreak().IsMatch(input)) {
      if (keepRemarks) keptRemarks.back().text.push_back(input.peek());
      input.eat(1);
    }
  }
  if (input && !Exp::LineBreak().IsMatch(input))
    throw ParserException(input.CurrentMark(), ErrorMsg::CharInBlock);

  // Properties before the scalar ("- &a |") opened a possible simple key,
  // with the indentation of the map it would start. A block scalar spans
  // lines, so it ends that key, and the scalar's indentation is measured
  // from the collection the properties sit in.
  InvalidateSimpleKey();
  while (!indents.empty() && indents.back()->status == INDENT_REJECTED)
    PopIndent();

  const Mark::value_type topIndent = GetTopIndent();
  if (topIndent >= 0) {
    params.indent += topIndent;
  } else if (params.autoIndent) {
    // At the top level, content may start in column 0 ("--- |" followed
    // by unindented lines); a document marker there ends the scalar.
    params.indent = 0;
    params.onDocumentMarker = Stop;
    params.stopAtPrefixMark = true;
  }
  params.skipLeadingBlanks = false;
  params.trimTrailingBlanks = false;
  params.onTabIndent = Fail;

  // Where the author broke the lines of a folded scalar is kept with the
  // comments, for a writer to break them there again.
  if (params.foldMode == BlockFold) params.folds = noteBreaks;
  std::string scalar = ScanBrokenScalar(params);
  if (keepRemarks && params.chompMode != ChompKeep)
    KeepEmptyLinesAfter(params.lastContentLine);

  simpleKeyAllowed = true;
  jsonStyleValueAllowed = false;
  // Comments after a block scalar stand on lines of their own.
  blockScalarEnded = true;

  Token& token =
      tokens.emplace_back(Token::QUOTED_OR_BLOCK_SCALAR, mark, std::move(scalar));
  token.form = header;
  if (!scalarFolds.empty()) KeepBreaks(token, scalarFolds);
}

// ScanScalar, leaving no breaks noted for the next scalar when it fails.
std::string Scanner::ScanBrokenScalar(ScanScalarParams& params) {
  try {
    ScanScalarInto(input, params, scalarText);
  } catch (...) {
    scalarFolds.clear();
    scalarText.clear();
    throw;
  }
  return TakeScalarText();
}

}  // namespace YAML
