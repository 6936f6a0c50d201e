// SPDX-License-Identifier: MIT
// node_data: the payload of one node of a graph (kind, tag, style, mark,
// scalar text, sequence entries and map pairs). Entries, keys and values are
// plain pointers to nodes that their pool owns.
#ifndef TREELOOM_NODE_DETAIL_NODE_DATA_H_
#define TREELOOM_NODE_DETAIL_NODE_DATA_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "treeloom/emitter_style.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "treeloom/node/type.h"
#include "treeloom/scalar_style.h"

namespace YAML {
namespace detail {

class node;
class node_data;
class memory_holder;
class key_index;
using shared_memory_holder = std::shared_ptr<memory_holder>;

/// The entries of a sequence or the pairs of a map: a growing array, as a
/// vector is, whose first storage may be borrowed from its owner (a
/// collection made at the size it was first filled to lies in one
/// allocation with its entries). It owns the storage it grows into.
template <typename T>
class entry_list {
  static_assert(std::is_trivially_destructible<T>::value,
                "entries are dropped without destructors");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  entry_list() = default;
  entry_list(const entry_list&) = delete;
  entry_list& operator=(const entry_list&) = delete;
  ~entry_list() { release(); }

  /// Uses `capacity` elements at `storage`, which stays its owner's, as
  /// the first storage of an empty list.
  void borrow(T* storage, size_type capacity) {
    release();
    data_ = storage;
    capacity_ = capacity | Borrowed;
  }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T& operator[](size_type i) const { return data_[i]; }
  T& operator[](size_type i) { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(size_type n) {
    if (n > capacity()) grow_to(n);
  }
  template <typename... Args>
  void emplace_back(Args&&... args) {
    if (size_ == capacity()) grow_to(size_ < 4 ? 4 : 2 * size_);
    new (data_ + size_) T(std::forward<Args>(args)...);
    ++size_;
  }
  void push_back(const T& value) { emplace_back(value); }
  /// Appends `count` elements from `first`.
  void append(const T* first, size_type count) {
    reserve(size_ + count);
    for (size_type i = 0; i < count; ++i) new (data_ + size_ + i) T(first[i]);
    size_ += count;
  }
  /// Removes the element at `pos`; the ones after it move up.
  iterator erase(const_iterator pos) {
    const size_type at = static_cast<size_type>(pos - data_);
    for (size_type i = at; i + 1 < size_; ++i) data_[i] = data_[i + 1];
    --size_;
    return data_ + at;
  }
  /// Empties the list; its storage stays.
  void clear() { size_ = 0; }

 private:
  static constexpr size_type Borrowed = ~(~size_type{0} >> 1);

  size_type capacity() const { return capacity_ & ~Borrowed; }
  void grow_to(size_type n) {
    T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
    for (size_type i = 0; i < size_; ++i) new (fresh + i) T(data_[i]);
    release();
    data_ = fresh;
    capacity_ = n;
  }
  void release() {
    if ((capacity_ & Borrowed) == 0) ::operator delete(data_);
  }

  T* data_ = nullptr;
  size_type size_ = 0;
  size_type capacity_ = 0;  // with Borrowed set for storage not its own
};

template <typename T>
bool operator==(const entry_list<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

using node_seq = entry_list<node*>;
using node_pair = std::pair<node*, node*>;
using node_map = entry_list<node_pair>;

/// A position in a sequence or a map: the payload iterated and an index
/// into its entries or pairs, which are read afresh at every step. So a
/// position stays safe to use while the collection changes:
/// - entries and pairs added meanwhile (push_back, insert, a lookup that
///   adds a pending pair) are not visited: an iteration covers those that
///   were there when it began, and then ends;
/// - removing the current entry or pair, or one before it, moves the
///   position with the rest, so the iteration goes on with the entry after
///   it; what was removed after the position is not visited;
/// - a collection that changes kind (a sequence turned into a map by a
///   lookup, content replaced by another kind) ends the iteration.
/// Map positions skip the pairs whose key or value is not defined.
class TREELOOM_API collection_iterator {
 public:
  enum kind_type { none, sequence, map };

  collection_iterator() = default;
  /// The position `index` among the entries (kind sequence) or pairs (kind
  /// map) of `data`, iterating up to those present now.
  collection_iterator(const node_data& data, kind_type kind,
                      std::size_t index);

  kind_type kind() const { return kind_; }
  /// True past the last entry or pair to visit, and for kind none.
  bool at_end() const;
  /// The entry of a sequence position; only where at_end() is false.
  node* entry() const;
  /// The pair of a map position; only where at_end() is false.
  node_pair pair() const;

  collection_iterator& operator++();
  /// Equal when both are at their end, or at the same index of one
  /// collection; two positions of kind none are always equal.
  bool operator==(const collection_iterator& other) const;
  bool operator!=(const collection_iterator& other) const {
    return !(*this == other);
  }

 private:
  // The number of entries or pairs stored now; 0 once the collection is no
  // longer of the kind iterated.
  std::size_t stored() const;
  void skip_undefined();
  // Records what stands at the position, to find it again after removals.
  void note();
  // Moves the position to where the noted entry or pair stands now; false
  // when it was removed, the position then naming the one after it.
  bool find_noted();

  const node_data* data_ = nullptr;
  kind_type kind_ = none;
  std::size_t index_ = 0;
  std::size_t limit_ = 0;  // where the iteration ends, at most stored()
  const node* noted_first_ = nullptr;
  const node* noted_second_ = nullptr;
};

/// The process-wide count of changes to nodes that are map keys, which
/// tells a map whether its index of keys still holds (see key_index.h).
std::uint64_t current_key_epoch();
void note_key_change();

class TREELOOM_API node_data {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  node_data() : node_data(0) {}
  /// The payload a block's cell is made with (see cell_alignment_log).
  explicit node_data(unsigned cellAlignmentLog)
      : defined_(false),
        key_(false),
        tag_kind_(NoTag),
        wide_mark_(false),
        type_(NodeType::Null),
        style_(EmitterStyle::Default),
        cell_align_(cellAlignmentLog & 63u) {}
  node_data(const node_data&) = delete;
  node_data& operator=(const node_data&) = delete;
  ~node_data();

  void mark_defined();
  void set_mark(const Mark& mark) {
    if (!wide_mark_ && Narrow(mark.pos) && Narrow(mark.line) &&
        Narrow(mark.column)) {
      mark_pos_ = static_cast<std::int32_t>(mark.pos);
      mark_.narrow.line = static_cast<std::int32_t>(mark.line);
      mark_.narrow.column = static_cast<std::int32_t>(mark.column);
      return;
    }
    set_wide_mark(mark);
  }
  void set_type(NodeType::value type);
  void set_tag(const std::string& tag) {
    // The tags of nearly every node, at no call.
    if (tag_kind_ != OwnTag && tag.size() == 1 &&
        (tag[0] == '?' || tag[0] == '!')) {
      tag_kind_ = tag[0] == '?' ? NonSpecificTag : BangTag;
      return;
    }
    set_other_tag(tag);
  }
  void set_style(EmitterStyle::value style) { style_ = style; }
  void set_null();
  void set_scalar(const std::string& scalar);
  /// This payload is (part of) a map key: changes to it are noted.
  void mark_as_key() { key_ = true; }
  bool is_key() const { return key_; }
  /// How the scalar is to be written; kept apart from the text, which
  /// set_scalar and set_null leave it to.
  void set_form(const ScalarForm& form) {
    scalar_style_ = static_cast<std::uint8_t>((scalar_style_ & 0xE0u) |
                                              (form.style & 0x1Fu));
    const unsigned chomp =
        form.chomping == '-' ? 1u : form.chomping == '+' ? 2u : 0u;
    block_header_ =
        static_cast<std::uint8_t>(chomp | (form.indentation & 15u) << 2);
  }
  /// For a null written as text, which of "~", "null", "Null", "NULL"
  /// (0 to 3) it was.
  void set_null_spelling(unsigned spelling) {
    block_header_ = static_cast<std::uint8_t>(spelling & 3);
  }

  /// For a block collection, where its entries stood relative to those of
  /// the collection holding it, plus one (so 1 is a sequence flush with
  /// its key); 0 when not known.
  void set_layout(unsigned layout) {
    block_header_ = static_cast<std::uint8_t>(layout > 255 ? 0 : layout);
  }
  unsigned layout() const { return block_header_; }
  /// Set on the root of a graph built from parsed text, whose layout Dump
  /// then writes as recorded.
  void set_loaded(bool loaded) {
    scalar_style_ = static_cast<std::uint8_t>((scalar_style_ & 0x7Fu) |
                                              (loaded ? 0x80u : 0u));
  }
  bool loaded() const { return (scalar_style_ & 0x80u) != 0; }
  /// The text is still the one that the node of this payload's cell took
  /// its kept line breaks from (node::keep_breaks): another text, or
  /// another kind, clears this, and the breaks no longer count.
  bool breaks_fit() const { return (scalar_style_ & 0x20u) != 0; }
  void set_breaks_fit() {
    scalar_style_ = static_cast<std::uint8_t>(scalar_style_ | 0x20u);
  }
  void clear_breaks_fit() {
    scalar_style_ = static_cast<std::uint8_t>(scalar_style_ & ~0x20u);
  }
  /// Set where the text wrote the node's anchor before its tag.
  void set_anchor_first(bool first) {
    scalar_style_ = static_cast<std::uint8_t>((scalar_style_ & 0xBFu) |
                                              (first ? 0x40u : 0u));
  }
  bool anchor_first() const { return (scalar_style_ & 0x40u) != 0; }

  /// Of the payload a block's cell was made with: the base-2 logarithm of
  /// the alignment of the block's cells, which finds the block from the
  /// address of the cell's node. Given by the block; nothing changes it,
  /// and it stays with the cell whatever payload its node reads.
  unsigned cell_alignment_log() const { return cell_align_; }

  bool defined() const { return defined_; }
  ScalarForm form() const;
  unsigned null_spelling() const { return block_header_ & 3u; }
  Mark mark() const {
    return wide_mark_ ? *mark_.wide
                      : Mark(mark_pos_, mark_.narrow.line, mark_.narrow.column);
  }
  /// The stored kind when defined, NodeType::Undefined otherwise.
  NodeType::value type() const {
    return defined_ ? type_ : NodeType::Undefined;
  }
  const std::string& scalar() const { return scalar_; }
  const std::string& tag() const {
    return tag_kind_ == NoTag ? no_tag() : stored_tag();
  }
  EmitterStyle::value style() const { return style_; }
  /// Whether the tag is empty, and whether it is the one character `c`:
  /// for no tag, "?" and "!", the tags of nearly every node, told by two
  /// bits without reading a string.
  bool tag_empty() const {
    return tag_kind_ == NoTag || (tag_kind_ == OwnTag && stored_tag().empty());
  }
  bool tag_is(char c) const {
    if (tag_kind_ == NonSpecificTag) return c == '?';
    if (tag_kind_ == BangTag) return c == '!';
    if (tag_kind_ == NoTag) return false;
    const std::string& own = stored_tag();
    return own.size() == 1 && own[0] == c;
  }

  /// The number of defined entries (for a sequence, the leading run of
  /// them) or of pairs whose key and value are both defined.
  std::size_t size() const;

  collection_iterator begin() const;
  collection_iterator end() const;

  // Sequences.
  void push_back(node& n, const shared_memory_holder& mem);
  // Maps.
  void insert(node& key, node& value, const shared_memory_holder& mem);
  /// The value of the first pair whose key is `key` itself, or null.
  node* get(node& key, const shared_memory_holder& mem) const;
  /// As above, but turning the node into a map if needed and adding a pair
  /// with a new undefined value when there is none. Throws BadSubscript on
  /// a scalar.
  node& get(node& key, const shared_memory_holder& mem);
  bool remove(node& key, const shared_memory_holder& mem);
  /// Removes the sequence entry at `index`; false for another kind or an
  /// index past the end.
  bool remove_entry(std::size_t index);
  /// The position in map() of the first pair whose key matches `key`: the
  /// same node, or, for a scalar, any scalar of the same text. npos when
  /// there is none (and for a node that is not a map). A map of 8 pairs or
  /// more finds scalar keys through an index built on the first lookup;
  /// const lookups may build it from several threads at once.
  std::size_t find_pair(const node& key) const;
  /// find_pair among the stored pairs, whether the map is defined yet or
  /// not (the pairs of probes of an undefined map are stored already).
  std::size_t find_stored_pair(const node& key) const;
  /// find_pair and find_stored_pair for a scalar key of text `text`,
  /// without a node for it.
  std::size_t find_text(const std::string& text) const;
  std::size_t find_stored_text(const std::string& text) const;
  /// Drops an index that a change to some key has made stale, so that the
  /// next lookup builds a fresh one. Const lookups meanwhile scan: they may
  /// run on many threads at once and cannot replace an index another
  /// thread may be reading. The count of changes is one for the process,
  /// so a change to a key of any graph makes every index stale.
  void drop_stale_index();
  /// Adds a pair of `key` and a new undefined value without looking for
  /// one, turning the node into a map if needed as the changing get does.
  node& add_pair(node& key, const shared_memory_holder& mem);

  /// Turns a null or undefined node into an empty map and a sequence into a
  /// map keyed "0", "1", ...
  void convert_to_map(const shared_memory_holder& mem);
  void convert_sequence_to_map(const shared_memory_holder& mem);
  void insert_map_pair(node& key, node& value);
  /// Appends `count` entries (a sequence) or `count` pairs given as key,
  /// value, key, ... (a map) at once, in one allocation, as that many
  /// push_back or insert calls would, except that the caller has counted
  /// the links (node::note_link) already. For a node under construction;
  /// the changes are not noted as changes to keys.
  void append_entries(node* const* entries, std::size_t count);
  void append_pairs(node* const* sides, std::size_t count,
                    const shared_memory_holder& mem);
  /// Of a new node that nothing depends on and that is no key: makes it
  /// the scalar `value` tagged `tag`, as set_scalar and set_tag would.
  void init_scalar(const std::string& value, const std::string& tag) {
    defined_ = true;
    type_ = NodeType::Scalar;
    scalar_.assign(value);
    set_tag(tag);
  }
  void init_scalar(std::string&& value, const std::string& tag) {
    defined_ = true;
    type_ = NodeType::Scalar;
    scalar_ = std::move(value);
    set_tag(tag);
  }

  void reset_sequence();
  void reset_map();

  /// Sequence entries and map pairs as stored, defined or not.
  const node_seq& sequence() const;
  const node_map& map() const;

  /// The scalar text of a handle that names no node.
  static const std::string& empty_scalar();
  /// The entries and pairs of a node that has no collection.
  static const node_seq& no_sequence();
  static const node_map& no_map();
  /// The tag of a node without one.
  static const std::string& no_tag();

 private:
  void compute_seq_size() const;
  std::size_t compute_map_size() const;

  void note_change() const {
    if (key_) note_key_change();
  }

  enum tag_kind : unsigned { NoTag, NonSpecificTag, BangTag, OwnTag };
  const std::string& stored_tag() const;
  void set_other_tag(const std::string& tag);

  static bool Narrow(Mark::value_type v) {
    return v >= INT32_MIN && v <= INT32_MAX;
  }
  /// set_mark for a mark whose line or column takes more than 32 bits, or
  /// over one that did.
  void set_wide_mark(const Mark& mark);

  // The flags and kinds share one 32-bit word with the mark's position
  // (set by the constructor: bit-fields take no default member
  // initialisers).
  bool defined_ : 1;
  bool key_ : 1;
  // Nearly every node of a loaded document has one of three tags: none,
  // "?" (a plain scalar or a collection without a tag) or "!" (any other
  // scalar). Those are shared constants, told apart by two bits; a node
  // with another tag gets a string of its own, kept with its collection
  // fields (made for it if need be), which it keeps from then on, so that
  // a reference from tag() stays valid as long as the node, as a member
  // string's would.
  unsigned tag_kind_ : 2;
  bool wide_mark_ : 1;  // mark_ holds a Mark of this payload's own
  NodeType::value type_ : 3;
  EmitterStyle::value style_ : 2;
  unsigned cell_align_ : 6;  // see cell_alignment_log
  // How the text was written, in the rest of that word: no node pays for
  // it. The style byte holds the
  // scalar style in its low five bits, whether kept breaks fit the text in
  // the next (0x20, see breaks_fit), the order of the properties in the
  // next (0x40, set for an anchor written first) and, in its top bit, the
  // mark of a loaded graph's root;
  // the header the chomping (0 clip, 1 strip, 2 keep) and four times the
  // indentation indicator, or a null's spelling, or a block collection's
  // layout.
  std::uint8_t scalar_style_ = ScalarStyle::Default;
  std::uint8_t block_header_ = 0;
  // The mark, in 12 bytes: a position, line or column past 32 bits,
  // which only texts of gigabytes have, puts the whole mark on the heap
  // instead.
  std::int32_t mark_pos_ = -1;
  struct narrow_mark {
    std::int32_t line;
    std::int32_t column;
  };
  union {
    narrow_mark narrow;
    Mark* wide;  // when wide_mark_
  } mark_{{-1, -1}};
  std::string scalar_;

  // Entries and pairs live apart from the fields every node has: most nodes
  // of a document are scalars, which then pay one pointer for them.
  //
  // Reading a node through const handles must not change it, so that many
  // threads may read one graph at once. Two counts are nevertheless cached
  // and brought up to date by const calls, because an entry becomes defined
  // without its collection knowing (through a handle to the entry alone):
  // sequence_size only ever grows to the same value whoever advances it, so
  // it is atomic and its relaxed updates cannot race; the pending pairs are a
  // list, changed only by the non-const calls that add pairs, which drop
  // the pairs that became defined whenever the list has doubled since they
  // last did.
  //
  // The index of a map's keys is built by the first lookup that needs it,
  // const or not: concurrent readers may race to build it, and the first to
  // publish wins. Only non-const calls replace or drop one, which no reader
  // may overlap.
  // What few collections have: the pending pairs and a tag of their own.
  // Made for the first, and kept from then on.
  struct rare_fields {
    std::list<node_pair> pairs;  // pending
    std::size_t prune_at = 16;
    // The tag of a payload with a tag of its own.
    std::unique_ptr<std::string> tag;
  };
  struct collection {
    collection() = default;
    collection(const collection&) = delete;
    collection& operator=(const collection&) = delete;
    ~collection();

    node_seq sequence;
    std::atomic<std::size_t> sequence_size{0};
    node_map map;
    // Made for the first pair added with an undefined side, which no map
    // of a loaded document has, or for an own tag. One pointer for both
    // keeps a collection's fields at 72 bytes, which with the allocator's
    // header round to a multiple of 16 exactly.
    std::unique_ptr<rare_fields> rare;
    mutable std::atomic<key_index*> index{nullptr};

    rare_fields& rare_part() {
      if (!rare) rare = std::make_unique<rare_fields>();
      return *rare;
    }
  };
  /// Drops the pending pairs that became defined, when due.
  void prune_pending_pairs();
  /// Drops the index of the keys, for a change it cannot follow.
  void drop_index();

  collection& coll();
  /// A new collection, with storage for `entries` entries or `pairs`
  /// pairs in the same allocation.
  static collection* new_collection(std::size_t entries, std::size_t pairs);
  struct collection_deleter {
    void operator()(collection* c) const;
  };

  mutable std::unique_ptr<collection, collection_deleter> coll_;
};

// Read for every node a writer or a walk visits: kept inline.
inline ScalarForm node_data::form() const {
  ScalarForm form;
  form.style = static_cast<ScalarStyle::value>(scalar_style_ & 0x1Fu);
  if (type_ != NodeType::Scalar) return form;
  const unsigned chomp = block_header_ & 3u;
  form.chomping = chomp == 1 ? '-' : chomp == 2 ? '+' : 0;
  form.indentation = static_cast<unsigned char>(block_header_ >> 2);
  return form;
}

inline const node_seq& node_data::sequence() const {
  return coll_ ? coll_->sequence : no_sequence();
}

inline const node_map& node_data::map() const {
  return coll_ ? coll_->map : no_map();
}

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_NODE_DATA_H_
