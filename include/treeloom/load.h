// SPDX-License-Identifier: MIT
// The load functions: YAML text to node graphs. Each call builds a graph of
// its own, so loads may run on different threads at once (see node.h for
// sharing the graphs between threads).
#ifndef TREELOOM_LOAD_H_
#define TREELOOM_LOAD_H_

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "treeloom/export.h"
#include "treeloom/node/node.h"

namespace YAML {

/// The first document's root, or the default Node when the input holds no
/// document. Throws ParserException for malformed input up to the end of
/// the first document. The stream may be read beyond that document.
TREELOOM_API Node Load(const std::string& input);
/// As above, for the characters up to the terminating zero (`input` must
/// not be null).
TREELOOM_API Node Load(const char* input);
TREELOOM_API Node Load(std::istream& input);
/// As above, for the characters viewed, which are read in place.
TREELOOM_API Node Load(std::string_view input);
/// Throws BadFile when the file cannot be opened or is a directory; its
/// message, after "bad file", names the file and the system's reason.
TREELOOM_API Node LoadFile(const std::string& filename);

/// One root per document, each in a pool of its own.
TREELOOM_API std::vector<Node> LoadAll(const std::string& input);
TREELOOM_API std::vector<Node> LoadAll(const char* input);
TREELOOM_API std::vector<Node> LoadAll(std::istream& input);
TREELOOM_API std::vector<Node> LoadAll(std::string_view input);
TREELOOM_API std::vector<Node> LoadAllFromFile(const std::string& filename);

}  // namespace YAML

#endif  // TREELOOM_LOAD_H_
