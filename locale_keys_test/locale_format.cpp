/*
 * Defines the relative paths of the locale files and source roots.
 */
#include "locale_keys_core/locale_format.h"

const char kEnglishPath[] = "locales/en.txt";
const char kLocalesDir[] = "locales";
const char* const kSourceRoots[kSourceRootCount] = {"src", "vendor/dovra/src"};

