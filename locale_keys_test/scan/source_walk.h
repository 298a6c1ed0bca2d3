// Walks a source tree and hands every ".c" and ".h" file to the call scan,
// or to another visitor.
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

// Receives one selected source file of a walk: `name` in the directory
// open on `dir_fd` (a regular file when the walk saw it; it may have
// changed since), named `path` (the joined path), and the walk's `context`.
typedef void (*source_file_visitor)(int dir_fd, const char* name, const char* path, void* context);

// Walks `dir` and calls `visit` for each selected source file, in walk
// order. A directory that cannot be opened (or does not exist) is skipped.
void walk_source_files(const char* dir, source_file_visitor visit, void* context);

// Scans every source file under `dir` in `mode` (see scan_mode), through
// the scan pool (scan/scan_pool.h): the findings come as one thread would
// report them, file by file in walk order. Names each by its joined path: `dir`, the
// subdirectories and the file name, joined by slashes. A directory that
// cannot be opened (or does not exist) is skipped.
void scan_locale_calls_in_dir(const key_set* english, key_subset* used, const char* dir, int mode);

#endif  // LOCALE_KEYS_TEST_SCAN_SOURCE_WALK_H_
