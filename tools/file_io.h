// SPDX-License-Identifier: MIT
// The treeloom program's input and output: files read whole in bulk, a
// stream that reads such a text in place, and a buffered standard output
// that is not kept in step with C stdio.
#ifndef TREELOOM_TOOLS_FILE_IO_H_
#define TREELOOM_TOOLS_FILE_IO_H_

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace treeloom_tools {

/// Reads the whole file at `path`, or standard input for "-", into
/// `bytes`, in large blocks. False, with `error` set to the reason
/// ("cannot open 'x': No such file or directory"), when it cannot be read.
bool ReadWhole(const std::string& path, std::string& bytes,
               std::string& error);

/// An input stream over characters the caller keeps alive, read in place:
/// the parser needs no copy of a text already in memory.
class InPlaceStream : public std::istream {
 public:
  InPlaceStream(const char* data, std::size_t size);

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(const char* data, std::size_t size);
  };
  Buffer buffer;
};

/// A stream buffer writing to a file descriptor through a 64 KiB buffer
/// of its own, with one write(2) per full buffer. Standard output through
/// std::cout is kept in step with C stdio character by character; the
/// program writes nothing through stdio, so it has no need of that. A
/// failed write makes every later one fail, and `sync` report it.
class FdOutputBuffer : public std::streambuf {
 public:
  explicit FdOutputBuffer(int fd);
  ~FdOutputBuffer() override;
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool Drain();
  bool WriteAll(const char* data, std::size_t size);

  static constexpr std::size_t Size = 1 << 16;
  int fd;
  bool failed = false;
  std::unique_ptr<char[]> storage;
};

}  // namespace treeloom_tools

#endif  // TREELOOM_TOOLS_FILE_IO_H_
