// SPDX-License-Identifier: MIT
// What the benchmarks share about rapidyaml, a C++ peer compiled from a
// folder outside the project (see CMakeLists.txt): its headers, and error
// callbacks that throw, so that a failed check is an error line instead of
// the peer's default of ending the process.
#ifndef TREELOOM_BENCH_RAPIDYAML_PEER_H_
#define TREELOOM_BENCH_RAPIDYAML_PEER_H_

#if defined(TREELOOM_BENCH_HAVE_RAPIDYAML)
#include <stdexcept>
#include <string>

#include <ryml.hpp>
#include <ryml_std.hpp>

namespace bench {

/// Installs callbacks that turn rapidyaml's errors into exceptions; the
/// peer's callbacks are global, so once is enough.
inline void UseThrowingRapidyamlCallbacks() {
  static const bool installed = [] {
    ryml::Callbacks callbacks;
    callbacks.set_error_basic([](ryml::csubstr msg,
                                 const ryml::ErrorDataBasic&, void*) {
      throw std::runtime_error(std::string(msg.str, msg.len));
    });
    callbacks.set_error_parse([](ryml::csubstr msg,
                                 const ryml::ErrorDataParse& data, void*) {
      throw std::runtime_error(std::string(msg.str, msg.len) + " at line " +
                               std::to_string(data.ymlloc.line + 1));
    });
    callbacks.set_error_visit([](ryml::csubstr msg,
                                 const ryml::ErrorDataVisit&, void*) {
      throw std::runtime_error(std::string(msg.str, msg.len));
    });
    ryml::set_callbacks(callbacks);
    return true;
  }();
  (void)installed;
}

}  // namespace bench
#endif

#endif  // TREELOOM_BENCH_RAPIDYAML_PEER_H_
