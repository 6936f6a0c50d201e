// SPDX-License-Identifier: MIT
// Reads the input with this library's parser and with libfyaml, a parser
// written elsewhere, and compares what they make of it: whether the input
// is refused, and when both read it, the events of every document (kinds,
// scalar texts, tags, anchors and aliases, and for untagged scalars
// whether they were plain). A difference stops the run unless it is one of
// the deliberate rules of this parser that the YAML test suite cases list
// (tests/parser/suite_expectations.txt): each such rule here comes with a
// way to tell that it is what makes the difference, and counts only while
// a case it covers is still on that list.
//
// Out of the comparison: input that is not UTF-8 without NUL bytes (the
// reader also reads UTF-16 and UTF-32, and keeps malformed bytes), input
// with %-escapes of bytes that are no URI characters (kept as written in
// tags), input nested deeper than libfyaml's limit, documents with a %YAML
// directive, whose version changes libfyaml's rules, and runs of eight
// tabs or more, and a tab between a ':' and a block indicator after an
// explicit key, on which libfyaml may crash, and two escaped line breaks
// that empty lines follow, after which it may read memory it never wrote.
//
// libfyaml has leniencies and faults of its own. Each is recognised
// narrowly below, mostly by reading a repaired text that means the same in
// YAML with both parsers, so that a difference it does not explain stays a
// finding.
//
// Where the two differ, libyaml (YAML 1.1, but for these inputs mostly the
// same grammar) is the referee: when it reads the text as we do, the
// difference is libfyaml's own and no finding. It is asked on the text
// itself and on the repaired texts of most leniencies, and agrees with us
// when it reads the same events of every document, or when it refuses the
// text on the line where we do. A refusal elsewhere counts for nothing:
// libyaml refuses much valid YAML (tabs that separate, empty keys, flow
// keys over several lines, anchor names other than letters and digits,
// top-level block scalars whose text starts at column 0, reserved
// directives), and the same line ties its refusal to the construct we
// refuse. Of the
// YAML test suite cases (194 valid, 74 invalid), libyaml reads 160 valid
// ones, 158 of them with the expected events, and refuses 64 invalid ones,
// 52 on the line where we do; the 10 invalid ones it reads are directives
// after content, '-' alone in a flow sequence, a comment glued to a block
// scalar's header, a tab starting a flow line, leading blank lines more
// indented than the text, and quoted lines less indented than the node, the
// last the one we also read (listed above); we refuse the others, so
// libyaml never sides with us on them. As libyaml wants anchor names of
// letters and digits, it is also asked with the names renamed so; as it
// refuses control characters wherever they stand, with those made '_'
// where we refuse the text before them; and as it reads U+0085, U+2028
// and U+2029 as line breaks (YAML 1.1), with each written as an ordinary
// character of as many bytes.
#include <libfyaml.h>
#include <yaml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/null.h"
#include "treeloom/parser.h"

namespace {

using treeloom_fuzz::Check;
using treeloom_fuzz::Fail;

// Nesting beyond this is out of the comparison: libfyaml refuses it.
constexpr int DepthLimit = 60;

// The outcome of one parser: the normalised events of the documents it
// completed, and whether it read the whole input.
struct Outcome {
  bool accepted = true;
  std::vector<std::string> events;
  int depth = 0;  // the deepest nesting reached
  std::string error;
  std::vector<std::size_t> scalarStarts;  // offsets, from our parser only
  std::vector<std::size_t> scalarEvents;  // their events, by index
  std::vector<std::string> scalarValues;  // and their texts
  YAML::Mark::value_type errorLine = -1;  // ours, when refused
  YAML::Mark::value_type errorPos = -1;
};

// A scalar's text as events show it: what cannot be seen as \xHH, and a
// backslash doubled, so that a text holding "\x09" is no tab.
std::string Shown(const std::string& value) {
  std::string doubled;
  for (const char c : value) {
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  return treeloom_fuzz::Visible(doubled);
}

std::string Text(bool plain, const std::string& tag, const std::string& value) {
  // An untagged plain scalar that spells null is a null.
  if (plain && tag.empty() && YAML::IsNullString(value)) return "=NULL";
  std::string out = "=VAL";
  if (!tag.empty()) out += " <" + tag + ">";
  out += ' ';
  // Tagged scalars carry no style on our side.
  if (tag.empty()) out += plain ? ':' : '"';
  return out + Shown(value);
}

// Anchors numbered in order of definition within each document.
class Anchors {
 public:
  void Reset() {
    names.clear();
    next = 0;
  }
  std::string Define(const std::string& name) {
    names[name] = ++next;
    return " &" + std::to_string(next);
  }
  std::string Refer(const std::string& name) const {
    const auto it = names.find(name);
    return it == names.end() ? "*?" : "*" + std::to_string(it->second);
  }

 private:
  std::map<std::string, int> names;
  int next = 0;
};

// --- This library -------------------------------------------------------------

class Ours : public YAML::EventHandler {
 public:
  explicit Ours(Outcome& outcome_) : outcome(outcome_) {}

  void OnDocumentStart(const YAML::Mark&) override {
    anchors.Reset();
    depth = 0;
    Push("+DOC");
  }
  void OnDocumentEnd() override { Push("-DOC"); }
  void OnNull(const YAML::Mark&, YAML::AnchorId anchor) override {
    Push("=NULL" + Anchor(anchor));
  }
  void OnAlias(const YAML::Mark&, YAML::AnchorId anchor) override {
    Push("=ALI " + anchors.Refer(std::to_string(anchor)));
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::AnchorId anchor, const std::string& value) override {
    if (mark.pos >= 0) {
      outcome.scalarStarts.push_back(static_cast<std::size_t>(mark.pos));
      outcome.scalarEvents.push_back(outcome.events.size());
      outcome.scalarValues.push_back(value);
    }
    const std::string props = Anchor(anchor);
    std::string line = Text(tag == "?", Specific(tag), value);
    line.insert(line.find(' ') == std::string::npos ? line.size()
                                                     : line.find(' '),
                props);
    Push(line);
  }
  void OnSequenceStart(const YAML::Mark&, const std::string& tag,
                       YAML::AnchorId anchor,
                       YAML::EmitterStyle::value) override {
    Open("+SEQ", tag, anchor);
  }
  void OnSequenceEnd() override {
    --depth;
    Push("-SEQ");
  }
  void OnMapStart(const YAML::Mark&, const std::string& tag,
                  YAML::AnchorId anchor, YAML::EmitterStyle::value) override {
    Open("+MAP", tag, anchor);
  }
  void OnMapEnd() override {
    --depth;
    Push("-MAP");
  }

 private:
  static std::string Specific(const std::string& tag) {
    return tag == "?" || tag == "!" ? std::string() : tag;
  }
  std::string Anchor(YAML::AnchorId anchor) {
    return anchor == YAML::NoAnchor ? std::string()
                                    : anchors.Define(std::to_string(anchor));
  }
  void Open(const char* head, const std::string& tag, YAML::AnchorId anchor) {
    std::string line = head + Anchor(anchor);
    if (!Specific(tag).empty()) line += " <" + tag + ">";
    Push(line);
    if (++depth > outcome.depth) outcome.depth = depth;
  }
  void Push(const std::string& line) { outcome.events.push_back(line); }

  Outcome& outcome;
  Anchors anchors;
  int depth = 0;
};

Outcome ReadOurs(const std::string& text) {
  Outcome outcome;
  std::istringstream in(text);
  Ours handler(outcome);
  try {
    YAML::Parser parser(in);
    while (parser.HandleNextDocument(handler)) {
    }
  } catch (const YAML::ParserException& e) {
    treeloom_fuzz::CheckPositioned(e);
    outcome.accepted = false;
    outcome.error = e.what();
    outcome.errorLine = e.mark.line;
    outcome.errorPos = e.mark.pos;
  }
  return outcome;
}

// --- libfyaml -----------------------------------------------------------------

std::string TokenText(fy_token* token) {
  if (!token) return std::string();
  std::size_t length = 0;
  const char* text = fy_token_get_text(token, &length);
  return text ? std::string(text, length) : std::string();
}

struct ParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};

Outcome ReadFyaml(const std::string& text, unsigned extraFlags) {
  Outcome outcome;
  fy_parse_cfg cfg{};
  cfg.flags = static_cast<fy_parse_cfg_flags>(
      FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2 | extraFlags);
  std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&cfg));
  Check(parser != nullptr, "libfyaml: fy_parser_create failed");
  Check(fy_parser_set_string(parser.get(), text.data(), text.size()) == 0,
        "libfyaml: fy_parser_set_string failed");
  Anchors anchors;
  int depth = 0;
  auto open = [&](const char* head, fy_token* anchor, fy_token* tag) {
    std::string line = head;
    if (anchor) line += anchors.Define(TokenText(anchor));
    const std::string t = TokenText(tag);
    if (!t.empty() && t != "!") line += " <" + t + ">";
    outcome.events.push_back(line);
    if (++depth > outcome.depth) outcome.depth = depth;
  };
  // libfyaml may stop delivering events at an error without flagging the
  // stream as failed; only a stream that reached its end was read whole.
  bool ended = false;
  while (fy_event* event = fy_parser_parse(parser.get())) {
    switch (event->type) {
      case FYET_STREAM_END:
        ended = true;
        break;
      case FYET_DOCUMENT_START:
        anchors.Reset();
        depth = 0;
        outcome.events.push_back("+DOC");
        break;
      case FYET_DOCUMENT_END:
        outcome.events.push_back("-DOC");
        break;
      case FYET_SEQUENCE_START:
        open("+SEQ", event->sequence_start.anchor, event->sequence_start.tag);
        break;
      case FYET_MAPPING_START:
        open("+MAP", event->mapping_start.anchor, event->mapping_start.tag);
        break;
      case FYET_SEQUENCE_END:
        --depth;
        outcome.events.push_back("-SEQ");
        break;
      case FYET_MAPPING_END:
        --depth;
        outcome.events.push_back("-MAP");
        break;
      case FYET_ALIAS:
        outcome.events.push_back("=ALI " +
                                 anchors.Refer(TokenText(event->alias.anchor)));
        break;
      case FYET_SCALAR: {
        std::string tag = TokenText(event->scalar.tag);
        // Our events tell a scalar tagged "!" from a plain one, as the
        // tag decides how it resolves, but not from a quoted one.
        const bool bang = tag == "!";
        if (bang) tag.clear();
        const fy_scalar_style style = fy_token_scalar_style(event->scalar.value);
        const bool plain = !bang && style == FYSS_PLAIN;
        std::string value = TokenText(event->scalar.value);
        // libfyaml gives an empty block scalar as one NUL byte, and ends
        // some others with one; no block scalar of the compared input
        // holds a NUL, as the input has none.
        if ((style == FYSS_LITERAL || style == FYSS_FOLDED) && !value.empty() &&
            value.back() == '\0')
          value.pop_back();
        std::string line = Text(plain, tag, value);
        if (event->scalar.anchor) {
          const std::string props =
              anchors.Define(TokenText(event->scalar.anchor));
          const std::size_t space = line.find(' ');
          line.insert(space == std::string::npos ? line.size() : space, props);
        }
        outcome.events.push_back(line);
        break;
      }
      default:
        break;
    }
    fy_parser_event_free(parser.get(), event);
  }
  if (!ended || fy_parser_get_stream_error(parser.get()))
    outcome.accepted = false;
  return outcome;
}

// --- libyaml, the referee ------------------------------------------------------

std::string Chars(const yaml_char_t* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

Outcome ReadLibyaml(const std::string& text) {
  Outcome outcome;
  yaml_parser_t parser;
  Check(yaml_parser_initialize(&parser) != 0, "libyaml: yaml_parser_initialize failed");
  yaml_parser_set_input_string(
      &parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  Anchors anchors;
  int depth = 0;
  auto open = [&](const char* head, const yaml_char_t* anchor,
                  const yaml_char_t* tag) {
    std::string line = head;
    if (anchor) line += anchors.Define(Chars(anchor));
    const std::string t = Chars(tag);
    if (!t.empty() && t != "!") line += " <" + t + ">";
    outcome.events.push_back(line);
    if (++depth > outcome.depth) outcome.depth = depth;
  };
  for (bool ended = false; !ended;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      outcome.accepted = false;
      outcome.error = parser.problem ? parser.problem : "refused";
      outcome.errorLine =
          static_cast<YAML::Mark::value_type>(parser.problem_mark.line);
      outcome.errorPos =
          static_cast<YAML::Mark::value_type>(parser.problem_mark.index);
      break;
    }
    switch (event.type) {
      case YAML_STREAM_END_EVENT:
        ended = true;
        break;
      case YAML_DOCUMENT_START_EVENT:
        anchors.Reset();
        depth = 0;
        outcome.events.push_back("+DOC");
        break;
      case YAML_DOCUMENT_END_EVENT:
        outcome.events.push_back("-DOC");
        break;
      case YAML_SEQUENCE_START_EVENT:
        open("+SEQ", event.data.sequence_start.anchor,
             event.data.sequence_start.tag);
        break;
      case YAML_MAPPING_START_EVENT:
        open("+MAP", event.data.mapping_start.anchor,
             event.data.mapping_start.tag);
        break;
      case YAML_SEQUENCE_END_EVENT:
        --depth;
        outcome.events.push_back("-SEQ");
        break;
      case YAML_MAPPING_END_EVENT:
        --depth;
        outcome.events.push_back("-MAP");
        break;
      case YAML_ALIAS_EVENT:
        outcome.events.push_back("=ALI " +
                                 anchors.Refer(Chars(event.data.alias.anchor)));
        break;
      case YAML_SCALAR_EVENT: {
        std::string tag = Chars(event.data.scalar.tag);
        // As for libfyaml: "!" makes a scalar non-plain, and no tag.
        const bool bang = tag == "!";
        if (bang) tag.clear();
        const bool plain =
            !bang && event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        std::string line =
            Text(plain, tag,
                 std::string(reinterpret_cast<const char*>(event.data.scalar.value),
                             event.data.scalar.length));
        if (event.data.scalar.anchor) {
          const std::string props =
              anchors.Define(Chars(event.data.scalar.anchor));
          const std::size_t space = line.find(' ');
          line.insert(space == std::string::npos ? line.size() : space, props);
        }
        outcome.events.push_back(line);
        break;
      }
      default:
        break;
    }
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  return outcome;
}

// --- What is out of the comparison ----------------------------------------------

bool ValidUtf8WithoutNul(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length;
    std::uint32_t code;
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
      return false;
    }
    if (i + static_cast<std::size_t>(length) > n) return false;
    for (int k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((byte & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (byte & 0x3Fu);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// A %-escape of a byte that is no URI character, which we keep as written
// in a tag, where libfyaml decodes it (or refuses it, outside ASCII, when
// it does not decode to UTF-8).
bool HasEscapedHighByte(const std::string& text) {
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
  };
  const auto value = [](char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '%' || !hex(text[i + 1]) || !hex(text[i + 2])) continue;
    const int b = value(text[i + 1]) * 16 + value(text[i + 2]);
    const bool uri = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                     (b >= '0' && b <= '9') ||
                     (b > 0 && std::string("-#;/?:@&=+$,_.!~*'()[]").find(
                                   static_cast<char>(b)) != std::string::npos);
    if (!uri) return true;
  }
  return false;
}

// A run of eight tabs or more: libfyaml crashes on some such input (in
// its error report and when its parser is destroyed), so it is never
// given any.
bool HasLongTabRun(const std::string& text) {
  return text.find("\t\t\t\t\t\t\t\t") != std::string::npos;
}

// An explicit key whose line goes on with a ':', blanks with a tab among
// them and a block indicator ("? a :\t:", "? a:\t>", "? a: \t-"):
// libfyaml crashes when its parser is destroyed after such a line, so it
// is never given one.
bool HasTabBetweenValueIndicatorsAfterKey(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    const std::size_t key = text.find("? ", i);
    for (std::size_t c = key < end ? key : end; c < end; ++c) {
      if (text[c] != ':') continue;
      std::size_t k = c + 1;
      bool tab = false;
      while (k < end && (text[k] == ' ' || text[k] == '\t')) tab |= text[k++] == '\t';
      if (tab && k < end && std::string(":?-|>").find(text[k]) != std::string::npos)
        return true;
    }
    i = end + 1;
  }
  return false;
}

// Whether the text has two escaped line breaks that empty lines follow
// ("\"a\\\n\nb\\\n\nc\""): libfyaml then gives bytes of memory it never
// wrote as a scalar's text.
bool HasEscapedBreaksBeforeEmptyLines(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '\\' || (text[i + 1] != '\n' && text[i + 1] != '\r')) continue;
    std::size_t next = i + 1 + (text.compare(i + 1, 2, "\r\n") == 0 ? 2 : 1);
    next = text.find_first_not_of(" \t", next);
    if (next != std::string::npos && (text[next] == '\n' || text[next] == '\r') &&
        ++count == 2)
      return true;
  }
  return false;
}

bool HasVersionDirective(const std::string& text) {
  for (std::size_t at = 0; (at = text.find("%YAML", at)) != std::string::npos;
       ++at)
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r' ||
        (at >= 3 && text.compare(at - 3, 3, "\xEF\xBB\xBF") == 0))
      return true;
  return false;
}

// Whether a line starting at i is a document marker line.
bool MarkerLine(const std::string& text, std::size_t i) {
  if (text.compare(i, 3, "---") != 0 && text.compare(i, 3, "...") != 0)
    return false;
  return i + 3 >= text.size() || text[i + 3] == ' ' || text[i + 3] == '\t' ||
         text[i + 3] == '\n' || text[i + 3] == '\r';
}

// --- The referee ----------------------------------------------------------------

// Characters libyaml reads as YAML 1.1 does, by design: U+0085, U+2028
// and U+2029 break lines there, where they are content in YAML 1.2.
bool HasOldLineBreaks(const std::string& text) {
  return text.find("\xC2\x85") != std::string::npos ||
         text.find("\xE2\x80\xA8") != std::string::npos ||
         text.find("\xE2\x80\xA9") != std::string::npos;
}

// The characters YAML 1.1 reads as line breaks, each with a character of as
// many bytes that both versions read as ordinary text, as events show them.
struct Stand {
  const char* breakChar;
  const char* ordinary;
  const char* breakShown;
  const char* ordinaryShown;
};
constexpr Stand Stands[] = {
    {"\xC2\x85", "\xC2\xA0", "\\xC2\\x85", "\\xC2\\xA0"},
    {"\xE2\x80\xA8", "\xE2\x80\xA6", "\\xE2\\x80\\xA8", "\\xE2\\x80\\xA6"},
    {"\xE2\x80\xA9", "\xE2\x80\xA7", "\\xE2\\x80\\xA9", "\\xE2\\x80\\xA7"},
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
}

// libyaml's reading of a text the referee may judge; a text it may not is
// read as accepted with an event no parser gives, which sides with no one.
// A text with U+0085, U+2028 or U+2029, which are no line breaks in YAML
// 1.2, is read with each written as an ordinary character of as many bytes
// (U+00A0, U+2026, U+2027), and those are read back in libyaml's events;
// unless the text holds those characters already, or a backslash before
// an 'x', which events may show as a byte.
Outcome RefereeReading(const std::string& text) {
  if (!HasOldLineBreaks(text)) return ReadLibyaml(text);
  bool ambiguous = text.find("\\x") != std::string::npos;
  for (const Stand& stand : Stands)
    ambiguous = ambiguous || text.find(stand.ordinary) != std::string::npos;
  if (ambiguous) {
    Outcome none;
    none.events.push_back("(out of the referee)");
    return none;
  }
  std::string stood = text;
  for (const Stand& stand : Stands) ReplaceAll(stood, stand.breakChar, stand.ordinary);
  Outcome outcome = ReadLibyaml(stood);
  for (std::string& event : outcome.events)
    for (const Stand& stand : Stands)
      ReplaceAll(event, stand.ordinaryShown, stand.breakShown);
  return outcome;
}

// Whether libyaml reads the text as we do: both refuse it, on the same
// line, or both read the same events of every document.
bool RefereeSidesWithUs(const Outcome& ours, const Outcome& referee) {
  if (referee.depth >= DepthLimit) return false;
  if (!ours.accepted)
    return !referee.accepted && referee.errorLine == ours.errorLine;
  return referee.accepted && referee.events == ours.events;
}

// The text with each control character libyaml refuses wherever it
// stands (C0 but tab, line feed and carriage return, and DEL) made '_'.
std::string ControlsReplaced(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) c = '_';
  }
  return out;
}

// Whether libyaml reads the text as we do. libyaml refuses a control
// character before it reads anything, even where we refuse the text
// earlier for another reason; so when we refuse it, libyaml is also asked
// on the text with those characters made '_', if we refuse that on the
// same mark for the same reason.
bool RefereeSidesWithUsOn(const std::string& text, const Outcome& ours) {
  if (RefereeSidesWithUs(ours, RefereeReading(text))) return true;
  if (ours.accepted) return false;
  const std::string replaced = ControlsReplaced(text);
  if (replaced == text) return false;
  const Outcome again = ReadOurs(replaced);
  return !again.accepted && again.errorPos == ours.errorPos &&
         again.error == ours.error &&
         RefereeSidesWithUs(again, RefereeReading(replaced));
}

// Whether the two readings agree, or differ only by a leniency below.
bool Agree(const std::string& text, const Outcome& ours, const Outcome& theirs);

// The checks of repaired texts made for the current input, and how many
// one input may take.
int repairChecks = 0;
constexpr int RepairCheckLimit = 1000;

// Whether a repaired text, which we must read just as the text itself,
// is one libfyaml agrees with us on (but for its other leniencies).
bool RepairAgrees(const std::string& repaired, const Outcome& ours) {
  const Outcome oursAgain = ReadOurs(repaired);
  return oursAgain.accepted == ours.accepted &&
         oursAgain.events == ours.events &&
         (Agree(repaired, oursAgain, ReadFyaml(repaired, 0)) ||
          RefereeSidesWithUsOn(repaired, oursAgain));
}

// Where a scalar's text begins, from the mark we gave for it: past its
// anchor and tag, if the mark is theirs.
std::size_t ScalarBody(const std::string& text, std::size_t start) {
  while (start < text.size() && (text[start] == '&' || text[start] == '!')) {
    start = text.find_first_of(" \t\r\n", start);
    if (start == std::string::npos) return text.size();
    start = text.find_first_not_of(" \t\r\n", start);
    // And comments after the properties.
    while (start != std::string::npos && text[start] == '#') {
      start = text.find_first_of("\r\n", start);
      if (start != std::string::npos)
        start = text.find_first_not_of(" \t\r\n", start);
    }
    if (start == std::string::npos) return text.size();
  }
  return start;
}

// Where the text of a scalar event begins: past "=VAL", the anchor, the
// tag and, for an untagged scalar, the style.
std::size_t ValueStart(const std::string& event) {
  std::size_t i = 4;
  if (event.compare(i, 2, " &") == 0) i = event.find(' ', i + 1);
  bool tagged = false;
  if (i != std::string::npos && event.compare(i, 2, " <") == 0) {
    i = event.find("> ", i);
    tagged = true;
    if (i != std::string::npos) ++i;
  }
  if (i == std::string::npos) return event.size();
  ++i;
  return tagged ? i : i + 1;
}

// --- The rules of this parser that the suite cases list ---------------------------

// The suite cases listed in the expectations file, by outcome.
const std::map<std::string, std::string>& Listed() {
  static const std::map<std::string, std::string> listed = [] {
    std::map<std::string, std::string> cases;
    std::ifstream in(TREELOOM_SUITE_EXPECTATIONS);
    Check(in.good(), "cannot read the suite expectations",
          TREELOOM_SUITE_EXPECTATIONS);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string id;
      std::string outcome;
      fields >> id >> outcome;
      if (!id.empty()) cases[id] = outcome;
    }
    return cases;
  }();
  return listed;
}

// True while any of the cases is listed with that outcome.
bool Kept(std::initializer_list<const char*> ids, const char* outcome) {
  for (const char* id : ids) {
    const auto it = Listed().find(id);
    if (it != Listed().end() && it->second == outcome) return true;
  }
  return false;
}

// A leniency: the reason, the cases it covers and how to tell that it is
// what makes the difference.
struct Leniency {
  const char* reason;
  bool (*applies)(const std::string& text, const Outcome& ours,
                  const Outcome& theirs);
  bool kept;
};

// The text with every continuation line of a quoted scalar indented past
// the scalar's own column. Leading blanks of those lines are no part of
// the scalar's text, so this changes nothing of what the text means when
// less indented lines are allowed.
std::string Reindented(const std::string& text,
                       const std::vector<std::size_t>& starts) {
  std::string out;
  std::size_t copied = 0;
  for (const std::size_t mark : starts) {
    const std::size_t start = ScalarBody(text, mark);
    if (start < copied || start >= text.size()) continue;
    const char quote = text[start];
    if (quote != '"' && quote != '\'') continue;
    std::size_t end = start + 1;
    for (; end < text.size(); ++end) {
      if (quote == '"' && text[end] == '\\') {
        ++end;
        continue;
      }
      if (text[end] != quote) continue;
      if (quote == '\'' && end + 1 < text.size() && text[end + 1] == '\'') {
        ++end;
        continue;
      }
      break;
    }
    end = std::min(end + 1, text.size());
    const std::size_t lineStart = text.find_last_of("\r\n", start);
    const std::size_t column =
        lineStart == std::string::npos ? start : start - lineStart - 1;
    out.append(text, copied, start - copied);
    for (std::size_t i = start; i < end; ++i) {
      out += text[i];
      const bool lineBreak =
          text[i] == '\n' ||
          (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
      if (lineBreak) out.append(column + 1, ' ');
    }
    copied = end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// Continuation lines of a quoted scalar less indented than the node:
// libfyaml must read the text with those lines indented, and then agree.
bool UnderIndentedQuotedLines(const std::string& text, const Outcome& ours,
                              const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = Reindented(text, ours.scalarStarts);
  if (repaired == text) return false;
  return RepairAgrees(repaired, ours);
}

// The text with each line that holds only closing flow indicators (and
// blanks) indented by one more space.
std::string ClosingLinesIndented(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(i, end - i);
    const std::size_t first = line.find_first_not_of(" ");
    if (first != std::string::npos &&
        (line[first] == ']' || line[first] == '}') &&
        line.find_first_not_of(" \t]},\r\n", first) == std::string::npos)
      out += ' ';
    out += line;
    i = end;
  }
  return out;
}

// This parser's own rule: a line that only closes flow collections may
// stand at the column of the block collection around them ("k: [\n  a\n]"),
// as JSON-like files write it, where YAML wants it indented more; libfyaml
// refuses it there. Recognised when libfyaml reads the text with those
// lines indented by one more space as we read the text itself.
bool ClosingLineAtBlockColumn(const std::string& text, const Outcome& ours,
                              const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = ClosingLinesIndented(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// libfyaml's own leniencies, where the suite holds with us.

// Directives with no "---" after them (suite case 9MMA, an error, has no
// document at all): libfyaml reads on as if the marker were there.
bool DirectivesWithoutMarker(const std::string&, const Outcome& ours,
                             const Outcome& theirs) {
  return !ours.accepted && theirs.accepted &&
         ours.error.find("directives must be followed by a document start") !=
             std::string::npos;
}

// A directive right after a document's content, with no "..." between
// (suite cases 9HCY, EB22 and RHX7, errors): libfyaml ends the document
// there. What we read before refusing must be what libfyaml reads.
bool DirectiveAfterContent(const std::string&, const Outcome& ours,
                           const Outcome& theirs) {
  if (ours.accepted || !theirs.accepted ||
      ours.error.find("a directive inside a document") == std::string::npos)
    return false;
  // The node before the directive may be one that libfyaml continues
  // after skipping the directive's line.
  const std::size_t n = ours.events.empty() ? 0 : ours.events.size() - 1;
  return n <= theirs.events.size() &&
         std::equal(ours.events.begin(), ours.events.begin() + static_cast<std::ptrdiff_t>(n),
                    theirs.events.begin());
}

// The text with the lines from `from` on indented by one more space, up to
// the next document marker or directive, which stay where they are.
std::string IndentedFrom(const std::string& text, YAML::Mark::value_type from,
                         YAML::Mark::value_type to = -1) {
  std::string indented;
  YAML::Mark::value_type line = 0;
  bool lineStart = true;
  bool done = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lineStart && line >= from && (to < 0 || line <= to) && !done) {
      // A '%' line within a bounded range is the node's own.
      done = MarkerLine(text, i) || (to < 0 && text[i] == '%');
      if (!done) indented += ' ';
    }
    indented += text[i];
    lineStart = text[i] == '\n';
    if (lineStart) ++line;
  }
  return indented;
}

// Whether a line ends with a block scalar's header ("- |-", "k: >2").
bool EndsWithBlockHeader(const std::string& line) {
  std::size_t end = line.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return false;
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ' && line[start - 1] != '\t') --start;
  if (line[start] != '|' && line[start] != '>') return false;
  for (std::size_t i = start + 1; i <= end; ++i)
    if (line[i] != '+' && line[i] != '-' && (line[i] < '1' || line[i] > '9'))
      return false;
  return start == 0 || line[start - 1] == ' ' || line[start - 1] == '\t';
}

// Lines less indented than the node they continue (a block entry's
// content on the next line at the entry's own column, say, or a block
// scalar's text there): libfyaml reads them as part of that node.
// Recognised when, with the lines from the one we refused on, or from one
// after a block scalar's header before it, indented by one more space, we
// read what libfyaml reads of the text as it is.
bool UnderIndentedLines(const std::string& text, const Outcome& ours,
                        const Outcome& theirs) {
  if (ours.accepted || !theirs.accepted || ours.errorLine < 0) return false;
  std::vector<YAML::Mark::value_type> froms = {ours.errorLine};
  {
    YAML::Mark::value_type line = 0;
    for (std::size_t i = 0; i < text.size() && line < ours.errorLine; ++line) {
      std::size_t end = text.find('\n', i);
      end = end == std::string::npos ? text.size() : end;
      if (EndsWithBlockHeader(text.substr(i, end - i))) froms.push_back(line + 1);
      i = end + 1;
    }
  }
  for (const YAML::Mark::value_type from : froms) {
    const std::string indented = IndentedFrom(text, from);
    const Outcome again = ReadOurs(indented);
    if (again.accepted && again.events == theirs.events) return true;
    if (again.accepted) {
      if (Agree(indented, again, theirs)) return true;
      continue;
    }
    // The indented text may show another of libfyaml's leniencies.
    if (again.errorPos > ours.errorPos && Agree(indented, again, theirs))
      return true;
  }
  // Or only the lines up to the end of the node, a flow collection, say.
  for (YAML::Mark::value_type to = ours.errorLine; to < ours.errorLine + 8; ++to) {
    const std::string indented = IndentedFrom(text, ours.errorLine, to);
    if (indented == text) break;
    const Outcome again = ReadOurs(indented);
    if (again.accepted && again.events == theirs.events) return true;
    // As above: the indented text may show another leniency, past where
    // we refused.
    if ((again.accepted || again.errorPos > ours.errorPos) &&
        Agree(indented, again, theirs))
      return true;
  }
  return false;
}

bool Refused(const Outcome& ours, const Outcome& theirs, const char* error) {
  return !ours.accepted && theirs.accepted &&
         ours.error.find(error) != std::string::npos;
}

// An alias to no anchor: libfyaml's events leave aliases unresolved.
bool UnknownAlias(const std::string&, const Outcome& ours,
                  const Outcome& theirs) {
  return Refused(ours, theirs, "the referenced anchor is not defined") &&
         std::find(theirs.events.begin(), theirs.events.end(), "=ALI *?") !=
             theirs.events.end();
}

// The tags of a list of events, as written between < and >.
std::vector<std::string> Tags(const std::vector<std::string>& events) {
  std::vector<std::string> tags;
  for (const std::string& event : events) {
    const std::size_t open = event.find(" <");
    if (open == std::string::npos) continue;
    const std::size_t close = event.find("> ", open);
    tags.push_back(event.substr(open + 2, (close == std::string::npos
                                               ? event.size() - 1
                                               : close) - open - 2));
  }
  return tags;
}

// A flow indicator right after a tag ("!a,b", "![x]"), a '!' inside a
// tag's suffix ("!!a!b"), or a '%' that starts no escape ("!a%zz"):
// libfyaml takes it into the tag, or ends the tag there, where a tag ends
// at a flow indicator and must be followed by a blank, a suffix holds no
// '!', and a '%' must start two hexadecimal digits.
bool FlowIndicatorAfterTag(const std::string& text, const Outcome& ours,
                           const Outcome& theirs) {
  if (!Refused(ours, theirs, "while scanning tag") || ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const char c = text[static_cast<std::size_t>(ours.errorPos)];
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}' || c == '!' ||
         c == '%';
}

// A flow indicator right after an anchor ("&a[x]"): an anchor name ends at
// it, and the node after it must be separated by a blank; libfyaml lets
// the node start there.
bool FlowIndicatorAfterAnchor(const std::string& text, const Outcome& ours,
                              const Outcome& theirs) {
  if (!Refused(ours, theirs, "while scanning anchor") || ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const char c = text[static_cast<std::size_t>(ours.errorPos)];
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// The text with a space between each tag and the flow indicator right
// after it ("[!]" becomes "[! ]", "[!a,b]" becomes "[!a ,b]").
std::string SpacedLoneTags(const std::string& text) {
  std::string out;
  bool inTag = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '!' && !inTag &&
        (i == 0 || std::string(" \t\n\r[{,").find(text[i - 1]) != std::string::npos) &&
        (i + 1 >= text.size() || text[i + 1] != '<'))
      inTag = true;
    else if (std::string(" \t\n\r").find(c) != std::string::npos)
      inTag = false;
    out += c;
    if (inTag && i + 1 < text.size() &&
        std::string(",[]{}").find(text[i + 1]) != std::string::npos) {
      out += ' ';
      inTag = false;
    }
  }
  return out;
}

// A tag right before a flow indicator ("[!]: b", "{!}", "[!a,b]"): the tag
// of an empty node, as a tag ends there, which libfyaml runs on into.
// libfyaml must read the text with a space after each such '!' as we read
// the text itself, and we must read the same from both.
bool LoneTagBeforeFlowIndicator(const std::string& text, const Outcome& ours,
                                const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = SpacedLoneTags(text);
  if (repaired == text) return false;
  return RepairAgrees(repaired, ours);
}

// The text with every line break written as a line feed.
std::string LineFeedsOnly(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

// Line breaks other than a line feed: YAML reads CR LF and a lone CR as
// one line break each, which libfyaml does not always (a lone CR it takes
// for a blank at times, and CR LF in quoted scalars for two breaks).
// Recognised when we read the text with line feeds only just as we read
// it, and libfyaml reads that text as we do.
bool OtherLineBreaks(const std::string& text, const Outcome& ours,
                     const Outcome&) {
  if (text.find('\r') == std::string::npos) return false;
  const std::string repaired = LineFeedsOnly(text);
  const Outcome oursAgain = ReadOurs(repaired);
  if (oursAgain.accepted != ours.accepted || oursAgain.events != ours.events ||
      oursAgain.error != ours.error)
    return false;
  // libfyaml's other leniencies may show in that text as well.
  return Agree(repaired, oursAgain, ReadFyaml(repaired, 0));
}

// The text without the byte order marks that begin a line, or without
// the one of them numbered `only` (from 0).
std::string LineStartMarksRemoved(const std::string& text, int only = -1) {
  std::string out;
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text[i - 1] == '\n' || text[i - 1] == '\r') &&
        text.compare(i, 3, "\xEF\xBB\xBF") == 0 &&
        (only < 0 || seen++ == only)) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A byte order mark at the start of a line between documents or before a
// document marker ("a\n...\n<BOM>b", "- a\n<BOM>--- b"): it opens the
// next document and holds nothing, as one at the start of the stream;
// libfyaml reads it as content, or refuses it. Recognised when we read the
// text without those marks just as we read it, and libfyaml reads that
// text as we do.
bool LaterByteOrderMark(const std::string& text, const Outcome& ours,
                        const Outcome&) {
  if (text.find("\xEF\xBB\xBF") == std::string::npos) return false;
  const std::string repaired = LineStartMarksRemoved(text);
  if (repaired == text) return false;
  if (RepairAgrees(repaired, ours)) return true;
  // A mark may also begin a line inside a quoted scalar, where it is
  // text: then the marks are removed one at a time.
  for (int only = 0; only < 8; ++only) {
    const std::string one = LineStartMarksRemoved(text, only);
    if (one == text) break;
    if (one != repaired && RepairAgrees(one, ours)) return true;
  }
  // A mark before blanks alone may end a block scalar, as the comment
  // line that takes its place does.
  std::string commented = text;
  for (std::size_t at = 0;
       (at = commented.find("\xEF\xBB\xBF", at)) != std::string::npos; ++at)
    if (at > 0 && (commented[at - 1] == '\n' || commented[at - 1] == '\r'))
      commented.replace(at, 3, "#");
  return RepairAgrees(commented, ours);
}

// The text with each escaped space ("\\ ") that blanks and a line break
// follow written as the escape \x20 of the same character.
std::string EscapedSpacesAsHex(const std::string& text) {
  std::string out;
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && backslashes % 2 == 1) {
      const std::size_t next = text.find_first_not_of(" \t", i + 1);
      if (next != std::string::npos && (text[next] == '\n' || text[next] == '\r')) {
        out += "x20";
        backslashes = 0;
        continue;
      }
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out;
}

// An escaped space at the end of a line of a double-quoted scalar ("a\\
// \nb"): libfyaml drops it, and at times reads bytes past the text in
// place of the folded line break. Recognised when libfyaml reads the text
// with those escapes written as \x20 as we read the text itself.
bool EscapedSpaceBeforeBreak(const std::string& text, const Outcome& ours,
                             const Outcome&) {
  if (text.find("\\ ") == std::string::npos) return false;
  const std::string repaired = EscapedSpacesAsHex(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// The text with a '?' line before each line that starts with a ':' and a
// blank, at that line's indentation, which makes its empty implicit key an
// explicit one.
std::string EmptyKeysExplicit(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  // The first character and column of each line with any, so far.
  std::vector<std::pair<char, std::size_t>> starts;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::size_t column = text.find_first_not_of(' ', i);
    // Not the value of an explicit key: the last line that starts at or
    // left of the ':' (a key's own lines may go on more indented) must
    // not start with that '?' at the ':''s column.
    bool explicitValue = false;
    for (std::size_t k = starts.size(); k-- > 0;)
      if (starts[k].second <= column - i) {
        explicitValue = starts[k].first == '?' && starts[k].second == column - i;
        break;
      }
    if (column < end && text[column] == ':' && !explicitValue &&
        (column + 1 == text.size() || text[column + 1] == ' ' ||
         text[column + 1] == '\n'))
      out += text.substr(i, column - i) + "?\n";
    out.append(text, i, end - i);
    if (column < end && text[column] != '\n')
      starts.emplace_back(text[column], column - i);
    i = end;
  }
  return out;
}

// A line that starts with a ':', an empty key, after a value over several
// lines ("a: 1\n  b\n:"): libfyaml refuses it. Recognised when libfyaml
// reads the text with those keys written explicitly ("?\n:") as we read
// the text itself.
bool EmptyKeyAfterLongValue(const std::string& text, const Outcome& ours,
                            const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = EmptyKeysExplicit(text);
  if (repaired == text) return false;
  if (RepairAgrees(repaired, ours)) return true;
  // An earlier document may hold lines that start with ':' as a block
  // scalar's text: then only the documents from a marker on are repaired.
  int markers = 0;
  for (std::size_t at = 0; (at = text.find("---", at)) != std::string::npos &&
                           markers < 8;
       at += 3) {
    if (at == 0 || (text[at - 1] != '\n' && text[at - 1] != '\r') ||
        !MarkerLine(text, at))
      continue;
    ++markers;
    const std::string later = text.substr(0, at) + EmptyKeysExplicit(text.substr(at));
    if (later != text && later != repaired && RepairAgrees(later, ours)) return true;
  }
  return false;
}

// The text with the header of each block scalar whose properties begin a
// line moved to a line of its own, at the properties' column.
std::string HeadersBelowProperties(const std::string& text, const Outcome& ours) {
  std::string out = text;
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    const std::size_t mark = ours.scalarStarts[k];
    if (mark >= out.size() || (out[mark] != '&' && out[mark] != '!')) continue;
    const std::size_t header = ScalarBody(out, mark);
    if (header >= out.size() || (out[header] != '|' && out[header] != '>') ||
        out.find_first_of("\r\n", mark) < header)
      continue;
    const std::size_t lineStart = mark == 0 ? 0 : out.find_last_of("\r\n", mark - 1) + 1;
    if (out.find_first_not_of(' ', lineStart) != mark) continue;
    out.insert(header, "\n" + std::string(mark - lineStart, ' '));
  }
  return out;
}

// A block scalar's header after properties that begin a line below its
// key or entry ("k:\n  !a |\n   x"): libfyaml refuses it, where it reads
// the header on a line of its own. Recognised when libfyaml reads the
// text with those headers on lines of their own as we read the text.
bool PropertiesLineBeforeHeader(const std::string& text, const Outcome& ours,
                                const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = HeadersBelowProperties(text, ours);
  return repaired != text && RepairAgrees(repaired, ours);
}

// The text with each flow indicator in the prefix of a %TAG directive
// written as its escape.
std::string TagPrefixFlowIndicatorsEscaped(const std::string& text,
                                           const char* escaped = ",[]{}") {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    end = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(i, end - i);
    if (line.compare(0, 5, "%TAG ") == 0 || line.compare(0, 5, "%TAG\t") == 0) {
      // The third field is the prefix.
      std::size_t at = line.find_first_not_of(" \t", 4);
      if (at != std::string::npos) at = line.find_first_of(" \t", at);
      if (at != std::string::npos) at = line.find_first_not_of(" \t", at);
      if (at != std::string::npos) {
        const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
        std::string prefix;
        for (std::size_t k = at; k < stop; ++k) {
          static const char hex[] = "0123456789ABCDEF";
          const char c = line[k];
          if (std::string(escaped).find(c) != std::string::npos) {
            prefix += '%';
            prefix += hex[(c >> 4) & 0xF];
            prefix += hex[c & 0xF];
          } else {
            prefix += c;
          }
        }
        line = line.substr(0, at) + prefix + line.substr(stop);
      }
    }
    out += line;
    out.append(text, end, std::min(text.size(), text.find_first_not_of("\r\n", end)) - end);
    i = std::min(text.size(), text.find_first_not_of("\r\n", end));
  }
  return out;
}

// A flow indicator in the prefix of a %TAG directive past its first
// character ("%TAG !e! a[b]", "%TAG ! c,"): URI characters, which libfyaml
// refuses there. Recognised when libfyaml reads the text with them
// escaped as we read the text itself.
bool FlowIndicatorInTagPrefix(const std::string& text, const Outcome& ours,
                        const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted || text.find("%TAG") == std::string::npos)
    return false;
  const std::string repaired = TagPrefixFlowIndicatorsEscaped(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

bool SameButDecodedTags(const std::vector<std::string>& ours,
                        const std::vector<std::string>& theirs);

// A '#' in a %TAG prefix ("%TAG !e! tag:e#x,2000:"), which is a URI
// character there, is refused by libfyaml. Recognised when libfyaml reads
// the text with those written as the escape %23 as we do, and we read that
// text as the text itself but for the escapes, which we keep as written.
bool HashInTagPrefix(const std::string& text, const Outcome& ours,
                     const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted || text.find("%TAG") == std::string::npos)
    return false;
  const std::string repaired = TagPrefixFlowIndicatorsEscaped(text, "#");
  if (repaired == text) return false;
  const Outcome oursAgain = ReadOurs(repaired);
  return oursAgain.accepted && SameButDecodedTags(oursAgain.events, ours.events) &&
         (Agree(repaired, oursAgain, ReadFyaml(repaired, 0)) ||
          RefereeSidesWithUsOn(repaired, oursAgain));
}

// The text with the lines of each block scalar whose header stands left
// of its first line of text ("k:\n    |\n   x") indented past the header.
std::string BlockTextPastHeader(const std::string& text, const Outcome& ours) {
  std::string out = text;
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    const std::size_t header = ScalarBody(out, ours.scalarStarts[k]);
    if (header >= out.size() || (out[header] != '|' && out[header] != '>'))
      continue;
    const std::size_t lineStart =
        header == 0 ? 0 : out.find_last_of("\n", header - 1) + 1;
    const std::size_t headerColumn = header - lineStart;
    std::size_t i = out.find('\n', header);
    if (i == std::string::npos) continue;
    ++i;
    // The column of the first line of text, past empty lines.
    std::size_t first = i;
    while (first < out.size()) {
      const std::size_t end = out.find('\n', first);
      const std::size_t column = out.find_first_not_of(' ', first);
      if (column == std::string::npos || column >= (end == std::string::npos ? out.size() : end))
        first = end == std::string::npos ? out.size() : end + 1;
      else
        break;
    }
    if (first >= out.size()) continue;
    const std::size_t textColumn = out.find_first_not_of(' ', first) - first;
    if (textColumn > headerColumn || textColumn == 0) continue;
    const std::string pad(headerColumn + 1 - textColumn, ' ');
    // Every line that is empty or indented at least as the first.
    while (i < out.size()) {
      const std::size_t end = std::min(out.find('\n', i), out.size());
      const std::size_t column = out.find_first_not_of(' ', i);
      const bool empty = column == std::string::npos || column >= end;
      if (!empty && column - i < textColumn) break;
      out.insert(i, pad);
      i = std::min(out.find('\n', i), out.size()) + 1;
    }
  }
  return out;
}

// A block scalar's text indented less than its header, which stands on a
// line below its key ("k:\n    |\n   x"): the text needs to be indented
// more than the collection around only, but libfyaml wants it past the
// header. Recognised when libfyaml reads the text with those lines
// indented past the header as we read the text itself.
bool BlockTextLeftOfHeader(const std::string& text, const Outcome& ours,
                           const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = BlockTextPastHeader(text, ours);
  return repaired != text && RepairAgrees(repaired, ours);
}

// A block scalar in a block collection whose next lines stand at that
// collection's column or left of it has no text: those lines go on with
// the collection ("k:\n- |\nv: x", where "v" is the map's next key).
// libfyaml takes such lines as the scalar's text. Recognised when libfyaml
// reads the text with each empty block scalar of ours written as "" as we
// read the text itself. libfyaml also refuses an empty block scalar after
// properties that a document marker ends ("--- &a >\n...\nb").
bool EmptyBlockScalarBeforeLines(const std::string& text, const Outcome& ours,
                                 const Outcome& theirs) {
  if (!ours.accepted && !theirs.accepted) return false;
  std::string repaired = text;
  // From the last scalar, so that the offsets before stay right.
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    const std::string& event = ours.events[ours.scalarEvents[k]];
    // Empty and not plain, or tagged, which events show with no style.
    if (ValueStart(event) != event.size() ||
        (event.back() != '"' && event.compare(event.size() - 2, 2, "> ") != 0))
      continue;
    const std::size_t header = ScalarBody(repaired, ours.scalarStarts[k]);
    if (header >= repaired.size() ||
        (repaired[header] != '|' && repaired[header] != '>'))
      continue;
    const std::size_t stop =
        std::min(repaired.find_first_of(" \t\r\n", header), repaired.size());
    if (ours.accepted && !theirs.accepted) {
      std::size_t next = repaired.find_first_of("\r\n", header);
      if (next == std::string::npos) continue;
      next += repaired.compare(next, 2, "\r\n") == 0 ? 2 : 1;
      if (repaired.compare(next, 3, "...") != 0 &&
          repaired.compare(next, 3, "---") != 0)
        continue;
    }
    repaired.replace(header, stop - header, "\"\"");
  }
  return repaired != text && RepairAgrees(repaired, ours);
}

// A comment glued to a block scalar's header ("|2-#"), which needs a blank
// before it: libfyaml and libyaml read it as a comment. Recognised when we
// refuse the text at that '#', and libfyaml reads the text with a space
// before it as we do, and what we read of the text before is what we read
// of that one.
bool CommentGluedToHeader(const std::string& text, const Outcome& ours,
                          const Outcome& theirs) {
  if (ours.accepted || !theirs.accepted || ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size() ||
      ours.error.find("unexpected character in block scalar") == std::string::npos)
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  if (text[at] != '#') return false;
  std::size_t header = at;
  while (header > 0 && std::string("0123456789+-").find(text[header - 1]) !=
                           std::string::npos)
    --header;
  if (header == 0 || (text[header - 1] != '|' && text[header - 1] != '>'))
    return false;
  const std::string repaired = text.substr(0, at) + " " + text.substr(at);
  const Outcome oursAgain = ReadOurs(repaired);
  if (oursAgain.events.size() < ours.events.size() ||
      !std::equal(ours.events.begin(), ours.events.end(), oursAgain.events.begin()))
    return false;
  return Agree(repaired, oursAgain, ReadFyaml(repaired, 0)) ||
         RefereeSidesWithUsOn(repaired, oursAgain);
}

// The text with the compact collection we refused at `at` moved to a line
// of its own, or an empty text where `at` is no such collection.
std::string CompactValueMoved(const std::string& text, std::size_t at) {
  if (at == 0 || at >= text.size()) return std::string();
  const std::size_t lineStart = text.find_last_of("\r\n", at - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  // The ':' and blanks right before, after blanks and block indicators
  // only (": - a", "- : a: b", an explicit key's ": : - a").
  std::size_t colon = at;
  while (colon > from && text[colon - 1] == ' ') --colon;
  if (colon == at || colon == from || text[--colon] != ':') return std::string();
  for (std::size_t i = from; i < colon; ++i)
    if (text[i] != ' ' &&
        !((text[i] == '-' || text[i] == '?' || text[i] == ':') && text[i + 1] == ' '))
      return std::string();
  return text.substr(0, colon + 1) + "\n" + std::string(colon - from + 2, ' ') +
         text.substr(at);
}

// A compact collection as the value of an empty implicit key (": - a",
// ": a: b", "- : - a"): only an explicit key's value may start a block collection on
// the line of its ':', but libfyaml reads it there. Recognised when we
// refused the text at that collection, and read the text with it moved to
// a line of its own, past the ':''s column, as libfyaml reads the text.
bool CompactValueOfEmptyKey(const std::string& text, const Outcome& ours,
                            const Outcome& theirs) {
  const auto refusedHere = [&theirs](const Outcome& outcome) {
    return Refused(outcome, theirs, "illegal block entry") ||
           Refused(outcome, theirs, "illegal map value");
  };
  if (!refusedHere(ours) || ours.errorPos <= 0) return false;
  // Each such value in turn, as the text may hold several.
  std::string repaired = text;
  Outcome again = ours;
  for (int k = 0; k < 16 && refusedHere(again); ++k) {
    const YAML::Mark::value_type before = again.errorPos;
    // One that is not such a value is left to the other leniencies.
    std::string moved = CompactValueMoved(repaired, static_cast<std::size_t>(before));
    if (moved.empty()) break;
    repaired = std::move(moved);
    again = ReadOurs(repaired);
    if (!again.accepted && again.errorPos <= before) return false;
  }
  // Refused further on, the repaired text may show another leniency.
  return (again.accepted || again.errorPos > ours.errorPos) &&
         (again.events == theirs.events || Agree(repaired, again, theirs));
}

// The text with "? " before each flow collection that begins an entry of a
// flow map ("{[a,\n b]: c}" becomes "{? [a,\n b]: c}"), which makes a key
// it is explicit, or with `join`, each such collection written on one line
// ("{[a, b]: c}"); quoted scalars are passed over.
std::string FlowKeysExplicit(const std::string& text, bool join = false) {
  std::string out;
  std::vector<char> flows;
  bool entryStart = false;
  std::size_t keyDepth = 0;  // of the key collection being joined, if any
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A quoted scalar, to its closing quote.
      std::size_t end = i + 1;
      for (; end < text.size(); ++end) {
        if (c == '"' && text[end] == '\\') {
          ++end;
          continue;
        }
        if (text[end] != c) continue;
        if (c == '\'' && end + 1 < text.size() && text[end + 1] == '\'') {
          ++end;
          continue;
        }
        break;
      }
      out.append(text, i, std::min(end + 1, text.size()) - i);
      i = std::min(end, text.size() - 1);
      entryStart = false;
      continue;
    }
    if ((c == '[' || c == '{') && entryStart && !flows.empty() &&
        flows.back() == '{') {
      if (!join)
        out += "? ";
      else if (keyDepth == 0)
        keyDepth = flows.size() + 1;
    }
    if (keyDepth != 0 && (c == '\n' || c == '\r')) {
      out += ' ';
      while (i + 1 < text.size() && std::string(" \t\r\n").find(text[i + 1]) !=
                                        std::string::npos)
        ++i;
      continue;
    }
    out += c;
    if (c == '[' || c == '{') {
      flows.push_back(c);
      entryStart = c == '{';
    } else if (c == ']' || c == '}') {
      if (!flows.empty()) flows.pop_back();
      if (flows.size() + 1 == keyDepth) keyDepth = 0;
      entryStart = false;
    } else if (c == ',') {
      entryStart = true;
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      entryStart = false;
    }
  }
  return out;
}

// A flow collection as a flow map's key over several lines ("{[a,\n b]:
// c}"): a JSON-like key may span lines, but libfyaml refuses it. Recognised
// when libfyaml reads the text with those keys explicit as we read the
// text itself.
bool LongCollectionKeyInFlowMap(const std::string& text, const Outcome& ours,
                                const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted || text.find('{') == std::string::npos)
    return false;
  const std::string repaired = FlowKeysExplicit(text);
  if (repaired != text && RepairAgrees(repaired, ours)) return true;
  // libfyaml refuses some such keys made explicit too ("{{:\n}: x}").
  const std::string joined = FlowKeysExplicit(text, true);
  return joined != text && RepairAgrees(joined, ours);
}

// The text with the name of each directive other than YAML and TAG written
// as FOO.
std::string ReservedDirectivesRenamed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && (i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r') &&
        text.compare(i, 5, "%TAG ") != 0 && text.compare(i, 5, "%TAG\t") != 0) {
      const std::size_t end = std::min(text.find_first_of(" \t\r\n", i), text.size());
      if (end > i + 1) {
        out += "%FOO";
        i = end - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A reserved directive whose name holds other than letters and digits
// ("%TA! b"): any characters but blanks may name one, and it is ignored;
// libfyaml refuses it. Recognised when libfyaml reads the text with those
// directives named FOO as we read the text itself.
bool ReservedDirectiveName(const std::string& text, const Outcome& ours,
                           const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted || text.find('%') == std::string::npos)
    return false;
  const std::string repaired = ReservedDirectivesRenamed(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// The text without its lines of a comment alone.
std::string CommentLinesRemoved(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::size_t first = text.find_first_not_of(" \t", i);
    if (first >= end || text[first] != '#') out.append(text, i, end - i);
    i = end;
  }
  return out;
}

// Lines of a comment alone where libfyaml refuses them, after a block
// scalar with an indentation indicator at the top level ("|2\n#") among
// others. Recognised when we read the text without those lines just as we
// read it, so they held no content, and libfyaml reads that text as we do.
bool CommentLines(const std::string& text, const Outcome& ours,
                  const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted || text.find('#') == std::string::npos)
    return false;
  const std::string repaired = CommentLinesRemoved(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// A line that starts with '%' inside a flow collection ("{\n%\na: b}"):
// no directive, as directives stand between documents, and no plain
// scalar, as '%' is an indicator; libfyaml skips the line. Recognised when
// we refused the text at that '%', and read the text without that line as
// libfyaml reads the text itself.
bool DirectiveLineInFlow(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  if ((!Refused(ours, theirs, "end of map flow not found") &&
       !Refused(ours, theirs, "end of sequence flow not found")) ||
      ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  if (text[at] != '%' || (text[at - 1] != '\n' && text[at - 1] != '\r'))
    return false;
  std::size_t end = text.find_first_of("\r\n", at);
  end = end == std::string::npos ? text.size() : end + 1;
  if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
  const std::string repaired = text.substr(0, at) + text.substr(end);
  const Outcome again = ReadOurs(repaired);
  return again.accepted ? again.events == theirs.events ||
                              Agree(repaired, again, theirs)
                        : Agree(repaired, again, theirs);
}

// A plain scalar that starts with ':' after a '?' or properties in flow
// context ("{? :x}", "{&a :x}", "[&a :x]"): a ':' that a plain character
// follows is no value indicator there, so ":x" is the node; libfyaml reads
// an empty key (with those properties) and the value "x", in a sequence
// a map of that pair. Recognised when the events differ only so.
bool ColonStartsFlowScalar(const std::string&, const Outcome& ours,
                           const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted) return false;
  bool differs = false;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ours.events.size() && j < theirs.events.size()) {
    const std::string& a = ours.events[i];
    if (a == theirs.events[j]) {
      ++i;
      ++j;
      continue;
    }
    // Ours: "=VAL<props> ::x", or "=VAL<props> <tag> :x" when tagged, as a
    // tagged scalar carries no style; theirs: the empty node with those
    // properties, a null or, when tagged, an empty non-plain scalar.
    if (a.compare(0, 4, "=VAL") != 0) return false;
    const std::size_t start = ValueStart(a);
    const bool tagged = a.find(" <") != std::string::npos &&
                        a.find(" <") < start;
    if (start >= a.size() || a[start] != ':') return false;
    if (!tagged && a.compare(start - 2, 2, " :") != 0) return false;
    const std::string props = a.substr(4, start - (tagged ? 1 : 2) - 4);
    const std::string empty = tagged ? "=VAL" + props + " " : "=NULL" + props;
    const std::string value = "=VAL :" + a.substr(start + 1);
    const auto at = [&](std::size_t k) {
      return k < theirs.events.size() ? theirs.events[k] : std::string();
    };
    if (at(j) == empty && at(j + 1) == value && i + 1 < ours.events.size() &&
        ours.events[i + 1] == "=NULL") {
      i += 2;
      j += 2;
    } else if (at(j) == "+MAP" && at(j + 1) == empty && at(j + 2) == value &&
               at(j + 3) == "-MAP") {
      i += 1;
      j += 4;
    } else {
      return false;
    }
    differs = true;
  }
  return differs && i == ours.events.size() && j == theirs.events.size();
}

// The text with each plain scalar we read that starts with ':' written
// double-quoted, unless a quoted scalar or a flow
// collection stands right before it, where a glued ':' is a value
// indicator; and our events with those scalars so.
std::string ColonScalarsQuoted(const std::string& text, const Outcome& ours,
                               std::vector<std::string>& expected) {
  expected = ours.events;
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k < ours.scalarStarts.size(); ++k) {
    std::string& event = expected[ours.scalarEvents[k]];
    const std::size_t from = ValueStart(event);
    if (from >= event.size() || event[from] != ':') continue;
    const std::size_t mark = ours.scalarStarts[k];
    const std::size_t body = ScalarBody(text, mark);
    if (body < copied || body >= text.size() || text[body] != ':') continue;
    std::size_t before = mark;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
      --before;
    if (before > 0 && std::string("\"']}").find(text[before - 1]) != std::string::npos)
      continue;
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", body), text.size());
    const std::string value = event.substr(from);
    std::size_t length = 0;
    for (std::size_t n = 1; body + n <= lineEnd && length == 0; ++n)
      if (Shown(text.substr(body, n)) == value) length = n;
    // Or over several lines, up to where a plain scalar in flow ends;
    // double quotes fold its lines the same way. Reading the repaired
    // text tells whether that was its end.
    if (length == 0) {
      std::size_t end = body + 1;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (std::string(",[]{}").find(c) != std::string::npos) break;
        if (c == ':' && (end + 1 == text.size() ||
                         std::string(" \t\r\n,[]{}").find(text[end + 1]) !=
                             std::string::npos))
          break;
        if (c == '#' && (text[end - 1] == ' ' || text[end - 1] == '\t')) break;
      }
      while (end > body && std::string(" \t\r\n").find(text[end - 1]) !=
                               std::string::npos)
        --end;
      length = end - body;
    }
    out.append(text, copied, body - copied);
    out += '"';
    for (std::size_t i = body; i < body + length; ++i) {
      if (text[i] == '\\' || text[i] == '"') out += '\\';
      out += text[i];
    }
    out += '"';
    copied = body + length;
    // A tagged scalar carries no style in the events.
    if (from >= 1 && event[from - 1] == ':' && from >= 2 && event[from - 2] == ' ')
      event[from - 1] = '"';
  }
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

// The same, where libfyaml refuses the text or reads on: libfyaml must
// read the text with those scalars double-quoted as we read that text,
// and we must read it as the text itself but for their style.
std::string ErrorReason(const std::string& error);

bool ColonStartsFlowScalarQuoted(const std::string& text, const Outcome& ours,
                                 const Outcome&) {
  std::vector<std::string> expected;
  const std::string repaired = ColonScalarsQuoted(text, ours, expected);
  if (repaired == text) return false;
  const Outcome oursAgain = ReadOurs(repaired);
  // A text we refuse, we must refuse so quoted on the same line, for the
  // same reason.
  if (!ours.accepted &&
      (oursAgain.accepted || oursAgain.errorLine != ours.errorLine ||
       ErrorReason(oursAgain.error) != ErrorReason(ours.error)))
    return false;
  return oursAgain.accepted == ours.accepted && oursAgain.events == expected &&
         (Agree(repaired, oursAgain, ReadFyaml(repaired, 0)) ||
          RefereeSidesWithUsOn(repaired, oursAgain));
}

// A plain implicit key over several lines in a pair of a flow sequence
// ("[a\n b: c]"): a key there must stand on one line, or be explicit;
// libfyaml reads it. Recognised when we refused the text at the ':' and
// read the text with that key made explicit ("[? a\n b: c]") as libfyaml
// reads the text itself.
bool LongKeyInFlowPair(const std::string& text, const Outcome& ours,
                       const Outcome& theirs) {
  if (!Refused(ours, theirs, "end of sequence flow not found") ||
      ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size() ||
      text[static_cast<std::size_t>(ours.errorPos)] != ':')
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  const std::size_t from = text.find_last_of("[,", at);
  if (from == std::string::npos ||
      text.find_first_of("\r\n", from) > at)
    return false;
  const std::string repaired =
      text.substr(0, from + 1) + " ? " + text.substr(from + 1);
  const Outcome again = ReadOurs(repaired);
  // Refused further on, the repaired text may show another leniency.
  return (again.accepted || again.errorPos > ours.errorPos) &&
         (again.events == theirs.events || Agree(repaired, again, theirs));
}

// The text with each escaped backslash (two backslashes) that an escaped
// line break (a backslash at the end of the line), or blanks and a line
// break, follow written as the escape \x5C of the same character.
std::string BackslashesBeforeBreaksAsHex(const std::string& text) {
  std::string out;
  std::size_t run = 0;  // backslashes in a row so far
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      if ((c == '\n' || c == '\r') && run >= 3 && run % 2 == 1) {
        // Each pair before the last backslash is an escaped backslash.
        out.erase(out.size() - run);
        for (std::size_t k = 0; k + 1 < run; k += 2) out += "\\x5C";
        out += '\\';
      }
      // And escaped backslashes that blanks and a line break follow.
      const std::size_t next = text.find_first_not_of(" \t", i);
      if ((c == ' ' || c == '\t') && run >= 2 && run % 2 == 0 &&
          next != std::string::npos && (text[next] == '\n' || text[next] == '\r')) {
        out.erase(out.size() - run);
        for (std::size_t k = 0; k < run; k += 2) out += "\\x5C";
      }
      run = 0;
      out += c;
      continue;
    }
    ++run;
    out += c;
  }
  return out;
}

// An escaped backslash right before an escaped line break in a
// double-quoted scalar (three backslashes ending a line): libfyaml takes
// the break for a folded one, and loses text at the end. Recognised when
// libfyaml reads the text with those backslashes written as \x5C as we
// read the text itself.
bool EscapedBackslashBeforeBreak(const std::string& text, const Outcome& ours,
                                 const Outcome&) {
  if (text.find("\\\\") == std::string::npos) return false;
  const std::string repaired = BackslashesBeforeBreaksAsHex(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// The text with a space after each ':' that a flow indicator follows.
std::string SpacedValueIndicators(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ':' && i + 1 < text.size() &&
        (text[i + 1] == ',' || text[i + 1] == ']' || text[i + 1] == '}'))
      out += ' ';
  }
  return out;
}

// A value indicator right before ',' or '}' after a flow map key over
// several lines ("{a\n b:}"): libfyaml refuses it there, where it reads
// the same with a blank after the ':'. Recognised when libfyaml reads the
// text with a space after each such ':' as we read the text itself.
bool GluedValueIndicatorAfterLongKey(const std::string& text,
                                     const Outcome& ours,
                                     const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = SpacedValueIndicators(text);
  return repaired != text && RepairAgrees(repaired, ours);
}

// The text with each single-quoted scalar we read written double-quoted,
// which holds the same text: '' becomes ', and a backslash or double
// quote is escaped. Line folding is the same in both styles.
std::string DoubleQuoted(const std::string& text,
                         const std::vector<std::size_t>& starts) {
  std::string out;
  std::size_t copied = 0;
  for (const std::size_t mark : starts) {
    const std::size_t start = ScalarBody(text, mark);
    if (start < copied || start >= text.size() || text[start] != '\'') continue;
    out.append(text, copied, start - copied);
    out += '"';
    std::size_t i = start + 1;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          out += '\'';
          ++i;
          continue;
        }
        break;
      }
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    if (i >= text.size()) return text;
    out += '"';
    copied = i + 1;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// Doubled quotes in a row in a single-quoted scalar ("'''''a'"): libfyaml
// loses text after them. libfyaml must read the text with those scalars
// double-quoted as we read the text itself.
bool SingleQuotedRun(const std::string& text, const Outcome& ours,
                     const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted ||
      text.find("''''") == std::string::npos)
    return false;
  const std::string repaired = DoubleQuoted(text, ours.scalarStarts);
  if (repaired == text) return false;
  return RepairAgrees(repaired, ours);
}

// Whether an anchor, alias or tag may start at i: at the start of the
// text, or after a blank, a line break or a flow indicator that opens or
// separates.
bool PropertyStart(const std::string& text, std::size_t i) {
  return i == 0 || std::string(" \t\n\r[{,").find(text[i - 1]) != std::string::npos;
}

// The text with U+0085 in anchor and alias names written as 'N'. Names
// are compared by their order of definition, so this renames only.
std::string NextLineInNamesReplaced(const std::string& text,
                                    bool firstOnly = false) {
  std::string out;
  bool inName = false;
  bool replaced = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' ||
        c == '[' || c == ']' || c == '{' || c == '}')
      inName = false;
    else if ((c == '&' || c == '*') && PropertyStart(text, i))
      inName = !(firstOnly && replaced);
    if (inName && c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\x85') {
      replaced = true;
      out += 'N';
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// U+0085 (next line) in an anchor name: no line break in YAML 1.2 but a
// character names may hold; libfyaml refuses it there.
bool NextLineInName(const std::string& text, const Outcome& ours,
                    const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  // In every name, or in the first only: a later "&" may be a plain
  // scalar's text.
  const std::string repaired = NextLineInNamesReplaced(text);
  if (repaired == text) return false;
  if (RepairAgrees(repaired, ours)) return true;
  const std::string first = NextLineInNamesReplaced(text, true);
  return first != repaired && RepairAgrees(first, ours);
}

// The text with each anchor and alias name written as letters and digits
// ("&a:" becomes "&n1"), the same name the same way. Names are compared by
// their order of definition, so this renames only.
// The text with the names of anchors and their aliases written as words;
// with `only`, of the anchor of that '&' alone (from 0), as a name may
// also stand in a plain scalar's text ("&a x &a").
std::string NamesAsWords(const std::string& text, int only = -1) {
  const auto nameEnd = [&text](std::size_t i) {
    std::size_t end = i + 1;
    while (end < text.size() &&
           std::string(" \t\r\n,[]{}").find(text[end]) == std::string::npos)
      ++end;
    return end;
  };
  // The names anchors define; a '*' before another name is text, as in a
  // plain scalar ("a *b"), or an alias we refuse either way.
  std::map<std::string, std::string> names;
  std::set<std::size_t> renamed;  // the '&'s to rename
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || !PropertyStart(text, i)) continue;
    const std::size_t end = nameEnd(i);
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name.empty() || (only >= 0 && seen++ != only)) continue;
    renamed.insert(i);
    if (names.find(name) == names.end())
      names.emplace(name, "n" + std::to_string(names.size() + 1));
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if ((c != '&' && c != '*') || !PropertyStart(text, i) ||
        (c == '&' && renamed.count(i) == 0)) {
      out += text[i++];
      continue;
    }
    const std::size_t end = nameEnd(i);
    const auto it = names.find(text.substr(i + 1, end - i - 1));
    if (it == names.end()) {
      out += text[i++];
      continue;
    }
    out += c + it->second;
    i = end;
  }
  return out;
}

// Anchor names other than letters and digits, which libyaml, the referee,
// refuses, though any characters but blanks and flow indicators may name
// an anchor. The referee, or libfyaml, which refuses some of them too
// (those with U+00A0), must read the text with the names renamed as we
// read the text itself.
bool NamesTheRefereeRefuses(const std::string& text, const Outcome& ours,
                            const Outcome&) {
  const std::string all = NamesAsWords(text);
  if (all == text) return false;
  for (int only = -1; only < 8; ++only) {
    const std::string renamed = only < 0 ? all : NamesAsWords(text, only);
    if (renamed == text) break;
    if (only >= 0 && renamed == all) continue;
    const Outcome oursAgain = ReadOurs(renamed);
    if (oursAgain.accepted != ours.accepted || oursAgain.events != ours.events)
      continue;
    if (!ours.accepted && oursAgain.errorLine != ours.errorLine) continue;
    if (RefereeSidesWithUsOn(renamed, oursAgain) ||
        Agree(renamed, oursAgain, ReadFyaml(renamed, 0)))
      return true;
  }
  return false;
}

// The text with each line that holds a directive other than YAML and TAG
// made a comment: such directives are ignored, so the text means the same.
std::string ReservedDirectivesCommented(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", i), text.size());
    const std::size_t name = std::min(text.find_first_of(" \t", i), end);
    const std::string first = text.substr(i, name - i);
    if (first.compare(0, 1, "%") == 0 && first != "%TAG" && first != "%YAML")
      out += '#';
    else
      out.append(text, i, end - i);
    const std::size_t next = std::min(text.find_first_not_of("\r\n", end), text.size());
    out.append(text, end, next - end);
    i = next;
  }
  return out;
}

// libyaml refuses directives other than YAML and TAG, and a '%' alone, which
// we read as a directive of no name; such directives are ignored. So the
// referee is also asked on the text with their lines made comments, where
// we must read just as in the text itself.
bool ReservedDirectivesTheRefereeRefuses(const std::string& text,
                                         const Outcome& ours, const Outcome&) {
  if (text.find('%') == std::string::npos) return false;
  const std::string repaired = ReservedDirectivesCommented(text);
  if (repaired == text) return false;
  const Outcome oursAgain = ReadOurs(repaired);
  if (oursAgain.accepted != ours.accepted || oursAgain.events != ours.events)
    return false;
  if (!ours.accepted && oursAgain.errorLine != ours.errorLine) return false;
  return RefereeSidesWithUsOn(repaired, oursAgain);
}

// Whether a line ends with a '?' alone or with a ':' and, maybe, an
// anchor or tag, and a comment: a line after which a block sequence may stand at the
// line's own column, as the key's content or the value.
bool EndsWithKeyIndicator(const std::string& line) {
  // A comment at the end of the line is no part of it.
  std::size_t comment = line.find('#');
  while (comment != std::string::npos && comment > 0 &&
         line[comment - 1] != ' ' && line[comment - 1] != '\t')
    comment = line.find('#', comment + 1);
  if (comment == 0) return false;
  std::size_t end = line.find_last_not_of(
      " \t\n", comment == std::string::npos ? comment : comment - 1);
  if (end == std::string::npos) return false;
  // Properties at the end of the line, if any; a ':' right before them
  // is the indicator, even where what comes before it looks like a
  // property too (". &: &a", whose key is ". &").
  for (;;) {
    std::size_t start = line.find_last_of(" \t", end);
    if (start == std::string::npos) break;
    const char first = line[start + 1];
    if (first != '&' && first != '!') break;
    end = line.find_last_not_of(" \t", start);
    if (end == std::string::npos) return false;
    if (line[end] == ':') break;
  }
  const char c = line[end];
  if (c == '?') return line.find_first_not_of(' ') == end;
  return c == ':';
}

// The text with the lines after a '?' that stands alone on its line, or
// a line ending in ':' and maybe properties, indented by one space, while
// they are block entries at that line's column or more indented.
std::string ExplicitKeyEntriesIndented(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  // The columns of the keys whose entries are being indented, outermost
  // first: a line goes one column right for each, so that a key inside
  // the entries of another keeps its entries right of it.
  std::vector<std::size_t> keyColumns;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(i, end - i);
    const std::size_t column = line.find_first_not_of(' ');
    // A line of a comment alone is as a blank line here.
    const bool blank = column == std::string::npos || line[column] == '\n' ||
                       line[column] == '#';
    const bool entry =
        !blank && line[column] == '-' &&
        (column + 1 == line.size() || line[column + 1] == ' ' ||
         line[column + 1] == '\n' || line[column + 1] == '\t');
    while (!blank && !keyColumns.empty() &&
           !(column > keyColumns.back() || (column == keyColumns.back() && entry)))
      keyColumns.pop_back();
    out.append(keyColumns.size(), ' ');
    out += line;
    if (!blank && EndsWithKeyIndicator(line)) {
      // The key's own column, past the indicators of entries it is in
      // ("- k:", "- :").
      std::size_t key = column;
      while (key + 1 < line.size() && (line[key] == '-' || line[key] == '?') &&
             line[key + 1] == ' ') {
        const std::size_t next = line.find_first_not_of(' ', key + 1);
        if (next == std::string::npos || line[next] == '\n' || line[next] == '\r')
          break;
        key = next;
      }
      if (keyColumns.empty() || keyColumns.back() < key) keyColumns.push_back(key);
    }
    i = end;
  }
  return out;
}

// A block sequence at the column of its explicit key ("?\n- a"), or of
// its key after properties ("a: &x\n- b"), or of a key whose ':' a
// comment follows when an entry is empty ("k: # c\n-"): the key's content
// or the value, as a sequence may stand at its key's column; libfyaml
// refuses it.
// libfyaml must read the text with the entries indented as we read it.
bool ExplicitKeySequence(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = ExplicitKeyEntriesIndented(text);
  if (repaired == text) return false;
  return RepairAgrees(repaired, ours);
}

// An anchor or tag at or left of the column of the block collection that
// holds its node ("k:\n!x a"): libfyaml reads the node there.
bool PropertiesNotIndented(const std::string& text, const Outcome& ours,
                           const Outcome& theirs) {
  if (!Refused(ours, theirs,
               "an anchor or tag must be indented more than the collection") ||
      ours.errorPos < 0 || static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const char c = text[static_cast<std::size_t>(ours.errorPos)];
  return c == '&' || c == '!';
}

// A block map started on the line of another key's ':' ("k: : v",
// "? a: : b") or of a document start marker ("--- a: b"): a block
// collection starts on a line of its own, or after '-', '?' or ':' only as
// a compact map of a sequence entry; libfyaml starts one there.
bool MapValueOnKeyLine(const std::string& text, const Outcome& ours,
                       const Outcome& theirs) {
  if (!Refused(ours, theirs, "illegal map value") || ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size() ||
      text[static_cast<std::size_t>(ours.errorPos)] != ':')
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  const std::size_t lineStart = text.find_last_of("\r\n", at - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  // On the line of a document start marker ("--- a: b"), too.
  if (text.compare(from, 3, "---") == 0 && from + 3 < at &&
      (text[from + 3] == ' ' || text[from + 3] == '\t'))
    return true;
  for (std::size_t i = from; i + 1 < at; ++i)
    if (text[i] == ':' && (text[i + 1] == ' ' || text[i + 1] == '\t'))
      return true;
  return false;
}

// A tab among the blanks after a block indicator before a compact map
// ("-\ta: 1", "? \tb: c"): the indentation of a compact map is spaces
// only (suite cases Y79Y/008 and Y79Y/009 are errors), but libfyaml starts
// the map there.
bool TabBeforeCompactMap(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  if (!Refused(ours, theirs, "illegal map value") || ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  const std::size_t lineStart = text.find_last_of("\r\n", at - 1);
  std::size_t i = lineStart == std::string::npos ? 0 : lineStart + 1;
  while (i < at && text[i] == ' ') ++i;
  bool tab = false;
  while (i + 1 < at && (text[i] == '-' || text[i] == '?' || text[i] == ':') &&
         (text[i + 1] == ' ' || text[i + 1] == '\t')) {
    ++i;
    while (i < at && (text[i] == ' ' || text[i] == '\t')) tab |= text[i++] == '\t';
  }
  return tab;
}

// A character YAML text may not hold where it stands: a C0 control other
// than tab, line feed and carriage return anywhere, or DEL, a C1 control,
// a byte order mark after the start, U+FFFE or U+FFFF outside quotes.
// libfyaml reads them as content. Recognised when we refused the text at
// such a character, with the position of that character.
bool RestrictedCharacter(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  if (ours.accepted || ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const bool control =
      ours.error.find("a control character cannot stand in YAML text") !=
      std::string::npos;
  const bool quotedOnly =
      ours.error.find("this character may stand only inside a quoted scalar") !=
      std::string::npos;
  if (!control && !quotedOnly) return false;
  (void)theirs;
  const auto b = static_cast<unsigned char>(text[static_cast<std::size_t>(ours.errorPos)]);
  if (control) return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
  return b == 0x7F || b == 0xC2 || b == 0xEF;
}

// A '?' right before ',', ']' or '}' in flow context ("[1, ?]"): neither a
// key indicator, which a blank must follow, nor the start of a plain
// scalar; libfyaml reads an empty key there.
bool BareQuestionMarkInFlow(const std::string& text, const Outcome& ours,
                            const Outcome& theirs) {
  if (!Refused(ours, theirs, "unknown token") || ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) + 1 >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  return text[at] == '?' && std::string(",]}").find(text[at + 1]) != std::string::npos;
}

// A block entry or explicit key after a tab on its line ("\t\t?", ":\t-"):
// a tab cannot indent a block collection (suite cases Y79Y/004 to /007 are
// errors); libfyaml starts one there.
bool TabBeforeBlockIndicator(const std::string& text, const Outcome& ours,
                             const Outcome& theirs) {
  if ((!Refused(ours, theirs, "illegal block entry") &&
       !Refused(ours, theirs, "illegal map key")) ||
      ours.errorPos < 0 || static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  if (text[at] != '-' && text[at] != '?') return false;
  const std::size_t lineStart = at == 0 ? std::string::npos : text.find_last_of("\r\n", at - 1);
  bool tab = false;
  for (std::size_t i = lineStart == std::string::npos ? 0 : lineStart + 1; i < at; ++i) {
    const char c = text[i];
    if (c == '\t') tab = true;
    else if (c != ' ' && c != '-' && c != '?' && c != ':') return false;
  }
  return tab;
}

// A folded scalar's text with each run of two or more line feeds between
// a line of text that is not more indented and a more indented line (one
// starting with a tab or a single space, and not of blanks alone) one line
// feed shorter.
std::string OneLineFeedLessBeforeIndented(const std::string& event) {
  std::string out;
  // Whether the line before the run starts with a blank.
  // Events show a tab as \x09.
  const auto blankAt = [&event](std::size_t i) {
    return i < event.size() &&
           (event[i] == ' ' || event.compare(i, 4, "\\x09") == 0);
  };
  bool lineIndented = blankAt(ValueStart(event));
  for (std::size_t i = 0; i < event.size();) {
    if (event[i] != '\n') {
      out += event[i++];
      continue;
    }
    std::size_t end = i;
    while (end < event.size() && event[end] == '\n') ++end;
    std::size_t keep = end - i;
    const bool nextIndented = blankAt(end);
    // libfyaml keeps them all before a line of blanks alone.
    std::size_t lineEnd = event.find('\n', end);
    if (lineEnd == std::string::npos) lineEnd = event.size();
    bool text = false;
    for (std::size_t k = end; k < lineEnd; ++k)
      if (blankAt(k))
        k += event[k] == ' ' ? 0 : 3;
      else
        text = true;
    // And only where the line starts with a tab, or one space, and no
    // other blank follows ("\t [" keeps them all).
    const std::size_t first = event.compare(end, 4, "\\x09") == 0 ? 4 : 1;
    const bool oneBlank = (first == 4 || event[end] == ' ') &&
                          !blankAt(end + first);
    // Not the leading empty lines, which no line of text comes before.
    const bool leading = i == ValueStart(event);
    if (keep >= 2 && nextIndented && oneBlank && text && !lineIndented && !leading)
      --keep;
    lineIndented = nextIndented;
    out.append(keep, '\n');
    i = end;
  }
  return out;
}

// Empty lines before a more indented line of a folded scalar (">\n a\n\n
// b" with b indented more): the line break before them is kept as well
// as each of them, as the break next to a more indented line is not
// folded; libfyaml drops one line feed there, unless the line before the
// empty lines is more indented too. Recognised when the events
// differ only in scalars (of a text holding a folded one) that libfyaml
// reads so.
bool FoldedBeforeMoreIndented(const std::string& text, const Outcome& ours,
                              const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted ||
      ours.events.size() != theirs.events.size() ||
      text.find('>') == std::string::npos)
    return false;
  bool differs = false;
  for (std::size_t i = 0; i < ours.events.size(); ++i) {
    if (ours.events[i] == theirs.events[i]) continue;
    if (ours.events[i].compare(0, 5, "=VAL ") != 0 ||
        OneLineFeedLessBeforeIndented(ours.events[i]) != theirs.events[i])
      return false;
    differs = true;
  }
  return differs;
}

// Whether a scalar event's text holds blanks and line feeds only.
bool BlanksOnly(const std::string& event) {
  for (std::size_t i = ValueStart(event); i < event.size(); ++i) {
    if (event[i] == ' ' || event[i] == '\n') continue;
    if (event.compare(i, 4, "\\x09") != 0) return false;
    i += 3;
  }
  return true;
}

// A block scalar whose lines hold blanks only: with an indentation
// indicator, lines of spaces past the indentation ("|1\n   \n" is "  \n"),
// or leading empty lines before a line of indentation and tabs
// ("|\n\n  \t\n" is "\n\t\n"). libfyaml takes the first for empty lines and
// moves the line feeds of the second after the tabs. Recognised when the
// events differ only in block scalars that both read as blanks and line
// feeds only.
bool BlankBlockScalar(const std::string& text, const Outcome& ours,
                      const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted ||
      ours.events.size() != theirs.events.size())
    return false;
  bool differs = false;
  for (std::size_t i = 0; i < ours.events.size(); ++i) {
    const std::string& a = ours.events[i];
    const std::string& b = theirs.events[i];
    if (a == b) continue;
    const auto at = std::find(ours.scalarEvents.begin(), ours.scalarEvents.end(), i);
    if (at == ours.scalarEvents.end() || a.compare(0, 5, "=VAL ") != 0 ||
        b.compare(0, 5, "=VAL ") != 0 ||
        a.compare(0, ValueStart(a), b, 0, ValueStart(b)) != 0 ||
        !BlanksOnly(a) || !BlanksOnly(b))
      return false;
    const std::size_t start = ScalarBody(
        text, ours.scalarStarts[static_cast<std::size_t>(at - ours.scalarEvents.begin())]);
    if (start >= text.size() || (text[start] != '|' && text[start] != '>'))
      return false;
    differs = true;
  }
  return differs;
}

// A named tag handle no %TAG declares ("!e!x"): libfyaml reads the whole
// as a local tag.
bool UndeclaredHandle(const std::string&, const Outcome& ours,
                      const Outcome& theirs) {
  if (!Refused(ours, theirs, "tag handle not declared by a %TAG directive"))
    return false;
  const std::size_t name = ours.error.find(": !");
  if (name == std::string::npos) return false;
  const std::string handle = ours.error.substr(name + 2);
  for (const std::string& tag : Tags(theirs.events))
    if (tag.compare(0, handle.size(), handle) == 0) return true;
  return false;
}

// An empty verbatim tag ("!<>"): a verbatim tag holds at least one URI
// character, and "!<>" names no tag; libfyaml reads the node untagged.
// Nor are "!<!>" and "!<?>" tags: the non-specific tag is never written
// verbatim, and "?" is what untagged nodes carry. Recognised when we
// refused the text at that '>'.
bool EmptyVerbatimTag(const std::string& text, const Outcome& ours,
                      const Outcome& theirs) {
  if (!Refused(ours, theirs, "illegal character found while scanning tag") ||
      ours.errorPos < 2)
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  return text.compare(at - 2, 3, "!<>") == 0 ||
         (at >= 3 && (text.compare(at - 3, 4, "!<!>") == 0 ||
                      text.compare(at - 3, 4, "!<?>") == 0));
}

// A tag that ends at a flow indicator in flow context ("[!]]", "[!a]b]"):
// libfyaml reads on into the tag. Recognised when libfyaml read a tag
// holding a flow indicator that none of our tags holds, which only a
// verbatim tag may.
bool FlowIndicatorInTag(const std::string&, const Outcome& ours,
                        const Outcome& theirs) {
  if (!theirs.accepted || (ours.accepted && ours.events == theirs.events))
    return false;
  const std::vector<std::string> ourTags = Tags(ours.events);
  for (const std::string& tag : Tags(theirs.events)) {
    if (tag.find_first_of(",[]{}") == std::string::npos) continue;
    if (std::find(ourTags.begin(), ourTags.end(), tag) == ourTags.end())
      return true;
  }
  return false;
}

// The text with every '#' inside a tag ("!#", "!!a#b") written as the
// escape %23, which stands for the same character there.
std::string HashInTagsEscaped(const std::string& text) {
  std::string out;
  bool inTag = false;
  bool verbatim = false;  // within "!<...>", which flow indicators do not end
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (verbatim && (c == '>' || blank)) verbatim = false;
    if (blank || (!verbatim && (c == ',' || c == '[' || c == ']' || c == '{' ||
                                c == '}')))
      inTag = false;
    else if (inTag && c == '<' && i > 0 && text[i - 1] == '!')
      verbatim = true;
    else if (c == '!' && (i == 0 || std::string(" \t\n\r[{,").find(text[i - 1]) !=
                                        std::string::npos))
      inTag = true;
    if (inTag && c == '#')
      out += "%23";
    else
      out += c;
  }
  return out;
}

// Whether two lists of events differ at most in tags that are ours with
// their %-escapes decoded: we keep the escapes of a verbatim tag as
// written ("!<a%3Ab>" is the tag a%3Ab), where libfyaml and libyaml
// decode them.
bool SameButDecodedTags(const std::vector<std::string>& ours,
                        const std::vector<std::string>& theirs) {
  if (ours.size() != theirs.size()) return false;
  const auto hex = [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  };
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == theirs[i]) continue;
    const std::size_t open = ours[i].find(" <");
    const std::size_t close = open == std::string::npos ? open : ours[i].find('>', open);
    if (close == std::string::npos) return false;
    std::string decoded = ours[i].substr(0, open + 2);
    for (std::size_t k = open + 2; k < close; ++k) {
      if (ours[i][k] == '%' && k + 2 < close && hex(ours[i][k + 1]) &&
          hex(ours[i][k + 2])) {
        decoded += static_cast<char>(std::stoi(ours[i].substr(k + 1, 2), nullptr, 16));
        k += 2;
      } else {
        decoded += ours[i][k];
      }
    }
    decoded += ours[i].substr(close);
    if (decoded != theirs[i]) return false;
  }
  return true;
}

// A verbatim tag with %-escapes, recognised so.
bool VerbatimEscapesKept(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  return ours.accepted && theirs.accepted &&
         text.find("!<") != std::string::npos &&
         SameButDecodedTags(ours.events, theirs.events);
}

// A '#' in a tag ("!#", "!!a#b"): a URI character that tags may hold, but
// libfyaml takes it for a comment. libfyaml must read the text with each
// such '#' escaped as %23, and then read what we read.
// Or, as a '!' may also start a plain scalar's text on a later line, with
// '#' escaped in the tags of the scalars we read alone.
bool HashInTag(const std::string& text, const Outcome& ours,
               const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = HashInTagsEscaped(text);
  if (repaired == text) return false;
  if (RepairAgrees(repaired, ours)) return true;
  // We keep escapes of verbatim tags as written, where libfyaml decodes
  // them: it must read the repaired text as we read the text itself.
  const Outcome theirsAgain = ReadFyaml(repaired, 0);
  if (theirsAgain.accepted && SameButDecodedTags(ours.events, theirsAgain.events))
    return true;
  // From the last scalar, so that the offsets before stay right.
  std::string own = text;
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    std::size_t i = ours.scalarStarts[k];
    while (i < own.size() && (own[i] == '&' || own[i] == '!')) {
      const std::size_t end = std::min(own.find_first_of(" \t\r\n", i), own.size());
      if (own[i] == '!')
        for (std::size_t j = end; j-- > i;)
          if (own[j] == '#') own.replace(j, 1, "%23");
      i = own.find_first_not_of(" \t", std::min(own.find_first_of(" \t\r\n", i), own.size()));
      if (i == std::string::npos) break;
    }
  }
  if (own != text && own != repaired && RepairAgrees(own, ours)) return true;
  // Or in one tag alone, as a '!' after a blank may also be a plain
  // scalar's text.
  std::size_t changes = 0;
  for (std::size_t i = 0, j = 0; i < text.size() && changes < 16; ++i, ++j) {
    if (text[i] == repaired[j]) continue;
    // Here the escape of one '#' starts; escape that one alone.
    const std::string one = text.substr(0, i) + "%23" + text.substr(i + 1);
    if (RepairAgrees(one, ours)) return true;
    const Outcome theirsOne = ReadFyaml(one, 0);
    if (theirsOne.accepted && theirsOne.events == ours.events) return true;
    j += 2;
    ++changes;
  }
  return false;
}

// A %TAG directive without its two arguments, or with a handle other than
// "!", "!!" or "!name!", or a prefix starting with a flow indicator:
// libfyaml ignores it or takes it as written.
bool TagDirectiveWithoutArguments(const std::string&, const Outcome& ours,
                                  const Outcome& theirs) {
  return Refused(ours, theirs, "TAG directives must have exactly two arguments") ||
         Refused(ours, theirs, "TAG directive handle must be") ||
         Refused(ours, theirs, "TAG directive prefix cannot start with");
}

// The text with each tab that stands in the blanks that begin a line, or
// follow a block indicator there, or end the line, written as a space; on
// every line, or (with `only` set) on the only-th line that has any.
std::string LeadingTabsAsSpaces(const std::string& text, int only = -1) {
  std::string out = text;
  std::size_t i = 0;
  int changed = 0;  // lines with such tabs so far
  while (i < out.size()) {
    std::size_t end = out.find_first_of("\r\n", i);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(i, end - i);
    // The blanks that begin the line, and those after each block
    // indicator that follows them.
    std::size_t k = i;
    for (;;) {
      while (k < end && (out[k] == ' ' || out[k] == '\t')) {
        if (out[k] == '\t') out[k] = ' ';
        ++k;
      }
      if (k + 1 < end && (out[k] == '-' || out[k] == '?' || out[k] == ':') &&
          (out[k + 1] == ' ' || out[k + 1] == '\t')) {
        ++k;
        continue;
      }
      if (k + 1 == end && (out[k] == '-' || out[k] == '?' || out[k] == ':'))
        ++k;
      break;
    }
    // The blanks that end it.
    std::size_t t = end;
    while (t > k && (out[t - 1] == ' ' || out[t - 1] == '\t')) {
      if (out[t - 1] == '\t') out[t - 1] = ' ';
      --t;
    }
    if (out.compare(i, end - i, line) != 0 && only >= 0 && changed++ != only)
      out.replace(i, end - i, line);
    i = end + 1;
  }
  return out;
}

// Tabs among the blanks that begin or end a line, where they separate
// (before a top-level scalar, after an indicator, on a line of blanks or
// a comment): libfyaml refuses them there. libfyaml must read the text
// with those tabs as spaces, on every line or on one of the first few,
// and then read what we read, and we must read the same from both texts,
// so a tab taken for indentation stays a finding; the tabs of other lines
// may be the content of a block scalar.
bool LeadingTabs(const std::string& text, const Outcome& ours,
                 const Outcome& theirs) {
  if (!ours.accepted || theirs.accepted) return false;
  const std::string repaired = LeadingTabsAsSpaces(text);
  if (repaired == text) return false;
  if (RepairAgrees(repaired, ours)) return true;
  for (int only = 0; only < 8; ++only) {
    const std::string one = LeadingTabsAsSpaces(text, only);
    if (one == text) break;
    if (one != repaired && RepairAgrees(one, ours)) return true;
  }
  return false;
}

// A '-' after a tab at the start of a line ("\t-", "-\n \t-"): no block
// entry, as a tab cannot indent one, and no plain scalar, as '-' followed
// by a blank or the end starts none; libfyaml reads it as the scalar "-".
bool TabBeforeBlockEntry(const std::string& text, const Outcome& ours,
                         const Outcome& theirs) {
  if (!Refused(ours, theirs, "illegal block entry") || ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  if (text[at] != '-') return false;
  std::size_t start = at;
  bool tab = false;
  while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
    tab |= text[--start] == '\t';
  return tab && (start == 0 || text[start - 1] == '\n' || text[start - 1] == '\r');
}

// Whether two lists of events, read from a text without and with a line
// break at its end, differ at most in the last scalar, which lacks the
// final line feed of the other.
bool OnlyLastScalarLosesItsLineFeed(const std::vector<std::string>& without,
                                    const std::vector<std::string>& with) {
  if (without.size() != with.size()) return false;
  std::size_t last = without.size();
  while (last > 0 && without[last - 1].compare(0, 5, "=VAL ") != 0) --last;
  if (last == 0) return false;
  for (std::size_t i = 0; i < without.size(); ++i)
    if (i != last - 1 && without[i] != with[i]) return false;
  const std::string& a = without[last - 1];
  const std::string& b = with[last - 1];
  return a == b || (b.back() == '\n' && a == b.substr(0, b.size() - 1));
}

// The last line of a block scalar ending the input without a line break:
// the end of the input is no line break, so that line's text gets no line
// feed, and a last line of indentation alone holds nothing. libfyaml still
// adds the line feed when it clips, and adds or drops some when it keeps.
// Recognised when, with the line break there, libfyaml reads what we read,
// and the last scalar we read without it is the one we read with it less
// its final line feed: what the end of the input makes of it and no more.
bool BlockScalarAtEnd(const std::string& text, const Outcome& ours,
                      const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted || text.empty() ||
      text.back() == '\n' || text.back() == '\r' || ours.scalarStarts.empty())
    return false;
  const std::size_t start = ScalarBody(text, ours.scalarStarts.back());
  if (start >= text.size() || (text[start] != '|' && text[start] != '>'))
    return false;
  const Outcome oursAgain = ReadOurs(text + "\n");
  const Outcome theirsAgain = ReadFyaml(text + "\n", 0);
  return oursAgain.accepted &&
         OnlyLastScalarLosesItsLineFeed(ours.events, oursAgain.events) &&
         Agree(text + "\n", oursAgain, theirsAgain);
}

// A scalar that libfyaml reads with a NUL byte in it, which the compared
// input never holds: libfyaml read past the scalar's text (after an
// escaped space at the end of a line, or a folded scalar's last line),
// and what it gives for that scalar tells nothing. Recognised when the
// events differ only in such scalars, with the same properties.
// Whether an event shows a NUL byte: a "\x00" that no doubled backslash
// of the text makes.
bool ShowsNul(const std::string& event) {
  for (std::size_t at = event.find("\\x00"); at != std::string::npos;
       at = event.find("\\x00", at + 1)) {
    std::size_t backslashes = 0;
    while (at > backslashes && event[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return true;
  }
  return false;
}

bool ReadPastScalar(const std::string&, const Outcome& ours,
                    const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted ||
      ours.events.size() != theirs.events.size())
    return false;
  bool differs = false;
  for (std::size_t i = 0; i < ours.events.size(); ++i) {
    const std::string& a = ours.events[i];
    const std::string& b = theirs.events[i];
    if (a == b) continue;
    if (!ShowsNul(b) ||
        a.compare(0, 5, "=VAL ") != 0 || b.compare(0, 5, "=VAL ") != 0 ||
        a.compare(0, ValueStart(a), b, 0, ValueStart(b)) != 0)
      return false;
    differs = true;
  }
  return differs;
}

// Tag handles that are not "!", "!!" or "!word!" ("!!!x", "!a'!x"):
// libfyaml reads them as some other tag.
bool MalformedTagHandle(const std::string&, const Outcome& ours,
                        const Outcome& theirs) {
  return Refused(ours, theirs, "tag handle with no suffix") ||
         Refused(ours, theirs, "while scanning tag handle");
}

// Input that ends without a line break: libfyaml at times loses the last
// character of the last scalar there. Recognised when we read the text
// with a line feed added just as we read it, and libfyaml reads that text
// as we do (but for its other leniencies).
bool EndWithoutLineBreak(const std::string& text, const Outcome& ours,
                         const Outcome&) {
  if (text.empty() || text.back() == '\n' || text.back() == '\r') return false;
  const std::string repaired = text + "\n";
  const Outcome oursAgain = ReadOurs(repaired);
  if (oursAgain.accepted != ours.accepted) return false;
  if (ours.accepted && oursAgain.events != ours.events &&
      !OnlyLastScalarLosesItsLineFeed(ours.events, oursAgain.events))
    return false;
  return Agree(repaired, oursAgain, ReadFyaml(repaired, 0));
}

// libfyaml drops the last character of some scalars whose last line has
// more leading blanks than its indentation ("|-\n  a\n    b", a quoted
// scalar whose last line starts with a tab), and the last byte of a
// double-quoted scalar whose escaped line break empty lines follow
// ("\"\\\n\n\nab\"" reads "\n\na"), even of a character of several
// bytes. Recognised when the events differ only in scalars that libfyaml
// reads one character, or one byte, short.
// The text with each escape of a tab written as a tab ("\\<TAB>") in the
// double-quoted scalars we read written as "\\t".
std::string TabEscapesAsLetter(const std::string& text, const Outcome& ours) {
  std::string out = text;
  for (std::size_t k = 0; k < ours.scalarStarts.size(); ++k) {
    const std::size_t body = ScalarBody(out, ours.scalarStarts[k]);
    if (body >= out.size() || out[body] != '"') continue;
    for (std::size_t i = body + 1; i < out.size() && out[i] != '"'; ++i)
      if (out[i] == '\\' && ++i < out.size() && out[i] == '\t') out[i] = 't';
  }
  return out;
}

// The escape of a tab may be a backslash and the tab itself; libfyaml
// refuses that. Recognised when libfyaml reads the text with those
// escapes written "\\t" as we read the text itself.
bool TabWrittenAfterBackslash(const std::string& text, const Outcome& ours,
                              const Outcome&) {
  if (text.find("\\\t") == std::string::npos) return false;
  const std::string repaired = TabEscapesAsLetter(text, ours);
  return repaired != text && RepairAgrees(repaired, ours);
}

// How many escaped line breaks with an empty line after them the
// double-quoted scalar whose '"' is at `open` has.
std::size_t EscapedBreaksBeforeEmptyLines(const std::string& text, std::size_t open) {
  std::size_t count = 0;
  for (std::size_t i = open + 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') continue;
    ++i;
    if (i >= text.size() || (text[i] != '\n' && text[i] != '\r')) continue;
    if (text.compare(i, 2, "\r\n") == 0) ++i;
    const std::size_t next = text.find_first_not_of(" \t", i + 1);
    if (next != std::string::npos && (text[next] == '\n' || text[next] == '\r'))
      ++count;
  }
  return count;
}

bool LastCharacterLost(const std::string& text, const Outcome& ours,
                       const Outcome& theirs) {
  if (!ours.accepted || !theirs.accepted ||
      ours.events.size() != theirs.events.size())
    return false;
  bool differs = false;
  for (std::size_t i = 0; i < ours.events.size(); ++i) {
    const std::string& a = ours.events[i];
    const std::string& b = theirs.events[i];
    if (a == b) continue;
    if (a.compare(0, 5, "=VAL ") != 0 || b.size() >= a.size() ||
        a.compare(0, b.size(), b) != 0)
      return false;
    // The bytes lost, as events show them: one that is not seen as \xHH,
    // a backslash doubled.
    std::size_t lost = 0;
    bool lineFeed = false;
    for (std::size_t k = b.size(); k < a.size(); ++lost) {
      lineFeed = lineFeed || a[k] == '\n';
      k += a.compare(k, 2, "\\x") == 0 ? 4 : a.compare(k, 2, "\\\\") == 0 ? 2 : 1;
    }
    if (lost == 1 && !lineFeed) {
      differs = true;
      continue;
    }
    // More, or a line feed, only where escaped line breaks and empty lines
    // make it so, one byte each: elsewhere a lost line feed would be a
    // difference of chomping.
    const auto k = std::find(ours.scalarEvents.begin(), ours.scalarEvents.end(), i);
    if (k == ours.scalarEvents.end()) return false;
    const std::size_t body = ScalarBody(
        text, ours.scalarStarts[static_cast<std::size_t>(k - ours.scalarEvents.begin())]);
    if (body >= text.size() || text[body] != '"' ||
        EscapedBreaksBeforeEmptyLines(text, body) < lost)
      return false;
    differs = true;
  }
  return differs;
}

// A ':' glued to the text after it, after an alias in flow context ("{*a
// :b}"): no value indicator, as only a JSON-like node (quoted, or a flow
// collection) may have its ':' glued, so ":b" is a plain scalar that
// cannot follow the alias; libfyaml takes the ':' for a value indicator.
bool GluedColonAfterAlias(const std::string& text, const Outcome& ours,
                          const Outcome& theirs) {
  if ((!Refused(ours, theirs, "end of map flow not found") &&
       !Refused(ours, theirs, "end of sequence flow not found")) ||
      ours.errorPos <= 0 ||
      static_cast<std::size_t>(ours.errorPos) + 1 >= text.size())
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  if (text[at] != ':' || std::string(" \t\r\n,[]{}").find(text[at + 1]) != std::string::npos)
    return false;
  std::size_t i = at;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  while (i > 0 && std::string(" \t\r\n,[]{}").find(text[i - 1]) == std::string::npos) --i;
  return i < at && text[i] == '*';
}

// The non-specific tag "!" in a document whose %TAG gives "!" a prefix
// ("%TAG ! p:" then "! a"): "!" alone is no shorthand, so it stays
// non-specific; libfyaml gives the node the prefix as its tag.
// The text with each "%TAG ! " directive made a comment.
std::string PrimaryTagDirectivesCommented(const std::string& text) {
  std::string out = text;
  for (std::size_t at = 0; (at = out.find("%TAG ! ", at)) != std::string::npos; ++at)
    if (at == 0 || out[at - 1] == '\n' || out[at - 1] == '\r') out[at] = '#';
  return out;
}

bool NonSpecificTagResolved(const std::string& text, const Outcome& ours,
                            const Outcome& theirs) {
  // Where no tag of ours needs the directive, libfyaml must read the text
  // without it as we read the text (a '!' on a collection, or where libfyaml
  // refuses the text or reads it differently for another leniency).
  if (text.find("%TAG ! ") != std::string::npos) {
    const std::string repaired = PrimaryTagDirectivesCommented(text);
    if (repaired != text && RepairAgrees(repaired, ours)) return true;
  }
  if (!ours.accepted || !theirs.accepted ||
      ours.events.size() != theirs.events.size())
    return false;
  std::vector<std::string> prefixes;
  for (std::size_t at = 0; (at = text.find("%TAG ! ", at)) != std::string::npos; ++at) {
    const std::size_t start = text.find_first_not_of(" \t", at + 7);
    if (start == std::string::npos) break;
    const std::size_t end = text.find_first_of(" \t\r\n", start);
    prefixes.push_back(text.substr(start, end == std::string::npos ? end : end - start));
  }
  if (prefixes.empty()) return false;
  bool differs = false;
  for (std::size_t i = 0; i < ours.events.size(); ++i) {
    const std::string& a = ours.events[i];
    const std::string& b = theirs.events[i];
    if (a == b) continue;
    if (a.compare(0, 6, "=VAL \"") != 0) return false;
    bool matched = false;
    for (const std::string& prefix : prefixes)
      matched |= b == "=VAL <" + prefix + "> " + a.substr(6);
    if (!matched) return false;
    differs = true;
  }
  return differs;
}

// A tab where a continuation line still needs its indentation ("- a\n\tb",
// "k:\n  a\n\tb"): a tab cannot indent, but libfyaml takes it for
// enough indentation. Recognised when, with spaces inserted before the
// tab we refused, we read what libfyaml reads of the text as it is; the
// tab then stands after the indentation, where it separates.
bool TabForIndentation(const std::string& text, const Outcome& ours,
                       const Outcome& theirs) {
  if (!Refused(ours, theirs, "illegal tab when looking for indentation") ||
      ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size() ||
      text[static_cast<std::size_t>(ours.errorPos)] != '\t')
    return false;
  const std::size_t at = static_cast<std::size_t>(ours.errorPos);
  // Before that tab alone, or before it and each tab that begins a later
  // line, as libfyaml may take those for indentation as well.
  for (const bool later : {false, true}) {
    for (std::size_t spaces = 1; spaces <= 8; ++spaces) {
      std::string spaced = text.substr(0, at) + std::string(spaces, ' ');
      for (std::size_t i = at; i < text.size(); ++i) {
        if (later && i > at && text[i] == '\t' &&
            (text[i - 1] == '\n' || text[i - 1] == '\r'))
          spaced.append(spaces, ' ');
        spaced += text[i];
      }
      if (!later) spaced = text.substr(0, at) + std::string(spaces, ' ') + text.substr(at);
      const Outcome again = ReadOurs(spaced);
      if (again.accepted && again.events == theirs.events) return true;
      // Refused for something else: that may be another of libfyaml's
      // leniencies.
      if (!again.accepted &&
          again.error.find("illegal tab when looking for indentation") ==
              std::string::npos) {
        if (Agree(spaced, again, theirs)) return true;
        break;
      }
    }
  }
  return false;
}

// The text without the indentation indicators of the block scalars that
// are the root node of their document.
std::string RootIndicatorsDropped(const std::string& text, const Outcome& ours) {
  std::string out = text;
  // From the last, so that the offsets before stay right.
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    const std::size_t event = ours.scalarEvents[k];
    if (event == 0 || ours.events[event - 1] != "+DOC") continue;
    const std::size_t start = ScalarBody(out, ours.scalarStarts[k]);
    if (start >= out.size() || (out[start] != '|' && out[start] != '>'))
      continue;
    for (std::size_t i = start + 1; i < out.size() && i <= start + 2; ++i)
      if (out[i] >= '1' && out[i] <= '9') {
        out.erase(i, 1);
        break;
      }
  }
  return out;
}

// An indentation indicator on a block scalar that is the root node of its
// document ("|2\n...", ">1\n--- a"): libfyaml refuses some, where there
// are no lines of text, or reads them otherwise. Recognised when we read
// the text without those indicators just as we read it, as the lines
// there are are indented as they say, and libfyaml reads that text as we
// do.
bool RootIndentationIndicator(const std::string& text, const Outcome& ours,
                              const Outcome&) {
  if (!ours.accepted) return false;
  const std::string repaired = RootIndicatorsDropped(text, ours);
  return repaired != text && RepairAgrees(repaired, ours);
}

// Where the first node of the text starts: past blank lines, comments, a
// document start marker and the node's properties.
std::size_t FirstNode(const std::string& text) {
  std::size_t i = 0;
  for (;;) {
    i = text.find_first_not_of(" \t\r\n", i);
    if (i == std::string::npos) return text.size();
    if (text[i] == '#') {
      i = text.find_first_of("\r\n", i);
      if (i == std::string::npos) return text.size();
      continue;
    }
    if ((i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r') &&
        text.compare(i, 3, "---") == 0 && MarkerLine(text, i)) {
      i += 3;
      continue;
    }
    return ScalarBody(text, i);
  }
}

// An error message without its position.
std::string ErrorReason(const std::string& error) {
  const std::size_t column = error.find("column ");
  const std::size_t colon =
      column == std::string::npos ? column : error.find(": ", column);
  return colon == std::string::npos ? error : error.substr(colon);
}

// The text with the lines after a block scalar's header, up to the next
// document marker, indented past the header's own column, which libfyaml
// also wants.
std::string IndentedAfterHeader(const std::string& text, std::size_t header) {
  const std::size_t firstBreak = text.find_first_of("\r\n", header);
  if (firstBreak == std::string::npos) return text;
  const std::size_t lineStartAt = text.find_last_of("\r\n", header);
  const std::size_t column =
      lineStartAt == std::string::npos ? header : header - lineStartAt - 1;
  std::string indented = text.substr(0, firstBreak);
  bool lineStart = false;
  bool done = false;
  for (std::size_t i = firstBreak; i < text.size(); ++i) {
    if (lineStart && !done) {
      done = MarkerLine(text, i);
      // Empty lines stay empty: libfyaml folds lines of spaces otherwise.
      if (!done && text[i] != '\n' && text[i] != '\r')
        indented.append(column + 1, ' ');
    }
    indented += text[i];
    lineStart = text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  }
  return indented;
}

// A block scalar at the top level whose content starts at column 0 (as
// suite case M7A3 has it), in any document: libfyaml ends the scalar there. Recognised
// when, with the lines after the header, up to the next document marker,
// indented past the header's column, we read the same, and libfyaml reads
// that text as we do. A text we refuse (for a leading empty line with more
// spaces than the first line of text, say) must be refused for the same
// reason with those lines indented, and so by libfyaml.
// A text written as a double-quoted scalar of printable ASCII: every
// other character as an escape.
std::string DoubleQuoted(const std::string& value) {
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size();) {
    const auto b = static_cast<unsigned char>(value[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (b == '"' || b == '\\') out += '\\';
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The code point of a UTF-8 sequence, or the byte alone.
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + length > value.size()) length = 1;
    std::uint32_t cp = length == 1 ? b : b & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(value[i + k]) & 0x3F);
    i += length;
    char escape[16];
    if (cp == '\n')
      std::snprintf(escape, sizeof escape, "\\n");
    else if (cp == '\t')
      std::snprintf(escape, sizeof escape, "\\t");
    else if (length == 1)
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(cp));
    else if (cp < 0x10000)
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(cp));
    else
      std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(cp));
    out += escape;
  }
  return out + "\"";
}

// The text with each top-level block scalar of ours, from its header to
// the next document marker, written as a double-quoted scalar of the text
// we read.
std::string TopLevelBlockScalarsQuoted(const std::string& text, const Outcome& ours) {
  std::string out = text;
  for (std::size_t k = ours.scalarStarts.size(); k-- > 0;) {
    const std::size_t event = ours.scalarEvents[k];
    if (event == 0 || ours.events[event - 1] != "+DOC") continue;
    const std::size_t header = ScalarBody(out, ours.scalarStarts[k]);
    if (header >= out.size() || (out[header] != '|' && out[header] != '>')) continue;
    std::size_t end = out.find_first_of("\r\n", header);
    while (end != std::string::npos) {
      ++end;
      if (end < out.size() && out[end - 1] == '\r' && out[end] == '\n') ++end;
      if (end >= out.size() || MarkerLine(out, end)) break;
      end = out.find_first_of("\r\n", end);
    }
    if (end == std::string::npos || end > out.size()) end = out.size();
    out = out.substr(0, header) + DoubleQuoted(ours.scalarValues[k]) + "\n" +
          out.substr(end);
  }
  return out;
}

bool TopLevelBlockScalar(const std::string& text, const Outcome& ours,
                         const Outcome&) {
  // The headers of the block scalars that are the root node of their
  // document, in every document.
  // Those we read before we refused a text, too.
  std::vector<std::size_t> headers;
  for (std::size_t k = 0; k < ours.scalarStarts.size(); ++k) {
    const std::size_t event = ours.scalarEvents[k];
    if (event == 0 || ours.events[event - 1] != "+DOC") continue;
    headers.push_back(ScalarBody(text, ours.scalarStarts[k]));
  }
  if (!ours.accepted && ours.events.size() <= 1) headers.push_back(FirstNode(text));
  std::string indented = text;
  // From the last, so that the offsets before stay right.
  for (std::size_t k = headers.size(); k-- > 0;) {
    const std::size_t header = headers[k];
    if (header >= text.size() || (text[header] != '|' && text[header] != '>'))
      continue;
    indented = IndentedAfterHeader(indented, header);
  }
  if (indented == text) return false;
  // We must read the indented text as we read the text itself; then
  // libfyaml must agree with us on it, but for its other leniencies.
  const Outcome oursAgain = ReadOurs(indented);
  if (oursAgain.accepted != ours.accepted || oursAgain.events != ours.events)
    return false;
  if (!ours.accepted && ErrorReason(oursAgain.error) != ErrorReason(ours.error))
    return false;
  if (Agree(indented, oursAgain, ReadFyaml(indented, 0)) ||
      RefereeSidesWithUsOn(indented, oursAgain))
    return true;
  // As we read those scalars the same at any indentation, libfyaml may
  // also judge the rest of the text with each of them written as the
  // double-quoted scalar of the text we read, as plain ASCII: tabs, line
  // breaks of other kinds and U+0085 in them make other leniencies
  // libfyaml and libyaml have.
  if (ours.accepted) {
    const std::string quoted = TopLevelBlockScalarsQuoted(text, ours);
    if (quoted != text && RepairAgrees(quoted, ours)) return true;
  }
  // libyaml wants a line of text that starts with a tab after an
  // indentation it was told: the referee reads the indented text with
  // the indentation of each header's text given, which we must read as
  // the text itself.
  if (!oursAgain.accepted) return false;
  std::string indicated = indented;
  for (std::size_t k = oursAgain.scalarStarts.size(); k-- > 0;) {
    const std::size_t event = oursAgain.scalarEvents[k];
    if (event == 0 || oursAgain.events[event - 1] != "+DOC") continue;
    const std::size_t header = ScalarBody(indicated, oursAgain.scalarStarts[k]);
    if (header + 1 >= indicated.size() ||
        (indicated[header] != '|' && indicated[header] != '>'))
      continue;
    if (std::isdigit(static_cast<unsigned char>(indicated[header + 1])) ||
        (header + 2 < indicated.size() &&
         std::isdigit(static_cast<unsigned char>(indicated[header + 2]))))
      continue;
    const std::size_t lineStartAt = indicated.find_last_of("\r\n", header);
    const std::size_t column =
        lineStartAt == std::string::npos ? header : header - lineStartAt - 1;
    if (column + 1 > 9) continue;
    indicated.insert(header + 1, 1, static_cast<char>('0' + column + 1));
  }
  if (indicated == indented) return false;
  const Outcome oursIndicated = ReadOurs(indicated);
  return oursIndicated.accepted && oursIndicated.events == ours.events &&
         RefereeSidesWithUsOn(indicated, oursIndicated);
}

const std::vector<Leniency>& Leniencies() {
  static const std::vector<Leniency> all = {
      // Those that read no repaired text first, as they cost little.
      {"libfyaml: directives need no '---' after them",
       DirectivesWithoutMarker, true},
      {"libfyaml: a directive may follow content without '...'",
       DirectiveAfterContent, true},
      {"libfyaml: an alias may name no anchor", UnknownAlias, true},
      {"libfyaml: a flow indicator may follow a tag", FlowIndicatorAfterTag,
       true},
      {"libfyaml: malformed tag handles", MalformedTagHandle, true},
      {"libfyaml: a tag may run on over flow indicators", FlowIndicatorInTag,
       true},
      {"libfyaml: verbatim tags of no tag", EmptyVerbatimTag, true},
      {"libfyaml: the escapes of a verbatim tag are decoded",
       VerbatimEscapesKept, true},
      {"libfyaml: malformed %TAG directives",
       TagDirectiveWithoutArguments, true},
      {"libfyaml: a '-' after a tab is a plain scalar", TabBeforeBlockEntry,
       true},
      {"libfyaml: the last character of some scalars", LastCharacterLost, true},
      {"libfyaml: the escape of a tab written as a tab", TabWrittenAfterBackslash,
       true},
      {"libfyaml: the non-specific tag takes the prefix of '!'",
       NonSpecificTagResolved, true},
      {"libfyaml: a ':' glued to text after an alias is a value indicator",
       GluedColonAfterAlias, true},
      {"libfyaml: a flow indicator may follow an anchor",
       FlowIndicatorAfterAnchor, true},
      {"libfyaml: a plain scalar in flow may not start with ':'",
       ColonStartsFlowScalar, true},
      {"libfyaml: reads past the text of some scalars", ReadPastScalar,
       true},
      {"libfyaml: properties need not be indented", PropertiesNotIndented,
       true},
      {"libfyaml: a block map may start on a key's line", MapValueOnKeyLine,
       true},
      {"libfyaml: an undeclared tag handle makes a local tag",
       UndeclaredHandle, true},
      {"libfyaml: a tab may indent a compact map", TabBeforeCompactMap, true},
      {"libfyaml: control characters are content", RestrictedCharacter, true},
      {"libfyaml: a bare '?' in flow is an empty key", BareQuestionMarkInFlow,
       true},
      {"libfyaml: a tab may indent a block collection", TabBeforeBlockIndicator,
       true},
      {"libfyaml: a folded scalar loses a line feed before a more indented line",
       FoldedBeforeMoreIndented, true},
      {"libfyaml: block scalars of blanks only", BlankBlockScalar, true},
      {"continuation lines of a quoted scalar may be less indented than the "
       "node",
       UnderIndentedQuotedLines, Kept({"QB6E", "DK95/01"}, "accepts-invalid")},
      {"a line that only closes flow collections may stand at the block "
       "collection's column",
       ClosingLineAtBlockColumn, true},
      {"libfyaml: lines may be less indented than the node they continue",
       UnderIndentedLines, true},
      {"libfyaml: a '#' in a tag starts a comment", HashInTag, true},
      {"libfyaml: no tabs among the blanks that begin a line", LeadingTabs,
       true},
      {"libfyaml: a block scalar's last line at the end of the input",
       BlockScalarAtEnd, true},
      {"libfyaml: a tab may indent a continuation line", TabForIndentation,
       true},
      {"libfyaml: the last character before the end of the input",
       EndWithoutLineBreak, true},
      {"libfyaml: a lone '!' runs on into a flow indicator",
       LoneTagBeforeFlowIndicator, true},
      {"libfyaml: line breaks other than a line feed", OtherLineBreaks, true},
      {"libfyaml: a block scalar's header after properties on their own line",
       PropertiesLineBeforeHeader, true},
      {"libfyaml: no flow indicators in a %TAG prefix",
       FlowIndicatorInTagPrefix, true},
      {"libfyaml: no '#' in a %TAG prefix", HashInTagPrefix, true},
      {"libfyaml: a block scalar's text left of its header",
       BlockTextLeftOfHeader, true},
      {"libfyaml: lines at the column of a block scalar's collection are its text",
       EmptyBlockScalarBeforeLines, true},
      {"libfyaml: a comment glued to a block scalar's header",
       CommentGluedToHeader, true},
      {"libfyaml: names of reserved directives", ReservedDirectiveName, true},
      {"libfyaml: some lines of a comment alone", CommentLines, true},
      {"libfyaml: a line starting with '%' in flow is skipped",
       DirectiveLineInFlow, true},
      {"libfyaml: an empty key after a value over lines",
       EmptyKeyAfterLongValue, true},
      {"libfyaml: a plain scalar in flow may not start with ':' (quoted)",
       ColonStartsFlowScalarQuoted, true},
      {"libfyaml: a key over lines in a pair of a flow sequence",
       LongKeyInFlowPair, true},
      {"libfyaml: an escaped backslash before an escaped line break",
       EscapedBackslashBeforeBreak, true},
      {"libfyaml: an escaped space at the end of a quoted line",
       EscapedSpaceBeforeBreak, true},
      {"libfyaml: a ':' before a flow indicator after a key over lines",
       GluedValueIndicatorAfterLongKey, true},
      {"libfyaml: a byte order mark may open a later document",
       LaterByteOrderMark, true},
      {"libfyaml: doubled quotes in a row", SingleQuotedRun, true},
      {"libfyaml: no U+0085 in anchor names", NextLineInName, true},
      {"libfyaml: no block sequence at its explicit key's column",
       ExplicitKeySequence, true},
      {"libfyaml: a flow collection as a flow map's key over lines",
       LongCollectionKeyInFlowMap, true},
      {"libfyaml: a compact collection as an empty key's value",
       CompactValueOfEmptyKey, true},
      {"libyaml: anchor names other than letters and digits",
       NamesTheRefereeRefuses, true},
      {"libyaml: directives other than YAML and TAG",
       ReservedDirectivesTheRefereeRefuses, true},
      {"libfyaml: a top-level block scalar's text may not start at column 0",
       TopLevelBlockScalar, true},
      {"libfyaml: indentation indicators of root block scalars",
       RootIndentationIndicator, true},
  };
  return all;
}

std::string Report(const std::string& text, const Outcome& ours,
                   const Outcome& theirs, const Outcome& referee) {
  std::string out = "--- input:\n" + text + "\n--- treeloom: ";
  out += ours.accepted ? "accepted" : "refused (" + ours.error + ")";
  out += "\n--- libfyaml: ";
  out += theirs.accepted ? "accepted" : "refused";
  out += "\n--- libyaml: ";
  out += referee.accepted ? "accepted"
                          : "refused at line " +
                                std::to_string(referee.errorLine + 1) + " (" +
                                referee.error + ")";
  out += "\n--- events (treeloom | libfyaml | libyaml):\n";
  const std::size_t n = std::max(
      {ours.events.size(), theirs.events.size(), referee.events.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const std::string a = i < ours.events.size() ? ours.events[i] : "";
    const std::string b = i < theirs.events.size() ? theirs.events[i] : "";
    const std::string c = i < referee.events.size() ? referee.events[i] : "";
    out += (a == b ? "   " : "!! ") + a + " | " + b + " | " + c + "\n";
  }
  return out;
}

// The readings judged so far for the current input, and at which depth of
// repairs. Repairs made in another order reach the same texts again, so
// each is judged once: what explains a text at some depth explains it at
// any, and what did not may yet with more repairs left.
struct Judgement {
  bool explained;
  int depth;
};
std::map<std::string, Judgement> judged;

std::string JudgedKey(const std::string& text, const Outcome& ours,
                      const Outcome& theirs) {
  std::string key = text;
  for (const Outcome* outcome : {&ours, &theirs}) {
    key += outcome->accepted ? "\n\x01" : "\n\x02";
    for (const std::string& event : outcome->events) {
      key += event;
      key += '\x03';
    }
  }
  return key;
}

bool Agree(const std::string& text, const Outcome& ours, const Outcome& theirs) {
  if (ours.accepted == theirs.accepted &&
      (!ours.accepted || ours.events == theirs.events))
    return true;
  // A repaired text is checked for other leniencies, but not for ever:
  // three repairs on top of the text are as far as any input needs, and
  // a thousand checks of repaired texts for one input (the repairs
  // branch) as many as any needs; past them the difference stays a
  // finding, and the report says so.
  static int depth = 0;
  if (depth >= 6) return false;
  const std::string key = JudgedKey(text, ours, theirs);
  const auto seen = judged.find(key);
  if (seen != judged.end() &&
      (seen->second.explained || seen->second.depth <= depth))
    return seen->second.explained;
  if (depth > 0 && ++repairChecks > RepairCheckLimit) return false;
  ++depth;
  bool explained = false;
  for (const Leniency& leniency : Leniencies())
    if (leniency.kept && leniency.applies(text, ours, theirs)) {
      explained = true;
      if (std::getenv("TREELOOM_FUZZ_SHOW"))
        std::fprintf(stderr, "--- explained at depth %d: %s\n", depth - 1,
                     leniency.reason);
      break;
    }
  --depth;
  // A text left unexplained because the checks ran out is not judged.
  if (explained || repairChecks <= RepairCheckLimit)
    judged[key] = Judgement{explained, depth};
  return explained;
}

}  // namespace

// libfyaml leaks memory it allocates itself on some input (runs of doubled
// single quotes); only leaks allocated inside libfyaml are let pass.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfyaml.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!ValidUtf8WithoutNul(text) || HasEscapedHighByte(text) ||
      HasVersionDirective(text) || HasLongTabRun(text) ||
      HasTabBetweenValueIndicatorsAfterKey(text) ||
      HasEscapedBreaksBeforeEmptyLines(text))
    return 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return 0;
  const Outcome ours = ReadOurs(text);
  const Outcome theirs = ReadFyaml(text, 0);
  if (ours.depth >= DepthLimit || theirs.depth >= DepthLimit) return 0;
  // For sorting findings by hand: every reading of the input, agreed or not.
  if (std::getenv("TREELOOM_FUZZ_SHOW"))
    std::fprintf(stderr, "%s", Report(text, ours, theirs, RefereeReading(text)).c_str());
  const Outcome referee = RefereeReading(text);
  repairChecks = 0;
  judged.clear();
  if (RefereeSidesWithUs(ours, referee) || RefereeSidesWithUsOn(text, ours) ||
      Agree(text, ours, theirs))
    return 0;
  const char* what = !ours.accepted ? "treeloom refuses what libfyaml reads"
                     : !theirs.accepted
                         ? "treeloom reads what libfyaml refuses"
                         : "treeloom and libfyaml read different events";
  std::string report = Report(text, ours, theirs, referee);
  if (repairChecks > RepairCheckLimit)
    report += "--- (the checks of repaired texts ran out)\n";
  // Where differences are only to be kept (the smoke run), each goes into
  // that folder, the input and its report side by side, and the run goes
  // on: they are sorted by hand, while anything else still stops it.
  if (const char* keep = std::getenv("TREELOOM_FUZZ_DIFFERENCES")) {
    char name[32];
    std::snprintf(name, sizeof name, "difference-%016zx",
                  std::hash<std::string>()(text));
    const std::string path = std::string(keep) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    std::ofstream(path + ".txt", std::ios::binary)
        << what << "\n" << treeloom_fuzz::Visible(report);
    return 0;
  }
  Fail(what, report);
}
