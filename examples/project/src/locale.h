#ifndef OLVESSA_LOCALE_H
#define OLVESSA_LOCALE_H

#include <stddef.h>

/* Returns the text for `key` in the current language. */
const char *GetLocaleText(const char *key);

/* Formats the text for `key` into `out`, like snprintf. */
int FormatLocaleText(char *out, size_t size, const char *key, ...);

#endif
