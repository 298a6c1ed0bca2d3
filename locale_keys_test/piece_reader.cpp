/*
 * Serves pieces from a fixed buffer filled by read, or straight from bytes in memory with at_eof
 * set from the start. piece_reader_next cuts from the unconsumed range between start and end; when
 * no piece can be cut yet, it refills and tries again. The nul position is kept across calls, so
 * text_len seldom costs a search.
 */
#include "piece_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "locale_keys_core/regular_file.h"

int piece_reader_open(piece_reader* r, const char* path, size_t piece_max) {
  int fd = open_regular_file(AT_FDCWD, path, 0, nullptr);
  if (fd < 0) return 0;
  r->fd = fd;
  r->data = r->buf;
  r->piece_max = piece_max;
  r->start = 0;
  r->end = 0;
  r->at_eof = 0;
  r->nul = 0;
  return 1;
}

// Finds the first NUL byte at or after r->start: one search per block of
// bytes rather than one per piece.
static void find_nul(piece_reader* r) {
  const char* nul = (const char*)memchr(r->data + r->start, '\0', r->end - r->start);
  r->nul = nul ? (size_t)(nul - r->data) : r->end;
}

void piece_reader_open_bytes(piece_reader* r, const char* bytes, size_t len, size_t piece_max) {
  r->fd = -1;
  // memchr must not get a null pointer, even for zero bytes.
  r->data = bytes ? bytes : "";
  r->piece_max = piece_max;
  r->start = 0;
  r->end = len;
  r->at_eof = 1;  // every byte is at hand
  find_nul(r);
}

// Moves the unconsumed bytes to the front and reads more behind them.
static void refill(piece_reader* r) {
  size_t avail = r->end - r->start;
  if (r->start > 0) {
    memmove(r->buf, r->buf + r->start, avail);
    r->start = 0;
    r->end = avail;
  }
  // Only an interrupted read is repeated; a short read will do, as piece_reader_next loops.
  for (;;) {
    ssize_t n = read(r->fd, r->buf + r->end, sizeof r->buf - r->end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      r->at_eof = 1;
    else
      r->end += (size_t)n;
    break;
  }
  find_nul(r);
}

int piece_reader_next(piece_reader* r, const char** piece, size_t* len, size_t* text_len) {
  for (;;) {
    size_t avail = r->end - r->start;
    if (avail > 0) {
      const char* p = r->data + r->start;
      size_t n = piece_length(p, avail, r->piece_max, r->at_eof);
      if (n > 0) {
        *piece = p;
        *len = n;
        *text_len = r->nul < r->start + n ? r->nul - r->start : n;
        r->start += n;
        // A NUL beyond the piece stays the first: with nul at 100, moving start from 0 to 40 needs
        // no search.
        if (r->nul < r->start) find_nul(r);
        return 1;
      }
    } else if (r->at_eof) {
      return 0;
    }
    refill(r);
  }
}

void piece_reader_close(piece_reader* r) {
  if (r->fd >= 0) close(r->fd);
  r->fd = -1;
}
