// SPDX-License-Identifier: MIT
// Runs a program of Node operations read from the input over a few handle
// slots: creating nodes, assigning texts and nodes (which stores one graph
// into another), push_back, force_insert, changing and const lookups,
// remove, reset, swap, copies and handles dropped in any order, and
// iterations during which lookups, assignments and other operations run.
// Beside the graphs the program keeps a model of them (nodes, their
// identities and payloads, kept as plain indexes), and after every step
// each slot must read as the model says: defined or not, its kind, text,
// entries in order, size(), and which nodes are one node. The operations
// that would throw in the model must throw the same exception.
//
// What stays out of the programs, as behaviour the handle comment leaves
// open: assigning or storing a node that is not defined (a pending lookup
// result) into another, using a missing key's handle for anything but
// IsDefined, and changing how the collection being iterated is stored
// (push_back, remove, force_insert, a sequence turned into a map) while
// it is iterated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/exceptions.h"
#include "treeloom/node/node.h"

namespace {

using treeloom_fuzz::Check;
using treeloom_fuzz::Fail;

constexpr int Slots = 6;
constexpr std::size_t MaxNodes = 160;
constexpr int MaxSteps = 48;

// --- The model ----------------------------------------------------------------

enum Kind { Undefined, Null, Scalar, Sequence, Map };

struct Data {
  bool defined = false;
  Kind type = Null;  // as stored; reads as Undefined while not defined
  std::string text;
  std::vector<int> entries;              // nodes
  std::vector<std::pair<int, int>> pairs;  // key and value nodes
};

// A handle: names no node, is a missing key's handle, or names a node.
struct Handle {
  enum State { None, Missing, Names } state = None;
  int node = -1;
};

enum Thrown { Nothing, Pushback, Subscript };

class Model {
 public:
  // A node's identity is its ref: nodes made one node share it.
  std::vector<int> refOf;   // node -> ref
  std::vector<int> dataOf;  // ref -> data
  std::vector<Data> data;

  std::size_t nodes() const { return refOf.size(); }

  int NewNode(bool defined, Kind type, const std::string& text = "") {
    Data d;
    d.defined = defined;
    d.type = type;
    d.text = text;
    data.push_back(d);
    dataOf.push_back(static_cast<int>(data.size()) - 1);
    refOf.push_back(static_cast<int>(dataOf.size()) - 1);
    return static_cast<int>(refOf.size()) - 1;
  }
  Data& Of(int node) { return data[static_cast<std::size_t>(DataId(node))]; }
  int DataId(int node) const {
    return dataOf[static_cast<std::size_t>(refOf[static_cast<std::size_t>(node)])];
  }
  int Ref(int node) const { return refOf[static_cast<std::size_t>(node)]; }
  bool Defined(int node) { return Of(node).defined; }
  Kind Type(int node) { return Defined(node) ? Of(node).type : Undefined; }
  bool Same(int a, int b) const { return Ref(a) == Ref(b); }

  bool HandleDefined(const Handle& h) {
    if (h.state == Handle::Missing) return false;
    if (h.state == Handle::None) return true;
    return Defined(h.node);
  }
  // A handle that may be stored into a graph: it names no node or a
  // defined one.
  bool Storable(const Handle& h) {
    return h.state == Handle::None ||
           (h.state == Handle::Names && Defined(h.node));
  }

  // A scalar key matches a scalar key of the same text; any other key only
  // the same node.
  bool KeysMatch(int stored, int key) {
    if (Same(stored, key)) return true;
    return Type(stored) == Scalar && Type(key) == Scalar &&
           Of(stored).text == Of(key).text;
  }
  static bool AsIndex(const std::string& text, std::size_t& index) {
    if (text.empty() || text.size() > 18) return false;
    std::size_t value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    index = value;
    return true;
  }
  bool KeyIndex(int key, std::size_t& index) {
    return Type(key) == Scalar && AsIndex(Of(key).text, index);
  }

  // A collection that is not defined becomes defined once it holds an
  // entry, or a pair, that is: so m["a"]["b"] = 1 defines m["a"].
  void Propagate() {
    for (bool changed = true; changed;) {
      changed = false;
      for (Data& d : data) {
        if (d.defined) continue;
        bool any = false;
        if (d.type == Sequence)
          for (const int e : d.entries) any = any || Defined(e);
        if (d.type == Map)
          for (const auto& p : d.pairs)
            any = any || (Defined(p.first) && Defined(p.second));
        if (any) {
          d.defined = true;
          changed = true;
        }
      }
    }
  }

  void MarkDefined(int node) {
    Data& d = Of(node);
    if (d.defined) return;
    if (d.type == Undefined) d.type = Null;
    d.defined = true;
  }
  // A handle that names no node gets a new null node.
  void Ensure(Handle& h) {
    if (h.state == Handle::None) {
      h.state = Handle::Names;
      h.node = NewNode(true, Null);
    }
  }
  // The node a key or entry handle stands for when stored.
  int Stored(const Handle& h) {
    return h.state == Handle::None ? NewNode(true, Null) : h.node;
  }

  // The content of the named node becomes a new scalar's.
  void AssignText(Handle& h, const std::string& text) {
    Ensure(h);
    const int fresh = NewNode(true, Scalar, text);
    dataOf[static_cast<std::size_t>(Ref(h.node))] = DataId(fresh);
    Propagate();
  }

  void AssignNode(Handle& h, const Handle& g) {
    if (h.state == Handle::None && g.state == Handle::None) return;
    if (h.state == Handle::Names && g.state == Handle::Names &&
        Same(h.node, g.node))
      return;
    if (h.state == Handle::None) {
      h = g;
      return;
    }
    if (g.state == Handle::None) {
      MarkDefined(h.node);
      Of(h.node).type = Null;
      Propagate();
      return;
    }
    refOf[static_cast<std::size_t>(h.node)] = Ref(g.node);
    h.node = g.node;
    Propagate();
  }

  Thrown PushBack(Handle& h, int entry) {
    Ensure(h);
    Data& d = Of(h.node);
    if (d.type == Undefined || d.type == Null) {
      d.type = Sequence;
      d.entries.clear();
    }
    if (d.type != Sequence) return Pushback;
    d.entries.push_back(entry);
    Propagate();
    return Nothing;
  }

  // Makes the payload a map, as a changing lookup or an insertion does;
  // false for a scalar.
  bool ToMap(int node) {
    Data& d = Of(node);
    switch (d.type) {
      case Map:
        return true;
      case Scalar:
        return false;
      case Undefined:
      case Null:
        d.pairs.clear();
        d.type = Map;
        return true;
      case Sequence: {
        const std::vector<int> entries = d.entries;
        std::vector<std::pair<int, int>> pairs;
        for (std::size_t i = 0; i < entries.size(); ++i)
          pairs.emplace_back(NewNode(true, Scalar, std::to_string(i)),
                             entries[i]);
        Data& again = Of(node);  // NewNode may have moved it
        again.pairs = pairs;
        again.entries.clear();
        again.type = Map;
        return true;
      }
    }
    return false;
  }

  // The changing operator[]: the handle of the result, or what it throws.
  Thrown GetOrAdd(Handle& h, int key, Handle& result) {
    Ensure(h);
    std::size_t index = 0;
    if (Type(h.node) == Sequence && KeyIndex(key, index)) {
      const std::size_t n = Of(h.node).entries.size();
      if (index < n) {
        result = {Handle::Names, Of(h.node).entries[index]};
        return Nothing;
      }
      if (index == n) {
        const int entry = NewNode(false, Null);
        Of(h.node).entries.push_back(entry);
        result = {Handle::Names, entry};
        return Nothing;
      }
    }
    if (!ToMap(h.node)) return Subscript;
    for (const auto& p : Of(h.node).pairs)
      if (KeysMatch(p.first, key)) {
        result = {Handle::Names, p.second};
        return Nothing;
      }
    const int value = NewNode(false, Null);
    Of(h.node).pairs.emplace_back(key, value);
    result = {Handle::Names, value};
    return Nothing;
  }

  // The const operator[]; `key` is -1 for a handle that names no node.
  Handle Get(const Handle& h, int key) {
    const Handle missing{Handle::Missing, -1};
    if (h.state != Handle::Names || key < 0) return missing;
    std::size_t index = 0;
    if (Type(h.node) == Sequence && KeyIndex(key, index)) {
      const auto& entries = Of(h.node).entries;
      if (index < entries.size()) return {Handle::Names, entries[index]};
      return missing;
    }
    if (Type(h.node) != Map) return missing;
    for (const auto& p : Of(h.node).pairs)
      if (KeysMatch(p.first, key)) return {Handle::Names, p.second};
    return missing;
  }

  bool Remove(const Handle& h, int key) {
    if (h.state != Handle::Names || key < 0 || Type(h.node) != Map)
      return false;
    auto& pairs = Of(h.node).pairs;
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
      if (KeysMatch(it->first, key)) {
        pairs.erase(it);
        return true;
      }
    return false;
  }

  Thrown ForceInsert(Handle& h, int key, int value) {
    Ensure(h);
    if (!ToMap(h.node)) return Subscript;
    Of(h.node).pairs.emplace_back(key, value);
    Propagate();
    return Nothing;
  }

  // What iteration shows: a sequence's entries up to the first that is not
  // defined, a map's pairs whose key and value are defined.
  std::vector<int> SequenceShown(int node) {
    std::vector<int> out;
    for (const int e : Of(node).entries) {
      if (!Defined(e)) break;
      out.push_back(e);
    }
    return out;
  }

  // The text of the graph from a node: nodes reached again print as *N,
  // N counting distinct nodes in order of first arrival.
  std::string Render(int node, std::vector<int>& seen) {
    if (!Defined(node)) return "U";
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (seen[i] == Ref(node)) return "*" + std::to_string(i);
    seen.push_back(Ref(node));
    switch (Type(node)) {
      case Undefined:
        return "U";
      case Null:
        return "~";
      case Scalar:
        return "'" + Of(node).text + "'";
      case Sequence: {
        std::string out = "[";
        for (const int e : SequenceShown(node)) out += Render(e, seen) + ",";
        return out + "]";
      }
      case Map: {
        std::string out = "{";
        const auto pairs = Of(node).pairs;
        for (const auto& p : pairs) {
          if (!Defined(p.first) || !Defined(p.second)) continue;
          out += Render(p.first, seen) + ":";
          out += Render(p.second, seen) + ",";
        }
        return out + "}";
      }
    }
    return "?";
  }
  std::string Render(const Handle& h) {
    if (h.state == Handle::Missing) return "missing";
    if (h.state == Handle::None) return "~";
    std::vector<int> seen;
    return Render(h.node, seen);
  }
};

// --- The graphs ---------------------------------------------------------------

// The same text from the real graph, through the public API alone; size()
// must count what iteration shows.
std::string Render(const YAML::Node& node, std::vector<YAML::Node>& seen) {
  if (!node.IsDefined()) return "U";
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (seen[i].is(node)) return "*" + std::to_string(i);
  seen.push_back(node);
  std::size_t count = 0;
  std::string out;
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
      return "U";
    case YAML::NodeType::Null:
      return "~";
    case YAML::NodeType::Scalar:
      return "'" + node.Scalar() + "'";
    case YAML::NodeType::Sequence:
      out = "[";
      for (const auto& entry : node) {
        out += Render(entry, seen) + ",";
        ++count;
      }
      out += "]";
      break;
    case YAML::NodeType::Map:
      out = "{";
      for (const auto& pair : node) {
        out += Render(pair.first, seen) + ":";
        out += Render(pair.second, seen) + ",";
        ++count;
      }
      out += "}";
      break;
  }
  Check(node.size() == count, "size() differs from what iteration shows",
        out + " size " + std::to_string(node.size()));
  return out;
}

std::string Render(const std::optional<YAML::Node>& slot, const Handle& h) {
  if (h.state == Handle::Missing) return "missing";
  if (h.state == Handle::None) {
    // A handle that names no node reads as a defined null.
    Check(slot->IsDefined() && slot->IsNull() && slot->size() == 0,
          "a handle that names no node does not read as null");
    return "~";
  }
  std::vector<YAML::Node> seen;
  return Render(*slot, seen);
}

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size)
      : next(data), end(data + size) {}
  bool done() const { return next == end; }
  std::uint8_t Byte() { return next == end ? 0 : *next++; }
  int Slot() { return Byte() % Slots; }
  std::string Text() {
    static const char* const texts[] = {"a", "b", "c", "0", "1", "2", "01", "x"};
    return texts[Byte() % 8];
  }

 private:
  const std::uint8_t* next;
  const std::uint8_t* end;
};

class Runner {
 public:
  explicit Runner(Program& program_) : program(program_) {
    for (auto& slot : slots) slot.emplace();
  }

  void Run() {
    for (int step = 0; step < MaxSteps && !program.done(); ++step) {
      if (model.nodes() > MaxNodes) break;
      Step(false);
      CheckAll();
    }
  }

 private:
  // The model handle and the real one of each slot; an empty optional is
  // a dropped handle, kept in the model as one that names no node.
  std::optional<YAML::Node> slots[Slots];
  Handle handles[Slots];
  Model model;
  Program& program;
  // The payload being iterated, or -1.
  int iterating = -1;
  std::string log;

  YAML::Node& Real(int i) {
    if (!slots[i]) slots[i].emplace();
    return *slots[i];
  }
  void Set(int i, const YAML::Node& node, const Handle& h) {
    slots[i].emplace(node);
    handles[i] = h;
  }

  void CheckAll() {
    for (int i = 0; i < Slots; ++i) {
      if (!slots[i]) continue;
      Check(slots[i]->IsDefined() == model.HandleDefined(handles[i]),
            "IsDefined differs from the model", Where(i));
      if (handles[i].state == Handle::Missing) continue;
      const std::string expected = model.Render(handles[i]);
      const std::string actual = Render(slots[i], handles[i]);
      Check(actual == expected, "a graph differs from the model",
            Where(i) + "\n--- model:  " + expected + "\n--- actual: " + actual);
    }
  }
  std::string Where(int slot) {
    return "slot " + std::to_string(slot) + " after:\n" + log;
  }

  // A key: a text, or the node of a slot (one that names no node stands
  // for a new null). -2 when the slot may not be used as a key.
  int Key(bool& fromSlot, int& slot, std::string& text) {
    const std::uint8_t b = program.Byte();
    fromSlot = (b & 7) == 7;
    slot = (b >> 3) % Slots;
    if (!fromSlot) {
      text = program.Text();
      return model.NewNode(true, Scalar, text);
    }
    if (!model.Storable(handles[slot])) return -2;
    return handles[slot].state == Handle::None ? -1 : handles[slot].node;
  }
  YAML::Node RealKey(bool fromSlot, int slot, const std::string& text) {
    if (fromSlot) return Real(slot);
    return YAML::Node(text);
  }

  // Would the change of slot h's node touch how the iterated collection is
  // stored?
  bool TouchesIterated(int h) {
    return iterating >= 0 && handles[h].state == Handle::Names &&
           model.DataId(handles[h].node) == iterating;
  }

  static Thrown Caught(const YAML::Exception& e) {
    if (dynamic_cast<const YAML::BadPushback*>(&e)) return Pushback;
    if (dynamic_cast<const YAML::BadSubscript*>(&e)) return Subscript;
    Fail("an unexpected exception", e.what());
  }
  void Expect(Thrown expected, Thrown actual, const char* op) {
    Check(expected == actual, "the exception differs from the model",
          std::string(op) + " model " + std::to_string(expected) + " actual " +
              std::to_string(actual) + "\n" + log);
  }

  void Step(bool nested) {
    const std::uint8_t op = program.Byte();
    const int a = program.Slot();
    log += std::to_string(op % 16) + "(" + std::to_string(a) + ") ";
    switch (op % 16) {
      case 0: {  // a new node
        const std::uint8_t kind = program.Byte() % 6;
        switch (kind) {
          case 0:
            Set(a, YAML::Node(), {});
            break;
          case 1:
            Set(a, YAML::Node(YAML::NodeType::Null),
                {Handle::Names, model.NewNode(true, Null)});
            break;
          case 2:
            Set(a, YAML::Node(YAML::NodeType::Sequence),
                {Handle::Names, model.NewNode(true, Sequence)});
            break;
          case 3:
            Set(a, YAML::Node(YAML::NodeType::Map),
                {Handle::Names, model.NewNode(true, Map)});
            break;
          case 4: {
            const std::string text = program.Text();
            Set(a, YAML::Node(text),
                {Handle::Names, model.NewNode(true, Scalar, text)});
            break;
          }
          default:
            Set(a, YAML::Node(YAML::NodeType::Undefined),
                {Handle::Names, model.NewNode(false, Undefined)});
            break;
        }
        break;
      }
      case 1: {  // assign a text
        if (handles[a].state == Handle::Missing) break;
        const std::string text = program.Text();
        model.AssignText(handles[a], text);
        Real(a) = text;
        break;
      }
      case 2: {  // assign a node: the graphs become one
        const int b = program.Slot();
        if (handles[a].state == Handle::Missing || !model.Storable(handles[b]))
          break;
        // Nulling the iterated collection in place would let a later step
        // store it anew.
        if (TouchesIterated(a) && handles[b].state == Handle::None) break;
        model.AssignNode(handles[a], handles[b]);
        Real(a) = Real(b);
        break;
      }
      case 3: {  // push_back a node or a text
        const std::uint8_t b = program.Byte();
        const int from = b % Slots;
        if (handles[a].state == Handle::Missing || TouchesIterated(a)) break;
        Thrown thrown = Nothing;
        if (b & 0x80) {
          const std::string text = program.Text();
          const Thrown expected =
              model.PushBack(handles[a], model.NewNode(true, Scalar, text));
          try {
            Real(a).push_back(text);
          } catch (const YAML::Exception& e) {
            thrown = Caught(e);
          }
          Expect(expected, thrown, "push_back");
        } else {
          if (!model.Storable(handles[from])) break;
          // The handle gets its node first, which a.push_back(a) stores.
          model.Ensure(handles[a]);
          Handle entryHandle = handles[from];
          const Thrown expected =
              model.PushBack(handles[a], model.Stored(entryHandle));
          try {
            Real(a).push_back(Real(from));
          } catch (const YAML::Exception& e) {
            thrown = Caught(e);
          }
          Expect(expected, thrown, "push_back");
        }
        break;
      }
      case 4:    // the changing operator[], kept in a slot
      case 5: {  // ... and assigned a text
        const int into = program.Slot();
        bool fromSlot;
        int keySlot;
        std::string text;
        if (handles[a].state == Handle::Missing) break;
        const int key = Key(fromSlot, keySlot, text);
        if (key == -2) break;
        if (TouchesIterated(a)) {
          // Only lookups that keep how the collection is stored.
          const int k = key == -1 ? -1 : key;
          std::size_t index = 0;
          if (model.Type(handles[a].node) == Sequence) {
            if (k < 0 || !model.KeyIndex(k, index) ||
                index > model.Of(handles[a].node).entries.size())
              break;
          }
        }
        // The key is a copy of the slot's handle, taken first.
        Handle keyHandle = handles[keySlot];
        const int keyNode =
            fromSlot ? model.Stored(keyHandle) : key;
        Handle result;
        const Thrown expected = model.GetOrAdd(handles[a], keyNode, result);
        Thrown thrown = Nothing;
        std::optional<YAML::Node> got;
        try {
          got.emplace(Real(a)[RealKey(fromSlot, keySlot, text)]);
        } catch (const YAML::Exception& e) {
          thrown = Caught(e);
        }
        Expect(expected, thrown, "operator[]");
        if (thrown != Nothing) break;
        if (op % 16 == 5 && !(iterating >= 0 &&
                              model.DataId(result.node) == iterating)) {
          const std::string value = program.Text();
          model.AssignText(result, value);
          *got = value;
        }
        Set(into, *got, result);
        break;
      }
      case 6: {  // the const operator[], kept in a slot
        const int into = program.Slot();
        bool fromSlot;
        int keySlot;
        std::string text;
        if (handles[a].state == Handle::Missing) break;
        const int key = Key(fromSlot, keySlot, text);
        if (key == -2) break;
        const Handle result = model.Get(handles[a], key);
        const YAML::Node& node = Real(a);
        const YAML::Node got = node[RealKey(fromSlot, keySlot, text)];
        Set(into, got, result);
        break;
      }
      case 7: {  // remove
        bool fromSlot;
        int keySlot;
        std::string text;
        if (handles[a].state == Handle::Missing || TouchesIterated(a)) break;
        const int key = Key(fromSlot, keySlot, text);
        if (key == -2) break;
        // Removal by index in a sequence is a matter for sequences alone.
        if (handles[a].state == Handle::Names &&
            model.Type(handles[a].node) == Sequence)
          break;
        const bool expected = model.Remove(handles[a], key);
        const bool actual = Real(a).remove(RealKey(fromSlot, keySlot, text));
        Check(expected == actual, "remove differs from the model", log);
        break;
      }
      case 8: {  // force_insert a text or a node
        const std::uint8_t b = program.Byte();
        const int from = b % Slots;
        if (handles[a].state == Handle::Missing || TouchesIterated(a)) break;
        if (!model.Storable(handles[from])) break;
        const std::string key = program.Text();
        // force_insert copies its operands before the handle gets its
        // node, so a.force_insert(k, a) stores a new null.
        Handle valueHandle = handles[from];
        const int keyNode = model.NewNode(true, Scalar, key);
        const int valueNode = model.Stored(valueHandle);
        const Thrown expected =
            model.ForceInsert(handles[a], keyNode, valueNode);
        Thrown thrown = Nothing;
        try {
          Real(a).force_insert(key, Real(from));
        } catch (const YAML::Exception& e) {
          thrown = Caught(e);
        }
        Expect(expected, thrown, "force_insert");
        break;
      }
      case 9: {  // drop a handle
        slots[a].reset();
        handles[a] = Handle();
        break;
      }
      case 10: {  // copy a handle, by construction or by reset()
        const int b = program.Slot();
        if (program.Byte() & 1) {
          const YAML::Node copy(Real(b));
          slots[a].emplace(copy);
        } else {
          Real(a).reset(Real(b));
        }
        handles[a] = handles[b];
        break;
      }
      case 11: {  // move or swap handles
        const int b = program.Slot();
        if (a == b) break;
        if (program.Byte() & 1) {
          slots[a].emplace(std::move(Real(b)));
          handles[a] = handles[b];
          // What a moved-from handle names is left open: it is dropped.
          slots[b].reset();
          handles[b] = Handle();
        } else {
          Real(a).swap(Real(b));
          std::swap(handles[a], handles[b]);
        }
        break;
      }
      case 12: {  // iterate, running steps at each element
        if (nested) break;
        Iterate(a);
        break;
      }
      default:
        break;
    }
  }

  // Iterates slot a's collection from its own handle, which a step may
  // drop meanwhile: the iterator keeps the graph. At each element it
  // checks the element against the model, then runs a step.
  void Iterate(int a) {
    if (handles[a].state != Handle::Names) return;
    const int node = handles[a].node;
    const Kind type = model.Type(node);
    if (type != Sequence && type != Map) return;
    iterating = model.DataId(node);
    const int data = iterating;
    const std::size_t storedAtStart =
        type == Sequence ? model.data[static_cast<std::size_t>(data)].entries.size()
                         : model.data[static_cast<std::size_t>(data)].pairs.size();
    YAML::Node collection = Real(a);
    std::size_t position = 0;  // where the model looks for the next element
    log += "iterate{ ";
    auto it = collection.begin();
    const auto last = collection.end();
    for (; it != last; ++it) {
      Data& d = model.data[static_cast<std::size_t>(data)];
      // The next element the model shows from `position` on.
      std::size_t found = position;
      if (type == Sequence) {
        Check(found < d.entries.size() && model.Defined(d.entries[found]),
              "iteration shows an entry the model does not", log);
        std::vector<YAML::Node> seen;
        std::vector<int> seenModel;
        Check(Render(*it, seen) == model.Render(d.entries[found], seenModel),
              "an iterated entry differs from the model", log);
      } else {
        while (found < d.pairs.size() &&
               !(model.Defined(d.pairs[found].first) &&
                 model.Defined(d.pairs[found].second)))
          ++found;
        Check(found < d.pairs.size(),
              "iteration shows a pair the model does not", log);
        std::vector<YAML::Node> seen;
        std::vector<int> seenModel;
        const std::string key = Render(it->first, seen);
        const std::string value = Render(it->second, seen);
        const std::string keyModel = model.Render(d.pairs[found].first, seenModel);
        const std::string valueModel =
            model.Render(d.pairs[found].second, seenModel);
        Check(key == keyModel && value == valueModel,
              "an iterated pair differs from the model",
              log + "\nmodel " + keyModel + ": " + valueModel + "\nactual " +
                  key + ": " + value);
      }
      position = found + 1;
      // A step, or an assignment through the element.
      const std::uint8_t what = program.Byte();
      if (what < 64) {
        const std::string text = program.Text();
        Data& now = model.data[static_cast<std::size_t>(data)];
        if (type == Sequence) {
          Handle h{Handle::Names, now.entries[found]};
          if (model.DataId(h.node) != data) {
            model.AssignText(h, text);
            *it = text;
          }
        } else {
          Handle h{Handle::Names, now.pairs[found].second};
          if (model.DataId(h.node) != data) {
            model.AssignText(h, text);
            it->second = text;
          }
        }
        log += "set ";
      } else if (what < 224) {
        Step(true);
      }
      CheckAll();
      if (program.done() || model.nodes() > MaxNodes) break;
    }
    if (it == last) {
      // Nothing the model shows is left among the elements there were.
      const Data& d = model.data[static_cast<std::size_t>(data)];
      if (type == Sequence) {
        Check(position >= storedAtStart || position >= d.entries.size() ||
                  !model.Defined(d.entries[position]),
              "iteration ended before an entry the model shows", log);
      } else {
        for (std::size_t i = position; i < storedAtStart && i < d.pairs.size();
             ++i)
          Check(!(model.Defined(d.pairs[i].first) &&
                  model.Defined(d.pairs[i].second)),
                "iteration ended before a pair the model shows", log);
      }
    }
    log += "} ";
    iterating = -1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Program program(data, size);
  Runner runner(program);
  runner.Run();
  return 0;
}
