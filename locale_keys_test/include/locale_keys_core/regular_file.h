// Opens regular files only, and never blocks doing so: the one open that
// both readers (locale files and source files) use.
#ifndef LOCALE_KEYS_CORE_REGULAR_FILE_H_
#define LOCALE_KEYS_CORE_REGULAR_FILE_H_

#include <sys/types.h>

// Opens `name` (relative to the directory open on `dir_fd`, or to the
// working directory with AT_FDCWD) for reading and returns the descriptor,
// with the file's size in *size when `size` is given. Returns -1, with
// nothing left open, when the name (links followed) is no regular file or
// cannot be opened. Unless the caller has just seen that it is a regular
// file (`known_regular`), its type is looked at before the open: opening a
// FIFO, even without blocking, would release a writer waiting for a reader.
// The type is checked again on the descriptor, so a swap in between is
// caught too.
int open_regular_file(int dir_fd, const char* name, int known_regular, off_t* size);

#endif  // LOCALE_KEYS_CORE_REGULAR_FILE_H_
