// SPDX-License-Identifier: MIT
// Out-of-line constructors and destructors of the exception classes, so that
// their type information lives once, inside the shared object.
#include "treeloom/exceptions.h"

#include <string>

#include "error_messages.h"

namespace YAML {

std::string Exception::BuildWhat(const Mark& mark_, const std::string& msg_) {
  if (mark_.IsNull()) return msg_;
  std::string text = "treeloom: error at line ";
  // Marks count from zero and people from one. Widening comes before the addition, so that the sum
  // is not computed in a narrower type.
  text += std::to_string(static_cast<long long>(mark_.line) + 1);
  text += ", column ";
  text += std::to_string(static_cast<long long>(mark_.column) + 1);
  text += ": ";
  text += msg_;
  return text;
}

// The base class gets the full text for what(), while msg keeps the bare one for handlers that
// report the position themselves. BuildWhat runs before the members exist, so it may use nothing
// but its arguments.
Exception::Exception(const Mark& mark_, const std::string& msg_)
    : std::runtime_error(BuildWhat(mark_, msg_)), mark(mark_), msg(msg_) {}
Exception::~Exception() noexcept = default;

ParserException::ParserException(const Mark& mark_, const std::string& msg_)
    : Exception(mark_, msg_) {}
ParserException::~ParserException() noexcept = default;

// Base of the node errors from InvalidScalar to BadInsert. A handler for it does not catch
// ParserException, EmitterException or BadFile, which derive from Exception directly.
RepresentationException::RepresentationException(const Mark& mark_,
                                                 const std::string& msg_)
    : Exception(mark_, msg_) {}
RepresentationException::~RepresentationException() noexcept = default;

InvalidScalar::InvalidScalar(const Mark& mark_, const std::string& msg_)
    : RepresentationException(mark_, msg_) {}
InvalidScalar::~InvalidScalar() noexcept = default;

KeyNotFound::KeyNotFound(const Mark& mark_, const std::string& msg_)
    : RepresentationException(mark_, msg_) {}
KeyNotFound::~KeyNotFound() noexcept = default;

// No position is known here, so the null mark makes what() the message alone; BadSubscript,
// BadPushback and BadFile do the same.
InvalidNode::InvalidNode()
    : RepresentationException(Mark::NullMark(), ErrorMsg::InvalidNode) {}
InvalidNode::InvalidNode(const std::string& msg_)
    : RepresentationException(Mark::NullMark(), msg_) {}
InvalidNode::~InvalidNode() noexcept = default;

BadConversion::BadConversion(const Mark& mark_, const std::string& msg_)
    : RepresentationException(mark_, msg_) {}
BadConversion::~BadConversion() noexcept = default;

BadDereference::BadDereference(const Mark& mark_, const std::string& msg_)
    : RepresentationException(mark_, msg_) {}
BadDereference::~BadDereference() noexcept = default;

BadSubscript::BadSubscript()
    : RepresentationException(Mark::NullMark(), ErrorMsg::BadSubscript) {}
BadSubscript::~BadSubscript() noexcept = default;

BadPushback::BadPushback()
    : RepresentationException(Mark::NullMark(), ErrorMsg::BadPushback) {}
BadPushback::~BadPushback() noexcept = default;

BadInsert::BadInsert(const Mark& mark_, const std::string& msg_)
    : RepresentationException(mark_, msg_) {}
BadInsert::~BadInsert() noexcept = default;

EmitterException::EmitterException(const std::string& msg_)
    : Exception(Mark::NullMark(), msg_) {}
// Unlike the constructor above, this one can put a position in the text, provided the mark is not
// null.
EmitterException::EmitterException(const Mark& mark_, const std::string& msg_)
    : Exception(mark_, msg_) {}
EmitterException::~EmitterException() noexcept = default;

BadFile::BadFile() : Exception(Mark::NullMark(), ErrorMsg::BadFile) {}
BadFile::BadFile(const std::string& msg_) : Exception(Mark::NullMark(), msg_) {}
BadFile::~BadFile() noexcept = default;

}  // namespace YAML
