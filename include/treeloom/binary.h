// SPDX-License-Identifier: MIT
// Binary: bytes written as a Base64 scalar under the !!binary tag, and the
// conversions between bytes and Base64 text (the standard alphabet with "="
// padding and no line breaks).
#ifndef TREELOOM_BINARY_H_
#define TREELOOM_BINARY_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/export.h"

namespace YAML {

/// The Base64 text of `size` bytes at `data`, always a multiple of four
/// characters and on one line however long. `data` may be anything when
/// `size` is 0.
TREELOOM_API std::string EncodeBase64(const unsigned char* data,
                                      std::size_t size);

/// The bytes that `input` encodes. Every complete group of four characters
/// gives three bytes, fewer where its third or fourth character is "=";
/// characters after the last complete group are checked but give nothing.
/// "=" does not end the input. Any byte outside the alphabet and "="
/// (blanks and line breaks included) makes the whole result empty, which
/// cannot be told apart from the result for an empty input.
TREELOOM_API std::vector<unsigned char> DecodeBase64(const std::string& input);

/// Bytes to be written as Base64, either owned or borrowed from the caller.
/// A borrowed Binary never frees the caller's bytes, which must stay alive
/// for as long as it is used; copies of it borrow the same bytes.
class TREELOOM_API Binary {
 public:
  /// No bytes.
  Binary() = default;
  /// Borrows `size` bytes at `data`.
  Binary(const unsigned char* data, std::size_t size)
      : borrowedData(data), borrowedSize(size) {}
  /// Owns a copy of `bytes`.
  explicit Binary(std::vector<unsigned char> bytes) : owned(std::move(bytes)) {}

  /// The bytes this Binary stands for: the borrowed ones if any, else the
  /// owned ones.
  const unsigned char* data() const {
    return borrowedData ? borrowedData : owned.data();
  }
  std::size_t size() const {
    return borrowedData ? borrowedSize : owned.size();
  }

  /// Takes over the caller's array and hands back the bytes held before
  /// (a copy of them when they were borrowed); afterwards this Binary owns
  /// its bytes.
  void swap(std::vector<unsigned char>& bytes);

  /// Equal when the bytes are equal, however they are held.
  bool operator==(const Binary& other) const;
  bool operator!=(const Binary& other) const { return !(*this == other); }

 private:
  std::vector<unsigned char> owned;
  const unsigned char* borrowedData = nullptr;
  std::size_t borrowedSize = 0;
};

}  // namespace YAML

#endif  // TREELOOM_BINARY_H_
