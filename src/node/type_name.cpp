// SPDX-License-Identifier: MIT
// Readable type names for conversion errors.
#include "treeloom/node/detail/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace YAML {
namespace detail {

std::string demangled_name(const char* name) {
  // The demangler's buffer, freed however the copy below ends.
  struct Buffer {
    char* text;
    ~Buffer() { std::free(text); }
  };
  int status = 0;
  const Buffer readable{abi::__cxa_demangle(name, nullptr, nullptr, &status)};
  return status == 0 && readable.text ? readable.text : name;
}

}  // namespace detail
}  // namespace YAML
