// SPDX-License-Identifier: MIT
// The conversions between nodes and values: which texts and nodes each one
// accepts, what it writes, round trips, independence from the global
// locales, and a user type with a conversion of its own.
#include "treeloom/node/convert.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <list>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/expect_error.h"
#include "support/expect_unmarked_error.h"
#include "treeloom/binary.h"
#include "treeloom/dump.h"
#include "treeloom/exceptions.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"
#include "treeloom/null.h"

namespace {

// Checks the conversions between nodes and C++ values in both directions, mostly by running tables
// of texts or nodes through decode, as or a Node constructor. Decode must report a refusal by
// returning false and, in nearly all tables, leave its target as it was, so targets start from a
// sentinel value that is compared again afterwards. The as form turns the same refusal into an
// exception or a given fallback. Typed suites repeat one body for a list of types. Point, with its
// own conversion, shows that a user type works alone, in assignments and inside containers.
struct Point {
  int x = 0;
  int y = 0;
};

// Lives in the same namespace as Point so that argument-dependent lookup finds it from the test
// macros and from the comparisons of std::vector and std::map.
bool operator==(const Point& a, const Point& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

namespace YAML {

// A user type written as a map {x: .., y: ..}; both keys are required.
template <>
struct convert<Point> {
  static Node encode(const Point& p) {
    Node node(NodeType::Map);
    node["x"] = p.x;
    node["y"] = p.y;
    return node;
  }
  static bool decode(const Node& node, Point& p) {
    // IsMap comes first, so a node of another kind is never subscripted. The size test refuses
    // extra keys: {x: 1, y: 2, z: 3} has size 3. A repeated x with no y has size 2 but fails the
    // lookup of y.
    if (!node.IsMap() || node.size() != 2 || !node["x"] || !node["y"])
      return false;
    // Both fields go into a local first, so that a failure on the second cannot leave p half
    // written. With {x: 7, y: z} the local x becomes 7, y is refused, and p keeps its old value.
    Point decoded;
    if (!convert<int>::decode(node["x"], decoded.x) ||
        !convert<int>::decode(node["y"], decoded.y))
      return false;
    p = decoded;
    return true;
  }
};

}  // namespace YAML

namespace {

using treeloom_test::ThrowsAt;
using treeloom_test::ThrowsUnmarked;
using YAML::Load;
using YAML::Node;
using YAML::NodeType;

constexpr char InvalidNodeMessage[] =
    "invalid node; this may result from using a map iterator as a sequence "
    "iterator, or vice-versa";

// Builds the scalar directly instead of parsing, so blanks, an empty text or "~" reach a
// conversion exactly as given. Load would strip outer blanks and read a plain ~ as null.
Node Scalar(const std::string& text) { return Node::ScalarNode(text); }

// Nodes that are no scalar, each of which every scalar conversion refuses.
struct NamedNode {
  const char* name;
  Node node;
};

// Each call builds new nodes. The list mixes nodes made in code with loaded ones, because null,
// for instance, can come from NodeType::Null, a default handle, a tilde or a key without a value.
std::vector<NamedNode> NonScalars() {
  return {
      {"new map", Node(NodeType::Map)},
      {"new sequence", Node(NodeType::Sequence)},
      {"new null", Node(NodeType::Null)},
      {"undefined", Node(NodeType::Undefined)},
      {"default handle", Node()},
      {"loaded map", Load("{a: 1}")},
      {"loaded sequence", Load("[1]")},
      {"loaded null", Load("~")},
      {"loaded empty value", Load("a:")["a"]},
  };
}

struct BoolWord {
  const char* text;
  bool value;
};
// Only the lower-case spellings are listed; the test derives the capitalised and upper-case forms
// from them, so every letter here must be a lower-case ASCII one.
constexpr BoolWord BoolWords[] = {
    {"y", true},    {"n", false},     {"yes", true}, {"no", false},
    {"true", true}, {"false", false}, {"on", true},  {"off", false},
};

// Shifts the first letter by the distance between the ASCII cases: 'y' is 121, and 121 - 97 + 65
// gives 89, 'Y'. The word must be non-empty and start with a lower-case letter.
std::string Capitalised(std::string word) {
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Applies the same shift to every character without testing it, so a digit or an upper-case letter
// in the word would turn into some other character.
std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
  return word;
}

TEST(ConvertBool, AcceptsEveryWordInTheThreeCaseForms) {
  for (const BoolWord& word : BoolWords) {
    // For the one-letter words the capitalised and upper-case forms coincide, so "Y" and "N" are
    // simply tried twice.
    for (const std::string& form :
         {std::string(word.text), Capitalised(word.text), Upper(word.text)}) {
      SCOPED_TRACE(form);
      // Starts from the opposite value, so a decode that returned true without writing its target
      // would be caught.
      bool result = !word.value;
      EXPECT_TRUE(YAML::convert<bool>::decode(Scalar(form), result));
      EXPECT_EQ(result, word.value);
      EXPECT_EQ(Load(form).as<bool>(), word.value);
    }
  }
}

TEST(ConvertBool, RefusesOtherTextsAndLeavesTheResultUntouched) {
  // Mixed case is refused even though each letter matches. The literal before "es" is split
  // because a hex escape takes all hex digits that follow, and 'e' is one. The last text needs its
  // explicit length; without it the string would end at the zero byte and become the accepted word
  // "y".
  const std::string texts[] = {
      "1",
      "0",
      "t",
      "f",
      "",
      "yEs",
      "yES",
      "YeS",
      "YEs",
      "tRUE",
      "trUE",
      "TRue",
      "TrUe",
      "fALSE",
      "oN",
      "oFF",
      "OfF",
      "nO",
      " true",
      "true ",
      "true\n",
      "yess",
      "nope",
      "truee",
      "o",
      "of",
      "ye",
      "tru",
      "enabled",
      "~",
      "null",
      "True!",
      "+1",
      "\xc3\xbf"
      "es",
      "ON OFF",
      std::string("y\0", 2),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // One starting value would not do: a decode that wrongly stored false would go unnoticed if
    // the target was already false.
    for (const bool before : {true, false}) {
      bool result = before;
      EXPECT_FALSE(YAML::convert<bool>::decode(Scalar(text), result));
      EXPECT_EQ(result, before);
    }
  }
  EXPECT_TRUE(ThrowsAt<YAML::BadConversion>(
      [] { (void)Load("k: tRUE")["k"].as<bool>(); }, "bad conversion to bool: \"tRUE\"", 0, 3));
}

TEST(ConvertBool, RefusesNodesThatAreNotScalarsWithoutThrowing) {
  for (const NamedNode& c : NonScalars()) {
    SCOPED_TRACE(c.name);
    for (const bool before : {true, false}) {
      bool result = before;
      EXPECT_FALSE(YAML::convert<bool>::decode(c.node, result));
      EXPECT_EQ(result, before);
    }
  }
}

// A missing key reads as an undefined node, which is no boolean; only a
// handle that stands for nothing at all throws.
TEST(ConvertBool, MissingKeyIsNoBoolean) {
  // The document is const, so looking up the missing key cannot add it.
  const Node doc = Load("{k: [true]}");
  bool result = true;
  EXPECT_FALSE(YAML::convert<bool>::decode(doc["missing"], result));
  EXPECT_TRUE(result);
  EXPECT_FALSE(doc["missing"].as<bool>(false));
  // Iterating a sequence gives entries that are nodes themselves, so their first and second
  // members stand for nothing. Passing entry.first on is what provokes the exception; a plain
  // missing key returns false instead.
  const auto entry = *doc["k"].begin();
  EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(
      [&] { YAML::convert<bool>::decode(entry.first, result); },
      InvalidNodeMessage));
}

TEST(ConvertBool, EncodesTrueAndFalse) {
  EXPECT_EQ(Node(true).Scalar(), "true");
  EXPECT_EQ(Node(false).Scalar(), "false");
  EXPECT_TRUE(Node(true).IsScalar());
  EXPECT_TRUE(Node(true).as<bool>());
  EXPECT_FALSE(Node(false).as<bool>());
}

// Widens before formatting, so the 8-bit types come out as numbers and not as characters:
// std::int8_t -128 becomes "-128". Signed and unsigned take separate branches so that neither end
// of a 64-bit range is changed by the cast.
template <typename T>
std::string Decimal(T value) {
  if constexpr (std::is_signed<T>::value)
    return std::to_string(static_cast<long long>(value));
  else
    return std::to_string(static_cast<unsigned long long>(value));
}

// Writes digits without a prefix, 255 giving "ff" in base 16 and "377" in base 8; any base other
// than 16 is treated as 8. A new stream takes the global C++ locale, which is one reason
// ConvertLocale has to restore it.
std::string InBase(unsigned long long value, int base) {
  std::ostringstream out;
  out << (base == 16 ? std::hex : std::oct) << value;
  return out.str();
}

// Adds one to a magnitude written in lower-case digits of `base`.
std::string AddOne(std::string digits, int base) {
  // Works on text because the sum may fit no integer type: the largest 64-bit value,
  // 18446744073709551615, becomes ...616.
  static const char Digits[] = "0123456789abcdef";
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int d = static_cast<int>(std::string(Digits).find(*it));
    // Without a carry the work is done: "7f" in base 16 turns f into 0, then 7 into 8, and returns
    // "80".
    if (d + 1 < base) {
      *it = Digits[d + 1];
      return digits;
    }
    *it = '0';
  }
  // Reached when every digit carried, as in "ff", which has become "00" and now gives "100".
  return "1" + digits;
}

// Derived from the maximum because negating the minimum would overflow in its own type. For
// std::int8_t it is 127 + 1 = 128, and for 64 bits the result still fits unsigned long long.
// Unsigned types have a minimum of 0.
template <typename T>
unsigned long long MagnitudeOfMin() {
  if constexpr (std::is_signed<T>::value)
    return static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1;
  else
    return 0;
}

template <typename T>
class ConvertInteger : public ::testing::Test {
 protected:
  // Decodes `text`; on failure checks that the target was left as it was.
  static bool Decode(const std::string& text, T& result) {
    // The sentinel 42 fits even the 8-bit types and differs from zero, so clearing the target on
    // failure would show.
    T value = 42;
    if (!YAML::convert<T>::decode(Scalar(text), value)) {
      EXPECT_EQ(value, T{42}) << "a refused text changed the result";
      return false;
    }
    // The caller's variable is written only on success; after a refusal it keeps what it held.
    result = value;
    return true;
  }
};

using IntegerTypes =
    ::testing::Types<std::int8_t, std::int16_t, std::int32_t, std::int64_t,
                     std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t,
                     signed char, unsigned char, short, unsigned short, int,
                     unsigned, long, unsigned long, long long,
                     unsigned long long>;
// The fixed-width names are aliases of built-in types, so some types run twice. Listing both kinds
// covers long and long long whichever of them std::int64_t is. The default generator numbers the
// instances, so index 0 is std::int8_t.
TYPED_TEST_SUITE(ConvertInteger, IntegerTypes,
                 ::testing::internal::DefaultNameGenerator);

// Both ends of the range are inclusive in every base. For std::int8_t the texts are -128, 127,
// +127, 0x7f and 0o177, followed by -0x80 and -0o200.
TYPED_TEST(ConvertInteger, AcceptsTheExactMinimumAndMaximum) {
  using T = TypeParam;
  const T min = std::numeric_limits<T>::min();
  const T max = std::numeric_limits<T>::max();
  const unsigned long long maxBits = static_cast<unsigned long long>(max);
  struct Case {
    std::string text;
    T expected;
  };
  std::vector<Case> cases = {
      {Decimal(min), min},
      {Decimal(max), max},
      {"+" + Decimal(max), max},
      {"0x" + InBase(maxBits, 16), max},
      {"0o" + InBase(maxBits, 8), max},
  };
  // An ordinary if, so the body is compiled for unsigned types as well, where MagnitudeOfMin
  // yields 0; at run time they skip these negative texts.
  if (std::is_signed<T>::value) {
    cases.push_back({"-0x" + InBase(MagnitudeOfMin<T>(), 16), min});
    cases.push_back({"-0o" + InBase(MagnitudeOfMin<T>(), 8), min});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    T result = 0;
    // The call goes through this because the fixture is a base class that depends on the type
    // parameter, where an unqualified name would not be looked up.
    ASSERT_TRUE(this->Decode(c.text, result));
    EXPECT_EQ(result, c.expected);
    // The keyword template is required since the type of the expression depends on the type
    // parameter; without it the < would be read as less-than.
    EXPECT_EQ(Scalar(c.text).template as<T>(), c.expected);
  }
}

TYPED_TEST(ConvertInteger, RefusesOneBeyondEitherEnd) {
  using T = TypeParam;
  const unsigned long long maxBits =
      static_cast<unsigned long long>(std::numeric_limits<T>::max());
  // For std::int8_t these are 128, 0x80 and 0o200, which must be refused and not wrap round to
  // -128. The last text is too large for 64 bits, so no type in the list can hold it.
  std::vector<std::string> texts = {
      AddOne(Decimal(std::numeric_limits<T>::max()), 10),
      "0x" + AddOne(InBase(maxBits, 16), 16),
      "0o" + AddOne(InBase(maxBits, 8), 8),
      "99999999999999999999999",
  };
  if (std::is_signed<T>::value) {
    // The negative end lies one further out than the positive one: for std::int8_t, -128 is still
    // accepted, so the first refused texts are -129 and -0x81.
    texts.push_back("-" + AddOne(Decimal(MagnitudeOfMin<T>()), 10));
    texts.push_back("-0x" + AddOne(InBase(MagnitudeOfMin<T>(), 16), 16));
  } else {
    texts.push_back("-1");
    texts.push_back("-0x1");
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    T result = 0;
    EXPECT_FALSE(this->Decode(text, result));
    // Nodes built in code have no source position, so the exception is expected without one. Its
    // message must name the target type and quote the refused text.
    EXPECT_TRUE(ThrowsUnmarked<YAML::BadConversion>(
        [&] { (void)Scalar(text).template as<T>(); },
        "bad conversion to " + YAML::detail::type_name<T>::get() + ": \"" +
            text + "\""));
  }
}

TYPED_TEST(ConvertInteger, AcceptsSignsAndPrefixes) {
  using T = TypeParam;
  // All expected values lie between -16 and 31, so they fit the 8-bit types. The flag needsSign
  // keeps a row away from unsigned types, including "-0", about which this table makes no
  // statement for them.
  struct Case {
    const char* text;
    long long expected;
    bool needsSign;
  };
  // A leading zero does not mean octal: "010" is 10, not 8. Octal needs the prefix 0o, so "0o17"
  // is 15, and a sign stands before the prefix.
  const Case cases[] = {
      {"0", 0, false},     {"7", 7, false},      {"+7", 7, false},
      {"010", 10, false},  {"0x1f", 31, false},  {"0x1F", 31, false},
      {"0o17", 15, false}, {"+0x7", 7, false},   {"0x0", 0, false},
      {"-7", -7, true},    {"-0x10", -16, true}, {"-0o10", -8, true},
      {"-0", 0, true},     {"-010", -10, true},
  };
  for (const Case& c : cases) {
    if (c.needsSign && !std::is_signed<T>::value) continue;
    SCOPED_TRACE(c.text);
    T result = 0;
    ASSERT_TRUE(this->Decode(c.text, result));
    // Comparing as long long keeps signed and unsigned types alike and makes a failure print 8-bit
    // values as numbers.
    EXPECT_EQ(static_cast<long long>(result), c.expected);
  }
  if (!std::is_signed<T>::value) {
    // An unsigned type refuses a negative number instead of wrapping it; for std::uint8_t -7 would
    // otherwise become 249.
    T result = 0;
    EXPECT_FALSE(this->Decode("-7", result));
  }
}

TYPED_TEST(ConvertInteger, RefusesEverythingElse) {
  using T = TypeParam;
  // Near misses of the accepted grammar: blanks on either side, a prefix or sign without digits,
  // doubled signs, a sign after the prefix, digits outside the base and digit separators. "1e3" is
  // refused here although ConvertFloat reads it as 1000.
  const char* const texts[] = {
      "12abc", "1.5",   "",      " 1",   "1 ",       "\t1", "0x",
      "0o",    "+",     "-",     "--1",  "+-1",      "-+1", "++1",
      "0x-1",  "0x+1",  "0o-1",  "1e3",  "abc",      "0b1", "0xg",
      "0o8",   "1_000", "1,000", "0x 1", "0 x1",     "x1",  "true",
      "~",     "0xx1",  "0o0o1", "1\n",  "\xd9\xa3",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    T result = 0;
    EXPECT_FALSE(this->Decode(text, result));
  }
  for (const NamedNode& c : NonScalars()) {
    SCOPED_TRACE(c.name);
    // Calls the conversion directly because the fixture's Decode takes a text, so the sentinel
    // check is repeated here.
    T result = 42;
    EXPECT_FALSE(YAML::convert<T>::decode(c.node, result));
    EXPECT_EQ(result, T{42});
  }
}

TYPED_TEST(ConvertInteger, EncodesDecimalThatReadsBack) {
  using T = TypeParam;
  // The value 65 would come out as "A" if an 8-bit type were written as a character. The quotient
  // needs its cast because the division promotes small types to int; for std::int8_t it is 42.
  const T values[] = {std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::max(),
                      T{0},
                      T{1},
                      T{65},
                      static_cast<T>(std::numeric_limits<T>::max() / 3)};
  for (const T value : values) {
    SCOPED_TRACE(Decimal(value));
    const Node node(value);
    ASSERT_TRUE(node.IsScalar());
    EXPECT_EQ(node.Scalar(), Decimal(value));
    EXPECT_EQ(node.template as<T>(), value);
  }
}

template <typename T>
class ConvertFloat : public ::testing::Test {
 protected:
  // Keeps the same contract as the integer fixture: the caller's variable changes only on success.
  // The value 42 is exact in every floating type, so comparing it for equality is sound.
  static bool Decode(const std::string& text, T& result) {
    T value = 42;
    if (!YAML::convert<T>::decode(Scalar(text), value)) {
      EXPECT_EQ(value, T{42}) << "a refused text changed the result";
      return false;
    }
    result = value;
    return true;
  }
};

using FloatTypes = ::testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ConvertFloat, FloatTypes,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(ConvertFloat, AcceptsDecimalAndExponentForms) {
  using T = TypeParam;
  struct Case {
    const char* text;
    long double expected;  // each exactly representable in float
  };
  // Either side of the point may be empty, but not both, since "." is among the refused texts.
  // Leading zeros have no effect, so "007.5" is 7.5.
  const Case cases[] = {
      {"1.5", 1.5L},         {"-2.25", -2.25L}, {"+0.5", 0.5L},
      {"1e3", 1000.0L},      {"1E3", 1000.0L},  {"2.5e-1", 0.25L},
      {"-1.25E+2", -125.0L}, {".5", 0.5L},      {"5.", 5.0L},
      {"-.5", -0.5L},        {"+.5", 0.5L},     {"0", 0.0L},
      {"10", 10.0L},         {"007.5", 7.5L},   {"1e0", 1.0L},
      {"0.0", 0.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    T result = 0;
    ASSERT_TRUE(this->Decode(c.text, result));
    EXPECT_EQ(result, static_cast<T>(c.expected));
  }
  T zero = 0;
  ASSERT_TRUE(this->Decode("-0", zero));
  // Negative zero equals zero, so only the sign bit can tell whether the minus was kept.
  EXPECT_TRUE(std::signbit(zero));
  T tenth = 0;
  ASSERT_TRUE(this->Decode("0.1", tenth));
  // 0.1 has no exact binary form, so the expected literal must carry the type's own suffix. Where
  // long double is wider than double, 0.1 and 0.1L are different numbers, and this catches a
  // conversion that goes through double.
  if constexpr (std::is_same<T, float>::value) {
    EXPECT_EQ(tenth, 0.1f);
  } else if constexpr (std::is_same<T, double>::value) {
    EXPECT_EQ(tenth, 0.1);
  } else {
    EXPECT_EQ(tenth, 0.1L);
  }
}

TYPED_TEST(ConvertFloat, AcceptsYamlInfinityAndNotANumber) {
  using T = TypeParam;
  const T inf = std::numeric_limits<T>::infinity();
  struct Case {
    const char* text;
    T expected;
  };
  // Three letter cases are combined with no sign, plus and minus. Not-a-number below has no signed
  // form, and the signed spellings are among the refused texts.
  const Case infinities[] = {
      {".inf", inf},   {".Inf", inf},   {".INF", inf},
      {"+.inf", inf},  {"+.Inf", inf},  {"+.INF", inf},
      {"-.inf", -inf}, {"-.Inf", -inf}, {"-.INF", -inf},
  };
  for (const Case& c : infinities) {
    SCOPED_TRACE(c.text);
    T result = 0;
    ASSERT_TRUE(this->Decode(c.text, result));
    EXPECT_EQ(result, c.expected);
  }
  for (const char* text : {".nan", ".NaN", ".NAN"}) {
    SCOPED_TRACE(text);
    T result = 0;
    ASSERT_TRUE(this->Decode(text, result));
    // Not-a-number is unequal even to itself, so an equality check could never succeed.
    EXPECT_TRUE(std::isnan(result));
  }
}

TYPED_TEST(ConvertFloat, RefusesEverythingElse) {
  using T = TypeParam;
  // One power of ten above the largest the type can hold: "1e39" for an IEEE float and "1e309" for
  // an IEEE double. Such a text is refused, not turned into infinity.
  const std::string tooLarge =
      "1e" + std::to_string(std::numeric_limits<T>::max_exponent10 + 1);
  // Includes forms that the C library function strtod would take, such as "inf", "nan", "0x1p3"
  // and leading blanks. Hexadecimal is for integers only, so "0x10" is refused here.
  const std::string texts[] = {
      "inf",   "nan",  "-inf",  "+inf",   "Infinity", "NaN",    "INF",
      ".iNf",  ".InF", ".NAn",  ".nAN",   "-.nan",    "+.nan",  ". inf",
      ".inf ", "1.5x", "",      " 1.5",   "1.5 ",     "1,5",    "0x1p3",
      "0x10",  "e5",   "1e",    "1e+",    "--1",      "+-1",    "++1",
      "-+1",   ".",    "..5",   "1.2.3",  "1_000.5",  "~",      "true",
      "+",     "-",    "1e5.5", "1.5e3x", "\t1",      tooLarge, "-" + tooLarge,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    T result = 0;
    EXPECT_FALSE(this->Decode(text, result));
  }
  for (const NamedNode& c : NonScalars()) {
    SCOPED_TRACE(c.name);
    T result = 42;
    EXPECT_FALSE(YAML::convert<T>::decode(c.node, result));
    EXPECT_EQ(result, T{42});
  }
}

TYPED_TEST(ConvertFloat, EncodesInfinityAndNotANumberInYamlSpelling) {
  using T = TypeParam;
  EXPECT_EQ(Node(std::numeric_limits<T>::infinity()).Scalar(), ".inf");
  EXPECT_EQ(Node(-std::numeric_limits<T>::infinity()).Scalar(), "-.inf");
  EXPECT_EQ(Node(std::numeric_limits<T>::quiet_NaN()).Scalar(), ".nan");
  // The sign of a not-a-number is dropped when written; "-.nan" would not read back.
  EXPECT_EQ(Node(-std::numeric_limits<T>::quiet_NaN()).Scalar(), ".nan");
}

TYPED_TEST(ConvertFloat, EncodesValuesThatReadBackExactly) {
  using T = TypeParam;
  using L = std::numeric_limits<T>;
  // Covers the extremes of the range, the smallest subnormal value and fractions without an exact
  // binary form. These are the values that lose bits when too few digits are written.
  const T values[] = {
      T{0},
      static_cast<T>(0.1L),
      T{1} / T{3},
      static_cast<T>(1e-5L),
      T{1.5},
      static_cast<T>(123456.789L),
      L::max(),
      L::lowest(),
      L::min(),
      L::denorm_min(),
      L::epsilon(),
      -T{1} / T{7},
      static_cast<T>(1e30L),
  };
  for (const T value : values) {
    std::ostringstream name;
    // The extra precision serves only the trace text, so that neighbouring values can be told
    // apart there; it does not affect the node.
    name.precision(L::max_digits10);
    name << value;
    SCOPED_TRACE(name.str());
    const Node node(value);
    ASSERT_TRUE(node.IsScalar());
    T back = 42;
    ASSERT_TRUE(YAML::convert<T>::decode(node, back)) << node.Scalar();
    // Exact equality is intended: a round trip may not change even the last bit.
    EXPECT_EQ(back, value) << node.Scalar();
  }
  T negativeZero = 42;
  ASSERT_TRUE(YAML::convert<T>::decode(Node(-T{0}), negativeZero));
  EXPECT_EQ(negativeZero, T{0});
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(Node(T{1.5}).Scalar(), "1.5");
  EXPECT_EQ(Node(T{-0.25}).Scalar(), "-0.25");
  EXPECT_EQ(Node(T{100}).Scalar(), "100");
  // The text is short as well as exact. Writing 0.1 with max_digits10 digits would give
  // 0.10000000000000001 for an IEEE double.
  EXPECT_EQ(Node(static_cast<T>(0.1L)).Scalar(), "0.1");
}

// Writes and reads numbers the German way: "1.234.567,5".
class CommaDecimalPoint : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the number 3 as a character value, not the digit '3'. The last group size
  // repeats, so every three digits form a group.
  std::string do_grouping() const override { return "\3"; }
};

// Changes both the C++ and the C locale for a test and puts them back afterwards. Both are
// process-wide, so a change left behind would reach every later test.
class ConvertLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string at once, since a later setlocale call may overwrite the returned
    // buffer. It is read before the C++ locale is replaced, because that step can change the C
    // locale too.
    savedC = std::setlocale(LC_ALL, nullptr);
    // The locale object takes ownership of the facet and deletes it with its last copy, so there
    // is no matching delete.
    savedCpp = std::locale::global(
        std::locale(std::locale::classic(), new CommaDecimalPoint));
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
          "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
      // A failed setlocale returns null and changes nothing, so trying the names in turn is
      // harmless. The first one installed is enough; if there is none, only the C++ locale
      // differs.
      if (std::setlocale(LC_ALL, name)) {
        cLocale = name;
        break;
      }
    }
  }
  void TearDown() override {
    // The C locale is restored last, because installing a named C++ locale also sets the C locale
    // and would undo the other order.
    std::locale::global(savedCpp);
    std::setlocale(LC_ALL, savedC.c_str());
  }

  std::string savedC;
  std::locale savedCpp;
  std::string cLocale;  // empty when no such C locale is installed
};

TEST_F(ConvertLocale, NumbersReadAndWriteTheSameUnderOtherLocales) {
  // The locales are in force for anyone who consults them.
  std::ostringstream localised;
  localised << 1234.5;
  // Proves the premise first. If the locale were not in force, all the checks below would pass
  // without showing anything. The stream picks the locale up because it is created after SetUp.
  ASSERT_EQ(localised.str(), "1.234,5");
  if (!cLocale.empty()) {
    SCOPED_TRACE(cLocale);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }

  EXPECT_EQ(Scalar("1.5").as<double>(), 1.5);
  EXPECT_EQ(Scalar("1.5").as<float>(), 1.5f);
  EXPECT_EQ(Scalar("-2.5e3").as<long double>(), -2500.0L);
  EXPECT_EQ(Scalar("1234567").as<int>(), 1234567);
  EXPECT_EQ(Scalar("0x10").as<long>(), 16);
  // One variable serves both refusals and is compared once after them. "1.234,5" is exactly what
  // the stream above produced, yet the conversion does not accept it.
  double untouched = 3;
  EXPECT_FALSE(YAML::convert<double>::decode(Scalar("1,5"), untouched));
  EXPECT_FALSE(YAML::convert<double>::decode(Scalar("1.234,5"), untouched));
  int notGrouped = 3;
  // With grouping honoured this would read as 1234; the conversion sees a point, which no integer
  // may contain.
  EXPECT_FALSE(YAML::convert<int>::decode(Scalar("1.234"), notGrouped));
  EXPECT_EQ(untouched, 3);
  EXPECT_EQ(notGrouped, 3);

  // Neither a decimal comma nor group separators may appear: under the installed locale a stream
  // would write this number with both.
  EXPECT_EQ(Node(1234567.5).Scalar(), "1234567.5");
  EXPECT_EQ(Node(1.5f).Scalar(), "1.5");
  EXPECT_EQ(Node(0.25L).Scalar(), "0.25");
  EXPECT_EQ(Node(1234567).Scalar(), "1234567");
  EXPECT_EQ(Node(-9876543210LL).Scalar(), "-9876543210");
  EXPECT_EQ(Node(1e21).as<double>(), 1e21);
}

TEST(ConvertString, TakesTheTextOfAnyScalar) {
  struct Case {
    const char* name;
    Node node;
    std::string expected;
  };
  // Quoting makes the word null a text, while the plain word would load as null and be refused.
  // The string with the zero byte is given its length so that the byte and what follows it are
  // kept.
  const Case cases[] = {
      {"plain", Load("text"), "text"},
      {"number", Load("123"), "123"},
      {"quoted null word", Load("'null'"), "null"},
      {"empty quoted", Load("''"), ""},
      {"blanks kept", Scalar("  spaced  "), "  spaced  "},
      {"line break and UTF-8", Scalar("a\nb \xc3\xa9"), "a\nb \xc3\xa9"},
      {"zero byte", Scalar(std::string("a\0b", 3)), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node.as<std::string>(), c.expected);
    EXPECT_EQ(Node(c.expected).as<std::string>(), c.expected);
  }
  for (const NamedNode& c : NonScalars()) {
    SCOPED_TRACE(c.name);
    std::string result = "before";
    EXPECT_FALSE(YAML::convert<std::string>::decode(c.node, result));
    EXPECT_EQ(result, "before");
  }
}

TEST(ConvertChar, TakesExactlyOneCharacter) {
  struct Case {
    std::string text;
    bool accepted;
    char expected;
  };
  // The length is counted in bytes, so one UTF-8 character of two bytes is refused just like "ab".
  // The expected value of a refused row is not used.
  const Case cases[] = {
      {"a", true, 'a'}, {"7", true, '7'}, {" ", true, ' '},
      {"", false, 0},   {"ab", false, 0}, {"\xc3\xa9", false, 0},
      {"65", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char result = '?';
    EXPECT_EQ(YAML::convert<char>::decode(Scalar(c.text), result), c.accepted);
    EXPECT_EQ(result, c.accepted ? c.expected : '?');
  }
  for (const NamedNode& c : NonScalars()) {
    SCOPED_TRACE(c.name);
    char result = '?';
    EXPECT_FALSE(YAML::convert<char>::decode(c.node, result));
    EXPECT_EQ(result, '?');
  }
  EXPECT_EQ(Node('q').Scalar(), "q");
  EXPECT_EQ(Node('q').as<char>(), 'q');
  // The small integer types are numbers, not characters.
  EXPECT_EQ(Node(static_cast<signed char>(65)).Scalar(), "65");
  // An 8-bit integer type writes its number, while char writes the character itself. Reading
  // follows the same split: "65" is refused for char but gives 65 for signed char.
  EXPECT_EQ(Node(static_cast<unsigned char>(65)).Scalar(), "65");
  EXPECT_EQ(Scalar("65").as<signed char>(), 65);
}

// Holds no state; it only carries the container type into the typed tests.
template <typename T>
class ConvertSequence : public ::testing::Test {};

using SequenceTypes =
    ::testing::Types<std::vector<int>, std::list<int>, std::deque<int>>;
TYPED_TEST_SUITE(ConvertSequence, SequenceTypes,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(ConvertSequence, DecodesEntriesInOrder) {
  using C = TypeParam;
  struct Case {
    const char* text;
    C expected;
  };
  // Each entry passes through the integer conversion, so "0x10" inside a sequence is 16. Equal
  // entries are all kept.
  const Case cases[] = {
      {"[3, 1, 2]", C{3, 1, 2}},
      {"[]", C{}},
      {"- 0x10\n- -1\n", C{16, -1}},
      {"[7, 7]", C{7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Load(c.text).template as<C>(), c.expected);
  }
}

TYPED_TEST(ConvertSequence, RefusesAndLeavesTheTargetUnchanged) {
  using C = TypeParam;
  // "[1, x]" matters most: its first entry converts before the second fails, so an implementation
  // that filled the target directly would leave a 1 behind.
  const char* const texts[] = {
      "[1, x]", "[x, 1]", "{a: 1}", "5", "~", "[[1]]", "[1.5]", "[1, ~]",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The braces make a container with the single entry 9, not one with nine entries.
    C result{9};
    EXPECT_FALSE(YAML::convert<C>::decode(Load(text), result));
    EXPECT_EQ(result, C{9});
    EXPECT_THROW((void)Load(text).template as<C>(), YAML::BadConversion);
  }
}

TYPED_TEST(ConvertSequence, EncodesASequenceThatDecodesBack) {
  using C = TypeParam;
  const C values{4, -5, 6};
  const Node node(values);
  ASSERT_TRUE(node.IsSequence());
  ASSERT_EQ(node.size(), 3u);
  EXPECT_EQ(node[0].Scalar(), "4");
  EXPECT_EQ(node[1].Scalar(), "-5");
  EXPECT_EQ(node[2].Scalar(), "6");
  EXPECT_EQ(node.template as<C>(), values);
  EXPECT_EQ(Node(C{}).template as<C>(), C{});
  // An empty container still becomes a sequence and not a null node, otherwise it could not be
  // read back.
  EXPECT_TRUE(Node(C{}).IsSequence());
}

TEST(ConvertSet, KeepsDistinctEntries) {
  // A repeated entry is merged silently, not refused. The expected set stands in parentheses
  // because the preprocessor would otherwise split the macro arguments at the commas inside its
  // braces.
  EXPECT_EQ(Load("[3, 1, 2, 1]").as<std::set<int>>(), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(Load("[]").as<std::set<int>>(), std::set<int>{});
  std::set<int> result{9};
  EXPECT_FALSE(YAML::convert<std::set<int>>::decode(Load("[1, x]"), result));
  EXPECT_FALSE(YAML::convert<std::set<int>>::decode(Load("{1: 2}"), result));
  EXPECT_EQ(result, std::set<int>{9});
  const std::set<std::string> words{"b", "a"};
  const Node node(words);
  ASSERT_TRUE(node.IsSequence());
  EXPECT_EQ(node.as<std::set<std::string>>(), words);
}

TEST(ConvertArray, TakesExactlyItsSize) {
  using Triple = std::array<int, 3>;
  struct Case {
    const char* text;
    bool accepted;
    Triple expected;
  };
  // The map has three entries and "123" three characters, so the size alone is not enough: the
  // node must be a sequence. "[1, 2, x]" fails at the last entry, after two have converted.
  const Case cases[] = {
      {"[1, 2, 3]", true, {1, 2, 3}},
      {"[1, 2]", false, {}},
      {"[1, 2, 3, 4]", false, {}},
      {"[]", false, {}},
      {"[1, 2, x]", false, {}},
      {"{a: 1, b: 2, c: 3}", false, {}},
      {"123", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Triple result{7, 8, 9};
    EXPECT_EQ(YAML::convert<Triple>::decode(Load(c.text), result), c.accepted);
    EXPECT_EQ(result, c.accepted ? c.expected : (Triple{7, 8, 9}));
  }
  const Node node(Triple{4, 5, 6});
  EXPECT_EQ(node.size(), 3u);
  EXPECT_EQ(node.as<Triple>(), (Triple{4, 5, 6}));
  using Empty = std::array<int, 0>;
  // The size rule holds for zero as well: an array without elements accepts "[]" and refuses a
  // single entry.
  EXPECT_TRUE(Node(Empty{}).IsSequence());
  Empty empty;
  EXPECT_TRUE(YAML::convert<Empty>::decode(Load("[]"), empty));
  EXPECT_FALSE(YAML::convert<Empty>::decode(Load("[1]"), empty));
}

template <typename T>
class ConvertMap : public ::testing::Test {};

using MapTypes = ::testing::Types<std::map<std::string, int>,
                                  std::unordered_map<std::string, int>>;
TYPED_TEST_SUITE(ConvertMap, MapTypes,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(ConvertMap, DecodesEveryPair) {
  using M = TypeParam;
  struct Case {
    const char* text;
    M expected;
  };
  // Keys are converted too: the key 1 in the last row becomes the string "1". Comparing whole maps
  // makes the order of the pairs irrelevant.
  const Case cases[] = {
      {"{b: 2, a: 1}", M{{"a", 1}, {"b", 2}}},
      {"{}", M{}},
      {"x: 0x10\ny: -3\n", M{{"x", 16}, {"y", -3}}},
      {"{1: 1}", M{{"1", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Load(c.text).template as<M>(), c.expected);
  }
}

TYPED_TEST(ConvertMap, RefusesAndLeavesTheTargetUnchanged) {
  using M = TypeParam;
  // Keys can fail as well as values: a sequence or a null is no string. In "{a: 1, b: x}" the
  // first pair is good, which would expose a target filled pair by pair.
  const char* const texts[] = {
      "{a: x}", "{a: 1, b: x}", "[1, 2]",   "5",
      "~",      "{[1]: 2}",     "{a: [1]}", "{~: 1}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    M result{{"kept", 9}};
    EXPECT_FALSE(YAML::convert<M>::decode(Load(text), result));
    EXPECT_EQ(result, (M{{"kept", 9}}));
    EXPECT_THROW((void)Load(text).template as<M>(), YAML::BadConversion);
  }
}

TYPED_TEST(ConvertMap, EncodesAMapThatDecodesBack) {
  using M = TypeParam;
  const M values{{"one", 1}, {"two", 2}};
  const Node node(values);
  ASSERT_TRUE(node.IsMap());
  EXPECT_EQ(node.size(), 2u);
  EXPECT_EQ(node["one"].Scalar(), "1");
  EXPECT_EQ(node["two"].Scalar(), "2");
  EXPECT_EQ(node.template as<M>(), values);
}

// An ordinary test may share the typed suite's name, because the typed instances are registered
// with an index added, as in ConvertMap/0.
TEST(ConvertMap, KeysOfOtherTypesAndNestedValues) {
  using IntKeys = std::map<int, std::string>;
  EXPECT_EQ(Load("{2: b, 1: a}").as<IntKeys>(), (IntKeys{{1, "a"}, {2, "b"}}));
  IntKeys result{{0, "kept"}};
  EXPECT_FALSE(YAML::convert<IntKeys>::decode(Load("{x: a}"), result));
  EXPECT_EQ(result, (IntKeys{{0, "kept"}}));

  using Nested = std::map<std::string, std::vector<int>>;
  // The empty vector must survive as an empty sequence under its key; a null in its place would
  // make the whole map fail to decode.
  const Nested nested{{"a", {1, 2}}, {"b", {}}};
  EXPECT_EQ(Node(nested).as<Nested>(), nested);
  EXPECT_EQ(Load("{a: [1, 2], b: []}").as<Nested>(), nested);
  using Grid = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Load("[[a, b], [], [c]]").as<Grid>(),
            (Grid{{"a", "b"}, {}, {"c"}}));
}

// A key given twice stays loaded twice, but every way of reading the map
// gives the first pair's value, as a lookup does.
TEST(ConvertMap, DuplicateKeysKeepTheFirstValueEverywhere) {
  const Node doc = Load("port: 80\nport: 8080\nworkers: 4\n");
  // The size counts pairs, not distinct keys, so both port entries are included.
  EXPECT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc["port"].as<int>(), 80);
  struct Case {
    const char* name;
    int port;
  };
  // A conversion that assigned each pair in turn would end with 8080, the last value. Both map
  // types and several value types are tried so that all of them agree with the lookup.
  const Case cases[] = {
      {"lookup", doc["port"].as<int>()},
      {"std::map", doc.as<std::map<std::string, int>>().at("port")},
      {"std::map of strings",
       std::stoi(doc.as<std::map<std::string, std::string>>()["port"])},
      {"std::unordered_map",
       std::stoi(doc.as<std::unordered_map<std::string, std::string>>().at(
           "port"))},
      {"std::map of nodes",
       doc.as<std::map<std::string, Node>>().at("port").as<int>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.port, 80);
  }
  // Removing the first pair uncovers the second.
  Node changing = Load("port: 80\nport: 8080\n");
  // One call removes only the first matching pair, which is why the value read afterwards is 8080
  // and the key is not missing.
  ASSERT_TRUE(changing.remove("port"));
  using Ports = std::map<std::string, int>;
  EXPECT_EQ(changing.as<Ports>().at("port"), 8080);
  EXPECT_EQ(changing["port"].as<int>(), 8080);
}

TEST(ConvertPair, IsASequenceOfTwo) {
  using P = std::pair<int, std::string>;
  struct Case {
    const char* text;
    bool accepted;
    P expected;
  };
  // A map with one pair is refused even though it looks like a key and a value. In "[1, [a]]" the
  // first half converts before the second fails, and the target must still hold both old halves.
  const Case cases[] = {
      {"[1, a]", true, {1, "a"}}, {"- 0x2\n- ''\n", true, {2, ""}},
      {"[1]", false, {}},         {"[1, a, b]", false, {}},
      {"[x, a]", false, {}},      {"[1, [a]]", false, {}},
      {"{1: a}", false, {}},      {"1", false, {}},
      {"~", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    P result{9, "kept"};
    EXPECT_EQ(YAML::convert<P>::decode(Load(c.text), result), c.accepted);
    EXPECT_EQ(result, c.accepted ? c.expected : (P{9, "kept"}));
  }
  const Node node(P{3, "c"});
  ASSERT_TRUE(node.IsSequence());
  EXPECT_EQ(node.size(), 2u);
  EXPECT_EQ(node[0].Scalar(), "3");
  EXPECT_EQ(node[1].Scalar(), "c");
  EXPECT_EQ(node.as<P>(), (P{3, "c"}));
}

TEST(ConvertOptional, NullIsEmpty) {
  using O = std::optional<int>;
  struct Case {
    const char* name;
    Node node;
    bool accepted;
    O expected;
  };
  // Only null means empty. A value of the wrong kind is refused and not treated as absent, and a
  // quoted null is a text that is no integer.
  const Case cases[] = {
      {"loaded null", Load("~"), true, std::nullopt},
      {"loaded empty value", Load("a:")["a"], true, std::nullopt},
      {"default handle", Node(), true, std::nullopt},
      {"number", Load("5"), true, 5},
      {"text", Load("x"), false, std::nullopt},
      {"sequence", Load("[1]"), false, std::nullopt},
      {"quoted null word", Load("'null'"), false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a value, so that an accepted null has to clear it and a refusal has to keep it.
    O result = 7;
    EXPECT_EQ(YAML::convert<O>::decode(c.node, result), c.accepted);
    EXPECT_EQ(result, c.accepted ? c.expected : O{7});
  }
  EXPECT_TRUE(Node(O{}).IsNull());
  EXPECT_EQ(Node(O{5}).Scalar(), "5");
  EXPECT_EQ(Node(O{5}).as<O>(), O{5});
  EXPECT_EQ(Node(O{}).as<O>(), std::nullopt);
}

TEST(ConvertNull, OnlyNullNodes) {
  struct Case {
    const char* name;
    Node node;
    bool accepted;
  };
  // The spelling alone does not decide. A plain ~ is resolved to null when loaded, but a quoted
  // one, or a scalar node built with that text, stays a string. An undefined node is absent and
  // therefore not null.
  const Case cases[] = {
      {"loaded tilde", Load("~"), true},
      {"loaded null word", Load("null"), true},
      {"new null", Node(NodeType::Null), true},
      {"default handle", Node(), true},
      {"text", Load("x"), false},
      {"quoted tilde", Load("'~'"), false},
      {"scalar node of tilde", Scalar("~"), false},
      {"sequence", Load("[]"), false},
      {"map", Load("{}"), false},
      {"undefined", Node(NodeType::Undefined), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::_Null result;
    EXPECT_EQ(YAML::convert<YAML::_Null>::decode(c.node, result), c.accepted);
  }
  const Node null(YAML::Null);
  EXPECT_TRUE(null.IsNull());
  // Null is a value of its own, so the node counts as defined, unlike the one found for a missing
  // key.
  EXPECT_TRUE(null.IsDefined());
  EXPECT_NO_THROW((void)null.as<YAML::_Null>());
  EXPECT_THROW((void)Load("x").as<YAML::_Null>(), YAML::BadConversion);
}

TEST(ConvertNode, IsTheIdentity) {
  const Node doc = Load("{a: [1]}");
  // The is call asks whether both handles refer to the same node, which is stricter than equal
  // contents: a copy of the tree would fail here.
  EXPECT_TRUE(doc.as<Node>().is(doc));
  EXPECT_TRUE(doc["a"].as<Node>().is(doc["a"]));
  EXPECT_TRUE(doc.as<Node>(Node()).is(doc));
  const Node fallback("fallback");
  // The fallback comes back as the very node passed in, and only when the key is missing; the line
  // before shows an existing node winning over it.
  EXPECT_TRUE(doc["missing"].as<Node>(fallback).is(fallback));
}

TEST(ConvertUserType, EncodeAndDecodeAreUsedEverywhere) {
  const Node built(Point{1, 2});
  ASSERT_TRUE(built.IsMap());
  EXPECT_EQ(built["x"].as<int>(), 1);
  EXPECT_EQ(built["y"].as<int>(), 2);
  EXPECT_EQ(built.as<Point>(), (Point{1, 2}));

  Node doc = Load("{p: 0}");
  // Assignment goes through encode, and the scalar 0 stored under the key gives way to a map.
  doc["p"] = Point{3, 4};
  EXPECT_TRUE(doc["p"].IsMap());
  EXPECT_EQ(doc["p"].as<Point>(), (Point{3, 4}));
  // The key does not exist yet; appending to it creates the sequence inside the document.
  doc["list"].push_back(Point{5, 6});
  EXPECT_EQ(doc["list"][0].as<Point>(), (Point{5, 6}));

  EXPECT_EQ(Load("{y: 8, x: 7}").as<Point>(), (Point{7, 8}));
  EXPECT_EQ(Load("{x: 7}").as<Point>(Point{-1, -1}), (Point{-1, -1}));
  // The error names the whole map at column 3, where the brace opens, and not the bad entry z. The
  // user conversion only returns false, so the caller knows just the node it passed in.
  EXPECT_TRUE(ThrowsAt<YAML::BadConversion>(
      [] { (void)Load("p: {x: 7, y: z}")["p"].as<Point>(); },
      "bad conversion to (anonymous namespace)::Point: a map", 0, 3));
}

TEST(ConvertUserType, WorksInsideStandardContainers) {
  const std::vector<Point> points{{1, 2}, {3, 4}};
  const Node node(points);
  ASSERT_TRUE(node.IsSequence());
  EXPECT_EQ(node.size(), 2u);
  EXPECT_EQ(node[1]["x"].as<int>(), 3);
  EXPECT_EQ(node.as<std::vector<Point>>(), points);
  EXPECT_EQ(Load("[{x: 1, y: 2}, {x: 3, y: 4}]").as<std::vector<Point>>(),
            points);
  std::vector<Point> result{{9, 9}};
  // The first point is complete and only the second lacks y, so this checks that the failure of a
  // user conversion also keeps the outer container unchanged.
  EXPECT_FALSE(YAML::convert<std::vector<Point>>::decode(
      Load("[{x: 1, y: 2}, {x: 3}]"), result));
  EXPECT_EQ(result, (std::vector<Point>{{9, 9}}));

  using Named = std::map<std::string, Point>;
  const Named named{{"origin", {0, 0}}, {"corner", {5, 5}}};
  const Node namedNode(named);
  EXPECT_EQ(namedNode.as<Named>(), named);
}

}  // namespace

namespace {

TEST(ConvertBinary, EncodesAsTaggedBase64AndDecodesBack) {
  const unsigned char bytes[] = {0, 1, 2, 0xfe, 0xff};
  // The length is passed along because the data begins with a zero byte, so no terminator could
  // mark its end.
  const YAML::Binary binary(bytes, sizeof bytes);
  const Node node(binary);
  EXPECT_TRUE(node.IsScalar());
  // Three bytes make four characters: 0, 1, 2 give "AAEC". The remaining 0xfe and 0xff give "/v8"
  // and one padding sign.
  EXPECT_EQ(node.Scalar(), "AAEC/v8=");
  EXPECT_EQ(node.Tag(), "tag:yaml.org,2002:binary");
  EXPECT_EQ(node.as<YAML::Binary>(), binary);
  EXPECT_EQ(Load(YAML::Dump(node)).as<YAML::Binary>(), binary);
  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    std::vector<unsigned char> bytes;
  };
  // The tag is not needed for reading. The block text keeps its line breaks, arriving as "QU" and
  // "JD" on separate lines, and decoding skips them. An empty text is valid and means no bytes.
  const Case cases[] = {
      {"tagged", "!!binary QUJD", true, {'A', 'B', 'C'}},
      {"untagged", "QUJD", true, {'A', 'B', 'C'}},
      {"folded over lines", "|\n  QU\n  JD\n", true, {'A', 'B', 'C'}},
      {"empty", "''", true, {}},
      {"not Base64", "'not base64!'", false, {}},
      {"a sequence", "[QUJD]", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YAML::Binary result(std::vector<unsigned char>{9});
    EXPECT_EQ(YAML::convert<YAML::Binary>::decode(Load(c.text), result),
              c.accepted);
    // The bytes are compared for accepted rows only; for a refused row this test checks just the
    // return value.
    if (c.accepted) {
      EXPECT_EQ(result, YAML::Binary(c.bytes));
    }
  }
}

TEST(ConvertStringView, EncodesItsText) {
  const std::vector<std::string_view> views{"a", "bc"};
  const Node node(views);
  // Reads back as std::string, which owns its characters, and so shows that each view was written
  // as an ordinary scalar.
  EXPECT_EQ(node.as<std::vector<std::string>>(),
            (std::vector<std::string>{"a", "bc"}));
}

}  // namespace
