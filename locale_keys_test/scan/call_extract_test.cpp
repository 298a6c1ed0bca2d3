/*
 * Runs a table of single pieces through extract_calls and compares the keys it hands out, as text,
 * with the expected list. Extract turns each callback into one string, so a row checks kind,
 * column, key and order together. No file or run is needed.
 */
#include "scan/call_extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each key extract_calls gives: "G" or "F", its column, and the key.
std::vector<std::string> Extract(const std::string& piece) {
  std::vector<std::string> out;
  // The search starts at byte 0 with both kinds wanted; the size is passed, so a NUL inside the
  // piece reaches extract_calls.
  extract_calls(piece.data(), piece.size(), 0, 1, 1,
                [&](int is_format, size_t column, const char* key, size_t len) {
                  out.push_back(std::string(is_format ? "F" : "G") + std::to_string(column) + " " +
                                std::string(key, len));
                });
  return out;
}

TEST(ExtractCallsTest, Table) {
  struct Row {
    const char* name;
    std::string piece;
    std::vector<std::string> keys;
  };
  // In "nested format" the outer call takes "in" and moves the format cursor past its closing
  // quote; the inner call text starts before that cursor, so it yields nothing.
  const std::vector<Row> rows = {
      {"both forms", "GetLocaleText(\"a\") FormatLocaleText(b, n, \"c\")", {"G16 a", "F44 c"}},
      {"blank after the parenthesis", "GetLocaleText( \"a\")", {}},
      {"variable", "GetLocaleText(name) FormatLocaleText(name)", {}},
      {"format takes the next quote", "FormatLocaleText(x) puts(\"later\")", {"F27 later"}},
      {"nested format", "FormatLocaleText(b, FormatLocaleText(c, \"in\"), \"out\")", {"F42 in"}},
      {"choice", "GetLocaleText(x ? \"a\" : \"b\")", {}},
      {"format choice", "FormatLocaleText(x ? \"a\" : \"b\")", {"F23 a"}},
      // The format call's tail comes first, so its key does too.
      {"get inside format", "FormatLocaleText(b, GetLocaleText(\"k\"))", {"F36 k", "G36 k"}},
      {"prefix", "MyGetLocaleText(\"p\")", {"G18 p"}},
      {"no closing quote", "GetLocaleText(\"open", {}},
      {"empty literal", "GetLocaleText(\"\")", {"G16 "}},
      {"backslash", "GetLocaleText(\"a\\\"b\")", {"G16 a\\"}},
      {"NUL hides the rest", std::string("GetLocaleText(\"a\")\0GetLocaleText(\"b\")", 36), {"G16 a"}},
      {"two in a row", "GetLocaleText(\"a\")GetLocaleText(\"b\")", {"G16 a", "G34 b"}},
  };
  for (const Row& row : rows) {
    // EXPECT_EQ carries on after a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.keys, Extract(row.piece));
  }
}

}  // namespace
