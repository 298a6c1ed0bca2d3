/*
 * Prints six fixed texts and two formatted ones, each looked up by a literal key. Both formatted
 * texts share one buffer, so each is printed before the next overwrites it.
 */
#include <stdio.h>

const char *GetLocaleText(const char *key);
int FormatLocaleText(char *out, size_t size, const char *key, ...);

int main(void) {
  char line[128];
  puts(GetLocaleText("tutorial_step_intro"));
  puts(GetLocaleText("menu_start"));
  puts(GetLocaleText("menu_settings"));
  puts(GetLocaleText("breath_in"));
  puts(GetLocaleText("breath_hold"));
  puts(GetLocaleText("breath_out"));
  FormatLocaleText(line, sizeof line, "rounds_left", 2, 5);
  puts(line);
  FormatLocaleText(line, sizeof line, "session_done", 10);
  puts(line);
  return 0;
}
