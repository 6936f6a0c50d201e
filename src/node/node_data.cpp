// SPDX-License-Identifier: MIT
// The payload of a node and its collection rules.
#include "treeloom/node/detail/node_data.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "treeloom/exceptions.h"
#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "node/key_index.h"

namespace YAML {
namespace detail {

namespace {
// A pair with an undefined side stays stored but is left out of iteration and of the map's size
// until both sides are defined.
bool BothDefined(const node_pair& pair) {
  return pair.first->defined() && pair.second->defined();
}

// Maps smaller than this are scanned: a few comparisons cost less than
// hashing the text.
constexpr std::size_t IndexFrom = 8;

// Shared by the indexes of all maps. An index records the value it was built under and is used
// only while the two are equal, so one increment makes every existing index stale without finding
// the maps concerned.
std::atomic<std::uint64_t> KeyEpoch{0};

const std::string& NonSpecificTagText() {
  static const std::string tag("?");
  return tag;
}
const std::string& BangTagText() {
  static const std::string tag("!");
  return tag;
}
}  // namespace

std::uint64_t current_key_epoch() {
  return KeyEpoch.load(std::memory_order_acquire);
}

void note_key_change() { KeyEpoch.fetch_add(1, std::memory_order_acq_rel); }

// The limit is fixed first because the skip and the note both read it. It holds the count at
// construction, so what is appended during a loop is not visited. An index beyond the end is
// clamped to the end.
collection_iterator::collection_iterator(const node_data& data,
                                         kind_type kind, std::size_t index)
    : data_(&data), kind_(kind), index_(index) {
  limit_ = stored();
  if (index_ > limit_) index_ = limit_;
  skip_undefined();
  note();
}

// Yields 0 once the node is no longer the kind of collection the iterator was made for, which puts
// the iterator at its end instead of letting it read the wrong container.
std::size_t collection_iterator::stored() const {
  switch (kind_) {
    case sequence:
      return data_->type() == NodeType::Sequence ? data_->sequence().size()
                                                 : 0;
    case map:
      return data_->type() == NodeType::Map ? data_->map().size() : 0;
    case none:
      break;
  }
  return 0;
}

// Takes the smaller of the two bounds: the limit shuts out later additions, and the current count
// covers a collection that has shrunk since.
bool collection_iterator::at_end() const {
  return kind_ == none || index_ >= std::min(limit_, stored());
}

node* collection_iterator::entry() const { return data_->sequence()[index_]; }

node_pair collection_iterator::pair() const { return data_->map()[index_]; }

void collection_iterator::skip_undefined() {
  // Sequence entries are not skipped, so iteration also visits undefined ones, whereas size()
  // stops counting at the first of them.
  if (kind_ != map) return;
  const node_map& pairs = data_->map();
  const std::size_t end = std::min(limit_, stored());
  while (index_ < end && !BothDefined(pairs[index_])) ++index_;
}

// Remembers the nodes at the current position by address, so that the next increment can tell
// whether removals have shifted the collection in between. It must run after each move of index_,
// once undefined pairs are skipped.
void collection_iterator::note() {
  if (at_end()) {
    noted_first_ = noted_second_ = nullptr;
  } else if (kind_ == sequence) {
    noted_first_ = entry();
    noted_second_ = nullptr;
  } else {
    const node_pair p = pair();
    noted_first_ = p.first;
    noted_second_ = p.second;
  }
}

// Brings index_ and limit_ back in line with the collection after removals. True means index_ is
// at the noted element and still has to step past it; false means that element is gone and index_
// already stands at its successor.
bool collection_iterator::find_noted() {
  const std::size_t count = stored();
  auto matches = [&](std::size_t i) {
    if (kind_ == sequence) return data_->sequence()[i] == noted_first_;
    const node_pair& p = data_->map()[i];
    return p.first == noted_first_ && p.second == noted_second_;
  };
  if (index_ < count && matches(index_)) return true;
  // Only removals move what stood here, and only towards the front.
  for (std::size_t i = std::min(index_, count); i > 0; --i) {
    if (matches(i - 1)) {
      // With index_ 3 and limit_ 5, the removal of an earlier entry puts the noted one at 2:
      // removed is 1, limit_ becomes 4, and the increment then goes on to 3. The min below keeps
      // the unsigned limit from wrapping.
      const std::size_t removed = index_ - (i - 1);
      limit_ -= std::min(removed, limit_);
      index_ = i - 1;
      return true;
    }
  }
  // The noted one itself is gone; the one after it moved into its place.
  if (limit_ > 0) --limit_;
  return false;
}

collection_iterator& collection_iterator::operator++() {
  if (at_end()) return *this;
  // Removing the current element must not skip the next. In A, B, C with B removed while index_ is
  // 1, C now stands at 1, so index_ stays and limit_ drops from 3 to 2.
  if (find_noted()) ++index_;
  skip_undefined();
  note();
  return *this;
}

// Two iterators of the same kind that are both at their end are equal whatever their indexes, so a
// loop still stops at an end() taken before the collection shrank.
bool collection_iterator::operator==(const collection_iterator& other) const {
  if (kind_ != other.kind_) return false;
  if (kind_ == none) return true;
  const bool end = at_end();
  if (end || other.at_end()) return end && other.at_end();
  return data_ == other.data_ && index_ == other.index_;
}

// The wide mark is a separate allocation owned by this object; wide_mark_ tells whether the
// pointer member is the one in use.
node_data::~node_data() {
  if (wide_mark_) delete mark_.wide;
}

// The first call allocates, later wide marks reuse that allocation, and a mark whose three numbers
// all fit the narrow form frees it and goes back to inline storage.
void node_data::set_wide_mark(const Mark& mark) {
  if (!wide_mark_) {
    mark_.wide = new Mark(mark);
    wide_mark_ = true;
  } else if (Narrow(mark.pos) && Narrow(mark.line) && Narrow(mark.column)) {
    delete mark_.wide;
    wide_mark_ = false;
    set_mark(mark);
  } else {
    *mark_.wide = mark;
  }
}

// The empty tag, "?" and "!" are kept as a kind alone, without a string. Once a node has its own
// string it keeps it, and even those short tags are then written into it.
void node_data::set_other_tag(const std::string& tag) {
  if (tag_kind_ == OwnTag) {
    *coll_->rare->tag = tag;
    return;
  }
  if (tag.empty()) {
    tag_kind_ = NoTag;
    return;
  }
  if (tag.size() == 1 && (tag[0] == '?' || tag[0] == '!')) {
    tag_kind_ = tag[0] == '?' ? NonSpecificTag : BangTag;
    return;
  }
  // The string is stored before the kind changes, because stored_tag dereferences it unchecked
  // whenever the kind is OwnTag. If an allocation throws, the old kind still holds.
  coll().rare_part().tag = std::make_unique<std::string>(tag);
  tag_kind_ = OwnTag;
}

const std::string& node_data::stored_tag() const {
  switch (tag_kind_) {
    case NonSpecificTag:
      return NonSpecificTagText();
    case BangTag:
      return BangTagText();
    case OwnTag:
      return *coll_->rare->tag;
    default:
      return no_tag();
  }
}

node_data::collection::~collection() {
  delete index.load(std::memory_order_relaxed);
}

// Lookups use the index through a plain pointer, so this must not run while another thread is
// searching the map.
void node_data::drop_index() {
  if (!coll_) return;
  delete coll_->index.exchange(nullptr, std::memory_order_relaxed);
}

std::size_t node_data::find_pair(const node& key) const {
  return type() == NodeType::Map ? find_stored_pair(key) : npos;
}

// A scalar key matches by text (the same node has the same text), which
// the index answers; any other key only the same node.
std::size_t node_data::find_stored_pair(const node& key) const {
  if (key.type() == NodeType::Scalar) return find_stored_text(key.scalar());
  if (type_ != NodeType::Map || !coll_) return npos;
  const node_map& pairs = coll_->map;
  // Returns the position of the first match in stored order, counting pairs with an undefined
  // side.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].first->is(key)) return i;
  return npos;
}

std::size_t node_data::find_text(const std::string& text) const {
  return type() == NodeType::Map ? find_stored_text(text) : npos;
}

// Lets the next lookup build a fresh index. Without this, find_stored_text keeps scanning, since
// it builds only where no index exists.
void node_data::drop_stale_index() {
  if (!coll_) return;
  const key_index* index = coll_->index.load(std::memory_order_relaxed);
  if (index && index->epoch() != current_key_epoch()) drop_index();
}

// A map of 7 pairs is scanned; from 8 on, the first lookup builds an index and publishes it
// atomically, as several readers may get here at once. Sizes the index cannot hold, and stale
// indexes, fall back to the scan.
std::size_t node_data::find_stored_text(const std::string& text) const {
  if (type_ != NodeType::Map || !coll_) return npos;
  const node_map& pairs = coll_->map;
  if (pairs.size() >= IndexFrom && key_index::fits(pairs.size())) {
    // Read before the index is built: if a key changes meanwhile, the new index carries the older
    // number and counts as stale rather than current.
    const std::uint64_t epoch = current_key_epoch();
    // The acquire pairs with the release in the exchange below, so a reader that sees the pointer
    // also sees the finished index.
    key_index* index = coll_->index.load(std::memory_order_acquire);
    if (!index) {
      auto* built = new key_index(pairs, epoch);
      if (coll_->index.compare_exchange_strong(index, built,
                                               std::memory_order_acq_rel)) {
        index = built;
      } else {
        delete built;  // another reader published first; `index` is its
      }
    }
    // A stale index waits for a non-const call to drop it.
    if (index->epoch() == epoch) return index->find(pairs, text);
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const node& stored = *pairs[i].first;
    if (stored.type() == NodeType::Scalar && stored.scalar() == text) return i;
  }
  return npos;
}
// Created on first use, so a node that never needs one has a null coll_; methods that only read or
// clear test for that instead of calling this.
node_data::collection& node_data::coll() {
  if (!coll_) coll_.reset(new_collection(0, 0));
  return *coll_;
}

// Places the collection and room for its first elements in one allocation: 3 entries add the size
// of 3 pointers behind the object. Both kinds of tail start at the same address, so at most one of
// the two counts may be nonzero.
node_data::collection* node_data::new_collection(std::size_t entries,
                                                 std::size_t pairs) {
  static_assert(sizeof(collection) % alignof(node_pair) == 0,
                "entries after a collection are aligned");
  void* raw = ::operator new(sizeof(collection) + entries * sizeof(node*) +
                             pairs * sizeof(node_pair));
  auto* c = new (raw) collection();
  void* tail = static_cast<char*>(raw) + sizeof(collection);
  if (entries > 0) c->sequence.borrow(static_cast<node**>(tail), entries);
  if (pairs > 0) c->map.borrow(static_cast<node_pair*>(tail), pairs);
  return c;
}

// Matches the raw allocation and placement new in new_collection; a plain delete expression would
// not fit a block larger than the object.
void node_data::collection_deleter::operator()(collection* c) const {
  c->~collection();
  ::operator delete(c);
}

// One shared empty instance that lasts as long as the program, so a reference can be handed out
// where there is no collection.
const node_seq& node_data::no_sequence() {
  static const node_seq none;
  return none;
}

const node_map& node_data::no_map() {
  static const node_map none;
  return none;
}

const std::string& node_data::no_tag() {
  static const std::string tag;
  return tag;
}

const std::string& node_data::empty_scalar() {
  static const std::string empty;
  return empty;
}

// An undefined node becomes null; one that already has a type keeps both type and content.
void node_data::mark_defined() {
  if (defined_ && type_ != NodeType::Undefined) return;
  note_change();
  if (type_ == NodeType::Undefined) type_ = NodeType::Null;
  defined_ = true;
}

void node_data::set_type(NodeType::value type) {
  note_change();
  if (type == NodeType::Undefined) {
    type_ = type;
    defined_ = false;
    return;
  }
  defined_ = true;
  // Setting the present type again keeps the content. On a real change only the part for the new
  // type is cleared; leftovers of the old type remain stored until that type is entered again.
  if (type == type_) return;
  type_ = type;
  switch (type_) {
    case NodeType::Scalar:
      scalar_.clear();
      clear_breaks_fit();
      break;
    case NodeType::Sequence:
      reset_sequence();
      break;
    case NodeType::Map:
      reset_map();
      break;
    case NodeType::Null:
    case NodeType::Undefined:
      break;
  }
}

// Clears no content: every later switch to a sequence, map or scalar resets or overwrites its own
// part.
void node_data::set_null() {
  note_change();
  defined_ = true;
  type_ = NodeType::Null;
}

// The comparison has to come before the assignments, since it needs the old type and text.
void node_data::set_scalar(const std::string& scalar) {
  note_change();
  // The same text again is no change to where its lines were broken.
  if (breaks_fit() && (type_ != NodeType::Scalar || scalar != scalar_))
    clear_breaks_fit();
  defined_ = true;
  type_ = NodeType::Scalar;
  scalar_ = scalar;
}

std::size_t node_data::size() const {
  if (!defined_) return 0;
  switch (type_) {
    case NodeType::Sequence:
      compute_seq_size();
      return coll_ ? coll_->sequence_size.load(std::memory_order_relaxed) : 0;
    case NodeType::Map:
      return compute_map_size();
    default:
      return 0;
  }
}

// Counts the leading defined entries, going on from the last result. With entries defined,
// defined, undefined, defined the size is 2; once the third is defined, the next query continues
// to 4.
void node_data::compute_seq_size() const {
  if (!coll_) return;
  collection& c = *coll_;
  const std::size_t known = c.sequence_size.load(std::memory_order_relaxed);
  std::size_t n = known;
  while (n < c.sequence.size() && c.sequence[n]->defined()) ++n;
  // Readers that advance it at once store the same value.
  if (n != known) c.sequence_size.store(n, std::memory_order_relaxed);
}

// The pending list holds pairs that had an undefined side when added, and some may have been
// completed since, so each is checked again. With 5 stored pairs, 2 pending and one of those now
// complete, the size is 4.
std::size_t node_data::compute_map_size() const {
  if (!coll_) return 0;
  std::size_t undefined = 0;
  if (coll_->rare)
    for (const node_pair& pair : coll_->rare->pairs)
      if (!BothDefined(pair)) ++undefined;
  return coll_->map.size() - undefined;
}

void node_data::prune_pending_pairs() {
  if (!coll_ || !coll_->rare ||
      coll_->rare->pairs.size() < coll_->rare->prune_at)
    return;
  auto& pending = coll_->rare->pairs;
  for (auto it = pending.begin(); it != pending.end();) {
    if (BothDefined(*it))
      it = pending.erase(it);
    else
      ++it;
  }
  // Doubling the threshold keeps repeated insertions from rescanning a long list each time: if 20
  // pairs remain pending, the next pass waits until there are 40.
  coll_->rare->prune_at = std::max<std::size_t>(16, 2 * pending.size());
}

collection_iterator node_data::begin() const {
  if (!defined_) return {};
  switch (type_) {
    case NodeType::Sequence:
      return collection_iterator(*this, collection_iterator::sequence, 0);
    case NodeType::Map:
      return collection_iterator(*this, collection_iterator::map, 0);
    default:
      return {};
  }
}

collection_iterator node_data::end() const {
  if (!defined_) return {};
  switch (type_) {
    case NodeType::Sequence:
      return collection_iterator(*this, collection_iterator::sequence,
                                 sequence().size());
    case NodeType::Map:
      return collection_iterator(*this, collection_iterator::map,
                                 map().size());
    default:
      return {};
  }
}

// An undefined or null node turns into an empty sequence first; a map or scalar throws.
void node_data::push_back(node& n, const shared_memory_holder&) {
  if (type_ == NodeType::Undefined || type_ == NodeType::Null) {
    note_change();
    type_ = NodeType::Sequence;
    reset_sequence();
  }
  if (type_ != NodeType::Sequence) throw BadPushback();
  coll().sequence.push_back(&n);
  n.note_link();
}

// Does not look for an equal key: the pair is appended even if the key is present, and lookups
// then return the earlier one.
void node_data::insert(node& key, node& value,
                       const shared_memory_holder& mem) {
  switch (type_) {
    case NodeType::Map:
      break;
    case NodeType::Undefined:
    case NodeType::Null:
    case NodeType::Sequence:
      convert_to_map(mem);
      break;
    case NodeType::Scalar:
      throw BadSubscript();
  }
  insert_map_pair(key, value);
  prune_pending_pairs();
}

// Matches keys with is() rather than by text, and returns null where the non-const overload would
// convert the node and add a pair.
node* node_data::get(node& key, const shared_memory_holder&) const {
  if (type_ != NodeType::Map) return nullptr;
  for (const node_pair& pair : map())
    if (pair.first->is(key)) return pair.second;
  return nullptr;
}

node& node_data::get(node& key, const shared_memory_holder& mem) {
  switch (type_) {
    case NodeType::Map:
      break;
    case NodeType::Undefined:
    case NodeType::Null:
    case NodeType::Sequence:
      convert_to_map(mem);
      break;
    case NodeType::Scalar:
      throw BadSubscript();
  }
  for (const node_pair& pair : map())
    if (pair.first->is(key)) return *pair.second;
  return add_pair(key, mem);
}

// Adds without searching, so the caller must already know that the key is absent. A pair whose
// value is still undefined goes on the pending list and does not count in size().
node& node_data::add_pair(node& key, const shared_memory_holder& mem) {
  if (type_ == NodeType::Scalar) throw BadSubscript();
  if (type_ != NodeType::Map) convert_to_map(mem);
  node& value = mem->create_node();
  insert_map_pair(key, value);
  prune_pending_pairs();
  return value;
}

bool node_data::remove(node& key, const shared_memory_holder&) {
  if (type_ != NodeType::Map || !coll_) return false;
  node_map& pairs = coll_->map;
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    if (!it->first->is(key)) continue;
    // Copied because the erase invalidates the iterator, and both pointers are needed to find the
    // same pair in the pending list. Left there, it would be subtracted from the size of a map
    // that no longer holds it.
    const node_pair removed = *it;
    // The pairs after it move up: positions in the index no longer hold.
    drop_index();
    pairs.erase(it);
    if (!coll_->rare) return true;
    auto& pending = coll_->rare->pairs;
    for (auto p = pending.begin(); p != pending.end(); ++p) {
      if (p->first == removed.first && p->second == removed.second) {
        pending.erase(p);
        break;
      }
    }
    return true;
  }
  return false;
}

// The index counts stored entries, including undefined ones. If 3 entries were counted and entry 1
// goes, the cached count becomes 2; removing an entry beyond the counted ones leaves it alone.
bool node_data::remove_entry(std::size_t index) {
  if (type_ != NodeType::Sequence || !coll_ ||
      index >= coll_->sequence.size())
    return false;
  collection& c = *coll_;
  c.sequence.erase(c.sequence.begin() + static_cast<std::ptrdiff_t>(index));
  // The entries counted before the removed one are still defined, one
  // fewer of them; the count goes on from there on the next query.
  const std::size_t counted = c.sequence_size.load(std::memory_order_relaxed);
  if (index < counted)
    c.sequence_size.store(counted - 1, std::memory_order_relaxed);
  return true;
}

// Leaves a scalar unchanged without an error, so callers that need a map must reject scalars
// themselves.
void node_data::convert_to_map(const shared_memory_holder& mem) {
  if (type_ != NodeType::Map && type_ != NodeType::Scalar) note_change();
  switch (type_) {
    case NodeType::Undefined:
    case NodeType::Null:
      reset_map();
      type_ = NodeType::Map;
      break;
    case NodeType::Sequence:
      convert_sequence_to_map(mem);
      break;
    case NodeType::Map:
    case NodeType::Scalar:
      break;
  }
}

// Each position becomes a scalar key: the sequence a, b turns into "0": a, "1": b. Pairs left from
// an earlier time as a map are cleared first, and the sequence is emptied only after its entries
// have been moved over.
void node_data::convert_sequence_to_map(const shared_memory_holder& mem) {
  reset_map();
  const std::vector<node*> entries(sequence().begin(), sequence().end());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    node& key = mem->create_node();
    key.mark_defined();
    key.set_scalar(std::to_string(i));
    insert_map_pair(key, *entries[i]);
  }
  reset_sequence();
  type_ = NodeType::Map;
}

void node_data::insert_map_pair(node& key, node& value) {
  collection& c = coll();
  c.map.emplace_back(&key, &value);
  key.note_link();
  value.note_link();
  key.mark_as_key();
  // A current index is extended with the new last pair, which must already be in the map; one that
  // is stale or would outgrow its range is dropped instead.
  if (key_index* index = c.index.load(std::memory_order_relaxed)) {
    if (index->epoch() == current_key_epoch() && key_index::fits(c.map.size()))
      index->add(c.map, c.map.size() - 1);
    else
      drop_index();
  }
  if (!key.defined() || !value.defined())
    c.rare_part().pairs.emplace_back(&key, &value);
}

void node_data::append_entries(node* const* entries, std::size_t count) {
  if (type_ == NodeType::Undefined || type_ == NodeType::Null) {
    note_change();
    type_ = NodeType::Sequence;
    reset_sequence();
  }
  if (type_ != NodeType::Sequence) throw BadPushback();
  if (count == 0) return;
  // A collection built from its entries at once has them inline.
  if (!coll_) coll_.reset(new_collection(count, 0));
  coll_->sequence.append(entries, count);
}

// The array alternates keys and values and count is in pairs, so it must hold 2 * count pointers:
// pair 2 is read from positions 4 and 5. Existing pairs stay, and equal keys are not looked for.
void node_data::append_pairs(node* const* sides, std::size_t count,
                             const shared_memory_holder& mem) {
  if (type_ == NodeType::Scalar) throw BadSubscript();
  if (type_ != NodeType::Map) convert_to_map(mem);
  if (count == 0) return;
  // A collection built from its pairs at once has them inline.
  if (!coll_) coll_.reset(new_collection(0, count));
  collection& c = *coll_;
  // The index is not extended pair by pair here; the next lookup by text builds a new one if the
  // map is large enough.
  drop_index();
  c.map.reserve(c.map.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    node& key = *sides[2 * i];
    node& value = *sides[2 * i + 1];
    c.map.emplace_back(&key, &value);
    key.mark_as_key();
    if (!key.defined() || !value.defined())
      c.rare_part().pairs.emplace_back(&key, &value);
  }
  prune_pending_pairs();
}

// The cached size must go with the entries, or counting would resume beyond the end of the emptied
// sequence.
void node_data::reset_sequence() {
  if (!coll_) return;
  coll_->sequence.clear();
  coll_->sequence_size = 0;
}

void node_data::reset_map() {
  if (!coll_) return;
  drop_index();
  coll_->map.clear();
  // Only the pending pairs are reset. The rare part itself must survive, because it also holds the
  // node's own tag.
  if (coll_->rare) {
    coll_->rare->pairs.clear();
    coll_->rare->prune_at = 16;
  }
}

}  // namespace detail
}  // namespace YAML
