// Positions in a text as the protocol counts them: a zero-based line, and a
// character offset in that line in the position encoding the client and the
// server agreed on (UTF-16 code units unless both take UTF-8 bytes). Lines
// end at "\n", "\r\n" or "\r". A byte that is not part of valid UTF-8 counts
// as one U+FFFD: one UTF-16 code unit, and in UTF-8 the one byte it is.
#ifndef LOCALE_KEYS_LSP_POSITIONS_H_
#define LOCALE_KEYS_LSP_POSITIONS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace locale_keys::lsp {

// How a position counts the characters of a line.
enum class PositionEncoding { kUtf16, kUtf8 };

// The protocol's name of `encoding`: "utf-16" or "utf-8".
const char* encoding_name(PositionEncoding encoding);

// A place in a text.
struct Position {
  uint32_t line;       // zero-based line
  uint32_t character;  // offset in the line, in the position encoding
};

// The byte offset of `pos` in `text`. A character past the end of its line
// means the line's end, a line past the last one the end of the text. In
// UTF-16, an offset inside a character (half of a surrogate pair) means that
// character's start; in UTF-8 the offset is taken as it is.
size_t offset_of(const std::string& text, Position pos, PositionEncoding encoding);

// The position of the byte at `offset` in `text` (the end of the text for an
// offset past it). An offset inside a line break means the line's end; in
// UTF-16, one inside a character means that character's start.
Position position_of(const std::string& text, size_t offset, PositionEncoding encoding);

// The code units in the encoding of the bytes text[from, to), which lie in
// one line: what the characters of a key or a line span.
uint32_t units_between(const std::string& text, size_t from, size_t to, PositionEncoding encoding);

// A text's lines found once, for many positions in one text: the same
// answers as offset_of and position_of, each in the time of one line.
class TextLines {
 public:
  // Finds the lines of `text`, which must outlive this and stay unchanged.
  TextLines(const std::string& text, PositionEncoding encoding);

  // offset_of(text, pos, encoding).
  size_t offset(Position pos) const;
  // position_of(text, offset, encoding).
  Position position(size_t offset) const;
  // The number of lines (a text that ends in a line break has an empty
  // last line).
  uint32_t line_count() const { return (uint32_t)starts_.size(); }
  // Where line `line` (below line_count()) starts, and where its line break
  // starts (the text's end for the last line).
  size_t line_start(uint32_t line) const { return starts_[line]; }
  size_t line_end(uint32_t line) const;

 private:
  const std::string& text_;
  PositionEncoding encoding_;
  std::vector<size_t> starts_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_POSITIONS_H_
