// SPDX-License-Identifier: MIT
// The scalar writers: the choice of form for a string scalar, and the
// writing of scalars, comments, anchor and alias names, tags and binary
// values into an ostream_wrapper. They know nothing of collections; the
// Emitter writes what must precede a node and then calls one of them.
#ifndef TREELOOM_EMITTER_EMITTER_UTILS_H_
#define TREELOOM_EMITTER_EMITTER_UTILS_H_

#include <cstddef>
#include <string>

#include "treeloom/binary.h"
#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/export.h"
#include "treeloom/ostream_wrapper.h"

namespace YAML {

enum class StringFormat { Plain, SingleQuoted, DoubleQuoted, Literal };

/// Every writer reads its input as UTF-8, and malformed bytes come out as
/// U+FFFD (EF BF BD) in every form, so no string is refused for its bytes.
/// A false result means the text cannot be written in that form; what was
/// written before the offending character stays written.
namespace Utils {

/// The form a string takes under the requested format `strFormat` (Auto,
/// SingleQuoted, DoubleQuoted or Literal) in the context of the innermost
/// open collection. Auto never gives single quotes or a literal block: a
/// string is plain when it can be read back as the same plain scalar, and
/// double-quoted otherwise. The texts that spell null, and those that
/// start with a document marker ("---" or "..." then a blank or the end),
/// are never plain.
/// Single quotes and literal blocks fall back to double quotes for a text
/// that they would not read back unchanged: one with a non-printable
/// character or a carriage return, a line feed in single quotes, and, in a
/// literal block, a first content line that starts with a space, two or
/// more final line feeds, nothing but line feeds, or no text at all.
TREELOOM_API StringFormat ComputeStringFormat(const std::string& str,
                                                     EMITTER_MANIP strFormat,
                                                     FlowType::value flowType,
                                                     bool escapeNonAscii);

/// True when `str` holds a character that quotes other than double quotes
/// cannot carry: a non-printable one, which only escapes can write, or a
/// carriage return, which a reader takes for a line break.
TREELOOM_API bool HasUnquotable(const std::string& str);
/// True when `str` holds a character that stands raw only inside quotes: a
/// byte order mark, U+FFFE or U+FFFF.
TREELOOM_API bool HoldsQuotedOnly(const std::string& str);
/// True when every character of `str` is written as the bytes it has: no
/// malformed sequence, overlong form or surrogate, each of which a writer
/// would change.
TREELOOM_API bool IsWrittenUnchanged(const std::string& str);
/// `str` as the writers write it: U+FFFD for each malformed sequence and
/// surrogate, overlong forms in their shortest encoding.
/// A string is judged for its form in this shape, so that, say, an
/// overlong ":" cannot pass as plain text and come out as ": ".
TREELOOM_API std::string WrittenForm(const std::string& str);
/// False at the first line feed, which single quotes cannot hold here.
TREELOOM_API bool WriteSingleQuotedString(ostream_wrapper& out,
                                          const std::string& str);
TREELOOM_API bool WriteDoubleQuotedString(ostream_wrapper& out,
                                          const std::string& str,
                                          bool escapeNonAscii);
/// WriteDoubleQuotedString without escapes for non-ASCII, for a `str` that
/// IsWrittenUnchanged accepts, as every text judged for its form is: the
/// same text, written faster, since its characters outside ASCII need no
/// decoding but for the few that are escaped.
TREELOOM_API bool WriteDoubleQuotedUnchanged(ostream_wrapper& out,
                                             const std::string& str);
/// The characters of str[from, to) as WriteDoubleQuotedUnchanged writes
/// them between its quotes; `from` and `to` lie between characters.
TREELOOM_API void WriteDoubleQuotedContent(ostream_wrapper& out,
                                           const std::string& str,
                                           std::size_t from, std::size_t to);
/// "|" and a line break, then every line starting at column `indent`; the
/// header is "|-" when the text does not end with a line feed, so that the
/// line break that ends the block is not read as part of the text. No final
/// line break: whatever the emitter writes next ends the block.
TREELOOM_API bool WriteLiteralString(ostream_wrapper& out,
                                     const std::string& str, unsigned indent);
/// One character as a scalar of its own: a letter bare, anything else in
/// double quotes.
TREELOOM_API bool WriteChar(ostream_wrapper& out, char ch);
/// "#", `postCommentIndent` spaces and the text; each line feed in it
/// continues the comment on a new line with "#" under the first.
TREELOOM_API bool WriteComment(ostream_wrapper& out, const std::string& str,
                               unsigned postCommentIndent);
/// "*" or "&" and the name; false at the first character that a name
/// cannot hold (flow indicators, blanks, line breaks, controls, "~").
TREELOOM_API bool WriteAlias(ostream_wrapper& out, const std::string& str);
TREELOOM_API bool WriteAnchor(ostream_wrapper& out, const std::string& str);
/// "!<" str ">" when `verbatim` (URI characters), else "!" str (tag
/// characters); "%" escapes are copied as they are.
TREELOOM_API bool WriteTag(ostream_wrapper& out, const std::string& str,
                           bool verbatim);
/// "!" prefix "!" tag; with an empty prefix "!!" tag.
TREELOOM_API bool WriteTagWithPrefix(ostream_wrapper& out,
                                     const std::string& prefix,
                                     const std::string& tag);
/// The Base64 text of the bytes, double-quoted; the tag is the caller's.
TREELOOM_API bool WriteBinary(ostream_wrapper& out, const Binary& binary);

}  // namespace Utils
}  // namespace YAML

#endif  // TREELOOM_EMITTER_EMITTER_UTILS_H_
