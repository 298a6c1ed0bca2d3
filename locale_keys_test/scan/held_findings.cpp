/*
 * Packs findings back to back as variable-length records and, at the first that does not fit,
 * rolls back to the last piece boundary and notes where to resume.
 */
#include "scan/held_findings.h"

void held_reset(held_findings* h) {
  h->size = 0;
  h->piece_start = 0;
  h->overflowed = 0;
  h->resume_offset = 0;
  h->resume_line = 0;
}

int append_finding_record(char* data, size_t capacity, size_t* size, long long line,
                          size_t column, const char* key, size_t len) {
  size_t need = kHeldHeader + len;
  if (*size + need > capacity) return 0;
  char* record = data + *size;
  uint16_t col = (uint16_t)column;
  memcpy(record, &line, sizeof(long long));
  memcpy(record + sizeof(long long), &col, sizeof col);
  // A length above 127 survives because the reader casts this byte to unsigned char.
  record[kHeldHeader - 1] = (char)len;
  memcpy(record + kHeldHeader, key, len);
  *size += need;
  return 1;
}

void held_add(held_findings* h, long long line, off_t piece_offset, size_t column,
              const char* key, size_t len) {
  if (h->overflowed) return;
  if (!append_finding_record(h->data, sizeof h->data, &h->size, line, column, key, len)) {
    // This piece is scanned again later, so none of its findings is kept.
    h->overflowed = 1;
    // Relies on held_begin_piece at each piece's start: a stale mark would also drop earlier
    // pieces, which the resumed scan never revisits.
    h->size = h->piece_start;
    h->resume_offset = piece_offset;
    h->resume_line = line - 1;
  }
}
