// SPDX-License-Identifier: MIT
// Token: the scanner's unit of output, handed to the parser.
#ifndef TREELOOM_READER_TOKEN_H_
#define TREELOOM_READER_TOKEN_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/mark.h"

namespace YAML {

enum TokenStatus {
  TOKEN_READY,    ///< may be handed out
  TOKEN_DROPPED,  ///< removed unseen when it reaches the front
  TOKEN_PENDING,  ///< waits for a simple-key decision
};

/// The names of the token types, indexed by type. QUOTED_OR_BLOCK_SCALAR has
/// no entry; use TokenName() to name any type.
extern const char* const TokenNames[20];

/// What only a few tokens carry: the texts of a directive's parameters or
/// of the suffix of a tag with a named handle, and, of a scalar read over
/// several lines while remarks are kept, where its lines were broken. A
/// token without any holds one null pointer rather than empty vectors,
/// which every token would build and destroy.
class TokenParams {
 public:
  TokenParams() = default;
  TokenParams(const TokenParams& other)
      : list(other.list ? std::make_unique<lists>(*other.list) : nullptr) {}
  TokenParams(TokenParams&&) noexcept = default;
  TokenParams& operator=(const TokenParams& other) {
    if (this != &other) *this = TokenParams(other);
    return *this;
  }
  TokenParams& operator=(TokenParams&&) noexcept = default;
  TokenParams& operator=(std::initializer_list<std::string> texts) {
    list.reset();
    if (texts.size() != 0) {
      list = std::make_unique<lists>();
      list->texts = texts;
    }
    return *this;
  }
  ~TokenParams() = default;

  /// Of the texts.
  bool empty() const { return !list || list->texts.empty(); }
  std::size_t size() const { return list ? list->texts.size() : 0; }
  /// REQUIRES: i < size().
  const std::string& operator[](std::size_t i) const {
    return list->texts[i];
  }
  void push_back(std::string text) {
    if (!list) list = std::make_unique<lists>();
    list->texts.push_back(std::move(text));
  }
  /// All of them, for an interface that takes a vector.
  const std::vector<std::string>& texts() const {
    static const std::vector<std::string> none;
    return list ? list->texts : none;
  }
  const std::string* begin() const {
    return list ? list->texts.data() : nullptr;
  }
  const std::string* end() const {
    return list ? list->texts.data() + list->texts.size() : nullptr;
  }

  /// Where a scalar's lines were broken, as ScalarForm::folds has them;
  /// null when none were noted.
  const std::vector<std::size_t>* breaks() const {
    return list && !list->breaks.empty() ? &list->breaks : nullptr;
  }
  void set_breaks(const std::vector<std::size_t>& offsets) {
    if (!list) list = std::make_unique<lists>();
    list->breaks = offsets;
  }

 private:
  struct lists {
    std::vector<std::string> texts;
    std::vector<std::size_t> breaks;
  };
  std::unique_ptr<lists> list;
};

struct Token {
  enum TYPE {
    DIRECTIVE,
    DOC_START,
    DOC_END,
    BLOCK_SEQ_START,
    BLOCK_MAP_START,
    BLOCK_SEQ_END,
    BLOCK_MAP_END,
    BLOCK_ENTRY,
    FLOW_SEQ_START,
    FLOW_MAP_START,
    FLOW_SEQ_END,
    FLOW_MAP_END,
    FLOW_MAP_COMPACT,
    FLOW_ENTRY,
    KEY,
    VALUE,
    ANCHOR,
    ALIAS,
    TAG,
    SCALAR,                  ///< a plain scalar
    QUOTED_OR_BLOCK_SCALAR,  ///< single- or double-quoted, literal or folded
  };

  Token(TYPE type_, const Mark& mark_) : type(type_), mark(mark_) {}
  Token(TYPE type_, const Mark& mark_, std::string value_)
      : type(type_), mark(mark_), value(std::move(value_)) {}
  /// With the `size` bytes at `text` as its value, copied once.
  Token(TYPE type_, const Mark& mark_, const char* text, std::size_t size)
      : type(type_), mark(mark_), value(text, size) {}

  TokenStatus status = TOKEN_READY;
  TYPE type;
  Mark mark;
  std::string value;
  TokenParams params;
  std::int32_t data = 0;
  /// Of a QUOTED_OR_BLOCK_SCALAR, how it was written (ScalarTokenData).
  std::int32_t form = 0;
};

/// The form field of a QUOTED_OR_BLOCK_SCALAR: the ScalarStyle it was
/// written in, plus 16 for a strip and 32 for a keep indicator, plus 256
/// times an explicit indentation indicator.
namespace ScalarTokenData {
constexpr std::int32_t StripChomping = 16;
constexpr std::int32_t KeepChomping = 32;
constexpr std::int32_t IndentUnit = 256;
}  // namespace ScalarTokenData

/// The printed name of a token type. A QUOTED_OR_BLOCK_SCALAR, which has no
/// entry in TokenNames, is named "QUOTED_OR_BLOCK_SCALAR".
TREELOOM_API const char* TokenName(Token::TYPE type);

/// One line per token: the type's name, ": ", the value, then a blank and
/// each parameter, then a line feed.
TREELOOM_API std::ostream& operator<<(std::ostream& out, const Token& token);

}  // namespace YAML

#endif  // TREELOOM_READER_TOKEN_H_
