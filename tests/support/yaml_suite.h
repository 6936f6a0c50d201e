// SPDX-License-Identifier: MIT
// The cases of the YAML test suite, read in place from the folder that
// TREELOOM_YAML_TEST_SUITE_DIR names: one folder per case (in.yaml, and an
// error file for invalid input), or numbered sub-folders of such.
#ifndef TREELOOM_TESTS_SUPPORT_YAML_SUITE_H_
#define TREELOOM_TESTS_SUPPORT_YAML_SUITE_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace treeloom_test {

struct SuiteCase {
  std::string id;  // "2AUY", or "4MUZ/00" for a sub-case
  std::filesystem::path dir;
};

inline void PrintTo(const SuiteCase& c, std::ostream* os) { *os << c.id; }

/// Every case, sorted by id; none when the suite is absent.
inline std::vector<SuiteCase> AllSuiteCases(
    const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<SuiteCase> cases;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return cases;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (!entry.is_directory()) continue;
    const std::string id = entry.path().filename().string();
    if (fs::exists(entry.path() / "in.yaml")) {
      cases.push_back({id, entry.path()});
      continue;
    }
    for (const auto& sub : fs::directory_iterator(entry.path(), ec))
      if (sub.is_directory() && fs::exists(sub.path() / "in.yaml"))
        cases.push_back({id + "/" + sub.path().filename().string(), sub.path()});
  }
  std::sort(cases.begin(), cases.end(),
            [](const SuiteCase& a, const SuiteCase& b) { return a.id < b.id; });
  return cases;
}

/// The cases without an error file.
inline std::vector<SuiteCase> ValidSuiteCases(
    const std::filesystem::path& root) {
  std::vector<SuiteCase> cases = AllSuiteCases(root);
  cases.erase(std::remove_if(cases.begin(), cases.end(),
                             [](const SuiteCase& c) {
                               return std::filesystem::exists(c.dir / "error");
                             }),
              cases.end());
  return cases;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_YAML_SUITE_H_
