// SPDX-License-Identifier: MIT
// The form in which a resolved tag, as a reader gives it, is written back:
// the shortest one that reads back as the same tag.
#ifndef TREELOOM_EMITTER_TAG_FORMS_H_
#define TREELOOM_EMITTER_TAG_FORMS_H_

#include <string>
#include <utility>
#include <vector>

// The enumerations first: their nested enumerators share names with the
// manipulators, which must not be declared before them.
#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"

namespace YAML {
namespace Utils {

/// The tag record that writes `tag` (a resolved tag, not "?" or "!"):
/// "!!" and the suffix for a tag under the core prefix tag:yaml.org,2002:,
/// "!" and the suffix for a local tag, when the suffix is made of tag
/// characters; otherwise the verbatim form "!<" tag ">". Every byte that a
/// verbatim tag cannot hold is percent-encoded first, so that the text
/// always reads back (as the encoded tag: readers do not decode the
/// escapes), and the form is chosen for the encoded tag, so that a dump read
/// back dumps the same: "!café" is written "!caf%C3%A9". Malformed UTF-8
/// counts as U+FFFD, which is then encoded.
///
/// Named handles are never used here: they need a %TAG directive, which
/// the emitter does not write.
_Tag ShortestTagForm(const std::string& tag);

/// Handles declared by %TAG directives, with their prefixes.
using TagHandles = std::vector<std::pair<std::string, std::string>>;

/// The same for a document written under the %TAG directives it was read
/// with: a tag under a declared prefix goes under its handle (the longest
/// prefix wins) when the rest is made of tag characters, and a tag that
/// "!" or "!!" would carry by default is written verbatim when a directive
/// gave that handle another prefix. So the text reads back as the same
/// tags under those directives.
_Tag ShortestTagForm(const std::string& tag, const TagHandles& handles);

}  // namespace Utils
}  // namespace YAML

#endif  // TREELOOM_EMITTER_TAG_FORMS_H_
