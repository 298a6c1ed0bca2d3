#include "lsp/key_at.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_encodings.h"

namespace locale_keys::lsp {
namespace {

using namespace std::string_literals;

std::string Text(const Range& r) {
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.character) + "-" +
         std::to_string(r.end.line) + ":" + std::to_string(r.end.character);
}

// "key range" of the key at `pos`, or "none".
std::string At(const std::string& text, Position pos, bool locale_file) {
  std::optional<KeyAt> at = key_at(text, pos, locale_file, kUtf16);
  return at ? at->key + " " + Text(at->range) : "none";
}

TEST(KeyAtTest, TheKeyOfACallOrAHeader) {
  const std::string long_line = std::string(3000, 'x') + " GetLocaleText(\"menu\");\n";
  struct Case {
    std::string text;
    Position pos;
    bool locale_file;
    std::string expected;
  } cases[] = {
      // Past the test's pieces of a long line.
      {long_line, {0, 3017}, false, "menu 0:3016-0:3020"},
      // A byte that is not UTF-8 counts as one unit; a lone CR ends a line.
      {"\xff GetLocaleText(\"menu\");", {0, 17}, false, "menu 0:17-0:21"},
      {"a\rGetLocaleText(\"menu\");", {1, 19}, false, "menu 1:15-1:19"},
      {"GetLocaleText(\"menu\");", {0, 20}, false, "none"},
      {"GetLocaleText(\"menu\");", {0, 14}, false, "none"},
      // Anywhere on a header line; the key is the loader's.
      {"[a]\r\nA\r\n[b\xf0\x9f\x98\x80] x\n", {2, 7}, true, "b\xf0\x9f\x98\x80 2:1-2:4"},
      {"[a]\r\nA\r\n", {1, 0}, true, "none"},
      {"[" + std::string(200, 'k') + "]\n", {0, 150}, true, std::string(127, 'k') + " 0:1-0:201"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, At(c.text, c.pos, c.locale_file)) << c.text.substr(0, 40);
}

TEST(KeyAtTest, TheKeyBeingTyped) {
  struct Case {
    std::string text;
    Position pos;
    std::string expected;  // "prefix range", or "none"
  } cases[] = {
      {"GetLocaleText(\"me", {0, 17}, "me 0:15-0:17"},
      {"GetLocaleText(\"menu\");", {0, 17}, "me 0:15-0:19"},
      {"x = FormatLocaleText(buf, n, \"ti\n", {1, 0}, "none"},
      {"x = FormatLocaleText(buf, n, \"ti\n", {0, 32}, "ti 0:30-0:32"},
      {"GetLocaleText(\"a\", \"", {0, 20}, "none"},
  };
  for (const Case& c : cases) {
    std::optional<TypedKey> typed = typed_key(c.text, c.pos, kUtf16);
    EXPECT_EQ(c.expected, typed ? typed->prefix + " " + Text(typed->range) : "none") << c.text;
  }
}

}  // namespace
}  // namespace locale_keys::lsp
