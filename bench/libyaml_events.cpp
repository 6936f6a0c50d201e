// SPDX-License-Identifier: MIT
// libyaml_events FILE: the parse events of FILE by libyaml, one per line in
// the notation of `treeloom events` (+STR, +DOC, +MAP, =VAL :text, ...), so
// that the two programs can be timed against each other as whole processes
// doing the same work. The file is read whole, libyaml parses it in place,
// and the lines are written through C stdio. Anchors print by name (the
// generated inputs have none); a scalar prints with the mark of its style
// (':', '\'', '"', '|' or '>'), as `treeloom events` prints it.
#include <cstdio>
#include <cstring>
#include <string>

#include <yaml.h>

namespace {

void WriteEscaped(const unsigned char* text, std::size_t size) {
  std::size_t run = 0;  // start of the characters that need no escape
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char ch = text[i];
    const char* escape = nullptr;
    char hex[8];
    switch (ch) {
      case '\\': escape = "\\\\"; break;
      case '\n': escape = "\\n"; break;
      case '\t': escape = "\\t"; break;
      case '\r': escape = "\\r"; break;
      case '\b': escape = "\\b"; break;
      case '\0': escape = "\\0"; break;
      default:
        if (ch < 0x20 || ch == 0x7F) {
          std::snprintf(hex, sizeof hex, "\\x%02x", ch);
          escape = hex;
        }
    }
    if (!escape) continue;
    std::fwrite(text + run, 1, i - run, stdout);
    std::fputs(escape, stdout);
    run = i + 1;
  }
  std::fwrite(text + run, 1, size - run, stdout);
}

void Properties(const yaml_char_t* anchor, const yaml_char_t* tag) {
  if (anchor) std::printf(" &%s", reinterpret_cast<const char*>(anchor));
  if (tag && std::strcmp(reinterpret_cast<const char*>(tag), "!") != 0)
    std::printf(" <%s>", reinterpret_cast<const char*>(tag));
}

const char* StyleMark(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return " '";
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return " \"";
    case YAML_LITERAL_SCALAR_STYLE: return " |";
    case YAML_FOLDED_SCALAR_STYLE: return " >";
    default: return " :";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: libyaml_events FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  std::string text;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file));)
    text.append(buffer, got);
  std::fclose(file);

  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return 1;
  yaml_parser_set_input_string(
      &parser, reinterpret_cast<const unsigned char*>(text.data()),
      text.size());
  int status = 0;
  for (bool done = false; !done;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      std::fprintf(stderr, "%s: %s at line %lu\n", argv[1],
                   parser.problem ? parser.problem : "parse error",
                   static_cast<unsigned long>(parser.problem_mark.line + 1));
      status = 1;
      break;
    }
    switch (event.type) {
      case YAML_STREAM_START_EVENT: std::fputs("+STR\n", stdout); break;
      case YAML_STREAM_END_EVENT:
        std::fputs("-STR\n", stdout);
        done = true;
        break;
      case YAML_DOCUMENT_START_EVENT: std::fputs("+DOC\n", stdout); break;
      case YAML_DOCUMENT_END_EVENT: std::fputs("-DOC\n", stdout); break;
      case YAML_ALIAS_EVENT:
        std::printf("=ALI *%s\n",
                    reinterpret_cast<const char*>(event.data.alias.anchor));
        break;
      case YAML_SCALAR_EVENT:
        std::fputs("=VAL", stdout);
        Properties(event.data.scalar.anchor, event.data.scalar.tag);
        std::fputs(StyleMark(event.data.scalar.style), stdout);
        WriteEscaped(event.data.scalar.value, event.data.scalar.length);
        std::fputc('\n', stdout);
        break;
      case YAML_SEQUENCE_START_EVENT:
        std::fputs("+SEQ", stdout);
        if (event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE)
          std::fputs(" []", stdout);
        Properties(event.data.sequence_start.anchor,
                   event.data.sequence_start.tag);
        std::fputc('\n', stdout);
        break;
      case YAML_SEQUENCE_END_EVENT: std::fputs("-SEQ\n", stdout); break;
      case YAML_MAPPING_START_EVENT:
        std::fputs("+MAP", stdout);
        if (event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE)
          std::fputs(" {}", stdout);
        Properties(event.data.mapping_start.anchor,
                   event.data.mapping_start.tag);
        std::fputc('\n', stdout);
        break;
      case YAML_MAPPING_END_EVENT: std::fputs("-MAP\n", stdout); break;
      case YAML_NO_EVENT: break;
    }
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  if (std::fflush(stdout) != 0) status = 1;
  return status;
}
