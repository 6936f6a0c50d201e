// SPDX-License-Identifier: MIT
// Editing a configuration and writing it back as its author wrote it: the
// comments, blank lines, quoting and indentation around the changes stay.
#include <iostream>
#include <string>

#include "treeloom/treeloom.h"

int main() {
  // [edit]
  const std::string text = R"(# Indexer settings
server:
  host: 0.0.0.0   # every interface
  port: 8080

# Storage
storage:
  path: '/var/lib/indexer'
  retention_days: 14  # older entries are archived
  debug: true
hosts:
- alpha
- beta
)";
  YAML::Node config = YAML::Load(text);
  config["server"]["port"] = 9090;           // a value changed
  config["storage"].remove("debug");         // an entry removed
  config["storage"]["compress"] = "zstd";    // a key added
  config["hosts"].push_back("gamma");        // an entry added
  YAML::Node key;  // a map entry's comments are held by its key
  for (const auto& entry : config["server"])
    if (entry.first.Scalar() == "port") key = entry.first;
  YAML::NodeComments notes;
  notes.line = "# moved off 8080";
  key.SetComments(notes);
  std::cout << YAML::Dump(config);
  // [edit]

  // [reformat]
  // The emitter's own layout, without what was recorded.
  std::cout << "---\n"
            << YAML::Dump(config, YAML::DumpLayout::Normalised) << '\n';
  // [reformat]
  return 0;
}
