// SPDX-License-Identifier: MIT
// The JSON writer of `treeloom json`.
#include "json_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/null.h"

namespace treeloom_tools {

namespace {

constexpr char NonScalarKey[] =
    "a map key must be a scalar to become a JSON object key";
constexpr char RecursiveAlias[] =
    "an alias inside the collection it names has no JSON form";
// The 64 here repeats MaxAliasedSize in json_writer.h; change both together.
constexpr char TooMuchAliased[] =
    "the aliases of this document expand to more than 64 MiB";

const std::string CoreTag = "tag:yaml.org,2002:";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Anything that is not a hex digit gives 99, above every base in use, so CoreInt rejects bad
// characters and digits too large for the base with one comparison.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Only these three spellings of each word count: "yes" or "tRUE" is no boolean. `json` is left
// untouched on false, so callers can go on to the next rule with it.
bool CoreBool(const std::string& text, std::string& json) {
  if (text == "true" || text == "True" || text == "TRUE") {
    json = "true";
    return true;
  }
  if (text == "false" || text == "False" || text == "FALSE") {
    json = "false";
    return true;
  }
  return false;
}

// Digits of base 8 or 16, in decimal: little-endian limbs of 10^9.
std::string ToDecimal(const std::string& digits, unsigned base) {
  // Each digit multiplies the whole number by the base and adds itself, carrying from the lowest
  // limb up: "ff" goes 0, 15, 255. A limb stays below 10^9, so the 64-bit product cannot overflow
  // and the carry fits one new limb.
  std::vector<std::uint32_t> limbs{0};
  for (const char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(DigitValue(c));
    for (auto& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * base + carry;
      limb = static_cast<std::uint32_t>(v % 1000000000u);
      carry = v / 1000000000u;
    }
    if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string out = std::to_string(limbs.back());
  // Limbs below the top one are padded to nine digits, or inner zeros would be lost: 3b9aca05 in
  // base 16 is held as {5, 1} and prints as 1000000005.
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

// Leading zeros removed, one kept for zero itself.
std::string WithoutLeadingZeros(const std::string& digits) {
  // An empty string also gives "0", which CoreFloat relies on to turn ".5" into 0.5.
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

bool CoreInt(const std::string& text, std::string& json) {
  // A prefix counts only at the very start and with something after it. "0x" alone and "-0x10" go
  // on to the decimal rule, which refuses them at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'o' || text[1] == 'x')) {
    const unsigned base = text[1] == 'o' ? 8 : 16;
    const std::string digits = text.substr(2);
    for (const char c : digits)
      if (DigitValue(c) >= static_cast<int>(base)) return false;
    // Zeros are dropped before the length check, so padding does not count towards the limit.
    const std::string significant = WithoutLeadingZeros(digits);
    // ToDecimal walks all its limbs for each digit, so its work grows with the square of the
    // length. CoreFloat refuses the prefix letter too, so the literal ends up as a string.
    if (significant.size() > MaxConvertedDigits) return false;
    json = ToDecimal(significant, base);
    return true;
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == text.size()) return false;
  for (std::size_t j = i; j < text.size(); ++j)
    if (!IsDigit(text[j])) return false;
  // JSON allows neither a '+' nor leading zeros: "+5" becomes 5 and "-007" becomes -7.
  json = (text[0] == '-' ? "-" : "") + WithoutLeadingZeros(text.substr(i));
  return true;
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool CoreFloat(const std::string& text, std::string& json) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string intDigits = text.substr(intStart, i - intStart);
  bool point = false;
  std::string fraction;
  if (i < text.size() && text[i] == '.') {
    point = true;
    const std::size_t start = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fraction = text.substr(start, i - start);
  }
  // A digit is needed on at least one side of the point, so ".", "-" and the empty text are no
  // floats.
  if (intDigits.empty() && fraction.empty()) return false;
  std::string exponent;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t start = i++;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // An 'e' without digits after it, as in "1e" or "1e+", makes the whole text a string.
    if (i == digits) return false;
    exponent = text.substr(start, i - start);
  }
  if (i != text.size()) return false;
  json = negative ? "-" : "";
  json += WithoutLeadingZeros(intDigits);
  // JSON wants digits after a point, so "1." becomes 1.0. The exponent is copied as written, since
  // JSON allows its sign and leading zeros: "-.5e+03" gives -0.5e+03.
  if (point) json += "." + (fraction.empty() ? std::string("0") : fraction);
  json += exponent;
  return true;
}

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t code;
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong two-byte forms, so they are left out here and need no
  // check further down.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which reads length - 1 bytes past the lead.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
      (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  return length;
}

std::string Indent(int depth) {
  return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

}  // namespace

std::string JsonString(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else if (c >= 0x80) {
          const std::size_t length = Utf8Length(text, i);
          if (length == 0) {
            out += "\\ufffd";
            ++i;
          } else {
            out.append(text, i, length);
            i += length;
          }
          // `i` has already moved past the sequence; the shared increment below would skip a byte.
          continue;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string ScalarJson(const std::string& tag, const std::string& text) {
  std::string json;
  if (tag == "?") {
    if (YAML::IsNullString(text)) return "null";
    // Each rule must match the whole text, so "12ab" passes through all three and is quoted below.
    if (CoreBool(text, json) || CoreInt(text, json) || CoreFloat(text, json))
      return json;
  } else if (tag.compare(0, CoreTag.size(), CoreTag) == 0) {
    const std::string type = tag.substr(CoreTag.size());
    if (type == "null" && YAML::IsNullString(text)) return "null";
    // A text that does not fit its tag is no error: !!int with "abc" falls through to a quoted
    // string.
    if ((type == "bool" && CoreBool(text, json)) ||
        (type == "int" && CoreInt(text, json)) ||
        (type == "float" && CoreFloat(text, json)))
      return json;
  }
  return JsonString(text);
}

// Clears everything, since a document that ended in an exception leaves its open collections and
// anchors behind.
void JsonWriter::OnDocumentStart(const YAML::Mark&) {
  root.reset();
  open.clear();
  anchors.clear();
  aliasedSize = 0;
  text.clear();
}

// The tree is released once written, and `text` stays readable until the next document starts.
void JsonWriter::OnDocumentEnd() {
  if (root) Write(*root, 0);
  root.reset();
  anchors.clear();
}

// Attaches a value to the innermost open collection, or makes it the root when there is none.
// Collections are added when they start, still empty, and fill up through the shared pointer.
void JsonWriter::Add(const std::shared_ptr<Value>& value,
                     const YAML::Mark& mark, YAML::AnchorId anchor) {
  if (anchor != YAML::NoAnchor) anchors[anchor] = value;
  if (open.empty()) {
    root = value;
    return;
  }
  Value& parent = *open.back();
  // Keys sit at even positions, so an even count means the next item is a key. An alias passes
  // through here too, so one naming a collection is refused as a key.
  if (parent.kind == Value::Map && parent.items.size() % 2 == 0 &&
      value->kind != Value::Scalar)
    throw YAML::RepresentationException(mark, NonScalarKey);
  parent.items.push_back(value);
}

void JsonWriter::OnNull(const YAML::Mark& mark, YAML::AnchorId anchor) {
  auto value = std::make_shared<Value>();
  value->mark = mark;
  value->json = "null";
  value->key = "null";
  value->weight = 1 + value->key.size();
  Add(value, mark, anchor);
}

void JsonWriter::OnAlias(const YAML::Mark& mark, YAML::AnchorId anchor) {
  // Refusing a collection that is still open keeps cycles out of the tree; Write would otherwise
  // never end.
  const auto found = anchors.find(anchor);
  // The parser refuses unknown anchors; stay safe if one slips through.
  if (found == anchors.end() || found->second->open)
    throw YAML::RepresentationException(mark, RecursiveAlias);
  // Neither addend exceeds MaxAliasedSize + 1, so the sum cannot wrap before the check.
  aliasedSize += found->second->weight;
  if (aliasedSize > MaxAliasedSize)
    throw YAML::RepresentationException(mark, TooMuchAliased);
  // The alias shares the node and registers no anchor of its own.
  Add(found->second, mark, YAML::NoAnchor);
}

void JsonWriter::OnScalar(const YAML::Mark& mark, const std::string& tag,
                          YAML::AnchorId anchor, const std::string& value) {
  auto scalar = std::make_shared<Value>();
  scalar->mark = mark;
  scalar->json = ScalarJson(tag, value);
  // The key is the raw text, not the resolved form: 0x10 is "0x10" as a key but 16 as a value.
  scalar->key = value;
  scalar->weight = 1 + scalar->json.size();
  Add(scalar, mark, anchor);
}

void JsonWriter::OnSequenceStart(const YAML::Mark& mark, const std::string&,
                                 YAML::AnchorId anchor,
                                 YAML::EmitterStyle::value) {
  auto sequence = std::make_shared<Value>();
  sequence->kind = Value::Sequence;
  sequence->mark = mark;
  sequence->open = true;
  Add(sequence, mark, anchor);
  // Pushed only after Add, which would otherwise make the sequence its own parent.
  open.push_back(sequence);
}

void JsonWriter::OnMapStart(const YAML::Mark& mark, const std::string&,
                            YAML::AnchorId anchor, YAML::EmitterStyle::value) {
  auto map = std::make_shared<Value>();
  map->kind = Value::Map;
  map->mark = mark;
  map->open = true;
  Add(map, mark, anchor);
  open.push_back(map);
}

void JsonWriter::OnSequenceEnd() {
  Value& closed = *open.back();
  closed.open = false;
  // Weights are summed at the end, when all items are complete: [a, 1] weighs 1 + 4 + 2 = 7, as
  // "a" counts its quotes. Aliased items bring their full weight, so nested aliases multiply as
  // they do in the output. Capping after each item keeps the sum from overflowing.
  for (const auto& item : closed.items) {
    closed.weight += item->weight;
    if (closed.weight > MaxAliasedSize) closed.weight = MaxAliasedSize + 1;
  }
  open.pop_back();
}

// Keys and values share one item list, so the same sum and pop serve maps.
void JsonWriter::OnMapEnd() { OnSequenceEnd(); }

void JsonWriter::Write(const Value& value, int depth) {
  if (value.kind == Value::Scalar) {
    text += value.json;
    return;
  }
  const bool map = value.kind == Value::Map;
  // Empty collections stay on one line even when `pretty` is set.
  if (value.items.empty()) {
    text += map ? "{}" : "[]";
    return;
  }
  text += map ? '{' : '[';
  const std::size_t step = map ? 2 : 1;
  for (std::size_t i = 0; i < value.items.size(); i += step) {
    if (i > 0) text += ',';
    if (pretty) text += '\n' + Indent(depth + 1);
    if (map) {
      text += JsonString(value.items[i]->key);
      text += pretty ? ": " : ":";
      // A map always ends with a value: the parser gives a null for a
      // missing one.
      if (i + 1 < value.items.size())
        Write(*value.items[i + 1], depth + 1);
      else
        text += "null";
    } else {
      Write(*value.items[i], depth + 1);
    }
  }
  // The closing bracket goes back to the collection's own depth, one level left of its items.
  if (pretty) text += '\n' + Indent(depth);
  text += map ? '}' : ']';
}

}  // namespace treeloom_tools
