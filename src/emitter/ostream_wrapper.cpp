// SPDX-License-Identifier: MIT
// The emitter's output sink.
#include "treeloom/ostream_wrapper.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace YAML {

ostream_wrapper::ostream_wrapper() : buffer(1, '\0'), stream(nullptr) {}

ostream_wrapper::ostream_wrapper(std::ostream& out) : stream(&out) {}

ostream_wrapper::~ostream_wrapper() = default;

void ostream_wrapper::write(const char* p, std::size_t n) {
  if (n == 0) return;
  if (stream) {
    stream->write(p, static_cast<std::streamsize>(n));
  } else {
    // Grown by doubling, so that the many short writes of an emitter cost
    // a copy each; the new room is NUL, as str() relies on.
    const std::size_t need = position + n + 1;
    if (buffer.size() < need)
      buffer.resize(std::max(need, 2 * buffer.size()), '\0');
    std::memcpy(buffer.data() + position, p, n);
  }
  position += n;
  // Most writes are an indicator or a short scalar, for which a call to
  // memchr costs more than looking.
  const void* found = nullptr;
  if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') {
        found = p + i;
        break;
      }
    }
  } else {
    found = std::memchr(p, '\n', n);
  }
  if (found == nullptr) {
    column += n;
    return;
  }
  const char* last = static_cast<const char*>(found);
  for (const char* q = last; q != p + n; ++q) {
    if (*q != '\n') continue;
    ++line;
    last = q;
  }
  column = static_cast<std::size_t>(p + n - last - 1);
  inComment = false;
}

void ostream_wrapper::update_pos(char ch) {
  Count(ch);
  // The character counted but not written reads as NUL in the buffer.
  if (!stream && buffer.size() < position + 1)
    buffer.resize(position + 1, '\0');
}

void ostream_wrapper::Count(char ch) {
  ++position;
  ++column;
  if (ch == '\n') {
    ++line;
    column = 0;
    inComment = false;
  }
}

}  // namespace YAML
