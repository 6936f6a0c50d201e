// SPDX-License-Identifier: MIT
// Checks what the shared object exports: every dynamic symbol it defines
// must belong to a name declared in the public headers under
// include/treeloom/, or to the reader, parser and emitter classes the
// library keeps visible at its boundary on purpose. The names come from the
// headers themselves, so new public API needs no change here; anything else
// that becomes visible (an internal class, a helper, a standard container
// instantiated over an internal type) fails.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The reader, parser and emitter classes visible at the boundary of the
// shared object although their headers stay under src/: the tests reach
// them through it, and the design keeps them there for callers who need
// the pieces; nothing else internal may show. Grouped by folder.
// The types in their signatures come with them.
const std::set<std::string> BoundaryNames = {
    // src/reader/
    "Stream", "Scanner", "Token", "TokenName", "RegEx", "REGEX_OP", "Exp",
    "ScanScalar", "ScanScalarParams",
    // src/parser/
    "SingleDocParser", "CollectionType", "Tag",
    // src/emitter/
    "EmitterState", "Setting", "SettingChangeList",
    "Utils"};
// The pattern matcher's combinators; their operands are checked like every
// other parameter.
const std::set<std::string> BoundaryOperators = {"operator!", "operator||",
                                                 "operator&&", "operator+"};

// Names declared by a set of headers.
struct DeclaredNames {
  std::set<std::string> namespaces;  // namespaces opened inside YAML
  std::set<std::string> names;       // classes, enums, functions, variables
  std::set<std::string> operators;   // "operator<<", "operator==", ...
};

std::string WithoutComments(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

std::size_t OperatorLength(const std::string& text, std::size_t at);

// The identifiers and the other characters of a text, in order; blanks
// dropped.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size();) {
    if (IsIdentifierChar(text[i])) {
      std::size_t end = i;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      tokens.push_back(text.substr(i, end - i));
      i = end;
    } else {
      if (text[i] != ' ' && text[i] != '\n' && text[i] != '\t' &&
          text[i] != '\r')
        tokens.push_back(std::string(1, text[i]));
      ++i;
    }
  }
  return tokens;
}

void AddDeclarations(const std::string& source, DeclaredNames& names) {
  const std::vector<std::string> t = Tokens(WithoutComments(source));
  const auto at = [&](std::size_t i) {
    return i < t.size() ? t[i] : std::string();
  };
  const auto isName = [](const std::string& token) {
    return !token.empty() && IsIdentifierChar(token[0]) &&
           !(token[0] >= '0' && token[0] <= '9');
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& token = t[i];
    if (token == "class" || token == "struct" || token == "union" ||
        token == "enum") {
      std::size_t j = i + 1;
      while (at(j) == "class" || at(j) == "struct" || at(j) == "TREELOOM_API")
        ++j;
      if (isName(at(j))) names.names.insert(at(j));
    } else if (token == "namespace") {
      if (isName(at(i + 1))) names.namespaces.insert(at(i + 1));
    } else if (token == "using") {
      if (isName(at(i + 1)) && at(i + 2) == "=") names.names.insert(at(i + 1));
    } else if (token == "extern") {
      // The name just before the ';' or the array bound that ends it.
      std::size_t j = i + 1;
      while (j < t.size() && t[j] != ";" && t[j] != "[" && t[j] != "(") ++j;
      if (at(j) != "(" && j > i + 1 && isName(t[j - 1]))
        names.names.insert(t[j - 1]);
    } else if (token == "operator") {
      std::string spelling;
      for (std::size_t j = i + 1; j < t.size() && !isName(t[j]); ++j)
        spelling += t[j];
      const std::size_t length = OperatorLength(spelling, 0);
      if (length > 0)
        names.operators.insert("operator" + spelling.substr(0, length));
    } else if (isName(token) && at(i + 1) == "(") {
      names.names.insert(token);
    }
  }
}

DeclaredNames PublicNames() {
  DeclaredNames names;
  const std::filesystem::path root =
      std::filesystem::path(TREELOOM_SOURCE_DIR) / "include" / "treeloom";
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    AddDeclarations(std::string(std::istreambuf_iterator<char>(in), {}), names);
  }
  names.namespaces.erase("YAML");
  names.names.insert(BoundaryNames.begin(), BoundaryNames.end());
  names.operators.insert(BoundaryOperators.begin(), BoundaryOperators.end());
  return names;
}

// The demangled symbol without the words that name a special object of an
// entity ("typeinfo for X", "non-virtual thunk to X", ...): X itself.
std::string Entity(std::string symbol) {
  static const char* const special[] = {"typeinfo name for ",
                                        "typeinfo for ",
                                        "vtable for ",
                                        "VTT for ",
                                        "construction vtable for ",
                                        "guard variable for ",
                                        "TLS init function for ",
                                        "TLS wrapper function for ",
                                        "non-virtual thunk to ",
                                        "virtual thunk to ",
                                        "covariant return thunk to "};
  for (bool again = true; again;) {
    again = false;
    for (const char* prefix : special)
      if (symbol.rfind(prefix, 0) == 0) {
        symbol = symbol.substr(std::char_traits<char>::length(prefix));
        again = true;
      }
    const std::string temporary = "reference temporary #";
    if (symbol.rfind(temporary, 0) == 0 &&
        symbol.find(" for ") != std::string::npos) {
      symbol = symbol.substr(symbol.find(" for ") + 5);
      again = true;
    }
  }
  return symbol;
}

// The length of the operator spelled at text[at] ("<<" in "<<(", "+" in
// "+<char>"), 0 if none.
std::size_t OperatorLength(const std::string& text, std::size_t at) {
  static const char* const spellings[] = {
      "<<=", ">>=", "->*", "<=>", "()", "[]", "->", "<<", ">>", "<=",
      ">=",  "==",  "!=",  "&&",  "||", "++", "--", "+=", "-=", "*=",
      "/=",  "%=",  "&=",  "|=",  "^=", "+",  "-",  "*",  "/",  "%",
      "^",   "&",   "|",   "~",   "!",  "=",  "<",  ">",  ","};
  for (const char* op : spellings)
    if (text.compare(at, std::char_traits<char>::length(op), op) == 0)
      return std::char_traits<char>::length(op);
  return 0;
}

// The qualified name the symbol defines: the part before the parameter
// list, without the return type of a template function.
std::string QualifiedName(const std::string& entity) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < entity.size(); ++i) {
    const char c = entity[i];
    if (entity.compare(i, 8, "operator") == 0 &&
        (i == 0 || !IsIdentifierChar(entity[i - 1])) &&
        (i + 8 >= entity.size() || !IsIdentifierChar(entity[i + 8]))) {
      // Operator names hold brackets and spaces that are not brackets.
      i += 8;
      while (i < entity.size() && entity[i] == ' ') ++i;
      i += OperatorLength(entity, i);
      --i;
      continue;
    }
    if (entity.compare(i, 9, "decltype ") == 0 ||
        entity.compare(i, 9, "decltype(") == 0) {
      i = entity.find('(', i);
      ++depth;
      continue;
    }
    if (c == '<' || c == '[') ++depth;
    if (c == '(' && depth > 0) ++depth;
    if ((c == '>' || c == ']' || c == ')') && depth > 0) --depth;
    if (depth != 0) continue;
    if (c == '(') return entity.substr(start, i - start);
    if (c == ' ') start = i + 1;
  }
  return entity.substr(start);
}

// Why the symbol may not be exported, or "" when it may.
std::string Leak(const std::string& symbol, const DeclaredNames& names) {
  // AddressSanitizer gives each exported variable an indicator of its own,
  // named after the variable's mangled name, which nm leaves as it is.
  const std::string odr = "__odr_asan.";
  if (symbol.rfind(odr, 0) == 0) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(symbol.c_str() + odr.size(), nullptr, nullptr,
                            &status),
        std::free);
    if (status != 0) return "not a C++ name";
    return Leak(demangled.get(), names);
  }
  const std::string entity = Entity(symbol);
  const std::string qualified = QualifiedName(entity);
  const bool own = qualified.rfind("YAML::", 0) == 0;
  if (!own && qualified.rfind("std::", 0) != 0 &&
      qualified.rfind("__gnu_cxx::", 0) != 0)
    return "not in namespace YAML";
  // Every YAML name the symbol mentions, in its own name, its template
  // arguments or its parameters, must be one a user can see.
  for (std::size_t at = entity.find("YAML::"); at != std::string::npos;
       at = entity.find("YAML::", at + 1)) {
    if (at > 0 && IsIdentifierChar(entity[at - 1])) continue;
    std::size_t i = at + 6;
    for (;;) {
      std::size_t end = i;
      while (end < entity.size() && IsIdentifierChar(entity[end])) ++end;
      const std::string component = entity.substr(i, end - i);
      if (names.namespaces.count(component) &&
          entity.compare(end, 2, "::") == 0) {
        i = end + 2;
        continue;
      }
      if (component == "operator") {
        // The spelling up to the parameter list: operator<<, operator().
        std::string op = entity.compare(end, 2, "()") == 0
                             ? "operator()"
                             : entity.substr(i, entity.find('(', end) - i);
        while (!op.empty() && op.back() == ' ') op.pop_back();
        if (!names.operators.count(op))
          return op + " is not declared in a public header";
        break;
      }
      if (!names.names.count(component))
        return "YAML::" + component + " is not declared in a public header";
      break;
    }
  }
  return "";
}

std::vector<std::string> ExportedSymbols() {
  const std::string command = std::string("nm -D --defined-only -C '") +
                              TREELOOM_LIBRARY_FILE + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"),
                                             pclose);
  std::vector<std::string> symbols;
  if (!pipe) return symbols;
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    output.append(buffer, n);
  // Lines: "ADDRESS TYPE NAME".
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find(' ');
    if (first == std::string::npos || first + 3 > line.size()) continue;
    symbols.push_back(line.substr(first + 3));
  }
  return symbols;
}

TEST(ExportedSymbols, ClassifierTellsPublicFromInternal) {
  DeclaredNames names;
  AddDeclarations(R"(
      namespace YAML {
      namespace detail { class node; }
      class TREELOOM_API Node { public: Node& operator=(const Node&); };
      // class Commented;
      struct Mark; enum class Kind { A };
      TREELOOM_API Node Load(const std::string& input);
      TREELOOM_API extern const char* const Names[3];
      TREELOOM_API std::ostream& operator<<(std::ostream&, const Node&);
      template <typename T> struct convert;
      })",
                  names);
  names.namespaces.erase("YAML");
  const struct {
    const char* symbol;
    bool leaks;
  } cases[] = {
      {"YAML::Node::Node()", false},
      {"YAML::Node::operator=(YAML::Node const&)", false},
      {"typeinfo for YAML::Node", false},
      {"non-virtual thunk to YAML::Node::~Node()", false},
      {"YAML::Load(std::__cxx11::basic_string<char> const&)", false},
      {"YAML::Names", false},
      {"YAML::detail::node::set_data(YAML::detail::node const&)", false},
      {"bool YAML::convert<bool>::decode(YAML::Node const&, bool&)", false},
      {"YAML::operator<<(std::ostream&, YAML::Node const&)", false},
      {"std::vector<YAML::Node, std::allocator<YAML::Node> >::reserve(unsigned "
       "long)",
       false},
      {"void std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned "
       "int, unsigned int)",
       false},
      {"YAML::Commented::Commented()", true},
      {"YAML::Scanner2::peek()", true},
      {"vtable for YAML::detail::hidden_node", true},
      {"YAML::operator==(YAML::Node const&, YAML::Node const&)", true},
      {"std::vector<YAML::Internal, std::allocator<YAML::Internal> >::reserve("
       "unsigned long)",
       true},
      {"YAML::Node::Node(YAML::Internal const&)", true},
      {"std::__cxx11::basic_string<char> std::operator+<char>(char const*, "
       "std::__cxx11::basic_string<char> const&)",
       false},
      {"decltype (__miter_base(({parm#1}.base)())) std::__miter_base<char*>("
       "std::move_iterator<char*>)",
       false},
      {"decltype (__miter_base(({parm#1}.base)())) std::__miter_base<"
       "YAML::Hidden**>(std::move_iterator<YAML::Hidden**>)",
       true},
      {"helper(int)", true},
      {"helper<YAML::Node>(YAML::Node const&)", true},
      {"treeloom_version", true},
      {"__odr_asan._ZN4YAML5NamesE", false},
      {"__odr_asan._ZN4YAML6HiddenE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(!Leak(c.symbol, names).empty(), c.leaks) << Leak(c.symbol, names);
  }
}

TEST(ExportedSymbols, OnlyPublicNamesAreVisible) {
  const DeclaredNames names = PublicNames();
  const std::vector<std::string> symbols = ExportedSymbols();
  // A library that exports nothing passes the check below; make sure the
  // listing worked and shows what users call.
  const std::set<std::string> expected = {
      "YAML::Load(std::__cxx11::basic_string<char, std::char_traits<char>, "
      "std::allocator<char> > const&)",
      "typeinfo for YAML::ParserException", "YAML::Emitter::Emitter()"};
  for (const auto& want : expected) {
    bool found = false;
    for (const auto& s : symbols) found = found || s == want;
    EXPECT_TRUE(found) << "not exported: " << want;
  }
  for (const auto& symbol : symbols) {
    const std::string why = Leak(symbol, names);
    EXPECT_EQ(why, "") << "exported: " << symbol;
  }
}

}  // namespace
