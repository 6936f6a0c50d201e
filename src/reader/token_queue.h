// SPDX-License-Identifier: MIT
// TokenQueue: the scanner's first-in first-out queue of tokens. Every token
// keeps its address from the moment it is appended until it is removed,
// because pending simple keys point at tokens inside the queue. Storage
// comes in chunks that are reused once drained, so a long run of tokens
// costs no allocation per token.
#ifndef TREELOOM_READER_TOKEN_QUEUE_H_
#define TREELOOM_READER_TOKEN_QUEUE_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "reader/token.h"

namespace YAML {

class TokenQueue {
 public:
  TokenQueue() = default;
  TokenQueue(const TokenQueue&) = delete;
  TokenQueue& operator=(const TokenQueue&) = delete;
  ~TokenQueue() {
    while (!empty()) pop_front();
  }

  bool empty() const { return count == 0; }

  // The parser looks at the front token several times for each token, so
  // the ends are kept as plain pointers rather than found through the
  // chunk list each time.
  Token& front() { return *head; }
  const Token& front() const { return *head; }
  Token& back() { return *(tail - 1); }

  template <typename... Args>
  Token& emplace_back(Args&&... args) {
    if (tail == backEnd) AddChunk();
    Token* token = new (tail) Token(std::forward<Args>(args)...);
    ++tail;
    ++count;
    return *token;
  }
  void push_back(Token&& token) { emplace_back(std::move(token)); }

  /// Removes the back token, which the caller appended last.
  void pop_back() {
    --tail;
    tail->~Token();
    --count;
    if (tail == Begin(*chunks.back())) {
      spare.push_back(std::move(chunks.back()));
      chunks.pop_back();
      if (chunks.empty()) {
        head = tail = backEnd = frontEnd = nullptr;
      } else {
        backEnd = Begin(*chunks.back()) + ChunkTokens;
        tail = backEnd;
      }
    }
  }

  void pop_front() {
    head->~Token();
    ++head;
    --count;
    if (count == 0) {
      // Empty, which a parser taking each token as it comes leaves the
      // queue most of the time: the one chunk stays and fills again from
      // its start.
      head = tail = backEnd - ChunkTokens;
    } else if (head == frontEnd) {
      // The front chunk is drained: keep it for reuse.
      spare.push_back(std::move(chunks.front()));
      chunks.pop_front();
      head = Begin(*chunks.front());
      frontEnd = head + ChunkTokens;
    }
  }

 private:
  static constexpr std::size_t ChunkTokens = 64;
  struct Chunk {
    alignas(Token) unsigned char bytes[ChunkTokens * sizeof(Token)];
  };

  static Token* Begin(Chunk& chunk) {
    return std::launder(reinterpret_cast<Token*>(chunk.bytes));
  }

  void AddChunk() {
    // Default-initialised: the bytes are raw storage, not worth zeroing.
    if (spare.empty()) {
      chunks.push_back(std::unique_ptr<Chunk>(new Chunk));
    } else {
      chunks.push_back(std::move(spare.back()));
      spare.pop_back();
    }
    tail = Begin(*chunks.back());
    backEnd = tail + ChunkTokens;
    if (count == 0) {
      head = tail;
      frontEnd = backEnd;
    }
  }

  std::deque<std::unique_ptr<Chunk>> chunks;
  std::vector<std::unique_ptr<Chunk>> spare;
  Token* head = nullptr;     // the front token, in the first chunk
  Token* tail = nullptr;     // one past the back token, in the last chunk
  Token* backEnd = nullptr;  // the end of the last chunk
  Token* frontEnd = nullptr;  // the end of the first chunk
  std::size_t count = 0;
};

}  // namespace YAML

#endif  // TREELOOM_READER_TOKEN_QUEUE_H_
