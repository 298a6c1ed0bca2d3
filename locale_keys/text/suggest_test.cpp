#include "text/suggest.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace locale_keys {
namespace {

TEST(EditDistanceTest, Table) {
  struct Row {
    const char* a;
    const char* b;
    int distance;  // with a limit of 3
  } rows[] = {
      {"menu_start", "menu_start", 0}, {"menu_strat", "menu_start", 1},  // transposition
      {"menu_stat", "menu_start", 1},  {"menu_stort", "menu_start", 1},
      {"menu_srtat", "menu_start", 2}, {"abc", "", 3},
      {"", "abcdef", 4},               {"ca", "abc", 3},  // optimal string alignment
      {"kitten", "sitting", 3},        {"abcdef", "badcfe", 3},
      // Characters, not bytes: a UTF-8 sequence is one, a byte that starts
      // none is one of its own.
      {"tee", "t\u00e9e", 1},           {"\u65e5\u672c\u8a9e", "\u65e5\u672c\u4eba", 1},
      {"\u00fcber", "b\u00fcer", 1},    {"\u00fc\u00e9", "\u00e9\u00fc", 1},
      {"a\xc3", "a\u00e9", 1},          {"\xff\xfe", "\xfe\xff", 1},
      {"\U0001F600", "\U0001F601", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(row.distance, edit_distance(row.a, row.b, 3));
    EXPECT_EQ(row.distance, edit_distance(row.b, row.a, 3));
  }
}

TEST(KeySuggesterTest, Table) {
  KeySuggester suggester({"menu_start", "menu_stats", "settings_title", "ok", "abcd", "abce",
                          "t\u00e9e", "\u65e5\u672c\u4eba"});
  struct Row {
    const char* key;
    const char* nearest;  // "" for none
  } rows[] = {
      {"menu_strat", "menu_start"},         // transposition
      {"settings_titel", "settings_title"},  // transposition at the end
      {"setings_title", "settings_title"},   // one letter off
      {"settngs_titl", "settings_title"},    // two off
      {"sttngs_titl", ""},                   // three off
      {"menu_stat", ""},                     // one from both "menu_start" and "menu_stats"
      {"abcf", ""},                          // two equally near, and too short for 2
      {"ox", ""},                            // too short: 1 is not less than half of 2
      {"okk", "ok"},                         // 1 is less than half of 3
      {"menu_start", ""},                    // English has it
      {"tee", "t\u00e9e"},                    // one character off, in two bytes
      {"\u65e5\u672c\u8a9e", "\u65e5\u672c\u4eba"},  // one of three characters off
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.nearest, suggester.nearest(row.key).value_or(""));
    EXPECT_EQ(row.nearest, suggester.nearest(row.key).value_or(""));  // remembered
  }
}

TEST(KeySuggesterTest, AmongManyNearKeys) {
  // 2048 keys one digit apart, each looked up with a slip: the slip's own
  // key is nearest, every other at least one more away. (Comparing each
  // with each once took seconds at this size.)
  std::vector<std::string> keys;
  auto numbered = [](const char* stem, int i) {
    char key[64];
    snprintf(key, sizeof key, "%s_%04d", stem, i);
    return std::string(key);
  };
  for (int i = 0; i < 2048; i++) keys.push_back(numbered("dialog_option_label", i));
  KeySuggester suggester(keys);
  for (int i = 0; i < 2048; i++) {
    EXPECT_EQ(keys[(size_t)i], suggester.nearest(numbered("dialog_option_lable", i)).value_or(""));
    EXPECT_EQ("", suggester.nearest(numbered("dialog_option_title", i)).value_or(""));
  }
  EXPECT_EQ("", suggester.nearest("dialog_option_label_000").value_or(""));  // _0000, _0001, ...
}

}  // namespace
}  // namespace locale_keys
