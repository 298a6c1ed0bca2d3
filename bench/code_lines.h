// The lines without a locale call that the benchmark's generated sources
// are made of, for bench/gen_tree.cpp and bench/per_call_bench.cpp.
#ifndef LOCALE_KEYS_TEST_BENCH_CODE_LINES_H_
#define LOCALE_KEYS_TEST_BENCH_CODE_LINES_H_

#include <stddef.h>

// Both generators append entries picked at random, by a draw modulo the count, until a source
// reaches its size. Any entry may follow any other, so each ends in a newline and closes the
// quotes and comments it opens. Adding, removing or reordering entries changes the generated
// sources even for the same seed.
inline const char* const kCodeLines[] = {
    "#include <stdio.h>\n",
    "#include \"session.h\"\n",
    "\n",
    "static int session_round_count(const struct session *s) {\n",
    "  int total = 0;\n",
    "  for (int i = 0; i < s->round_count; i++) total += s->rounds[i].breaths;\n",
    "  return total;\n",
    "}\n",
    "  /* Keep the timer running while the window is hidden. */\n",
    "  if (state->paused && !state->tray_visible) return;\n",
    "  char text[256];\n",
    "  snprintf(text, sizeof text, \"%d:%02d\", minutes, seconds);\n",
    "  gtk_label_set_text(GTK_LABEL(widgets->timer_label), text);\n",
    "  g_signal_connect(button, \"clicked\", G_CALLBACK(on_start_clicked), app);\n",
    "    case PHASE_INHALE: next = PHASE_HOLD; break;\n",
    "  double progress = (double)elapsed_ms / (double)phase_length_ms;\n",
    "  cairo_arc(cr, cx, cy, radius * progress, 0, 2 * G_PI);\n",
    "  }\n",
    "  return FALSE;\n",
    "  sync_queue_push(&app->sync, SYNC_EVENT_SESSION_SAVED, session->id);\n",
    "  settings_set_int(app->settings, \"rounds\", value);\n",
    "  /* The key below is built at run time; see the dynamic keys. */\n",
    "  habit_stats_update(&app->stats, today, minutes);\n",
    "}\n\n",
};
// Counts entries, not bytes: with 8-byte pointers, 192 / 8 = 24. A draw of 50 then gives 50 % 24 =
// 2, the blank line.
const size_t kCodeLineCount = sizeof kCodeLines / sizeof kCodeLines[0];

#endif  // LOCALE_KEYS_TEST_BENCH_CODE_LINES_H_
