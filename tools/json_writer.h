// SPDX-License-Identifier: MIT
// JsonWriter: turns parse events into JSON text, one document at a time,
// for `treeloom json`. Sequences become arrays and maps objects; a plain
// scalar without a tag becomes a number, a boolean or null when its text is
// one in the YAML 1.2 core schema, and every other scalar a string.
#ifndef TREELOOM_TOOLS_JSON_WRITER_H_
#define TREELOOM_TOOLS_JSON_WRITER_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "treeloom/event_handler.h"
#include "treeloom/mark.h"

namespace treeloom_tools {

/// The JSON text of a scalar: a number, true, false or null when the
/// scalar resolves to one, else a quoted string.
///
/// - Only plain scalars without a tag ("?") are resolved, by the core
///   schema; an explicit core tag (!!null, !!bool, !!int, !!float) resolves
///   its text by that one type's rule. Anything else, and every quoted or
///   block scalar, is a string.
/// - Integers (decimal, 0o octal, 0x hex) are written in decimal, exactly,
///   whatever their size: decimal digits are copied without a '+' and
///   leading zeros, octal and hex are converted. An octal or hex literal of
///   more than MaxConvertedDigits digits stays a string, which bounds the
///   work of the conversion.
/// - Floats keep their digits: "+1.50" gives 1.50, ".5" 0.5, "1." 1.0.
///   .inf, -.inf and .nan have no JSON number, and stay strings with
///   their text.
std::string ScalarJson(const std::string& tag, const std::string& text);

/// Octal and hex literals longer than this stay strings.
constexpr std::size_t MaxConvertedDigits = 4096;

/// A JSON string literal for UTF-8 text: '"' and '\' escaped, \n \r \t \b
/// \f written short, other control characters as \u00XX; valid UTF-8 goes
/// through as it is and each byte of an invalid sequence becomes \ufffd.
std::string JsonString(const std::string& text);

/// Receives the events of one document and writes it as JSON.
///
/// Aliases are expanded: the value appears again at each alias. To keep
/// inputs like "billion laughs" from writing exponential output, what a
/// document writes through aliases is bounded: each value it names weighs
/// one plus the length of its scalar text and keys, and the weights of all
/// the aliases of one document may add up to MaxAliasedSize (64 MiB); the
/// alias that goes beyond fails. An alias inside the collection it names has no
/// JSON form and fails too. A map key must be a scalar (or an alias of
/// one); the scalar's text is the key, and a null key is "null". Failures
/// throw YAML::RepresentationException with the position concerned.
class JsonWriter : public YAML::EventHandler {
 public:
  static constexpr std::size_t MaxAliasedSize = std::size_t{64} << 20;

  /// `pretty`: two-space indentation and one value per line; otherwise the
  /// whole document on one line without spaces.
  explicit JsonWriter(bool pretty_) : pretty(pretty_) {}

  /// The JSON text of the last complete document, without a final line
  /// break.
  const std::string& Text() const { return text; }

  void OnDocumentStart(const YAML::Mark& mark) override;
  void OnDocumentEnd() override;
  void OnNull(const YAML::Mark& mark, YAML::AnchorId anchor) override;
  void OnAlias(const YAML::Mark& mark, YAML::AnchorId anchor) override;
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override;
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value style) override;
  void OnSequenceEnd() override;
  void OnMapStart(const YAML::Mark& mark, const std::string& tag,
                  YAML::AnchorId anchor,
                  YAML::EmitterStyle::value style) override;
  void OnMapEnd() override;

 private:
  // The document as a tree; an alias shares the value it names.
  struct Value {
    enum Kind { Scalar, Sequence, Map } kind = Scalar;
    YAML::Mark mark;
    std::string json;  // a scalar's JSON text
    std::string key;   // a scalar's text as an object key
    std::vector<std::shared_ptr<Value>> items;  // keys and values alternate
    std::size_t weight = 1;  // see MaxAliasedSize; saturates past it
    bool open = false;       // a collection whose end is still to come
  };

  void Add(const std::shared_ptr<Value>& value, const YAML::Mark& mark,
           YAML::AnchorId anchor);
  void Write(const Value& value, int depth);

  bool pretty;
  std::shared_ptr<Value> root;
  std::vector<std::shared_ptr<Value>> open;
  std::map<YAML::AnchorId, std::shared_ptr<Value>> anchors;
  std::size_t aliasedSize = 0;
  std::string text;
};

}  // namespace treeloom_tools

#endif  // TREELOOM_TOOLS_JSON_WRITER_H_
