#include "findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

// A record as the handler saw it, with its strings copied.
struct Seen {
  std::string rule, path;
  long long line, column;
  std::string key;  // "(none)" when the record names no key
  std::string text;
};

void Collect(const finding* f, void* context) {
  static_cast<std::vector<Seen>*>(context)->push_back(
      {rule_id(f->rule), f->path, f->line, f->column,
       f->key ? std::string(f->key, f->key_len) : "(none)", std::string(f->text, f->text_len)});
  EXPECT_EQ(kSeverityError, f->severity);
}

TEST(FindingsTest, EachReporterFillsItsRecord) {
  std::vector<Seen> seen;
  failures = 0;
  set_finding_handler(Collect, &seen);
  report_open_failed("locales/de.txt");
  report_no_value("locales/de.txt", 4, "hello");
  report_too_many_keys("locales/big.txt", 4100, "k2048");
  report_missing_english_key("src/a.c", 12, 20, "menu_startXYZ", 10);
  report_unused_key("locales/en.txt", 7, "old");
  report_missing_translation("locales/fr.txt", "menu");
  report_locales_unreadable("locales");
  set_finding_handler(nullptr, nullptr);
  EXPECT_EQ(7, failures);
  failures = 0;

  const std::vector<Seen> expected = {
      {"open-failed", "locales/de.txt", 0, 0, "(none)", "FAIL open locales/de.txt\n"},
      {"no-value", "locales/de.txt", 4, 0, "hello", "FAIL locales/de.txt key [hello] has no value\n"},
      {"too-many-keys", "locales/big.txt", 4100, 0, "k2048", "FAIL too many locale keys\n"},
      {"missing-english-key", "src/a.c", 12, 20, "menu_start",
       "FAIL src/a.c:12 locale call missing English key [menu_start]\n"},
      {"unused-key", "locales/en.txt", 7, 0, "old", "FAIL locales/en.txt unused key [old]\n"},
      {"missing-translation", "locales/fr.txt", 0, 0, "menu", "FAIL locales/fr.txt missing [menu]\n"},
      {"locales-unreadable", "locales", 0, 0, "(none)", "FAIL open locales directory\n"},
  };
  ASSERT_EQ(expected.size(), seen.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(expected[i].rule, seen[i].rule);
    EXPECT_EQ(expected[i].path, seen[i].path);
    EXPECT_EQ(expected[i].line, seen[i].line);
    EXPECT_EQ(expected[i].column, seen[i].column);
    EXPECT_EQ(expected[i].key, seen[i].key);
    EXPECT_EQ(expected[i].text, seen[i].text);
  }
}

TEST(FindingsTest, DefaultHandlerPrintsTheTextLine) {
  StderrCapture err;
  report_missing_translation("locales/fr.txt", "menu");
  EXPECT_EQ("FAIL locales/fr.txt missing [menu]\n", err.Finish());
  EXPECT_EQ(1, failures);
  failures = 0;
}

TEST(FindingsTest, CountStopsAtMaximum) {
  StderrCapture err;
  failures = INT32_MAX - 1;
  report_locales_unreadable("locales");
  report_locales_unreadable("locales");
  EXPECT_EQ(INT32_MAX, failures);
  failures = 0;
  EXPECT_EQ("FAIL open locales directory\nFAIL open locales directory\n", err.Finish());
}

TEST(FindingsTest, OverlongLineIsCutNotOverflowed) {
  StderrCapture err;
  std::string path(3000, 'p');
  report_open_failed(path.c_str());
  std::string text = err.Finish();
  EXPECT_EQ(1023u, text.size());
  EXPECT_EQ("FAIL open ppp", text.substr(0, 13));
  EXPECT_EQ('\n', text.back());
  failures = 0;
}

}  // namespace
