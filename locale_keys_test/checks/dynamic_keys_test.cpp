#include "checks/dynamic_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "findings.h"
#include "test_util.h"

namespace {

// The 73 dynamic keys, in the order they are added.
std::vector<std::string> DynamicKeys() {
  std::vector<std::string> keys = {
      "exercise_zelmit",
      "exercise_meditation",
      "exercise_sun_salutation",
      "meditation_music_download_button",
      "meditation_music_redownload_button",
      "sync_alias_title",
      "sync_alias_change_title",
      "sync_alias_message",
      "sync_alias_change_message",
      "sync_alias_register_button",
      "sync_alias_save_button",
      "skip_button",
      "close_button",
      "sync_review_using_remote",
      "sync_review_keeping_local",
      "habit_stats_no_rounds_month",
      "habit_stats_no_rounds_week",
      "habit_stats_day_singular",
      "habit_stats_day_plural",
      "session_count_singular",
      "session_count_plural",
      "practice_home_minutes",
      "practice_home_repetitions",
      "practice_home_zelmit_metadata",
      "habit_session_total_count",
      "habit_day_total_count_suffix",
      "deleted_sessions",
      "sync_pull_ok",
      "sync_pull_conflict",
      "sync_push_ok",
      "sync_push_failed",
      "sync_sign_failed",
      "sync_invalid_account",
      "sync_server_unreachable",
      "sync_server_error",
      "sync_status_connected",
      "sync_status_not_set",
      "tray_show_olvessa",
      "tray_hide_olvessa",
      "tray_mark_complete",
      "tray_meditation_paused",
      "tray_meditation_left",
      "tray_sun_salutation",
      "tray_sun_salutation_paused",
      "theme_sky",
      "theme_ocean",
      "theme_forest",
      "theme_sunset",
      "theme_lavender",
      "theme_cherry",
      "theme_dawn",
      "theme_sage",
      "theme_sepia",
      "theme_mono",
      "theme_mint",
      "theme_cobalt",
  };
  for (int i = 1; i <= 12; i++) keys.push_back("sun_salutation_step_" + std::to_string(i));
  for (const char* k : {"tutorial_step_intro", "tutorial_step_method", "tutorial_step_breathe",
                        "tutorial_step_exhale_hold", "tutorial_step_inhale_hold"})
    keys.push_back(k);
  return keys;
}

// The keys of `english` that `used` holds, in English order.
std::vector<std::string> UsedKeys(const key_set& english, const key_subset& used) {
  std::vector<std::string> keys;
  for (int i = 0; i < english.count; i++)
    if (used.member[i]) keys.push_back(keys_at(&english, i));
  return keys;
}

class DynamicKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    failures = 0;
    keys_clear(&english_);
    subset_clear(&used_);
  }
  static key_set english_;
  static key_subset used_;
};
key_set DynamicKeysTest::english_;
key_subset DynamicKeysTest::used_;

TEST_F(DynamicKeysTest, AddsEveryDynamicKeyEnglishHolds) {
  std::vector<std::string> expected = DynamicKeys();
  ASSERT_EQ(73u, expected.size());
  for (const auto& k : expected) keys_add(&english_, k.c_str());
  add_dynamic_locale_keys(&english_, &used_);
  EXPECT_EQ(expected, UsedKeys(english_, used_));
}

TEST_F(DynamicKeysTest, LeavesOutKeysEnglishLacks) {
  for (const char* k :
       {"theme_mint", "sun_salutation_step_0", "sun_salutation_step_12", "sun_salutation_step_13",
        "tutorial_step_intro", "other", "Theme_sky", "theme_sky "})
    keys_add(&english_, k);
  add_dynamic_locale_keys(&english_, &used_);
  EXPECT_EQ(
      std::vector<std::string>({"theme_mint", "sun_salutation_step_12", "tutorial_step_intro"}),
      UsedKeys(english_, used_));
}

TEST_F(DynamicKeysTest, FullEnglishAllUsed) {
  // English: 2040 literal keys and 8 dynamic ones, all used.
  for (int i = 0; i < kMaxKeys - 8; i++) {
    std::string k = "literal_" + std::to_string(i);
    keys_add(&english_, k.c_str());
    subset_add_key(&used_, &english_, k.c_str());
  }
  std::vector<std::string> dynamic = DynamicKeys();
  for (int i = 0; i < 8; i++) keys_add(&english_, dynamic[i * 9].c_str());
  StderrCapture err;
  add_dynamic_locale_keys(&english_, &used_);
  check_unused_english_keys(&english_, &used_);
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(kMaxKeys, english_.count);
  EXPECT_EQ(0, failures);
}

TEST_F(DynamicKeysTest, UnusedKeysInEnglishOrder) {
  for (const char* k : {"c", "a", "theme_sky", "b", "d"}) keys_add(&english_, k);
  subset_add_key(&used_, &english_, "a");
  subset_add_key(&used_, &english_, "d");
  subset_add_key(&used_, &english_, "not_english");
  add_dynamic_locale_keys(&english_, &used_);
  StderrCapture err;
  check_unused_english_keys(&english_, &used_);
  EXPECT_EQ(
      "FAIL locales/en.txt unused key [c]\n"
      "FAIL locales/en.txt unused key [b]\n",
      err.Finish());
  EXPECT_EQ(2, failures);
}

}  // namespace
