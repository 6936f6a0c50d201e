// SPDX-License-Identifier: MIT
// The stream parser: directives, then one document at a time.
#include "treeloom/parser.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "parser/duplicate_keys.h"
#include "parser/single_doc_parser.h"
#include "reader/exp.h"
#include "reader/regex.h"
#include "reader/scanner.h"
#include "reader/token.h"

namespace YAML {

EventHandler::~EventHandler() = default;

void EventHandler::OnStyledScalar(const Mark& mark, const std::string& tag,
                                  AnchorId anchor, const std::string& value,
                                  const ScalarForm&) {
  OnScalar(mark, tag, anchor, value);
}

void EventHandler::OnMovedScalar(const Mark& mark, const std::string& tag,
                                 AnchorId anchor, std::string&& value,
                                 const ScalarForm& form) {
  OnStyledScalar(mark, tag, anchor, value, form);
}

void EventHandler::OnSpelledNull(const Mark& mark, AnchorId anchor,
                                 const std::string&) {
  OnNull(mark, anchor);
}

void EventHandler::OnAnchorName(AnchorId, const std::string&) {}
void EventHandler::OnAnchorBeforeTag(AnchorId) {}
bool EventHandler::WantsComments() const { return false; }
void EventHandler::OnComment(const Mark&, const std::string&, bool) {}
void EventHandler::OnBlankLine(const Mark&) {}
void EventHandler::OnDirective(const Mark&, const std::string&,
                               const std::vector<std::string>&) {}
void EventHandler::OnDocumentStartMarker(const Mark&) {}
void EventHandler::OnDocumentEndMarker(const Mark&) {}
void EventHandler::OnFlowEnd(const Mark&, bool) {}

Parser::Parser() = default;

Parser::Parser(std::istream& in) { Load(in); }

Parser::~Parser() = default;

void Parser::Load(std::istream& in) {
  scanner = std::make_unique<Scanner>(in);
  scanner->SetStrict(strict);
  directives = std::make_unique<Directives>();
}

void Parser::SetStrict(bool on) {
  strict = on;
  if (scanner) scanner->SetStrict(on);
}

Parser::operator bool() const { return scanner && !scanner->empty(); }

bool Parser::HandleNextDocument(EventHandler& handler) {
  if (!scanner) return false;
  // Remarks are kept from here on only for a handler that wants them.
  const bool keepRemarks = handler.WantsComments();
  scanner->KeepRemarks(keepRemarks);
  if (!keepRemarks) scanner->remarks().clear();

  std::vector<Token> written;
  bool hadDirectives = ParseDirectives(keepRemarks ? &written : nullptr);
  if (!hadDirectives) {
    // A document end marker with no document before it ends nothing and
    // begins nothing; directives may follow it, as after any end marker.
    while (!scanner->empty() && scanner->peek().type == Token::DOC_END)
      scanner->pop();
    hadDirectives = ParseDirectives(keepRemarks ? &written : nullptr);
  }
  if (scanner->empty()) {
    if (hadDirectives)
      throw ParserException(scanner->mark(), ErrorMsg::DirectivesWithoutDocument);
    return false;
  }
  // Directives hold for one document only: one without its own starts
  // from the defaults again.
  if (!hadDirectives &&
      (!directives->version.isDefault || !directives->tags.empty()))
    directives = std::make_unique<Directives>();
  // Directives belong to the explicit document right after them.
  if (hadDirectives && scanner->peek().type != Token::DOC_START)
    throw ParserException(scanner->peek().mark,
                          ErrorMsg::DirectivesWithoutDocument);

  SingleDocParser document(*scanner, *directives, MaxNestingDepth);
  if (!written.empty()) document.SetWrittenDirectives(&written);
  if (strict) {
    DuplicateKeyCheck check(handler);
    document.HandleDocument(check);
  } else {
    document.HandleDocument(handler);
  }
  return true;
}

bool Parser::ParseDirectives(std::vector<Token>* written) {
  bool readDirective = false;
  while (!scanner->empty()) {
    const Token& token = scanner->peek();
    if (token.type != Token::DIRECTIVE) break;

    // Each block of directives starts from the defaults; a document with
    // no directives keeps those of the last document that had some.
    if (!readDirective) directives = std::make_unique<Directives>();
    readDirective = true;

    HandleDirective(token);
    if (written) written->push_back(token);
    scanner->pop();
  }
  return readDirective;
}

void Parser::HandleDirective(const Token& token) {
  if (token.value == "YAML")
    HandleYamlDirective(token);
  else if (token.value == "TAG")
    HandleTagDirective(token);
}

void Parser::HandleYamlDirective(const Token& token) {
  if (token.params.size() != 1)
    throw ParserException(token.mark, ErrorMsg::YamlDirectiveArgs);
  if (!directives->version.isDefault)
    throw ParserException(token.mark, ErrorMsg::RepeatedYamlDirective);

  // The classic locale: a version reads the same whatever the program's
  // global locale says about digits and grouping.
  std::istringstream text(token.params[0]);
  text.imbue(std::locale::classic());
  int major = 0;
  int minor = 0;
  text >> major;
  text.get();
  text >> minor;
  if (!text || text.peek() != std::istringstream::traits_type::eof())
    throw ParserException(token.mark, ErrorMsg::YamlVersion + token.params[0]);

  if (major > 1)
    throw ParserException(token.mark, ErrorMsg::YamlMajorVersion);

  directives->version.major = major;
  directives->version.minor = minor;
  directives->version.isDefault = false;
}

void Parser::HandleTagDirective(const Token& token) {
  if (token.params.size() != 2)
    throw ParserException(token.mark, ErrorMsg::TagDirectiveArgs);

  const std::string& handle = token.params[0];
  const std::string& prefix = token.params[1];
  // A handle is "!", "!!" or a name of word characters between two '!':
  // anything else could never be written in front of a tag's suffix.
  bool wellFormed = handle.size() >= 1 && handle.front() == '!' &&
                    (handle.size() == 1 || handle.back() == '!');
  for (std::size_t i = 1; wellFormed && i + 1 < handle.size(); ++i) {
    const char c = handle[i];
    wellFormed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 (c >= '0' && c <= '9') || c == '-';
  }
  if (!wellFormed)
    throw ParserException(token.mark, ErrorMsg::TagDirectiveHandle);
  if (directives->tags.count(handle) != 0)
    throw ParserException(token.mark, ErrorMsg::RepeatedTagDirective);
  // A global prefix starts with a tag character; flow indicators are URI
  // characters only further on.
  const char first = prefix.empty() ? '\0' : prefix.front();
  if (first == ',' || first == '[' || first == ']' || first == '{' ||
      first == '}')
    throw ParserException(token.mark, ErrorMsg::TagDirectivePrefixStart);
  // Every tag resolved through the prefix must be writable again as a
  // verbatim tag, which holds URI characters (and "%" escapes) only.
  const RegEx& uriChar = Exp::UriChar();
  for (std::size_t pos = 0; pos < prefix.size();) {
    const int n = uriChar.MatchLength(prefix.data() + pos,
                                      std::min<std::size_t>(3, prefix.size() - pos));
    if (n <= 0) throw ParserException(token.mark, ErrorMsg::TagDirectivePrefix);
    pos += static_cast<std::size_t>(n);
  }

  directives->tags[handle] = prefix;
}

void Parser::PrintTokens(std::ostream& out) {
  if (!scanner) return;
  while (!scanner->empty()) {
    out << scanner->peek();
    scanner->pop();
  }
}

}  // namespace YAML
