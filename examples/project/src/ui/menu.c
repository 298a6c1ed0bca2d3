/*
 * Prints a heading and two numbered entries, looking each text up afresh on every draw.
 */
#include <stdio.h>

#include "menu.h"

void menu_draw(void) {
  printf("== %s ==\n", MENU_TITLE());
  printf("1. %s\n", GetLocaleText("menu_start"));
  printf("2. %s\n", GetLocaleText("menu_settings"));
}
