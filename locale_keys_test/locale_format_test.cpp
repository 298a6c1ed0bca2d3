/*
 * Pins the rules for cutting input into pieces, trimming line ends, telling header lines from
 * value lines and choosing files by name. Each table runs its rows through one function and prints
 * the input of a row that fails. The line functions take a length beside the text, and some cases
 * check that bytes beyond it do not count.
 */
#include "locale_keys_core/locale_format.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

// A result of 0 means that more bytes are needed or, at the end of input, that nothing is left.
TEST(PieceLengthTest, Cases) {
  struct Row {
    const char* bytes;
    size_t piece_max;
    int at_eof;
    size_t length;
  };
  const Row rows[] = {
      {"ab\ncd", 8, 0, 3},                         // up to and including the newline
      {"\n", 8, 0, 1},         {"abcd", 8, 0, 0},  // no newline yet: more bytes may bring one
      {"abcd", 8, 1, 4},                           // the end of input ends the piece
      {"abcdefgh", 8, 0, 8},                       // piece_max bytes without a newline
      {"abcdefg\n", 8, 0, 8},                      // the newline is the last byte of a full piece
      {"abcdefgh\n", 8, 1, 8},  // one byte too many: the newline is the next piece
      {"a\rb\r", 8, 1, 4},      // only the newline byte ends a piece
      {"", 8, 1, 0},
  };
  // The input is measured with strlen, so a row of this table cannot hold a NUL byte.
  for (const Row& row : rows)
    EXPECT_EQ(row.length, piece_length(row.bytes, strlen(row.bytes), row.piece_max, row.at_eof))
        << row.bytes;
}

// The text ends at the first NUL, or else before the line ending: the 5 bytes "ab\0c\n" give 2.
TEST(PieceTextLengthTest, Cases) {
  const struct {
    std::string piece;
    size_t length;
  } rows[] = {
      {"abc\n", 3},
      {"abc\r\n", 3},
      {"abc", 3},
      {"a\rb\n", 3},
      {std::string("ab\0c\n", 5), 2},
      {std::string("\0\n", 2), 0},
      {"\r\n", 0},
      {"", 0},
  };
  // The size comes from the std::string, because strlen would stop at the NUL that two of the rows
  // contain.
  for (const auto& row : rows)
    EXPECT_EQ(row.length, piece_text_length(row.piece.data(), row.piece.size())) << row.piece;
}

// The order of the trailing bytes does not matter: "a\n\r\n\r" shrinks from 5 bytes to 1, while
// the CR inside "a\rb\n" stays.
TEST(TrimNewlineTest, RemovesEveryTrailingCrAndLf) {
  static const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"", ""},     {"a", "a"},         {"a\n", "a"},   {"a\r\n", "a"}, {"a\n\r\n\r", "a"},
      {"\r\n", ""}, {"a\rb\n", "a\rb"}, {"a \n", "a "}, {"a\t", "a\t"},
  };
  for (const auto& c : kCases) {
    size_t len = strlen(c.in);
    trim_newline(c.in, &len);
    EXPECT_EQ(std::string(c.out), std::string(c.in, len)) << "input [" << c.in << "]";
  }
  // A null line leaves the length at 3. The call with a null length has no result to compare, so
  // it only has to return.
  size_t len = 3;
  trim_newline(nullptr, &len);
  EXPECT_EQ(3u, len);
  trim_newline("a\n", nullptr);
}

// The key ends at the first ']', so "[a]b]" gives "a", and a second '[' belongs to the key, so
// "[[x]" gives "[x".
TEST(ParseKeyLineTest, Headers) {
  static const struct {
    const char* line;
    const char* key;
  } kHeaders[] = {
      {"[a]", "a"},
      {"[greeting]", "greeting"},
      {"[a]trailing text", "a"},
      {"[a]b]", "a"},
      {"[ spaced key ]", " spaced key "},
      {"[[x]", "[x"},
      {"[\xc3\xa9t\xc3\xa9]", "\xc3\xa9t\xc3\xa9"},
      {"[a\rb]", "a\rb"},
  };
  for (const auto& c : kHeaders) {
    char key[128] = "untouched";
    EXPECT_EQ(1, parse_key_line(c.line, strlen(c.line), key, sizeof key)) << c.line;
    EXPECT_STREQ(c.key, key) << c.line;
  }
  // A header needs '[' as its very first byte and at least one byte before the ']', so " [a]" and
  // "[]a]" are body lines.
  static const char* const kBodies[] = {
      "", "a", "[]", "[]a]", "[no close", " [a]", "\xef\xbb\xbf[a]", "]a[", "---",
  };
  for (const char* line : kBodies) {
    // The filler text must survive, which shows that a rejected line leaves the caller's buffer
    // alone.
    char key[128] = "untouched";
    EXPECT_EQ(0, parse_key_line(line, strlen(line), key, sizeof key)) << line;
    EXPECT_STREQ("untouched", key) << line;
  }
}

TEST(ParseKeyLineTest, CutsToCapacityAndRejectsAbsentArguments) {
  char key[128];
  // One of the 128 bytes is kept for the NUL, so 130 letters are cut to 127.
  std::string line = "[" + std::string(130, 'k') + "]";
  ASSERT_EQ(1, parse_key_line(line.data(), line.size(), key, sizeof key));
  EXPECT_EQ(std::string(127, 'k'), key);
  // The longest key that fits without a cut.
  line = "[" + std::string(127, 'k') + "]";
  ASSERT_EQ(1, parse_key_line(line.data(), line.size(), key, sizeof key));
  EXPECT_EQ(std::string(127, 'k'), key);

  // Room for 3 bytes and the NUL, so "abcdef" becomes "abc".
  char small[4];
  size_t key_len = 0;
  ASSERT_EQ(1, parse_key_line("[abcdef]", 8, small, sizeof small, &key_len));
  EXPECT_STREQ("abc", small);
  EXPECT_EQ(3u, key_len);  // the length of the key as cut
  ASSERT_EQ(1, parse_key_line("[ab] x", 6, small, sizeof small, &key_len));
  EXPECT_EQ(2u, key_len);
  // With no capacity there is no room even for the NUL, so the header is refused instead of cut.
  EXPECT_EQ(0, parse_key_line("[a]", 3, small, 0));
  EXPECT_EQ(0, parse_key_line(nullptr, 3, small, sizeof small));
  EXPECT_EQ(0, parse_key_line("[a]", 3, nullptr, 4));
  // Only the given bytes count: the ']' lies beyond them.
  EXPECT_EQ(0, parse_key_line("[ab]", 3, small, sizeof small));
}

// Spaces, tabs and a line of exactly three hyphens are no value. Blanks may come before the
// hyphens but not after: "\t---" gives 0, "--- " gives 1.
TEST(LineHasValueTest, Table) {
  static const struct {
    const char* line;
    int value;
  } kCases[] = {
      {"", 0},     {" ", 0},    {"\t \t", 0}, {"---", 0},       {"  ---", 0}, {"\t---", 0},
      {"--- ", 1}, {"----", 1}, {"--", 1},    {"x", 1},         {"  x", 1},   {"\v", 1},
      {"\f", 1},   {"\r", 1},   {"[]", 1},    {"[no close", 1}, {"-- -", 1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.value, line_has_value(c.line, strlen(c.line))) << "[" << c.line << "]";
  EXPECT_EQ(0, line_has_value(nullptr, 0));
  // The x lies past the 3 given bytes, so the line is hyphens alone.
  EXPECT_EQ(0, line_has_value("---x", 3));
}

// Letter case counts: en.txt and index.txt are left out, but EN.txt and Index.txt are selected.
// Something must come before the ending, so ".txt" alone fails.
TEST(TranslationFileNameTest, Table) {
  static const struct {
    const char* name;
    int selected;
  } kCases[] = {
      {"de.txt", 1},     {"a.txt", 1},     {"EN.txt", 1},    {"En.txt", 1}, {"Index.txt", 1},
      {"en.txt.txt", 1}, {"pt-BR.txt", 1}, {".a.txt", 1},    {".txt", 0},   {"en.txt", 0},
      {"index.txt", 0},  {"x.TXT", 0},     {"y.txt.bak", 0}, {"txt", 0},    {"a.tx", 0},
      {"atxt", 0},       {"", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.selected, is_translation_file_name(c.name)) << c.name;
}

// The name must end in a lower-case .c or .h with at least one byte before it, so "x.y.h" passes
// and ".c", "a.C" and "a.cc" do not.
TEST(SourceFileNameTest, Table) {
  static const struct {
    const char* name;
    int selected;
  } kCases[] = {
      {"a.c", 1},  {"a.h", 1},   {".c.c", 1}, {"x.y.h", 1}, {".c", 0}, {".h", 0}, {"a.C", 0},
      {"a.cc", 0}, {"a.hpp", 0}, {"c", 0},    {"a.c~", 0},  {"ac", 0}, {"", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.selected, is_source_file_name(c.name)) << c.name;
}

}  // namespace
