// SPDX-License-Identifier: MIT
// The counterpart of ThrowsAt for errors that carry no position: the class,
// the bare message, the null mark and a reported text equal to the message.
#ifndef TREELOOM_TESTS_SUPPORT_EXPECT_UNMARKED_ERROR_H_
#define TREELOOM_TESTS_SUPPORT_EXPECT_UNMARKED_ERROR_H_

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "treeloom/exceptions.h"

namespace treeloom_test {

/// Succeeds when `fn()` throws an `E` (or a subclass) whose `msg` is
/// `message`, whose mark is the null mark and whose what() is `message`
/// with no position prefix.
template <typename E, typename Fn>
::testing::AssertionResult ThrowsUnmarked(Fn&& fn, const std::string& message) {
  try {
    fn();
  } catch (const E& e) {
    if (e.msg != message)
      return ::testing::AssertionFailure()
             << "message \"" << e.msg << "\", expected \"" << message << "\"";
    if (!e.mark.IsNull())
      return ::testing::AssertionFailure()
             << "mark pos " << e.mark.pos << " line " << e.mark.line
             << " column " << e.mark.column << ", expected the null mark";
    if (e.what() != message)
      return ::testing::AssertionFailure()
             << "what() \"" << e.what() << "\", expected \"" << message << "\"";
    return ::testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure()
           << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "nothing was thrown";
}

}  // namespace treeloom_test

#endif  // TREELOOM_TESTS_SUPPORT_EXPECT_UNMARKED_ERROR_H_
