// SPDX-License-Identifier: MIT
// Parser: event parsing of a multi-document YAML stream. A Parser and its
// input stream are used by one thread at a time; independent parsers may run
// on different threads at once (the tables they share are built once, safely,
// and only read).
#ifndef TREELOOM_PARSER_H_
#define TREELOOM_PARSER_H_

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

#include "treeloom/directives.h"
#include "treeloom/event_handler.h"
#include "treeloom/export.h"

namespace YAML {

class Scanner;
struct Token;

/// Parses a YAML stream document by document into calls on an
/// EventHandler. The caller's input stream is borrowed: it must outlive the
/// parser (or the next Load) and is never closed.
///
/// Errors are thrown as ParserException with the position of the problem;
/// the events delivered before an error stand, and the parser does not
/// resume after one.
///
/// Nesting depth: a document may open at most MaxNestingDepth collections
/// inside one another (block or flow, including the single-pair maps that
/// keys open in flow sequences). The collection that would pass the limit
/// fails with ParserException "collections nested too deeply" at its first
/// token. Real documents stay far below the limit; it keeps untrusted input
/// such as "[[[[..." from exhausting the call stack.
class TREELOOM_API Parser {
 public:
  static constexpr std::size_t MaxNestingDepth = 1000;

  /// A parser with no input: it delivers no document.
  Parser();
  /// A parser over `in`; reads the first bytes to detect the encoding.
  explicit Parser(std::istream& in);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  /// Starts over on `in` with default directives; any previous input,
  /// tokens and position are dropped.
  void Load(std::istream& in);

  /// True when a token is left (this may read input to find out).
  explicit operator bool() const;

  /// Reads the directives before the next document, then delivers that
  /// document to `handler`. Returns false when there is no document left.
  bool HandleNextDocument(EventHandler& handler);

  /// Strict parsing refuses what the parser reads by default although YAML
  /// does not allow it, and reports duplicate keys, so that a file that
  /// passes reads alike in every YAML 1.2 reader:
  ///   - continuation lines of a quoted scalar, and lines that only close a
  ///     flow collection, indented less than their node requires (by
  ///     default they read as if indented, since the quotes and brackets
  ///     leave no doubt what they belong to);
  ///   - two equal keys in one mapping: ParserException at the second,
  ///     "duplicate key" followed by where the first one is. Keys compare by
  ///     content; a plain scalar the core schema reads as a string equals
  ///     the same text quoted, and an alias equals the node it names when
  ///     that node is short (1024 bytes of canonical text), else only other
  ///     aliases of the same anchor.
  /// The setting holds across Load; it may change between documents.
  void SetStrict(bool on);
  bool IsStrict() const { return strict; }

  /// Writes the remaining tokens to `out`, one line each ("NAME: value"
  /// then a blank and each parameter), consuming them.
  void PrintTokens(std::ostream& out);

  /// The directives in force for the last document read, or null before
  /// any input is loaded.
  const Directives* GetDirectives() const { return directives.get(); }

 private:
  /// Reads the directives before a document; with `written`, keeps a copy
  /// of each for a handler that wants to know how the text was written.
  bool ParseDirectives(std::vector<Token>* written);
  void HandleDirective(const Token& token);
  void HandleYamlDirective(const Token& token);
  void HandleTagDirective(const Token& token);

  std::unique_ptr<Scanner> scanner;
  std::unique_ptr<Directives> directives;
  bool strict = false;
};

}  // namespace YAML

#endif  // TREELOOM_PARSER_H_
