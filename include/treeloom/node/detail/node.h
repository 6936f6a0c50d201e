// SPDX-License-Identifier: MIT
// node: the vertex of a node graph. A node reaches its payload through an
// identity (node_ref), which nodes may share (then they are the same node);
// a node also keeps the nodes that become defined when it does.
#ifndef TREELOOM_NODE_DETAIL_NODE_H_
#define TREELOOM_NODE_DETAIL_NODE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/node/comments.h"
#include "treeloom/node/detail/node_data.h"
#include "treeloom/node/detail/scalar_breaks.h"

namespace YAML {
namespace detail {

/// The identity of a node: nodes that share one are the same node. Only
/// its address is ever used (see node::identity), the address of the cell
/// whose node first had it.
class node_ref;

class node_block;

/// How a document's text was marked, kept with its root node: what stood
/// before its "---", the marker itself, and its "..." with what followed.
struct document_marks {
  /// The lines before the "---", in order: comments (with the blanks
  /// before them), empty strings for blank lines, and directives as
  /// written ("%TAG !e! tag:example.com,2000:", a comment on the line
  /// included).
  std::vector<std::string> prologue;
  /// The handles the %TAG directives among them declared, with their
  /// prefixes: tags are written back through them.
  std::vector<std::pair<std::string, std::string>> tags;
  bool start = false;  ///< an explicit "---"
  /// The comment on the "---" line when the root node began on a later
  /// line, and its column.
  std::string startComment;
  std::size_t startCommentColumn = 0;
  /// The root node (its properties, for a block collection) began on the
  /// "---" line.
  bool rootOnStartLine = false;
  bool end = false;  ///< an explicit "..."
  /// The lines after the "...", as in the prologue.
  std::vector<std::string> epilogue;
};

/// How a flow collection written over several lines was laid out, beyond
/// what the marks of its nodes tell: where its closing bracket stood,
/// whether a "," followed its last entry, the comment after its opening
/// bracket and the lines before its closing one. A collection on one line
/// has none.
/// The layout byte (node::layout()) of a flow collection read over several
/// lines, with nothing else to record: whether its closing bracket stood
/// on a line of its own and a "," after the last entry, and the bracket's
/// column plus one (below FlowCloseColumns), so never 0. Others keep it in
/// their flow_marks; a collection read on one line has neither, and its
/// entries stay on one line.
constexpr unsigned FlowCloseOwnLine = 0x80;
constexpr unsigned FlowTrailingComma = 0x40;
constexpr unsigned FlowCloseColumns = 0x3F;

struct flow_marks {
  Mark::value_type closeLine = -1;
  Mark::value_type closeColumn = -1;
  bool trailingComma = false;
  std::string openComment;
  std::size_t openCommentColumn = 0;
  std::vector<std::string> last;
};

/// What a node may carry besides its payload: its comments and the name
/// its anchor had. Held apart, in a table of the node's block that exists
/// only once some node of the block has notes, so that nodes without them
/// cost nothing. Where a scalar's lines were broken, which many more
/// nodes have, is kept apart from these (node::breaks).
struct node_notes {
  NodeComments comments;
  std::string anchor;
  /// Of a document's root, how the document was marked; shared by clones.
  std::shared_ptr<const document_marks> document;
  /// Of a flow collection written over several lines with comments in
  /// it (or a closing bracket far right), how; shared by clones, and not
  /// changed once loaded.
  std::shared_ptr<flow_marks> flow;

  bool empty() const {
    return comments.empty() && anchor.empty() && !document && !flow;
  }
};

/// A node lives in a cell of a block of its pool, made there by the block
/// alone: the block is found from the node's address (see node.cpp).
class TREELOOM_API node {
 public:
  node(const node&) = delete;
  node& operator=(const node&) = delete;

  /// Two nodes are the same node when they share their identity.
  bool is(const node& other) const { return owner() == other.owner(); }
  const node_ref* identity() const {
    return reinterpret_cast<const node_ref*>(owner());
  }

  bool defined() const { return data()->defined(); }
  Mark mark() const { return data()->mark(); }
  NodeType::value type() const { return data()->type(); }
  const std::string& scalar() const { return data()->scalar(); }
  const std::string& tag() const { return data()->tag(); }
  EmitterStyle::value style() const { return data()->style(); }
  ScalarForm form() const { return data()->form(); }
  unsigned null_spelling() const { return data()->null_spelling(); }
  unsigned layout() const { return data()->layout(); }
  bool loaded() const { return data()->loaded(); }
  void set_loaded(bool l) { data()->set_loaded(l); }
  bool anchor_first() const { return data()->anchor_first(); }
  void set_anchor_first(bool f) { data()->set_anchor_first(f); }

  /// Marks this node defined and, through them, every dependent.
  void mark_defined() {
    if (!defined()) mark_undefined_defined();
  }
  /// `other` becomes defined when this node does (at once if it is).
  void link_dependent(node& other);
  /// The first of the nodes waiting for this one to become defined: for an
  /// entry or value that was added undefined, the collection it was added
  /// to. Null when nothing waits.
  const node* waiting_collection() const;

  /// Counts a collection entry or map side that now holds this node. A
  /// second one, like sharing a node_ref or payload, marks the node's block
  /// as one where a graph may reach a node twice; a replay of a graph whose
  /// blocks are all unmarked needs no count of the references to each node.
  void note_link() {
    const std::uintptr_t links = word & LinkBits;
    if (links > 0) note_shared();
    if (links < 2) ++word;
  }
  bool linked() const { return (word & LinkBits) != 0; }

  /// Makes this node the same node as `other` (shares its node_ref); if
  /// that makes it defined, its dependents become defined too.
  void set_ref(const node& other);
  /// Shares the payload of `other`, marking this node defined if it is.
  void set_data(const node& other);

  void set_mark(const Mark& mark) { data()->set_mark(mark); }
  /// Any kind but NodeType::Undefined marks the node defined first;
  /// NodeType::Undefined makes only the payload undefined and leaves the
  /// dependents as they are.
  void set_type(NodeType::value type);
  void set_tag(const std::string& tag);
  void set_null();
  void set_scalar(const std::string& scalar);
  void set_style(EmitterStyle::value style);
  /// The node's notes, or null when it has none.
  const node_notes* notes() const;
  /// The node's notes, made empty when it has none.
  node_notes* edit_notes();
  /// Drops the notes when they have become empty.
  void tidy_notes();
  /// Of a scalar read over several lines, where its text's lines were
  /// broken; empty for any other node, and once the text has changed or
  /// the node reads another node's payload. The view lasts until the
  /// breaks of a node of the same block change.
  scalar_breaks breaks() const;
  /// Keeps `offsets`, as ScalarForm::folds has them, as the breaks of the
  /// node's text now, in place of any it had; none are kept for a text
  /// too long for them (see scalar_breaks).
  void keep_breaks(const std::vector<std::size_t>& offsets);
  /// Gives the node the breaks of another, which may live in any block,
  /// for the node's text now.
  void copy_breaks(const scalar_breaks& from);
  void set_form(const ScalarForm& form) { data()->set_form(form); }
  void set_null_spelling(unsigned s) { data()->set_null_spelling(s); }
  void set_layout(unsigned l) { data()->set_layout(l); }

  std::size_t size() const { return data()->size(); }
  collection_iterator begin() const { return data()->begin(); }
  collection_iterator end() const { return data()->end(); }
  /// Entries and pairs as stored, defined or not.
  const node_seq& sequence() const { return data()->sequence(); }
  const node_map& map() const { return data()->map(); }

  void push_back(node& n, const shared_memory_holder& mem);
  void insert(node& key, node& value, const shared_memory_holder& mem);
  /// push_back of `count` entries, or insert of `count` pairs given as
  /// key, value, key, ..., at once, for nodes whose links were counted
  /// (note_link) when they were placed.
  void adopt_entries(node* const* entries, std::size_t count);
  void adopt_pairs(node* const* sides, std::size_t count,
                   const shared_memory_holder& mem);
  /// set_scalar and set_tag at once, for a new node.
  void init_scalar(const std::string& value, const std::string& tag) {
    node_data* d = data();
    if (waited() || d->is_key()) {
      set_scalar(value);
      set_tag(tag);
      return;
    }
    d->init_scalar(value, tag);
  }
  /// The same, taking the text rather than copying it.
  void init_scalar(std::string&& value, const std::string& tag) {
    node_data* d = data();
    if (waited() || d->is_key()) {
      set_scalar(value);
      set_tag(tag);
      return;
    }
    d->init_scalar(std::move(value), tag);
  }
  node* get(node& key, const shared_memory_holder& mem) const {
    return static_cast<const node_data*>(data())->get(key, mem);
  }
  /// The changing lookup. The value is linked to this node, so that
  /// defining it defines the map; the key is not, so that a lookup alone
  /// leaves an undefined map undefined.
  node& get(node& key, const shared_memory_holder& mem);
  bool remove(node& key, const shared_memory_holder& mem) {
    return data()->remove(key, mem);
  }
  bool remove_entry(std::size_t index) { return data()->remove_entry(index); }
  /// See node_data::find_pair.
  std::size_t find_pair(const node& key) const {
    return data()->find_pair(key);
  }
  std::size_t find_stored_pair(const node& key) const {
    return data()->find_stored_pair(key);
  }
  std::size_t find_text(const std::string& text) const {
    return data()->find_text(text);
  }
  std::size_t find_stored_text(const std::string& text) const {
    return data()->find_stored_text(text);
  }
  void drop_stale_index() { data()->drop_stale_index(); }
  /// The changing lookup for a key known to be missing: no scan. The value
  /// is linked as by get.
  node& add_pair(node& key, const shared_memory_holder& mem);
  /// The payload the node reads through now.
  const node_data* payload() const { return data(); }
  /// Marks the payload as a map key's (see node_data::mark_as_key).
  void mark_as_key() { data()->mark_as_key(); }

 private:
  void mark_undefined_defined();
  void link_each(node* const* nodes, std::size_t count);
  void release_dependents();

  void note_shared() const;

  friend class node_block;
  friend struct node_cell;
  node() : word(reinterpret_cast<std::uintptr_t>(this)) {}

  // The low bits of `word`: the count of links (0, 1, or 2 for two or
  // more), whether some node waits for this one, and whether the identity
  // that this cell began (whichever nodes share it now) reads a payload
  // other than the cell's own, which the cell's block then keeps.
  static constexpr std::uintptr_t LinkBits = 3;
  static constexpr std::uintptr_t WaitedBit = 4;
  static constexpr std::uintptr_t MovedBit = 8;
  static constexpr std::uintptr_t Tags = 63;

  /// The payload the node reads through.
  node_data* data() const;
  /// The node whose cell began this node's identity.
  node* owner() const { return reinterpret_cast<node*>(word & ~Tags); }
  /// The payload of the identity this node's cell began.
  node_data* own_identity_data() const;
  node_data* moved_data() const;
  /// Makes the identity this node's cell began read `to`.
  void set_identity_data(node_data* to);
  /// The block the node lives in, found from the node's address.
  node_block* home() const;
  bool waited() const { return (word & WaitedBit) != 0; }
  /// The nodes waiting for this one, taken from its block's table.
  std::vector<node*> take_dependents();

  // The cell whose node began the identity this node has (at first its
  // own), with the tags above in its low bits: a node is one word, and
  // nearly every node of a loaded document is nothing more. The nodes
  // waiting for it, which none of a loaded document has, and payloads
  // given by set_data live in tables of its block.
  std::uintptr_t word;
};

/// Where a node lives: the node and the payload it starts with, in one
/// cache line, which so answers what a walk asks of every node (its
/// identity, whether it is defined, its kind, its text); replays fetch
/// cells ahead of their turn from the node's address on. The cell's
/// address is the identity its node begins with. Made by its block alone.
struct alignas(64) node_cell {
  node vertex;
  node_data data;

 private:
  friend class node_block;
  explicit node_cell(unsigned alignLog) : data(alignLog) {}
};
static_assert(sizeof(node_cell) == 64, "a node's cell is one cache line");

inline node_data* node::own_identity_data() const {
  return (word & MovedBit) == 0
             ? &reinterpret_cast<node_cell*>(const_cast<node*>(this))->data
             : moved_data();
}

inline node_data* node::data() const { return owner()->own_identity_data(); }

}  // namespace detail
}  // namespace YAML

#endif  // TREELOOM_NODE_DETAIL_NODE_H_
