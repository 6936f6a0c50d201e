// SPDX-License-Identifier: MIT
// Tests of the load functions: every input form, the inputs that hold no
// document, several documents, errors in later documents, zero characters,
// and files.
#include "treeloom/load.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>  // for mkdtemp

#include "support/expect_error.h"
#include "support/expect_unmarked_error.h"
#include "support/node_shape.h"
#include "treeloom/exceptions.h"
#include "treeloom/node/node.h"

namespace {

namespace fs = std::filesystem;

using YAML::Node;
using YAML::NodeType;

using treeloom_test::Shape;

// Keeps document order and gives an empty list for no documents, so one comparison with the
// expected list checks count, order and content together.
std::vector<std::string> Shapes(const std::vector<Node>& nodes) {
  std::vector<std::string> shapes;
  for (const Node& n : nodes) shapes.push_back(Shape(n));
  return shapes;
}

// A handle that names no node: valid, defined, reading as a null with no
// position, and naming the same (absent) node as a fresh default Node.
bool IsDefaultHandle(const Node& node) {
  // The first two checks also hold for a null that was loaded. The missing mark and the identity
  // with a fresh Node() are what tell "no document" from a document whose root is null.
  return node.IsDefined() && node.Type() == NodeType::Null &&
         node.Mark().IsNull() && node.is(Node());
}

// The three in-memory forms of each family, over the same text. The
// zero-terminated form sees the text up to its first zero character.
struct Form {
  // Goes into the trace text, so a failure inside the shared loops shows which form was running.
  const char* name;
  std::function<Node(const std::string&)> load;
  // Gives one root per document, in the order of the text, and an empty vector when there is no
  // document.
  std::function<std::vector<Node>(const std::string&)> loadAll;
};

// Every row starts from the same std::string, so a test can loop over the rows and expect one
// result from all three. That holds as long as the text has no zero character; the tests with zero
// characters call the forms directly instead.
const Form Forms[] = {
    {"string", [](const std::string& s) { return YAML::Load(s); },
     [](const std::string& s) { return YAML::LoadAll(s); }},
    {"zero-terminated",
     [](const std::string& s) { return YAML::Load(s.c_str()); },
     [](const std::string& s) { return YAML::LoadAll(s.c_str()); }},
    {"stream",
     [](const std::string& s) {
       // The stream is local to the lambda and gone before the caller looks at the returned node,
       // so each use of this form also relies on nodes that need nothing from their stream.
       std::istringstream in(s);
       return YAML::Load(in);
     },
     [](const std::string& s) {
       std::istringstream in(s);
       return YAML::LoadAll(in);
     }},
};

// Blank text, comments, bare end markers and a lone UTF-8 byte-order mark all count as no
// document. Load still has to return something and gives the default handle, while LoadAll can say
// the same with an empty vector.
TEST(Load, InputWithoutADocumentGivesTheDefaultNode) {
  const char* const inputs[] = {
      "",
      "   \n\t \n\n",
      "# only a comment",
      "  # a comment\n\n# and another\n",
      // A document end marker with no document ends nothing.
      "...\n",
      "# a comment\n...\n...\n",
      "\xEF\xBB\xBF",
  };
  // No input here holds a zero character, so the zero-terminated form sees the same text as the
  // other two.
  for (const Form& form : Forms) {
    for (const char* input : inputs) {
      SCOPED_TRACE(std::string(form.name) + ": \"" + input + "\"");
      EXPECT_TRUE(IsDefaultHandle(form.load(input)));
      EXPECT_TRUE(form.loadAll(input).empty());
    }
  }
}

// A "---" starts a document even when nothing follows it, which is where these inputs differ from
// the ones without a document: the result is a real null node.
TEST(Load, LoneDocumentStartGivesANullRoot) {
  const char* const inputs[] = {"---", "---\n", "--- # nothing\n...\n",
                                "%YAML 1.2\n---\n"};
  for (const Form& form : Forms) {
    for (const char* input : inputs) {
      SCOPED_TRACE(std::string(form.name) + ": \"" + input + "\"");
      // The root passes the same type and defined checks as a default handle would, so the two
      // checks on IsDefaultHandle and on the mark carry the distinction.
      const Node root = form.load(input);
      EXPECT_TRUE(root.IsDefined());
      EXPECT_EQ(root.Type(), NodeType::Null);
      EXPECT_FALSE(IsDefaultHandle(root));
      EXPECT_FALSE(root.Mark().IsNull());
      const std::vector<Node> all = form.loadAll(input);
      // Has to be an ASSERT, because the lines below index all[0].
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].Type(), NodeType::Null);
      EXPECT_FALSE(IsDefaultHandle(all[0]));
    }
  }
}

TEST(Load, LoadReturnsTheFirstDocumentAndLoadAllEveryOne) {
  // The shapes are listed in document order, and the first one doubles as the result expected from
  // Load, so no row may leave the list empty.
  struct Case {
    const char* name;
    const char* yaml;
    std::vector<std::string> shapes;
  };
  // An empty document counts like any other: "---\n--- [1]\n---\n" has three starts and gives
  // null, [1], null, with null written as "~". In the last row the "..." closes the first
  // document, so that the "%TAG" line after it is read as a directive for the second.
  const Case cases[] = {
      {"one document", "a: [b, c]\n", {"{a: [b, c]}"}},
      {"three documents", "a\n---\nb\n---\nc\n", {"a", "b", "c"}},
      {"three started documents", "--- 1\n--- 2\n--- 3\n", {"1", "2", "3"}},
      {"ended documents", "x\n...\n--- y\n...\n---\nz\n...\n", {"x", "y", "z"}},
      {"empty documents among others",
       "---\n--- [1]\n---\n",
       {"~", "[1]", "~"}},
      {"collections", "[1]\n--- {k: v}\n---\n- s\n", {"[1]", "{k: v}", "[s]"}},
      {"directives before later documents",
       "%YAML 1.2\n--- a\n...\n%TAG !e! tag:e,2000:\n--- !e!t b\n",
       {"a", "b"}},
  };
  for (const Form& form : Forms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ": " + c.name);
      EXPECT_EQ(Shape(form.load(c.yaml)), c.shapes.front());
      EXPECT_EQ(Shapes(form.loadAll(c.yaml)), c.shapes);
    }
  }
}

// Load succeeds on text whose later documents are broken, so its success says nothing about the
// rest of the input. LoadAll throws for the same text and hands back none of the documents that
// were read before the error.
TEST(Load, ErrorInALaterDocumentStopsOnlyLoadAll) {
  struct Case {
    const char* name;
    const char* yaml;
    const char* first;
    const char* message;
    // Line and column count from zero.
    int line;
    int column;
  };
  const Case cases[] = {
      {"unclosed flow sequence", "first\n--- [a, b\n", "first",
       "end of sequence flow not found", 2, 0},
      {"unclosed flow map", "k: v\n--- {a: b\n", "{k: v}",
       "end of map flow not found", 2, 0},
      {"third document", "1\n--- 2\n--- [\n", "1",
       "end of sequence flow not found", 3, 0},
  };
  for (const Form& form : Forms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ": " + c.name);
      EXPECT_EQ(Shape(form.load(c.yaml)), c.first);
      EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
          [&] { form.loadAll(c.yaml); }, c.message, c.line, c.column));
    }
  }
}

TEST(Load, ErrorInTheFirstDocumentPassesThrough) {
  for (const Form& form : Forms) {
    SCOPED_TRACE(form.name);
    EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
        [&] { form.load("[a, b\n"); }, "end of sequence flow not found", 1, 0));
    EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
        [&] { form.loadAll("[a, b\n"); }, "end of sequence flow not found", 1,
        0));
  }
}

TEST(Load, DocumentsHaveGraphsAndAnchorsOfTheirOwn) {
  // Each root is a sequence whose second entry is an alias to the sequence itself. Both documents
  // use the anchor name "a", so a name carried over from one to the other would show up as a
  // shared node.
  const std::vector<Node> roots = YAML::LoadAll("&a [x, *a]\n--- &a [x, *a]\n");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_FALSE(roots[0].is(roots[1]));
  const Node& first = roots[0];
  const Node& second = roots[1];
  // The alias leads back to the root of its own document, which makes the graph a cycle; the same
  // check follows for the second root.
  EXPECT_TRUE(first[1].is(roots[0]));
  EXPECT_TRUE(second[1].is(roots[1]));
  EXPECT_FALSE(first[0].is(second[0]));

  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [] { YAML::LoadAll("--- &a x\n--- *a\n"); },
      "the referenced anchor is not defined", 1, 4));
}

TEST(Load, ZeroTerminatedFormStopsAtTheFirstZero) {
  // The length is given because a std::string built from the bare literal would itself stop at the
  // zero. The 12 characters are "a: x", the zero, "y", a line break, and "b: c" with its line
  // break.
  const std::string text("a: x\0y\nb: c\n", 12);
  EXPECT_EQ(Shape(YAML::Load(text.c_str())), "{a: x}");
  EXPECT_EQ(Shapes(YAML::LoadAll(text.c_str())),
            (std::vector<std::string>{"{a: x}"}));

  // With the zero in front, c_str() is an empty text, so the result is that of input without a
  // document although six characters are stored.
  const std::string leading("\0a: b\n", 6);
  EXPECT_TRUE(IsDefaultHandle(YAML::Load(leading.c_str())));
  EXPECT_TRUE(YAML::LoadAll(leading.c_str()).empty());
}

// The string forms hand the reader the whole text, zero characters and
// all: a raw one is refused where it stands, rather than ending the text
// there, and an escaped one is content.
TEST(Load, StringFormPassesZeroCharactersToTheReader) {
  const std::string raw("a: x\0y\nb: c\n", 12);
  const char* const message =
      "a control character cannot stand in YAML text (U+0000)";
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::Load(raw); }, message, 0, 4));
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::LoadAll(raw); }, message, 0, 4));
  // The stream is built from the whole string and so delivers the zero as well; it is refused at
  // the same place as in the string forms.
  std::istringstream in(raw);
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::Load(in); }, message, 0, 4));

  // The doubled backslash puts the two characters \0 into the YAML text, which holds no raw zero.
  // The YAML escape then yields one zero character, so the scalar is three characters long.
  const std::string escaped("q: \"x\\0y\"\nr: s\n");
  const Node root = YAML::Load(escaped);
  ASSERT_TRUE(root.IsMap());
  EXPECT_EQ(root.size(), 2u);
  // Lookup through a const reference takes the const operator[], which adds nothing to the map.
  const Node& readOnly = root;
  EXPECT_EQ(readOnly["q"].Scalar(), std::string("x\0y", 3));
}

TEST(Load, StreamFormsReadFromTheStreamsPosition) {
  std::istringstream in("skipped\nkey: value\n");
  // "skipped\n" is eight characters, so reading begins at "key". Anything that went back to the
  // start of the stream would see the skipped line.
  in.ignore(8);
  EXPECT_EQ(Shape(YAML::Load(in)), "{key: value}");

  std::istringstream all("skipped\n--- a\n--- b\n");
  all.ignore(8);
  EXPECT_EQ(Shapes(YAML::LoadAll(all)), (std::vector<std::string>{"a", "b"}));
}

TEST(Load, FailedOrExhaustedStreamReadsAsEmpty) {
  // The text is there, but a stream in a failed state delivers none of it. The outcome is that of
  // empty input and no exception is thrown.
  std::istringstream failed("a: b\n");
  failed.setstate(std::ios::failbit);
  EXPECT_TRUE(IsDefaultHandle(YAML::Load(failed)));
  std::istringstream failedAll("a: b\n");
  failedAll.setstate(std::ios::failbit);
  EXPECT_TRUE(YAML::LoadAll(failedAll).empty());

  // LoadAll reads to the end of the stream, so later loads from it find nothing more.
  std::istringstream used("a: b\n");
  EXPECT_EQ(YAML::LoadAll(used).size(), 1u);
  EXPECT_TRUE(IsDefaultHandle(YAML::Load(used)));
  EXPECT_TRUE(YAML::LoadAll(used).empty());
}

// Files in a temporary directory of each test's own, removed afterwards.
class LoadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // temporary. The member dir is set after the assertion, which leaves it empty if no directory
    // could be made.
    std::string pattern =
        (fs::temp_directory_path() / "treeloom-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // An empty dir means SetUp made nothing, so there is nothing to remove. The overload with an
    // error code reports a failed removal there instead of throwing out of TearDown.
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  // Binary mode keeps carriage returns and zero characters as given. Opening truncates, so a name
  // can be reused, and the stream closes on return, which puts the bytes in the file before the
  // caller loads it.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path.string();
  }

  fs::path dir;
};

// The message names the file and the system's reason. A directory opens
// as a stream but is no file to load.
TEST_F(LoadFile, MissingFileOrDirectoryIsBadFile) {
  struct Case {
    // A std::string here, since most of the names are put together from the test's temporary
    // directory at run time.
    std::string name;
    const char* reason;
  };
  // A missing directory on the way gives the same reason as a missing file, and so does an empty
  // name. The two directory rows differ in spelling, and the message repeats the name as it was
  // passed in.
  const Case cases[] = {
      {(dir / "missing.yaml").string(), "No such file or directory"},
      {(dir / "no-such-dir" / "a.yaml").string(), "No such file or directory"},
      {"", "No such file or directory"},
      {dir.string(), "Is a directory"},
      {(dir / ".").string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = "bad file: \"" + c.name + "\": " + c.reason;
    // ThrowsUnmarked is used in place of ThrowsAt, since this error concerns the file and no
    // position in a text.
    EXPECT_TRUE(treeloom_test::ThrowsUnmarked<YAML::BadFile>(
        [&] { YAML::LoadFile(c.name); }, message));
    EXPECT_TRUE(treeloom_test::ThrowsUnmarked<YAML::BadFile>(
        [&] { YAML::LoadAllFromFile(c.name); }, message));
  }
}

// An empty shapes list stands for "no document": LoadFile then gives the default handle and
// LoadAllFromFile an empty vector.
TEST_F(LoadFile, ReadsTheFileAsTheStringFormsReadItsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> shapes;
  };
  // Bytes with zeros in them need their length spelled out: the mark and five two-byte characters
  // make 12. The mark is a literal of its own because the "a" after \xFE would otherwise be taken
  // as another hex digit.
  const Case cases[] = {
      {"three documents", "a: 1\n--- [b]\n---\n", {"{a: 1}", "[b]", "~"}},
      {"lone document start", "---\n", {"~"}},
      {"empty", "", {}},
      {"comments and end markers", "# c\n...\n", {}},
      {"UTF-16LE with a byte-order mark",
       std::string("\xFF\xFE"
                   "a\0:\0 \0b\0\n\0",
                   12),
       {"{a: b}"}},
      {"escaped zero character", "k: \"x\\0y\"\n",
       {std::string("{k: x\0y}", 8)}},
      {"carriage returns", "a: 1\r\nb: 2\r\n", {"{a: 1, b: 2}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file with its own bytes.
    const std::string path = Write("case.yaml", c.bytes);
    const Node root = YAML::LoadFile(path);
    // Calling front() on an empty list is undefined, so the cases without a document take a branch
    // of their own.
    if (c.shapes.empty()) {
      EXPECT_TRUE(IsDefaultHandle(root));
    } else {
      EXPECT_EQ(Shape(root), c.shapes.front());
    }
    EXPECT_EQ(Shapes(YAML::LoadAllFromFile(path)), c.shapes);
  }
}

TEST_F(LoadFile, MalformedFileThrowsParserException) {
  // Seven bytes, with the zero in column 4 after "k: x". A file is read in full, like the string
  // forms, and does not end at a zero.
  const std::string zero = Write("zero.yaml", std::string("k: x\0y\n", 7));
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::LoadFile(zero); },
      "a control character cannot stand in YAML text (U+0000)", 0, 4));
  const std::string path = Write("bad.yaml", "ok\n--- [a\n");
  EXPECT_EQ(Shape(YAML::LoadFile(path)), "ok");
  EXPECT_TRUE(treeloom_test::ThrowsAt<YAML::ParserException>(
      [&] { YAML::LoadAllFromFile(path); }, "end of sequence flow not found", 2,
      0));
}

TEST_F(LoadFile, StreamFormsLeaveTheStreamOpen) {
  const std::string path = Write("docs.yaml", "a\n--- b\n");
  // The caller owns this stream; loading reads from it and leaves closing it to the caller.
  std::ifstream one(path);
  EXPECT_EQ(Shape(YAML::Load(one)), "a");
  EXPECT_TRUE(one.is_open());
  // Still usable: back to the start, and read again.
  one.clear();
  // The state is cleared before the seek because seekg does nothing on a stream whose fail bit is
  // set, and reading up to the end can leave it so.
  one.seekg(0);
  EXPECT_EQ(Shapes(YAML::LoadAll(one)), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(one.is_open());
  // LoadAll has read to the end, so the same clear and seek are needed before the third read.
  one.clear();
  one.seekg(0);
  EXPECT_EQ(Shape(YAML::Load(one)), "a");
}

}  // namespace
