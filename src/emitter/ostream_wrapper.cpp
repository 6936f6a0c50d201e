// SPDX-License-Identifier: MIT
// The emitter's output sink.
#include "treeloom/ostream_wrapper.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace YAML {

ostream_wrapper::ostream_wrapper() : buffer(1, '\0'), stream(nullptr) {}

std::string ostream_wrapper::release() {
  if (stream) return std::string();
  buffer.resize(position);
  std::string text;
  text.swap(buffer);
  buffer.assign(1, '\0');
  position = 0;
  line = 0;
  column = 0;
  inComment = false;
  return text;
}

ostream_wrapper::ostream_wrapper(std::ostream& out) : stream(&out) {}

void ostream_wrapper::reserve(std::size_t n) {
  // The room past the text is NUL, as str() relies on.
  if (!stream && buffer.size() < n + 1) buffer.resize(n + 1, '\0');
}

ostream_wrapper::~ostream_wrapper() = default;

void ostream_wrapper::CountLines(const char* text, std::size_t n) {
  std::size_t afterLast = 0;  // one past the last line feed
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != '\n') continue;
    ++line;
    afterLast = i + 1;
  }
  column = n - afterLast;
  inComment = false;
}

void ostream_wrapper::WriteBlanks(std::size_t n) {
  static constexpr char Run[ShortWrite + 1] = "                ";
  while (n > 0) {
    const std::size_t part = std::min(n, ShortWrite);
    write(Run, part);
    n -= part;
  }
}

void ostream_wrapper::WriteOut(const char* p, std::size_t n) {
  if (n == 0) return;
  if (!stream && n <= ShortWrite) {
    const std::size_t need = position + n + 1;
    if (buffer.size() < need)
      buffer.resize(std::max(need, 2 * buffer.size()), '\0');
    WriteShort(p, n);
    return;
  }
  WriteLong(p, n);
}

void ostream_wrapper::WriteLong(const char* p, std::size_t n) {
  if (stream) {
    stream->write(p, static_cast<std::streamsize>(n));
  } else {
    // Grown by doubling, so that the many short writes of an emitter cost
    // a copy each; the new room is NUL, as str() relies on.
    const std::size_t need = position + n + 1;
    if (buffer.size() < need)
      buffer.resize(std::max(need, 2 * buffer.size()), '\0');
    char* to = buffer.data() + position;
    if (n <= ShortWrite) {
      for (std::size_t i = 0; i < n; ++i) to[i] = p[i];
    } else {
      std::memcpy(to, p, n);
    }
  }
  position += n;
  const char* const end = p + n;
  const char* from = p;
  if (n > ShortWrite) {
    from = static_cast<const char*>(std::memchr(p, '\n', n));
    if (from == nullptr) from = end;
  }
  const char* last = nullptr;
  for (const char* q = from; q != end; ++q) {
    if (*q != '\n') continue;
    ++line;
    last = q;
  }
  if (last == nullptr) {
    column += n;
    return;
  }
  column = static_cast<std::size_t>(end - last - 1);
  inComment = false;
}

}  // namespace YAML
