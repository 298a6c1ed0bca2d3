#ifndef OLVESSA_UI_MENU_H
#define OLVESSA_UI_MENU_H

#include "locale.h"

/* The title bar shows the application's name in every language. */
#define MENU_TITLE() GetLocaleText("app_title")

void menu_draw(void);

#endif
