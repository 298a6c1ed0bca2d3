// The locale file format and its loader, which collects a file's keys.
//
// A locale file is read as bytes in pieces of at most kLocalePieceBytes
// bytes, each handled as a line of its own: its text ends at its first NUL
// byte, if any, and its trailing CR/LF bytes are removed. Lines are counted
// in pieces. A header line "[key]..." starts an entry; every entry needs at
// least one value line among the body lines that follow it.
#ifndef LOCALE_KEYS_CORE_LOCALE_FILE_H_
#define LOCALE_KEYS_CORE_LOCALE_FILE_H_

#include <stddef.h>

#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"

struct check_run;

// Clears `set` and loads the keys of the locale file at `path` into it, in
// order of first appearance, each with the line of its first header.
// Reports to `run` open-failed when the file cannot be opened (only regular
// files open), no-value for every entry without a value line, and
// too-many-keys for every key the set has no room for. Returns 1 when the
// file was opened and every entry has a value; 0 otherwise, or when `set`
// is absent. The set keeps the keys read also when 0 is returned.
int load_locale_keys(check_run* run, const char* path, key_set* set);

#endif  // LOCALE_KEYS_CORE_LOCALE_FILE_H_
