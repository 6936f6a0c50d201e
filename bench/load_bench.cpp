// SPDX-License-Identifier: MIT
// Loading throughput and memory of treeloom against libfyaml, on the same
// generated inputs in the same run: each library turns the whole text into
// its in-memory document, which is then destroyed. Besides bytes per second,
// every benchmark reports the peak memory of one load per input byte,
// measured in a child process (see MeasureMemory).
//
// libfyaml is optional: the build defines TREELOOM_BENCH_HAVE_LIBFYAML when
// it found it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "inputs.h"
#include "suites.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/type.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#define TREELOOM_BENCH_MEASURE_MEMORY 1
#endif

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

/// One load of a text, built and destroyed. When `heapInUse` is not null,
/// the bytes the allocator has handed out are stored there once the
/// document is complete, before it is destroyed. Returns false with `error`
/// set when the library reports an error.
using LoadFunction = bool (*)(const std::string& text, std::size_t* heapInUse,
                              std::string& error);
/// One load of a text, walked in document order into `summary`.
using SummariseFunction = bool (*)(const std::string& text,
                                   GraphSummary& summary, std::string& error);

std::size_t HeapInUse() {
#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

// The string form of Load copies the text into a string stream, which is
// part of the cost, as it is for a user holding the text in memory. The
// destruction of the graph, when the root handle goes, is part of it too.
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

// treeloom reads a plain scalar spelling null (empty, as for a missing
// value, "~", "null", "Null", "NULL") without a tag as a null node, where
// libfyaml keeps the scalar; such scalars are summarised as nulls here, so
// that the summaries of the two libraries compare. A missing node counts as
// a null too.
bool IsNullText(const char* text, std::size_t size) {
  const std::string value(text, size);
  return value.empty() || value == "~" || value == "null" || value == "Null" ||
         value == "NULL";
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

/// The memory of one load, in bytes.
struct MemoryUse {
  double peak = 0;   ///< growth of the peak resident size over the load
  double graph = 0;  ///< heap held by the complete document
};

#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
/// What a measuring child sends back to its parent.
struct ChildReport {
  long peakGrowthKib = 0;
  std::size_t heapGrowth = 0;
  bool ok = false;
};

long PeakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// Runs `load` (none for the control run) once in a child process and
// returns what the child saw. A child starts with its peak resident size
// equal to the parent's current resident size, whatever the parent's own
// peak was, so its peak growth is what the load needed beyond the pages
// already in use. The caller trims the heap first: pages the allocator keeps
// free would otherwise be reused without showing in the resident size.
bool RunChild(LoadFunction load, const std::string& text, ChildReport& report,
              std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // Transparent huge pages would make the resident size grow in steps
    // of 2 MiB; without them it grows by the page.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    ChildReport r;
    const long startKib = PeakResidentKib();
    const std::size_t heapStart = HeapInUse();
    std::size_t heapBuilt = heapStart;
    std::string childError;
    r.ok = !load || load(text, &heapBuilt, childError);
    r.peakGrowthKib = PeakResidentKib() - startKib;
    r.heapGrowth = heapBuilt - heapStart;
    const bool sent = write(fds[1], &r, sizeof r) == sizeof r;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  ssize_t got;
  do {
    got = read(fds[0], &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof report) || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    error = "the measuring child failed";
    return false;
  }
  if (!report.ok) {
    error = "the load failed in the measuring child";
    return false;
  }
  return true;
}
#endif

// The peak is measured in a fresh child process per load rather than in
// this one, whose allocator holds pages freed by earlier benchmarks, and
// counts everything the load makes resident: operator new, malloc and any
// mapping of the peer's. A control child that loads nothing gives the
// growth the measurement itself causes, which is subtracted. Of three
// rounds the smallest figure is kept: the only noise is extra pages.
bool MeasureMemory(LoadFunction load, const std::string& text, MemoryUse& use,
                   std::string& error) {
#if defined(TREELOOM_BENCH_MEASURE_MEMORY)
  bool first = true;
  for (int round = 0; round < 3; ++round) {
    malloc_trim(0);
    ChildReport control;
    ChildReport loaded;
    if (!RunChild(nullptr, text, control, error) ||
        !RunChild(load, text, loaded, error))
      return false;
    const double peak = 1024.0 * static_cast<double>(loaded.peakGrowthKib -
                                                     control.peakGrowthKib);
    if (first || peak < use.peak) use.peak = peak;
    use.graph = static_cast<double>(loaded.heapGrowth);
    first = false;
  }
  return true;
#else
  (void)load;
  (void)text;
  (void)use;
  error = "memory is measured on Linux with glibc only";
  return false;
#endif
}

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
};
constexpr std::size_t LibraryCount = sizeof Libraries / sizeof Libraries[0];

/// One library's load of one input, checked and measured once before any
/// timing.
struct Checked {
  GraphSummary summary;
  std::size_t differingTexts = 0;  ///< scalars unlike treeloom's
  MemoryUse memory;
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
  if (!MeasureMemory(lib.load, g.text, c.memory, error))
    c.error = "memory measurement: " + error;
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
