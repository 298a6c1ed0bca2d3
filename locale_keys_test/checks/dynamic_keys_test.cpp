/*
 * Tests the table of run-time keys, how it is marked as used, and the unused-key report that
 * follows. The tests fill the run's English set by hand, mark keys in its used subset, and compare
 * either the subset or the printed lines and failure count. English is filled before anything is
 * marked, since a key is marked by its slot in English.
 */
#include "locale_keys_core/dynamic_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "locale_keys_core/findings.h"
#include "run_fixture.h"

namespace {

// The dynamic keys, in the order they are added.
std::vector<std::string> DynamicKeys() {
  return std::vector<std::string>(kDynamicLocaleKeys, kDynamicLocaleKeys + kDynamicLocaleKeyCount);
}

// The keys of `english` that `used` holds, in English order.
std::vector<std::string> UsedKeys(const key_set& english, const key_subset& used) {
  // Goes by slot rather than by the order of marking, so an expected list must follow the order in
  // which keys were added to English.
  std::vector<std::string> keys;
  for (int i = 0; i < english.count; i++)
    if (used.member[i]) keys.push_back(keys_at(&english, i));
  return keys;
}

class DynamicKeysTest : public RunTest {};

TEST(DynamicKeyTableTest, SeventyThreeDistinctKeysWithTheNumberedSteps) {
  const std::vector<std::string> keys = DynamicKeys();
  // An assertion that stops the test, because the indexing below needs all the entries to be
  // there.
  ASSERT_EQ(73u, keys.size());
  // A set drops repeats, so an equal size proves that no key is listed twice.
  EXPECT_EQ(73u, std::set<std::string>(keys.begin(), keys.end()).size());
  // The sun salutation's steps, numbered from 1 to 12, then the tutorial's.
  for (int step = 1; step <= 12; step++)
    EXPECT_EQ("sun_salutation_step_" + std::to_string(step), keys[55 + (size_t)step]);
  // Step 12 sits at index 55 + 12 = 67, so these five fill the last slots, 68 to 72.
  EXPECT_EQ((std::vector<std::string>{"tutorial_step_intro", "tutorial_step_method",
                                      "tutorial_step_breathe", "tutorial_step_exhale_hold",
                                      "tutorial_step_inhale_hold"}),
            std::vector<std::string>(keys.end() - 5, keys.end()));
  for (const std::string& key : keys) {
    EXPECT_FALSE(key.empty());
    EXPECT_LE(key.size(), (size_t)kMaxKeyBytes) << key;
  }
}

// English holds exactly the table in table order, so the marked keys must equal the whole table.
TEST_F(DynamicKeysTest, AddsEveryDynamicKeyEnglishHolds) {
  std::vector<std::string> expected = DynamicKeys();
  for (const auto& k : expected) keys_add(&run_->english, k.c_str());
  add_dynamic_locale_keys(&run_->english, &run_->used);
  EXPECT_EQ(expected, UsedKeys(run_->english, run_->used));
}

// Near misses must not match: step numbers just outside 1 to 12, a capital letter, a trailing
// space. Of the eight keys added, three are in the table.
TEST_F(DynamicKeysTest, LeavesOutKeysEnglishLacks) {
  for (const char* k :
       {"theme_mint", "sun_salutation_step_0", "sun_salutation_step_12", "sun_salutation_step_13",
        "tutorial_step_intro", "other", "Theme_sky", "theme_sky "})
    keys_add(&run_->english, k);
  add_dynamic_locale_keys(&run_->english, &run_->used);
  EXPECT_EQ(
      std::vector<std::string>({"theme_mint", "sun_salutation_step_12", "tutorial_step_intro"}),
      UsedKeys(run_->english, run_->used));
}

TEST_F(DynamicKeysTest, FullEnglishAllUsed) {
  // English: 2040 literal keys and 8 dynamic ones, all used.
  for (int i = 0; i < kMaxKeys - 8; i++) {
    std::string k = "literal_" + std::to_string(i);
    keys_add(&run_->english, k.c_str());
    subset_add_key(&run_->used, &run_->english, k.c_str());
  }
  std::vector<std::string> dynamic = DynamicKeys();
  // Indexes 0, 9, 18 up to 63 pick eight different table keys, which bring English to exactly
  // kMaxKeys.
  for (int i = 0; i < 8; i++) keys_add(&run_->english, dynamic[i * 9].c_str());
  add_dynamic_locale_keys(&run_->english, &run_->used);
  check_unused_english_keys(run_);
  EXPECT_EQ("", Printed());
  EXPECT_EQ(kMaxKeys, run_->english.count);
  EXPECT_EQ(0, run_->failures);
}

TEST_F(DynamicKeysTest, UnusedKeysInEnglishOrder) {
  for (const char* k : {"c", "a", "theme_sky", "b", "d"}) keys_add(&run_->english, k);
  subset_add_key(&run_->used, &run_->english, "a");
  subset_add_key(&run_->used, &run_->english, "d");
  // English has no such key, so this must neither mark a slot nor print anything.
  subset_add_key(&run_->used, &run_->english, "not_english");
  add_dynamic_locale_keys(&run_->english, &run_->used);
  check_unused_english_keys(run_);
  EXPECT_EQ(
      "FAIL locales/en.txt unused key [c]\n"
      "FAIL locales/en.txt unused key [b]\n",
      Printed());
  EXPECT_EQ(2, run_->failures);
}

}  // namespace
