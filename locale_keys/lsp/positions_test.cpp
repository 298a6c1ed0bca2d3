#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lsp_encodings.h"

namespace locale_keys::lsp {
namespace {

TEST(LspPositionsTest, OffsetsOfPositions) {
  // Line 0: "aé😀b" (a 1, é 2, emoji 4 bytes and 2 UTF-16 units), CRLF;
  // line 1: "x" and a lone CR; line 2: two bytes that are not UTF-8, "y", LF;
  // line 3: empty, the end.
  const std::string text = "a\xc3\xa9\xf0\x9f\x98\x80" "b\r\nx\r\xff\xc3y\n";
  struct Case {
    PositionEncoding encoding;
    Position pos;
    size_t offset;
  };
  const Case cases[] = {
      {kUtf16, {0, 0}, 0},  {kUtf16, {0, 1}, 1},   {kUtf16, {0, 2}, 3},   {kUtf16, {0, 4}, 7},
      {kUtf16, {0, 3}, 3},  // half of the surrogate pair: the emoji's start
      {kUtf16, {0, 5}, 8},  {kUtf16, {0, 99}, 8},  // past the line's end: the end
      {kUtf16, {1, 0}, 10}, {kUtf16, {1, 1}, 11},  {kUtf16, {2, 0}, 12},
      {kUtf16, {2, 1}, 13}, {kUtf16, {2, 2}, 14},  {kUtf16, {2, 3}, 15}, // each bad byte is one unit
      {kUtf16, {3, 0}, 16}, {kUtf16, {3, 5}, 16},  {kUtf16, {9, 0}, 16},
      {kUtf8, {0, 3}, 3},   {kUtf8, {0, 4}, 4},    {kUtf8, {0, 8}, 8},    {kUtf8, {0, 9}, 8},
      {kUtf8, {2, 2}, 14},  {kUtf8, {2, 3}, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.offset, offset_of(text, c.pos, c.encoding))
        << encoding_name(c.encoding) << " " << c.pos.line << ":" << c.pos.character;
}

TEST(LspPositionsTest, PositionsOfOffsets) {
  const std::string text = "a\xc3\xa9\xf0\x9f\x98\x80" "b\r\nx\r\xff\xc3y\n";
  struct Case {
    size_t offset;
    Position utf16, utf8;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}},   {3, {0, 2}, {0, 3}},  {5, {0, 2}, {0, 5}},  // inside the emoji
      {7, {0, 4}, {0, 7}},   {8, {0, 5}, {0, 8}},  {9, {0, 5}, {0, 8}},  // inside CRLF
      {10, {1, 0}, {1, 0}},  {11, {1, 1}, {1, 1}}, {14, {2, 2}, {2, 2}},
      {16, {3, 0}, {3, 0}},  {99, {3, 0}, {3, 0}},
  };
  for (const Case& c : cases) {
    Position p16 = position_of(text, c.offset, kUtf16), p8 = position_of(text, c.offset, kUtf8);
    EXPECT_EQ(c.utf16.line, p16.line) << c.offset;
    EXPECT_EQ(c.utf16.character, p16.character) << c.offset;
    EXPECT_EQ(c.utf8.line, p8.line) << c.offset;
    EXPECT_EQ(c.utf8.character, p8.character) << c.offset;
  }
}

TEST(LspPositionsTest, EveryCharacterStartRoundTrips) {
  std::mt19937 rng(19);
  const std::string pieces[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\n", "\r\n",
                                "\r", "\xff", "\xc3", "\xed\xa0\x80", "\xf0\x9f"};
  for (int round = 0; round < 300; round++) {
    std::string text;
    std::vector<size_t> starts;
    int n = (int)(rng() % 40);
    for (int i = 0; i < n; i++) {
      const std::string& piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      // Pieces that are not UTF-8 are single bad bytes, each a character.
      bool valid = piece != "\xc3" && piece != "\xed\xa0\x80" && piece != "\xf0\x9f";
      for (size_t k = 0; k < piece.size(); k++)
        if (valid ? k == 0 : true) starts.push_back(text.size() + k);
      text += piece;
    }
    starts.push_back(text.size());
    for (size_t offset : starts) {
      // The second byte of CRLF is no position of its own.
      if (offset > 0 && offset < text.size() && text[offset] == '\n' && text[offset - 1] == '\r')
        continue;
      for (PositionEncoding encoding : {kUtf16, kUtf8})
        EXPECT_EQ(offset, offset_of(text, position_of(text, offset, encoding), encoding))
            << encoding_name(encoding) << " offset " << offset << " in round " << round;
    }
  }
}

// TextLines gives what offset_of and position_of give, for every offset
// and for positions in and past every line, on texts of every kind of
// character and line break.
TEST(LspPositionsTest, TextLinesAgreeWithTheFunctions) {
  std::mt19937 rng(7);
  const std::string pieces[] = {"a", "\xc3\xa9", "\xf0\x9f\x98\x80", "\n", "\r\n", "\r", "\xff", "\xf0\x9f"};
  for (int round = 0; round < 300; round++) {
    std::string text;
    for (int i = 0, n = (int)(rng() % 30); i < n; i++) text += pieces[rng() % 8];
    for (PositionEncoding encoding : {kUtf16, kUtf8}) {
      TextLines lines(text, encoding);
      for (size_t offset = 0; offset <= text.size() + 1; offset++) {
        Position a = position_of(text, offset, encoding), b = lines.position(offset);
        ASSERT_EQ(a.line, b.line) << round << " " << offset;
        ASSERT_EQ(a.character, b.character) << round << " " << offset;
      }
      for (uint32_t line = 0; line <= lines.line_count(); line++)
        for (uint32_t character = 0; character < 12; character++)
          ASSERT_EQ(offset_of(text, {line, character}, encoding), lines.offset({line, character}))
              << round << " " << line << ":" << character;
      EXPECT_EQ(position_of(text, text.size(), encoding).line + 1, lines.line_count());
      for (uint32_t line = 0; line < lines.line_count(); line++)
        EXPECT_EQ(position_of(text, lines.line_end(line), encoding).character,
                  units_between(text, lines.line_start(line), lines.line_end(line), encoding));
    }
  }
}

}  // namespace
}  // namespace locale_keys::lsp
