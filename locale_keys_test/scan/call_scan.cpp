#include "scan/call_scan.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/regular_file.h"
#include "scan/byte_pass.h"
#include "scan/byte_pass_vector.h"
#include "scan/call_taker.h"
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
  int want_get;         // GetLocaleText calls matter
  int want_format;      // FormatLocaleText calls matter
  int loop;             // the loop of the pass over the bytes (scan_loop)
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

// Acts on the key of `len` bytes (at most kMaxKeyBytes) that English
// lacks, which starts at byte `column` (1-based) of the current piece.
inline void act_on_missing_key(scan_context* c, int is_format, size_t column, const char* key,
                               size_t len) {
  if (!is_format) {
    if (c->report_get) emit(c, c->line, (long long)column, key, len);
  } else if (c->format_findings == kPrint) {
    emit(c, c->line, (long long)column, key, len);
  } else if (c->format_findings == kHold) {
    held_add(&c->s->held, c->line, c->piece_offset, column, key, len);
  }
}

// The state of one read through a file: its bytes from file offset
// `offset` are data[0, end).
struct block_reader {
  int fd;            // -1: every byte is in `data` already (bytes in memory)
  const char* data;  // the scanner's block, or the bytes in memory
  off_t size;        // the file's size when opened; 0 if it tells nothing
  off_t offset;      // file offset of data[0]
  size_t end;        // bytes in data
  int at_eof;
};

// Bytes kept before the scan position when the block is refilled: a piece
// that holds a call starts at most this far before the call.
const size_t kKeptHistory = kSourcePieceBytes;
// Bytes needed after the scan position: the whole piece of a call found
// there, and the widest look-ahead of the search.
const size_t kNeededAhead = kSourcePieceBytes + 128;
static_assert(kSourceReadBlock > 2 * (kKeptHistory + kNeededAhead),
              "a block holds more than its margins");
// Bytes cleared after the end of a file in the block: a vector step's
// look-ahead from its last byte.
const size_t kPassPadding = 64 + kCallTailLen;

// Keeps the history before data[*at] and fills the rest of the block.
void refill(file_scanner* s, block_reader* r, size_t* at) {
  char* block = s->block;
  size_t keep_from = *at > kKeptHistory ? *at - kKeptHistory : 0;
  if (keep_from > 0) {
    memmove(block, block + keep_from, r->end - keep_from);
    r->offset += (off_t)keep_from;
    r->end -= keep_from;
    *at -= keep_from;
  }
  while (r->end < kSourceReadBlock) {
    ssize_t n = read(r->fd, block + r->end, kSourceReadBlock - r->end);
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

// What the taker of calls (scan/call_taker.h) hands each key to, with the
// slot English holds it in (-1: none): the scan's action on it. A key
// English holds is marked used (when the scan collects), and that is all.
// A key English lacks is acted on once the held findings know where its
// piece begins: only such keys add held findings, so noting a new piece
// at the first of them in it leaves the same mark as noting it at its
// first key.
struct key_action {
  scan_context* c;
  key_subset* used;  // c->used, kept here for the common case
  __attribute__((always_inline)) void operator()(const key_job& j, int slot) const {
    if (__builtin_expect(slot >= 0, 1)) {
      if (used) used->member[slot] |= (uint8_t)(kInSubset | (j.is_format ? kUsedInFormatCall : 0));
      return;
    }
    if (j.piece_offset != c->piece_offset) held_begin_piece(&c->s->held);
    c->line = j.line;
    c->piece_offset = j.piece_offset;
    act_on_missing_key(c, j.is_format, j.column, j.key, j.len);
  }
};

// The widest loop this processor runs.
int processor_loop() {
#ifdef LOCALE_KEYS_AVX2
  // The AVX2 loop's bit work is built for BMI and LZCNT too (every
  // processor with AVX2 that is known has them; a virtual one may hide them).
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("lzcnt"))
    return kScanLoopAvx2;
#endif
#ifdef LOCALE_KEYS_SSE2
  return kScanLoopSse2;
#else
  return kScanLoopBytes;
#endif
}

// The loop a scan uses when it may use none wider than `widest`.
int loop_up_to(int widest) {
  int best = processor_loop();
  return best < widest ? best : widest;
}

// Scans from file offset `start`, where a piece begins that has `pieces`
// pieces before it: one pass over the bytes (scan/byte_pass.h), taking
// each call where its tail is found.
void scan_from(scan_context* c, block_reader* r, off_t start, long long pieces) {
  pass_position n = {pieces, start - 1};
  call_state cs = {{{0, 0}}, -1};
  key_jobs jobs;
  jobs.end = jobs.jobs;
  const call_wants wants = {c->english, c->want_get, c->want_format};
  const int loop = c->loop;
  size_t at = 0;
  for (;;) {
    // Every position before `limit` has its whole piece in the block; past
    // it, the block is refilled first.
    size_t limit = r->end;
    if (!r->at_eof) limit = r->end > kNeededAhead ? r->end - kNeededAhead : 0;
    if (at >= limit) {
      if (r->at_eof) return;
      refill(c->s, r, &at);
      continue;
    }
    pass_bytes bytes = {r->data, r->end, r->offset, r->end};
    // After the end of a file read into the block, the block's next bytes
    // are cleared and may be read: the vector loops then take the file's
    // last bytes too, instead of the byte loop.
    if (r->at_eof && r->data == c->s->block && r->end + kPassPadding <= sizeof c->s->block) {
      memset(c->s->block + r->end, 0, kPassPadding);
      bytes.readable = r->end + kPassPadding;
    }
    // The vector loops leave their last bytes to the byte loop; the taker
    // finds quotes with vectors where the processor has them.
#ifdef LOCALE_KEYS_AVX2
    if (loop == kScanLoopAvx2) {
      const call_taker<stops_avx2, key_action> take = {bytes, wants, &cs, &jobs, {c, c->used}};
      at = pass_avx2(bytes, &n, at, limit, take);
      const call_taker<stops_sse2, key_action> take_rest = {bytes, wants, &cs, &jobs, {c, c->used}};
      at = pass_by_bytes(bytes, &n, at, limit, take_rest);
      continue;
    }
#endif
#ifdef LOCALE_KEYS_SSE2
    if (loop == kScanLoopSse2) {
      const call_taker<stops_sse2, key_action> take = {bytes, wants, &cs, &jobs, {c, c->used}};
      at = pass_sse2(bytes, &n, at, limit, take);
      at = pass_by_bytes(bytes, &n, at, limit, take);
      continue;
    }
#endif
    (void)loop;
    const call_taker<stops_by_bytes, key_action> take = {bytes, wants, &cs, &jobs, {c, c->used}};
    at = pass_by_bytes(bytes, &n, at, limit, take);
  }
}

// Sets up a scan of one file.
scan_context make_context(check_run* run, file_scanner* s, finding_buffer* out,
                          const key_set* english, key_subset* used, const char* path, int mode) {
  scan_context c;
  c.run = run;
  c.s = s;
  c.out = out;
  c.english = english;
  c.used = (mode & kScanCollect) ? used : nullptr;
  c.path = path;
  c.report_get = (mode & kScanReport) != 0;
  c.format_findings = (mode & kScanReport) ? kHold : kIgnore;
  c.want_get = c.report_get || c.used;
  c.want_format = c.format_findings != kIgnore || c.used;
  c.loop = loop_up_to(run->pool->widest_loop);
  c.line = 0;
  c.piece_offset = 0;
  held_reset(&s->held);
  return c;
}

// Reports the held findings; returns 1 if some did not fit, and sets `c`
// up for the pass that goes back for them: FormatLocaleText findings only,
// reported as they are found.
int report_held(scan_context* c) {
  held_findings* held = &c->s->held;
  held_for_each(held, [c](long long line, long long column, const char* key, size_t len) {
    emit(c, line, column, key, len);
  });
  if (!held->overflowed) return 0;
  c->used = nullptr;
  c->report_get = 0;
  c->format_findings = kPrint;
  c->want_get = 0;
  c->want_format = 1;
  return 1;
}

// Scans the regular file open on `fd`, of `size` bytes when opened, or
// (with `memory`) the `size` bytes there, in place.
void scan_source(check_run* run, file_scanner* s, finding_buffer* out, const key_set* english,
                 key_subset* used, int fd, const char* memory, off_t size, const char* path,
                 int mode) {
  scan_context c = make_context(run, s, out, english, used, path, mode);
  block_reader r = {fd, s->block, size, 0, 0, 0};
  if (memory) r = block_reader{-1, memory, size, 0, (size_t)size, 1};
  scan_from(&c, &r, 0, 0);
  if (!report_held(&c)) return;

  // Go back for the FormatLocaleText findings that did not fit.
  const held_findings* held = &s->held;
  const off_t resume = held->resume_offset;
  block_reader again = {fd, s->block, size, resume, 0, 0};
  if (memory)
    again = block_reader{-1, memory + resume, size, resume, (size_t)(size - resume), 1};
  else if (lseek(fd, resume, SEEK_SET) != resume)
    return;
  scan_from(&c, &again, resume, held->resume_line);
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

int scan_use_loops_up_to(check_run* run, int widest) {
  run->pool->widest_loop = widest;
  return loop_up_to(widest);
}
