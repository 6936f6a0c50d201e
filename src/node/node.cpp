// SPDX-License-Identifier: MIT
// The defined-state rules of nodes and the pools.
#include "treeloom/node/detail/node.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "node/break_store.h"
#include "treeloom/node/detail/memory.h"

namespace YAML {
namespace detail {

// Dependents may chain as deep as the graph: walked with an explicit stack,
// each node's dependents in address order, depth first.
void node::mark_undefined_defined() {
  if (!waited()) {
    data()->mark_defined();
    return;
  }
  std::vector<node*> pending{this};
  while (!pending.empty()) {
    node* current = pending.back();
    pending.pop_back();
    if (current->defined()) continue;
    current->data()->mark_defined();
    if (!current->waited()) continue;
    const std::vector<node*> waiting = current->take_dependents();
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
      pending.push_back(*it);
  }
}

// A map key's payload that is given up or replaced is a change to the key;
// the payload it takes on is a key's from then on.
void node::set_data(const node& other) {
  note_shared();
  other.note_shared();
  if (data()->is_key()) {
    note_key_change();
    other.data()->mark_as_key();
  }
  const bool wasDefined = defined();
  owner()->set_identity_data(other.data());
  if (!wasDefined && defined()) release_dependents();
}

void node::set_ref(const node& other) {
  note_shared();
  other.note_shared();
  if (data()->is_key()) {
    note_key_change();
    other.data()->mark_as_key();
  }
  const bool wasDefined = defined();
  word = reinterpret_cast<std::uintptr_t>(other.owner()) | (word & Tags);
  if (!wasDefined && defined()) release_dependents();
}

// This node reads as defined now, through a payload it took over: what
// waited for it is defined too.
void node::release_dependents() {
  if (!waited()) return;
  for (node* dependent : take_dependents()) dependent->mark_defined();
}

void node::set_type(NodeType::value type) {
  if (type != NodeType::Undefined) mark_defined();
  data()->set_type(type);
}

void node::set_tag(const std::string& tag) {
  mark_defined();
  data()->set_tag(tag);
}

void node::set_null() {
  mark_defined();
  data()->set_null();
}

void node::set_scalar(const std::string& scalar) {
  mark_defined();
  data()->set_scalar(scalar);
}

void node::set_style(EmitterStyle::value style) {
  mark_defined();
  data()->set_style(style);
}

void node::push_back(node& n, const shared_memory_holder& mem) {
  data()->push_back(n, mem);
  n.link_dependent(*this);
}

void node::insert(node& key, node& value, const shared_memory_holder& mem) {
  data()->insert(key, value, mem);
  key.link_dependent(*this);
  value.link_dependent(*this);
}

void node::adopt_entries(node* const* entries, std::size_t count) {
  data()->append_entries(entries, count);
  link_each(entries, count);
}

void node::adopt_pairs(node* const* sides, std::size_t count,
                       const shared_memory_holder& mem) {
  data()->append_pairs(sides, count, mem);
  link_each(sides, 2 * count);
}

// link_dependent of each with this node, which is marked defined once for
// all of them that are: nearly every entry of a loaded collection is.
void node::link_each(node* const* nodes, std::size_t count) {
  bool anyDefined = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (nodes[i]->defined())
      anyDefined = true;
    else
      nodes[i]->link_dependent(*this);
  }
  if (anyDefined) mark_defined();
}

// Only the value is linked: the key of a lookup is normally defined
// already, and linking it would define the map by the mere lookup. The
// map becomes defined when the value does, as its pair starts to count.
node& node::get(node& key, const shared_memory_holder& mem) {
  node& value = data()->get(key, mem);
  value.link_dependent(*this);
  return value;
}

node& node::add_pair(node& key, const shared_memory_holder& mem) {
  node& value = data()->add_pair(key, mem);
  value.link_dependent(*this);
  return value;
}

class node_block;

namespace {

// The cells of a block lie in one run of memory, aligned to a power of two
// at least its size, that begins with the address of the block: a node
// finds its block by rounding its own address down to that alignment,
// which its cell's payload records, so that a cell holds no pointer to its
// block. Runs double in size as a pool grows, from one cell up to the
// largest run, so a small graph takes little room and a large one few
// allocations.
constexpr unsigned FirstRunLog = 7;     // 128 bytes: one cell
constexpr unsigned LargestRunLog = 16;  // 64 KiB
// The block's address, padded to a cell, so that every cell is aligned to
// a cache line.
constexpr std::size_t RunHeader = sizeof(node_cell);
// Left free at the end of a run of the largest size, so that a store of
// them asks for a little less than a power of two bytes: room for the
// allocator's own header without a page more.
constexpr std::size_t RunSlack = 32;
// The runs of the largest size are taken from allocations of this many at
// once: an allocation aligned to a run's size leaves room before it that
// the allocator marks as free by writing into its last page, a page the
// graph would not have touched otherwise.
constexpr unsigned RunsPerStore = 16;

constexpr std::size_t RunBytes(unsigned log) { return std::size_t{1} << log; }

// Runs of the largest size, side by side in one allocation, shared by the
// blocks built in them and freed with the last of those.
class run_store {
 public:
  explicit run_store(std::size_t used)
      : memory(static_cast<char*>(::operator new(
            (RunsPerStore - 1) * RunBytes(LargestRunLog) + used,
            std::align_val_t{RunBytes(LargestRunLog)}))) {}
  run_store(const run_store&) = delete;
  run_store& operator=(const run_store&) = delete;
  ~run_store() {
    ::operator delete(memory, std::align_val_t{RunBytes(LargestRunLog)});
  }

  bool spare() const { return taken < RunsPerStore; }
  char* take() { return memory + RunBytes(LargestRunLog) * taken++; }

 private:
  char* memory;
  unsigned taken = 0;
};

}  // namespace

// A block of nodes with their payloads, built in place one at a time and
// never moved.
class node_block {
 public:
  // The block whose run is the `log`-th power of two bytes; one of the
  // largest size comes from `from`, which has a spare run.
  node_block(unsigned log, std::shared_ptr<run_store> from)
      : runs(std::move(from)),
        alignLog(log),
        capacity(Capacity(log)),
        run(runs ? runs->take()
                  : static_cast<char*>(::operator new(
                        RunHeader + capacity * sizeof(node_cell),
                        std::align_val_t{RunBytes(log)}))),
        cells(reinterpret_cast<node_cell*>(run + RunHeader)) {
    node_block* self = this;
    std::memcpy(run, &self, sizeof self);
  }
  node_block(const node_block&) = delete;
  node_block& operator=(const node_block&) = delete;
  ~node_block() {
    for (std::size_t i = used; i > 0; --i) cells[i - 1].~node_cell();
    if (!runs) ::operator delete(run, std::align_val_t{RunBytes(alignLog)});
  }

  /// The most nodes that a run of the `log`-th power of two bytes holds.
  static constexpr std::size_t Capacity(unsigned log) {
    return (RunBytes(log) - RunHeader - (log == LargestRunLog ? RunSlack : 0)) /
           sizeof(node_cell);
  }
  /// The bytes of a run that its cells use, from its header on.
  static constexpr std::size_t UsedBytes(unsigned log) {
    return RunHeader + Capacity(log) * sizeof(node_cell);
  }

  /// The block holding `n`.
  static node_block* of(const node* n) {
    const node_cell* c = reinterpret_cast<const node_cell*>(n);
    const std::uintptr_t mask =
        (std::uintptr_t{1} << c->data.cell_alignment_log()) - 1;
    node_block* block = nullptr;
    std::memcpy(&block,
                reinterpret_cast<const void*>(
                    reinterpret_cast<std::uintptr_t>(n) & ~mask),
                sizeof block);
    return block;
  }

  bool full() const { return used == capacity; }
  std::size_t size() const { return used; }
  unsigned run_log() const { return alignLog; }
  /// The store of the block's run, while it has runs to give.
  std::shared_ptr<run_store> spare_runs() const {
    return runs && runs->spare() ? runs : nullptr;
  }

  node_span span() const {
    return {reinterpret_cast<const char*>(&cells[0].vertex), sizeof(node_cell),
            used, shared, notes != nullptr};
  }
  void mark_shared() { shared = true; }

  node& create() {
    node_cell* c = new (cells + used) node_cell(alignLog);
    ++used;
    return c->vertex;
  }

  // A document with comments gives most blocks notes, yet most of their
  // nodes have none. A slot per cell, numbered from 1, names the notes of
  // those that have: a dump asks every node in the order of the cells, so
  // the slots are read in order and the notes, made mostly in that order
  // too, lie close together, where a table keyed by node took a fetch from
  // memory or two for every node with notes.
  const node_notes* find_notes(const node* n) const {
    if (!notes) return nullptr;
    const std::uint16_t slot = notes->slots[index_of(n)];
    return slot == 0 ? nullptr : &notes->store[slot - 1];
  }
  node_notes& notes_of(const node* n) {
    if (!notes) {
      notes = std::make_unique<notes_table>();
      notes->slots.assign(capacity, 0);
    }
    std::uint16_t& slot = notes->slots[index_of(n)];
    if (slot == 0) {
      // The notes dropped before are used again, so that notes set and
      // cleared over and over take no more room.
      if (!notes->unused.empty()) {
        slot = notes->unused.back();
        notes->unused.pop_back();
      } else {
        notes->store.emplace_back();
        slot = static_cast<std::uint16_t>(notes->store.size());
      }
    }
    return notes->store[slot - 1];
  }
  void drop_notes(const node* n) {
    if (!notes) return;
    std::uint16_t& slot = notes->slots[index_of(n)];
    if (slot == 0) return;
    notes->store[slot - 1] = node_notes();
    notes->unused.push_back(slot);
    slot = 0;
  }

  // The payload that the identity a cell of this block began reads
  // instead of the cell's own, for those given one by node::set_data.
  node_data* moved_data(const node* n) const { return moved[index_of(n)]; }
  void move_data(const node* n, node_data* to) {
    if (!moved) moved = std::make_unique<node_data*[]>(capacity);
    moved[index_of(n)] = to;
  }

  // The nodes waiting for a node of this block, for the few nodes that
  // have any (undefined ones that something was linked to).
  std::vector<node*>& dependents_of(const node* n) {
    if (!waiting) waiting = std::make_unique<waiting_table>();
    return (*waiting)[n];
  }
  const std::vector<node*>* find_dependents(const node* n) const {
    if (!waiting) return nullptr;
    const auto it = waiting->find(n);
    return it == waiting->end() ? nullptr : &it->second;
  }
  std::vector<node*> take_dependents(const node* n) {
    std::vector<node*> taken;
    if (!waiting) return taken;
    const auto it = waiting->find(n);
    if (it == waiting->end()) return taken;
    taken = std::move(it->second);
    waiting->erase(it);
    return taken;
  }

  // A node's breaks count while it reads the payload of its own cell and
  // that payload is still a scalar of the text they were taken from.
  scalar_breaks find_breaks(const node* n) const {
    if (!breaks) return scalar_breaks();
    const std::uint32_t at = index_of(n);
    const node_data* own = &cells[at].data;
    if (n->payload() != own || !own->breaks_fit() ||
        own->type() != NodeType::Scalar)
      return scalar_breaks();
    return breaks->find(at);
  }
  void keep_breaks(const node* n, const std::vector<std::size_t>& offsets) {
    if (!breaks) breaks = std::make_unique<break_store>(capacity);
    const std::uint32_t at = index_of(n);
    if (breaks->keep(at, offsets.data(), offsets.size()))
      cells[at].data.set_breaks_fit();
  }
  void copy_breaks(const node* n, const scalar_breaks& from) {
    if (!breaks) breaks = std::make_unique<break_store>(capacity);
    const std::uint32_t at = index_of(n);
    if (breaks->copy(at, from)) cells[at].data.set_breaks_fit();
  }
  void drop_breaks(const node* n) {
    if (breaks) breaks->drop(index_of(n));
  }
  /// Called once the block is full: a load adds no more breaks to it.
  void seal() {
    if (breaks) breaks->shrink();
  }

 private:
  using waiting_table = std::unordered_map<const node*, std::vector<node*>>;

  // A node is the first member of its cell.
  std::uint32_t index_of(const node* n) const {
    return static_cast<std::uint32_t>(
        (reinterpret_cast<const char*>(n) -
         reinterpret_cast<const char*>(cells)) /
        sizeof(node_cell));
  }

  // The notes of the block's nodes: a slot per cell, and the notes
  // themselves, which stay in place as more are made. Made for the first
  // node of the block that has notes, so that a block without them costs
  // nothing more than a pointer.
  struct notes_table {
    std::vector<std::uint16_t> slots;
    std::deque<node_notes> store;
    std::vector<std::uint16_t> unused;  // slots of notes dropped
  };
  std::unique_ptr<notes_table> notes;
  std::unique_ptr<waiting_table> waiting;
  std::unique_ptr<node_data*[]> moved;  // by cell; see moved_data
  std::unique_ptr<break_store> breaks;
  std::shared_ptr<run_store> runs;  // null for a run of the block's own
  unsigned alignLog;
  std::size_t capacity;
  std::size_t used = 0;
  bool shared = false;
  char* run;  // the run of the cells, from its header on
  node_cell* cells;
};

// A slot of the notes of a node names any node of a block in 16 bits.
static_assert(node_block::Capacity(LargestRunLog) <= 0xFFFF,
              "a notes slot names any node of a block");
static_assert(node_block::UsedBytes(LargestRunLog) + RunSlack <=
                  RunBytes(LargestRunLog),
              "a run ends before the next one");

node_block* node::home() const { return node_block::of(this); }

node_data* node::moved_data() const { return home()->moved_data(this); }

void node::set_identity_data(node_data* to) {
  if (to == &reinterpret_cast<node_cell*>(this)->data) {
    word &= ~MovedBit;
    return;
  }
  home()->move_data(this, to);
  word |= MovedBit;
}

void node::note_shared() const {
  // A node's tags live in the low bits of the address of a cell.
  static_assert(alignof(node_cell) > Tags, "cells leave room for tags");
  home()->mark_shared();
}

void node::link_dependent(node& other) {
  if (defined()) {
    other.mark_defined();
    return;
  }
  std::vector<node*>& dependents = home()->dependents_of(this);
  word |= WaitedBit;
  const auto pos =
      std::lower_bound(dependents.begin(), dependents.end(), &other);
  if (pos == dependents.end() || *pos != &other)
    dependents.insert(pos, &other);
}

const node* node::waiting_collection() const {
  if (!waited()) return nullptr;
  const std::vector<node*>* dependents = home()->find_dependents(this);
  return dependents && !dependents->empty() ? dependents->front() : nullptr;
}

std::vector<node*> node::take_dependents() {
  word &= ~WaitedBit;
  return home()->take_dependents(this);
}

const node_notes* node::notes() const { return home()->find_notes(this); }

node_notes* node::edit_notes() { return &home()->notes_of(this); }

void node::tidy_notes() {
  const node_notes* n = notes();
  if (n && n->empty()) home()->drop_notes(this);
}

scalar_breaks node::breaks() const { return home()->find_breaks(this); }

void node::keep_breaks(const std::vector<std::size_t>& offsets) {
  node_block* block = home();
  if (offsets.empty())
    block->drop_breaks(this);
  else
    block->keep_breaks(this, offsets);
}

void node::copy_breaks(const scalar_breaks& from) {
  node_block* block = home();
  if (from.empty())
    block->drop_breaks(this);
  else
    block->copy_breaks(this, from);
}

memory::memory() = default;
memory::~memory() = default;

node& memory::create_node() {
  if (!current || current->full()) add_block();
  return current->create();
}

// Apart from create_node, so that making a node in a block with room is a
// few stores.
__attribute__((noinline)) void memory::add_block() {
  if (current) current->seal();
  const unsigned log =
      current ? std::min(current->run_log() + 1, LargestRunLog) : FirstRunLog;
  std::shared_ptr<run_store> store;
  if (log == LargestRunLog) {
    store = current->spare_runs();
    if (!store)
      store = std::make_shared<run_store>(node_block::UsedBytes(LargestRunLog));
  }
  auto block = std::make_shared<node_block>(log, std::move(store));
  current = block.get();
  held.insert(current);
  blocks.push_back(std::move(block));
}

void memory::merge(const memory& other) {
  if (&other == this) return;
  for (const auto& block : other.blocks)
    if (held.insert(block.get()).second) blocks.push_back(block);
  // The blocks are shared from now on: nodes that the other pool creates
  // later go into a block of its own, not into one this pool holds too.
  other.current = nullptr;
}

void memory::spans(std::vector<node_span>& out) const {
  for (const auto& block : blocks)
    if (block->size() > 0) out.push_back(block->span());
}

std::size_t memory::size() const {
  std::size_t n = 0;
  for (const auto& block : blocks) n += block->size();
  return n;
}

const memory& memory_holder::root() const {
  const memory* p = pool.get();
  while (p->joined) p = p->joined.get();
  return *p;
}

memory& memory_holder::joined_pool() {
  while (pool->joined) pool = pool->joined;  // copies before it releases
  return *pool;
}

void memory_holder::merge(memory_holder& other) {
  memory& mine = current_pool();
  memory& theirs = other.current_pool();
  if (&mine == &theirs) return;
  // The pool with fewer blocks gives them up, so that a pool is redirected
  // only when its set at least doubles and chains stay logarithmic.
  const bool keepMine = mine.blocks.size() >= theirs.blocks.size();
  std::shared_ptr<memory>& kept = keepMine ? pool : other.pool;
  std::shared_ptr<memory>& given = keepMine ? other.pool : pool;
  kept->merge(*given);
  given->blocks.clear();
  given->held.clear();
  given->joined = kept;
  given = kept;
}

}  // namespace detail
}  // namespace YAML
