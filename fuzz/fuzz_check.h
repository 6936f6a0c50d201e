// SPDX-License-Identifier: MIT
// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then saves the input), the comparison of two graphs by their
// replayed events, and the rule that an error the library throws for bad
// input carries a position.
#ifndef TREELOOM_FUZZ_FUZZ_CHECK_H_
#define TREELOOM_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/event_log.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"

namespace treeloom_fuzz {

// Control and non-ASCII bytes as \xNN, so that the report shows them.
inline std::string Visible(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
      out += ch;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      out += buffer;
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n%s\n", what,
               Visible(detail).c_str());
  std::abort();
}

inline void Check(bool ok, const char* what,
                  const std::string& detail = std::string()) {
  if (!ok) Fail(what, detail);
}

// Appends the UTF-8 encoding of the code point cp to out.
inline void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The text as the emitter's writers write it: the reader keeps the bytes
// of UTF-8 input as they are, malformed or not, while the writers decode
// them and write U+FFFD for each malformed sequence, overlong form,
// surrogate or noncharacter.
inline std::string AsWritten(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  const std::uint32_t replacement = 0xFFFD;
  while (i < n) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      AppendUtf8(out, lead);
      ++i;
      continue;
    }
    // Continuation bytes and F8 to FF start no sequence.
    if (lead < 0xC0 || lead >= 0xF8) {
      AppendUtf8(out, replacement);
      ++i;
      continue;
    }
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = lead & (0xFFu >> (length + 1));
    ++i;
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      if (i == n || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ++i;
    }
    const std::uint32_t shortest =
        length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (!ok || cp < shortest || cp >= 0x110000 ||
        (cp >= 0xD800 && cp <= 0xDFFF) ||
        (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
      cp = replacement;
    AppendUtf8(out, cp);
  }
  return out;
}

// A tag as the dump writes it, and so as it reads back: AsWritten, then
// every byte that is not a URI character, or a "%" that starts no escape,
// as "%" and two hexadecimal digits.
inline std::string TagAsWritten(const std::string& tag) {
  static const char uriMarks[] = "-#;/?:@&=+$,_.!~*'()[]";
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
  };
  const std::string text = AsWritten(tag);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                       (c >= 'A' && c <= 'Z');
    const bool escape =
        c == '%' && i + 2 < text.size() && hex(text[i + 1]) &&
        hex(text[i + 2]);
    if (alnum || (c != '\0' && std::strchr(uriMarks, c) != nullptr) ||
        escape) {
      out += c;
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X",
                    static_cast<unsigned char>(c));
      out += buffer;
    }
  }
  return out;
}

// Passes events on with scalar texts as AsWritten gives them, and tags as
// TagAsWritten does.
class AsWrittenEvents : public YAML::EventHandler {
 public:
  explicit AsWrittenEvents(YAML::EventHandler& next_) : next(next_) {}
  void OnDocumentStart(const YAML::Mark& m) override { next.OnDocumentStart(m); }
  void OnDocumentEnd() override { next.OnDocumentEnd(); }
  void OnNull(const YAML::Mark& m, YAML::AnchorId a) override { next.OnNull(m, a); }
  void OnAlias(const YAML::Mark& m, YAML::AnchorId a) override { next.OnAlias(m, a); }
  void OnScalar(const YAML::Mark& m, const std::string& tag, YAML::AnchorId a,
                const std::string& value) override {
    next.OnScalar(m, TagAsWritten(tag), a, AsWritten(value));
  }
  void OnSequenceStart(const YAML::Mark& m, const std::string& tag,
                       YAML::AnchorId a, YAML::EmitterStyle::value s) override {
    next.OnSequenceStart(m, TagAsWritten(tag), a, s);
  }
  void OnSequenceEnd() override { next.OnSequenceEnd(); }
  void OnMapStart(const YAML::Mark& m, const std::string& tag, YAML::AnchorId a,
                  YAML::EmitterStyle::value s) override {
    next.OnMapStart(m, TagAsWritten(tag), a, s);
  }
  void OnMapEnd() override { next.OnMapEnd(); }

 private:
  YAML::EventHandler& next;
};

// The graph as a list of events: shape, kinds, scalar texts and tags (the
// non-specific "?" and "!" aside), and sharing, since the replay numbers
// each node reached more than once in order of first arrival. With
// `asWritten`, texts and tags as AsWritten gives them.
inline std::string Replay(const YAML::Node& node, bool asWritten = false) {
  treeloom_test::EventLog log;
  AsWrittenEvents normalised(log);
  YAML::NodeEvents events(node);
  if (asWritten)
    events.Emit(normalised);
  else
    events.Emit(log);
  return log.Text();
}

// Errors about the input must say where: a mark that is not the null mark
// and lies inside the counting range.
inline void CheckPositioned(const YAML::Exception& e) {
  Check(!e.mark.IsNull() && e.mark.pos >= 0 && e.mark.line >= 0 &&
            e.mark.column >= 0,
        "an input error without a position", e.what());
}

}  // namespace treeloom_fuzz

#endif  // TREELOOM_FUZZ_FUZZ_CHECK_H_
