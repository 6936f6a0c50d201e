// SPDX-License-Identifier: MIT
// Readers of tag text.
#include "reader/scan_tag.h"

#include <string>

#include "treeloom/exceptions.h"
#include "error_messages.h"
#include "reader/exp.h"

namespace YAML {

std::string ScanVerbatimTag(Stream& in) {
  std::string tag;
  in.get();  // '<'
  // A verbatim tag holds at least one URI character: "!<>" names no tag.
  if (in && in.peek() == '>')
    throw ParserException(in.CurrentMark(), ErrorMsg::CharInTagText);
  while (in) {
    if (in.peek() == '>') {
      // "!" and "?" are no tags of their own: the one is the non-specific
      // tag and the other what an untagged node carries, and a verbatim
      // tag is never resolved to either.
      if (tag == "!" || tag == "?")
        throw ParserException(in.CurrentMark(), ErrorMsg::CharInTagText);
      in.get();
      return tag;
    }
    const int n = Exp::UriChar().MatchLength(in);
    if (n <= 0) break;
    tag += in.get(n);
  }
  throw ParserException(in.CurrentMark(), ErrorMsg::EndOfVerbatimTag);
}

std::string ScanTagHandle(Stream& in, bool& canBeHandle) {
  std::string tag;
  canBeHandle = true;
  Mark firstNonWordChar;
  while (in) {
    if (in.peek() == '!') {
      if (!canBeHandle)
        throw ParserException(firstNonWordChar, ErrorMsg::CharInTag);
      break;
    }
    int n = 0;
    if (canBeHandle) {
      n = Exp::WordChar().MatchLength(in);
      if (n <= 0) {
        canBeHandle = false;
        firstNonWordChar = in.CurrentMark();
      }
    }
    if (!canBeHandle) n = Exp::TagChar().MatchLength(in);
    if (n <= 0) break;
    tag += in.get(n);
  }
  return tag;
}

std::string ScanTagSuffix(Stream& in) {
  std::string tag;
  while (in) {
    const int n = Exp::TagChar().MatchLength(in);
    if (n <= 0) break;
    tag += in.get(n);
  }
  if (tag.empty())
    throw ParserException(in.CurrentMark(), ErrorMsg::TagWithNoSuffix);
  return tag;
}

}  // namespace YAML
