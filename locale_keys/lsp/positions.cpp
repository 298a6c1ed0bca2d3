#include "lsp/positions.h"

#include "base/utf8.h"

namespace locale_keys::lsp {

namespace {

// The end of the line that starts at `begin`: the offset of its line break.
size_t line_end(const std::string& text, size_t begin) {
  size_t i = begin;
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') i++;
  return i;
}

// The start of the line after the one that ends at `end`.
size_t next_line(const std::string& text, size_t end) {
  if (end >= text.size()) return end;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// Bytes and code units of the character at text[i], which is before `end`.
void character_at(const std::string& text, size_t i, PositionEncoding encoding, size_t* bytes,
                  uint32_t* units) {
  size_t len = utf8_sequence_length(text, i);
  *bytes = len == 0 ? 1 : len;
  if (encoding == PositionEncoding::kUtf8) *units = (uint32_t)*bytes;
  else *units = len == 4 ? 2 : 1;
}

}  // namespace

const char* encoding_name(PositionEncoding encoding) {
  return encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16";
}

size_t offset_of(const std::string& text, Position pos, PositionEncoding encoding) {
  size_t begin = 0;
  for (uint32_t line = 0; line < pos.line; line++) {
    size_t end = line_end(text, begin);
    if (end == text.size()) return text.size();
    begin = next_line(text, end);
  }
  size_t end = line_end(text, begin);
  if (encoding == PositionEncoding::kUtf8) {
    return end - begin < pos.character ? end : begin + pos.character;
  }
  size_t i = begin;
  uint32_t counted = 0;
  while (i < end) {
    size_t bytes;
    uint32_t units;
    character_at(text, i, encoding, &bytes, &units);
    if (counted + units > pos.character) break;
    counted += units;
    i += bytes;
  }
  return i;
}

Position position_of(const std::string& text, size_t offset, PositionEncoding encoding) {
  if (offset > text.size()) offset = text.size();
  Position pos{0, 0};
  size_t begin = 0;
  for (;;) {
    size_t end = line_end(text, begin);
    if (offset <= end || end == text.size()) break;
    size_t next = next_line(text, end);
    if (offset < next) {  // inside the line break
      offset = end;
      break;
    }
    begin = next;
    pos.line++;
  }
  if (encoding == PositionEncoding::kUtf8) {
    pos.character = (uint32_t)(offset - begin);
    return pos;
  }
  for (size_t i = begin; i < offset;) {
    size_t bytes;
    uint32_t units;
    character_at(text, i, encoding, &bytes, &units);
    if (i + bytes > offset) break;
    pos.character += units;
    i += bytes;
  }
  return pos;
}

}  // namespace locale_keys::lsp
