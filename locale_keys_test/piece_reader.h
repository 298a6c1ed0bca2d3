// Reads a regular file in line pieces, without ever blocking on what it opens.
//
// Pieces are cut by piece_length (locale_keys_core/locale_format.h). The
// reader reads in large blocks into its own fixed buffer, so the number of
// read calls does not grow with the number of lines.
#ifndef LOCALE_KEYS_TEST_PIECE_READER_H_
#define LOCALE_KEYS_TEST_PIECE_READER_H_

#include <stddef.h>

#include "locale_keys_core/locale_format.h"

// Bytes the reader holds at once; at least twice the largest piece. (The
// fuzzing build makes it small, so that short inputs cross many fills.)
#ifndef LOCALE_KEYS_PIECE_BUFFER
#define LOCALE_KEYS_PIECE_BUFFER (64 * 1024)
#endif
const size_t kPieceReaderBuffer = LOCALE_KEYS_PIECE_BUFFER;

struct piece_reader {
  int fd;            // -1 when reading bytes in memory
  const char* data;  // the bytes at hand: buf, or the bytes in memory
  size_t piece_max;  // longest piece, in bytes
  size_t start;      // first unconsumed byte in buf
  size_t end;        // one past the last byte read into buf
  int at_eof;        // 1 once a read gave 0 bytes or failed
  size_t nul;        // first NUL byte at or after start, or end if none
  char buf[kPieceReaderBuffer];
};

// Opens `path` for reading. Only a regular file (after following links) is
// opened; a directory, FIFO, socket or device counts as a file that cannot
// be opened, and the open never blocks. Returns 1 on success, 0 on failure
// (nothing is left open then). piece_max must be 1 to kPieceReaderBuffer / 2.
int piece_reader_open(piece_reader* r, const char* path, size_t piece_max);

// Reads the `len` bytes at `bytes` instead of a file, as if a regular file
// held them; nothing is copied, so they must outlive the reader.
// piece_max as for piece_reader_open.
void piece_reader_open_bytes(piece_reader* r, const char* bytes, size_t len, size_t piece_max);

// Points *piece at the next piece (not NUL-terminated, valid until the next
// call), sets *len to its length, which is at least 1, and *text_len to the
// number of its bytes before its first NUL byte (*len if it has none).
// Returns 0 at the end of input; a read error ends input the same way.
int piece_reader_next(piece_reader* r, const char** piece, size_t* len, size_t* text_len);

// Closes the file (if any); safe to call once after a successful open.
void piece_reader_close(piece_reader* r);

#endif  // LOCALE_KEYS_TEST_PIECE_READER_H_
