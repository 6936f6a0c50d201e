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
    case 4: {
      // Compared in place: this runs for every four-letter scalar written.
      const char* p = str.data();
      if (p[0] == 'n') return p[1] == 'u' && p[2] == 'l' && p[3] == 'l';
      if (p[0] != 'N') return false;
      return (p[1] == 'u' && p[2] == 'l' && p[3] == 'l') ||
             (p[1] == 'U' && p[2] == 'L' && p[3] == 'L');
    }
    default:
      return false;
  }
}

}  // namespace YAML
