// SPDX-License-Identifier: MIT
// Readers of tag text, used by the scanner's tag scanner. Each consumes
// what it returns; percent escapes are kept undecoded.
#ifndef TREELOOM_READER_SCAN_TAG_H_
#define TREELOOM_READER_SCAN_TAG_H_

#include <string>

#include "reader/stream.h"

namespace YAML {

/// Reads "<uri>" (the current character is '<') and returns the text
/// between the brackets. Throws ParserException when the '>' is missing.
std::string ScanVerbatimTag(Stream& in);

/// Reads a tag handle or a primary-handle suffix. `canBeHandle` is set when
/// the text is made of word characters only and stopped at a '!' or at the
/// end of input. Throws ParserException for a '!' after a non-word character.
std::string ScanTagHandle(Stream& in, bool& canBeHandle);

/// Reads the suffix of a named-handle tag; throws ParserException when it
/// is empty.
std::string ScanTagSuffix(Stream& in);

}  // namespace YAML

#endif  // TREELOOM_READER_SCAN_TAG_H_
