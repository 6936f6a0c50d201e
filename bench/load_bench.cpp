// SPDX-License-Identifier: MIT
// Loading throughput and memory of treeloom against libfyaml and rapidyaml,
// on the same generated inputs in the same run: each library turns the whole
// text into its in-memory document, which is then destroyed. Besides bytes
// per second, every benchmark reports the peak memory of one load per input
// byte, measured in a child process (see MeasureMemory), and the time of the
// first load in a fresh process (see first_load.h): the timed loop repeats
// loads in one process, reusing memory the earlier loads freed.
//
// The peers are optional: the build defines TREELOOM_BENCH_HAVE_LIBFYAML and
// TREELOOM_BENCH_HAVE_RAPIDYAML for those it found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "first_load.h"
#include "inputs.h"
#include "memory.h"
#include "rapidyaml_peer.h"
#include "suites.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/type.h"

#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
#include <libfyaml.h>
#endif

namespace bench {
namespace {

/// What a walk of a loaded document found, in document order. Equal shapes
/// mean documents of the same structure, with nulls and scalars in the same
/// places; `texts` then pairs their scalars one to one.
struct GraphSummary {
  std::size_t nodes = 0;    ///< every node, missing values included
  std::size_t scalars = 0;  ///< scalar nodes that are not nulls
  std::size_t nulls = 0;    ///< null nodes and missing values
  std::uint64_t shape = 14695981039346656037ULL;  // FNV-1a offset basis
  std::vector<std::uint64_t> texts;  ///< a hash of each scalar's text

  bool SameShape(const GraphSummary& other) const {
    return nodes == other.nodes && scalars == other.scalars &&
           nulls == other.nulls && shape == other.shape;
  }
};

std::uint64_t Mix(std::uint64_t hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Kinds are mixed into the shape as one character, collections with their
// entry count.
void AddNull(GraphSummary& s) {
  ++s.nulls;
  s.shape = Mix(s.shape, "~", 1);
}
void AddScalar(GraphSummary& s, const char* text, std::size_t size) {
  ++s.scalars;
  s.shape = Mix(s.shape, "=", 1);
  s.texts.push_back(Mix(14695981039346656037ULL, text, size));
}
void AddCollection(GraphSummary& s, char kind, std::size_t entries) {
  const std::uint64_t n = entries;
  s.shape = Mix(s.shape, &kind, 1);
  s.shape = Mix(s.shape, reinterpret_cast<const char*>(&n), sizeof n);
}

/// One load of a text, walked in document order into `summary`.
using SummariseFunction = bool (*)(const std::string& text,
                                   GraphSummary& summary, std::string& error);

// The string form of Load reads the text in place. The destruction of the
// graph, when the root handle goes, is part of the cost.
bool LoadTreeloom(const std::string& text, std::size_t* heapInUse,
                  std::string& error) {
  try {
    const YAML::Node root = YAML::Load(text);
    benchmark::DoNotOptimize(&root);
    if (heapInUse) *heapInUse = HeapInUse();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Walked with an explicit stack, children pushed last first, so that nodes
// are visited in document order whatever the depth.
bool SummariseTreeloom(const std::string& text, GraphSummary& s,
                       std::string& error) {
  try {
    const YAML::Node root = YAML::Load(text);
    if (!root.IsDefined()) {
      error = "no document";
      return false;
    }
    std::vector<YAML::Node> pending{root};
    std::vector<YAML::Node> children;
    while (!pending.empty()) {
      const YAML::Node node(std::move(pending.back()));
      pending.pop_back();
      ++s.nodes;
      children.clear();
      switch (node.Type()) {
        case YAML::NodeType::Null:
          AddNull(s);
          break;
        case YAML::NodeType::Scalar:
          AddScalar(s, node.Scalar().data(), node.Scalar().size());
          break;
        case YAML::NodeType::Sequence:
          for (const auto& entry : node)
            children.push_back(static_cast<const YAML::Node&>(entry));
          AddCollection(s, '[', children.size());
          break;
        case YAML::NodeType::Map:
          for (const auto& pair : node) {
            children.push_back(pair.first);
            children.push_back(pair.second);
          }
          AddCollection(s, '{', children.size() / 2);
          break;
        case YAML::NodeType::Undefined:
          error = "an undefined node in the graph";
          return false;
      }
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.push_back(*it);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// treeloom reads a plain scalar spelling null (empty, as for a missing
// value, "~", "null", "Null", "NULL") without a tag as a null node, where
// the peers keep the scalar; such scalars are summarised as nulls here, so
// that the summaries of the libraries compare. A missing node counts as a
// null too.
[[maybe_unused]] bool IsNullText(const char* text, std::size_t size) {
  const std::string value(text, size);
  return value.empty() || value == "~" || value == "null" || value == "Null" ||
         value == "NULL";
}

#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
struct FyDocumentDeleter {
  void operator()(fy_document* document) const {
    fy_document_destroy(document);
  }
};
using FyDocument = std::unique_ptr<fy_document, FyDocumentDeleter>;

// The configuration is the default one but for duplicate keys, which it
// allows. By default libfyaml refuses a map with a key twice, checking each
// new key against the map's earlier keys: the time grows with the square of
// a map's size (12 s for the one map of a 1 MiB DoubleQuoted input, against
// 18 ms with the check off). treeloom keeps duplicate keys as they come and
// checks nothing, so this is the same work. Diagnostics go to standard
// error, where they explain a failed check.
FyDocument BuildLibfyaml(const std::string& text) {
  fy_parse_cfg cfg{};
  cfg.flags = FYPCF_ALLOW_DUPLICATE_KEYS;
  return FyDocument(
      fy_document_build_from_string(&cfg, text.data(), text.size()));
}

bool LoadLibfyaml(const std::string& text, std::size_t* heapInUse,
                  std::string& error) {
  const FyDocument document = BuildLibfyaml(text);
  if (!document) {
    error = "fy_document_build_from_string failed";
    return false;
  }
  benchmark::DoNotOptimize(document.get());
  if (heapInUse) *heapInUse = HeapInUse();
  return true;
}


bool SummariseLibfyaml(const std::string& text, GraphSummary& s,
                       std::string& error) {
  const FyDocument document = BuildLibfyaml(text);
  if (!document) {
    error = "fy_document_build_from_string failed";
    return false;
  }
  fy_node* root = fy_document_root(document.get());
  if (!root) {
    error = "no document";
    return false;
  }
  std::vector<fy_node*> pending{root};
  std::vector<fy_node*> children;
  while (!pending.empty()) {
    fy_node* node = pending.back();
    pending.pop_back();
    ++s.nodes;
    children.clear();
    if (!node) {
      AddNull(s);
      continue;
    }
    void* iter = nullptr;
    switch (fy_node_get_type(node)) {
      case FYNT_SCALAR: {
        std::size_t size = 0;
        const char* value = fy_node_get_scalar(node, &size);
        std::size_t tagSize = 0;
        if (fy_node_get_style(node) == FYNS_PLAIN &&
            !fy_node_get_tag(node, &tagSize) && IsNullText(value, size))
          AddNull(s);
        else
          AddScalar(s, value, size);
        break;
      }
      case FYNT_SEQUENCE:
        while (fy_node* entry = fy_node_sequence_iterate(node, &iter))
          children.push_back(entry);
        AddCollection(s, '[', children.size());
        break;
      case FYNT_MAPPING:
        while (fy_node_pair* pair = fy_node_mapping_iterate(node, &iter)) {
          children.push_back(fy_node_pair_key(pair));
          children.push_back(fy_node_pair_value(pair));
        }
        AddCollection(s, '{', children.size() / 2);
        break;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back(*it);
  }
  return true;
}
#endif

#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
// A parse into a new tree, the text copied into the tree's arena, so that
// the tree needs nothing of the caller's once it is built, like treeloom's
// graph; the tree is destroyed at the end.
bool LoadRapidyaml(const std::string& text, std::size_t* heapInUse,
                   std::string& error) {
  UseThrowingRapidyamlCallbacks();
  try {
    const ryml::Tree tree =
        ryml::parse_in_arena(ryml::csubstr(text.data(), text.size()));
    benchmark::DoNotOptimize(&tree);
    if (heapInUse) *heapInUse = HeapInUse();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// A key or value of rapidyaml's is summarised like a treeloom node: a plain
// untagged null spelling as a null, anything else as a scalar.
void AddRapidyamlScalar(GraphSummary& s, ryml::csubstr text, bool plain,
                        bool tagged) {
  if (plain && !tagged && IsNullText(text.str, text.len))
    AddNull(s);
  else
    AddScalar(s, text.str, text.len);
}

// Each map entry of rapidyaml's tree is one tree node holding the key and
// the value; it counts as the two nodes treeloom makes of it.
bool SummariseRapidyaml(const std::string& text, GraphSummary& s,
                        std::string& error) {
  UseThrowingRapidyamlCallbacks();
  try {
    const ryml::Tree tree =
        ryml::parse_in_arena(ryml::csubstr(text.data(), text.size()));
    std::vector<ryml::id_type> pending{tree.root_id()};
    std::vector<ryml::id_type> children;
    while (!pending.empty()) {
      const ryml::id_type node = pending.back();
      pending.pop_back();
      if (tree.has_key(node)) {
        ++s.nodes;
        AddRapidyamlScalar(s, tree.key(node), tree.is_key_plain(node),
                           tree.has_key_tag(node));
      }
      ++s.nodes;
      children.clear();
      if (tree.is_map(node) || tree.is_seq(node)) {
        for (ryml::id_type c = tree.first_child(node); c != ryml::NONE;
             c = tree.next_sibling(c))
          children.push_back(c);
        AddCollection(s, tree.is_map(node) ? '{' : '[', children.size());
      } else {
        AddRapidyamlScalar(s, tree.val(node), tree.is_val_plain(node),
                           tree.has_val_tag(node));
      }
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.push_back(*it);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}
#endif

struct Library {
  const char* name;
  LoadFunction load;
  SummariseFunction summarise;
  bool readsUtf16;  ///< whether the library is given the UTF-16 input
};

const Library Libraries[] = {
    {"treeloom", LoadTreeloom, SummariseTreeloom, true},
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
    // libfyaml reads UTF-8 only (see Parse/libfyaml).
    {"libfyaml", LoadLibfyaml, SummariseLibfyaml, false},
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
    // rapidyaml reads UTF-8 only.
    {"rapidyaml", LoadRapidyaml, SummariseRapidyaml, false},
#endif
};
constexpr std::size_t LibraryCount = sizeof Libraries / sizeof Libraries[0];

/// One library's load of one input, checked and measured once before any
/// timing.
struct Checked {
  GraphSummary summary;
  std::size_t differingTexts = 0;  ///< scalars unlike treeloom's
  MemoryUse memory;
  FirstLoadTime firstLoad;  ///< medians of first loads in fresh processes
  std::string error;  ///< why the pair is unusable; empty when it is fine
};

const Checked& GetChecked(std::size_t library, InputKind kind);

std::size_t CountDiffering(const std::vector<std::uint64_t>& a,
                           const std::vector<std::uint64_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) ++n;
  return n;
}

// A load must succeed and give a document with every scalar the generator
// wrote, as a scalar or, for the null spellings, a null (a missing value
// adds a null). Where both libraries read an input, their documents must
// have the same shape; scalar texts that differ are counted, not refused,
// since the peer has known misreadings (see the README). The UTF-16 text
// must give treeloom exactly the document of its UTF-8 original.
Checked Check(std::size_t library, InputKind kind) {
  const Library& lib = Libraries[library];
  const Generated& g = GetText(kind);
  Checked c;
  std::string error;
  if (!lib.summarise(g.text, c.summary, error)) {
    c.error = std::string(lib.name) + " failed: " + error;
    return c;
  }
  const GraphSummary& s = c.summary;
  if (s.scalars > g.scalars || s.scalars + s.nulls < g.scalars) {
    c.error = "expected " + std::to_string(g.scalars) +
              " scalars and nulls, loaded " + std::to_string(s.scalars) +
              " scalars and " + std::to_string(s.nulls) + " nulls";
    return c;
  }
  if (library > 0) {
    const Checked& first = GetChecked(0, kind);
    if (first.error.empty()) {
      if (!s.SameShape(first.summary)) {
        c.error = std::string("the document's shape differs from ") +
                  Libraries[0].name + "'s";
        return c;
      }
      c.differingTexts = CountDiffering(s.texts, first.summary.texts);
    }
  }
  if (kind == BlockMapUtf16Le) {
    const Checked& utf8 = GetChecked(library, BlockMap);
    if (utf8.error.empty() &&
        (!s.SameShape(utf8.summary) || s.texts != utf8.summary.texts)) {
      c.error = "the UTF-16LE document differs from the UTF-8 one";
      return c;
    }
  }
  if (!MeasureMemory(lib.load, g.text, c.memory, error)) {
    c.error = "memory measurement: " + error;
    return c;
  }
  if (!TimeFirstLoad(lib.name, InputName(kind), c.firstLoad, error))
    c.error = "first load: " + error;
  return c;
}

const Checked& GetChecked(std::size_t library, InputKind kind) {
  static std::unique_ptr<Checked> results[LibraryCount][InputKindCount];
  std::unique_ptr<Checked>& slot = results[library][kind];
  if (!slot) slot = std::make_unique<Checked>(Check(library, kind));
  return *slot;
}

void LoadInput(benchmark::State& state, std::size_t library, InputKind kind) {
  const Checked& checked = GetChecked(library, kind);
  if (!checked.error.empty()) {
    state.SkipWithError(checked.error.c_str());
    return;
  }
  const std::string& text = GetText(kind).text;
  const LoadFunction load = Libraries[library].load;
  std::string error;
  for (auto _ : state) load(text, nullptr, error);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  const auto size = static_cast<double>(text.size());
  const auto nodes = static_cast<double>(checked.summary.nodes);
  state.counters["nodes"] = benchmark::Counter(nodes);
  state.counters["first_load_ms"] =
      benchmark::Counter(checked.firstLoad.wall * 1e3);
  state.counters["first_load_cpu_ms"] =
      benchmark::Counter(checked.firstLoad.cpu * 1e3);
  state.counters["peak_bytes_per_input_byte"] =
      benchmark::Counter(checked.memory.peak / size);
  state.counters["graph_bytes_per_input_byte"] =
      benchmark::Counter(checked.memory.graph / size);
  state.counters["graph_bytes_per_node"] =
      benchmark::Counter(checked.memory.graph / nodes);
  if (library > 0)
    state.counters["differing_texts"] =
        benchmark::Counter(static_cast<double>(checked.differingTexts));
}

}  // namespace

int RunFirstLoad(const char* library, const char* input,
                 FirstLoadTime& time) {
  for (const Library& lib : Libraries) {
    if (std::strcmp(lib.name, library) != 0) continue;
    for (int k = 0; k < InputKindCount; ++k) {
      const auto kind = static_cast<InputKind>(k);
      if (std::strcmp(InputName(kind), input) != 0) continue;
      const std::string& text = GetText(kind).text;
      std::string error;
      const double start = MonotonicSeconds();
      const double startCpu = ThreadCpuSeconds();
      const bool ok = lib.load(text, nullptr, error);
      time.cpu = ThreadCpuSeconds() - startCpu;
      time.wall = MonotonicSeconds() - start;
      if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
      return ok ? 0 : 1;
    }
  }
  std::fprintf(stderr, "no load of %s by %s\n", input, library);
  return 2;
}

void RegisterLoadBenchmarks() {
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    for (std::size_t l = 0; l < LibraryCount; ++l) {
      if (kind == BlockMapUtf16Le && !Libraries[l].readsUtf16) continue;
      const std::string name =
          std::string("Load/") + Libraries[l].name + "/" + InputName(kind);
      benchmark::RegisterBenchmark(name.c_str(), LoadInput, l, kind)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bench
