// SPDX-License-Identifier: MIT
// One helper for every error test: the exception's class, its bare message,
// its mark and the formatted text are all checked together.
#ifndef TREELOOM_TESTS_SUPPORT_EXPECT_ERROR_H_
#define TREELOOM_TESTS_SUPPORT_EXPECT_ERROR_H_

#include <gtest/gtest.h>

#include <string>

#include "treeloom/exceptions.h"
#include "treeloom/mark.h"

namespace treeloom_test {

/// Succeeds when `fn()` throws exactly an `E` (or a subclass) whose `msg` is
/// `message` and whose mark is at `line` and `column` (counted from 0), and
/// whose what() is the library's formatted text for them.
template <typename E, typename Fn>
::testing::AssertionResult ThrowsAt(Fn&& fn, const std::string& message,
                                    YAML::Mark::value_type line,
                                    YAML::Mark::value_type column) {
  try {
    fn();
  } catch (const E& e) {
    if (e.msg != message)
      return ::testing::AssertionFailure()
             << "message \"" << e.msg << "\", expected \"" << message << "\"";
    if (e.mark.line != line || e.mark.column != column)
      return ::testing::AssertionFailure()
             << "mark line " << e.mark.line << " column " << e.mark.column
             << ", expected line " << line << " column " << column;
    const std::string what = "treeloom: error at line " +
                             std::to_string(line + 1) + ", column " +
                             std::to_string(column + 1) + ": " + message;
    if (e.what() != what)
      return ::testing::AssertionFailure()
             << "what() \"" << e.what() << "\", expected \"" << what << "\"";
    return ::testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure()
           << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "nothing was thrown";
}

/// As ThrowsAt, also checking the mark's offset `pos`.
template <typename E, typename Fn>
::testing::AssertionResult ThrowsAt(Fn&& fn, const std::string& message,
                                    const YAML::Mark& mark) {
  try {
    fn();
  } catch (const E& e) {
    if (e.mark.pos != mark.pos)
      return ::testing::AssertionFailure()
             << "mark pos " << e.mark.pos << ", expected " << mark.pos;
    return ThrowsAt<E>([&] { throw e; }, message, mark.line, mark.column);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure()
           << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "nothing was thrown";
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_EXPECT_ERROR_H_
