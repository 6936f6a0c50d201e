// SPDX-License-Identifier: MIT
// Bulk reading, in-place input streams and buffered output for the program.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace treeloom_tools {

namespace {

// Reads fd to its end, appending to `bytes`; the size hint, when the file
// has one, sizes the string once.
bool ReadAll(int fd, std::string& bytes, std::size_t hint) {
  std::size_t used = bytes.size();
  // The extra byte lets the read that finds the end run without growing the string: with a hint of
  // 100, one read can take 100 bytes and the next still has room for 1 and gets 0.
  bytes.resize(used + (hint > 0 ? hint + 1 : std::size_t{1} << 16));
  for (;;) {
    // A read into no room would return 0 and pass for the end of the file.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = read(fd, &bytes[used], bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.resize(used);
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return true;
}

}  // namespace

// On success `error` is left untouched; after a failed read `bytes` keeps what came in before the
// failure.
bool ReadWhole(const std::string& path, std::string& bytes,
               std::string& error) {
  bytes.clear();
  if (path == "-") {
    if (ReadAll(STDIN_FILENO, bytes, 0)) return true;
    error = "cannot read <stdin>";
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::size_t hint = 0;
  if (fstat(fd, &info) == 0) {
    // A directory can be opened read-only and fails only when read, so it is caught here to give a
    // clear message.
    if (S_ISDIR(info.st_mode)) {
      close(fd);
      error = "cannot open '" + path + "': " + std::strerror(EISDIR);
      return false;
    }
    // Only a hint: ReadAll goes on until read returns 0, so a file that grows meanwhile is still
    // read to its end.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
      hint = static_cast<std::size_t>(info.st_size);
  }
  const bool ok = ReadAll(fd, bytes, hint);
  close(fd);
  if (!ok) error = "cannot read '" + path + "'";
  return ok;
}

// The bytes are not copied, so they must outlive the stream.
InPlaceStream::Buffer::Buffer(const char* data, std::size_t size) {
  char* begin = const_cast<char*>(data);  // only ever read
  setg(begin, begin, begin + size);
}

// The base is built before `buffer`, so it starts with no buffer, which sets badbit; rdbuf() then
// attaches the buffer and clears that state.
InPlaceStream::InPlaceStream(const char* data, std::size_t size)
    : std::istream(nullptr), buffer(data, size) {
  rdbuf(&buffer);
}

FdOutputBuffer::FdOutputBuffer(int fd_)
    : fd(fd_), storage(new char[Size]) {
  setp(storage.get(), storage.get() + Size);
}

// A failure here cannot be reported; a caller that needs to know flushes first.
FdOutputBuffer::~FdOutputBuffer() { Drain(); }

// write may take only part of the data, hence the loop. `failed` is never reset here, so after one
// error later calls write nothing and return false.
bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && !failed) {
    const ssize_t put = write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return !failed;
}

// The buffer is emptied even on failure, which drops its bytes.
bool FdOutputBuffer::Drain() {
  const bool ok = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(storage.get(), storage.get() + Size);
  return ok;
}

// Called with eof, this only drains, and not_eof turns that into a success value.
FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof()))
    return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

// Short writes are copied into the buffer; one as large as the buffer goes
// out directly, after what is buffered.
std::streamsize FdOutputBuffer::xsputn(const char* data,
                                       std::streamsize size) {
  const auto n = static_cast<std::size_t>(size);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
  }
  // Draining first keeps the output in order and makes room for all n bytes.
  if (n < Size) {
    if (!Drain()) return 0;
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
  }
  if (!Drain() || !WriteAll(data, n)) return 0;
  return size;
}

int FdOutputBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace treeloom_tools
