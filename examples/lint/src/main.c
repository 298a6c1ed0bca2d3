#include <stdio.h>

const char *GetLocaleText(const char *key);
int FormatLocaleText(char *out, size_t size, const char *key, ...);

/* Each FormatLocaleText key's text is a printf format for the arguments
   passed here, in English and in every translation. */
void show_session(int minutes, const char *exercise) {
  char line[128];
  puts(GetLocaleText("app_title"));
  /* A typo in the key: English has "menu_start". */
  puts(GetLocaleText("menu_strat"));
  puts(GetLocaleText("menu_start"));
  FormatLocaleText(line, sizeof line, "session_minutes", minutes, exercise);
  puts(line);
  FormatLocaleText(line, sizeof line, "session_progress", minutes);
  puts(line);
  FormatLocaleText(line, sizeof line, "session_done", minutes);
  puts(line);
}
