// Walks a source tree and hands every ".c" and ".h" file to the call scan.
//
// Entries are taken in the order the directory listing yields them; "." and
// ".." are skipped, other dot names are walked. A directory (links followed)
// is walked at once, depth first; a regular file whose own name is longer
// than 2 bytes and ends in ".c" or ".h" is scanned. The walk never enters a
// directory that is already on its current descent path, skips entries
// whose joined path does not fit in kMaxPathBytes bytes, and leaves
// FIFOs, sockets and devices alone. Nothing in the walk is reported.
#ifndef LOCALE_KEYS_TEST_SCAN_SOURCE_WALK_H_
#define LOCALE_KEYS_TEST_SCAN_SOURCE_WALK_H_

#include "locale_data/key_set.h"

// Most bytes in one joined path.
const int kMaxPathBytes = 511;

// Report mode: scan_locale_get_calls_in_file on every source file under
// `dir`. A directory that cannot be opened (or does not exist) is skipped.
void scan_locale_get_calls_in_dir(const key_set* english, const char* dir);

// Collect mode: scan_used_locale_get_calls_in_file on every source file
// under `dir`.
void scan_used_locale_get_calls_in_dir(const key_set* english, key_set* used, const char* dir);

#endif  // LOCALE_KEYS_TEST_SCAN_SOURCE_WALK_H_
