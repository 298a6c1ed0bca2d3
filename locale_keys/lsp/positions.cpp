#include "lsp/positions.h"

#include <algorithm>

#include "base/utf8.h"

namespace locale_keys::lsp {

namespace {

// The end of the line that starts at `begin`: the offset of its line break.
size_t break_after(const std::string& text, size_t begin) {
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

// The offset in [begin, end) where `units` code units from `begin` end: at
// a character's start, never inside one.
size_t offset_after_units(const std::string& text, size_t begin, size_t end, uint32_t units,
                          PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return end - begin < units ? end : begin + units;
  size_t i = begin;
  uint32_t counted = 0;
  while (i < end) {
    size_t bytes;
    uint32_t n;
    character_at(text, i, encoding, &bytes, &n);
    if (counted + n > units) break;
    counted += n;
    i += bytes;
  }
  return i;
}

// The code units from `begin` to `offset` (both in one line); a character
// that `offset` cuts does not count.
uint32_t units_to(const std::string& text, size_t begin, size_t offset, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return (uint32_t)(offset - begin);
  uint32_t units = 0;
  for (size_t i = begin; i < offset;) {
    if ((unsigned char)text[i] < 0x80) {  // ASCII, the common case
      units++;
      i++;
      continue;
    }
    size_t bytes;
    uint32_t n;
    character_at(text, i, encoding, &bytes, &n);
    if (i + bytes > offset) break;
    units += n;
    i += bytes;
  }
  return units;
}

}  // namespace

const char* encoding_name(PositionEncoding encoding) {
  return encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16";
}

size_t offset_of(const std::string& text, Position pos, PositionEncoding encoding) {
  size_t begin = 0;
  for (uint32_t line = 0; line < pos.line; line++) {
    size_t end = break_after(text, begin);
    if (end == text.size()) return text.size();
    begin = next_line(text, end);
  }
  return offset_after_units(text, begin, break_after(text, begin), pos.character, encoding);
}

Position position_of(const std::string& text, size_t offset, PositionEncoding encoding) {
  if (offset > text.size()) offset = text.size();
  Position pos{0, 0};
  size_t begin = 0;
  for (;;) {
    size_t end = break_after(text, begin);
    if (offset <= end || end == text.size()) break;
    size_t next = next_line(text, end);
    if (offset < next) {  // inside the line break
      offset = end;
      break;
    }
    begin = next;
    pos.line++;
  }
  pos.character = units_to(text, begin, offset, encoding);
  return pos;
}

uint32_t units_between(const std::string& text, size_t from, size_t to, PositionEncoding encoding) {
  return units_to(text, from, std::min(to, text.size()), encoding);
}

TextLines::TextLines(const std::string& text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  for (size_t begin = 0;;) {
    size_t end = break_after(text, begin);
    if (end == text.size()) break;
    begin = next_line(text, end);
    starts_.push_back(begin);
  }
}

size_t TextLines::line_end(uint32_t line) const {
  if (line + 1 == starts_.size()) return text_.size();
  size_t next = starts_[line + 1];
  return text_[next - 1] == '\n' && next >= 2 + starts_[line] && text_[next - 2] == '\r' ? next - 2
                                                                                              : next - 1;
}

size_t TextLines::offset(Position pos) const {
  if (pos.line >= starts_.size()) return text_.size();
  return offset_after_units(text_, starts_[pos.line], line_end(pos.line), pos.character, encoding_);
}

Position TextLines::position(size_t offset) const {
  if (offset > text_.size()) offset = text_.size();
  uint32_t line = (uint32_t)(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1);
  offset = std::min(offset, line_end(line));  // inside the line break: the line's end
  return {line, units_to(text_, starts_[line], offset, encoding_)};
}

}  // namespace locale_keys::lsp
