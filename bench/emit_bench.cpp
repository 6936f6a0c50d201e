// SPDX-License-Identifier: MIT
// Emitting throughput of treeloom against libyaml, libfyaml and rapidyaml, on the same
// generated inputs in the same run: each input is loaded once, outside the
// timing, and each iteration writes the same data back as YAML text.
// bytes_per_second counts OUTPUT bytes, since that is what an emitter makes.
//
// The peers are optional: the build defines TREELOOM_BENCH_HAVE_LIBYAML,
// TREELOOM_BENCH_HAVE_LIBFYAML and TREELOOM_BENCH_HAVE_RAPIDYAML for those
// it found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "inputs.h"
#include "rapidyaml_peer.h"
#include "suites.h"
#include "treeloom/dump.h"
#include "treeloom/emitter_style.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/type.h"

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
#include <yaml.h>
#endif
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
#include <libfyaml.h>
#endif

namespace bench {
namespace {

/// One step of a document in document order, as a replay for an emitter.
struct Op {
  enum Kind { Scalar, Null, SequenceStart, SequenceEnd, MapStart, MapEnd };
  Kind kind;
  std::string text;  ///< the scalar's text, for Scalar only
  bool flow = false;  ///< a collection start in flow style
};

// Walked with an explicit stack, children pushed last first, so that nodes
// come in document order whatever the depth. An end marker is pushed under
// a collection's children.
std::vector<Op> Flatten(const YAML::Node& root) {
  struct Pending {
    YAML::Node node;
    bool isEnd;
    Op::Kind end;
  };
  std::vector<Op> ops;
  std::vector<Pending> pending{{root, false, Op::Null}};
  std::vector<YAML::Node> children;
  while (!pending.empty()) {
    Pending item(std::move(pending.back()));
    pending.pop_back();
    if (item.isEnd) {
      ops.push_back({item.end, std::string(), false});
      continue;
    }
    children.clear();
    const YAML::Node& node = item.node;
    switch (node.Type()) {
      case YAML::NodeType::Scalar:
        ops.push_back({Op::Scalar, node.Scalar(), false});
        break;
      case YAML::NodeType::Sequence:
        ops.push_back({Op::SequenceStart, std::string(),
                       node.Style() == YAML::EmitterStyle::Flow});
        for (const auto& entry : node)
          children.push_back(static_cast<const YAML::Node&>(entry));
        pending.push_back({YAML::Node(), true, Op::SequenceEnd});
        break;
      case YAML::NodeType::Map:
        ops.push_back({Op::MapStart, std::string(),
                       node.Style() == YAML::EmitterStyle::Flow});
        for (const auto& pair : node) {
          children.push_back(pair.first);
          children.push_back(pair.second);
        }
        pending.push_back({YAML::Node(), true, Op::MapEnd});
        break;
      case YAML::NodeType::Null:
      case YAML::NodeType::Undefined:
        ops.push_back({Op::Null, std::string(), false});
        break;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({*it, false, Op::Null});
  }
  return ops;
}

/// The scalar and null nodes of a graph, counted apart.
struct Counts {
  std::size_t scalars = 0;
  std::size_t nulls = 0;
};

Counts Count(const YAML::Node& root) {
  Counts counts;
  for (const Op& op : Flatten(root)) {
    if (op.kind == Op::Scalar) ++counts.scalars;
    if (op.kind == Op::Null) ++counts.nulls;
  }
  return counts;
}

#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
int AppendToString(void* data, unsigned char* buffer, std::size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<char*>(buffer),
                                          size);
  return 1;
}

yaml_char_t* Chars(const std::string& text) {
  return reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.c_str()));
}

// Events cannot be built once and replayed: yaml_emitter_emit takes each
// event and frees it. So the replay list is built outside the timing and
// the events are made from it inside, which is the work a user feeding
// libyaml from an in-memory graph does too. Collections keep the style they
// were read in, as treeloom's Dump keeps it, so that both write texts of
// the same shape. Scalars are plain with implicit tags; libyaml quotes
// those that cannot be plain. Nulls are written as "~".
// Non-ASCII characters are written as they are, as treeloom writes them.
bool EmitLibyaml(const std::vector<Op>& ops, std::string& out) {
  static const std::string Tilde = "~";
  yaml_emitter_t emitter;
  if (!yaml_emitter_initialize(&emitter)) return false;
  yaml_emitter_set_output(&emitter, AppendToString, &out);
  yaml_emitter_set_unicode(&emitter, 1);
  yaml_event_t event;
  bool ok = yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING) &&
            yaml_emitter_emit(&emitter, &event) &&
            yaml_document_start_event_initialize(&event, nullptr, nullptr,
                                                 nullptr, 1) &&
            yaml_emitter_emit(&emitter, &event);
  for (std::size_t i = 0; ok && i < ops.size(); ++i) {
    const Op& op = ops[i];
    int made = 0;
    switch (op.kind) {
      case Op::Scalar:
      case Op::Null: {
        const std::string& text = op.kind == Op::Null ? Tilde : op.text;
        made = yaml_scalar_event_initialize(
            &event, nullptr, nullptr, Chars(text),
            static_cast<int>(text.size()), 1, 1, YAML_PLAIN_SCALAR_STYLE);
        break;
      }
      case Op::SequenceStart:
        made = yaml_sequence_start_event_initialize(
            &event, nullptr, nullptr, 1,
            op.flow ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE);
        break;
      case Op::SequenceEnd:
        made = yaml_sequence_end_event_initialize(&event);
        break;
      case Op::MapStart:
        made = yaml_mapping_start_event_initialize(
            &event, nullptr, nullptr, 1,
            op.flow ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE);
        break;
      case Op::MapEnd:
        made = yaml_mapping_end_event_initialize(&event);
        break;
    }
    ok = made && yaml_emitter_emit(&emitter, &event);
  }
  ok = ok && yaml_document_end_event_initialize(&event, 1) &&
       yaml_emitter_emit(&emitter, &event) &&
       yaml_stream_end_event_initialize(&event) &&
       yaml_emitter_emit(&emitter, &event);
  yaml_emitter_delete(&emitter);
  return ok;
}
#endif

#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
struct FyDocumentDeleter {
  void operator()(fy_document* document) const {
    fy_document_destroy(document);
  }
};
using FyDocument = std::unique_ptr<fy_document, FyDocumentDeleter>;

// Duplicate keys are allowed for the reason given in load_bench.cpp: the
// check is quadratic in a map's size and treeloom makes none.
FyDocument BuildLibfyaml(const std::string& text) {
  fy_parse_cfg cfg{};
  cfg.flags = FYPCF_ALLOW_DUPLICATE_KEYS;
  return FyDocument(
      fy_document_build_from_string(&cfg, text.data(), text.size()));
}

bool EmitLibfyaml(fy_document* document, std::string& out) {
  char* text = fy_emit_document_to_string(document, FYECF_DEFAULT);
  if (!text) return false;
  out = text;
  std::free(text);
  return true;
}
#endif

// TreeloomNormalised: the same graph in the emitter's own layout, the way
// a graph built in code is written.
enum LibraryIndex { Treeloom, TreeloomNormalised, Libyaml, Libfyaml, Rapidyaml };

/// What one input needs before timing, for one library. Kept for the
/// input last asked for only, since the benchmark function is called
/// several times per benchmark and loading 10 MiB is slow.
struct Prepared {
  int library = -1;
  int kind = -1;
  YAML::Node root;
  std::vector<Op> ops;
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
  FyDocument document;
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
  ryml::Tree tree;
#endif
  std::string error;
  std::size_t outputSize = 0;
};

bool EmitOnce(Prepared& p, std::string& out) {
  out.clear();
  switch (p.library) {
    case Treeloom:
      out = YAML::Dump(p.root);
      return true;
    case TreeloomNormalised:
      out = YAML::Dump(p.root, YAML::DumpLayout::Normalised);
      return true;
#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
    case Libyaml:
      return EmitLibyaml(p.ops, out);
#endif
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
    case Libfyaml:
      return EmitLibfyaml(p.document.get(), out);
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
    // Into the string, which the emitter sizes; styles as the tree kept
    // them from the input.
    case Rapidyaml:
      ryml::emitrs_yaml(p.tree, &out);
      return true;
#endif
    default:
      return false;
  }
}

Prepared& Prepare(int library, InputKind kind) {
  static std::unique_ptr<Prepared> p;
  if (p && p->library == library && p->kind == kind) return *p;
  // A fresh record, never one assigned over the last: a Node is a handle,
  // and assigning a graph to it writes into the graph it names, which
  // would join the new graph to every earlier one and keep them all.
  p = std::make_unique<Prepared>();
  p->library = library;
  p->kind = kind;
  const std::string& text = GetText(kind).text;
  try {
    if (library == Rapidyaml) {
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
      UseThrowingRapidyamlCallbacks();
      p->tree = ryml::parse_in_arena(ryml::csubstr(text.data(), text.size()));
#endif
    } else if (library == Libfyaml) {
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
      p->document = BuildLibfyaml(text);
      if (!p->document) p->error = "fy_document_build_from_string failed";
#endif
    } else {
      p->root = YAML::Load(text);
      if (library == Libyaml) p->ops = Flatten(p->root);
    }
    std::string out;
    if (p->error.empty() && !EmitOnce(*p, out)) p->error = "emitting failed";
    if (p->error.empty() && out.empty()) p->error = "empty output";
    if (p->error.empty() &&
        (library == Treeloom || library == TreeloomNormalised)) {
      const Counts before = Count(p->root);
      const Counts after = Count(YAML::Load(out));
      if (before.scalars != after.scalars || before.nulls != after.nulls)
        p->error = "the output loads back with other scalar counts";
    }
    p->outputSize = out.size();
  } catch (const std::exception& e) {
    p->error = e.what();
  }
  return *p;
}

void EmitInput(benchmark::State& state, int library, InputKind kind) {
  Prepared& p = Prepare(library, kind);
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  std::string out;
  for (auto _ : state) {
    if (!EmitOnce(p, out)) {
      state.SkipWithError("emitting failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(p.outputSize));
  state.counters["output_bytes"] =
      benchmark::Counter(static_cast<double>(p.outputSize));
}

}  // namespace

void RegisterEmitBenchmarks() {
  struct Entry {
    const char* name;
    int library;
  };
  const Entry libraries[] = {
      {"treeloom", Treeloom},
      {"treeloom-normalised", TreeloomNormalised},
#if defined(TREELOOM_BENCH_HAVE_LIBYAML)
      {"libyaml", Libyaml},
#endif
#if defined(TREELOOM_BENCH_HAVE_LIBFYAML)
      {"libfyaml", Libfyaml},
#endif
#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
      {"rapidyaml", Rapidyaml},
#endif
  };
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    if (kind == BlockMapUtf16Le) continue;
    for (const Entry& entry : libraries) {
      const std::string name =
          std::string("Emit/") + entry.name + "/" + InputName(kind);
      benchmark::RegisterBenchmark(name.c_str(), EmitInput, entry.library,
                                   kind)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bench
