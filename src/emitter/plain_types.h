// SPDX-License-Identifier: MIT
// Which texts a reader would take for something other than a string if
// they were written as plain scalars: the nulls, booleans, integers and
// floats of the core schema, and the older booleans, octal and other
// numbers that many readers still resolve.
#ifndef TREELOOM_EMITTER_PLAIN_TYPES_H_
#define TREELOOM_EMITTER_PLAIN_TYPES_H_

#include <string>

namespace YAML {
namespace Utils {

/// True when `str`, written plain, would read as a null, a boolean, a
/// number or a merge key under the core schema or under the older rules
/// that readers in the field still apply. The test leans towards yes: it
/// is used to decide whether a string must be quoted, where a needless
/// pair of quotes costs nothing and a missing one changes the data.
///
/// Covered: the empty text, "~" and "null"; "true", "false", "yes", "no",
/// "on", "off", "y" and "n" in any mix of case; "<<" and "="; ".inf" and
/// ".nan" in any mix of case, with a sign; and, after an optional
/// sign, the prefixed integers 0b, 0o and 0x with their digits and "_",
/// and any run of digits, "_", ":" and "." that starts with a digit or
/// "." (decimal, octal such as 0755, sexagesimal 1:30, 1_000, 1.10), with
/// an optional exponent.
bool ReadsAsNonString(const std::string& str);

}  // namespace Utils
}  // namespace YAML

#endif  // TREELOOM_EMITTER_PLAIN_TYPES_H_
