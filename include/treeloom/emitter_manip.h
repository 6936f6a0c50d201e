// SPDX-License-Identifier: MIT
// What a caller streams into an Emitter besides values: the manipulators,
// which change a setting or trigger an action, and the records that carry
// an alias, anchor, tag, comment, indentation step or precision, with the
// functions that build them.
//
//   YAML::Emitter out;
//   out << YAML::Flow << YAML::BeginSeq << YAML::Anchor("a") << "x"
//       << YAML::Alias("a") << YAML::EndSeq;          // [&a x, *a]
#ifndef TREELOOM_EMITTER_MANIP_H_
#define TREELOOM_EMITTER_MANIP_H_

#include <string>

namespace YAML {

/// A setting changed through a manipulator lasts until the next scalar,
/// alias or null has been written; set just before a collection starts, it
/// lasts for the whole collection. The Emitter::Set... operations change a
/// setting for everything written afterwards instead.
enum EMITTER_MANIP {
  Auto,          ///< strings plain or double-quoted as needed; keys simple
                 ///< unless they must be long
  KindTag,       ///< writes the non-specific tag "!"
  Newline,       ///< writes a line break
  Utf8Charset,   ///< characters beyond ASCII written as UTF-8
  AsciiCharset,  ///< characters beyond ASCII escaped, in double quotes
  SingleQuoted,  ///< strings single-quoted where possible
  DoubleQuoted,  ///< strings always double-quoted
  Literal,       ///< strings as literal blocks where possible
  BoolYesNo,
  BoolTrueFalse,
  BoolOnOff,
  BoolUpperCase,
  BoolLowerCase,
  BoolCamelCase,  ///< capital first letter
  BoolLong,       ///< whole words
  BoolShort,      ///< first letter only
  IntDec,
  IntHex,  ///< prefix "0x"
  IntOct,  ///< prefix "0"
  BeginDoc,
  EndDoc,
  BeginSeq,
  EndSeq,
  Flow,   ///< collections in brackets and braces
  Block,  ///< collections on indented lines
  BeginMap,
  EndMap,
  Key,      ///< announces a map key; keys and values are told apart by
            ///< counting, so this changes nothing
  Value,    ///< announces a map value; changes nothing
  LongKey,  ///< the next key is written as an explicit "?" key
};

/// An alias to the anchor named `content`.
struct _Alias {
  std::string content;
};
inline _Alias Alias(const std::string& content) { return _Alias{content}; }

/// Defines the anchor named `content` on the next node.
struct _Anchor {
  std::string content;
};
inline _Anchor Anchor(const std::string& content) { return _Anchor{content}; }

/// How a tag is written.
struct TagForm {
  enum value {
    Verbatim,  ///< "!<" content ">"
    Local,     ///< "!" content
    Prefixed,  ///< "!" prefix "!" content
  };
};

/// A tag for the next node.
struct _Tag {
  std::string prefix;
  std::string content;
  TagForm::value kind;
};
/// "!<content>": a full tag, written as it is.
inline _Tag VerbatimTag(const std::string& content) {
  return _Tag{std::string(), content, TagForm::Verbatim};
}
/// "!content": a local tag.
inline _Tag LocalTag(const std::string& content) {
  return _Tag{std::string(), content, TagForm::Local};
}
/// "!prefix!content": a tag under a named handle. The emitter refuses it
/// ("invalid tag"): a named handle reads only under a %TAG directive that
/// declares it, and the emitter writes no directives. Write the full tag
/// with VerbatimTag instead.
inline _Tag LocalTag(const std::string& prefix, const std::string& content) {
  return _Tag{prefix, content, TagForm::Prefixed};
}
/// "!!content": a tag under the secondary handle, such as !!str.
inline _Tag SecondaryTag(const std::string& content) {
  return _Tag{std::string(), content, TagForm::Prefixed};
}

/// A comment; a line feed in it continues the comment on the next line.
struct _Comment {
  std::string content;
};
inline _Comment Comment(const std::string& content) {
  return _Comment{content};
}

/// The indentation step for the next collection (2 or more).
struct _Indent {
  unsigned indent;
};
inline _Indent Indent(unsigned indent) { return _Indent{indent}; }

/// Significant digits for the next float and double; a negative value
/// leaves that precision as it is.
struct _Precision {
  int floatPrecision;
  int doublePrecision;
};
inline _Precision FloatPrecision(int n) { return _Precision{n, -1}; }
inline _Precision DoublePrecision(int n) { return _Precision{-1, n}; }
inline _Precision Precision(int n) { return _Precision{n, n}; }

}  // namespace YAML

#endif  // TREELOOM_EMITTER_MANIP_H_
