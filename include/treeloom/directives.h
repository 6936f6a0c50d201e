// SPDX-License-Identifier: MIT
// Directives: the %YAML and %TAG state in force for a document.
#ifndef TREELOOM_DIRECTIVES_H_
#define TREELOOM_DIRECTIVES_H_

#include <map>
#include <string>

#include "treeloom/export.h"

namespace YAML {

/// The version a %YAML directive announced; isDefault while none has been
/// seen in the current block of directives.
struct Version {
  bool isDefault = true;
  int major = 1;
  int minor = 2;
};

struct TREELOOM_API Directives {
  Version version;
  /// Tag handle ("!", "!!" or "!name!") to prefix.
  std::map<std::string, std::string> tags;

  /// The prefix for a handle: the %TAG prefix if one was given, the
  /// standard "tag:yaml.org,2002:" for "!!", else the handle itself.
  std::string TranslateTagHandle(const std::string& handle) const;
};

}  // namespace YAML

#endif  // TREELOOM_DIRECTIVES_H_
