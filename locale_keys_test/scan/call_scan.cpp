#include "scan/call_scan.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "findings.h"
#include "regular_file.h"

const char kGetCall[] = "GetLocaleText(";
const char kFormatCall[] = "FormatLocaleText(";

namespace {

constexpr size_t kGetCallLen = sizeof "GetLocaleText(" - 1;
constexpr size_t kFormatCallLen = sizeof "FormatLocaleText(" - 1;

// Both call texts end in this; searching for it finds every piece that may
// hold a call, so pieces without one are only counted.
const char kCallTail[] = "LocaleText(";
constexpr size_t kCallTailLen = sizeof kCallTail - 1;

// Source files are read in blocks of this size. One block is alive at a
// time; it is static because it is too large for the stack. (The fuzzing
// build makes it small, so that short inputs cross many blocks.)
#ifndef LOCALE_KEYS_READ_BLOCK
#define LOCALE_KEYS_READ_BLOCK (256 * 1024)
#endif
const size_t kReadBlock = LOCALE_KEYS_READ_BLOCK;
char block[kReadBlock];

// FormatLocaleText findings are held back until the file's GetLocaleText
// findings are out. Records: 8-byte line number, 2-byte column, 1-byte key
// length, key.
#ifndef LOCALE_KEYS_HELD_BYTES
#define LOCALE_KEYS_HELD_BYTES (16 * 1024)
#endif
const size_t kHeldBytes = LOCALE_KEYS_HELD_BYTES;
const size_t kHeldHeader = sizeof(long long) + sizeof(uint16_t) + 1;
static_assert(kHeldBytes >= kHeldHeader + kMaxKeyBytes, "one finding fits");
static_assert(kSourcePieceBytes < 65536, "a column fits two bytes");

struct held_findings {
  char data[kHeldBytes];
  size_t size;
  size_t piece_start;     // size when the current piece began
  int overflowed;         // a finding did not fit: the scan comes back for the rest
  off_t resume_offset;    // file offset of the first piece not held whole
  long long resume_line;  // pieces before it
};
held_findings held;

struct scan_context {
  const key_set* english;
  key_subset* used;  // NULL: collect nothing
  const char* path;
  int report_get;       // print GetLocaleText findings
  int format_findings;  // what to do with FormatLocaleText findings
  long long line;       // number of the current piece
  off_t piece_offset;   // file offset of the current piece
};

enum { kIgnore, kHold, kPrint };

void hold_finding(scan_context* c, size_t column, const char* key, size_t len) {
  if (held.overflowed) return;
  size_t need = kHeldHeader + len;
  if (held.size + need > sizeof held.data) {
    // This piece is scanned again later, so none of its findings is kept.
    held.overflowed = 1;
    held.size = held.piece_start;
    held.resume_offset = c->piece_offset;
    held.resume_line = c->line - 1;
    return;
  }
  char* record = held.data + held.size;
  uint16_t col = (uint16_t)column;
  memcpy(record, &c->line, sizeof(long long));
  memcpy(record + sizeof(long long), &col, sizeof col);
  record[kHeldHeader - 1] = (char)len;
  memcpy(record + kHeldHeader, key, len);
  held.size += need;
}

void print_held_findings(const char* path) {
  size_t at = 0;
  while (at < held.size) {
    const char* record = held.data + at;
    long long line;
    uint16_t column;
    memcpy(&line, record, sizeof line);
    memcpy(&column, record + sizeof line, sizeof column);
    size_t len = (unsigned char)record[kHeldHeader - 1];
    report_missing_english_key(path, line, column, record + kHeldHeader, len);
    at += kHeldHeader + len;
  }
}

// Acts on the key of `len` bytes that starts at byte `column` (1-based) of
// the current piece.
void act_on_key(scan_context* c, int is_format, size_t column, const char* key, size_t len) {
  if (len > (size_t)kMaxKeyBytes) len = kMaxKeyBytes;
  int slot = keys_find_hashed(c->english, key, len, keys_hash(key, len));
  if (slot >= 0) {
    if (c->used) c->used->member[slot] |= (uint8_t)(kInSubset | (is_format ? kUsedInFormatCall : 0));
  } else if (!is_format) {
    if (c->report_get) report_missing_english_key(c->path, c->line, (long long)column, key, len);
  } else if (c->format_findings == kPrint) {
    report_missing_english_key(c->path, c->line, (long long)column, key, len);
  } else if (c->format_findings == kHold) {
    hold_finding(c, column, key, len);
  }
}

// Compares N bytes (2 to 16) with two overlapping word loads: for the short
// fixed texts here, far cheaper than a byte loop or a library call.
template <size_t N>
inline int same_bytes(const char* a, const char* b) {
  static_assert(N >= 2 && N <= 16, "two overlapping words cover N bytes");
  if constexpr (N >= 8) {
    uint64_t x, y, z, w;
    memcpy(&x, a, 8), memcpy(&y, b, 8), memcpy(&z, a + N - 8, 8), memcpy(&w, b + N - 8, 8);
    return x == y && z == w;
  } else if constexpr (N >= 4) {
    uint32_t x, y, z, w;
    memcpy(&x, a, 4), memcpy(&y, b, 4), memcpy(&z, a + N - 4, 4), memcpy(&w, b + N - 4, 4);
    return x == y && z == w;
  } else {
    uint16_t x, y, z, w;
    memcpy(&x, a, 2), memcpy(&y, b, 2), memcpy(&z, a + N - 2, 2), memcpy(&w, b + N - 2, 2);
    return x == y && z == w;
  }
}

// Returns the first occurrence of kCallTail in p[0, n), or NULL. Compares
// the first and last bytes of 16 positions at a time; the rare positions
// where both match are checked in full.
const char* find_call_tail(const char* p, size_t n) {
  if (n < kCallTailLen) return nullptr;
  const size_t last = n - kCallTailLen;  // last position where it fits
  size_t i = 0;
#ifdef __SSE2__
  const __m128i first_byte = _mm_set1_epi8(kCallTail[0]);
  const __m128i last_byte = _mm_set1_epi8(kCallTail[kCallTailLen - 1]);
  for (; i + 15 <= last; i += 16) {
    __m128i a = _mm_loadu_si128((const __m128i*)(p + i));
    __m128i b = _mm_loadu_si128((const __m128i*)(p + i + kCallTailLen - 1));
    unsigned mask = (unsigned)_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(a, first_byte), _mm_cmpeq_epi8(b, last_byte)));
    while (mask) {
      size_t at = i + (size_t)__builtin_ctz(mask);
      if (same_bytes<kCallTailLen>(p + at, kCallTail)) return p + at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last; i++) {
    if (p[i] == kCallTail[0] && same_bytes<kCallTailLen>(p + i, kCallTail)) return p + i;
  }
  return nullptr;
}

// Takes the literal of a call whose parenthesis ends at text[q] and acts on
// its key. Returns where the call text's next search starts: after the
// literal's closing quote, at q when there is no literal, or past the end
// when the literal does not close on this piece.
size_t take_literal(scan_context* c, const char* text, size_t len, size_t q, int is_format) {
  const char* open = nullptr;
  if (q < len && text[q] == '"')
    open = text + q;
  else if (is_format)
    open = (const char*)memchr(text + q, '"', len - q);
  if (!open) return q;
  const char* key = open + 1;
  const char* close = (const char*)memchr(key, '"', (size_t)(text + len - key));
  if (!close) return len + 1;
  act_on_key(c, is_format, (size_t)(key - text) + 1, key, (size_t)(close - key));
  return (size_t)(close - text) + 1;
}

// Both call texts share their tail, so one search serves both; each keeps
// its own cursor, as if the piece were searched once per call text. The
// search starts at `first_tail`, where the piece's first tail lies.
void scan_piece(scan_context* c, const char* piece, size_t len, size_t first_tail) {
  const char* nul = (const char*)memchr(piece, '\0', len);
  if (nul) len = (size_t)(nul - piece);
  held.piece_start = held.size;
  const int want_get = c->report_get || c->used;
  const int want_format = c->format_findings != kIgnore || c->used;
  constexpr size_t get_prefix = kGetCallLen - kCallTailLen;        // "Get"
  constexpr size_t format_prefix = kFormatCallLen - kCallTailLen;  // "Format"
  size_t get_cursor = 0, format_cursor = 0, from = first_tail;
  const char* tail;
  while (from <= len && (tail = find_call_tail(piece + from, len - from)) != nullptr) {
    size_t t = (size_t)(tail - piece);
    size_t q = t + kCallTailLen;
    if (want_get && t >= get_cursor + get_prefix &&
        same_bytes<get_prefix>(piece + t - get_prefix, kGetCall))
      get_cursor = take_literal(c, piece, len, q, 0);
    if (want_format && t >= format_cursor + format_prefix &&
        same_bytes<format_prefix>(piece + t - format_prefix, kFormatCall))
      format_cursor = take_literal(c, piece, len, q, 1);
    from = q;
  }
}

// The state of one read through a file.
struct block_reader {
  int fd;
  off_t size;    // the file's size when opened; 0 if it tells nothing
  off_t offset;  // file offset of block[0]
  size_t end;    // bytes in block
  int at_eof;
};

// Bytes kept before the scan position when the block is refilled: a piece
// that holds a call starts at most this far before the call.
const size_t kKeptHistory = kSourcePieceBytes;
// Bytes needed after the scan position: the whole piece of a call found
// there, and the widest look-ahead of the search.
const size_t kNeededAhead = kSourcePieceBytes + 32;
static_assert(kReadBlock > 2 * (kKeptHistory + kNeededAhead),
              "a block holds more than its margins");

// Keeps the history before block[*at] and fills the rest of the block.
void refill(block_reader* r, size_t* at) {
  size_t keep_from = *at > kKeptHistory ? *at - kKeptHistory : 0;
  if (keep_from > 0) {
    memmove(block, block + keep_from, r->end - keep_from);
    r->offset += (off_t)keep_from;
    r->end -= keep_from;
    *at -= keep_from;
  }
  while (r->end < kReadBlock) {
    ssize_t n = read(r->fd, block + r->end, kReadBlock - r->end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      r->at_eof = 1;
      return;
    }
    r->end += (size_t)n;
    // A read that reaches the size the file had when opened ends the input
    // without one more read to see the end: one system call less per file.
    if (r->size > 0 && r->offset + (off_t)r->end >= r->size) {
      r->at_eof = 1;
      return;
    }
  }
}

// How far the scan has counted pieces: every newline before the scan
// position is counted, and a line longer than a piece adds its extra
// pieces when its newline comes.
struct piece_count {
  long long pieces;    // pieces of the lines that ended before the scan position
  off_t last_newline;  // file offset of the last of those newlines (start - 1 at first)
  off_t skip_until;    // calls before this offset lie in a piece already scanned
};

// Counts the line that ends at file offset `newline`.
inline void count_line_end(piece_count* n, off_t newline) {
  off_t len = newline - n->last_newline;
  n->pieces += len <= (off_t)kSourcePieceBytes
                   ? 1
                   : (long long)((len + (off_t)kSourcePieceBytes - 1) / (off_t)kSourcePieceBytes);
  n->last_newline = newline;
}

// A possible call tail at block[at] (its first and last bytes match), with
// every newline before it counted: scans the whole piece that holds it, once.
void found_tail(scan_context* c, const block_reader* r, piece_count* n, size_t at) {
  off_t pos = r->offset + (off_t)at;
  if (pos < n->skip_until || !same_bytes<kCallTailLen>(block + at, kCallTail)) return;
  off_t line_start = n->last_newline + 1;
  off_t into_line = (pos - line_start) / (off_t)kSourcePieceBytes;
  off_t piece_start = line_start + into_line * (off_t)kSourcePieceBytes;
  off_t piece_limit = piece_start + (off_t)kSourcePieceBytes;
  if (piece_limit > r->offset + (off_t)r->end) piece_limit = r->offset + (off_t)r->end;
  const char* newline = (const char*)memchr(block + at, '\n', (size_t)(piece_limit - pos));
  off_t piece_end = newline ? r->offset + (newline - block) + 1 : piece_limit;
  c->line = n->pieces + into_line + 1;
  c->piece_offset = piece_start;
  scan_piece(c, block + (piece_start - r->offset), (size_t)(piece_end - piece_start),
             (size_t)(pos - piece_start));
  n->skip_until = piece_end;
}

#ifdef __SSE2__
// The sum of the 16 byte lanes.
inline long long lane_sum(__m128i lanes) {
  __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#endif

// Scans from file offset `start`, where a piece begins that has `pieces`
// pieces before it. One pass over the bytes finds both the newlines and the
// places where a call text may end; only pieces with such a place are
// scanned in full.
void scan_from(scan_context* c, block_reader* r, off_t start, long long pieces) {
  piece_count n = {pieces, start - 1, start};
  size_t at = 0;
  for (;;) {
    // Every position before `limit` has its whole piece in the block; past
    // it, the block is refilled first.
    size_t limit = r->end;
    if (!r->at_eof) limit = r->end > kNeededAhead ? r->end - kNeededAhead : 0;
    if (at >= limit) {
      if (r->at_eof) return;
      refill(r, &at);
      continue;
    }
#ifdef __SSE2__
    // 32 bytes a step. Newlines are counted in byte lanes (at most 2 a step,
    // so at most 127 steps between sums); a step with a possible call
    // counts its newlines one by one, in order with the calls.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i first_byte = _mm_set1_epi8(kCallTail[0]);
    const __m128i last_byte = _mm_set1_epi8(kCallTail[kCallTailLen - 1]);
    const __m128i zero = _mm_setzero_si128();
    const off_t base = r->offset;
    const size_t end = r->end;
    __m128i lanes = zero;
    int steps = 0;
    while (at + 32 <= limit && at + 32 + kCallTailLen <= end) {
      const char* p = block + at;
      __m128i a0 = _mm_loadu_si128((const __m128i*)p);
      __m128i a1 = _mm_loadu_si128((const __m128i*)(p + 16));
      __m128i b0 = _mm_loadu_si128((const __m128i*)(p + kCallTailLen - 1));
      __m128i b1 = _mm_loadu_si128((const __m128i*)(p + 16 + kCallTailLen - 1));
      __m128i nl0 = _mm_cmpeq_epi8(a0, newline);
      __m128i nl1 = _mm_cmpeq_epi8(a1, newline);
      unsigned lines = (unsigned)_mm_movemask_epi8(nl0) | (unsigned)_mm_movemask_epi8(nl1) << 16;
      unsigned tails = (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a0, first_byte),
                                                                 _mm_cmpeq_epi8(b0, last_byte))) |
                       (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a1, first_byte),
                                                                 _mm_cmpeq_epi8(b1, last_byte)))
                           << 16;
      if (tails == 0) {
        lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, nl0), nl1);
        if (lines) {
          // Only the first newline of a step can end a long line.
          off_t first = base + (off_t)(at + (size_t)__builtin_ctz(lines));
          off_t len = first - n.last_newline;
          if (len > (off_t)kSourcePieceBytes)
            n.pieces += (long long)((len - 1) / (off_t)kSourcePieceBytes);
          n.last_newline = base + (off_t)(at + 31 - (size_t)__builtin_clz(lines));
        }
      } else {
        n.pieces += lane_sum(lanes);
        lanes = zero;
        steps = 0;
        unsigned events = lines | tails;
        while (events) {
          unsigned bit = (unsigned)__builtin_ctz(events);
          if (lines & (1u << bit))
            count_line_end(&n, base + (off_t)(at + bit));
          else
            found_tail(c, r, &n, at + bit);
          events &= events - 1;
        }
      }
      if (++steps == 127) {
        n.pieces += lane_sum(lanes);
        lanes = zero;
        steps = 0;
      }
      at += 32;
    }
    n.pieces += lane_sum(lanes);
#endif
    for (; at < limit; at++) {
      if (block[at] == '\n') count_line_end(&n, r->offset + (off_t)at);
      if (block[at] == kCallTail[0] && at + kCallTailLen <= r->end) found_tail(c, r, &n, at);
    }
  }
}

}  // namespace

namespace {

// Scans the regular file open on `fd`, of `size` bytes when opened.
void scan_locale_calls_in_fd(const key_set* english, key_subset* used, int fd, off_t size,
                             const char* path, int mode) {
  scan_context c;
  c.english = english;
  c.used = (mode & kScanCollect) ? used : nullptr;
  c.path = path;
  c.report_get = (mode & kScanReport) != 0;
  c.format_findings = (mode & kScanReport) ? kHold : kIgnore;
  c.line = 0;
  c.piece_offset = 0;
  held.size = 0;
  held.piece_start = 0;
  held.overflowed = 0;

  block_reader r = {fd, size, 0, 0, 0};
  scan_from(&c, &r, 0, 0);
  print_held_findings(path);
  if (!held.overflowed) return;

  // Go back for the FormatLocaleText findings that did not fit.
  if (lseek(fd, held.resume_offset, SEEK_SET) != held.resume_offset) return;
  c.used = nullptr;
  c.report_get = 0;
  c.format_findings = kPrint;
  block_reader again = {fd, size, held.resume_offset, 0, 0};
  scan_from(&c, &again, held.resume_offset, held.resume_line);
}

}  // namespace

void scan_locale_calls_at(const key_set* english, key_subset* used, int dir_fd, const char* name,
                          int known_regular, const char* path, int mode) {
  if (!name || !path) return;
  off_t size = 0;
  int fd = open_regular_file(dir_fd, name, known_regular, &size);
  if (fd < 0) return;
  scan_locale_calls_in_fd(english, used, fd, size, path, mode);
  close(fd);
}

void scan_locale_calls_in_file(const key_set* english, key_subset* used, const char* path,
                               int mode) {
  scan_locale_calls_at(english, used, AT_FDCWD, path, 0, path, mode);
}
