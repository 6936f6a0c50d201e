// SPDX-License-Identifier: MIT
// The event printer.
//
// Lines are written straight into the output stream's buffer: the runs of a
// scalar that need no escape are copied as they are, so printing a scalar
// makes no string of its own, and no formatted output is used but for
// anchor numbers.
#include "event_printer.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace treeloom_tools {

namespace {

// The escape of a character the suite's notation writes escaped, or null.
// `hex` receives the \xNN form of other control characters.
const char* EscapeOf(unsigned char ch, char (&hex)[5]) {
  switch (ch) {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\b': return "\\b";
    case '\0': return "\\0";
    default: break;
  }
  if (ch >= 0x20 && ch != 0x7F) return nullptr;
  static constexpr char Digits[] = "0123456789abcdef";
  hex[0] = '\\';
  hex[1] = 'x';
  hex[2] = Digits[ch >> 4];
  hex[3] = Digits[ch & 0xF];
  hex[4] = '\0';
  return hex;
}

// Calls put(data, size) for each piece of the escaped text: runs of
// characters that stand for themselves, and escapes.
template <typename Put>
void Escape(const std::string& text, Put put) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t run = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char hex[5];
    const char* escape = EscapeOf(static_cast<unsigned char>(data[i]), hex);
    if (!escape) continue;
    if (i > run) put(data + run, i - run);
    put(escape, std::strlen(escape));
    run = i + 1;
  }
  if (size > run) put(data + run, size - run);
}

}  // namespace

std::string EscapeEventText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  Escape(text, [&](const char* data, std::size_t size) {
    out.append(data, size);
  });
  return out;
}

void EventPrinter::Write(const char* data, std::size_t size) {
  const auto n = static_cast<std::streamsize>(size);
  if (out.rdbuf()->sputn(data, n) != n) out.setstate(std::ios::badbit);
}

void EventPrinter::Properties(const std::string& tag, YAML::AnchorId anchor) {
  if (anchor != YAML::NoAnchor) {
    Write(" &");
    WriteNumber(anchor);
  }
  if (!tag.empty() && tag != "?" && tag != "!") {
    Write(" <");
    Write(tag.data(), tag.size());
    Write(">");
  }
}

void EventPrinter::WriteNumber(YAML::AnchorId number) {
  char digits[24];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  Write(digits + at, sizeof digits - at);
}

void EventPrinter::OnDocumentStart(const YAML::Mark&) { Write("+DOC\n"); }
void EventPrinter::OnDocumentEnd() { Write("-DOC\n"); }

void EventPrinter::OnNull(const YAML::Mark&, YAML::AnchorId anchor) {
  Write("=VAL");
  Properties(std::string(), anchor);
  Write(" :\n");
}

void EventPrinter::OnAlias(const YAML::Mark&, YAML::AnchorId anchor) {
  Write("=ALI *");
  WriteNumber(anchor);
  Write("\n");
}

void EventPrinter::OnScalar(const YAML::Mark&, const std::string& tag,
                            YAML::AnchorId anchor, const std::string& value) {
  Scalar(tag, anchor, tag == "?" || value.empty() ? ':' : '"', value);
}

void EventPrinter::OnStyledScalar(const YAML::Mark& mark,
                                  const std::string& tag,
                                  YAML::AnchorId anchor,
                                  const std::string& value,
                                  const YAML::ScalarForm& form) {
  switch (form.style) {
    case YAML::ScalarStyle::Plain: return Scalar(tag, anchor, ':', value);
    case YAML::ScalarStyle::SingleQuoted:
      return Scalar(tag, anchor, '\'', value);
    case YAML::ScalarStyle::DoubleQuoted:
      return Scalar(tag, anchor, '"', value);
    case YAML::ScalarStyle::Literal: return Scalar(tag, anchor, '|', value);
    case YAML::ScalarStyle::Folded: return Scalar(tag, anchor, '>', value);
    case YAML::ScalarStyle::Default: break;
  }
  OnScalar(mark, tag, anchor, value);
}

void EventPrinter::Scalar(const std::string& tag, YAML::AnchorId anchor,
                          char style, const std::string& value) {
  Write("=VAL");
  Properties(tag, anchor);
  // A plain scalar has the tag "!" only when the text wrote it.
  if (style == ':' && tag == "!") Write(" <!>");
  const char mark[2] = {' ', style};
  Write(mark, 2);
  Escape(value, [this](const char* data, std::size_t size) {
    Write(data, size);
  });
  Write("\n");
}

void EventPrinter::OnSequenceStart(const YAML::Mark&, const std::string& tag,
                                   YAML::AnchorId anchor,
                                   YAML::EmitterStyle::value style) {
  Write("+SEQ");
  if (style == YAML::EmitterStyle::Flow) Write(" []");
  Properties(tag, anchor);
  Write("\n");
}

void EventPrinter::OnSequenceEnd() { Write("-SEQ\n"); }

void EventPrinter::OnMapStart(const YAML::Mark&, const std::string& tag,
                              YAML::AnchorId anchor,
                              YAML::EmitterStyle::value style) {
  Write("+MAP");
  if (style == YAML::EmitterStyle::Flow) Write(" {}");
  Properties(tag, anchor);
  Write("\n");
}

void EventPrinter::OnMapEnd() { Write("-MAP\n"); }

}  // namespace treeloom_tools
