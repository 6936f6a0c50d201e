// SPDX-License-Identifier: MIT
// The texts that spell null, and the Null value for writing.
#ifndef TREELOOM_NULL_H_
#define TREELOOM_NULL_H_

#include <string>

#include "treeloom/export.h"

namespace YAML {

/// The type of Null; an Emitter writes it as "~".
struct _Null {};

/// The value that stands for null when writing.
TREELOOM_API extern const _Null Null;

/// True exactly for the texts that mean null: "", "~", "null", "Null" and
/// "NULL". Other mixtures of case, or surrounding blanks, are not null.
TREELOOM_API bool IsNullString(const std::string& str);

}  // namespace YAML

#endif  // TREELOOM_NULL_H_
