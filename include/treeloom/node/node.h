// SPDX-License-Identifier: MIT
// Node: the handle of a node graph. A Node names one node together with the
// pool that owns it, so a graph lives as long as any Node into it. Copies of
// a Node name the same node: changing the graph through one is seen through
// all. Storing a node of one graph into another shares their pools.
//
// Reading:
//   YAML::Node config = YAML::LoadFile("app.yaml");
//   int port = config["server"]["port"].as<int>();          // throws if absent
//   std::string host = config["server"]["host"].as<std::string>("localhost");
//   for (const auto& entry : config["workers"]) ... entry["name"] ...
//   for (const auto& pair : config["server"]) ... pair.first, pair.second ...
//
// The read-only operator[] (on a const Node) never changes the graph. The
// changing operator[] (on a non-const Node) adds a pair for a missing key
// whose value stays undefined, and is neither counted nor iterated, until
// something is assigned to it. Either way the handle of a missing key reads
// as an undefined node: IsDefined() and operator bool are false, Type() is
// NodeType::Undefined, size() is 0, it iterates nothing, its Mark() is the
// null mark, and looking further into it finds nothing again. Only reading
// its value throws: Scalar() and as<T>() throw InvalidNode, whose message
// names the key and the map it was looked up in, while as<T>(fallback)
// returns the fallback and as<std::optional<T>>() an empty optional.
// Nothing can be written through a const lookup's missing key (it names no
// node): assignment, push_back and SetTag throw InvalidNode.
//
// A key given twice (force_insert, or a document that repeats a key) keeps
// both pairs, and iteration visits both; every lookup and conversion (as a
// std::map or std::unordered_map) reads the first.
//
// Walking a path, move the handle with reset(): cur.reset(cur[key]).
// Assignment writes into the graph: cur = cur[key] would make the node that
// cur names the same node as its child.
//
// Keys of a map match by content: a scalar key matches a scalar key of the
// same text; any other key matches only the same node. The first matching
// pair in insertion order is the one found. A map of 8 pairs or more finds
// scalar keys through an index of their texts, built by the first lookup
// (const lookups may build it from several threads at once), so a lookup
// costs the same at 10 keys as at a million. Changing a key node that a map
// holds (through an alias or a handle from an iteration) is seen by the next
// lookup; until a non-const lookup in that map, its lookups scan.
//
// Integer keys index a sequence by position; on a non-const Node, the index
// one past the end appends an entry that stays undefined until assigned, and
// until then the sequence counts and iterates only the entries before it.
//
// Shared nodes. An anchor and all its aliases load as one node, reachable
// along several paths, and a graph may even contain cycles (an alias inside
// the collection its anchor names, or a node stored into itself). Loading
// therefore stays linear in the text: the nine levels of ten aliases of the
// "billion laughs" load as 21 nodes. Code that walks a graph by following
// every entry, though (a recursive function over operator[] and iteration,
// or as<T> to nested containers, which converts a shared node once per path
// to it), does work proportional to the number of paths: 10^9 for those 21
// nodes, and never ends on a cycle. Walk untrusted graphs with VisitUnique
// or NodeWalker (treeloom/node/node_walker.h), which visit each distinct
// node once. Dump, the stream operator and Clone are linear too: they write
// or copy a shared node once and refer to it again by an alias.
//
// Threads. Nodes of different graphs may be used on different threads at
// once. Graphs that have exchanged nodes (a node of one stored into the
// other) share their storage and count as one graph from then on. One graph
// may be read on many threads at once through const Node handles (each
// thread's own handles or the same ones): Type, Scalar, size, iteration,
// the const operator[], as<T>, is, Dump, Clone and the walkers change
// nothing. While any thread changes a graph (assignment, push_back, remove,
// the non-const operator[], which adds a missing key), no other thread may
// use it. Copying and destroying handles of one graph on several threads is
// safe.
#ifndef TREELOOM_NODE_NODE_H_
#define TREELOOM_NODE_NODE_H_

#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "treeloom/emitter_style.h"
#include "treeloom/scalar_style.h"
#include "treeloom/node/comments.h"
#include "treeloom/exceptions.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "treeloom/node/detail/node_data.h"
#include "treeloom/node/detail/type_name.h"
#include "treeloom/node/type.h"

namespace YAML {

namespace detail {
class node;
class memory_holder;
}  // namespace detail

class Node;

/// Conversion between Node and T. Specialise it for your own types with
///   static Node encode(const T& value);
///   static bool decode(const Node& node, T& value);  // false: no match
/// treeloom/node/convert.h specialises it for the standard types.
template <typename T, typename Enable = void>
struct convert;

class NodeIterator;
class ConstNodeIterator;

class TREELOOM_API Node {
 public:
  using iterator = NodeIterator;
  using const_iterator = ConstNodeIterator;

  /// A handle that names no node: its Type() is NodeType::Null, it is
  /// defined, has no scalar text and no entries. Assigning to it or
  /// appending to it creates a node.
  Node();
  /// A new node of the given kind (NodeType::Undefined gives an undefined
  /// node).
  explicit Node(NodeType::value type);
  /// A new scalar node with the given text.
  static Node ScalarNode(std::string_view text);
  Node(const std::string& text);  // NOLINT: implicit, as values are
  Node(const char* text);         // NOLINT
  Node(std::string_view text);    // NOLINT
  /// A new node holding the encoding of `value` (convert<T>::encode).
  template <typename T, typename = decltype(convert<T>::encode(
                            std::declval<const T&>()))>
  Node(const T& value);  // NOLINT: implicit, as values are
  Node(const Node& other);
  Node(Node&& other) noexcept;
  ~Node();

  // --- Queries -------------------------------------------------------------

  /// False for a missing key's handle and for a node that is not defined.
  bool IsDefined() const;
  bool IsNull() const { return Type() == NodeType::Null; }
  bool IsScalar() const { return Type() == NodeType::Scalar; }
  bool IsSequence() const { return Type() == NodeType::Sequence; }
  bool IsMap() const { return Type() == NodeType::Map; }
  explicit operator bool() const { return IsDefined(); }
  bool operator!() const { return !IsDefined(); }

  /// The kind; NodeType::Undefined for a missing key's handle. Throws
  /// InvalidNode only for an iteration element used in the other shape.
  NodeType::value Type() const;
  /// Where the node began in the text, or the null mark.
  YAML::Mark Mark() const;
  /// The scalar text (empty for other kinds). Throws InvalidNode, naming
  /// the key, for a node that is not defined (a missing key's handle).
  const std::string& Scalar() const;
  const std::string& Tag() const;
  void SetTag(const std::string& tag);
  EmitterStyle::value Style() const;
  void SetStyle(EmitterStyle::value style);
  /// How the scalar was written in the text it was loaded from, and how
  /// Dump writes it where that form can carry the text (it falls back to
  /// its own choice otherwise). ScalarStyle::Default for a scalar made in
  /// code, and for a new value assigned to a node; for a null, Plain means
  /// that it was spelled out ("~", "null") rather than left empty.
  ScalarForm Form() const;
  void SetForm(const ScalarForm& form);
  /// The comments and blank lines around the node (see NodeComments),
  /// kept by Load and written back by Dump. Empty for a node made in code.
  NodeComments Comments() const;
  /// Replaces them; for a handle that names no node, makes one first.
  void SetComments(const NodeComments& comments);
  /// Defined entries of a sequence or pairs of a map; 0 for other kinds.
  std::size_t size() const;

  /// The value as T. Throws BadConversion, carrying the node's mark and
  /// naming T and the text that did not convert, when the node does not
  /// convert (convert<T>::decode returns false; an exception that decode
  /// throws passes through), or InvalidNode, naming the missing key, when
  /// there is no value (a missing key, or an entry never assigned). A
  /// std::optional<U> target gives an empty optional there instead.
  template <typename T>
  T as() const;
  /// The value as T, or `fallback` when there is none or it does not
  /// convert: when decode returns false or throws a RepresentationException
  /// (as the as<U>() calls inside a decode of one's own do). A braced
  /// fallback, as<std::vector<int>>({}), is a T.
  template <typename T, typename S = T>
  T as(const S& fallback) const;

  // --- Identity and assignment ----------------------------------------------

  /// True when both handles name the same node.
  bool is(const Node& other) const;
  /// Replaces the content of the named node by the encoding of `value`.
  template <typename T>
  Node& operator=(const T& value) & {
    AssignData(Node(value));
    return *this;
  }
  template <typename T>
  Node& operator=(const T& value) && {
    AssignData(Node(value));
    return *this;
  }
  /// Makes the named node the same node as `other`'s: afterwards changes
  /// through either are seen through both. The pools are shared first. A
  /// handle that names no node just takes `other`'s node.
  ///
  /// Assignment, copying or moving, writes into the graph: a Node is a
  /// handle, not a value. Standard algorithms that assign elements
  /// (vector::erase, std::sort, std::rotate) therefore change the documents
  /// the handles name; rearrange handles with reset() or swap() instead, or
  /// hold them in a container of std::optional<Node>. swap() below, which
  /// std::sort and std::iter_swap find, exchanges handles only.
  Node& operator=(const Node& other) &;
  Node& operator=(const Node& other) &&;
  Node& operator=(Node&& other) & { return AssignNode(other); }
  Node& operator=(Node&& other) && { return AssignNode(other); }

  /// Exchanges the handles; no graph changes.
  void swap(Node& other) noexcept;
  /// Makes this handle name what `other` names, changing no graph.
  void reset(const Node& other = Node());

  // --- Sequences ------------------------------------------------------------

  /// Appends an entry; a null or undefined node becomes a sequence. Throws
  /// BadPushback for a scalar or a map.
  template <typename T>
  void push_back(const T& value) {
    push_back(Node(value));
  }
  void push_back(const Node& entry);

  // --- Maps -----------------------------------------------------------------

  /// See the file comment for lookups, missing keys and integer indexes.
  template <typename Key>
  const Node operator[](const Key& key) const {
    return Get(Node(key));
  }
  template <typename Key>
  Node operator[](const Key& key) {
    return GetOrAdd(Node(key));
  }
  const Node operator[](const Node& key) const { return Get(key); }
  Node operator[](const Node& key) { return GetOrAdd(key); }
  // A text key is looked up by its text, without making a node of it.
  const Node operator[](const std::string& key) const { return GetText(key); }
  Node operator[](const std::string& key) { return GetOrAddText(key); }
  const Node operator[](const char* key) const { return GetText(key); }
  Node operator[](const char* key) { return GetOrAddText(key); }

  /// Removes the first pair whose key matches; false when there is none.
  /// On a sequence, an integer key removes the entry at that index (the
  /// later entries move up); false when there is none.
  template <typename Key>
  bool remove(const Key& key) {
    return Remove(Node(key));
  }
  bool remove(const Node& key) { return Remove(key); }

  /// Adds a pair without looking for an existing key, so a key may appear
  /// twice. Throws BadSubscript for a scalar.
  template <typename Key, typename Value>
  void force_insert(const Key& key, const Value& value) {
    ForceInsert(Node(key), Node(value));
  }

  // --- Iteration ------------------------------------------------------------

  /// Sequences iterate their entries up to the first one that is not
  /// defined, as size() counts them; maps their pairs whose key and value
  /// are defined (it->first, it->second). Other kinds iterate nothing.
  ///
  /// Iterators stay valid, and safe to use, whatever happens to the
  /// collection meanwhile. An iteration visits the entries or pairs that
  /// were there when begin() was called: those added meanwhile (push_back,
  /// assignment to a new key, force_insert, the non-const operator[] of a
  /// missing key) are not visited. Removing the current entry or pair, or
  /// one before it, goes on with the one after it. A collection that
  /// changes kind (a sequence that a lookup turns into a map) ends the
  /// iteration. Dereferencing an iterator at its end throws BadDereference.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

 private:
  friend class NodeEvents;
  friend class LayoutWriter;
  friend TREELOOM_API Node Clone(const Node& node);
  friend class NodeBuilder;
  friend class NodeWalker;
  friend struct NodeIteratorValue;
  friend class NodeIterator;
  friend class ConstNodeIterator;

  struct Invalid {};
  explicit Node(Invalid);
  Node(detail::node& node, std::shared_ptr<detail::memory_holder> holder);

  // A handle of a key that a lookup did not find: it reads as an undefined
  // node and remembers the key for the messages of the reads that throw.
  bool Absent() const { return !valid && holder.use_count() > 0; }
  static Node Missing(const std::string& what, NodeType::value kind,
                      const YAML::Mark& where);
  // Throws InvalidNode for a handle without a value, naming what is missing.
  [[noreturn]] void ThrowNoValue() const;
  void ThrowIfInvalid() const {
    if (!valid) ThrowNoValue();
  }
  void EnsureNode();
  void AssignData(const Node& value);
  Node& AssignNode(const Node& other);
  Node Get(const Node& key) const;
  Node GetOrAdd(const Node& key);
  Node GetText(const std::string& key) const;
  Node GetOrAddText(const std::string& key);
  bool Remove(const Node& key);
  void ForceInsert(const Node& key, const Node& value);
  [[noreturn]] void ThrowBadConversion(const std::string& typeName) const;

  bool valid;
  std::shared_ptr<detail::memory_holder> holder;
  detail::node* target;
};

inline void swap(Node& a, Node& b) noexcept { a.swap(b); }

/// Identity, as is(): true when both handles name the same node.
inline bool operator==(const Node& a, const Node& b) { return a.is(b); }
inline bool operator!=(const Node& a, const Node& b) { return !a.is(b); }
// Comparing a Node with a value would convert the value into a new node and
// always be false: compare node.as<T>() with the value instead.
template <typename T,
          typename = std::enable_if_t<!std::is_base_of<Node, T>::value>>
bool operator==(const Node&, const T&) = delete;
template <typename T,
          typename = std::enable_if_t<!std::is_base_of<Node, T>::value>>
bool operator==(const T&, const Node&) = delete;
template <typename T,
          typename = std::enable_if_t<!std::is_base_of<Node, T>::value>>
bool operator!=(const Node&, const T&) = delete;
template <typename T,
          typename = std::enable_if_t<!std::is_base_of<Node, T>::value>>
bool operator!=(const T&, const Node&) = delete;

/// The element of an iteration: for a sequence the entry itself, for a map
/// an object whose `first` and `second` are the key and the value. Using a
/// sequence element as a pair, or a pair as a node, throws InvalidNode.
struct NodeIteratorValue;
struct TREELOOM_API NodeIteratorValue : public Node, std::pair<Node, Node> {
  NodeIteratorValue();
  explicit NodeIteratorValue(const Node& entry);
  NodeIteratorValue(const Node& key, const Node& value);

  /// A sequence element assigns through to the entry, like any Node.
  using Node::operator=;

  /// The key (0) and the value (1), for structured bindings:
  ///   for (auto [key, value] : map) ...
  template <std::size_t I>
  Node& get() & {
    static_assert(I < 2, "a pair has a key and a value");
    if constexpr (I == 0) return first; else return second;
  }
  template <std::size_t I>
  const Node& get() const& {
    static_assert(I < 2, "a pair has a key and a value");
    if constexpr (I == 0) return first; else return second;
  }
  template <std::size_t I>
  Node&& get() && {
    static_assert(I < 2, "a pair has a key and a value");
    if constexpr (I == 0) return std::move(first); else return std::move(second);
  }

 private:
  friend class NodeIterator;
  // Rebinds the handles; assignment would change the graph instead.
  void Bind(const Node& entry, const Node& key, const Node& value);
};

class TREELOOM_API NodeIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = NodeIteratorValue;
  using difference_type = std::ptrdiff_t;
  using pointer = NodeIteratorValue*;
  using reference = NodeIteratorValue&;

  NodeIterator() = default;

  /// The element's handles may be assigned through (it->second = value
  /// changes the map); rebinding them moves nothing in the iteration.
  reference operator*() const {
    Load();
    return value;
  }
  pointer operator->() const {
    Load();
    return &value;
  }
  NodeIterator& operator++();
  NodeIterator operator++(int) {
    NodeIterator before(*this);
    ++*this;
    return before;
  }
  bool operator==(const NodeIterator& other) const;
  bool operator!=(const NodeIterator& other) const { return !(*this == other); }

 private:
  friend class Node;
  friend class ConstNodeIterator;
  NodeIterator(const detail::collection_iterator& pos,
               std::shared_ptr<detail::memory_holder> holder);
  void Load() const;
  bool AtEnd() const;

  detail::collection_iterator position;
  std::shared_ptr<detail::memory_holder> holder;
  mutable NodeIteratorValue value;
  mutable bool loaded = false;
};

class TREELOOM_API ConstNodeIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = const NodeIteratorValue;
  using difference_type = std::ptrdiff_t;
  using pointer = const NodeIteratorValue*;
  using reference = const NodeIteratorValue&;

  ConstNodeIterator() = default;
  ConstNodeIterator(const NodeIterator& it) : inner(it) {}  // NOLINT

  reference operator*() const { return *inner; }
  pointer operator->() const { return inner.operator->(); }
  ConstNodeIterator& operator++() {
    ++inner;
    return *this;
  }
  ConstNodeIterator operator++(int) {
    ConstNodeIterator before(*this);
    ++inner;
    return before;
  }
  bool operator==(const ConstNodeIterator& other) const {
    return inner == other.inner;
  }
  bool operator!=(const ConstNodeIterator& other) const {
    return !(inner == other.inner);
  }

 private:
  NodeIterator inner;
};

// --- Templates ----------------------------------------------------------------

template <typename T, typename>
Node::Node(const T& value) : Node(convert<T>::encode(value)) {}

namespace detail {
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <typename T>
T Node::as() const {
  // An absent value (a missing key, or an entry never assigned) is an
  // empty optional, and for anything else the same error wherever the
  // handle came from.
  if constexpr (std::is_same<T, Node>::value) {
    if (!valid && !Absent()) ThrowNoValue();
    return *this;
  } else {
    if constexpr (detail::is_optional<T>::value) {
      if (!IsDefined()) return T();
    }
    if (!IsDefined()) ThrowNoValue();
    T result{};
    if (!convert<T>::decode(*this, result))
      ThrowBadConversion(detail::type_name<T>::get());
    return result;
  }
}

template <typename T, typename S>
T Node::as(const S& fallback) const {
  if (!IsDefined()) return static_cast<T>(fallback);
  try {
    T result{};
    if (convert<T>::decode(*this, result)) return result;
  } catch (const RepresentationException&) {
    // A decode that reads parts of the node with as<U>() reports a part
    // that does not fit by throwing: the node does not convert.
  }
  return static_cast<T>(fallback);
}

/// The identity conversion.
template <>
struct convert<Node> {
  static Node encode(const Node& node) { return node; }
  static bool decode(const Node& node, Node& result) {
    result.reset(node);
    return true;
  }
};

}  // namespace YAML

// An iteration element decomposes into its key and value.
namespace std {
template <>
struct tuple_size<YAML::NodeIteratorValue>
    : std::integral_constant<std::size_t, 2> {};
template <std::size_t I>
struct tuple_element<I, YAML::NodeIteratorValue> {
  using type = YAML::Node;
};
}  // namespace std

#include "treeloom/node/convert.h"  // the standard conversions

#endif  // TREELOOM_NODE_NODE_H_
