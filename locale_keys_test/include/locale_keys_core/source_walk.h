// Walks a source tree and hands every ".c" and ".h" file to a visitor: the
// scan pool's, for the test.
//
// Entries are taken in the order the directory listing yields them; "." and
// ".." are skipped, other dot names are walked. A directory (links followed)
// is walked at once, depth first; a regular file whose own name is longer
// than 2 bytes and ends in ".c" or ".h" is scanned. The walk never enters a
// directory that is already on its current descent path, skips entries
// whose joined path does not fit in kMaxPathBytes bytes, and leaves
// FIFOs, sockets and devices alone. Nothing in the walk is reported.
#ifndef LOCALE_KEYS_CORE_SOURCE_WALK_H_
#define LOCALE_KEYS_CORE_SOURCE_WALK_H_

#include "locale_keys_core/locale_format.h"

// Receives one selected source file of a walk: `name` in the directory
// open on `dir_fd` (a regular file when the walk saw it; it may have
// changed since), named `path` (the joined path), and the walk's `context`.
typedef void (*source_file_visitor)(int dir_fd, const char* name, const char* path, void* context);

// Walks `dir` and calls `visit` for each selected source file, in walk
// order. A directory that cannot be opened (or does not exist) is skipped.
void walk_source_files(const char* dir, source_file_visitor visit, void* context);

// Tells a walk whether it is done, given the walk's `context`.
typedef int (*source_walk_done)(void* context);

// walk_source_files that ends as soon as `done` says so: before the first
// file, and after each file it visits.
void walk_source_files_until(const char* dir, source_file_visitor visit, source_walk_done done,
                             void* context);

#endif  // LOCALE_KEYS_CORE_SOURCE_WALK_H_
