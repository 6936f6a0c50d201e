// SPDX-License-Identifier: MIT
// The exception hierarchy of the library. Every class derives from
// std::runtime_error through Exception, carries a Mark and its bare message,
// and reports "treeloom: error at line L, column C: message" (counted from 1),
// or the bare message when the mark is null. The text is fixed when the
// exception is built.
#ifndef TREELOOM_EXCEPTIONS_H_
#define TREELOOM_EXCEPTIONS_H_

#include <stdexcept>
#include <string>

#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

/// Root of every error the library throws. `what()` is the formatted text;
/// `mark` and `msg` keep the position and the bare message for callers.
class TREELOOM_API Exception : public std::runtime_error {
 public:
  Exception(const Mark& mark_, const std::string& msg_);
  ~Exception() noexcept override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  Mark mark;
  std::string msg;

 private:
  static std::string BuildWhat(const Mark& mark_, const std::string& msg_);
};

/// Malformed input, found by the reader or the parser.
class TREELOOM_API ParserException : public Exception {
 public:
  ParserException(const Mark& mark_, const std::string& msg_);
  ParserException(const ParserException&) = default;
  ParserException& operator=(const ParserException&) = default;
  ~ParserException() noexcept override;
};

/// Misuse of the node model. The subclasses below tell the kinds apart; each
/// takes a mark and a message like its base.
class TREELOOM_API RepresentationException : public Exception {
 public:
  RepresentationException(const Mark& mark_, const std::string& msg_);
  RepresentationException(const RepresentationException&) = default;
  RepresentationException& operator=(const RepresentationException&) = default;
  ~RepresentationException() noexcept override;
};

/// A scalar whose text does not fit what was asked of it.
class TREELOOM_API InvalidScalar : public RepresentationException {
 public:
  InvalidScalar(const Mark& mark_, const std::string& msg_);
  InvalidScalar(const InvalidScalar&) = default;
  InvalidScalar& operator=(const InvalidScalar&) = default;
  ~InvalidScalar() noexcept override;
};

/// A map lookup for a key that the map does not hold.
class TREELOOM_API KeyNotFound : public RepresentationException {
 public:
  KeyNotFound(const Mark& mark_, const std::string& msg_);
  KeyNotFound(const KeyNotFound&) = default;
  KeyNotFound& operator=(const KeyNotFound&) = default;
  ~KeyNotFound() noexcept override;
};

/// Use of a node handle that refers to no node, or reading the value of a
/// key that is missing. Null mark; the message is the fixed one, or that
/// text followed by what was missing (the key and where it was looked up).
class TREELOOM_API InvalidNode : public RepresentationException {
 public:
  InvalidNode();
  explicit InvalidNode(const std::string& msg_);
  InvalidNode(const InvalidNode&) = default;
  InvalidNode& operator=(const InvalidNode&) = default;
  ~InvalidNode() noexcept override;
};

/// A node whose content does not convert to the requested type.
class TREELOOM_API BadConversion : public RepresentationException {
 public:
  BadConversion(const Mark& mark_, const std::string& msg_);
  BadConversion(const BadConversion&) = default;
  BadConversion& operator=(const BadConversion&) = default;
  ~BadConversion() noexcept override;
};

/// Dereferencing something that does not refer to a value.
class TREELOOM_API BadDereference : public RepresentationException {
 public:
  BadDereference(const Mark& mark_, const std::string& msg_);
  BadDereference(const BadDereference&) = default;
  BadDereference& operator=(const BadDereference&) = default;
  ~BadDereference() noexcept override;
};

/// Subscripting a scalar. Null mark, fixed message.
class TREELOOM_API BadSubscript : public RepresentationException {
 public:
  BadSubscript();
  BadSubscript(const BadSubscript&) = default;
  BadSubscript& operator=(const BadSubscript&) = default;
  ~BadSubscript() noexcept override;
};

/// Appending to a node that is not a sequence. Null mark, fixed message.
class TREELOOM_API BadPushback : public RepresentationException {
 public:
  BadPushback();
  BadPushback(const BadPushback&) = default;
  BadPushback& operator=(const BadPushback&) = default;
  ~BadPushback() noexcept override;
};

/// Inserting into a node that cannot take the entry.
class TREELOOM_API BadInsert : public RepresentationException {
 public:
  BadInsert(const Mark& mark_, const std::string& msg_);
  BadInsert(const BadInsert&) = default;
  BadInsert& operator=(const BadInsert&) = default;
  ~BadInsert() noexcept override;
};

/// For callers that want to turn an emitter's recorded error into an
/// exception; the emitter itself never throws.
class TREELOOM_API EmitterException : public Exception {
 public:
  explicit EmitterException(const std::string& msg_);
  EmitterException(const Mark& mark_, const std::string& msg_);
  EmitterException(const EmitterException&) = default;
  EmitterException& operator=(const EmitterException&) = default;
  ~EmitterException() noexcept override;
};

/// A file that cannot be opened for reading. Null mark; the message is
/// "bad file", followed, from the load functions, by the file's name and
/// the system's reason.
class TREELOOM_API BadFile : public Exception {
 public:
  BadFile();
  explicit BadFile(const std::string& msg_);
  BadFile(const BadFile&) = default;
  BadFile& operator=(const BadFile&) = default;
  ~BadFile() noexcept override;
};

}  // namespace YAML

#endif  // TREELOOM_EXCEPTIONS_H_
