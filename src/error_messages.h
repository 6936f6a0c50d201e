// SPDX-License-Identifier: MIT
// Every message text the library produces, in one place. Throw sites name a
// constant from here and never spell a text themselves.
#ifndef TREELOOM_ERROR_MESSAGES_H_
#define TREELOOM_ERROR_MESSAGES_H_

namespace YAML {
namespace ErrorMsg {

// Reader.
constexpr char BadHex[] = "bad character found while scanning hex number";
// Ends in a colon and a space, so that a detail can follow directly; InvalidEscape, YamlVersion
// and UndeclaredTagHandle have the same shape.
constexpr char InvalidUnicode[] = "invalid unicode: ";
constexpr char InvalidEscape[] = "unknown escape character: ";
constexpr char UnknownToken[] = "unknown token";
// Worded as an internal error, as BadTagType is: it tells of a state of the library, not of a
// mistake in the input.
constexpr char InvalidIndentType[] =
    "treeloom: internal error, invalid indent type";
constexpr char FlowEnd[] = "illegal flow end";
constexpr char BlockEntry[] = "illegal block entry";
constexpr char MapKey[] = "illegal map key";
constexpr char MapValue[] = "illegal map value";
constexpr char AliasNotFound[] = "alias not found after *";
constexpr char AnchorNotFound[] = "anchor not found after &";
constexpr char CharInAlias[] = "illegal character found while scanning alias";
constexpr char CharInAnchor[] = "illegal character found while scanning anchor";
constexpr char EofInScalar[] = "illegal EOF in scalar";
constexpr char UnderIndented[] =
    "line indented less than the node it continues requires";
// YAML indents with spaces alone, because the width of a tab is not fixed.
constexpr char TabInIndentation[] = "illegal tab when looking for indentation";
// A "---" or "..." at the start of a line ends the document even within a quoted scalar.
constexpr char DocInScalar[] = "illegal document indicator in scalar";
constexpr char EndOfVerbatimTag[] = "end of verbatim tag not found";
// In "!e!name" the handle is "!e!" and the suffix "name". This text concerns the handle,
// CharInTagText the tag, and TagWithNoSuffix a bare "!e!".
constexpr char CharInTag[] = "illegal character found while scanning tag handle";
constexpr char CharInTagText[] = "illegal character found while scanning tag";
constexpr char TagWithNoSuffix[] = "tag handle with no suffix";
// The indentation indicator of a block scalar runs from 1 to 9, so "|0" is an error.
constexpr char ZeroIndentInBlock[] =
    "cannot set zero indentation for a block scalar";
constexpr char CharInBlock[] = "unexpected character in block scalar";
// An example is an empty line of four spaces before text indented by two. Adjacent literals are
// joined with nothing between them, so the space that ends the first piece must stay.
constexpr char LeadingLineIndent[] =
    "a leading empty line of a block scalar is indented more than its first "
    "line of text";

// Of the control characters below the space, YAML text may hold tab, line feed and carriage
// return; the others need an escape in a double-quoted scalar.
constexpr char ControlCharacter[] =
    "a control character cannot stand in YAML text";
constexpr char OnlyInQuotedScalar[] =
    "this character may stand only inside a quoted scalar";
// "... # note" is allowed, "... text" is not.
constexpr char ContentAfterDocEnd[] =
    "only a comment may follow a document end marker on its line";

// Parser.
constexpr char YamlDirectiveArgs[] =
    "YAML directives must have exactly one argument";
constexpr char RepeatedYamlDirective[] = "repeated YAML directive";
constexpr char YamlVersion[] = "bad YAML version: ";
constexpr char YamlMajorVersion[] = "YAML major version too large";
constexpr char TagDirectiveArgs[] =
    "TAG directives must have exactly two arguments";
// A document may have several %TAG directives as long as their handles differ.
constexpr char RepeatedTagDirective[] = "repeated TAG directive";
// "!e!" is a valid handle, while "!e" lacks its closing mark.
constexpr char TagDirectiveHandle[] =
    "TAG directive handle must be '!', '!!' or a name of word characters "
    "between two '!'";
constexpr char TagDirectivePrefixStart[] =
    "TAG directive prefix cannot start with a flow indicator";
constexpr char TagDirectivePrefix[] =
    "TAG directive prefix holds a character that is not a URI character";
constexpr char UndeclaredTagHandle[] =
    "tag handle not declared by a %TAG directive of the document: ";
constexpr char BadTagType[] = "treeloom: internal error, bad tag type";
constexpr char UnknownAnchor[] = "the referenced anchor is not defined";
constexpr char EndOfSeq[] = "end of sequence not found";
constexpr char EndOfSeqFlow[] = "end of sequence flow not found";
constexpr char EndOfMap[] = "end of map not found";
constexpr char EndOfMapFlow[] = "end of map flow not found";
constexpr char MultipleTags[] = "cannot assign multiple tags to the same node";
constexpr char MultipleAnchors[] =
    "cannot assign multiple anchors to the same node";
constexpr char NestingTooDeep[] = "collections nested too deeply";
// In a map at column 0, an "&a" at column 0 on the line after "key:" breaks this rule.
constexpr char PropertyIndent[] =
    "an anchor or tag must be indented more than the collection holding its "
    "node";
constexpr char DuplicateKey[] = "duplicate key";
constexpr char NoDocumentStart[] = "illegal token at the start of a document";
constexpr char ContentAfterRoot[] =
    "content after the root node of a document; a new document needs '---'";
constexpr char DirectiveInDocument[] =
    "a directive inside a document; the document needs '...' before it";
constexpr char DirectivesWithoutDocument[] =
    "directives must be followed by a document start marker '---'";

// Node model and loading.
constexpr char InvalidNode[] =
    "invalid node; this may result from using a map iterator as a sequence "
    "iterator, or vice-versa";
// This name, like InvalidNode, BadSubscript, BadFile and BadConversion, is also that of an
// exception class in YAML. The nested namespace keeps them apart, so uses need the ErrorMsg
// qualifier.
constexpr char BadPushback[] = "appending to a non-sequence";
constexpr char BadSubscript[] = "operator[] call on a scalar";
constexpr char BadFile[] = "bad file";
// The "it" refers to a file named earlier in the message, so this text does not stand alone.
constexpr char FileNotOpened[] = "it cannot be opened";
constexpr char BadConversion[] = "bad conversion";
constexpr char BadDereference[] = "dereferencing an iterator at its end";

// The details added after the node texts above: what was missing, where it
// was looked up, what did not convert to what.
constexpr char ConversionTarget[] = " to ";
constexpr char DetailSeparator[] = ": ";
// Connecting pieces carry their own spaces. ShownIndex, "3", NotFound and InTheSequence join to
// "index 3 not found in the sequence".
constexpr char NotFound[] = " not found in ";
constexpr char NoValue[] = "the node has no value";
// This piece and ShownScalarKey end in a space because the index or key follows; the other key
// texts are complete phrases.
constexpr char ShownIndex[] = "index ";
constexpr char ShownScalarKey[] = "key ";
constexpr char ShownSequenceKey[] = "a sequence key";
constexpr char ShownMapKey[] = "a map key";
constexpr char ShownNullKey[] = "a null key";
constexpr char ShownUndefinedKey[] = "an undefined key";
constexpr char ShownNull[] = "null";
constexpr char ShownSequence[] = "a sequence";
constexpr char ShownMap[] = "a map";
constexpr char ShownUndefined[] = "an undefined node";
constexpr char InTheMap[] = "the map";
constexpr char InTheSequence[] = "the sequence";
constexpr char InTheScalar[] = "the scalar";
constexpr char InTheNull[] = "the null node";
constexpr char InTheUndefined[] = "the undefined node";
constexpr char AtLine[] = " at line ";
constexpr char AtColumn[] = ", column ";

// Streaming writer (recorded, never thrown).
constexpr char UnexpectedBeginDoc[] = "Unexpected begin document";
constexpr char InvalidAlias[] = "invalid alias";
constexpr char InvalidAnchor[] = "invalid anchor";
constexpr char InvalidTag[] = "invalid tag";
constexpr char UnexpectedEndSeq[] = "unexpected end sequence token";
constexpr char UnexpectedEndMap[] = "unexpected end map token";
constexpr char UnmatchedGroupTag[] = "unmatched group tag";

}  // namespace ErrorMsg
}  // namespace YAML

#endif  // TREELOOM_ERROR_MESSAGES_H_
