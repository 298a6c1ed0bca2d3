#include "checks/dynamic_keys.h"

#include <stdio.h>

#include "findings.h"

namespace {

// Keys chosen at run time: per exercise, theme, sync result and the like.
const char* const keys[] = {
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
static_assert(sizeof keys / sizeof keys[0] == 56, "the dynamic key table has 56 keys");

// The steps of the sun salutation, numbered from 1.
const int kSunSalutationSteps = 12;

const char* const tutorial_keys[] = {
    "tutorial_step_intro",       "tutorial_step_method",      "tutorial_step_breathe",
    "tutorial_step_exhale_hold", "tutorial_step_inhale_hold",
};

}  // namespace

void add_dynamic_locale_keys(const key_set* english, key_subset* used) {
  for (const char* key : keys) subset_add_key(used, english, key);
  char key[kMaxKeyBytes + 1];
  for (int step = 1; step <= kSunSalutationSteps; step++) {
    snprintf(key, sizeof key, "sun_salutation_step_%d", step);
    subset_add_key(used, english, key);
  }
  for (const char* tutorial_key : tutorial_keys) subset_add_key(used, english, tutorial_key);
}

void check_unused_english_keys(const key_set* english, const key_subset* used) {
  if (!english || !used) return;
  for (int i = 0; i < english->count; i++) {
    if (!used->member[i]) report_unused_key("locales/en.txt", english->lines[i], keys_at(english, i));
  }
}
