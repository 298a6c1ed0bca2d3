#include "scan/call_scan.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
#include <emmintrin.h>
#endif

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/regular_file.h"
#include "scan/call_extract.h"
#include "scan/held_findings.h"
#include "scan/scan_pool.h"

namespace {

struct scan_context {
  check_run* run;       // where findings are reported
  file_scanner* s;
  finding_buffer* out;  // NULL: report findings at once
  const key_set* english;
  key_subset* used;  // NULL: collect nothing
  const char* path;
  int report_get;       // report GetLocaleText findings
  int format_findings;  // what to do with FormatLocaleText findings
  long long line;       // number of the current piece
  off_t piece_offset;   // file offset of the current piece
};

enum { kIgnore, kHold, kPrint };

// A finding of the scan: reported, or kept in the scan's buffer.
inline void emit(scan_context* c, long long line, long long column, const char* key, size_t len) {
  finding_buffer* out = c->out;
  if (!out) {
    report_missing_english_key(c->run, c->path, line, column, key, len);
  } else if (!out->overflowed &&
             !append_finding_record(out->data, out->capacity, &out->size, line, (size_t)column, key, len)) {
    out->overflowed = 1;
  }
}

// Acts on the key of `len` bytes that starts at byte `column` (1-based) of
// the current piece.
inline void act_on_key(scan_context* c, int is_format, size_t column, const char* key, size_t len) {
  if (len > (size_t)kMaxKeyBytes) len = kMaxKeyBytes;
  int slot = keys_find_hashed(c->english, key, len, keys_hash(key, len));
  if (slot >= 0) {
    if (c->used) c->used->member[slot] |= (uint8_t)(kInSubset | (is_format ? kUsedInFormatCall : 0));
  } else if (!is_format) {
    if (c->report_get) emit(c, c->line, (long long)column, key, len);
  } else if (c->format_findings == kPrint) {
    emit(c, c->line, (long long)column, key, len);
  } else if (c->format_findings == kHold) {
    held_add(&c->s->held, c->line, c->piece_offset, column, key, len);
  }
}

// Scans one piece, from `first_tail`, where its first call tail lies.
void scan_piece(scan_context* c, const char* piece, size_t len, size_t first_tail) {
  held_begin_piece(&c->s->held);
  extract_calls(piece, len, first_tail, c->report_get || c->used,
                c->format_findings != kIgnore || c->used,
                [c](int is_format, size_t column, const char* key, size_t key_len) {
                  act_on_key(c, is_format, column, key, key_len);
                });
}

// The state of one read through a file: open on `fd`, or held in memory.
struct block_reader {
  int fd;              // -1 when the file is `memory`
  const char* memory;  // the file's bytes (`size` of them), or NULL
  off_t size;          // the file's size when opened; 0 if it tells nothing
  off_t offset;        // file offset of block[0]
  size_t end;          // bytes in block
  int at_eof;
};

// Reads up to `n` bytes of the file, from where the block ends, to `to`.
ssize_t read_more(const block_reader* r, char* to, size_t n) {
  if (!r->memory) return read(r->fd, to, n);
  size_t at = (size_t)(r->offset + (off_t)r->end);
  size_t left = (size_t)r->size > at ? (size_t)r->size - at : 0;
  if (n > left) n = left;
  memcpy(to, r->memory + at, n);
  return (ssize_t)n;
}

// Bytes kept before the scan position when the block is refilled: a piece
// that holds a call starts at most this far before the call.
const size_t kKeptHistory = kSourcePieceBytes;
// Bytes needed after the scan position: the whole piece of a call found
// there, and the widest look-ahead of the search.
const size_t kNeededAhead = kSourcePieceBytes + 32;
static_assert(kSourceReadBlock > 2 * (kKeptHistory + kNeededAhead),
              "a block holds more than its margins");

// Keeps the history before block[*at] and fills the rest of the block.
void refill(char* block, block_reader* r, size_t* at) {
  size_t keep_from = *at > kKeptHistory ? *at - kKeptHistory : 0;
  if (keep_from > 0) {
    memmove(block, block + keep_from, r->end - keep_from);
    r->offset += (off_t)keep_from;
    r->end -= keep_from;
    *at -= keep_from;
  }
  while (r->end < kSourceReadBlock) {
    ssize_t n = read_more(r, block + r->end, kSourceReadBlock - r->end);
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
  const char* block = c->s->block;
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

#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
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
  char* block = c->s->block;
  piece_count n = {pieces, start - 1, start};
  size_t at = 0;
  for (;;) {
    // Every position before `limit` has its whole piece in the block; past
    // it, the block is refilled first.
    size_t limit = r->end;
    if (!r->at_eof) limit = r->end > kNeededAhead ? r->end - kNeededAhead : 0;
    if (at >= limit) {
      if (r->at_eof) return;
      refill(block, r, &at);
      continue;
    }
#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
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

// Scans the regular file open on `fd`, of `size` bytes when opened, or the
// `size` bytes at `memory`.
void scan_source(check_run* run, file_scanner* s, finding_buffer* out, const key_set* english,
                 key_subset* used, int fd, const char* memory, off_t size, const char* path,
                 int mode) {
  scan_context c;
  c.run = run;
  c.s = s;
  c.out = out;
  c.english = english;
  c.used = (mode & kScanCollect) ? used : nullptr;
  c.path = path;
  c.report_get = (mode & kScanReport) != 0;
  c.format_findings = (mode & kScanReport) ? kHold : kIgnore;
  c.line = 0;
  c.piece_offset = 0;
  held_findings* held = &s->held;
  held_reset(held);

  block_reader r = {fd, memory, size, 0, 0, 0};
  scan_from(&c, &r, 0, 0);
  held_for_each(held, [&c](long long line, long long column, const char* key, size_t len) {
    emit(&c, line, column, key, len);
  });
  if (!held->overflowed) return;

  // Go back for the FormatLocaleText findings that did not fit.
  if (!memory && lseek(fd, held->resume_offset, SEEK_SET) != held->resume_offset) return;
  c.used = nullptr;
  c.report_get = 0;
  c.format_findings = kPrint;
  block_reader again = {fd, memory, size, held->resume_offset, 0, 0};
  scan_from(&c, &again, held->resume_offset, held->resume_line);
}

}  // namespace

void scan_locale_calls_with(check_run* run, file_scanner* s, finding_buffer* out,
                            const key_set* english, key_subset* used, int dir_fd, const char* name,
                            int known_regular, const char* path, int mode) {
  if (!name || !path) return;
  if (run->provide) {
    const char* bytes = nullptr;
    size_t len = 0;
    int given = run->provide(run->provider_context, kRunSourceFile, path, &bytes, &len);
    if (given == 0) return;
    if (given > 0) {
      scan_source(run, s, out, english, used, -1, bytes ? bytes : "", (off_t)len, path, mode);
      return;
    }
  }
  off_t size = 0;
  int fd = open_regular_file(dir_fd, name, known_regular, &size);
  if (fd < 0) return;
  scan_source(run, s, out, english, used, fd, nullptr, size, path, mode);
  close(fd);
}

void scan_locale_calls_at(check_run* run, int dir_fd, const char* name, int known_regular,
                          const char* path, int mode) {
  scan_locale_calls_with(run, &run->pool->serial, nullptr, &run->english, &run->used, dir_fd, name,
                         known_regular, path, mode);
}

void report_buffered_findings(check_run* run, const finding_buffer* b, const char* path) {
  for_each_finding_record(b->data, b->size,
                          [run, path](long long line, long long column, const char* key, size_t len) {
                            report_missing_english_key(run, path, line, column, key, len);
                          });
}

void scan_locale_calls_in_file(check_run* run, const char* path, int mode) {
  scan_locale_calls_at(run, AT_FDCWD, path, 0, path, mode);
}
