// SPDX-License-Identifier: MIT
// The `treeloom` program's JSON writer and error reports. The first byte of
// the input picks compact or pretty JSON and a mark for the report check;
// the rest is read as YAML.
//
// - Every document written must be strict JSON (RFC 8259) in valid UTF-8,
//   one line when compact, and stand for the document: arrays for
//   sequences, objects for maps with the keys' texts, the aliased values
//   repeated; strings hold the scalar's text (each malformed UTF-8 byte as
//   U+FFFD); a number, true, false or null only for an untagged plain
//   scalar or one with a core tag, whose text spells it.
// - Whatever fails, fails with an exception of the library carrying a
//   position inside the decoded text, and its report is
//   "NAME:LINE:COLUMN: message", the line with control characters as '?',
//   and a caret line of blanks whose width is the number of characters
//   before the column. Marks that lie anywhere, even outside the text,
//   give a report without a crash.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "json_writer.h"
#include "source_text.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/mark.h"
#include "treeloom/null.h"
#include "treeloom/parser.h"

namespace {

using treeloom_fuzz::Check;
using treeloom_fuzz::Fail;

// --- A strict JSON reader -------------------------------------------------------

struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  std::string text;  // a number's text, a string's value, "true"/"false"
  std::vector<Json> items;         // array items, object values
  std::vector<std::string> keys;   // object keys
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text_) : text(text_) {}

  Json Document() {
    Json value = Value(0);
    Blanks();
    Expect(at == text.size(), "text after the JSON value");
    return value;
  }

 private:
  void Expect(bool ok, const char* what) {
    if (!ok)
      Fail("the JSON writer wrote text that is not JSON",
           std::string(what) + " at " + std::to_string(at) + " in:\n" + text);
  }
  char Peek() const { return at < text.size() ? text[at] : '\0'; }
  void Blanks() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' ||
            text[at] == '\r'))
      ++at;
  }
  void Literal(const char* word) {
    for (const char* p = word; *p; ++p, ++at)
      Expect(at < text.size() && text[at] == *p, "a malformed literal");
  }
  std::uint32_t Hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i, ++at) {
      const char c = Peek();
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      Expect(digit >= 0, "a malformed \\u escape");
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }
  std::string String() {
    Expect(Peek() == '"', "a string expected");
    ++at;
    std::string out;
    for (;;) {
      Expect(at < text.size(), "an unterminated string");
      const auto c = static_cast<unsigned char>(text[at]);
      if (c == '"') {
        ++at;
        return out;
      }
      Expect(c >= 0x20, "a raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++at;
        continue;
      }
      ++at;
      const char e = Peek();
      ++at;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            Expect(Peek() == '\\', "a lone high surrogate");
            ++at;
            Expect(Peek() == 'u', "a lone high surrogate");
            ++at;
            const std::uint32_t low = Hex4();
            Expect(low >= 0xDC00 && low <= 0xDFFF, "a lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else {
            Expect(cp < 0xDC00 || cp > 0xDFFF, "a lone low surrogate");
          }
          treeloom_fuzz::AppendUtf8(out, cp);
          break;
        }
        default:
          Expect(false, "an unknown escape");
      }
    }
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  std::string Number() {
    const std::size_t start = at;
    if (Peek() == '-') ++at;
    Expect(Digit(Peek()), "a number without digits");
    if (Peek() == '0') {
      ++at;
      Expect(!Digit(Peek()), "a number with a leading zero");
    } else {
      while (Digit(Peek())) ++at;
    }
    if (Peek() == '.') {
      ++at;
      Expect(Digit(Peek()), "a fraction without digits");
      while (Digit(Peek())) ++at;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at;
      if (Peek() == '+' || Peek() == '-') ++at;
      Expect(Digit(Peek()), "an exponent without digits");
      while (Digit(Peek())) ++at;
    }
    return text.substr(start, at - start);
  }
  Json Value(int depth) {
    Expect(depth < 2000, "nesting beyond any document's");
    Blanks();
    Json value;
    const char c = Peek();
    if (c == '{') {
      value.kind = Json::Object;
      ++at;
      Blanks();
      if (Peek() == '}') {
        ++at;
        return value;
      }
      for (;;) {
        Blanks();
        value.keys.push_back(String());
        Blanks();
        Expect(Peek() == ':', "':' expected");
        ++at;
        value.items.push_back(Value(depth + 1));
        Blanks();
        if (Peek() == ',') {
          ++at;
          continue;
        }
        Expect(Peek() == '}', "'}' expected");
        ++at;
        return value;
      }
    }
    if (c == '[') {
      value.kind = Json::Array;
      ++at;
      Blanks();
      if (Peek() == ']') {
        ++at;
        return value;
      }
      for (;;) {
        value.items.push_back(Value(depth + 1));
        Blanks();
        if (Peek() == ',') {
          ++at;
          continue;
        }
        Expect(Peek() == ']', "']' expected");
        ++at;
        return value;
      }
    }
    if (c == '"') {
      value.kind = Json::String;
      value.text = String();
      return value;
    }
    if (c == 't' || c == 'f') {
      value.kind = Json::Bool;
      value.text = c == 't' ? "true" : "false";
      Literal(value.text.c_str());
      return value;
    }
    if (c == 'n') {
      Literal("null");
      return value;
    }
    value.kind = Json::Number;
    value.text = Number();
    return value;
  }

  const std::string& text;
  std::size_t at = 0;
};

// --- The documents as the parser gives them -------------------------------------

struct Node {
  enum Kind { Null, Scalar, Sequence, Map } kind = Null;
  std::string tag;
  std::string text;
  std::vector<std::shared_ptr<Node>> items;  // map keys and values alternate
};

class Tree : public YAML::EventHandler {
 public:
  std::shared_ptr<Node> root;

  void OnDocumentStart(const YAML::Mark&) override {
    root.reset();
    open.clear();
    anchors.clear();
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::AnchorId anchor) override {
    Add(std::make_shared<Node>(), anchor);
  }
  void OnAlias(const YAML::Mark&, YAML::AnchorId anchor) override {
    const auto it = anchors.find(anchor);
    Check(it != anchors.end(), "an alias to no anchor");
    Add(it->second, YAML::NoAnchor);
  }
  void OnScalar(const YAML::Mark&, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    auto node = std::make_shared<Node>();
    node->kind = Node::Scalar;
    node->tag = tag;
    node->text = value;
    Add(node, anchor);
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value) override {
    auto node = std::make_shared<Node>();
    node->kind = Node::Sequence;
    Add(node, anchor);
    open.push_back(node);
  }
  void OnSequenceEnd() override { open.pop_back(); }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::AnchorId anchor,
                  YAML::EmitterStyle::value) override {
    auto node = std::make_shared<Node>();
    node->kind = Node::Map;
    Add(node, anchor);
    open.push_back(node);
  }
  void OnMapEnd() override { open.pop_back(); }

 private:
  void Add(const std::shared_ptr<Node>& node, YAML::AnchorId anchor) {
    if (anchor != YAML::NoAnchor) anchors[anchor] = node;
    if (open.empty())
      root = node;
    else
      open.back()->items.push_back(node);
  }
  std::vector<std::shared_ptr<Node>> open;
  std::map<YAML::AnchorId, std::shared_ptr<Node>> anchors;
};

// The text with each byte of a malformed UTF-8 sequence as U+FFFD, as JSON
// strings carry it.
std::string Utf8Repaired(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    }
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      ok = (byte & 0xC0u) == 0x80u;
      code = (code << 6) | (byte & 0x3Fu);
    }
    if (ok && length > 1)
      ok = !((length == 3 && code < 0x800) ||
             (length == 4 && code < 0x10000) ||
             (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF);
    if (!ok) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

bool IsInteger(const std::string& t) {
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'o' || t[1] == 'x')) {
    for (std::size_t i = 2; i < t.size(); ++i) {
      const char c = t[i];
      const bool octal = c >= '0' && c <= '7';
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                       (c >= 'A' && c <= 'F');
      if (t[1] == 'o' ? !octal : !hex) return false;
    }
    return true;
  }
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// A decimal text's value as sign and digits without leading zeros, to
// compare a number written with the text it came from.
std::string Canonical(const std::string& t) {
  std::string sign = !t.empty() && t[0] == '-' ? "-" : "";
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  std::string digits = t.substr(i);
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  return sign + digits;
}

const std::string CoreTag = "tag:yaml.org,2002:";

// Checks that the JSON value stands for the node.
void Compare(const Node& node, const Json& json, const std::string& where) {
  const std::string detail = where;
  switch (node.kind) {
    case Node::Null:
      Check(json.kind == Json::Null, "a null written as another JSON value",
            detail);
      return;
    case Node::Sequence:
      Check(json.kind == Json::Array && json.items.size() == node.items.size(),
            "a sequence not written as an array of its entries", detail);
      for (std::size_t i = 0; i < node.items.size(); ++i)
        Compare(*node.items[i], json.items[i], where);
      return;
    case Node::Map:
      Check(json.kind == Json::Object &&
                2 * json.items.size() == node.items.size(),
            "a map not written as an object of its pairs", detail);
      for (std::size_t i = 0; i < json.items.size(); ++i) {
        const Node& key = *node.items[2 * i];
        const std::string name =
            key.kind == Node::Null ? "null" : Utf8Repaired(key.text);
        Check(json.keys[i] == name, "an object key is not the key's text",
              detail + "\nkey " + json.keys[i]);
        Compare(*node.items[2 * i + 1], json.items[i], where);
      }
      return;
    case Node::Scalar:
      break;
  }
  const bool plain = node.tag == "?";
  const bool core = node.tag.compare(0, CoreTag.size(), CoreTag) == 0;
  const std::string type = core ? node.tag.substr(CoreTag.size()) : "";
  switch (json.kind) {
    case Json::String:
      Check(json.text == Utf8Repaired(node.text),
            "a string does not hold the scalar's text", detail);
      return;
    case Json::Null:
      Check((plain || type == "null") && YAML::IsNullString(node.text),
            "a scalar written as null", detail + "\ntext " + node.text);
      return;
    case Json::Bool: {
      Check(plain || type == "bool", "a scalar written as a boolean", detail);
      const std::string& t = node.text;
      const bool yes = t == "true" || t == "True" || t == "TRUE";
      const bool no = t == "false" || t == "False" || t == "FALSE";
      Check(json.text == "true" ? yes : no,
            "a boolean differs from the text", detail + "\ntext " + t);
      return;
    }
    case Json::Number:
      Check(plain || type == "int" || type == "float",
            "a scalar written as a number", detail + "\ntext " + node.text);
      if (IsInteger(node.text) && type != "float") {
        if (node.text.size() > 2 && node.text[1] != 'o' && node.text[1] != 'x')
          Check(json.text == Canonical(node.text),
                "an integer differs from its text",
                detail + "\ntext " + node.text + "\njson " + json.text);
        return;
      }
      // A float keeps its digits: only the sign '+', leading zeros and an
      // empty part around the point may change.
      {
        std::string digits;
        for (const char c : node.text)
          if (c >= '1' && c <= '9') digits += c;
        std::string written;
        for (const char c : json.text)
          if (c >= '1' && c <= '9') written += c;
        Check(digits == written, "a float lost or gained digits",
              detail + "\ntext " + node.text + "\njson " + json.text);
      }
      return;
    default:
      Fail("a scalar written as a collection", detail);
  }
}

// --- Reports --------------------------------------------------------------------

// The bounds of line `number` of the text, lines ending as the reader
// ends them (LF, CR LF or a lone CR); false when there is no such line.
bool LineBounds(const std::string& text, YAML::Mark::value_type number,
                std::size_t& start, std::size_t& end) {
  start = 0;
  for (YAML::Mark::value_type line = 0; line < number; ++line) {
    const std::size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string::npos) return false;
    start = brk + (text.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
  }
  end = text.find_first_of("\r\n", start);
  if (end == std::string::npos) end = text.size();
  return true;
}

std::size_t Characters(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The byte offset of character `k` of the text (its size past the end).
std::size_t OffsetOf(const std::string& text, std::size_t k) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (n++ == k) return i;
  }
  return text.size();
}

void CheckReport(const std::string& decoded, const YAML::Mark& mark,
                 const std::string& message) {
  std::ostringstream out;
  treeloom_tools::ReportError(out, "in.yaml", decoded, mark, message);
  const std::string report = out.str();
  Check(!report.empty() && report.back() == '\n',
        "a report does not end with a line break", report);
  if (mark.IsNull()) {
    Check(report == "in.yaml: " + message + "\n", "a report without a mark",
          report);
    return;
  }
  const std::string head = "in.yaml:" + std::to_string(mark.line + 1) + ":" +
                           std::to_string(mark.column + 1) + ": " + message +
                           "\n";
  Check(report.compare(0, head.size(), head) == 0,
        "a report does not start with NAME:LINE:COLUMN: message", report);
  const std::string rest = report.substr(head.size());

  // The mark's line, with control characters as '?'.
  std::size_t start = 0;
  std::size_t end = 0;
  if (!LineBounds(decoded, mark.line, start, end)) {
    Check(rest.empty(), "a report quotes a line the text does not have",
          report);
    return;
  }
  std::string line = decoded.substr(start, end - start);
  for (char& c : line) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) c = '?';
  }

  const std::size_t lineEnd = rest.find('\n');
  Check(lineEnd != std::string::npos && lineEnd + 1 < rest.size(),
        "a report quotes a line without a caret line", report);
  std::string quoted = rest.substr(0, lineEnd);
  const std::string caret = rest.substr(lineEnd + 1);
  Check(caret.size() >= 2 && caret[caret.size() - 2] == '^' &&
            caret.back() == '\n' &&
            caret.find('\n') == caret.size() - 1,
        "a caret line that does not end in '^'", report);
  std::size_t width = caret.size() - 2;
  for (std::size_t i = 0; i < width; ++i)
    Check(caret[i] == ' ' || caret[i] == '\t',
          "a caret line with other than blanks", report);

  // The quoted text is a window of the line, perhaps cut on either side,
  // and the caret stands under the character the column falls in.
  const std::size_t column = static_cast<std::size_t>(mark.column);
  std::size_t at = column < line.size() ? column : line.size();
  while (at > 0 && at < line.size() &&
         (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
    --at;
  const std::size_t beyond = column > line.size() ? column - line.size() : 0;
  bool found = false;
  for (int cuts = 0; cuts < 4 && !found; ++cuts) {
    const bool left = cuts & 1, right = cuts & 2;
    std::string window = quoted;
    std::size_t k = width;
    if (left) {
      if (window.compare(0, 3, "...") != 0 || k < 3) continue;
      window.erase(0, 3);
      k -= 3;
    }
    if (right) {
      if (window.size() < 3 || window.compare(window.size() - 3, 3, "...") != 0)
        continue;
      window.erase(window.size() - 3);
    }
    if (Characters(window) > 2 * treeloom_tools::QuotedContext + 1) continue;
    std::size_t from;
    if (beyond > 0) {
      // The caret stands `beyond` columns after the end of the text.
      const std::size_t chars = Characters(window);
      if (k < chars || k - chars != std::min<std::size_t>(
                                        beyond, treeloom_tools::QuotedContext))
        continue;
      if (window.size() > line.size()) continue;
      from = line.size() - window.size();
    } else {
      std::size_t offset = OffsetOf(window, k);
      // Continuation bytes at the start of a line belong to no character.
      if (k == 0 && offset > at) offset = 0;
      if (offset > at) continue;
      from = at - offset;
    }
    if (from + window.size() > line.size() ||
        line.compare(from, window.size(), window) != 0)
      continue;
    // Cut markers stand exactly where text was left out.
    if (left != (from > 0) && !(beyond > treeloom_tools::QuotedContext))
      continue;
    if (right != (from + window.size() < line.size())) continue;
    found = true;
  }
  Check(found, "the quoted window or its caret does not match the line",
        report + "--- line:\n" + line + "\ncolumn " + std::to_string(column));
}

// An error about the input lies in the decoded text, or just after what
// was read: an escape that runs into the end of the input reads a few
// bytes past it, and the mark then stands after them.
constexpr std::size_t ReadPastEnd = 9;

void CheckInside(const std::string& decoded, const YAML::Mark& mark,
                 const std::string& what) {
  treeloom_fuzz::Check(!mark.IsNull() && mark.line >= 0 && mark.column >= 0,
                       "an error without a position", what);
  const std::string at = what + " at " + std::to_string(mark.line + 1) + ":" +
                         std::to_string(mark.column + 1) + " offset " +
                         std::to_string(mark.pos);
  Check(static_cast<std::size_t>(mark.pos) <= decoded.size() + ReadPastEnd,
        "an error past the end of the text", at);
  std::size_t start = 0;
  std::size_t end = 0;
  if (!LineBounds(decoded, mark.line, start, end)) {
    // Only reading past the end moves the mark to a line of its own.
    Check(LineBounds(decoded, mark.line - 1, start, end),
          "an error on a line past the text", at);
    return;
  }
  Check(static_cast<std::size_t>(mark.column) <= end - start + ReadPastEnd,
        "an error at a column past its line", at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool pretty = (control & 1) != 0;
  const std::string decoded = treeloom_tools::DecodedText(bytes);

  // The same documents through the writer and as trees.
  std::istringstream in(bytes);
  std::istringstream again(bytes);
  YAML::Parser parser(in);
  YAML::Parser treeParser(again);
  treeloom_tools::JsonWriter writer(pretty);
  Tree tree;
  try {
    while (parser.HandleNextDocument(writer)) {
      Check(treeParser.HandleNextDocument(tree),
            "the second reading ends early");
      const std::string& json = writer.Text();
      Check(!json.empty(), "a document written as no text");
      if (!pretty)
        Check(json.find('\n') == std::string::npos,
              "compact JSON over several lines", json);
      Check(Utf8Repaired(json) == json, "JSON that is not UTF-8", json);
      const Json value = JsonReader(json).Document();
      if (tree.root) Compare(*tree.root, value, json);
    }
  } catch (const YAML::Exception& e) {
    CheckInside(decoded, e.mark, e.what());
    CheckReport(decoded, e.mark, e.msg);
  }

  // A report at a mark made up from the control byte and the size.
  YAML::Mark mark;
  mark.pos = static_cast<YAML::Mark::value_type>(size);
  mark.line = (control >> 1) % 8 == 7 ? 1000 : (control >> 1) % 8;
  mark.column = (control >> 4) * 3;
  if (control == 0xFF) mark = YAML::Mark::NullMark();
  CheckReport(decoded, mark, "message");
  return 0;
}
