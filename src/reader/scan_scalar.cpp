// SPDX-License-Identifier: MIT
// The general scalar reader.
#include "reader/scan_scalar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/exp.h"
#include "treeloom/scalar_style.h"

namespace YAML {

namespace {

// The patterns every scalar tests, looked up once rather than per call.
struct ScalarPatterns {
  const RegEx& lineBreak = Exp::LineBreak();
  const RegEx& documentMarker = Exp::DocumentMarker();
  const RegEx& whiteSpace = Exp::WhiteSpace();
  const RegEx& escapedLineBreak = Exp::EscapedLineBreak();
};

// A byte order mark at the start of a line, right before a document
// marker: it opens the next document, so it ends a scalar as the marker
// would.
bool PrefixMarkBeforeMarker(const Stream& in) {
  if (in.column() != 0 || !in.EnsureLookAhead(5) || in.LookAt(0) != '\xEF' ||
      in.LookAt(1) != '\xBB' || in.LookAt(2) != '\xBF')
    return false;
  const char m = in.LookAt(3);
  if ((m != '-' && m != '.') || in.LookAt(4) != m || in.LookAt(5) != m)
    return false;
  if (!in.EnsureLookAhead(6)) return true;
  const char after = in.LookAt(6);
  return after == ' ' || after == '\t' || after == '\n' || after == '\r';
}

const RegEx& EmptyEnd() {
  static const RegEx e = RegEx().Precompiled();
  return e;
}

// The index of the last character of `text` that is neither `ch` nor
// `also`, adjusted so that it never falls inside or before the expansion of
// the last escape.
std::size_t LastKept(const std::string& text, char ch, std::size_t escapeEnd,
                     char also = '\0') {
  std::size_t p = text.size();
  while (p > 0 && (text[p - 1] == ch || (also && text[p - 1] == also))) --p;
  p = p == 0 ? std::string::npos : p - 1;
  if (escapeEnd != std::string::npos &&
      (p == std::string::npos || p < escapeEnd))
    p = escapeEnd;
  return p;
}

// Skips from `n` the ordinary bytes of p[0, avail): a block at a time while
// a whole block is in sight, then four at a time while it can, as one test
// of four table entries costs less than four loop rounds. Most scalars end
// within the first block, so the loop's branch is well predicted.
std::size_t SkipOrdinary(const ScalarRunStops& stops, const unsigned char* p,
                         std::size_t n, std::size_t avail) {
  if (stops.notOrdinary.usable()) {
    while (n + ByteBlock::Size <= avail) {
      std::uint32_t hits = stops.notOrdinary.Candidates(ByteBlock(p + n));
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t at = n + FirstBit(hits);
        if (stops.first[p[at]] != ScalarRunStops::Ordinary) return at;
      }
      n += ByteBlock::Size;
    }
  }
  const auto& first = stops.first;
  while (n + 4 <= avail &&
         (first[p[n]] | first[p[n + 1]] | first[p[n + 2]] | first[p[n + 3]]) ==
             ScalarRunStops::Ordinary)
    n += 4;
  while (n < avail && first[p[n]] == ScalarRunStops::Ordinary) ++n;
  return n;
}

// The length of the run of ordinary content that p[0, avail) begins with:
// up to the first byte that stops it, given the byte after it where that
// decides.
std::size_t RunLength(const ScalarRunStops& stops, const char* p,
                      std::size_t avail) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  std::size_t n = 0;
  for (;;) {
    n = SkipOrdinary(stops, bytes, n, avail);
    if (n >= avail) return n;
    const unsigned char b = bytes[n];
    if (stops.first[b] == ScalarRunStops::Stop || n + 1 >= avail) return n;
    if (stops.stopsBefore[stops.row[b]][bytes[n + 1]]) return n;
    ++n;
  }
}

// True when only spaces and tabs stand between the current character and
// the next line break or the end of the input. Consumes nothing.
bool RestOfLineIsBlank(const Stream& in) {
  for (std::size_t i = 0; in.EnsureLookAhead(i); ++i) {
    const char ch = in.LookAt(i);
    if (ch == ' ' || ch == '\t') continue;
    return ch == '\n' || ch == '\r' || ch == Stream::EndOfInput;
  }
  return true;
}

// A continuation line with text needs params.continuationIndent leading
// spaces; a line of blanks alone is an empty line and needs none.
void CheckContinuationIndent(const Stream& in, const ScanScalarParams& params) {
  std::size_t spaces = 0;
  while (in.EnsureLookAhead(spaces) && in.LookAt(spaces) == ' ') ++spaces;
  if (static_cast<Mark::value_type>(spaces) >= params.continuationIndent) return;
  for (std::size_t i = spaces; in.EnsureLookAhead(i); ++i) {
    const char ch = in.LookAt(i);
    if (ch == ' ' || ch == '\t') continue;
    if (ch == '\n' || ch == '\r' || ch == Stream::EndOfInput) return;
    break;
  }
  Mark mark = in.CurrentMark();
  mark.pos += static_cast<Mark::value_type>(spaces);
  mark.column += static_cast<Mark::value_type>(spaces);
  throw ParserException(mark, ErrorMsg::UnderIndented);
}

// True when p[0, indent) are all spaces, of avail >= indent bytes in
// sight. Most indentations are at most 8 spaces, which one 8-byte test
// tells where 8 bytes are in sight.
inline bool IndentedBySpaces(const char* p, std::size_t indent,
                             std::size_t avail) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (indent <= 8 && avail >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t mask =
        indent == 8 ? ~std::uint64_t{0}
                    : (std::uint64_t{1} << (8 * indent)) - 1;
    return ((word ^ 0x2020202020202020ULL) & mask) == 0;
  }
#endif
  for (std::size_t k = 0; k < indent; ++k)
    if (p[k] != ' ') return false;
  return true;
}

// At a block scalar's line feed: when the next line holds the scalar's
// whole indentation (params.indent spaces, at least one) and then a byte
// of content, all in sight, steps over the feed and the indentation and
// returns true. Otherwise returns false and consumes nothing.
inline __attribute__((always_inline)) bool QuickBlockBreak(
    Stream& in, const ScanScalarParams& params) {
  const char* p = in._Front();
  const std::size_t avail = in._Buffered();
  const auto indent = static_cast<std::size_t>(params.indent);
  if (avail < indent + 2 || p[0] != '\n') return false;
  if (!IndentedBySpaces(p + 1, indent, avail - 1)) return false;
  if (params.runStops->first[static_cast<unsigned char>(p[indent + 1])] !=
      ScalarRunStops::Ordinary)
    return false;
  // The byte after the indentation is in sight, so neither step reads on.
  in._StepOverLineFeedWithinBuffer(indent);
  return true;
}

}  // namespace

ScalarRunStops MakeScalarRunStops(const RegEx& endPattern, char escapeChar) {
  ScalarRunStops stops;
  const RegEx& lineBreak = Exp::LineBreak();
  for (int b0 = 0; b0 < 256; ++b0) {
    const auto first = static_cast<unsigned char>(b0);
    if (first == static_cast<unsigned char>(Stream::EndOfInput) ||
        (escapeChar != 0 && first == static_cast<unsigned char>(escapeChar))) {
      stops.first[first] = ScalarRunStops::Stop;
      continue;
    }
    const signed char end1 = endPattern.ClassifyFirstByte(first);
    const signed char break1 = lineBreak.ClassifyFirstByte(first);
    if (end1 == -1 && break1 == -1) {
      stops.first[first] = ScalarRunStops::Ordinary;
      continue;
    }
    if (end1 >= 0 || break1 >= 0) {
      stops.first[first] = ScalarRunStops::Stop;
      continue;
    }
    std::array<bool, 256> row;
    for (int b1 = 0; b1 < 256; ++b1) {
      const auto second = static_cast<unsigned char>(b1);
      row[second] = endPattern.ClassifyTwoBytes(first, second) != -1 ||
                    lineBreak.ClassifyTwoBytes(first, second) != -1;
    }
    stops.first[first] = ScalarRunStops::SeeNext;
    stops.row[first] = static_cast<unsigned char>(stops.stopsBefore.size());
    stops.stopsBefore.push_back(row);
  }
  stops.notOrdinary = ByteSet(stops.first.data());
  return stops;
}

std::string ScanScalar(Stream& in, ScanScalarParams& params) {
  std::string result;
  ScanScalarInto(in, params, result);
  return result;
}

namespace {

// Everything but the one-line plain scalar: kept out of ScanScalarInto so
// that the common case does not pay for this function's setup.
void ScanScalarLines(Stream& in, ScanScalarParams& params,
                     std::string& result) {
  static const ScalarPatterns patterns;
  const RegEx& lineBreak = patterns.lineBreak;
  const RegEx& documentMarker = patterns.documentMarker;
  const RegEx& whiteSpace = patterns.whiteSpace;
  const RegEx& escapedLineBreak = patterns.escapedLineBreak;

  bool contentSeen = false;
  bool pastFirstBreak = params.foldMode == FlowFold;
  bool emptyLine = false;
  bool moreIndented = false;
  int pendingBreaks = 0;
  bool pendingBreaksMoreIndented = false;
  std::size_t escapeEnd = std::string::npos;
  bool endConsumed = false;
  params.endedAtLineStart = false;
  if (!params.endPattern) params.endPattern = &EmptyEnd();
  const RegEx& endPattern = *params.endPattern;
  // The empty pattern stands for the end of the input, which `in` tells
  // exactly; the pattern itself would also match a 0x04 byte of UTF-8
  // input, which is content (it would end a block scalar there).
  const bool endsWithInput = params.endPattern == &EmptyEnd();
  auto endMatches = [&] { return !endsWithInput && endPattern.IsMatch(in); };
  const ScalarRunStops* runStops = params.runStops;
  const bool quotedRuns = runStops && params.escapeChar == '\\';
  const bool quickBlanks =
      runStops && params.skipLeadingBlanks && params.onTabIndent != Fail &&
      runStops->first[static_cast<unsigned char>(' ')] == ScalarRunStops::Ordinary &&
      runStops->first[static_cast<unsigned char>('\t')] == ScalarRunStops::Ordinary;
  // A quoted scalar's line that ends in a line feed, or in an escaped one,
  // with the next line's first character in sight after its blanks and no
  // blank or line break itself, folds in a few steps: no pattern can match
  // on the way there, and the next line can neither end the scalar nor be
  // empty. Whatever else stands at the end of a line takes the general
  // steps below.
  const bool quickLineEnds =
      quickBlanks && params.consumeEnd && params.foldMode == FlowFold &&
      params.indent <= 0 && !params.autoIndent &&
      params.continuationIndent <= 0 && !params.stopAtPrefixMark &&
      params.onDocumentMarker != Stop;
  enum QuickLineEnd { NotQuick, QuickFold, QuickJoin };
  // A block scalar's line break, once its indentation is known, with the
  // whole indentation of the next line and a byte of content after it in
  // sight: no pattern can match there (a block scalar has no end pattern
  // and no escapes), and the next line neither ends the scalar nor is
  // empty, so the break, the indentation and the fold take a few steps.
  const bool quickBlockBreaks =
      runStops && endsWithInput && params.escapeChar == 0 &&
      params.foldMode != FlowFold && !params.skipLeadingBlanks &&
      params.continuationIndent <= 0;
  // While the indentation is detected, the most indented leading empty
  // line so far: none may be more indented than the first line of text.
  Mark::value_type leadingEmptyColumn = -1;
  Mark leadingEmptyMark;

  // A last line that the input ends without a line break keeps its text
  // and gets no line feed: the end of the input is no line break, so even
  // clipping or keeping leaves the text as it stands ("|\n  x" is "x").
  while (in) {
    // Phase 1: the rest of the line.
    std::size_t contentEnd = result.size();
    bool escapedBreak = false;
    QuickLineEnd quick = NotQuick;
    std::size_t quickBlanksAfter = 0;
    for (;;) {
      // Copy a run of ordinary bytes at once: none of them can end the
      // scalar, break the line or start an escape, and none is at column 0,
      // so each would only be appended by the steps below.
      if (quotedRuns && in.column() != 0) {
        // In a double-quoted scalar the ordinary bytes and the common
        // escapes between them are read in one go, straight into the text:
        // its lines are short runs between escapes.
        const std::size_t before = result.size();
        std::size_t lastEscape = std::string::npos;
        const std::size_t n =
            Exp::ReadQuotedRun(in._Front(), in._Buffered(),
                               runStops->first.data(), runStops->notOrdinary,
                               result, lastEscape);
        if (n > 0) {
          // The content ends after the last byte that is no blank, or the
          // last escape, whatever its text.
          const std::size_t floor =
              lastEscape == std::string::npos ? before : lastEscape;
          std::size_t end = result.size();
          while (end > floor &&
                 (result[end - 1] == ' ' || result[end - 1] == '\t'))
            --end;
          if (end > before) contentEnd = end;
          if (lastEscape != std::string::npos) escapeEnd = lastEscape;
          contentSeen = true;
          pastFirstBreak = true;
          params.lastContentLine = in.line();
          in._SkipInLine(n);
        }
      } else if (runStops && in.column() != 0) {
        const char* p = in._Front();
        const std::size_t n = RunLength(*runStops, p, in._Buffered());
        if (n > 0) {
          std::size_t lastContent = n;
          while (lastContent > 0 &&
                 (p[lastContent - 1] == ' ' || p[lastContent - 1] == '\t'))
            --lastContent;
          const std::size_t before = result.size();
          result.append(p, n);
          if (lastContent > 0) contentEnd = before + lastContent;
          contentSeen = true;
          pastFirstBreak = true;
          params.lastContentLine = in.line();
          in._SkipInLine(n);
        }
      }

      // A backslash escape, the usual stop in a double-quoted scalar, with
      // the byte after it in sight and no line break there: none of the
      // tests below but the escape's own can apply to it. (A fast path like
      // the run above, taken only with the run-stop table.)
      if (runStops && params.escapeChar == '\\' && in._Buffered() >= 2 &&
          in.peek() == '\\') {
        const auto escaped = static_cast<unsigned char>(in.LookAt(1));
        if (escaped != '\n' && escaped != '\r' &&
            endPattern.ClassifyTwoBytes('\\', escaped) == -1) {
          contentSeen = true;
          pastFirstBreak = true;
          params.lastContentLine = in.line();
          Exp::AppendEscape(in, result);
          contentEnd = result.size();
          escapeEnd = result.size();
          continue;
        }
      }

      if (quickLineEnds && in._Buffered() >= 2) {
        const char* p = in._Front();
        const std::size_t avail = in._Buffered();
        const std::size_t feed =
            quotedRuns && p[0] == '\\' && p[1] == '\n' ? 1 : 0;
        if (p[feed] == '\n') {
          std::size_t k = feed + 1;
          while (k < avail && (p[k] == ' ' || p[k] == '\t')) ++k;
          if (k < avail && p[k] != '\n' && p[k] != '\r' &&
              p[k] != Stream::EndOfInput) {
            quick = feed == 1 ? QuickJoin : QuickFold;
            quickBlanksAfter = k - feed - 1;
            break;
          }
        }
      }

      if (endMatches() || lineBreak.IsMatch(in) || !in) break;

      if (params.stopAtPrefixMark && PrefixMarkBeforeMarker(in)) break;
      if (in.column() == 0 && documentMarker.IsMatch(in)) {
        if (params.onDocumentMarker == Stop) break;
        if (params.onDocumentMarker == Fail)
          throw ParserException(in.CurrentMark(), ErrorMsg::DocInScalar);
      }

      contentSeen = true;
      pastFirstBreak = true;
      params.lastContentLine = in.line();

      if (params.escapeChar == '\\' && escapedLineBreak.IsMatch(in)) {
        in.get();
        contentEnd = result.size();
        escapeEnd = result.size();
        escapedBreak = true;
        break;
      }

      if (params.escapeChar != 0 && in.peek() == params.escapeChar) {
        Exp::AppendEscape(in, result);
        contentEnd = result.size();
        escapeEnd = result.size();
        continue;
      }

      const char ch = in.get();
      result += ch;
      if (ch != ' ' && ch != '\t') contentEnd = result.size();
    }

    if (quick != NotQuick) {
      if (quick == QuickJoin) {
        // The escaped line break: the backslash, then the line feed below,
        // joining the lines with nothing between.
        contentSeen = true;
        params.lastContentLine = in.line();
        in._SkipInLine(1);
        escapeEnd = result.size();
      } else if (contentEnd < result.size()) {
        result.erase(contentEnd);
      }
      in.get();  // the line feed
      if (quickBlanksAfter > 0) in._SkipInLine(quickBlanksAfter);
      if (quick == QuickJoin) {
        if (params.folds)
          params.folds->push_back(result.size() | ScalarForm::Joined);
      } else if (!emptyLine) {
        if (params.folds) params.folds->push_back(result.size());
        result += ' ';
      }
      emptyLine = false;
      moreIndented = false;
      pastFirstBreak = true;
      continue;
    }

    if (quickBlockBreaks && params.indent > 0 &&
        (!params.autoIndent || contentSeen) && QuickBlockBreak(in, params)) {
      for (;;) {
        // At the first byte of the next line's content, in the column of
        // the scalar's indentation: more indented when that is a blank.
        const char next = in.peek();
        const bool nextMoreIndented = next == ' ' || next == '\t';
        if (pastFirstBreak) {
          if (params.foldMode == NoFold) {
            result += '\n';
          } else {
            if (!emptyLine && !moreIndented && !nextMoreIndented) {
              if (params.folds) params.folds->push_back(result.size());
              result += ' ';
            } else {
              result += '\n';
            }
            if (pendingBreaks > 0) {
              result.append(static_cast<std::size_t>(pendingBreaks - 1), '\n');
              if (pendingBreaksMoreIndented || nextMoreIndented || !contentSeen)
                result += '\n';
              pendingBreaks = 0;
            }
          }
        }
        emptyLine = false;
        moreIndented = nextMoreIndented;
        pastFirstBreak = true;
        // The line's text, when its line feed is in sight: the run that the
        // steps of the first phase would copy, and the feed that would stop
        // them next, which leads here again. Whatever else ends the run is
        // left to those steps.
        const char* p = in._Front();
        const std::size_t n = RunLength(*runStops, p, in._Buffered());
        if (n == in._Buffered() || p[n] != '\n') break;
        result.append(p, n);
        contentSeen = true;
        params.lastContentLine = in.line();
        in._SkipInLine(n);
        if (!QuickBlockBreak(in, params)) break;
      }
      continue;
    }

    // Why did the line stop?
    if (!in) {
      if (params.consumeEnd)
        throw ParserException(in.CurrentMark(), ErrorMsg::EofInScalar);
      break;
    }
    if (params.onDocumentMarker == Stop && in.column() == 0 &&
        documentMarker.IsMatch(in))
      break;
    if (params.stopAtPrefixMark && PrefixMarkBeforeMarker(in)) break;
    {
      const int n = endsWithInput ? -1 : endPattern.MatchLength(in);
      if (n >= 0) {
        if (params.consumeEnd) in.eat(n);
        endConsumed = true;
        break;
      }
    }
    if (params.foldMode == FlowFold && contentEnd < result.size())
      result.erase(contentEnd);

    // Phase 2: the line break.
    in.eat(lineBreak.MatchLength(in));

    // Phase 3: the start of the next line.
    if (params.continuationIndent > 0) CheckContinuationIndent(in, params);
    while (in.peek() == ' ' &&
           (in.column() < params.indent ||
            (params.autoIndent && !contentSeen)) &&
           !endMatches())
      in.eat(1);

    if (params.autoIndent && !contentSeen) {
      if (lineBreak.IsMatch(in)) {
        if (in.column() > leadingEmptyColumn) {
          leadingEmptyColumn = in.column();
          leadingEmptyMark = in.CurrentMark();
        }
      } else if (in && in.column() >= params.indent &&
                 !(in.column() == 0 && documentMarker.IsMatch(in))) {
        // The first line of text sets the indentation; the end of the input
        // or a document marker is none, so a scalar of empty lines alone
        // stands, however they are indented.
        params.indent = in.column();
        if (leadingEmptyColumn > params.indent)
          throw ParserException(leadingEmptyMark, ErrorMsg::LeadingLineIndent);
      }
    }

    // Where no blank can begin the end pattern and a tab needs no test,
    // the blanks that start the line are stepped over in one go; what the
    // buffer does not show yet is left to the loop below.
    if (quickBlanks) {
      const char* p = in._Front();
      const std::size_t avail = in._Buffered();
      std::size_t n = 0;
      while (n < avail && (p[n] == ' ' || p[n] == '\t')) ++n;
      if (n > 0) in._SkipInLine(n);
    }
    while (whiteSpace.IsMatch(in)) {
      if (in.peek() == '\t' && in.column() < params.indent &&
          params.onTabIndent == Fail) {
        // A tab cannot indent content, but in a plain scalar a line of
        // blanks alone holds none: it is an empty line, whatever its
        // blanks. (In a block scalar only spaces may stand there.)
        if (!params.skipLeadingBlanks || !RestOfLineIsBlank(in))
          throw ParserException(in.CurrentMark(), ErrorMsg::TabInIndentation);
        while (whiteSpace.IsMatch(in)) in.eat(1);
        break;
      }
      if (!params.skipLeadingBlanks) break;
      if (endMatches()) break;
      in.eat(1);
    }

    const bool nextEmpty = lineBreak.IsMatch(in);
    const bool nextMoreIndented = whiteSpace.IsMatch(in);
    // The scalar ends before the next line: the end of input, a less
    // indented line, or a document marker where one stops the scalar.
    const bool endsHere =
        !nextEmpty &&
        (!in || in.column() < params.indent ||
         (params.onDocumentMarker == Stop && in.column() == 0 &&
          documentMarker.IsMatch(in)) ||
         (params.stopAtPrefixMark && PrefixMarkBeforeMarker(in)));
    if (params.foldMode == BlockFold && pendingBreaks == 0 && nextEmpty)
      pendingBreaksMoreIndented = moreIndented;

    if (pastFirstBreak) {
      switch (params.foldMode) {
        case NoFold:
          result += '\n';
          break;
        case BlockFold:
          // Line breaks between lines of text fold; those at the end of the
          // scalar do not, so that chomping sees every one of them.
          if (!emptyLine && !nextEmpty && !moreIndented && !nextMoreIndented &&
              !endsHere) {
            if (params.folds) params.folds->push_back(result.size());
            result += ' ';
          } else if (nextEmpty)
            ++pendingBreaks;
          else
            result += '\n';
          if (!nextEmpty && pendingBreaks > 0) {
            result.append(static_cast<std::size_t>(pendingBreaks - 1), '\n');
            if (pendingBreaksMoreIndented || nextMoreIndented || !contentSeen ||
                endsHere)
              result += '\n';
            pendingBreaks = 0;
          }
          break;
        case FlowFold:
          if (nextEmpty) {
            if (params.folds) params.folds->push_back(result.size());
            result += '\n';
          } else if (!emptyLine && !escapedBreak) {
            if (params.folds) params.folds->push_back(result.size());
            result += ' ';
          } else if (escapedBreak && params.folds) {
            params.folds->push_back(result.size() | ScalarForm::Joined);
          }
          break;
      }
    }

    emptyLine = nextEmpty;
    moreIndented = nextMoreIndented;
    pastFirstBreak = true;

    if (!emptyLine && in.column() < params.indent) {
      params.endedAtLineStart = true;
      break;
    }
  }

  // The input can also run out at the start of a line, after a line break;
  // a scalar that needs its closing quote is as unfinished there as at the
  // end of a line.
  if (!in && params.consumeEnd && !endConsumed)
    throw ParserException(in.CurrentMark(), ErrorMsg::EofInScalar);

  // Post-processing: trailing blanks, then chomping. A plain scalar never
  // ends in a blank, whatever ends it, so tabs go as well as spaces (a line
  // break already cut both).
  if (params.trimTrailingBlanks) {
    const std::size_t p = LastKept(result, ' ', escapeEnd, '\t');
    if (p != std::string::npos && p + 1 < result.size()) result.erase(p + 1);
  }

  switch (params.chompMode) {
    case ChompStrip: {
      const std::size_t p = LastKept(result, '\n', escapeEnd);
      if (p == std::string::npos)
        result.clear();
      else if (p + 1 < result.size())
        result.erase(p + 1);
      break;
    }
    case ChompClip: {
      const std::size_t p = LastKept(result, '\n', escapeEnd);
      if (p == std::string::npos)
        result.clear();
      else if (p + 2 < result.size())
        result.erase(p + 2);
      break;
    }
    case ChompKeep:
      break;
  }
}

}  // namespace

// The common plain scalar in block context is one line long: it ends at
// its value indicator (a key), or at the line break, the next line being
// less indented (a value). Both are recognised here by looking ahead in the
// decoded bytes, consuming nothing; only when the whole case is certain
// does FinishOneLinePlain take it, so the result, the position and the
// flags are exactly those of the general loop below.
bool FindOneLinePlain(const Stream& in, OneLinePlain& params) {
  const ScalarRunStops& stops = *params.runStops;
  const RegEx& endPattern = *params.endPattern;
  if (in.column() == 0 && Exp::DocumentMarker().IsMatch(in)) return false;

  const char* p = in._Front();
  const std::size_t avail = in._Buffered();
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  std::size_t n = 0;
  for (;;) {
    n = SkipOrdinary(stops, bytes, n, avail);
    if (n >= avail) break;
    const unsigned char b = bytes[n];
    if (stops.first[b] == ScalarRunStops::Stop || n + 1 >= avail) break;
    if (stops.stopsBefore[stops.row[b]][bytes[n + 1]]) break;
    ++n;
  }
  if (n == 0 || n + 1 >= avail) return false;

  const auto b0 = static_cast<unsigned char>(p[n]);
  const auto b1 = static_cast<unsigned char>(p[n + 1]);
  const signed char end = endPattern.ClassifyTwoBytes(b0, b1);
  if (end >= 0) {
    // Ends at the end pattern: trailing blanks are trimmed, tabs as well
    // as spaces, as in the general loop.
    std::size_t keep = n;
    while (keep > 0 && (p[keep - 1] == ' ' || p[keep - 1] == '\t')) --keep;
    params.length = keep;
    params.inLine = n;
    params.lineFeed = false;
    params.endedAtLineStart = false;
    return true;
  }
  if (end != -1 || b0 != '\n') return false;

  // The line's trailing blanks go, tabs as well as spaces.
  std::size_t keep = n;
  while (keep > 0 && (p[keep - 1] == ' ' || p[keep - 1] == '\t')) --keep;

  // What follows the line feed: the spaces that start the next line, and
  // the character after them.
  const std::size_t spaces = LeadingSpaces(p + n + 1, avail - n - 1);
  if (n + 1 + spaces >= avail) return false;
  const char next = p[n + 1 + spaces];
  const bool spacesContinue =
      spaces < 2 || endPattern.ClassifyTwoBytes(' ', ' ') == -1;

  // A comment line, "# ..." after spaces: the scalar ends at the last of
  // those spaces, where the comment's blank and '#' end it; on a line
  // indented less than the scalar's, that is at the line's start.
  if (next == '#' && spaces > 0 && spacesContinue &&
      endPattern.ClassifyTwoBytes(' ', '#') >= 0) {
    params.length = keep;
    params.lastContentLine = in.line();
    params.inLine = n;
    params.lineFeed = true;
    params.nextLine = spaces > 1 ? spaces - 1 : 0;
    params.endedAtLineStart =
        static_cast<Mark::value_type>(spaces - 1) < params.indent;
    return true;
  }

  // Otherwise the scalar ends if the next line starts less indented than
  // the scalar with a character that neither continues nor empties it.
  const auto column = static_cast<Mark::value_type>(spaces);
  if (column >= params.indent || !spacesContinue) return false;
  if (spaces > 0 &&
      endPattern.ClassifyTwoBytes(' ', static_cast<unsigned char>(next)) != -1)
    return false;
  if (next == ' ' || next == '\t' || next == '\n' || next == '\r' ||
      next == Stream::EndOfInput)
    return false;

  params.length = keep;
  params.lastContentLine = in.line();
  params.inLine = n;
  params.lineFeed = true;
  params.nextLine = static_cast<std::size_t>(column);
  params.endedAtLineStart = true;
  return true;
}

bool ScanOneLinePlain(Stream& in, OneLinePlain& params, std::string& result) {
  if (!FindOneLinePlain(in, params)) return false;
  result.append(in._Front(), params.length);
  FinishOneLinePlain(in, params);
  return true;
}

void ScanScalarInto(Stream& in, ScanScalarParams& params,
                    std::string& result) {
  // Most scalars are plain and one line long; try that first, before any
  // of the state the general reader needs.
  if (params.runStops && params.endPattern && params.foldMode == FlowFold &&
      params.trimTrailingBlanks && params.chompMode == ChompStrip &&
      !params.consumeEnd && params.escapeChar == 0 && !params.autoIndent &&
      params.skipLeadingBlanks && params.onDocumentMarker == Stop) {
    OneLinePlain line;
    line.endPattern = params.endPattern;
    line.runStops = params.runStops;
    line.indent = params.indent;
    line.lastContentLine = params.lastContentLine;
    if (ScanOneLinePlain(in, line, result)) {
      params.endedAtLineStart = line.endedAtLineStart;
      params.lastContentLine = line.lastContentLine;
      return;
    }
  }
  ScanScalarLines(in, params, result);
}

}  // namespace YAML
