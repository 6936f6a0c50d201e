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

namespace YAML {
namespace detail {

namespace {
bool BothDefined(const node_pair& pair) {
  return pair.first->defined() && pair.second->defined();
}
}  // namespace

collection_iterator::collection_iterator(const node_data& data,
                                         kind_type kind, std::size_t index)
    : data_(&data), kind_(kind), index_(index) {
  limit_ = stored();
  if (index_ > limit_) index_ = limit_;
  skip_undefined();
  note();
}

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

bool collection_iterator::at_end() const {
  return kind_ == none || index_ >= std::min(limit_, stored());
}

node* collection_iterator::entry() const { return data_->sequence()[index_]; }

node_pair collection_iterator::pair() const { return data_->map()[index_]; }

void collection_iterator::skip_undefined() {
  if (kind_ != map) return;
  const node_map& pairs = data_->map();
  const std::size_t end = std::min(limit_, stored());
  while (index_ < end && !BothDefined(pairs[index_])) ++index_;
}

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
  if (find_noted()) ++index_;
  skip_undefined();
  note();
  return *this;
}

bool collection_iterator::operator==(const collection_iterator& other) const {
  if (kind_ != other.kind_) return false;
  if (kind_ == none) return true;
  const bool end = at_end();
  if (end || other.at_end()) return end && other.at_end();
  return data_ == other.data_ && index_ == other.index_;
}

node_data::node_data() = default;
node_data::~node_data() = default;

node_data::collection& node_data::coll() {
  if (!coll_) coll_ = std::make_unique<collection>();
  return *coll_;
}

const node_seq& node_data::sequence() const {
  static const node_seq none;
  return coll_ ? coll_->sequence : none;
}

const node_map& node_data::map() const {
  static const node_map none;
  return coll_ ? coll_->map : none;
}

const std::string& node_data::empty_scalar() {
  static const std::string empty;
  return empty;
}

void node_data::mark_defined() {
  if (type_ == NodeType::Undefined) type_ = NodeType::Null;
  defined_ = true;
}

void node_data::set_type(NodeType::value type) {
  if (type == NodeType::Undefined) {
    type_ = type;
    defined_ = false;
    return;
  }
  defined_ = true;
  if (type == type_) return;
  type_ = type;
  switch (type_) {
    case NodeType::Scalar:
      scalar_.clear();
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

void node_data::set_null() {
  defined_ = true;
  type_ = NodeType::Null;
}

void node_data::set_scalar(const std::string& scalar) {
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

void node_data::compute_seq_size() const {
  if (!coll_) return;
  collection& c = *coll_;
  const std::size_t known = c.sequence_size.load(std::memory_order_relaxed);
  std::size_t n = known;
  while (n < c.sequence.size() && c.sequence[n]->defined()) ++n;
  // Readers that advance it at once store the same value.
  if (n != known) c.sequence_size.store(n, std::memory_order_relaxed);
}

std::size_t node_data::compute_map_size() const {
  if (!coll_) return 0;
  std::size_t undefined = 0;
  for (const node_pair& pair : coll_->pending_pairs)
    if (!BothDefined(pair)) ++undefined;
  return coll_->map.size() - undefined;
}

void node_data::prune_pending_pairs() {
  if (!coll_ || coll_->pending_pairs.size() < coll_->prune_at) return;
  auto& pending = coll_->pending_pairs;
  for (auto it = pending.begin(); it != pending.end();) {
    if (BothDefined(*it))
      it = pending.erase(it);
    else
      ++it;
  }
  coll_->prune_at = std::max<std::size_t>(16, 2 * pending.size());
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

void node_data::push_back(node& n, const shared_memory_holder&) {
  if (type_ == NodeType::Undefined || type_ == NodeType::Null) {
    type_ = NodeType::Sequence;
    reset_sequence();
  }
  if (type_ != NodeType::Sequence) throw BadPushback();
  coll().sequence.push_back(&n);
  n.note_link();
}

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
    const node_pair removed = *it;
    pairs.erase(it);
    auto& pending = coll_->pending_pairs;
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

void node_data::convert_to_map(const shared_memory_holder& mem) {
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

void node_data::convert_sequence_to_map(const shared_memory_holder& mem) {
  reset_map();
  const node_seq entries = sequence();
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
  if (!key.defined() || !value.defined())
    c.pending_pairs.emplace_back(&key, &value);
}

void node_data::reset_sequence() {
  if (!coll_) return;
  coll_->sequence.clear();
  coll_->sequence_size = 0;
}

void node_data::reset_map() {
  if (!coll_) return;
  coll_->map.clear();
  coll_->pending_pairs.clear();
}

}  // namespace detail
}  // namespace YAML
