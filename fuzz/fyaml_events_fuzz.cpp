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
// with control characters (which the reader keeps as content) or with
// %-escapes of bytes outside ASCII (kept as written in tags), input
// nested deeper than libfyaml's limit, and documents with a %YAML
// directive, whose version changes libfyaml's rules.
#include <libfyaml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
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
  YAML::Mark::value_type errorLine = -1;  // ours, when refused
  YAML::Mark::value_type errorPos = -1;
};

std::string Text(bool plain, const std::string& tag, const std::string& value) {
  // An untagged plain scalar that spells null is a null.
  if (plain && tag.empty() && YAML::IsNullString(value)) return "=NULL";
  std::string out = "=VAL";
  if (!tag.empty()) out += " <" + tag + ">";
  out += ' ';
  // Tagged scalars carry no style on our side.
  if (tag.empty()) out += plain ? ':' : '"';
  return out + treeloom_fuzz::Visible(value);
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
    if (mark.pos >= 0)
      outcome.scalarStarts.push_back(static_cast<std::size_t>(mark.pos));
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
        // libfyaml gives an empty block scalar as one NUL byte; no block
        // scalar of the compared input holds a NUL, as the input has none.
        if ((style == FYSS_LITERAL || style == FYSS_FOLDED) && value == std::string(1, '\0'))
          value.clear();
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

// C0 controls other than tab, line feed and carriage return, and DEL:
// the reader keeps them as content, where YAML would refuse them.
bool HasControls(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
      return true;
  }
  return false;
}

// A %-escape of a byte outside ASCII, which libfyaml refuses in tags when
// it does not decode to UTF-8; we keep such a tag as written.
bool HasEscapedHighByte(const std::string& text) {
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
  };
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '%' && hex(text[i + 1]) && hex(text[i + 2]) &&
        text[i + 1] >= '8')
      return true;
  return false;
}

bool HasVersionDirective(const std::string& text) {
  for (std::size_t at = 0; (at = text.find("%YAML", at)) != std::string::npos;
       ++at)
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') return true;
  return false;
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
  for (const std::size_t start : starts) {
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
  const Outcome again = ReadFyaml(repaired, 0);
  return again.accepted && again.events == ours.events;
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
  return ours.events.size() <= theirs.events.size() &&
         std::equal(ours.events.begin(), ours.events.end(),
                    theirs.events.begin());
}

// Lines less indented than the node they continue (a block entry's
// content on the next line at the entry's own column, say): libfyaml
// reads them as part of that node. Recognised when, with the lines from
// the one we refused on indented by one more space, we read what libfyaml
// reads of the text as it is.
bool UnderIndentedLines(const std::string& text, const Outcome& ours,
                        const Outcome& theirs) {
  if (ours.accepted || !theirs.accepted || ours.errorLine < 0) return false;
  // Up to the next document marker or directive, which stay where they are.
  std::string indented;
  YAML::Mark::value_type line = 0;
  bool lineStart = true;
  bool done = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lineStart && line >= ours.errorLine && !done) {
      done = text.compare(i, 3, "---") == 0 || text.compare(i, 3, "...") == 0 ||
             text[i] == '%';
      if (!done) indented += ' ';
    }
    indented += text[i];
    lineStart = text[i] == '\n';
    if (lineStart) ++line;
  }
  const Outcome again = ReadOurs(indented);
  return again.accepted && again.events == theirs.events;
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

// A flow indicator right after a tag ("!a,b", "![x]"): libfyaml takes it
// into the tag, or lets the node start there, where a tag ends at it and
// must be followed by a blank.
bool FlowIndicatorAfterTag(const std::string& text, const Outcome& ours,
                           const Outcome& theirs) {
  if (!Refused(ours, theirs, "while scanning tag") || ours.errorPos < 0 ||
      static_cast<std::size_t>(ours.errorPos) >= text.size())
    return false;
  const char c = text[static_cast<std::size_t>(ours.errorPos)];
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// Tag handles that are not "!", "!!" or "!word!" ("!!!x", "!a'!x"):
// libfyaml reads them as some other tag.
bool MalformedTagHandle(const std::string&, const Outcome& ours,
                        const Outcome& theirs) {
  return Refused(ours, theirs, "tag handle with no suffix") ||
         Refused(ours, theirs, "while scanning tag handle");
}

// A block scalar at the top level whose content starts at column 0 (as
// suite case M7A3 has it): libfyaml ends the scalar there. Recognised
// when libfyaml reads what we read once the lines after the header, up to
// the next document marker, are indented by one space.
bool TopLevelBlockScalar(const std::string& text, const Outcome& ours,
                         const Outcome&) {
  std::size_t header = text.compare(0, 4, "--- ") == 0 ? 4 : 0;
  if (!ours.accepted || header >= text.size() ||
      (text[header] != '|' && text[header] != '>'))
    return false;
  const std::size_t firstBreak = text.find_first_of("\r\n");
  if (firstBreak == std::string::npos) return false;
  std::string indented = text.substr(0, firstBreak);
  bool lineStart = false;
  bool done = false;
  for (std::size_t i = firstBreak; i < text.size(); ++i) {
    if (lineStart && !done) {
      done = text.compare(i, 3, "---") == 0 || text.compare(i, 3, "...") == 0;
      if (!done) indented += ' ';
    }
    indented += text[i];
    lineStart = text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  }
  const Outcome again = ReadFyaml(indented, 0);
  return again.accepted && again.events == ours.events;
}

const std::vector<Leniency>& Leniencies() {
  static const std::vector<Leniency> all = {
      {"continuation lines of a quoted scalar may be less indented than the "
       "node",
       UnderIndentedQuotedLines, Kept({"QB6E", "DK95/01"}, "accepts-invalid")},
      {"libfyaml: directives need no '---' after them",
       DirectivesWithoutMarker, true},
      {"libfyaml: a directive may follow content without '...'",
       DirectiveAfterContent, true},
      {"libfyaml: lines may be less indented than the node they continue",
       UnderIndentedLines, true},
      {"libfyaml: an alias may name no anchor", UnknownAlias, true},
      {"libfyaml: a flow indicator may follow a tag", FlowIndicatorAfterTag,
       true},
      {"libfyaml: malformed tag handles", MalformedTagHandle, true},
      {"libfyaml: a top-level block scalar's text may not start at column 0",
       TopLevelBlockScalar, true},
  };
  return all;
}

std::string Report(const std::string& text, const Outcome& ours,
                   const Outcome& theirs) {
  std::string out = "--- input:\n" + text + "\n--- treeloom: ";
  out += ours.accepted ? "accepted" : "refused (" + ours.error + ")";
  out += "\n--- libfyaml: ";
  out += theirs.accepted ? "accepted" : "refused";
  out += "\n--- events (treeloom | libfyaml):\n";
  const std::size_t n = std::max(ours.events.size(), theirs.events.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string a = i < ours.events.size() ? ours.events[i] : "";
    const std::string b = i < theirs.events.size() ? theirs.events[i] : "";
    out += (a == b ? "   " : "!! ") + a + " | " + b + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!ValidUtf8WithoutNul(text) || HasControls(text) ||
      HasEscapedHighByte(text) || HasVersionDirective(text))
    return 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return 0;
  const Outcome ours = ReadOurs(text);
  const Outcome theirs = ReadFyaml(text, 0);
  if (ours.depth >= DepthLimit || theirs.depth >= DepthLimit) return 0;
  if (ours.accepted == theirs.accepted &&
      (!ours.accepted || ours.events == theirs.events))
    return 0;
  for (const Leniency& leniency : Leniencies())
    if (leniency.kept && leniency.applies(text, ours, theirs)) return 0;
  const char* what = !ours.accepted ? "treeloom refuses what libfyaml reads"
                     : !theirs.accepted
                         ? "treeloom reads what libfyaml refuses"
                         : "treeloom and libfyaml read different events";
  Fail(what, Report(text, ours, theirs));
}
