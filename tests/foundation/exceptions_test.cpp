// SPDX-License-Identifier: MIT
// Marks, the exception classes, the reported text and the message catalogue.
#include "treeloom/exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "treeloom/mark.h"

#include "error_messages.h"
#include "reader/exp.h"

#include "support/expect_error.h"
#include "support/expect_unmarked_error.h"

namespace {

using treeloom_test::ThrowsAt;
using treeloom_test::ThrowsUnmarked;

// Pins the positions, class relations and exact texts that callers of the library see when an
// error is raised. A mark counts from zero, and an exception combines it with a message into one
// text that counts from one, or leaves the message bare when the mark is null. The tests go from
// the mark alone to the base exception, then to the derived classes, to an error raised by library
// code and last to the message constants. Each test builds its own objects, so their order does
// not matter.
TEST(Mark, DefaultIsFirstCharacter) {
  const YAML::Mark mark;
  EXPECT_EQ(mark.pos, 0);
  EXPECT_EQ(mark.line, 0);
  EXPECT_EQ(mark.column, 0);
  EXPECT_FALSE(mark.IsNull());
}

TEST(Mark, NullOnlyWhenEveryFieldIsMinusOne) {
  const YAML::Mark null = YAML::Mark::NullMark();
  EXPECT_EQ(null.pos, -1);
  EXPECT_EQ(null.line, -1);
  EXPECT_EQ(null.column, -1);

  // The first five rows stay at or next to the null mark, changing at most one field. The row with
  // -2 shows that the test is for exactly -1, not for negative values in general.
  struct Case {
    const char* name;
    YAML::Mark mark;
    bool isNull;
  };
  const Case cases[] = {
      {"all minus one", YAML::Mark(-1, -1, -1), true},
      {"pos set", YAML::Mark(0, -1, -1), false},
      {"line set", YAML::Mark(-1, 0, -1), false},
      {"column set", YAML::Mark(-1, -1, 0), false},
      {"other negatives", YAML::Mark(-2, -1, -1), false},
      {"origin", YAML::Mark(0, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mark.IsNull(), c.isNull);
  }
}

TEST(Exception, ReportedTextShowsLineAndColumnFromOne) {
  struct Case {
    const char* name;
    YAML::Mark mark;
    std::string msg;
    std::string what;
  };
  const Case cases[] = {
      {"null mark gives the bare message", YAML::Mark::NullMark(), "x", "x"},
      {"origin", YAML::Mark(0, 0, 0), "unknown token",
       "treeloom: error at line 1, column 1: unknown token"},
      {"pos is not shown", YAML::Mark(97, 2, 4), "illegal map value",
       "treeloom: error at line 3, column 5: illegal map value"},
      {"partly null mark is a position", YAML::Mark(-1, 0, -1), "x",
       "treeloom: error at line 1, column 0: x"},
      {"line and column of -1 with a position", YAML::Mark(0, -1, -1), "m",
       "treeloom: error at line 0, column 0: m"},
      {"negative numbers keep their sign", YAML::Mark(5, -3, -7), "m",
       "treeloom: error at line -2, column -6: m"},
      {"no digit grouping", YAML::Mark(0, 1234566, 99999), "m",
       "treeloom: error at line 1234567, column 100000: m"},
      {"positions past 32 bits", YAML::Mark(7000000000, 4294967296, 2147483648),
       "m", "treeloom: error at line 4294967297, column 2147483649: m"},
      {"empty message", YAML::Mark(0, 0, 9), "",
       "treeloom: error at line 1, column 10: "},
      {"message kept with its trailing blank", YAML::Mark(0, 4, 0),
       "invalid unicode: ",
       "treeloom: error at line 5, column 1: invalid unicode: "},
      {"null mark with empty message", YAML::Mark::NullMark(), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YAML::Exception e(c.mark, c.msg);
    EXPECT_EQ(std::string(e.what()), c.what);
    // The prefix goes into what() alone; msg keeps the caller's text, so code that matches on
    // messages need not strip a position.
    EXPECT_EQ(e.msg, c.msg);
    EXPECT_EQ(e.mark, c.mark);
  }
}

TEST(Exception, ReportedTextIsFixedAtConstruction) {
  YAML::ParserException e(YAML::Mark(3, 1, 2), "unknown token");
  // Both fields are public and can be changed, yet what() must keep the old text. Were it built on
  // demand, the null mark and new message would make it "something else".
  e.mark = YAML::Mark::NullMark();
  e.msg = "something else";
  EXPECT_STREQ(e.what(), "treeloom: error at line 2, column 3: unknown token");

  YAML::Exception plain(YAML::Mark::NullMark(), "bare");
  plain.mark = YAML::Mark(0, 0, 0);
  EXPECT_STREQ(plain.what(), "bare");
}

TEST(Exception, CopyKeepsTextMarkAndMessage) {
  const YAML::ParserException original(YAML::Mark(8, 2, 3), "illegal flow end");
  const YAML::ParserException copy(original);
  EXPECT_STREQ(copy.what(), original.what());
  EXPECT_EQ(copy.mark, original.mark);
  EXPECT_EQ(copy.msg, original.msg);
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>([&] { throw copy; },
                                              "illegal flow end", 2, 3));
}

// The classes that take a mark and a message: each is thrown and caught by
// its own class, by Exception and by the standard runtime error, with the
// text formatted by its base.
template <typename E>
class MarkedException : public ::testing::Test {};

using MarkedClasses = ::testing::Types<
    YAML::Exception, YAML::ParserException, YAML::RepresentationException,
    YAML::InvalidScalar, YAML::KeyNotFound, YAML::BadConversion,
    YAML::BadDereference, YAML::BadInsert, YAML::EmitterException>;
// The third argument is googletest's default generator, which names each instance by its index in
// the type list, here 0 to 8. Inserting a class in the middle renumbers the ones after it, which
// matters to any test filter that uses these names.
TYPED_TEST_SUITE(MarkedException, MarkedClasses,
                 ::testing::internal::DefaultNameGenerator);

// Runs once for each listed class, so a class belongs in the list only if it can be built from a
// mark and a message. Those with a fixed message have their own test below.
TYPED_TEST(MarkedException, ReportsItsMarkAndMessage) {
  const YAML::Mark mark(40, 6, 11);
  EXPECT_TRUE(ThrowsAt<TypeParam>([&] { throw TypeParam(mark, "some text"); },
                                  "some text", 6, 11));
  // Catches the same throw through the base class, this time passing the whole mark instead of a
  // line and a column.
  EXPECT_TRUE(ThrowsAt<YAML::Exception>(
      [&] { throw TypeParam(mark, "some text"); }, "some text", mark));
  // The null mark has to reach the base constructor unchanged through every derived class, or a
  // position would appear in front of the message.
  EXPECT_TRUE(ThrowsUnmarked<TypeParam>(
      [] { throw TypeParam(YAML::Mark::NullMark(), "no place"); }, "no place"));
  try {
    throw TypeParam(mark, "some text");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "treeloom: error at line 7, column 12: some text");
  }
}

TEST(Exception, ClassTreeSelectsTheHandler) {
  // Representation errors are one family, distinct from parser errors.
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::InvalidScalar>::value));
  // The doubled parentheses are needed because the preprocessor would otherwise split the macro
  // argument at the comma between the template arguments.
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::KeyNotFound>::value));
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::InvalidNode>::value));
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::BadConversion>::value));
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::BadDereference>::value));
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::BadSubscript>::value));
  EXPECT_TRUE((std::is_base_of<YAML::RepresentationException,
                               YAML::BadPushback>::value));
  EXPECT_TRUE(
      (std::is_base_of<YAML::RepresentationException, YAML::BadInsert>::value));
  // From here the relation must not hold: a handler for representation errors has to let parser,
  // emitter and file errors pass.
  EXPECT_FALSE((std::is_base_of<YAML::RepresentationException,
                                YAML::ParserException>::value));
  EXPECT_FALSE((std::is_base_of<YAML::RepresentationException,
                                YAML::EmitterException>::value));
  EXPECT_FALSE(
      (std::is_base_of<YAML::RepresentationException, YAML::BadFile>::value));
  EXPECT_FALSE((std::is_base_of<YAML::ParserException, YAML::BadFile>::value));

  // A handler for the wrong family lets the exception through to the next.
  bool caughtAsRepresentation = false;
  // Both flags are checked after the blocks, so the test also fails if no handler runs at all.
  bool caughtAsException = false;
  // The inner block offers only the wrong family. The exception has to leave it unhandled before
  // the outer handler can see it.
  try {
    try {
      throw YAML::ParserException(YAML::Mark(), "m");
    } catch (const YAML::RepresentationException&) {
      caughtAsRepresentation = true;
    }
  } catch (const YAML::Exception&) {
    caughtAsException = true;
  }
  EXPECT_FALSE(caughtAsRepresentation);
  EXPECT_TRUE(caughtAsException);
}

// These classes are built without arguments and supply their own message and a null mark, so
// what() is the bare text. The same four texts also stand in the catalogue table at the end, so a
// change of wording has to be made in both places.
TEST(Exception, FixedMessageClassesHaveNoPosition) {
  EXPECT_TRUE(ThrowsUnmarked<YAML::InvalidNode>(
      [] { throw YAML::InvalidNode(); },
      "invalid node; this may result from using a map iterator as a sequence "
      "iterator, or vice-versa"));
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadPushback>(
      [] { throw YAML::BadPushback(); }, "appending to a non-sequence"));
  EXPECT_TRUE(ThrowsUnmarked<YAML::BadSubscript>(
      [] { throw YAML::BadSubscript(); }, "operator[] call on a scalar"));
  EXPECT_TRUE(
      ThrowsUnmarked<YAML::BadFile>([] { throw YAML::BadFile(); }, "bad file"));

  // The three node errors are representation errors; a bad file is not.
  EXPECT_TRUE(ThrowsUnmarked<YAML::RepresentationException>(
      [] { throw YAML::BadSubscript(); }, "operator[] call on a scalar"));
  // Had the inner handler matched, the outer one would be skipped along with its message check, so
  // the flag is what reveals a wrong base class.
  bool caughtAsRepresentation = false;
  try {
    try {
      throw YAML::BadFile();
    } catch (const YAML::RepresentationException&) {
      caughtAsRepresentation = true;
    }
  } catch (const YAML::Exception& e) {
    EXPECT_EQ(e.msg, "bad file");
  }
  EXPECT_FALSE(caughtAsRepresentation);
}

TEST(Exception, ThrownInsideTheLibraryIsCaughtByClass) {
  // The exception is built and thrown inside the shared object; catching it
  // here by class needs its type information to be exported.
  EXPECT_TRUE(ThrowsAt<YAML::ParserException>(
      [] { YAML::Exp::ParseHex("zz", YAML::Mark(4, 1, 2)); },
      "bad character found while scanning hex number", 1, 2));
  EXPECT_TRUE(ThrowsAt<YAML::Exception>(
      [] { YAML::Exp::ParseHex("zz", YAML::Mark(4, 1, 2)); },
      "bad character found while scanning hex number", 1, 2));
  // A check placed inside the handler would pass unnoticed if nothing were thrown; the flag makes
  // that case fail too.
  bool caughtAsRuntimeError = false;
  try {
    YAML::Exp::ParseHex("zz", YAML::Mark(4, 1, 2));
  } catch (const std::runtime_error&) {
    caughtAsRuntimeError = true;
  }
  EXPECT_TRUE(caughtAsRuntimeError);
}

TEST(ErrorMessages, CatalogueTextsAreExact) {
  // Callers match on these texts, so every one is pinned here, trailing
  // blanks included.
  struct Case {
    const char* actual;
    const char* expected;
  };
  namespace M = YAML::ErrorMsg;
  // Rows whose text ends in a colon and a blank must keep that blank. The table is written by
  // hand, so a new message is compared only once it has a row here.
  const Case cases[] = {
      {M::BadHex, "bad character found while scanning hex number"},
      {M::InvalidUnicode, "invalid unicode: "},
      {M::InvalidEscape, "unknown escape character: "},
      {M::UnknownToken, "unknown token"},
      {M::InvalidIndentType, "treeloom: internal error, invalid indent type"},
      {M::FlowEnd, "illegal flow end"},
      {M::BlockEntry, "illegal block entry"},
      {M::MapKey, "illegal map key"},
      {M::MapValue, "illegal map value"},
      {M::AliasNotFound, "alias not found after *"},
      {M::AnchorNotFound, "anchor not found after &"},
      {M::CharInAlias, "illegal character found while scanning alias"},
      {M::CharInAnchor, "illegal character found while scanning anchor"},
      {M::EofInScalar, "illegal EOF in scalar"},
      {M::TabInIndentation, "illegal tab when looking for indentation"},
      {M::DocInScalar, "illegal document indicator in scalar"},
      {M::EndOfVerbatimTag, "end of verbatim tag not found"},
      {M::CharInTag, "illegal character found while scanning tag handle"},
      {M::TagWithNoSuffix, "tag handle with no suffix"},
      {M::ZeroIndentInBlock, "cannot set zero indentation for a block scalar"},
      {M::CharInBlock, "unexpected character in block scalar"},
      {M::YamlDirectiveArgs, "YAML directives must have exactly one argument"},
      {M::RepeatedYamlDirective, "repeated YAML directive"},
      {M::YamlVersion, "bad YAML version: "},
      {M::YamlMajorVersion, "YAML major version too large"},
      {M::TagDirectiveArgs, "TAG directives must have exactly two arguments"},
      {M::RepeatedTagDirective, "repeated TAG directive"},
      {M::BadTagType, "treeloom: internal error, bad tag type"},
      {M::UnknownAnchor, "the referenced anchor is not defined"},
      {M::EndOfSeq, "end of sequence not found"},
      {M::EndOfSeqFlow, "end of sequence flow not found"},
      {M::EndOfMap, "end of map not found"},
      {M::EndOfMapFlow, "end of map flow not found"},
      {M::MultipleTags, "cannot assign multiple tags to the same node"},
      {M::MultipleAnchors, "cannot assign multiple anchors to the same node"},
      {M::InvalidNode,
       "invalid node; this may result from using a map iterator as a sequence "
       "iterator, or vice-versa"},
      {M::BadPushback, "appending to a non-sequence"},
      {M::BadSubscript, "operator[] call on a scalar"},
      {M::BadFile, "bad file"},
      {M::UnexpectedBeginDoc, "Unexpected begin document"},
      {M::InvalidAlias, "invalid alias"},
      {M::InvalidAnchor, "invalid anchor"},
      {M::InvalidTag, "invalid tag"},
      {M::UnexpectedEndSeq, "unexpected end sequence token"},
      {M::UnexpectedEndMap, "unexpected end map token"},
      {M::UnmatchedGroupTag, "unmatched group tag"},
  };
  for (const Case& c : cases) {
    // The rows have no name field, so the expected text identifies the failing one.
    SCOPED_TRACE(c.expected);
    // Converting both sides to std::string compares characters; EXPECT_EQ on two char pointers
    // would compare their addresses.
    EXPECT_EQ(std::string(c.actual), std::string(c.expected));
  }
}

}  // namespace
