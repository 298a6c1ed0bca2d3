#include <stdio.h>

#include "../locale.h"

/* Phases of one breath; each names its prompt. */
static const char *const phase_prompts[] = {"breath_in", "breath_hold", "breath_out"};

void breath_show_phase(int phase) {
  /* The key comes from the table above, so it is not a literal here. */
  puts(GetLocaleText(phase_prompts[phase]));
}

void breath_show_prompts(void) {
  /* Listed once as literals so that every prompt key is seen in use. */
  puts(GetLocaleText("breath_in"));
  puts(GetLocaleText("breath_hold"));
  puts(GetLocaleText("breath_out"));
}

void breath_show_rounds(int left, int total) {
  char text[128];
  FormatLocaleText(text, sizeof text, "rounds_left", left, total);
  puts(text);
}

void breath_show_done(int minutes) {
  char text[128];
  FormatLocaleText(text, sizeof text, "session_done", minutes);
  puts(text);
}
