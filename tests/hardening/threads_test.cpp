// SPDX-License-Identifier: MIT
// Threads: independent parsers, graphs and emitters on many threads at once,
// and one loaded graph read through const handles from many threads. Meant
// for ThreadSanitizer (the tsan preset), under which any data race fails the
// test. Each test runs in a process of its own under ctest, so the first test
// of a process is also the first use of the library's lazily built tables
// (the reader's patterns, the scalar tables, the conversions' C locale); the
// threads are released together so that these first uses overlap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "treeloom/treeloom.h"
#include "support/event_log.h"

namespace {

constexpr int ThreadCount = 16;

/// Holds every thread until all have arrived, then lets them go at once.
/// Spinning rather than sleeping keeps the threads running when released,
/// so that their first steps overlap as much as the machine allows.
class StartLine {
 public:
  explicit StartLine(int count) : waiting(count) {}
  void ArriveAndWait() {
    waiting.fetch_sub(1);
    while (waiting.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting;
};

// Every kind of token and scalar, so that a parse reaches every pattern the
// reader builds on first use: directives, tags, anchors and aliases, plain,
// single- and double-quoted scalars with escapes, literal and folded block
// scalars, flow and block collections, comments, explicit keys, documents.
std::string Document(int n) {
  const std::string id = std::to_string(n);
  return "%YAML 1.2\n%TAG !e! tag:example.com,2000:\n--- !e!root\n"
         "name: worker-" + id + "  # a comment\n"
         "id: " + id + "\n"
         "hex: 0x" + std::to_string(10 + n) + "\n"
         "ratio: " + id + ".5e-1\n"
         "enabled: " + (n % 2 ? "Yes" : "off") + "\n"
         "tiny: 1e-4940\n"
         "nothing: ~\n"
         "single: 'it''s " + id + "'\n"
         "double: \"tab\\tline\\nend \\u00e9\\U0001F600 \\x41\"\n"
         "literal: |\n  line one " + id + "\n  line two\n"
         "folded: >-\n  folded\n  text\n\n  para\n"
         "flow: [a, {b: c, \"d\": e}, [f, g], ? h]\n"
         "base: &base {x: " + id + ", y: [1, 2]}\n"
         "copy: *base\n"
         "? [complex, key]\n: value\n"
         "list:\n- !!str 1\n- - nested\n  - " + id + "\n- k: v\n"
         "...\n--- second " + id + "\n";
}

/// What one thread made of its document: events, loaded values, emitted
/// texts. Compared afterwards with the same work done on one thread.
struct Outcome {
  std::string events;
  std::string name;
  int id = 0;
  int hex = 0;
  double ratio = 0;
  bool enabled = false;
  long double tiny = 0;
  std::string single;
  std::string dump;
  std::string emitted;
  bool copyIsBase = false;
  bool reloaded = false;
  std::string error;
};

Outcome Work(int n) {
  Outcome out;
  try {
    const std::string text = Document(n);
    {
      std::istringstream in(text);
      YAML::Parser parser(in);
      treeloom_test::EventLog log;
      while (parser.HandleNextDocument(log)) {
      }
      out.events = log.Text();
    }
    const std::vector<YAML::Node> docs = YAML::LoadAll(text);
    if (docs.size() != 2) throw std::runtime_error("expected two documents");
    const YAML::Node& root = docs[0];
    out.name = root["name"].as<std::string>();
    out.id = root["id"].as<int>();
    out.hex = root["hex"].as<int>();
    out.ratio = root["ratio"].as<double>();
    out.enabled = root["enabled"].as<bool>();
    out.tiny = root["tiny"].as<long double>();
    out.single = root["single"].as<std::string>();
    out.copyIsBase = root["copy"].is(root["base"]);
    out.dump = YAML::Dump(root);
    out.reloaded = YAML::Load(out.dump)["flow"][1]["d"].as<std::string>() == "e";

    YAML::Emitter emitter;
    emitter << YAML::BeginMap << YAML::Key << "thread" << YAML::Value << n
            << YAML::Key << "values" << YAML::Value << YAML::Flow
            << std::vector<double>{0.5, 1.0 / (n + 1)} << YAML::Key
            << "text" << YAML::Value << YAML::Literal << "a\nb"
            << YAML::Comment("c") << YAML::EndMap;
    if (!emitter.good()) throw std::runtime_error(emitter.GetLastError());
    out.emitted = emitter.c_str();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.events, want.events);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.hex, want.hex);
  EXPECT_EQ(got.ratio, want.ratio);
  EXPECT_EQ(got.enabled, want.enabled);
  EXPECT_EQ(got.tiny, want.tiny);
  EXPECT_EQ(got.single, want.single);
  EXPECT_EQ(got.dump, want.dump);
  EXPECT_EQ(got.emitted, want.emitted);
  EXPECT_EQ(got.copyIsBase, want.copyIsBase);
  EXPECT_EQ(got.reloaded, want.reloaded);
}

// The first use of every shared table happens on 16 threads at once; the
// results must be those of the same work done afterwards on one thread.
TEST(Threads, IndependentWorkFromAColdStart) {
  StartLine start(ThreadCount);
  std::vector<Outcome> outcomes(ThreadCount);
  std::vector<std::thread> threads;
  for (int i = 0; i < ThreadCount; ++i)
    threads.emplace_back([&, i] {
      start.ArriveAndWait();
      outcomes[static_cast<std::size_t>(i)] = Work(i);
    });
  for (std::thread& t : threads) t.join();

  for (int i = 0; i < ThreadCount; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    const Outcome& got = outcomes[static_cast<std::size_t>(i)];
    ExpectSame(got, Work(i));
    // A few values known without the library, so that a fault shared by
    // both runs cannot pass either.
    EXPECT_EQ(got.name, "worker-" + std::to_string(i));
    EXPECT_EQ(got.id, i);
    EXPECT_EQ(got.enabled, i % 2 == 1);
    EXPECT_EQ(got.single, "it's " + std::to_string(i));
    EXPECT_GT(got.tiny, 0.0L);
    EXPECT_TRUE(got.copyIsBase);
    EXPECT_TRUE(got.reloaded);
  }
}

// Reads through const handles of one loaded graph from 16 threads at once:
// counting, iterating, looking up, converting, walking, dumping and
// cloning. None of them may change the graph, so there is nothing to race
// on; each thread must see the same graph. Nothing reads the graph before
// the threads do, so that any state a first read would fill in (a cached
// count) is filled in by them, concurrently.
TEST(Threads, OneGraphReadThroughConstHandles) {
  const YAML::Node root = YAML::Load(Document(7));

  // A graph built through handles, with values and entries defined after
  // their collections took them: counting them afterwards has to look.
  YAML::Node built(YAML::NodeType::Map);
  std::vector<YAML::Node> values;
  for (int i = 0; i < 64; ++i)
    values.push_back(built["k" + std::to_string(i)]);
  for (int i = 0; i < 64; i += 2) values[static_cast<std::size_t>(i)] = i;
  YAML::Node seq(YAML::NodeType::Sequence);
  YAML::Node first = seq[0];
  YAML::Node second = seq[1];
  first = "a";
  second = "b";
  built["seq"] = seq;
  const YAML::Node& cbuilt = built;
  std::vector<std::size_t> builtSizes(ThreadCount);

  StartLine start(ThreadCount);
  std::vector<std::string> dumps(ThreadCount);
  std::vector<std::size_t> nodes(ThreadCount);
  std::vector<std::size_t> entries(ThreadCount);
  std::vector<std::string> cloned(ThreadCount);
  std::vector<std::thread> threads;
  for (int i = 0; i < ThreadCount; ++i)
    threads.emplace_back([&, i] {
      const auto at = static_cast<std::size_t>(i);
      const YAML::Node view = root;  // a handle of this thread's own
      start.ArriveAndWait();
      std::size_t count = view.size() + view["list"].size() +
                          view["flow"].size() + view["base"]["y"].size();
      for (const auto& pair : view) count += pair.second.size();
      for (const auto& entry : view["list"]) count += entry.IsMap() ? 1 : 0;
      count += view["missing"] ? 100 : 0;
      entries[at] = count + static_cast<std::size_t>(view["id"].as<int>());
      YAML::VisitUnique(view, [&](const YAML::Node&, std::size_t) {
        ++nodes[at];
      });
      builtSizes[at] = cbuilt.size() * 10 + cbuilt["seq"].size();
      dumps[at] = YAML::Dump(view);
      cloned[at] = YAML::Dump(YAML::Clone(view));
    });
  for (std::thread& t : threads) t.join();

  // The same reads of a graph of the same text, on one thread.
  const YAML::Node fresh = YAML::Load(Document(7));
  const std::string expectedDump = YAML::Dump(fresh);
  std::size_t expectedNodes = 0;
  YAML::VisitUnique(fresh, [&](const YAML::Node&, std::size_t) {
    ++expectedNodes;
  });
  EXPECT_EQ(expectedNodes, 59u);  // 1 root, 15 scalar keys, 43 below
  const std::size_t expectedEntries =
      fresh.size() + fresh["list"].size() + fresh["flow"].size() +
      fresh["base"]["y"].size() + 1 + 7;
  std::size_t pairValues = 0;
  for (const auto& pair : fresh) pairValues += pair.second.size();
  for (int i = 0; i < ThreadCount; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    const auto at = static_cast<std::size_t>(i);
    EXPECT_EQ(dumps[at], expectedDump);
    EXPECT_EQ(cloned[at], expectedDump);
    EXPECT_EQ(nodes[at], expectedNodes);
    EXPECT_EQ(entries[at], expectedEntries + pairValues);
    EXPECT_EQ(builtSizes[at], 33u * 10 + 2);
  }
}

// The first lookups of a large map build its index of keys; when they come
// from many threads at once, through const handles, they race to build it.
// Every thread must find every key, the first of a duplicated one, and no
// missing one.
TEST(Threads, FirstLookupsOfALargeMapFromManyThreads) {
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  text += "k7: duplicate\n";
  const YAML::Node root = YAML::Load(text);
  StartLine start(ThreadCount);
  std::vector<int> found(ThreadCount, 0);
  std::vector<int> wrong(ThreadCount, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t)
    threads.emplace_back([&, t] {
      const auto at = static_cast<std::size_t>(t);
      const YAML::Node view = root;
      start.ArriveAndWait();
      for (int i = 0; i < 2000; ++i) {
        const int key = (i * 7 + t * 131) % 2000;
        const YAML::Node value = view["k" + std::to_string(key)];
        if (value && value.as<int>() == key)
          ++found[at];
        else
          ++wrong[at];
      }
      if (view["k2000"]) ++wrong[at];
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < ThreadCount; ++t) {
    EXPECT_EQ(found[static_cast<std::size_t>(t)], 2000);
    EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0);
  }
}

}  // namespace
