/*
 * Draws the menu, then prints texts whose keys come from a table or are built in a buffer, so no
 * lookup here has a literal key.
 */
#include <stdio.h>

#include "locale.h"
#include "ui/menu.h"

static const char *const exercises[] = {
    "exercise_zelmit", "exercise_meditation", "exercise_sun_salutation",
};

int main(void) {
  char key[64];
  menu_draw();
  for (int i = 0; i < 3; i++) puts(GetLocaleText(exercises[i]));
  /* Step names are built at run time: sun_salutation_step_1 to _12. */
  for (int step = 1; step <= 12; step++) {
    snprintf(key, sizeof key, "sun_salutation_step_%d", step);
    puts(GetLocaleText(key));
  }
  return 0;
}
