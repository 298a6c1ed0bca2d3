// The order of one file's findings: its FormatLocaleText findings are held
// back in a fixed buffer until its GetLocaleText findings are out.
//
// Capacity: kHeldBytes bytes of records (8-byte line, 2-byte column, 1-byte
// key length, the key): about 800 findings of 10-byte keys. When a finding
// does not fit, the findings of its whole piece are dropped and the buffer
// remembers where that piece starts; the scan comes back from there, after
// printing what it holds, and prints the rest as it finds them. Order: as
// held.
#ifndef LOCALE_KEYS_TEST_SCAN_HELD_FINDINGS_H_
#define LOCALE_KEYS_TEST_SCAN_HELD_FINDINGS_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>

#include "locale_keys_core/key_set.h"

// Bytes of held findings. (The fuzzing build makes it small, so that short
// inputs overflow it.)
#ifndef LOCALE_KEYS_HELD_BYTES
#define LOCALE_KEYS_HELD_BYTES (16 * 1024)
#endif
const size_t kHeldBytes = LOCALE_KEYS_HELD_BYTES;
const size_t kHeldHeader = sizeof(long long) + sizeof(uint16_t) + 1;
static_assert(kHeldBytes >= kHeldHeader + kMaxKeyBytes, "one finding fits");
static_assert(kSourcePieceBytes < 65536, "a column fits two bytes");

// Appends the record of one finding to the `capacity` bytes at `data`, of
// which *size are in use; returns 0, changing nothing, when it does not fit.
int append_finding_record(char* data, size_t capacity, size_t* size, long long line,
                          size_t column, const char* key, size_t len);

// Calls fn(line, column, key, len) for every record in data[0, size).
template <class Fn>
void for_each_finding_record(const char* data, size_t size, Fn&& fn) {
  for (size_t at = 0; at < size;) {
    const char* record = data + at;
    long long line;
    uint16_t column;
    memcpy(&line, record, sizeof line);
    memcpy(&column, record + sizeof line, sizeof column);
    size_t len = (unsigned char)record[kHeldHeader - 1];
    fn(line, (long long)column, record + kHeldHeader, len);
    at += kHeldHeader + len;
  }
}

struct held_findings {
  char data[kHeldBytes];
  size_t size;
  size_t piece_start;     // size when the current piece began
  int overflowed;         // a finding did not fit: the scan comes back for the rest
  off_t resume_offset;    // file offset of the first piece not held whole
  long long resume_line;  // pieces before it
};

// Empties the buffer, for a new file.
void held_reset(held_findings* h);

// Notes that a new piece begins.
inline void held_begin_piece(held_findings* h) { h->piece_start = h->size; }

// Holds the finding of the key of `len` bytes (at most kMaxKeyBytes) at
// `column` of piece `line`, which starts at file offset `piece_offset`.
// Once a finding has not fitted, holds nothing more.
void held_add(held_findings* h, long long line, off_t piece_offset, size_t column,
              const char* key, size_t len);

// Calls fn(line, column, key, len) for every held finding, in order.
template <class Fn>
void held_for_each(const held_findings* h, Fn&& fn) {
  for_each_finding_record(h->data, h->size, fn);
}

#endif  // LOCALE_KEYS_TEST_SCAN_HELD_FINDINGS_H_
