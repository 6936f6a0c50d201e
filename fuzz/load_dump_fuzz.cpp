// SPDX-License-Identifier: MIT
// Loads every document of the input; each root, dumped and loaded again,
// must give an equal graph (shape, kinds, scalar texts, sharing, tags, and
// for each scalar without a tag of its own the type a core-schema reader
// gives it, so that a quoted "12" may not come back as a number; malformed
// UTF-8 taken as U+FFFD), and dumping that graph again must give the same
// text. A clone must equal its original too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "support/core_schema.h"
#include "support/event_log.h"
#include "treeloom/dump.h"
#include "treeloom/emitter.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_events.h"

using treeloom_fuzz::Check;
using treeloom_fuzz::Replay;

namespace {

// The graph as Replay gives it with `asWritten`, each scalar that has no
// tag of its own marked with its core-schema type.
std::string TypedReplay(const YAML::Node& node) {
  treeloom_test::EventLog log;
  treeloom_test::CoreTypedEvents typed(log);
  treeloom_fuzz::AsWrittenEvents normalised(typed);
  YAML::NodeEvents events(node);
  events.Emit(normalised);
  return log.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<YAML::Node> roots;
  try {
    roots = YAML::LoadAll(text);
  } catch (const YAML::ParserException& e) {
    treeloom_fuzz::CheckPositioned(e);
    return 0;
  }
  for (const YAML::Node& root : roots) {
    const std::string loaded = Replay(root);
    Check(Replay(YAML::Clone(root)) == loaded, "a clone differs", loaded);
    // Quoted and block scalars write malformed UTF-8 as U+FFFD, plain ones
    // as it is, so the two graphs are compared with it read as U+FFFD.
    const std::string events = TypedReplay(root);

    YAML::Emitter out;
    out << root;
    Check(out.good(), "dumping a loaded graph failed", out.GetLastError());
    const std::string dumped(out.c_str(), out.size());
    // Dump keeps a loaded text's layout by default; in the emitter's own
    // layout it must write what the emitter writes.
    Check(YAML::Dump(root, YAML::DumpLayout::Normalised) == dumped,
          "Dump differs from the emitter's text", dumped);

    YAML::Node again;
    try {
      again = YAML::Load(dumped);
    } catch (const YAML::Exception& e) {
      treeloom_fuzz::Fail("the dumped text does not load",
                          std::string(e.what()) + "\n--- dumped:\n" + dumped +
                              "\n--- events:\n" + events);
    }
    const std::string reloaded = TypedReplay(again);
    Check(reloaded == events, "the reloaded graph differs",
          "--- dumped:\n" + dumped + "\n--- original:\n" + events +
              "--- reloaded:\n" + reloaded);
    const std::string redumped = YAML::Dump(again, YAML::DumpLayout::Normalised);
    Check(redumped == dumped, "dumping the reloaded graph gives other text",
          "--- first:\n" + dumped + "\n--- second:\n" + redumped);
  }
  return 0;
}
