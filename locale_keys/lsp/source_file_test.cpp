#include "lsp/source_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "project/project_view.h"
#include "project_dir.h"
#include "lsp_encodings.h"

namespace locale_keys::lsp {
namespace {

using namespace std::string_literals;

class SourceFileTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    keys_clear(&english_);
    for (const char* key : {"menu", "title", "sun_%d"}) keys_add(&english_, key);
  }

  // "line:start-end key [F]" of each call.
  std::vector<std::string> Calls(const std::string& text, PositionEncoding encoding) const {
    std::vector<std::string> out;
    for (const SourceCall& c : find_source_calls(text, english_, encoding))
      out.push_back(std::to_string(c.key_range.start.line) + ":" + std::to_string(c.key_range.start.character) +
                    "-" + std::to_string(c.key_range.end.character) + " " + c.key + (c.is_format ? " F" : "") +
                    (c.slot >= 0 ? "" : " (not English)"));
    return out;
  }

  key_set english_;
};

TEST_F(SourceFileTest, CallsAndTheirKeysWhereTheClientCountsThem) {
  struct Case {
    std::string text;
    PositionEncoding encoding;
    std::vector<std::string> calls;
  };
  const std::string long_line = std::string(3000, 'x') + "GetLocaleText(\"title\")\n";
  const Case cases[] = {
      {"GetLocaleText(\"menu\"); FormatLocaleText(b, n, \"title\");\n", kUtf16,
       {"0:15-19 menu", "0:47-52 title F"}},
      // Multi-byte text before the key: UTF-16 units, or bytes.
      {"/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu\")", kUtf16, {"0:25-29 menu"}},
      {"/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu\")", kUtf8, {"0:28-32 menu"}},
      // A key that is not UTF-8 spans one unit per bad byte.
      {"GetLocaleText(\"a\xff\xfe\")", kUtf16, {"0:15-18 a\xff\xfe (not English)"}},
      // CRLF lines are the test's lines; a lone CR ends a line for the client only.
      {"x\r\nGetLocaleText(\"menu\")\r\n", kUtf16, {"1:15-19 menu"}},
      {"x\ry\nGetLocaleText(\"menu\") \r GetLocaleText(\"title\")", kUtf16,
       {"2:15-19 menu", "3:16-21 title"}},
      // A line longer than the test's pieces, and a key longer than the test keeps.
      {long_line, kUtf16, {"0:3015-3020 title"}},
      {"GetLocaleText(\"" + std::string(130, 'k') + "\")", kUtf16, {"0:15-145 " + std::string(127, 'k') + " (not English)"}},
      // Calls the test does not see: no literal, a NUL byte before it.
      {"GetLocaleText(name); GetLocaleText( \"menu\");\nx\0GetLocaleText(\"menu\")\n"s, kUtf16, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.calls, Calls(c.text, c.encoding)) << c.text;
}

TEST_F(SourceFileTest, FindingsComeAsTheTestReportsThem) {
  const std::string text =
      "FormatLocaleText(b, n, \"f_missing\"); GetLocaleText(\"menu\");\n"
      "\xc3\xa9 GetLocaleText(\"g_missing\"); GetLocaleText(\"g_missing\");\n";
  SourceFile file = scan_source("src/a.c", text, english_, kUtf16);
  // The English keys used, each once, flagged where FormatLocaleText passes them.
  EXPECT_EQ(std::vector<uint16_t>{0}, file.keys);
  EXPECT_TRUE(file.uses(0));
  EXPECT_FALSE(file.uses(1));
  EXPECT_EQ((std::vector<uint16_t>{0 | kFormatUse, 1}),
            scan_source("src/a.c", "GetLocaleText(\"title\") GetLocaleText(\"menu\") "
                        "FormatLocaleText(b, n, \"menu\") GetLocaleText(\"title\")", english_, kUtf16).keys);
  ASSERT_EQ(3u, file.findings.size());
  // GetLocaleText's first, then FormatLocaleText's.
  const Diagnostic& first = file.findings[0];
  EXPECT_EQ(Rule::kMissingEnglishKey, first.finding.rule);
  EXPECT_EQ("src/a.c", first.finding.path);
  EXPECT_EQ("locale call missing English key [g_missing]", first.finding.message);
  EXPECT_EQ(2, first.finding.line);
  EXPECT_EQ(19, first.finding.column);
  EXPECT_EQ(2, first.finding.file_line);
  EXPECT_EQ(18, first.finding.utf16_column);
  EXPECT_EQ(1u, first.range.start.line);
  EXPECT_EQ(17u, first.range.start.character);
  EXPECT_EQ(26u, first.range.end.character);
  EXPECT_EQ(2, file.findings[1].finding.line);
  EXPECT_EQ("f_missing", file.findings[2].finding.key.value_or(""));
  EXPECT_EQ(1, file.findings[2].finding.line);
}

// The findings of every file are the test's own: those of the whole run
// of a view, on random sources.
TEST_F(SourceFileTest, FindingsAreTheTestsOnRandomSources) {
  std::mt19937 rng(5);
  const std::vector<std::string> bits = {
      "GetLocaleText(\"menu\")", "GetLocaleText(\"menux\")", "FormatLocaleText(b, n, \"title\")",
      "FormatLocaleText(b, \"q\", \"x\")", "\n", "\r\n", "\xc3\xa9", "\xff", " ", std::string(700, 'y'),
      "\"", "GetLocaleText(", "LocaleText(\"z\")", "FormatLocaleText(b,\n\"w\")"};
  Write("locales/en.txt", "[menu]\nM\n[title]\nT\n[sun_%d]\nS\n");
  Enter();
  for (int round = 0; round < 60; round++) {
    std::string text;
    for (int i = 0, n = (int)(rng() % 40); i < n; i++) text += bits[rng() % bits.size()];
    Write("src/a.c", text);
    ViewRequest request;
    request.needs = Needs::kWholeRun;
    auto view = ProjectView::build(request);
    std::vector<std::string> expected, got;
    for (const Finding& f : view->findings())
      if (f.rule == Rule::kMissingEnglishKey)
        expected.push_back(f.message + " " + std::to_string(f.line) + ":" + std::to_string(f.column) +
                           " " + std::to_string(f.file_line) + ":" + std::to_string(f.file_column) +
                           ":" + std::to_string(f.utf16_column));
    for (const Diagnostic& d : scan_source("src/a.c", text, view->english_keys(), kUtf16).findings) {
      const Finding& f = d.finding;
      got.push_back(f.message + " " + std::to_string(f.line) + ":" + std::to_string(f.column) + " " +
                    std::to_string(f.file_line) + ":" + std::to_string(f.file_column) + ":" +
                    std::to_string(f.utf16_column));
    }
    ASSERT_EQ(expected, got) << "round " << round;
  }
}

}  // namespace
}  // namespace locale_keys::lsp
