// SPDX-License-Identifier: MIT
// The emitter's output sink.
#include "treeloom/ostream_wrapper.h"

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
    // The vector's own capacity doubling keeps one-character writes cheap.
    if (buffer.size() < position + n + 1) buffer.resize(position + n + 1, '\0');
    std::memcpy(buffer.data() + position, p, n);
  }
  for (std::size_t i = 0; i < n; ++i) Count(p[i]);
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
