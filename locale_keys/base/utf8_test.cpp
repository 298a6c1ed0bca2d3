#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locale_keys {
namespace {

struct Utf8Row {
  std::string bytes;
  size_t length;  // of the sequence at byte 0; 0: none starts there
};

TEST(Utf8Test, SequenceLength) {
  const std::vector<Utf8Row> rows = {
      {"a", 1},
      {std::string(1, '\0'), 1},
      {"\x7f", 1},
      {"\xc2\x80", 2},          // U+0080, the first two-byte code point
      {"\xdf\xbf", 2},          // U+07FF
      {"\xe0\xa0\x80", 3},      // U+0800
      {"\xed\x9f\xbf", 3},      // U+D7FF, just below the surrogates
      {"\xee\x80\x80", 3},      // U+E000, just above them
      {"\xef\xbf\xbf", 3},      // U+FFFF
      {"\xf0\x90\x80\x80", 4},  // U+10000
      {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last code point
      {"\x80", 0},              // a continuation byte without a lead
      {"\xbf", 0},
      {"\xc0\x80", 0},          // overlong forms
      {"\xc1\xbf", 0},
      {"\xe0\x9f\xbf", 0},
      {"\xf0\x8f\xbf\xbf", 0},
      {"\xed\xa0\x80", 0},      // U+D800, a surrogate
      {"\xed\xbf\xbf", 0},      // U+DFFF
      {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0},  // lead bytes no code point has
      {"\xf7\xbf\xbf\xbf", 0},
      {"\xf8\x88\x80\x80\x80", 0},
      {"\xfc\x84\x80\x80\x80\x80", 0},
      {"\xfe", 0},
      {"\xff", 0},
      {"\xc3", 0},              // cut short by the end
      {"\xe2\x82", 0},
      {"\xf0\x9f\x98", 0},
      {"\xc3" "a", 0},          // a lead byte without its continuation
      {"\xe2\x82" "a", 0},
  };
  for (const Utf8Row& row : rows) {
    std::string shown;
    for (unsigned char ch : row.bytes) shown += " " + std::to_string(ch);
    EXPECT_EQ(row.length, utf8_sequence_length(row.bytes, 0)) << shown;
  }
  // Read from the middle of a text: the same answers.
  EXPECT_EQ(2u, utf8_sequence_length("ab\xc3\xa9", 2));
  EXPECT_EQ(0u, utf8_sequence_length("ab\xc3\xa9", 3));
}

TEST(Utf8Test, SkipPlainAscii) {
  const std::string nul(1, '\0');
  const std::vector<std::pair<std::string, size_t>> rows = {
      {"", 0},
      {"1234567", 0},                   // fewer than eight bytes
      {"12345678", 8},
      {"12345678abcdefgh1", 16},        // the last byte, alone, is left
      {"1234567\x80" "abcdefgh", 0},    // a high bit in the first eight
      {"12345678abcdefg\xc3\xa9", 8},    // and in the next
      {"123" + nul + "5678abcdefgh", 0},  // a NUL
      {"12345678abcdefg" + nul, 8},
      {"\x01\x7f\x01\x7f\x01\x7f\x01\x7f", 8},  // the bytes next to 0 and 0x80
  };
  for (const auto& [text, end] : rows) EXPECT_EQ(end, skip_plain_ascii(text, 0)) << text;
  EXPECT_EQ(10u, skip_plain_ascii("\xc3\xa9" "123456789", 2));  // from the middle
}

}  // namespace
}  // namespace locale_keys
