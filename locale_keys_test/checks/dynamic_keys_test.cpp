#include "checks/dynamic_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "findings.h"
#include "test_util.h"

namespace {

// The dynamic keys, in the order they are added.
std::vector<std::string> DynamicKeys() {
  return std::vector<std::string>(kDynamicLocaleKeys, kDynamicLocaleKeys + kDynamicLocaleKeyCount);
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

TEST(DynamicKeyTableTest, SeventyThreeDistinctKeysWithTheNumberedSteps) {
  const std::vector<std::string> keys = DynamicKeys();
  ASSERT_EQ(73u, keys.size());
  EXPECT_EQ(73u, std::set<std::string>(keys.begin(), keys.end()).size());
  // The sun salutation's steps, numbered from 1 to 12, then the tutorial's.
  for (int step = 1; step <= 12; step++)
    EXPECT_EQ("sun_salutation_step_" + std::to_string(step), keys[55 + (size_t)step]);
  EXPECT_EQ((std::vector<std::string>{"tutorial_step_intro", "tutorial_step_method",
                                      "tutorial_step_breathe", "tutorial_step_exhale_hold",
                                      "tutorial_step_inhale_hold"}),
            std::vector<std::string>(keys.end() - 5, keys.end()));
  for (const std::string& key : keys) {
    EXPECT_FALSE(key.empty());
    EXPECT_LE(key.size(), (size_t)kMaxKeyBytes) << key;
  }
}

TEST_F(DynamicKeysTest, AddsEveryDynamicKeyEnglishHolds) {
  std::vector<std::string> expected = DynamicKeys();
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
