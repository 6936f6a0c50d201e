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

  Token& front() { return Slot(chunks.front(), head); }
  const Token& front() const { return Slot(chunks.front(), head); }
  Token& back() { return Slot(chunks.back(), tail - 1); }

  template <typename... Args>
  Token& emplace_back(Args&&... args) {
    if (chunks.empty() || tail == ChunkTokens) {
      chunks.push_back(TakeChunk());
      tail = 0;
    }
    Token* token = new (&Slot(chunks.back(), tail)) Token(std::forward<Args>(args)...);
    ++tail;
    ++count;
    return *token;
  }
  void push_back(Token&& token) { emplace_back(std::move(token)); }

  /// Removes the back token, which the caller appended last.
  void pop_back() {
    back().~Token();
    --tail;
    --count;
    if (tail == 0) {
      spare.push_back(std::move(chunks.back()));
      chunks.pop_back();
      tail = chunks.empty() ? 0 : ChunkTokens;
      if (chunks.empty()) head = 0;
    }
  }

  void pop_front() {
    front().~Token();
    ++head;
    --count;
    if (count == 0) {
      // Empty, which a parser taking each token as it comes leaves the
      // queue most of the time: the one chunk stays and fills again from
      // its start.
      head = 0;
      tail = 0;
    } else if (head == ChunkTokens) {
      // The front chunk is drained: keep it for reuse.
      spare.push_back(std::move(chunks.front()));
      chunks.pop_front();
      head = 0;
    }
  }

 private:
  static constexpr std::size_t ChunkTokens = 64;
  struct Chunk {
    alignas(Token) unsigned char bytes[ChunkTokens * sizeof(Token)];
  };

  static Token& Slot(const std::unique_ptr<Chunk>& chunk, std::size_t i) {
    return *std::launder(reinterpret_cast<Token*>(chunk->bytes + i * sizeof(Token)));
  }

  std::unique_ptr<Chunk> TakeChunk() {
    // Default-initialised: the bytes are raw storage, not worth zeroing.
    if (spare.empty()) return std::unique_ptr<Chunk>(new Chunk);
    std::unique_ptr<Chunk> chunk = std::move(spare.back());
    spare.pop_back();
    return chunk;
  }

  std::deque<std::unique_ptr<Chunk>> chunks;
  std::vector<std::unique_ptr<Chunk>> spare;
  std::size_t head = 0;   // index of the front token in the first chunk
  std::size_t tail = 0;   // one past the back token in the last chunk
  std::size_t count = 0;
};

}  // namespace YAML

#endif  // TREELOOM_READER_TOKEN_QUEUE_H_
