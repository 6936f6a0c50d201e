// SPDX-License-Identifier: MIT
// The Node handle and its iterators.
#include "treeloom/node/node.h"

#include <memory>
#include <string>
#include <utility>

#include "treeloom/exceptions.h"
#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "error_messages.h"
#include "node/node_messages.h"

namespace YAML {

namespace {

// A key that is a non-negative decimal integer, for indexing sequences.
bool AsIndexText(const std::string& text, std::size_t& index) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<std::size_t>(ch - '0');
  }
  index = value;
  return true;
}

bool AsIndex(const detail::node& key, std::size_t& index) {
  return key.type() == NodeType::Scalar && AsIndexText(key.scalar(), index);
}

// What a missing key's handle remembers, for the messages of the reads
// that throw. It rides in the handle's holder as the deleter of an empty
// shared pointer: the holder of such a handle owns no pool, every other
// handle's holder has no deleter of this type, and the handle stays as
// small as any other.
struct MissingKey {
  std::string what;  // the key, as the message shows it
  NodeType::value kind;
  Mark where;
  void operator()(detail::memory_holder*) const {}
};

std::string NotFoundText(const MissingKey& missing) {
  return std::string(ErrorMsg::InvalidNode) + ErrorMsg::DetailSeparator +
         missing.what + ErrorMsg::NotFound +
         detail::DescribePlace(missing.kind, missing.where);
}

}  // namespace

Node::Node() : valid(true), target(nullptr) {}

Node::Node(NodeType::value type)
    : valid(true),
      holder(std::make_shared<detail::memory_holder>()),
      target(&holder->create_node()) {
  target->set_type(type);
}

Node::Node(Invalid) : valid(false), target(nullptr) {}

Node::Node(const std::string& text) : Node(ScalarNode(text)) {}
Node::Node(const char* text) : Node(ScalarNode(text)) {}
Node::Node(std::string_view text) : Node(ScalarNode(text)) {}

Node Node::ScalarNode(std::string_view text) {
  Node node(NodeType::Scalar);
  node.target->set_scalar(std::string(text));
  return node;
}

Node::Node(detail::node& node, std::shared_ptr<detail::memory_holder> holder_)
    : valid(true), holder(std::move(holder_)), target(&node) {}

Node::Node(const Node& other) = default;

Node::Node(Node&& other) noexcept
    : valid(other.valid),
      holder(std::move(other.holder)),
      target(other.target) {
  other.target = nullptr;
}

Node::~Node() = default;

Node Node::Missing(const std::string& what, NodeType::value kind,
                   const YAML::Mark& where) {
  Node missing(Invalid{});
  missing.holder = std::shared_ptr<detail::memory_holder>(
      nullptr, MissingKey{what, kind, where});
  return missing;
}

void Node::ThrowNoValue() const {
  if (!valid) {
    if (const MissingKey* missing = std::get_deleter<MissingKey>(holder))
      throw InvalidNode(NotFoundText(*missing));
    throw InvalidNode();
  }
  // An undefined node that a changing lookup or an index one past the end
  // added: the collection that waits for it tells which key it was.
  if (target) {
    if (const detail::node* owner = target->waiting_collection()) {
      if (owner->type() == NodeType::Map) {
        for (const detail::node_pair& pair : owner->map())
          if (pair.second == target)
            throw InvalidNode(NotFoundText(
                {detail::DescribeKey(pair.first), NodeType::Map,
                 owner->mark()}));
      } else if (owner->type() == NodeType::Sequence) {
        const auto& entries = owner->sequence();
        for (std::size_t i = 0; i < entries.size(); ++i)
          if (entries[i] == target)
            throw InvalidNode(NotFoundText(
                {ErrorMsg::ShownIndex + std::to_string(i),
                 NodeType::Sequence, owner->mark()}));
      }
    }
  }
  throw InvalidNode(std::string(ErrorMsg::InvalidNode) +
                    ErrorMsg::DetailSeparator + ErrorMsg::NoValue);
}

bool Node::IsDefined() const {
  if (!valid) return false;
  return target ? target->defined() : true;
}

NodeType::value Node::Type() const {
  if (Absent()) return NodeType::Undefined;
  ThrowIfInvalid();
  return target ? target->type() : NodeType::Null;
}

Mark Node::Mark() const {
  if (Absent()) return YAML::Mark::NullMark();
  ThrowIfInvalid();
  return target ? target->mark() : YAML::Mark::NullMark();
}

const std::string& Node::Scalar() const {
  if (!IsDefined()) ThrowNoValue();
  return target ? target->scalar() : detail::node_data::empty_scalar();
}

const std::string& Node::Tag() const {
  if (Absent()) return detail::node_data::empty_scalar();
  ThrowIfInvalid();
  return target ? target->tag() : detail::node_data::empty_scalar();
}

void Node::SetTag(const std::string& tag) {
  EnsureNode();
  target->set_tag(tag);
}

EmitterStyle::value Node::Style() const {
  if (Absent()) return EmitterStyle::Default;
  ThrowIfInvalid();
  return target ? target->style() : EmitterStyle::Default;
}

void Node::SetStyle(EmitterStyle::value style) {
  EnsureNode();
  // A collection's recorded layout is that of its style: it goes with it.
  if (style != target->style() && (target->type() == NodeType::Sequence ||
                                   target->type() == NodeType::Map))
    target->set_layout(0);
  target->set_style(style);
}

ScalarForm Node::Form() const {
  ThrowIfInvalid();
  return target ? target->form() : ScalarForm();
}

void Node::SetForm(const ScalarForm& form) {
  EnsureNode();
  target->set_form(form);
}

NodeComments Node::Comments() const {
  ThrowIfInvalid();
  const detail::node_notes* notes = target ? target->notes() : nullptr;
  return notes ? notes->comments : NodeComments();
}

void Node::SetComments(const NodeComments& comments) {
  EnsureNode();
  detail::node_notes* notes = target->edit_notes();
  if (!notes) return;
  notes->comments = comments;
  target->tidy_notes();
}

std::size_t Node::size() const {
  if (Absent()) return 0;
  ThrowIfInvalid();
  return target ? target->size() : 0;
}

bool Node::is(const Node& other) const {
  // A missing key's handle names no node, so it is no node's same.
  if (!Absent()) ThrowIfInvalid();
  if (!other.Absent()) other.ThrowIfInvalid();
  if (!valid || !other.valid) return false;
  if (!target || !other.target) return !target && !other.target;
  return target->is(*other.target);
}

void Node::EnsureNode() {
  ThrowIfInvalid();
  if (target) return;
  holder = std::make_shared<detail::memory_holder>();
  target = &holder->create_node();
  target->mark_defined();
}

void Node::AssignData(const Node& value) {
  EnsureNode();
  value.ThrowIfInvalid();
  if (!value.target) {
    target->set_null();
    return;
  }
  holder->merge(*value.holder);
  target->set_data(*value.target);
}

Node& Node::operator=(const Node& other) & { return AssignNode(other); }
Node& Node::operator=(const Node& other) && { return AssignNode(other); }

Node& Node::AssignNode(const Node& other) {
  ThrowIfInvalid();
  other.ThrowIfInvalid();
  if (is(other)) return *this;
  if (!target) {
    holder = other.holder;
    target = other.target;
    return *this;
  }
  if (!other.target) {
    target->set_null();
    return *this;
  }
  holder->merge(*other.holder);
  target->set_ref(*other.target);
  target = other.target;
  return *this;
}

void Node::swap(Node& other) noexcept {
  std::swap(valid, other.valid);
  holder.swap(other.holder);
  std::swap(target, other.target);
}

void Node::reset(const Node& other) {
  valid = other.valid;
  holder = other.holder;
  target = other.target;
}

void Node::push_back(const Node& entry) {
  EnsureNode();
  entry.ThrowIfInvalid();
  Node stored = entry;
  stored.EnsureNode();
  holder->merge(*stored.holder);
  target->push_back(*stored.target, holder);
}

Node Node::Get(const Node& key) const {
  if (Absent()) return *this;  // looking further into a missing key
  if (!valid) return Node(Invalid{});
  if (key.Absent()) return key;
  key.ThrowIfInvalid();
  const detail::node* keyNode = key.target;
  if (!target)
    return Missing(detail::DescribeKey(keyNode), NodeType::Null,
                   YAML::Mark::NullMark());
  if (target->type() == NodeType::Sequence && keyNode) {
    std::size_t index = 0;
    if (AsIndex(*keyNode, index)) {
      const auto& entries = target->sequence();
      if (index < entries.size()) return Node(*entries[index], holder);
      return Missing(ErrorMsg::ShownIndex + std::to_string(index),
                     NodeType::Sequence, target->mark());
    }
  }
  if (target->type() == NodeType::Map && keyNode) {
    const std::size_t at = target->find_pair(*keyNode);
    if (at != detail::node_data::npos)
      return Node(*target->map()[at].second, holder);
  }
  return Missing(detail::DescribeKey(keyNode), target->type(), target->mark());
}

// The same matches as Get(Node(key)): a scalar of that text indexes a
// sequence when it is a number and matches scalar keys of the same text.
Node Node::GetText(const std::string& key) const {
  if (Absent()) return *this;  // looking further into a missing key
  if (!valid) return Node(Invalid{});
  if (!target)
    return Missing(ErrorMsg::ShownScalarKey + detail::QuotedText(key),
                   NodeType::Null, YAML::Mark::NullMark());
  if (target->type() == NodeType::Sequence) {
    std::size_t index = 0;
    if (AsIndexText(key, index)) {
      const auto& entries = target->sequence();
      if (index < entries.size()) return Node(*entries[index], holder);
      return Missing(ErrorMsg::ShownIndex + std::to_string(index),
                     NodeType::Sequence, target->mark());
    }
  }
  if (target->type() == NodeType::Map) {
    const std::size_t at = target->find_text(key);
    if (at != detail::node_data::npos)
      return Node(*target->map()[at].second, holder);
  }
  return Missing(ErrorMsg::ShownScalarKey + detail::QuotedText(key),
                 target->type(), target->mark());
}

// A key that is there is found by its text; anything else takes the way
// of a key node.
Node Node::GetOrAddText(const std::string& key) {
  if (Absent()) return *this;
  EnsureNode();
  target->drop_stale_index();
  const std::size_t at = target->find_stored_text(key);
  if (at != detail::node_data::npos)
    return Node(*target->map()[at].second, holder);
  return GetOrAdd(ScalarNode(key));
}

Node Node::GetOrAdd(const Node& key) {
  // Nothing can be added to a missing key; its handle stays missing and an
  // assignment through it throws.
  if (Absent()) return *this;
  EnsureNode();
  key.ThrowIfInvalid();
  Node stored = key;
  stored.EnsureNode();

  if (target->type() == NodeType::Sequence) {
    std::size_t index = 0;
    if (AsIndex(*stored.target, index)) {
      const auto& entries = target->sequence();
      if (index < entries.size()) return Node(*entries[index], holder);
      if (index == entries.size()) {
        // One past the end appends a new, still undefined entry.
        detail::node& entry = holder->create_node();
        target->push_back(entry, holder);
        return Node(entry, holder);
      }
    }
  }
  // A map that only probes have made is not defined yet, but its pairs
  // are there: probing a missing key again finds the pair the first probe
  // added rather than adding another.
  target->drop_stale_index();
  const std::size_t at = target->find_stored_pair(*stored.target);
  if (at != detail::node_data::npos)
    return Node(*target->map()[at].second, holder);
  holder->merge(*stored.holder);
  detail::node& value = target->add_pair(*stored.target, holder);
  return Node(value, holder);
}

bool Node::Remove(const Node& key) {
  if (Absent() || key.Absent()) return false;
  ThrowIfInvalid();
  key.ThrowIfInvalid();
  if (!target || !key.target) return false;
  if (target->type() == NodeType::Sequence) {
    std::size_t index = 0;
    return AsIndex(*key.target, index) && target->remove_entry(index);
  }
  if (target->type() != NodeType::Map) return false;
  target->drop_stale_index();
  const std::size_t at = target->find_pair(*key.target);
  if (at == detail::node_data::npos) return false;
  return target->remove(*target->map()[at].first, holder);
}

void Node::ForceInsert(const Node& key, const Node& value) {
  EnsureNode();
  Node k = key;
  Node v = value;
  k.EnsureNode();
  v.EnsureNode();
  holder->merge(*k.holder);
  holder->merge(*v.holder);
  target->insert(*k.target, *v.target, holder);
}

void Node::ThrowBadConversion(const std::string& typeName) const {
  throw BadConversion(Mark(), std::string(ErrorMsg::BadConversion) +
                                  ErrorMsg::ConversionTarget + typeName +
                                  ErrorMsg::DetailSeparator +
                                  detail::DescribeValue(target));
}

Node::iterator Node::begin() {
  if (Absent()) return iterator();
  ThrowIfInvalid();
  if (!target) return iterator();
  return iterator(target->begin(), holder);
}

Node::iterator Node::end() {
  if (Absent()) return iterator();
  ThrowIfInvalid();
  if (!target) return iterator();
  return iterator(target->end(), holder);
}

Node::const_iterator Node::begin() const {
  return const_cast<Node*>(this)->begin();
}

Node::const_iterator Node::end() const {
  return const_cast<Node*>(this)->end();
}

NodeIteratorValue::NodeIteratorValue()
    : Node(Invalid{}), std::pair<Node, Node>(Node(Invalid{}), Node(Invalid{})) {}

NodeIteratorValue::NodeIteratorValue(const Node& entry)
    : Node(entry), std::pair<Node, Node>(Node(Invalid{}), Node(Invalid{})) {}

NodeIteratorValue::NodeIteratorValue(const Node& key, const Node& value)
    : Node(Invalid{}), std::pair<Node, Node>(key, value) {}

void NodeIteratorValue::Bind(const Node& entry, const Node& key,
                             const Node& value) {
  Node::reset(entry);
  first.reset(key);
  second.reset(value);
}

NodeIterator::NodeIterator(const detail::collection_iterator& pos,
                           std::shared_ptr<detail::memory_holder> holder_)
    : position(pos), holder(std::move(holder_)) {}

// A sequence counts its entries up to the first one that is not defined
// (appended by a lookup one past the end and never assigned), and shows
// the same entries: iteration stops there, as size() does.
bool NodeIterator::AtEnd() const {
  if (position.at_end()) return true;
  return position.kind() == detail::collection_iterator::sequence &&
         !position.entry()->defined();
}

// The element is built on first use at each position: the end position is
// never dereferenced, and a position that is only compared costs nothing.
void NodeIterator::Load() const {
  if (loaded) return;
  if (AtEnd()) throw BadDereference(YAML::Mark::NullMark(), ErrorMsg::BadDereference);
  const Node invalid{Node::Invalid{}};
  if (position.kind() == detail::collection_iterator::sequence) {
    value.Bind(Node(*position.entry(), holder), invalid, invalid);
  } else {
    const detail::node_pair pair = position.pair();
    value.Bind(invalid, Node(*pair.first, holder), Node(*pair.second, holder));
  }
  loaded = true;
}

NodeIterator& NodeIterator::operator++() {
  if (!AtEnd()) ++position;
  loaded = false;
  return *this;
}

bool NodeIterator::operator==(const NodeIterator& other) const {
  const bool end = AtEnd();
  if (end || other.AtEnd()) return end && other.AtEnd();
  return position == other.position;
}

}  // namespace YAML
