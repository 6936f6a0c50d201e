// SPDX-License-Identifier: MIT
// The texts that spell null.
#include "treeloom/null.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Matching covers the whole text and heeds case: the empty text, ~ and three casings of null
// count, while a blank, a quote or one more letter turns the answer to false.
TEST(Null, IsNullStringAcceptsExactlyTheFiveSpellings) {
  struct Case {
    const char* name;
    // Held as std::string so that a row can carry zero bytes: std::string("null\0", 5) keeps all
    // five bytes, where a plain literal would stop at the zero and become the accepted "null".
    std::string text;
    bool isNull;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"tilde", "~", true},
      {"lower", "null", true},
      {"capitalised", "Null", true},
      {"upper", "NULL", true},
      {"mixed nULL", "nULL", false},
      {"mixed NuLL", "NuLL", false},
      {"mixed nulL", "nulL", false},
      {"mixed NUll", "NUll", false},
      {"mixed nUll", "nUll", false},
      {"leading blank", " null", false},
      {"trailing blank", "null ", false},
      {"trailing line feed", "NULL\n", false},
      {"tilde with blank", "~ ", false},
      {"two tildes", "~~", false},
      {"blank", " ", false},
      {"prefix", "nul", false},
      {"longer", "nulls", false},
      {"other four letters", "none", false},
      {"one zero byte", std::string(1, '\0'), false},
      {"embedded zero byte", std::string("null\0", 5), false},
      {"zero byte then text", std::string("\0null", 5), false},
      {"quoted", "'null'", false},
      {"tilde lookalike", "-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YAML::IsNullString(c.text), c.isNull);
  }
}

}  // namespace
