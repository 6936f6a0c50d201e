// SPDX-License-Identifier: MIT
// Node graphs written through a replay of their events.
#include "treeloom/dump.h"

#include <ios>
#include <ostream>
#include <string>
#include <vector>

#include "emitter/layout_writer.h"
#include "treeloom/emit_from_events.h"
#include "treeloom/exceptions.h"
#include "treeloom/mark.h"
#include "treeloom/node/node_events.h"
#include "emitter/flow_past_depth.h"

namespace YAML {

// The replay and the emitter both keep their open collections in explicit
// stacks, so a graph of any depth is written without recursion; past
// MaxBlockDumpDepth the collections go out in flow style, so its text does
// not grow with the square of the depth either.
Emitter& operator<<(Emitter& out, const Node& node) {
  EmitFromEvents handler(out);
  FlowPastDepth styled(handler, MaxBlockDumpDepth);
  NodeEvents events(node);
  events.Emit(styled);
  return out;
}

namespace {

// How a document's text opens and closes.
struct Marked {
  bool start = false;
  bool directives = false;
  bool end = false;
};

// The text of a loaded graph in its recorded layout; false when it has
// none to keep or the layout writer cannot carry it.
bool DumpAsLoaded(const Node& node, std::string& text, Marked* marked = nullptr) {
  if (!LayoutWriter::HasLayout(node)) return false;
  ostream_wrapper buffer;
  LayoutWriter writer(buffer);
  if (!writer.Write(node)) return false;
  text = buffer.release();
  // The room was made from where the nodes were read; a graph that lost
  // most of its text since gives back what it does not use.
  if (text.capacity() / 2 > text.size() + 4096) text.shrink_to_fit();
  if (marked) {
    marked->start = writer.WroteStartMarker();
    marked->directives = writer.WroteDirectives();
    marked->end = writer.WroteEndMarker();
  }
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Node& node) {
  std::string text;
  if (DumpAsLoaded(node, text)) return out << text;
  Emitter emitter(out);
  emitter << node;
  // The text has gone out and stops short: the stream is told, as for any
  // output that fails.
  if (!emitter.good()) out.setstate(std::ios_base::failbit);
  return out;
}

std::string Dump(const Node& node) { return Dump(node, DumpLayout::AsLoaded); }

std::string Dump(const Node& node, DumpLayout layout) {
  std::string text;
  if (layout == DumpLayout::AsLoaded && DumpAsLoaded(node, text)) return text;
  Emitter emitter;
  emitter << node;
  // Text that stops where the emitter refused a call would read as other
  // data, or not at all.
  if (!emitter.good())
    throw EmitterException(
        Mark(static_cast<Mark::value_type>(emitter.output.pos()),
             static_cast<Mark::value_type>(emitter.output.row()),
             static_cast<Mark::value_type>(emitter.output.col())),
        emitter.GetLastError());
  return emitter.output.release();
}

std::string DumpAll(const std::vector<Node>& documents, DumpLayout layout) {
  std::string stream;
  bool ended = true;  // the text so far ends a document with "..."
  for (std::size_t i = 0; i < documents.size(); ++i) {
    std::string text;
    Marked marked;
    if (layout == DumpLayout::Normalised ||
        !DumpAsLoaded(documents[i], text, &marked)) {
      text = Dump(documents[i], DumpLayout::Normalised);
      if (!text.empty() && text.back() != '\n') text += '\n';
    }
    // Directives need the document before them ended; a document without
    // a "---" of its own needs one unless that is so.
    if (i > 0 && !ended) {
      if (marked.directives)
        stream += "...\n";
      else if (!marked.start)
        stream += "---\n";
    }
    stream += text;
    ended = marked.end;
  }
  return stream;
}

}  // namespace YAML
