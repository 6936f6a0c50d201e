// SPDX-License-Identifier: MIT
// Streaming the standard containers into an Emitter: sequences (vector,
// deque, list, array, set) as YAML sequences, maps (map, unordered_map) as
// YAML maps in their iteration order, and a pair as a sequence of two
// entries, as a Node stores it. Elements are streamed with operator<<, so
// containers nest.
#ifndef TREELOOM_EMITTER_CONTAINERS_H_
#define TREELOOM_EMITTER_CONTAINERS_H_

#include <array>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "treeloom/emitter.h"

namespace YAML {

/// Writes every element of `seq` as one sequence entry.
template <typename Seq>
Emitter& EmitSeq(Emitter& out, const Seq& seq) {
  out << BeginSeq;
  for (const auto& entry : seq) out << entry;
  return out << EndSeq;
}

/// Writes every element of `map` as one key and value.
template <typename Map>
Emitter& EmitMap(Emitter& out, const Map& map) {
  out << BeginMap;
  for (const auto& pair : map) out << Key << pair.first << Value << pair.second;
  return out << EndMap;
}

template <typename T, typename A>
Emitter& operator<<(Emitter& out, const std::vector<T, A>& v) {
  return EmitSeq(out, v);
}
template <typename T, typename A>
Emitter& operator<<(Emitter& out, const std::deque<T, A>& v) {
  return EmitSeq(out, v);
}
template <typename T, typename A>
Emitter& operator<<(Emitter& out, const std::list<T, A>& v) {
  return EmitSeq(out, v);
}
template <typename T, std::size_t N>
Emitter& operator<<(Emitter& out, const std::array<T, N>& v) {
  return EmitSeq(out, v);
}
template <typename T, typename C, typename A>
Emitter& operator<<(Emitter& out, const std::set<T, C, A>& v) {
  return EmitSeq(out, v);
}
template <typename K, typename V, typename C, typename A>
Emitter& operator<<(Emitter& out, const std::map<K, V, C, A>& m) {
  return EmitMap(out, m);
}
template <typename K, typename V, typename H, typename E, typename A>
Emitter& operator<<(Emitter& out, const std::unordered_map<K, V, H, E, A>& m) {
  return EmitMap(out, m);
}
template <typename A, typename B>
Emitter& operator<<(Emitter& out, const std::pair<A, B>& p) {
  return out << BeginSeq << p.first << p.second << EndSeq;
}

}  // namespace YAML

#endif  // TREELOOM_EMITTER_CONTAINERS_H_
