// SPDX-License-Identifier: MIT
// The load functions.
#include "treeloom/load.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "treeloom/exceptions.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/parser.h"
#include "error_messages.h"

namespace YAML {

namespace {

// Reads a caller's characters in place: loading a string needs no copy of
// it (a string stream would hold one for the whole load).
class CharsBuf : public std::streambuf {
 public:
  CharsBuf(const char* data, std::size_t size) {
    char* begin = const_cast<char*>(data);  // only ever read
    setg(begin, begin, begin + size);
  }
};

class CharsStream : public std::istream {
 public:
  CharsStream(const char* data, std::size_t size)
      : std::istream(nullptr), buf(data, size) {
    rdbuf(&buf);
  }

 private:
  CharsBuf buf;
};

[[noreturn]] void ThrowBadFile(const std::string& filename, int error) {
  const std::string reason =
      error ? std::generic_category().message(error) : ErrorMsg::FileNotOpened;
  throw BadFile(std::string(ErrorMsg::BadFile) + ": \"" + filename + "\": " +
                reason);
}

// Opens the file for reading, or throws BadFile naming it and the reason.
// A directory opens as a stream on Linux and then reads as empty: it is
// refused here, so that it does not load as an empty document.
void OpenFile(std::ifstream& file, const std::string& filename) {
  errno = 0;
  file.open(filename);
  if (!file) ThrowBadFile(filename, errno);
  std::error_code ignored;
  if (std::filesystem::is_directory(filename, ignored))
    ThrowBadFile(filename, EISDIR);
}

}  // namespace

Node Load(std::istream& input) {
  Parser parser(input);
  NodeBuilder builder;
  if (!parser.HandleNextDocument(builder)) return Node();
  return builder.Root();
}

Node Load(const std::string& input) {
  CharsStream stream(input.data(), input.size());
  return Load(stream);
}

Node Load(const char* input) {
  CharsStream stream(input, std::strlen(input));
  return Load(stream);
}

Node Load(std::string_view input) {
  CharsStream stream(input.data(), input.size());
  return Load(stream);
}

Node LoadFile(const std::string& filename) {
  std::ifstream file;
  OpenFile(file, filename);
  return Load(file);
}

std::vector<Node> LoadAll(std::istream& input) {
  std::vector<Node> documents;
  Parser parser(input);
  for (;;) {
    NodeBuilder builder;
    if (!parser.HandleNextDocument(builder)) break;
    documents.push_back(builder.Root());
  }
  return documents;
}

std::vector<Node> LoadAll(const std::string& input) {
  CharsStream stream(input.data(), input.size());
  return LoadAll(stream);
}

std::vector<Node> LoadAll(const char* input) {
  CharsStream stream(input, std::strlen(input));
  return LoadAll(stream);
}

std::vector<Node> LoadAll(std::string_view input) {
  CharsStream stream(input.data(), input.size());
  return LoadAll(stream);
}

std::vector<Node> LoadAllFromFile(const std::string& filename) {
  std::ifstream file;
  OpenFile(file, filename);
  return LoadAll(file);
}

}  // namespace YAML
