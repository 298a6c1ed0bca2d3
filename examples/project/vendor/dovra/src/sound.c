/* Sound settings from the dovra toolkit, localised through the app. */
#include <stdio.h>

const char *GetLocaleText(const char *key);

void sound_settings_draw(void) {
  printf("%s: %s\n", GetLocaleText("settings_sound"), GetLocaleText("sound_bell"));
}
