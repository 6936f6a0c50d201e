// SPDX-License-Identifier: MIT
// An input of any length that takes no memory: `count` copies of one filler
// byte, then a short tail, handed out from one small block that is reused.
// Lets tests reach positions past 2^31 without holding gigabytes.
#ifndef TREELOOM_TESTS_SUPPORT_GENERATED_INPUT_H_
#define TREELOOM_TESTS_SUPPORT_GENERATED_INPUT_H_

#include <algorithm>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

namespace treeloom_test {

class GeneratedBuf : public std::streambuf {
 public:
  GeneratedBuf(std::uint64_t count, char filler, std::string tail)
      : left_(count), block_(1 << 16, filler), tail_(std::move(tail)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (left_ > 0) {
      const std::uint64_t n = std::min<std::uint64_t>(left_, block_.size());
      left_ -= n;
      setg(block_.data(), block_.data(), block_.data() + n);
    } else if (!tailGiven_) {
      tailGiven_ = true;
      if (tail_.empty()) return traits_type::eof();
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::uint64_t left_;
  std::vector<char> block_;
  std::string tail_;
  bool tailGiven_ = false;
};

/// An input stream over a GeneratedBuf.
struct GeneratedInput {
  GeneratedInput(std::uint64_t count, char filler, std::string tail)
      : buf(count, filler, std::move(tail)), input(&buf) {}

  GeneratedBuf buf;
  std::istream input;
};

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_GENERATED_INPUT_H_
