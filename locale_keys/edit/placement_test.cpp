#include "edit/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace locale_keys {
namespace {

TEST(PlacementTest, NewKeysMustBeWholeHeadersAndLiterals) {
  const struct {
    std::string key, problem;
  } rows[] = {
      {"menu_start", ""},
      {"[with spaces and \xc3\xa9", ""},
      {std::string(127, 'k'), ""},
      {"", "a key cannot be empty"},
      {std::string(128, 'k'), "a key holds at most 127 bytes, and this one has 128"},
      {"a]b", "a key cannot hold \"]\", which ends its header"},
      {"a\"b", "a key cannot hold a double quote, which ends its literal in a call"},
      {"a\nb", "a key cannot hold a line break"},
      {"a\rb", "a key cannot hold a line break"},
      {std::string("a\0b", 3), "a key cannot hold a NUL byte"},
      {"a\\nb", "a key cannot hold a backslash, which starts an escape in a C literal"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.problem, new_key_problem(row.key)) << row.key;
}

TEST(PlacementTest, LineHoldsValueAsTheLoaderReadsItsPieces) {
  const struct {
    std::string line;
    bool value;
  } rows[] = {
      {"Hello\n", true},
      {"  \t\n", false},
      {"---\r\n", false},
      {"--- \n", true},
      {std::string("\0x\n", 3), false},  // a NUL ends the text
      // Blank for a whole piece of 511 bytes, then a value in the next.
      {std::string(511, ' ') + "x\n", true},
      // "---" in a piece of its own after 511 blank bytes: no value.
      {std::string(511, ' ') + "---\n", false},
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(row.value, line_holds_value(row.line)) << row.line.size();
}

TEST(PlacementTest, LineEndingOfTheFirstLine) {
  EXPECT_EQ("\r\n", line_ending_of("[a]\r\nA\n"));
  EXPECT_EQ("\n", line_ending_of("[a]\nA\r\n"));
  EXPECT_EQ("\n", line_ending_of("no newline"));
  EXPECT_EQ("\n", line_ending_of("\n\r\n"));  // an empty first line, without CR
}

TEST(PlacementTest, NewEntriesFollowTheNearestPrecedingKeyInEnglishOrder) {
  // The file has b (ending at 10) and d (ending at 20); English is a b c d e.
  const std::unordered_map<std::string, size_t> present = {{"b", 10}, {"d", 20}};
  FileEdits edits;
  int added = insert_missing_entries(
      {"a", "b", "c", "d", "e", "f"}, present, 3,
      [](const std::string& key) { return key == "f" ? "" : "[" + key + "]\n"; }, &edits);
  EXPECT_EQ(3, added);  // f has no text
  ASSERT_EQ(3u, edits.at.size());
  EXPECT_EQ("[a]\n", edits.at.at(3).insert);   // before the first entry
  EXPECT_EQ("[c]\n", edits.at.at(10).insert);  // after b
  EXPECT_EQ("[e]\n", edits.at.at(20).insert);  // after d
}

}  // namespace
}  // namespace locale_keys
