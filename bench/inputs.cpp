// SPDX-License-Identifier: MIT
#include "inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {
namespace {

// splitmix64: small, fast and the same on every platform, unlike the
// distributions of <random>, whose output the standard leaves open.
class Random {
 public:
  // Each generator seeds its own instance with a constant, so its text does not depend on which
  // inputs were made before it.
  explicit Random(std::uint64_t seed) : state(seed) {}

  // The state moves on by a fixed step, and the shifts and multiplications mix a copy of it.
  // Unsigned arithmetic wraps by definition, so overflow is harmless here.
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // n must not be zero. The remainder favours small results very slightly, which does not matter
  // for the small ranges drawn here.
  std::size_t Below(std::size_t n) {
    return static_cast<std::size_t>(Next() % n);
  }
  /// A number from lo to hi, both included.
  int Between(int lo, int hi) {
    // hi must not be below lo. Between(2, 6) draws 0 to 4 from Below(5) and so returns 2 to 6.
    return lo + static_cast<int>(Below(static_cast<std::size_t>(hi - lo + 1)));
  }
  // 0 is never true and 100 always is. Every call uses up one random number, so adding or removing
  // a call changes all the text generated after it.
  bool Chance(int percent) {
    return Below(100) < static_cast<std::size_t>(percent);
  }
  // N is deduced from the table, so words can be added to a table without changing any bound.
  template <std::size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(N)];
  }

 private:
  std::uint64_t state;
};

// These are letters only and none reads as a null or a boolean, so each can stand unquoted as a
// key or a value, in block and in flow style.
const char* const Words[] = {
    "alpha",   "bravo",   "charlie", "delta",    "echo",     "foxtrot",
    "golf",    "hotel",   "india",   "juliet",   "kilo",     "lima",
    "server",  "client",  "cache",   "queue",    "worker",   "limit",
    "timeout", "retry",   "buffer",  "socket",   "cluster",  "region",
    "replica", "shard",   "backup",  "logging",  "metrics",  "tracing",
    "storage", "volume",  "network", "gateway",  "database", "schema",
    "session", "token",   "policy",  "endpoint", "handler",  "listener"};

// UTF-8 words, so that the UTF-16 copy of the configuration input holds
// characters of two, three and four bytes and a surrogate pair.
const char* const NonAsciiWords[] = {
    "caf\xc3\xa9", "na\xc3\xafve", "\xc3\xbc" "ber", "\xe6\x97\xa5\xe6\x9c\xac",
    "\xce\xb1\xce\xb2\xce\xb3", "\xe2\x82\xac" "12", "smile\xf0\x9f\x98\x80"};

// Escape sequences of double-quoted scalars, as they appear in the text.
const char* const Escapes[] = {
    R"(\n)", R"(\t)", R"(\")",     R"(\\)",     R"(\/)",         R"(\r)",
    R"(\0)", R"(\a)", R"(\b)",     R"(\e)",     R"(\ )",         R"(\N)",
    R"(\_)", R"(\L)", R"(\P)",     R"(\x41)",   R"(\x7e)",       R"(\u00e9)",
    R"(\u4e2d)", R"(\u20ac)", R"(\U0001F600)"};

// Words joined by single spaces, about one in twenty of them non-ASCII. minWords must be at least
// 1 for the result to be sure not to be empty.
std::string Phrase(Random& r, int minWords, int maxWords) {
  std::string out;
  const int n = r.Between(minWords, maxWords);
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += r.Chance(5) ? r.Pick(NonAsciiWords) : r.Pick(Words);
  }
  return out;
}

// The fraction is not padded with zeros: 3 and 7 give "3.7", not "3.007".
std::string Decimal(Random& r, int maxWhole) {
  return std::to_string(r.Between(0, maxWhole)) + "." +
         std::to_string(r.Between(0, 999));
}

// A value of a configuration file; empty for a null written as nothing.
std::string ConfigValue(Random& r) {
  // Kinds with two labels come up twice as often as the others. The default is reached by 13
  // alone, so about one value in 14 is a null, half of those written as "~" and half as nothing.
  switch (r.Below(14)) {
    case 0:
    case 1:
      return r.Pick(Words);
    case 2:
      return Phrase(r, 2, 7);
    case 3:
    case 4:
      return std::to_string(r.Between(0, 65535));
    case 5:
      return (r.Chance(30) ? "-" : "") + Decimal(r, 500);
    case 6:
      return std::string("/var/lib/") + r.Pick(Words) + "/" + r.Pick(Words) +
             (r.Chance(50) ? ".conf" : "/");
    case 7:
      return r.Chance(50) ? "true" : "false";
    case 8:
      // Neither colon is followed by a blank, so the URL remains one plain scalar and is not taken
      // for a key.
      return std::string("https://") + r.Pick(Words) + ".example.com:" +
             std::to_string(r.Between(1024, 9999)) + "/" + r.Pick(Words) +
             "?q=" + r.Pick(Words);
    case 9:
      // Each range starts at 10 so that every field has two digits without padding, and days stop
      // at 28 so that the date exists in any month.
      return "2024-" + std::to_string(r.Between(10, 12)) + "-" +
             std::to_string(r.Between(10, 28)) + "T" +
             std::to_string(r.Between(10, 23)) + ":" +
             std::to_string(r.Between(10, 59)) + ":00Z";
    case 10:
      return std::to_string(r.Between(1, 9)) + "." +
             std::to_string(r.Between(0, 20)) + "." +
             std::to_string(r.Between(0, 99));
    case 11:
      // A doubled quote stands for one quote inside single quotes, so the value reads as "it's
      // alpha", for example.
      return std::string("'it''s ") + r.Pick(Words) + "'";
    case 12:
      return Phrase(r, 1, 3) + " " + r.Pick(NonAsciiWords);
    default:
      return r.Chance(50) ? "~" : "";
  }
}

// A key not yet used in the same map.
std::string UniqueKey(Random& r, std::vector<std::string>& used) {
  std::string key = r.Pick(Words);
  for (int attempt = 0; attempt < 4; ++attempt) {
    bool clash = false;
    for (const std::string& k : used) clash = clash || k == key;
    if (!clash) break;
    key = std::string(r.Pick(Words)) + "_" + r.Pick(Words);
  }
  // The number of keys already in the map ends the key, so it differs from each earlier one: the
  // third key ends in "_2".
  key += "_" + std::to_string(used.size());
  used.push_back(key);
  return key;
}

// Writes the entries of one map at the given indentation and calls itself for nested maps.
// BlockMapText starts it at indent 2 and depth 1, and each level adds 2 and 1, so the deepest
// level, 4, is indented by 8. The list of used keys belongs to one call, so different maps may
// share keys.
void ConfigEntries(Random& r, Generated& g, int indent, int depth) {
  std::vector<std::string> used;
  const int count = r.Between(3, 8);
  for (int i = 0; i < count; ++i) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    if (r.Chance(8)) g.text += pad + "# " + Phrase(r, 2, 8) + "\n";
    g.text += pad + UniqueKey(r, used);
    ++g.scalars;
    // A nested map adds no scalar of its own; the recursive call counts its contents. It has at
    // least three entries, so the key is never left without a value.
    if (depth < 4 && r.Chance(30)) {
      g.text += ":\n";
      ConfigEntries(r, g, indent + 2, depth + 1);
      continue;
    }
    const std::string value = ConfigValue(r);
    // A null written as nothing is not counted, while one written as "~" is counted below like any
    // other value.
    if (value.empty()) {
      g.text += ":";
    } else {
      g.text += ": " + value;
      ++g.scalars;
    }
    // The blanks before "#" are needed: without them it would become part of a plain value.
    if (r.Chance(10)) g.text += "  # " + Phrase(r, 1, 4);
    g.text += '\n';
  }
}

// 1. Nested block maps in the manner of a configuration file.
Generated BlockMapText(std::size_t size) {
  // The size is tested only between sections, so the text ends with a whole section and normally
  // runs a little past `size`.
  Random r(1);
  Generated g;
  g.text = "# generated configuration\n";
  for (int section = 0; g.text.size() < size; ++section) {
    g.text += "section_" + std::to_string(section) + ":\n";
    ++g.scalars;
    ConfigEntries(r, g, 2, 1);
  }
  return g;
}

// 2. A block sequence of small records.
Generated BlockSequenceText(std::size_t size) {
  Random r(2);
  Generated g;
  for (int item = 0; g.text.size() < size; ++item) {
    g.text += std::string("- name: ") + r.Pick(Words) + "-" +
              std::to_string(item) + "\n  id: " +
              std::to_string(r.Between(1, 99999)) + "\n  tags: [";
    // The keys name, id and tags and the values of the first two make five; the tags themselves
    // are added once their number is drawn.
    g.scalars += 5;
    const int tags = r.Between(1, 4);
    for (int t = 0; t < tags; ++t) {
      if (t > 0) g.text += ", ";
      g.text += r.Pick(Words);
    }
    g.text += "]\n";
    g.scalars += static_cast<std::size_t>(tags);
    if (r.Chance(50)) {
      g.text += r.Chance(50) ? "  enabled: true\n" : "  enabled: false\n";
      g.scalars += 2;
    }
    if (r.Chance(40)) {
      g.text += "  ratio: " + Decimal(r, 1) + "\n";
      g.scalars += 2;
    }
    if (r.Chance(30)) {
      g.text += std::string("  meta: {owner: ") + r.Pick(Words) +
                ", level: " + std::to_string(r.Between(0, 9)) + "}\n";
      // Five scalars: the key meta, and the keys owner and level with their values.
      g.scalars += 5;
    }
    if (r.Chance(25)) {
      g.text += "  ports:\n";
      const int ports = r.Between(1, 3);
      for (int p = 0; p < ports; ++p)
        g.text += "    - " + std::to_string(r.Between(1, 65535)) + "\n";
      // One for the key and one for each port.
      g.scalars += 1 + static_cast<std::size_t>(ports);
    }
    if (r.Chance(20)) {
      g.text += "  note: \"" + Phrase(r, 2, 6) + "\"\n";
      g.scalars += 2;
    }
  }
  return g;
}

// A line of prose for block scalars, with characters that would be
// indicators anywhere else.
std::string ProseLine(Random& r) {
  // Half of the lines get an addition that would make a mapping, a comment or a sequence entry
  // outside a block scalar. Inside one it is plain text and does not change the scalar count.
  std::string line = Phrase(r, 5, 11);
  switch (r.Below(6)) {
    case 0: line += ": not a key"; break;
    case 1: line += " # not a comment"; break;
    case 2: line = "- " + line; break;
    default: break;
  }
  return line;
}

// Appends one to three paragraphs with an empty line between them, each line of prose starting
// with `pad`. With moreIndented, some lines get two more blanks.
void Paragraphs(Random& r, std::string& out, const std::string& pad,
                bool moreIndented) {
  const int paragraphs = r.Between(1, 3);
  for (int p = 0; p < paragraphs; ++p) {
    if (p > 0) out += '\n';
    const int lines = r.Between(2, 6);
    for (int l = 0; l < lines; ++l) {
      out += pad;
      // Never the first line: it fixes the indentation of the block.
      if (moreIndented && (p > 0 || l > 0) && r.Chance(15)) out += "  ";
      out += ProseLine(r) + "\n";
    }
  }
}

// 3. Literal and folded block scalars with every chomping indicator.
Generated BlockScalarText(std::size_t size) {
  // The 2 in "|2" counts from the parent's indentation: the block keys stand at column 2, so the
  // content starts at 2 + 2 = 4, which is the width of `pad`. Changing either indentation means
  // changing this header too.
  static const char* const Headers[] = {"|", ">", "|-", ">-", "|+", ">+", "|2"};
  Random r(3);
  Generated g;
  const std::string pad = "    ";
  for (int entry = 0; g.text.size() < size; ++entry) {
    g.text += "text_" + std::to_string(entry) + ":\n  title: " +
              Phrase(r, 1, 4) + "\n";
    // The outer key, the key title and its phrase.
    g.scalars += 3;
    const int blocks = r.Between(2, 4);
    for (int b = 0; b < blocks; ++b) {
      const std::string header = r.Pick(Headers);
      g.text += "  block_" + std::to_string(b) + ": " + header;
      if (r.Chance(10)) g.text += "  # header comment";
      g.text += '\n';
      // Only folded scalars get further indented lines, where they matter most: line breaks around
      // such lines are kept instead of folded into spaces.
      Paragraphs(r, g.text, pad, header[0] == '>');
      // "+" keeps trailing empty lines, so one is added for it to keep. For a header of one
      // character, header[1] is the terminating null, which a std::string allows to be read.
      if (header[1] == '+') g.text += "\n";
      // The key and the block, which is one scalar however many lines it has.
      g.scalars += 2;
    }
  }
  return g;
}

// Returns the text of one scalar and counts it in `scalars`; "null" counts too.
std::string FlowScalar(Random& r, std::size_t& scalars) {
  ++scalars;
  switch (r.Below(8)) {
    case 0: return std::to_string(r.Between(0, 9999));
    case 1: return Decimal(r, 100);
    case 2: return std::string("\"") + Phrase(r, 1, 3) + "\"";
    case 3: return std::string("'") + r.Pick(Words) + "'";
    case 4: return r.Chance(50) ? "true" : "null";
    default: return r.Pick(Words);
  }
}

// Declared ahead because FlowMap and FlowSequence call it and it calls them.
void FlowValue(Random& r, Generated& g, int depth);

void FlowMap(Random& r, Generated& g, int depth) {
  g.text += '{';
  const int entries = r.Between(2, 6);
  for (int i = 0; i < entries; ++i) {
    // Only the outermost maps are broken over several lines; deeper ones stay on the line where
    // they began.
    if (i > 0) g.text += depth == 1 && r.Chance(25) ? ",\n    " : ", ";
    // Now and then a JSON-style quoted key with no blank after the colon.
    if (r.Chance(10)) {
      // The entry's index ends the key in both forms, so keys in one map differ even when the same
      // word is picked twice.
      g.text += std::string("\"") + r.Pick(Words) + "_" + std::to_string(i) +
                "\":";
    } else {
      g.text += std::string(r.Pick(Words)) + "_" + std::to_string(i) + ": ";
    }
    ++g.scalars;
    FlowValue(r, g, depth + 1);
  }
  g.text += '}';
}

void FlowSequence(Random& r, Generated& g, int depth) {
  g.text += '[';
  const int entries = r.Between(2, 6);
  for (int i = 0; i < entries; ++i) {
    if (i > 0) g.text += ", ";
    FlowValue(r, g, depth + 1);
  }
  g.text += ']';
}

// Below depth 6 about 30% of values are maps, 25% of the remaining 70% (17.5% of all) are
// sequences, and the rest are scalars. From depth 6 on only scalars are written, which ends the
// recursion.
void FlowValue(Random& r, Generated& g, int depth) {
  if (depth < 6 && r.Chance(30)) return FlowMap(r, g, depth);
  if (depth < 6 && r.Chance(25)) return FlowSequence(r, g, depth);
  g.text += FlowScalar(r, g.scalars);
}

// 4. One flow sequence of nested flow maps and sequences.
Generated FlowText(std::size_t size) {
  // The maps start at depth 1 and FlowValue opens its last collection at depth 5, so at most five
  // collections nest inside the outer sequence. The brackets are no scalars and are not counted.
  Random r(4);
  Generated g;
  g.text = "[\n";
  for (int entry = 0; g.text.size() < size; ++entry) {
    g.text += entry > 0 ? ",\n  " : "  ";
    FlowMap(r, g, 1);
  }
  g.text += "\n]\n";
  return g;
}

// Returns the text between the quotes, already escaped; the caller adds the quotes. Continuation
// lines are indented by four blanks, which a reader drops when it joins the lines.
std::string QuotedBody(Random& r) {
  std::string out;
  const int parts = r.Between(4, 16);
  for (int i = 0; i < parts; ++i) {
    if (i > 0) out += ' ';
    // Of ten draws, three give an escape sequence and one a non-ASCII word; the other six give an
    // ordinary word, two of them sometimes with a line break before it.
    switch (r.Below(10)) {
      case 0:
      case 1:
      case 2:
        out += r.Pick(Escapes);
        break;
      case 3:
        out += r.Pick(NonAsciiWords);
        break;
      case 4:
        // An escaped line break joins the lines with nothing between.
        if (r.Chance(30)) out += "\\\n    ";
        out += r.Pick(Words);
        break;
      case 5:
        // A plain line break folds into a space.
        if (r.Chance(30)) out += "\n    ";
        out += r.Pick(Words);
        break;
      default:
        out += r.Pick(Words);
        break;
    }
  }
  return out;
}

// 5. Double-quoted scalars full of escape sequences.
Generated DoubleQuotedText(std::size_t size) {
  Random r(5);
  Generated g;
  for (int entry = 0; g.text.size() < size; ++entry) {
    // One key in five is quoted and ends in an escaped tab, so that keys need unescaping as well.
    // The entry number keeps all keys distinct.
    if (r.Chance(20))
      g.text += "\"key " + std::to_string(entry) + R"(\t")";
    else
      g.text += "msg_" + std::to_string(entry);
    g.text += ": \"" + QuotedBody(r) + "\"\n";
    g.scalars += 2;
  }
  return g;
}

// UTF-8 to UTF-16LE with a byte-order mark. The input is known to be well
// formed, as it was generated above.
std::string ToUtf16Le(const std::string& utf8) {
  std::string out;
  // No UTF-8 byte yields more than two bytes of UTF-16: ASCII goes from one to two, four-byte
  // characters stay at four. With two bytes for the mark, the string never has to grow.
  out.reserve(utf8.size() * 2 + 2);
  auto unit = [&out](std::uint32_t u) {
    // The low byte goes first, which is what makes the output little-endian.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  unit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The first byte gives the length: 0x41 is a character of one byte, 0xC3 starts two, 0xE6
    // three and 0xF0 four. The loop steps over whole characters, so a continuation byte is never
    // taken for a first byte.
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The mask removes the length bits of the first byte. Each further byte then adds six bits:
    // 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1FU)
                                : len == 3 ? (b & 0x0FU) : (b & 0x07U);
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
    i += len;
    if (cp >= 0x10000) {
      // Characters beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
      // upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
      cp -= 0x10000;
      unit(0xD800 | (cp >> 10));
      unit(0xDC00 | (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// The target size in bytes, 10 MiB when the variable is unset or empty. Fractions are accepted:
// "0.5" gives 524288.
std::size_t InputSize() {
  const char* env = std::getenv("TREELOOM_BENCH_MB");
  double mib = 10;
  if (env && *env) {
    char* end = nullptr;
    mib = std::strtod(env, &end);
    // Text left after the number, as in "10MB", is refused. The negated comparison also refuses
    // NaN, which `mib <= 0` would let through.
    if (*end != '\0' || !(mib > 0)) {
      std::fprintf(stderr, "TREELOOM_BENCH_MB must be a positive number\n");
      std::exit(2);
    }
  }
  return static_cast<std::size_t>(mib * 1024 * 1024);
}

// The UTF-16 copy is made from the UTF-8 original, which therefore exists
// whenever the copy does.
Generated GenerateText(InputKind kind, std::size_t size) {
  switch (kind) {
    case BlockMap: return BlockMapText(size);
    case BlockSequence: return BlockSequenceText(size);
    case BlockScalars: return BlockScalarText(size);
    case FlowCollections: return FlowText(size);
    case DoubleQuoted: return DoubleQuotedText(size);
    default: break;
  }
  // The remaining kind, the UTF-16 copy, ignores `size` and takes that of the original. GetText is
  // entered again here, but for another slot. Changing the encoding leaves the number of scalars
  // as it was.
  Generated g;
  g.text = ToUtf16Le(GetText(BlockMap).text);
  g.scalars = GetText(BlockMap).scalars;
  return g;
}

}  // namespace

const char* InputName(InputKind kind) {
  // Indexed by the kind's value, so the order must follow InputKind.
  static const char* const Names[InputKindCount] = {
      "BlockMap",        "BlockSequence", "BlockScalars",
      "FlowCollections", "DoubleQuoted",  "BlockMapUtf16LE"};
  return Names[kind];
}

const Generated& GetText(InputKind kind) {
  // Each text is generated on first request and kept until the program ends, so returned
  // references stay valid. Filling a slot takes no lock: first requests must not come from several
  // threads at once.
  static std::unique_ptr<Generated> texts[InputKindCount];
  std::unique_ptr<Generated>& slot = texts[kind];
  if (!slot)
    slot = std::make_unique<Generated>(GenerateText(kind, InputSize()));
  return *slot;
}

int WriteInputs(const std::string& directory) {
  for (int k = 0; k < InputKindCount; ++k) {
    const auto kind = static_cast<InputKind>(k);
    const std::string path = directory + "/" + InputName(kind) + ".yaml";
    const std::string& text = GetText(kind).text;
    // Binary mode, so that no platform translates line ends; an added byte would shift every
    // UTF-16 unit after it.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose is part of the test because buffered data may only fail to be written at that point.
    const bool ok = file &&
                    std::fwrite(text.data(), 1, text.size(), file) ==
                        text.size() &&
                    std::fclose(file) == 0;
    if (!ok) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // Stops at the first failure; files written before it stay in the directory.
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

}  // namespace bench
