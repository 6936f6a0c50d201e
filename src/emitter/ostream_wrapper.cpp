// SPDX-License-Identifier: MIT
// The emitter's output sink.
#include "treeloom/ostream_wrapper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace YAML {

namespace {
// Most writes are an indicator, an indentation or a short scalar, for
// which calls to memcpy and memchr cost more than the work itself.
constexpr std::size_t Short = 16;

// True when one of the eight bytes of `word` is a line feed (a byte that
// is zero is not).
bool HasLineFeed(std::uint64_t word) {
  constexpr std::uint64_t Ones = 0x0101010101010101ull;
  const std::uint64_t x = word ^ (Ones * '\n');
  return ((x - Ones) & ~x & (Ones * 0x80)) != 0;
}
}  // namespace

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

void ostream_wrapper::WriteOut(const char* p, std::size_t n) {
  if (n == 0) return;
  if (!stream && n <= Short) {
    const std::size_t need = position + n + 1;
    if (buffer.size() < need)
      buffer.resize(std::max(need, 2 * buffer.size()), '\0');
    char* to = &buffer[position];
    // Copied as two words that overlap when n is not twice their size,
    // never reading outside the text; the same words tell whether the
    // text holds a line feed.
    std::uint64_t first = 0, last = 0;
    if (n >= 8) {
      std::memcpy(&first, p, 8);
      std::memcpy(&last, p + n - 8, 8);
      std::memcpy(to, &first, 8);
      std::memcpy(to + n - 8, &last, 8);
    } else if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
      first = a;
      last = b;
    } else if (n >= 2) {
      std::uint16_t a, b;
      std::memcpy(&a, p, 2);
      std::memcpy(&b, p + n - 2, 2);
      std::memcpy(to, &a, 2);
      std::memcpy(to + n - 2, &b, 2);
      first = a;
      last = b;
    } else {
      to[0] = p[0];
      first = static_cast<unsigned char>(p[0]);
    }
    position += n;
    if (!HasLineFeed(first) && !HasLineFeed(last)) {
      column += n;
      return;
    }
    std::size_t afterLast = 0;  // one past the last line feed
    for (std::size_t i = 0; i < n; ++i) {
      if (to[i] != '\n') continue;
      ++line;
      afterLast = i + 1;
    }
    column = n - afterLast;
    inComment = false;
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
    if (n <= Short) {
      for (std::size_t i = 0; i < n; ++i) to[i] = p[i];
    } else {
      std::memcpy(to, p, n);
    }
  }
  position += n;
  const char* const end = p + n;
  const char* from = p;
  if (n > Short) {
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
