// SPDX-License-Identifier: MIT
#include "emitter/layout_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emitter/emitter_utils.h"
#include "emitter/reference_counts.h"
#include "emitter/tag_forms.h"
#include "treeloom/dump.h"
#include "treeloom/node/detail/memory.h"
#include "treeloom/node/detail/node.h"
#include "treeloom/null.h"

namespace YAML {

namespace {

using detail::node;

// The deepest graph written here; deeper ones go to the emitter, which
// keeps its open collections on a stack of its own.
constexpr std::size_t MaxDepth = 256;
// A simple key must let readers find its ":" within 1024 characters.
constexpr std::size_t MaxSimpleKey = 1000;
// The emitter's own limit for block collections made in code.
constexpr std::size_t MaxBlockDepth = MaxBlockDumpDepth;

const char* const NullSpellings[] = {"~", "null", "Null", "NULL"};

// A null spelled out, by its spelling's number.
inline void WriteNullSpelling(ostream_wrapper& out, unsigned spelling) {
  if (spelling == 0)
    out.write("~", 1);
  else
    out.write(NullSpellings[spelling], 4);
}

bool HasMark(const node& n) { return !n.mark().IsNull(); }

// Asks for a node's cell ahead of its turn: its handle, identity and
// payload lie in the two cache lines from the handle on. A graph is far
// larger than the caches, so a node is mostly fetched from memory when
// first visited; fetches asked for a few entries ahead overlap.
void Prefetch(const node* n) {
  const char* cell = reinterpret_cast<const char*>(n);
  __builtin_prefetch(cell);
  __builtin_prefetch(cell + 64);
}

// How many entries or pairs ahead of the one written are fetched.
constexpr std::size_t Ahead = 4;

// The pairs and entries that are written, with their places among those
// stored: iteration skips the undefined.
template <typename F>
void ForEachPairAt(const node& map, F f) {
  const detail::node_map& pairs = map.map();
  const std::size_t size = pairs.size();
  for (std::size_t i = 0; i < size && i < Ahead; ++i) {
    Prefetch(pairs[i].first);
    Prefetch(pairs[i].second);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (i + Ahead < size) {
      Prefetch(pairs[i + Ahead].first);
      Prefetch(pairs[i + Ahead].second);
    }
    const detail::node_pair& pair = pairs[i];
    if (pair.first->defined() && pair.second->defined())
      f(*pair.first, *pair.second, i);
  }
}

template <typename F>
void ForEachEntryAt(const node& seq, F f) {
  const detail::node_seq& entries = seq.sequence();
  const std::size_t size = entries.size();
  for (std::size_t i = 0; i < size && i < Ahead; ++i) Prefetch(entries[i]);
  for (std::size_t i = 0; i < size; ++i) {
    if (i + Ahead < size) Prefetch(entries[i + Ahead]);
    if (entries[i]->defined()) f(*entries[i], i);
  }
}

template <typename F>
void ForEachPair(const node& map, F f) {
  ForEachPairAt(map, [&](const node& k, const node& v, std::size_t) { f(k, v); });
}

template <typename F>
void ForEachEntry(const node& seq, F f) {
  ForEachEntryAt(seq, [&](const node& entry, std::size_t) { f(entry); });
}

bool IsCollection(const node& n) {
  return n.type() == NodeType::Sequence || n.type() == NodeType::Map;
}

// The first entry of a sequence that is written, or the key of the first
// pair of a map; null when there is none. Scans only as far as the first,
// which is almost always defined.
const node* FirstWritten(const node& n) {
  if (n.type() == NodeType::Sequence) {
    for (const node* entry : n.sequence())
      if (entry->defined()) return entry;
  } else if (n.type() == NodeType::Map) {
    for (const auto& pair : n.map())
      if (pair.first->defined() && pair.second->defined()) return pair.first;
  }
  return nullptr;
}

// True when a collection has an entry or pair that is written.
bool HasEntries(const node& n) { return FirstWritten(n) != nullptr; }

// The place among those stored of the last entry or pair that is written,
// found from the end, where it almost always is; 0 when none is.
std::size_t LastWritten(const node& n) {
  if (n.type() == NodeType::Sequence) {
    const detail::node_seq& entries = n.sequence();
    for (std::size_t i = entries.size(); i > 0; --i)
      if (entries[i - 1]->defined()) return i - 1;
  } else if (n.type() == NodeType::Map) {
    const detail::node_map& pairs = n.map();
    for (std::size_t i = pairs.size(); i > 0; --i)
      if (pairs[i - 1].first->defined() && pairs[i - 1].second->defined())
        return i - 1;
  }
  return 0;
}

// A tag of one character, compared in place: this runs for every node.
bool IsTag(const std::string& tag, char c) {
  return tag.size() == 1 && tag[0] == c;
}

// The text a scalar is judged and written in: its own when the writers
// copy it unchanged, as they do nearly every text, else its written form.
const std::string& WrittenText(const std::string& text, std::string& storage) {
  if (Utils::IsWrittenUnchanged(text)) return text;
  storage = Utils::WrittenForm(text);
  return storage;
}

// The length of the UTF-8 sequence that starts at p[i] if it is a line
// break other than LF and CR (NEL, LS, PS), else 0.
std::size_t UnicodeBreak(const std::string& s, std::size_t i) {
  const auto b = [&](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
  };
  if (b(i) == 0xC2 && b(i + 1) == 0x85) return 2;
  if (b(i) == 0xE2 && b(i + 1) == 0x80 && (b(i + 2) == 0xA8 || b(i + 2) == 0xA9))
    return 3;
  return 0;
}

// A comment's text split at every line break a reader knows, so that no
// part of it can leave its comment.
std::vector<std::string> CommentLines(const std::string& text) {
  std::string storage;
  const std::string& s = WrittenText(text, storage);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 0;
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
      n = 2;
    else if (s[i] == '\n' || s[i] == '\r')
      n = 1;
    else
      n = UnicodeBreak(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    lines.emplace_back(s, start, i - start);
    i += n;
    start = i;
  }
  lines.emplace_back(s, start, std::string::npos);
  return lines;
}

// True when a comment's text is one line as it stands: no line break and
// nothing that WrittenForm would change, so that CommentLines would give
// the text back alone. Nearly every comment is such a line, most of them
// ASCII.
bool IsPlainCommentLine(const std::string& text) {
  constexpr std::uint64_t Ones = 0x0101010101010101ull;
  constexpr std::uint64_t Highs = Ones * 0x80;
  const auto holds = [](std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (Ones * static_cast<unsigned char>(c));
    return ((x - Ones) & ~x & Highs) != 0;
  };
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::uint64_t any = 0;  // the bytes seen, or'ed: their high bits
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (holds(word, '\n') || holds(word, '\r')) return false;
    any |= word;
  }
  for (; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (b == '\n' || b == '\r') return false;
    any |= b;
  }
  if ((any & Highs) == 0) return true;
  for (std::size_t k = 0; k < size; ++k) {
    const auto b = static_cast<unsigned char>(data[k]);
    if ((b == 0xC2 || b == 0xE2) && UnicodeBreak(text, k)) return false;
  }
  return Utils::IsWrittenUnchanged(text);
}

// The form a block scalar's text needs, or false when no block can carry
// it: every character printable and written as it is, none that stands raw
// only in quotes, no carriage return or line break other than the line
// feed, and some content that is not a line break. The header written here handles leading blanks and final
// breaks, which the literal writer's own test would refuse.
struct BlockAsciiTable {
  bool simple[256] = {};
  constexpr BlockAsciiTable() {
    for (int b = 0x20; b < 0x7F; ++b) simple[b] = true;
    simple[static_cast<unsigned char>('\t')] = true;
    simple[static_cast<unsigned char>('\n')] = true;
  }
};
constexpr BlockAsciiTable BlockAscii;

// True for a text of printable ASCII, tabs, line feeds and well-formed
// characters outside ASCII in their shortest form, none a C1 control, a
// line break, a byte order mark, a surrogate or a noncharacter: nearly
// every block's text, which passes every test of BlockCanCarry, told in
// one pass. False says nothing: the tests then decide.
bool IsPlainBlockText(const std::string& text) {
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const auto follows = [&](std::size_t k) {
    return k < size && (data[k] & 0xC0) == 0x80;
  };
  for (std::size_t i = 0; i < size;) {
#ifdef __SSE2__
    // Sixteen bytes at a time while all are printable ASCII, tabs or line
    // feeds: above 0x1F as signed bytes (which leaves out those from 0x80
    // on) and not DEL, or a tab or a line feed.
    if (i + 16 <= size) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i printable =
          _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                           _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
      const __m128i blank =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
      if (_mm_movemask_epi8(_mm_or_si128(printable, blank)) == 0xFFFF) {
        i += 16;
        continue;
      }
    }
#endif
    const unsigned lead = data[i];
    if (BlockAscii.simple[lead]) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF && follows(i + 1)) {
      // C2 80 to C2 9F are the C1 controls and NEL.
      if (lead == 0xC2 && data[i + 1] < 0xA0) return false;
      i += 2;
      continue;
    }
    if (lead >= 0xE0 && lead <= 0xEF && follows(i + 1) && follows(i + 2)) {
      const std::uint32_t cp = (lead & 0x0Fu) << 12 |
                               (data[i + 1] & 0x3Fu) << 6 | (data[i + 2] & 0x3Fu);
      if (cp < 0x800 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF ||
          (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
          (cp & 0xFFFE) == 0xFFFE)
        return false;
      i += 3;
      continue;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && follows(i + 1) && follows(i + 2) &&
        follows(i + 3)) {
      const std::uint32_t cp =
          (lead & 0x07u) << 18 | (data[i + 1] & 0x3Fu) << 12 |
          (data[i + 2] & 0x3Fu) << 6 | (data[i + 3] & 0x3Fu);
      if (cp < 0x10000 || cp >= 0x110000 || (cp & 0xFFFE) == 0xFFFE)
        return false;
      i += 4;
      continue;
    }
    return false;
  }
  return true;
}

bool BlockCanCarry(const std::string& text) {
  if (text.find_first_not_of('\n') == std::string::npos) return false;
  if (IsPlainBlockText(text)) return true;
  if (!Utils::IsWrittenUnchanged(text) || Utils::HasUnquotable(text) ||
      Utils::HoldsQuotedOnly(text))
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b == 0xC2 || b == 0xE2) && UnicodeBreak(text, i)) return false;
  }
  return true;
}

// Writes `text`, a text in the form the writers write (see WrittenText), in
// `format` (a literal block inline goes in double quotes); false when the
// format cannot carry it.
bool WriteInForm(ostream_wrapper& out, const std::string& text,
                 StringFormat format) {
  switch (format) {
    case StringFormat::Plain:
      out.write(text);
      return true;
    case StringFormat::SingleQuoted:
      return Utils::WriteSingleQuotedString(out, text);
    case StringFormat::DoubleQuoted:
    case StringFormat::Literal:
      return Utils::WriteDoubleQuotedUnchanged(out, text);
  }
  return false;
}

// Bytes that may stand inside a plain scalar in flow context as in block
// context, whatever comes next: printable ASCII and the blank, but for the
// flow indicators, and ':' and '#', which are judged by their neighbours.
struct SimplePlainTable {
  bool safe[256] = {};
  constexpr SimplePlainTable() {
    for (int b = 0x20; b < 0x7F; ++b) safe[b] = true;
    for (char c : {':', ',', '[', ']', '{', '}', '#'})
      safe[static_cast<unsigned char>(c)] = false;
  }
};
constexpr SimplePlainTable SimplePlain;

// The length of the character outside ASCII that starts at `p` (a byte
// from 0x80 on, in a NUL-terminated text) when a plain scalar carries it
// as it is wherever it stands: a well-formed sequence in its shortest form
// that the writers copy unchanged, none a C1 control, a line break (NEL,
// LS, PS) or a byte order mark; 0 for any other, which is then left to
// the full judgement. The terminating NUL is no continuation byte, so the
// tests stop there.
std::size_t PlainWideLength(const unsigned char* p) {
  const unsigned lead = p[0];
  const auto follows = [p](int k) { return (p[k] & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) {
    // C2 80 to C2 9F are the C1 controls and NEL.
    if (!follows(1) || (lead == 0xC2 && p[1] < 0xA0)) return 0;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!follows(1) || !follows(2)) return 0;
    const std::uint32_t cp =
        (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    if (cp < 0x800 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF ||
        (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
        (cp & 0xFFFE) == 0xFFFE)
      return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!follows(1) || !follows(2) || !follows(3)) return 0;
    const std::uint32_t cp = (lead & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 |
                             (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    if (cp < 0x10000 || cp >= 0x110000 || (cp & 0xFFFE) == 0xFFFE) return 0;
    return 4;
  }
  return 0;
}

// True for the text of nearly every plain scalar: printable characters
// that a letter, a digit, '/' or '_' starts, not ending in a blank,
// spelling no null, with no flow indicator, no ':' before anything but an
// ASCII byte of the table, no "#" after a blank, and outside ASCII only
// the characters PlainWideLength passes. Such a text is written as it is
// and passes every test of the full judgement, in flow context as in
// block context, which it then skips; any other text is judged in full.
bool IsSimplePlain(const std::string& text) {
  const std::size_t size = text.size();
  if (size == 0) return false;
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned first = data[0];
  const bool start = (first >= '0' && first <= '9') ||
                     ((first | 0x20) >= 'a' && (first | 0x20) <= 'z') ||
                     first == '/' || first == '_';
  if (!start || data[size - 1] == ' ') return false;
  if (size == 4 && (first | 0x20) == 'n' && IsNullString(text)) return false;
  const bool* const safe = SimplePlain.safe;
  // data[size] is the string's terminating NUL, which the table refuses:
  // it ends the runs, so that neither loop reads past it.
  const unsigned char* p = data + 1;
  for (;;) {
    while (safe[p[0]] && safe[p[1]] && safe[p[2]] && safe[p[3]]) p += 4;
    while (safe[*p]) ++p;
    if (p == data + size) return true;
    const unsigned b = *p;
    if (b == ':') {
      if (p[1] == ' ' || !safe[p[1]]) return false;
      ++p;
    } else if (b == '#') {
      if (p[-1] == ' ') return false;
      ++p;
    } else if (b >= 0x80) {
      const std::size_t length = PlainWideLength(p);
      if (length == 0) return false;
      p += length;
    } else {
      return false;
    }
  }
}

// True when every byte of `text` is printable ASCII, which quotes carry as
// it is.
bool IsPrintableAscii(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) return false;
  }
  return true;
}

StringFormat JudgedForm(const node& n, ScalarStyle::value style, bool flow,
                        const std::string*& text, std::string& storage);

// The form of a string scalar in `style` written inline, in flow context
// or not; `text` is pointed at the text it is judged and written in.
inline StringFormat InlineForm(const node& n, ScalarStyle::value style,
                               bool flow, const std::string*& text,
                               std::string& storage) {
  // The common cases first, each giving what the judgement gives: a plain
  // text (or one made in code that no "!" asks to quote), and a
  // single-quoted text of printable ASCII.
  const std::string& scalar = n.scalar();
  if ((style == ScalarStyle::Plain ||
       (style == ScalarStyle::Default && !n.payload()->tag_is('!'))) &&
      IsSimplePlain(scalar)) {
    text = &scalar;
    return StringFormat::Plain;
  }
  if (style == ScalarStyle::SingleQuoted && IsPrintableAscii(scalar)) {
    text = &scalar;
    return StringFormat::SingleQuoted;
  }
  // A double-quoted text stays so whatever it holds.
  if (style == ScalarStyle::DoubleQuoted && Utils::IsWrittenUnchanged(scalar)) {
    text = &scalar;
    return StringFormat::DoubleQuoted;
  }
  return JudgedForm(n, style, flow, text, storage);
}

// The rest, apart, so that the common cases need none of its setup. A
// double-quoted text stays so whatever it holds.
__attribute__((noinline)) StringFormat JudgedForm(
    const node& n, ScalarStyle::value style, bool flow,
    const std::string*& text, std::string& storage) {
  const std::string& scalar = n.scalar();
  text = &WrittenText(scalar, storage);
  if (style == ScalarStyle::DoubleQuoted) return StringFormat::DoubleQuoted;
  const FlowType::value context = flow ? FlowType::Flow : FlowType::Block;
  EMITTER_MANIP wanted = Auto;
  if (style == ScalarStyle::SingleQuoted) wanted = SingleQuoted;
  StringFormat format =
      Utils::ComputeStringFormat(*text, wanted, context, false);
  // A text that was quoted, or a block scalar written inline, keeps quotes
  // where plain it could read as something else.
  const bool wasQuoted = IsTag(n.tag(), '!') && style != ScalarStyle::Plain;
  if (format == StringFormat::Plain && wasQuoted)
    format = Utils::ComputeStringFormat(*text, SingleQuoted, context, false);
  return format;
}

// True when a key in `format` leaves a reader its ":" within the reach of
// a simple key, on the key's line. No inline form spans lines: a plain or
// single-quoted text holds no line feed, and double quotes escape it. No
// form writes more than four characters for a byte (an escape "\xXX"),
// so only a long text is written out to be measured.
bool FitsSimpleKey(const std::string& text, StringFormat format) {
  if (4 * text.size() + 2 <= MaxSimpleKey) return true;
  ostream_wrapper probe;
  if (!WriteInForm(probe, text, format)) return false;
  return probe.pos() <= MaxSimpleKey &&
         std::string(probe.str()).find('\n') == std::string::npos;
}

// The text of a tag in its shortest form that reads back as the same tag;
// empty when no form can carry it.
std::string TagText(const std::string& tag, const Utils::TagHandles* handles) {
  const _Tag form = handles ? Utils::ShortestTagForm(tag, *handles)
                            : Utils::ShortestTagForm(tag);
  ostream_wrapper text;
  bool ok = false;
  switch (form.kind) {
    case TagForm::Verbatim:
      ok = Utils::WriteTag(text, form.content, true);
      break;
    case TagForm::Local:
      ok = Utils::WriteTag(text, form.content, false);
      break;
    case TagForm::Prefixed:
      ok = Utils::WriteTagWithPrefix(text, form.prefix, form.content);
      break;
  }
  return ok ? text.release() : std::string();
}

// The form that a scalar's style and tag let it take at once, before its
// text is tested (see QuickText): no kept line breaks, no tag but "?" or
// the "!" that quotes carry (see LayoutWriter::HasProperties), and one of
// the styles whose common texts InlineForm tells without the judgement.
bool QuickCandidate(const detail::node_data& data, StringFormat& format) {
  if (data.type() != NodeType::Scalar || data.breaks_fit()) return false;
  const ScalarStyle::value style = data.form().style;
  const bool bang = data.tag_is('!');
  if (!data.tag_empty() && !data.tag_is('?') &&
      !(bang && style != ScalarStyle::Plain))
    return false;
  if (style == ScalarStyle::Plain || (style == ScalarStyle::Default && !bang))
    format = StringFormat::Plain;
  else if (style == ScalarStyle::SingleQuoted)
    format = StringFormat::SingleQuoted;
  else if (style == ScalarStyle::DoubleQuoted)
    format = StringFormat::DoubleQuoted;
  else
    return false;
  return true;
}

// True when the text of a candidate passes the quick test of its form, as
// InlineForm tests it.
bool QuickText(const std::string& text, StringFormat format) {
  switch (format) {
    case StringFormat::Plain:
      return IsSimplePlain(text);
    case StringFormat::SingleQuoted:
      return IsPrintableAscii(text);
    case StringFormat::DoubleQuoted:
      return Utils::IsWrittenUnchanged(text);
    case StringFormat::Literal:
      break;
  }
  return false;
}

// The same for a null: no kept line breaks and no tag but "?".
bool IsNullCandidate(const detail::node_data& data) {
  return data.type() == NodeType::Null && !data.breaks_fit() &&
         (data.tag_empty() || data.tag_is('?'));
}

// About the length of the text of a document read from text and not much
// changed since: from where its root was read to where its last node was,
// and that node's own text; 0 when the marks tell nothing.
std::size_t TextSizeHint(const node& root) {
  const Mark first = root.mark();
  if (first.IsNull()) return 0;
  const node* last = &root;
  for (std::size_t depth = 0; depth < MaxDepth; ++depth) {
    const node* next = nullptr;
    if (last->type() == NodeType::Sequence && !last->sequence().empty())
      next = last->sequence().back();
    else if (last->type() == NodeType::Map && !last->map().empty())
      next = last->map().back().second;
    if (!next) break;
    last = next;
  }
  const Mark end = last->mark();
  if (end.IsNull() || end.pos < first.pos) return 0;
  return static_cast<std::size_t>(end.pos - first.pos) + last->scalar().size();
}

}  // namespace

bool LayoutWriter::HasLayout(const Node& n) {
  if (!n.IsDefined() || !n.target) return false;
  return n.target->loaded() || !n.Comments().empty();
}

bool LayoutWriter::Write(const Node& n) {
  if (!n.target || !n.IsDefined()) return false;
  if (!Survey(n)) return false;
  // A little more than the text read, for what the writing adds.
  const std::size_t hint = TextSizeHint(*n.target);
  if (hint > 0) out.reserve(out.pos() + hint + hint / 16 + 256);
  WriteRoot(*n.target);
  return !failed;
}

// Only a block where a node gained a second holder (or shares another
// node's identity or payload) can give a node reached twice, or a cycle,
// which passes through the start node or through such a node. The same
// look at the blocks tells whether any of them holds notes.
bool LayoutWriter::MayReachTwice(const Node& n, bool& noted) {
  noted = true;
  if (!n.holder) return n.target->linked();
  std::vector<detail::node_span> blocks;
  n.holder->spans(blocks);
  bool shared = n.target->linked();
  noted = false;
  for (const detail::node_span& block : blocks) {
    shared = shared || block.shared;
    noted = noted || block.noted;
  }
  return shared;
}

// Counts the references to each node, to know which need an anchor, and
// finds the document's own indentation step and sequence layout on the
// way. A graph that cannot reach a node twice needs no counts: the writer
// keeps to the depth limit itself, and the layout is looked for only if
// some collection or block scalar records none of its own.
bool LayoutWriter::Survey(const Node& top) {
  document = top.target;
  if (!MayReachTwice(top, anyNotes)) {
    depthLimit = MaxDepth;
    return true;
  }
  ownCounts = std::make_unique<ReferenceCounts>(top.holder.get());
  refs = ownCounts.get();
  return Walk(true, false);
}

bool LayoutWriter::Walk(bool counting, bool forFlush) {
  struct Item {
    const node* n;
    std::size_t depth;
  };
  // The layout is judged as at the start of the text, whenever asked.
  const std::size_t depthBefore = blockDepth;
  blockDepth = 0;
  std::vector<Item> pending{{document, 0}};
  // Without counts only collections need a visit.
  auto push = [&](const node& n, std::size_t depth) {
    if (counting || IsCollection(n)) pending.push_back({&n, depth});
  };
  // A walk that only looks stops at what it was asked for: what it finds
  // first is the first in the walk's order, as a whole walk would find.
  bool stepFound = stepKnown, flushFound = flushKnown;
  bool ok = true;
  while (!pending.empty()) {
    if (!counting && (forFlush ? flushFound : stepFound)) break;
    const Item item = pending.back();
    pending.pop_back();
    const node& n = *item.n;
    if (counting) {
      if (item.depth > MaxDepth) {
        ok = false;
        break;
      }
      if (ownCounts->Add(n.identity()) > 1) continue;
    }
    if (n.type() == NodeType::Sequence) {
      ForEachEntry(n, [&](const node& entry) { push(entry, item.depth + 1); });
    } else if (n.type() == NodeType::Map) {
      ForEachPair(n, [&](const node& k, const node& v) {
        push(k, item.depth + 1);
        push(v, item.depth + 1);
        if (!IsBlock(v) || v.layout() == 0) return;
        const unsigned delta = v.layout() - 1;
        if (v.type() == NodeType::Map && !stepFound && delta > 0) {
          indentStep = delta;
          stepFound = true;
        } else if (v.type() == NodeType::Sequence && !flushFound) {
          flushSeqs = delta == 0;
          flushFound = true;
        }
      });
    }
  }
  blockDepth = depthBefore;
  // A walk to the end has seen all there is: what it did not find, no
  // collection records.
  const bool whole = pending.empty() && ok;
  stepKnown = stepFound || whole;
  flushKnown = flushFound || whole;
  return ok;
}

std::size_t LayoutWriter::WrapColumn() {
  return wrapBase + (wrapStepped ? IndentStep() : 0);
}

std::size_t LayoutWriter::IndentStep() {
  if (!stepKnown) Walk(false, false);
  return indentStep;
}

bool LayoutWriter::FlushSeqs() {
  if (!flushKnown) Walk(false, true);
  return flushSeqs;
}

bool LayoutWriter::Enter(const node& collection) {
  ++nesting;
  if (nesting <= depthLimit || !HasEntries(collection)) return true;
  failed = true;
  return false;
}

const detail::node_notes* LayoutWriter::NotesOf(const node& n) const {
  if (!anyNotes) return nullptr;
  if (&n != notesNode) {
    notesNode = &n;
    notesFound = n.notes();
  }
  return notesFound;
}

const NodeComments* LayoutWriter::CommentsOf(const node& n) const {
  const detail::node_notes* notes = NotesOf(n);
  return notes && !notes->comments.empty() ? &notes->comments : nullptr;
}

bool LayoutWriter::IsShared(const node& n) const {
  return refs && refs->Count(n.identity()) > 1;
}

bool LayoutWriter::HasName(const node& n) const {
  return names.find(n.identity()) != names.end();
}

bool LayoutWriter::IsBlock(const node& n) const {
  if (!IsCollection(n)) return false;
  if (n.style() == EmitterStyle::Flow) return false;
  // A collection made in code goes flow past the depth where the emitter
  // would, so that deep graphs take text linear in their size.
  if (n.style() == EmitterStyle::Default && blockDepth >= MaxBlockDepth)
    return false;
  return HasEntries(n);
}

bool LayoutWriter::IsBlockScalar(const node& n) const {
  return n.type() == NodeType::Scalar && IsBlockScalar(n, n.form().style);
}

bool LayoutWriter::IsBlockScalar(const node& n, ScalarStyle::value style) {
  return (style == ScalarStyle::Literal || style == ScalarStyle::Folded) &&
         BlockCanCarry(n.scalar());
}

bool LayoutWriter::Unnamed(const node& n) const {
  const detail::node_notes* notes = NotesOf(n);
  return !notes || notes->anchor.empty();
}

bool LayoutWriter::QuickForm(const node& n, StringFormat& format) const {
  const detail::node_data& data = *n.payload();
  return QuickCandidate(data, format) && QuickText(data.scalar(), format) &&
         Unnamed(n);
}

bool LayoutWriter::IsQuickNull(const node& n) const {
  return IsNullCandidate(*n.payload()) && Unnamed(n);
}

void LayoutWriter::WriteQuickNullValue(const node& n) {
  // As WriteValue: an empty null that was loaded so writes nothing, not
  // even the blank.
  const detail::node_data& data = *n.payload();
  if (data.form().style == ScalarStyle::Plain) {
    const unsigned spelling = data.null_spelling();
    out.write(" ", 1);
    WriteNullSpelling(out, spelling);
  } else if (data.mark().IsNull()) {
    out.write(" ~", 2);
  }
}

bool LayoutWriter::WriteQuickPair(const node& key, const node& value,
                                  const NodeComments* c) {
  // What the kinds, styles and tags tell first, then the texts, then the
  // notes: a pair that is not written at once costs its writer little.
  const detail::node_data& k = *key.payload();
  const detail::node_data& v = *value.payload();
  StringFormat keyForm, valueForm = StringFormat::Plain;
  const bool null = IsNullCandidate(v);
  if (!null && !QuickCandidate(v, valueForm)) return false;
  if (!QuickCandidate(k, keyForm) || 4 * k.scalar().size() + 2 > MaxSimpleKey)
    return false;
  if (!QuickText(k.scalar(), keyForm) ||
      !(null || QuickText(v.scalar(), valueForm)) || !Unnamed(key) ||
      !Unnamed(value))
    return false;
  if (!WriteInForm(out, key.scalar(), keyForm)) failed = true;
  out.write(":", 1);
  if (null) {
    WriteQuickNullValue(value);
  } else {
    out.write(" ", 1);
    if (!WriteInForm(out, value.scalar(), valueForm)) failed = true;
  }
  WriteLineComment(c);
  Newline();
  return true;
}

bool LayoutWriter::WriteQuickFlowItem(const node& n) {
  const detail::node_data& data = *n.payload();
  StringFormat format = StringFormat::Plain;
  bool null = false;
  if (QuickCandidate(data, format)) {
    if (!QuickText(data.scalar(), format) || !Unnamed(n)) return false;
  } else if (IsNullCandidate(data) && Unnamed(n)) {
    null = true;
  } else {
    return false;
  }
  // Read before the writes, which the compiler cannot tell from stores to
  // the node.
  const Mark mark = data.mark();
  const bool spelled = data.form().style == ScalarStyle::Plain;
  if (!null) {
    if (!WriteInForm(out, data.scalar(), format)) failed = true;
  } else if (spelled) {
    WriteNullSpelling(out, data.null_spelling());
  } else {
    out.write("~", 1);
  }
  // A scalar with no kept breaks ends on the line it began.
  if (!mark.IsNull()) flowLine = mark.line;
  return true;
}

std::size_t LayoutWriter::ChildColumn(const node& child, std::size_t col,
                                      bool seqUnderKey) {
  if (const unsigned layout = IsCollection(child) ? child.layout() : 0) {
    const std::size_t delta = layout - 1;
    if (delta > 0 || seqUnderKey) return col + delta;
  }
  if (seqUnderKey && FlushSeqs()) return col;
  return col + IndentStep();
}



void LayoutWriter::WriteAsComment(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size() || line[i] != '#') out.write("# ", 2);
  out.write(line.data() + i, line.size() - i);
}

void LayoutWriter::WriteCommentPart(const std::string& part, std::size_t col) {
  // Blanks before a "#" indent the comment past the entries.
  std::size_t extra = 0;
  while (extra < part.size() && part[extra] == ' ') ++extra;
  Pad(col + (extra < part.size() && part[extra] == '#' ? extra : 0));
  WriteAsComment(part);
  Newline();
}

void LayoutWriter::WriteSomeLines(const std::vector<std::string>& lines,
                                  std::size_t col) {
  for (const std::string& line : lines) {
    if (line.empty()) {
      Newline();
    } else if (IsPlainCommentLine(line)) {
      WriteCommentPart(line, col);
    } else {
      for (const std::string& part : CommentLines(line))
        WriteCommentPart(part, col);
    }
  }
}

void LayoutWriter::WriteLineCommentText(const NodeComments& c) {
  out.write(" ", 1);
  Pad(c.lineColumn);
  if (IsPlainCommentLine(c.line)) {
    WriteAsComment(c.line);
    return;
  }
  const std::vector<std::string> lines = CommentLines(c.line);
  WriteAsComment(lines[0]);
  // Further lines of a comment set in code follow as lines of their own.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Newline();
    WriteAsComment(lines[i]);
  }
}

void LayoutWriter::WriteAlias(const node& n) {
  out.write("*", 1);
  out.write(names.find(n.identity())->second);
}

bool LayoutWriter::WriteSomeProperties(const node& n, bool blankAfter) {
  bool any = false;
  // A node reached once keeps no name: nothing asks for it again.
  const bool many = IsShared(n);
  const detail::node_notes* notes = NotesOf(n);
  const bool named = notes && !notes->anchor.empty();
  // The tag comes first, unless the text wrote the anchor first.
  const bool anchorFirst = (many || named) && n.anchor_first();
  if (anchorFirst)
    WriteAnchor(named ? &notes->anchor : nullptr,
                many ? n.identity() : nullptr, any);
  const std::string& tag = n.tag();
  if (!tag.empty() && !IsTag(tag, '?') && !WriteTag(n, any)) return false;
  if ((many || named) && !anchorFirst)
    WriteAnchor(named ? &notes->anchor : nullptr,
                many ? n.identity() : nullptr, any);
  if (any && blankAfter) out.write(" ", 1);
  return any;
}

bool LayoutWriter::WriteTag(const node& n, bool& any) {
  const std::string& tag = n.tag();
  // The non-specific "!" is carried by the quotes of a quoted or block
  // scalar; on anything else it was written.
  const ScalarStyle::value style = n.form().style;
  const bool nonSpecific = IsTag(tag, '!');
  const bool carried = n.type() == NodeType::Scalar && nonSpecific &&
                       style != ScalarStyle::Plain;
  // Made in code: quotes are chosen for it when the text is written.
  if (carried || (nonSpecific && n.type() == NodeType::Scalar &&
                  style == ScalarStyle::Default))
    return true;
  const std::string text = nonSpecific ? tag : TagText(tag, tagHandles);
  if (text.empty()) {
    failed = true;
    return false;
  }
  if (any) out.write(" ", 1);
  any = true;
  out.write(text);
  return true;
}

void LayoutWriter::WriteAnchor(const std::string* recorded,
                               const detail::node_ref* keep, bool& any) {
  std::string name;
  if (recorded && usedNames.insert(*recorded).second) {
    name = *recorded;
  } else {
    do {
      name = std::to_string(nextAnchor++);
    } while (!usedNames.insert(name).second);
  }
  if (any) out.write(" ", 1);
  any = true;
  out.write("&", 1);
  out.write(name);
  if (keep) names[keep] = std::move(name);
}

void LayoutWriter::WriteScalarText(const node& n, bool flow, bool key) {
  WriteScalarText(n, n.form().style, flow, key);
}

void LayoutWriter::WriteScalarText(const node& n, ScalarStyle::value style,
                                   bool flow, bool key) {
  if (n.type() == NodeType::Null) {
    if (style == ScalarStyle::Plain) {
      WriteNullSpelling(out, n.null_spelling());
    } else if (flow || key || !HasMark(n) || HasProperties(n)) {
      out.write("~", 1);
    }
    return;
  }
  // Only a text with kept breaks is written over lines; a bit of the
  // payload tells the many without any.
  if (!key && inKey == 0 && n.payload()->breaks_fit() && WriteWrapped(n, flow))
    return;
  std::string storage;
  const std::string* text = nullptr;
  const StringFormat format = InlineForm(n, style, flow, text, storage);
  if (!WriteInForm(out, *text, format)) failed = true;
}

bool LayoutWriter::BreakBefore(const node& item, const NodeComments* c,
                               bool patterned, std::size_t fallback) {
  if (inKey > 0) return false;
  std::size_t col = 0;
  if (flowLines && !IsRepeat(item) && HasMark(item) && flowLine >= 0 &&
      item.mark().line > flowLine) {
    col = std::max<std::size_t>(static_cast<std::size_t>(item.mark().column),
                                flowMinColumn);
  } else if (flowMustBreak || (c && !c->before.empty()) ||
             (patterned && !HasMark(item))) {
    col = flowBreakColumn != NoColumn ? flowBreakColumn : fallback;
  } else {
    return false;
  }
  Newline();
  if (c) WriteLines(c->before, col);
  Pad(col);
  flowBreakColumn = col;
  flowMustBreak = false;
  return true;
}

void LayoutWriter::AfterFlowItem(const node& item) {
  // A scalar over several lines ended on its last.
  if (!IsRepeat(item) && HasMark(item) && item.type() != NodeType::Sequence &&
      item.type() != NodeType::Map)
    flowLine = item.mark().line +
               (item.payload()->breaks_fit()
                    ? static_cast<Mark::value_type>(LinesBroken(item))
                    : 0);
}

void LayoutWriter::WriteFlowLineComment(const NodeComments* c) {
  if (inKey > 0 || !c || c->line.empty()) return;
  WriteLineComment(c);
  flowMustBreak = true;
}

void LayoutWriter::WriteFlow(const node& n) {
  if (!Enter(n)) return;
  // A collection read over several lines keeps its line breaks where the
  // marks of its nodes and its closing bracket say they were, and its
  // comments; a key, which must stay on one line, keeps neither.
  const bool seq = n.type() == NodeType::Sequence;
  const std::size_t bracket = out.col();
  out.write(seq ? "[" : "{", 1);
  const detail::node_notes* notes = NotesOf(n);
  const detail::flow_marks* marks = notes ? notes->flow.get() : nullptr;
  const Mark::value_type outerLine = flowLine;
  const std::size_t outerBreak = flowBreakColumn;
  flowLine = HasMark(n) && !IsRepeat(n) ? n.mark().line : -1;
  flowBreakColumn = NoColumn;
  if (marks && !marks->openComment.empty() && inKey == 0) {
    NodeComments open;
    open.line = marks->openComment;
    open.lineColumn = marks->openCommentColumn;
    WriteFlowLineComment(&open);
  }
  const std::size_t fallback = std::max(bracket + 1, flowMinColumn);
  // A closing bracket alone on its line, with no comment around, is told
  // by the layout byte.
  const unsigned bits = n.style() == EmitterStyle::Flow && HasMark(n) &&
                                (!marks || marks->closeLine < 0)
                            ? n.layout()
                            : 0u;
  const bool ownLine = (bits & detail::FlowCloseOwnLine) != 0;
  // Line breaks come back only in a collection read over several lines:
  // the marks of one made block, say, tell of no flow layout.
  const bool outerLines = flowLines;
  flowLines = bits != 0 || (marks && marks->closeLine >= 0);
  // Only where the closing bracket goes on a line of its own.
  const bool trailingComma =
      inKey == 0 && ((marks && marks->trailingComma && marks->closeLine >= 0) ||
                     (ownLine && (bits & detail::FlowTrailingComma) != 0));
  bool first = true, broke = false;
  // Where no node is written twice, scalars are written at once.
  const bool quick = refs == nullptr;

  // Every entry and pair written but the last is followed by a ",".
  const std::size_t last = LastWritten(n);
  if (seq) {
    ForEachEntryAt(n, [&](const node& entry, std::size_t at) {
      const NodeComments* c = IsRepeat(entry) ? nullptr : CommentsOf(entry);
      const bool brk = BreakBefore(entry, c, broke, fallback);
      if (!brk && !first) out.write(" ", 1);
      broke = brk;
      first = false;
      if (!(quick && WriteQuickFlowItem(entry))) {
        WriteInline(entry, true, false);
        AfterFlowItem(entry);
      }
      if (at != last || trailingComma) out.write(",", 1);
      WriteFlowLineComment(c);
    });
  } else {
    ForEachPairAt(n, [&](const node& k, const node& v, std::size_t at) {
      const NodeComments* c = IsRepeat(k) ? nullptr : CommentsOf(k);
      const bool brk = BreakBefore(k, c, broke, fallback);
      if (!brk && !first) out.write(" ", 1);
      broke = brk;
      first = false;
      // A collection is a key of its own on one line, unless too long for
      // a reader to find the ":" after it. Only such a key is written
      // twice (once to measure it), and only then is the anchor state
      // copied: for every pair that copy would cost the whole graph.
      if (IsCollection(k)) {
        ostream_wrapper probe;
        LayoutWriter keyWriter(probe);
        keyWriter.refs = refs;
        keyWriter.anyNotes = anyNotes;
        keyWriter.names = names;
        keyWriter.usedNames = usedNames;
        keyWriter.nextAnchor = nextAnchor;
        keyWriter.nesting = nesting;
        keyWriter.depthLimit = depthLimit;
        keyWriter.document = document;
        keyWriter.tagHandles = tagHandles;
        keyWriter.inKey = 1;
        keyWriter.WriteInline(k, true, true);
        if (probe.pos() > MaxSimpleKey) out.write("? ", 2);
      }
      const bool repeat = IsRepeat(k);
      if (!(quick && WriteQuickFlowItem(k))) {
        ++inKey;
        WriteInline(k, true, true);
        --inKey;
        AfterFlowItem(k);
      }
      // An alias's name could swallow the ":".
      if (repeat) out.write(" ", 1);
      out.write(":", 1);
      // A value read on a later line than its key goes there again.
      if (inKey == 0 && flowLines && !IsRepeat(v) && HasMark(v) &&
          flowLine >= 0 && v.mark().line > flowLine) {
        Newline();
        Pad(std::max<std::size_t>(static_cast<std::size_t>(v.mark().column),
                                  flowMinColumn));
      } else {
        out.write(" ", 1);
      }
      if (!(quick && WriteQuickFlowItem(v))) {
        WriteInline(v, true, false);
        AfterFlowItem(v);
      }
      if (at != last || trailingComma) out.write(",", 1);
      WriteFlowLineComment(c);
    });
  }

  bool lineStart = false;
  if (marks && !marks->last.empty() && inKey == 0) {
    Newline();
    WriteLines(marks->last,
               flowBreakColumn != NoColumn ? flowBreakColumn : fallback);
    lineStart = true;
    flowMustBreak = false;
  }
  const bool recorded = marks && marks->closeLine >= 0;
  const bool closeLater =
      ownLine || (recorded && flowLine >= 0 && marks->closeLine > flowLine);
  if (inKey == 0 && (lineStart || flowMustBreak || closeLater)) {
    if (!lineStart) Newline();
    // Not left of the block collection's own entries, which it would end.
    Mark::value_type recordedCol = -1;
    if (recorded) recordedCol = marks->closeColumn;
    if (ownLine) recordedCol = static_cast<Mark::value_type>(bits & detail::FlowCloseColumns) - 1;
    std::size_t col = bracket;
    if (recordedCol >= 0)
      col = std::max<std::size_t>(static_cast<std::size_t>(recordedCol),
                                  flowMinColumn > 0 ? flowMinColumn - 1 : 0);
    Pad(col);
    flowMustBreak = false;
  }
  out.write(seq ? "]" : "}", 1);
  // The line the collection ended on in the text read: its closing
  // bracket's, which is its last entry's unless recorded otherwise.
  if (!HasMark(n) || IsRepeat(n))
    flowLine = outerLine;
  else if (recorded)
    flowLine = marks->closeLine;
  else if (ownLine && flowLine >= 0)
    ++flowLine;
  flowBreakColumn = outerBreak;
  flowLines = outerLines;
  --nesting;
}

void LayoutWriter::WriteInline(const node& n, bool flow, bool key) {
  if (IsRepeat(n)) {
    WriteAlias(n);
    return;
  }
  WriteProperties(n, true);
  switch (n.type()) {
    case NodeType::Sequence:
    case NodeType::Map:
      // What a key holds stays on the key's line.
      if (key) ++inKey;
      WriteFlow(n);
      if (key) --inKey;
      break;
    case NodeType::Scalar:
    case NodeType::Null:
    case NodeType::Undefined:
      WriteScalarText(n, flow, key);
      break;
  }
}

void LayoutWriter::WriteBlockScalar(const node& n, std::size_t parentCol,
                                    std::size_t contentCol,
                                    const NodeComments* lineComment) {
  const std::string& text = n.scalar();
  const ScalarForm form = n.form();
  const bool folded = form.style == ScalarStyle::Folded;
  out.write(folded ? ">" : "|", 1);
  std::size_t indicator = 0;
  if (form.indentation > 0) {
    indicator = form.indentation;
    contentCol = parentCol + indicator;
  } else if (text[text.find_first_not_of('\n')] == ' ') {
    indicator = contentCol - parentCol;
  }
  if (indicator > 9) {
    indicator = std::min<std::size_t>(indicator, 9);
    contentCol = parentCol + indicator;
  }
  // The chomping that the final line breaks need.
  std::size_t finalBreaks = 0;
  while (finalBreaks < text.size() && text[text.size() - 1 - finalBreaks] == '\n')
    ++finalBreaks;
  const bool keep = finalBreaks > 1 || (finalBreaks == 1 && form.chomping == '+');
  if (indicator > 0) {
    const char digit = static_cast<char>('0' + indicator);
    out.write(&digit, 1);
  }
  if (finalBreaks == 0) out.write("-", 1);
  if (keep) out.write("+", 1);
  WriteLineComment(lineComment);
  Newline();

  // The lines of the text before its final breaks, each from `start` to
  // the next line feed, read in place.
  const char* const body = text.data();
  const std::size_t bodySize = text.size() - finalBreaks;
  auto spaced = [&](std::size_t at) {
    return at < bodySize && (body[at] == ' ' || body[at] == '\t');
  };
  // Where the author broke a folded scalar's lines, by offset in the text,
  // unless the text has changed since.
  const detail::scalar_breaks kept =
      folded ? n.breaks() : detail::scalar_breaks();
  const detail::scalar_breaks* folds = kept.empty() ? nullptr : &kept;
  std::size_t fold = 0;
  for (std::size_t start = 0;;) {
    const void* const lf = std::memchr(body + start, '\n', bodySize - start);
    const std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - body)
           : bodySize;
    const char* const line = body + start;
    const std::size_t size = end - start;
    if (size > 0) {
      Pad(contentCol);
      std::size_t from = 0;
      // A space between two characters that are not blanks, on a line
      // that is not more indented, can be a line break again.
      if (folds && !spaced(start)) {
        while (fold < folds->size() && (*folds)[fold] < start) ++fold;
        for (; fold < folds->size() && (*folds)[fold] < end; ++fold) {
          const std::size_t at = (*folds)[fold] - start;
          if (at == 0 || at + 1 >= size || line[at] != ' ' ||
              line[at - 1] == ' ' || line[at - 1] == '\t' ||
              line[at + 1] == ' ' || line[at + 1] == '\t')
            continue;
          out.write(line + from, at - from);
          Newline();
          Pad(contentCol);
          from = at + 1;
        }
      }
      out.write(line + from, size - from);
    }
    Newline();
    if (end == bodySize) break;
    const std::size_t next = end + 1;
    if (folded && size > 0) {
      // Folding turns a single break between two lines of text into a
      // space: the break is kept by an empty line, unless one of the
      // lines is more indented, which folding leaves alone. A run of
      // empty lines after the line is written as it is, plus one for the
      // same reason. The text's last line is never empty.
      std::size_t following = next;
      while (following < bodySize && body[following] == '\n') ++following;
      if (following < bodySize && !spaced(start) && !spaced(following))
        Newline();
    }
    start = next;
  }
  for (std::size_t i = 1; i < finalBreaks; ++i) Newline();
}

bool LayoutWriter::HasProperties(const node& n) const {
  const detail::node_data& data = *n.payload();
  if (!data.tag_empty() && !data.tag_is('?') &&
      !(n.type() == NodeType::Scalar && data.tag_is('!') &&
        n.form().style != ScalarStyle::Plain))
    return true;
  if (IsShared(n)) return true;
  const detail::node_notes* notes = NotesOf(n);
  return notes && !notes->anchor.empty();
}

bool LayoutWriter::WritesNothing(const node& n) const {
  return n.type() == NodeType::Null && n.form().style != ScalarStyle::Plain &&
         HasMark(n) && !IsRepeat(n) && !HasProperties(n);
}

bool LayoutWriter::IsCompact(const node& n, const NodeComments* lineComment) const {
  return IsBlock(n) && !IsRepeat(n) && !HasProperties(n) &&
         !(lineComment && !lineComment->line.empty());
}

void LayoutWriter::WriteCompactLead(const node& n, std::size_t col) {
  const node* cur = &n;
  while (IsCompact(*cur, nullptr)) {
    const node* first = FirstWritten(*cur);
    const NodeComments* c = IsRepeat(*first) ? nullptr : CommentsOf(*first);
    if (c) WriteLines(c->before, col);
    if (cur->type() == NodeType::Map) break;
    cur = first;
  }
}

void LayoutWriter::WriteValue(const node& value,
                              std::size_t col, bool inSeq,
                              const NodeComments* lineComment) {
  // col: the column of the parent's keys or dashes.
  if (IsRepeat(value)) {
    out.write(" ", 1);
    WriteAlias(value);
    WriteLineComment(lineComment);
    Newline();
    return;
  }
  if (IsBlock(value)) {
    const bool seq = value.type() == NodeType::Sequence;
    if (inSeq && IsCompact(value, lineComment)) {
      // A compact collection: its first entry on the indicator's line.
      const std::size_t childCol = ChildColumn(value, col, false);
      Pad(std::max(childCol, col + 2));
      if (seq)
        WriteBlockSeq(value, out.col(), true);
      else
        WriteBlockMap(value, out.col(), true);
      return;
    }
    if (HasProperties(value)) {
      out.write(" ", 1);
      WriteProperties(value, false);
    }
    WriteLineComment(lineComment);
    Newline();
    const std::size_t childCol = ChildColumn(value, col, !inSeq && seq);
    if (seq)
      WriteBlockSeq(value, childCol, false);
    else
      WriteBlockMap(value, childCol, false);
    return;
  }
  if (WritesNothing(value)) {
    WriteLineComment(lineComment);
    Newline();
    return;
  }
  out.write(" ", 1);
  const bool props = WriteProperties(value, true);
  // Continuation lines go under the entry's text, or one step in from the
  // key; after properties on a "-" or "?" line, past where those began.
  wrapBase = inSeq ? col + 2 : col;
  wrapStepped = !inSeq || props;
  if (IsCollection(value)) {
    flowMinColumn = col + 1;
    WriteFlow(value);
  } else {
    const ScalarStyle::value style = value.form().style;
    if (value.type() == NodeType::Scalar && IsBlockScalar(value, style)) {
      const std::size_t contentCol =
          inSeq ? ChildColumn(value, col, false) : col + IndentStep();
      WriteBlockScalar(value, col, std::max(contentCol, col + 1), lineComment);
      return;
    }
    WriteScalarText(value, style, false, false);
  }
  WriteLineComment(lineComment);
  Newline();
}

void LayoutWriter::WriteBlockSeq(const node& seq, std::size_t col, bool onLine) {
  if (!Enter(seq)) return;
  ++blockDepth;
  bool first = true;
  // Where no node is written twice, a scalar entry is written at once.
  const bool quick = refs == nullptr;
  ForEachEntry(seq, [&](const node& entry) {
    if (failed) return;
    const NodeComments* c = IsRepeat(entry) ? nullptr : CommentsOf(entry);
    StringFormat format = StringFormat::Plain;
    const bool quickText = quick && QuickForm(entry, format);
    const bool quickNull = quick && !quickText && IsQuickNull(entry);
    if (!(first && onLine)) {
      if (c) WriteLines(c->before, col);
      // The lead is the comments before the first entries, which a graph
      // without notes has none of.
      if (anyNotes && !quickText && !quickNull && IsCompact(entry, c))
        WriteCompactLead(entry, col);
      Pad(col);
    }
    first = false;
    if (quickText || quickNull) {
      out.write("-", 1);
      if (quickNull) {
        WriteQuickNullValue(entry);
      } else {
        out.write(" ", 1);
        if (!WriteInForm(out, entry.scalar(), format)) failed = true;
      }
      WriteLineComment(c);
      Newline();
      return;
    }
    out.write("-", 1);
    WriteValue(entry, col, true, c);
  });
  if (const NodeComments* c = CommentsOf(seq)) WriteLines(c->end, col);
  --blockDepth;
  --nesting;
}

void LayoutWriter::WriteBlockMap(const node& map, std::size_t col, bool onLine) {
  if (!Enter(map)) return;
  ++blockDepth;
  bool first = true;
  // Where no node is written twice, a pair of scalars is written at once.
  const bool quick = refs == nullptr;
  ForEachPair(map, [&](const node& key, const node& value) {
    if (failed) return;
    const NodeComments* c = CommentsOf(key);
    if (!(first && onLine)) {
      if (c) WriteLines(c->before, col);
      Pad(col);
    }
    first = false;
    if (quick && WriteQuickPair(key, value, c)) return;
    if (IsRepeat(key)) {
      WriteAlias(key);
      // An alias's name could swallow the ":".
      out.write(" :", 2);
      WriteValue(value, col, false, c);
      return;
    }
    // A simple key when it fits on its line; otherwise "?" and ":". The
    // text alone decides: properties add a few characters at most.
    if (key.type() == NodeType::Null) {
      WriteInline(key, false, true);
      out.write(":", 1);
      WriteValue(value, col, false, c);
      return;
    }
    const ScalarStyle::value style = key.form().style;
    if (key.type() == NodeType::Scalar && !IsBlockScalar(key, style)) {
      std::string storage;
      const std::string* text = nullptr;
      const StringFormat format = InlineForm(key, style, false, text, storage);
      if (FitsSimpleKey(*text, format)) {
        WriteProperties(key, true);
        if (!WriteInForm(out, *text, format)) failed = true;
        out.write(":", 1);
        WriteValue(value, col, false, c);
        return;
      }
    }
    if (IsCompact(key, nullptr)) WriteCompactLead(key, col);
    out.write("?", 1);
    WriteValue(key, col, true, c);
    Pad(col);
    out.write(":", 1);
    WriteValue(value, col, true, nullptr);
  });
  if (const NodeComments* c = CommentsOf(map)) WriteLines(c->end, col);
  --blockDepth;
  --nesting;
}

bool LayoutWriter::WriteDocumentStart(const detail::document_marks& doc,
                                      const node& root, const NodeComments* c,
                                      bool& onLine) {
  onLine = false;
  if (!doc.tags.empty()) tagHandles = &doc.tags;
  bool directives = false;
  for (const std::string& line : doc.prologue) {
    if (!line.empty() && line[0] == '%') {
      // A directive as it was read, which holds no line break.
      out.write(line);
      Newline();
      directives = wroteDirectives = true;
    } else {
      WriteLines({line}, 0);
    }
  }
  if (!doc.start && !directives) return false;
  out.write("---", 3);
  wroteStart = true;
  // What began on the marker's line stays there: the root node, or for a
  // block collection its properties.
  onLine =
      doc.rootOnStartLine && !(c && !c->before.empty()) &&
      (IsBlock(root) ? HasProperties(root) && !IsRepeat(root)
                     : !WritesNothing(root));
  if (onLine) {
    out.write(" ", 1);
    return true;
  }
  if (!doc.startComment.empty()) {
    NodeComments marker;
    marker.line = doc.startComment;
    marker.lineColumn = doc.startCommentColumn;
    WriteLineComment(&marker);
  }
  Newline();
  return true;
}

void LayoutWriter::WriteDocumentEnd(const detail::document_marks& doc) {
  if (!doc.end) return;
  if (out.col() > 0) Newline();
  out.write("...", 3);
  Newline();
  wroteEnd = true;
  WriteLines(doc.epilogue, 0);
}

void LayoutWriter::WriteRoot(const node& root) {
  const NodeComments* c = CommentsOf(root);
  const detail::node_notes* notes = NotesOf(root);
  const detail::document_marks* doc = notes ? notes->document.get() : nullptr;
  // After a "---", an empty document needs no "~", and the root's
  // properties may stand on the marker's line.
  bool onLine = false;
  const bool started = doc && WriteDocumentStart(*doc, root, c, onLine);
  if (IsBlock(root)) {
    if (c && !onLine) WriteLines(c->before, 0);
    if (HasProperties(root)) {
      // Properties of a block collection stand on a line of their own.
      WriteProperties(root, false);
      WriteLineComment(c);
      Newline();
    }
    if (root.type() == NodeType::Sequence)
      WriteBlockSeq(root, 0, false);
    else
      WriteBlockMap(root, 0, false);
    if (doc) WriteDocumentEnd(*doc);
    return;
  }
  if (c && !onLine) WriteLines(c->before, 0);
  const bool props = WriteProperties(root, true);
  // A plain scalar after properties on its line goes on indented: in
  // column 0 its next line would read as content after the document.
  wrapBase = 0;
  wrapStepped = props && root.form().style == ScalarStyle::Plain;
  if (IsBlockScalar(root)) {
    WriteBlockScalar(root, 0, IndentStep(), c);
  } else {
    const std::size_t before = out.pos();
    if (IsCollection(root)) {
      flowMinColumn = 0;
      WriteFlow(root);
    } else {
      WriteScalarText(root, false, false);
      // A text of nothing but comments holds no document: an empty root
      // is spelled out.
      if (out.pos() == before && !props && !started) out.write("~", 1);
    }
    WriteLineComment(c);
    if (out.col() > 0) Newline();
  }
  if (c) WriteLines(c->end, 0);
  if (doc) WriteDocumentEnd(*doc);
}

}  // namespace YAML
