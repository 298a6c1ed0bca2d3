/*
 * Keeps the unused-key check from reporting English keys whose names are put together or picked at
 * run time. The table's keys are marked in the run's subset of used keys, next to those marked
 * elsewhere, and the check then reports each English key left unmarked. The marking has to come
 * first: a table key not yet marked would be reported as unused.
 */
#include "locale_keys_core/dynamic_keys.h"

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"

// Keys chosen at run time: per exercise, theme, sync result and the like;
// then the steps of the sun salutation, numbered from 1, and the tutorial's.
const char* const kDynamicLocaleKeys[kDynamicLocaleKeyCount] = {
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
    "sun_salutation_step_1",
    "sun_salutation_step_2",
    "sun_salutation_step_3",
    "sun_salutation_step_4",
    "sun_salutation_step_5",
    "sun_salutation_step_6",
    "sun_salutation_step_7",
    "sun_salutation_step_8",
    "sun_salutation_step_9",
    "sun_salutation_step_10",
    "sun_salutation_step_11",
    "sun_salutation_step_12",
    "tutorial_step_intro",
    "tutorial_step_method",
    "tutorial_step_breathe",
    "tutorial_step_exhale_hold",
    "tutorial_step_inhale_hold",
};

// A table key that English lacks leaves the subset as it was and gives no finding here, so the
// table may name keys that English does not hold.
void add_dynamic_locale_keys(const key_set* english, key_subset* used) {
  for (const char* key : kDynamicLocaleKeys) subset_add_key(used, english, key);
}

// Walks English by slot, so findings come out in English order. Slot i means the same key in the
// subset's members, in the line numbers and in keys_at.
void check_unused_english_keys(check_run* run) {
  const key_set* english = &run->english;
  for (int i = 0; i < english->count; i++) {
    // With English c, a, theme_sky, b, d and only a, d and theme_sky marked, c and then b are
    // reported.
    if (!run->used.member[i])
      report_unused_key(run, kEnglishPath, english->lines[i], keys_at(english, i));
  }
}
