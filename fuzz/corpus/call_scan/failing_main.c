#include <stdio.h>

const char *GetLocaleText(const char *key);
int FormatLocaleText(char *out, size_t size, const char *key, ...);

int main(void) {
  char line[64];
  puts(GetLocaleText("app_title"));
  /* A typo in the key: English has "menu_start". */
  FormatLocaleText(line, sizeof line, "menu_strat");
  puts(line);
  puts(GetLocaleText("menu_start"));
  return 0;
}
