/*
 * Checks the table, JSON and HTML reports against small hand-made statistics, along with the
 * percent rounding behind them. Project builds one translation, and the tests vary its name or
 * counts to reach the edge cases. Some checks compare the whole table text, so a change in spacing
 * or headings breaks them.
 */
#include "stats/stats_report.h"

#include <gtest/gtest.h>

#include <string>

namespace locale_keys {
namespace {

// The counts add up: 3 translated and 1 missing of 4 keys make 75.0%, which is 15 of the 20 bar
// cells.
ProjectStats Project(const std::string& language) {
  ProjectStats stats;
  stats.english_path = "locales/en.txt";
  stats.english_keys = 4;
  TranslationStats t;
  t.path = "locales/" + language + ".txt";
  t.language = language;
  t.translated = 3;
  t.missing = 1;
  stats.translations.push_back(t);
  return stats;
}

TEST(StatsTableTest, UnicodeBarsAndNamesAlignByCodePoint) {
  // "é" is one column; a 0xF8 byte and an overlong "/" (C0 AF) are not
  // UTF-8 and show as '?', one column each.
  EXPECT_EQ(
      "English: 4 keys in locales/en.txt\n"
      "\n"
      "language  translated  same  outdated  no value  missing  stale   done\n"
      "d\xc3\xa9\?\?\?              3     0         0         0        1      0  75.0%  "
      "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
      "\u2591\u2591\u2591\u2591\u2591\n"
      "-------------------------------------------------------------------------------------------\n"
      "total              3     0         0         0        1      0  75.0%  "
      "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
      "\u2591\u2591\u2591\u2591\u2591\n",
      stats_table(Project("d\xc3\xa9\xf8\x80\x80"), true));
  EXPECT_NE(std::string::npos, stats_table(Project("x\xc0\xaf"), true).find("x??  "));
  // Plain ASCII: every byte that is not printable ASCII is one '?'.
  EXPECT_NE(std::string::npos, stats_table(Project("d\xc3\xa9"), false).find("\nd??  "));
}

TEST(StatsReportTest, OnlyAllKeysMakeAHundredPercent) {
  // 2047 of 2048 is 99.95%: shown as 99.9 everywhere, never as 100.0.
  ProjectStats stats = Project("de");
  // The missing count stays 1 from Project, so 2047 and 1 still add up to 2048. The bar must stop
  // at 19 of 20 cells.
  stats.english_keys = 2048;
  stats.translations[0].translated = 2047;
  EXPECT_EQ(
      "English: 2048 keys in locales/en.txt\n"
      "\n"
      "language  translated  same  outdated  no value  missing  stale   done\n"
      "de              2047     0         0         0        1      0  99.9%  ###################.\n"
      "-------------------------------------------------------------------------------------------\n"
      "total           2047     0         0         0        1      0  99.9%  ###################.\n",
      stats_table(stats, false));
  EXPECT_NE(std::string::npos, stats_json(stats).find("\"percent\": 99.9,"));
  const std::string page = stats_html(stats);
  EXPECT_NE(std::string::npos, page.find("<td class=\"done\">99.9%</td>"));
  EXPECT_NE(std::string::npos, page.find("99.9% translated overall"));
  // Searches the whole page, markup included, so a rounded figure fails the test wherever it is
  // written.
  EXPECT_EQ(std::string::npos, page.find("100.0"));
}

TEST(StatsReportTest, PercentRoundsDownToATenth) {
  // Results are compared exactly, as doubles. 2 of 7 is 28.57 and must give 28.5; 1999 of 2000 is
  // 99.95 and must not reach 100. With no keys at all, 0 of 0 is defined as 0.
  const struct {
    long long part, whole;
    double percent;
  } cases[] = {{0, 5, 0},    {5, 5, 100},  {2047, 2048, 99.9}, {1999, 2000, 99.9}, {2, 7, 28.5},
               {1, 3, 33.3}, {2, 3, 66.6}, {7, 10, 70},        {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.percent, percent_done(c.part, c.whole)) << c.part << "/" << c.whole;
}

}  // namespace
}  // namespace locale_keys
