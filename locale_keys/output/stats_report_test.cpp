#include "output/stats_report.h"

#include <gtest/gtest.h>

#include <string>

namespace locale_keys {
namespace {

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
      "language  translated  missing  no value  same  stale   done\n"
      "d\xc3\xa9\?\?\?              3        1         0     0      0  75.0%  "
      "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
      "\u2591\u2591\u2591\u2591\u2591\n"
      "---------------------------------------------------------------------------------\n"
      "total              3        1         0     0      0  75.0%  "
      "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
      "\u2591\u2591\u2591\u2591\u2591\n",
      stats_table(Project("d\xc3\xa9\xf8\x80\x80"), true));
  EXPECT_NE(std::string::npos,
            stats_table(Project("x\xc0\xaf"), true).find("x??  "));
  // Plain ASCII: every byte that is not printable ASCII is one '?'.
  EXPECT_NE(std::string::npos, stats_table(Project("d\xc3\xa9"), false).find("\nd??  "));
}

}  // namespace
}  // namespace locale_keys
