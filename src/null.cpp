// SPDX-License-Identifier: MIT
// The null spellings and the Null value.
#include "treeloom/null.h"

#include <string>

namespace YAML {

const _Null Null{};

bool IsNullString(const std::string& str) {
  switch (str.size()) {
    case 0:
      return true;
    case 1:
      return str[0] == '~';
    case 4:
      // Most four-letter texts are words that do not start like null.
      if (str[0] != 'n' && str[0] != 'N') return false;
      return str == "null" || str == "Null" || str == "NULL";
    default:
      return false;
  }
}

}  // namespace YAML
