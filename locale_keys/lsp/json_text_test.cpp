/*
 * Checks that parsing keeps bytes that are not UTF-8, refuses what is not JSON and copes with deep
 * nesting, and that writing puts U+FFFD for such bytes.
 */
#include "lsp/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

TEST(JsonTextTest, BytesThatAreNotUtf8AreKeptInStringsAndKeys) {
  struct Case {
    std::string text;
    json value;
  };
  // A byte 0xFF is parsed as U+FDD0 U+01FF and turned back by 0x1FF - 0x100. The raw marker case
  // ends in U+0180, which would come back as the byte 0x80 if the marker were not doubled.
  // Literals are split after \xff because a hex escape would take the "b" as a digit.
  const Case cases[] = {
      {"\"a\xff" "b\"", "a\xff" "b"},
      {"{\"k\xc3\":[\"\xed\xa0\x80\",\"\xf5\"]}", {{"k\xc3", {"\xed\xa0\x80", "\xf5"}}}},
      // The marker the reading uses, in the text itself: raw, escaped, and
      // an escaped backslash before "uFDD0".
      {"\"\xef\xb7\x90\xc6\x80\"", "\xef\xb7\x90\xc6\x80"},
      {"\"\\uFDD0\\ufdd0\xff\"", "\xef\xb7\x90\xef\xb7\x90\xff"},
      {"\"\\\\uFDD0\xff\"", "\\uFDD0\xff"},
      {"\"\\u00e9\\\"\xfe\"", "\xc3\xa9\"\xfe"},
      {"[\"ok\", 1, 2.5, null, true]", {"ok", 1, 2.5, nullptr, true}},
  };
  for (const Case& c : cases) {
    json value;
    std::string error;
    ASSERT_TRUE(parse_json(c.text, &value, &error)) << c.text << ": " << error;
    EXPECT_EQ(c.value, value) << c.text;
  }
}

TEST(JsonTextTest, TextThatIsNoJsonIsRefused) {
  for (const std::string text : {"", "{", "[1,]", "\xff", "{\"a\":1} x", "\"\\x\""}) {
    json value;
    std::string error;
    EXPECT_FALSE(parse_json(text, &value, &error)) << text;
    EXPECT_NE("", error);
  }
}

TEST(JsonTextTest, DeepNestingWithMarkedBytesDoesNotOverflowTheStack) {
  const int depth = 100000;
  // The 0xFF forces the pass that turns strings back, which must reach the innermost array without
  // recursion.
  std::string text = std::string(depth, '[') + "\"\xff\"" + std::string(depth, ']');
  json value;
  std::string error;
  ASSERT_TRUE(parse_json(text, &value, &error)) << error;
  const json* inner = &value;
  for (int i = 0; i < depth; i++) inner = &(*inner)[0];
  EXPECT_EQ("\xff", *inner);
}

TEST(JsonTextTest, WhatIsWrittenIsUtf8) {
  EXPECT_EQ("{\"a\xef\xbf\xbd\":\"x\xef\xbf\xbd\xef\xbf\xbdy\xc3\xa9\"}",
            dump_json({{"a\xff", "x\xc3\xff" "y\xc3\xa9"}}));
}

}  // namespace
}  // namespace locale_keys::lsp
