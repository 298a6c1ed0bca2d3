/*
 * Checks the split and the refusals against literal answers. The reasons are compared word for
 * word, so a message changed in unholdable needs its rows changed here too.
 */
#include "import/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locale_keys {
namespace {

TEST(TextLinesTest, Split) {
  EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), text_lines("a\n\nb"));
  EXPECT_EQ((std::vector<std::string>{"a", ""}), text_lines("a\n"));
  // Tabs and carriage returns inside a line do not split it.
  EXPECT_EQ((std::vector<std::string>{"a\tb\rc"}), text_lines("a\tb\rc"));
}

TEST(TextLinesTest, WhatALocaleFileCannotHold) {
  // Each row is a text and its expected reason, "" where the text can be held. The rows of 511 and
  // 512 bytes stand on both sides of the length limit. The NUL row gives its length, 3, because a
  // string made from the bare literal would end at the NUL.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"plain", ""},
      {"  indented\n\ttab, 100% \"quoted\" \\ caf\xc3\xa9", ""},
      {"[] is no header\n[open\n a [b] c\n--- x", ""},
      {std::string(511, 'x'), ""},
      {"[title] here", "it would read as the header of [title]"},
      {"one\n[b]", "its line 2 would read as the header of [b]"},
      {"one\n\ntwo", "its line 2 is empty, which the loader does not take as a value"},
      {"one\n", "its line 2 is empty, which the loader does not take as a value"},
      {"one\n  \t", "its line 2 is \"  \t\", which the loader does not take as a value"},
      {"  ---", "it is \"  ---\", which the loader does not take as a value"},
      {"one\r\ntwo", "its line 1 ends in a carriage return, which the loader drops"},
      {std::string(512, 'x'), "it is longer than the 511 bytes the loader reads as one line"},
      {std::string("a\0b", 3), "it holds a NUL byte"},
      {"caf\xe9", "it is not valid UTF-8"},
  };
  for (const auto& [text, why] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(why, unholdable(text));
  }
}

}  // namespace
}  // namespace locale_keys
