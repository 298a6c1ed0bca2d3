// Reads one source file for the literal keys of its locale calls: in large
// blocks, counting its line pieces (a piece is a line of at most
// kSourcePieceBytes bytes; longer lines arrive as several pieces, each
// counted as a line). One pass over the bytes finds the newlines, the NUL
// bytes and the call tails together (scan/byte_pass.h), and hands the tails
// a batch at a time to the taking of calls (scan/call_taker.h), whose keys
// are looked up after. Keys are cut to kMaxKeyBytes bytes.
//
// The pass runs 64 bytes a step with AVX2 where the processor has it, 32
// with SSE2 on any other x86-64, and a byte at a time elsewhere (or with
// LOCALE_KEYS_PORTABLE defined); all give the same result, and the tests
// run each. A file the run's provider gives is scanned in place, in one
// piece of memory, through the same loops.
//
// Each file is read once for both call texts and both modes; memory use
// does not depend on the file's size.
#ifndef LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_
#define LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_

#include <stddef.h>
#include <sys/types.h>

#include "locale_keys_core/key_set.h"
#include "scan/held_findings.h"

// Source files are read in blocks of this size. (The fuzzing build makes it
// small, so that short inputs cross many blocks.)
#ifndef LOCALE_KEYS_READ_BLOCK
#define LOCALE_KEYS_READ_BLOCK (128 * 1024)
#endif
const size_t kSourceReadBlock = LOCALE_KEYS_READ_BLOCK;

// What a scan does with the literal keys it finds; the flags combine.
enum scan_mode {
  // Report missing-english-key for each key `english` lacks: all
  // GetLocaleText findings of the file first, then all FormatLocaleText
  // findings, each in line order.
  kScanReport = 1,
  // Add each key `english` holds to `used`, a subset of `english`, marking
  // those passed to FormatLocaleText with kUsedInFormatCall; prints nothing.
  kScanCollect = 2,
};

struct check_run;

// Opens `name` relative to the directory open on `dir_fd` (AT_FDCWD: the
// working directory) with open_regular_file and scans it against the run's
// English set, collecting into its used set; `path` is the name findings
// carry. A file that cannot be opened, or is no regular file, is skipped
// silently; `known_regular` says the caller has just seen that it is a
// regular file. Reading ends at the end of the file, or at the size it had
// when opened.
void scan_locale_calls_at(check_run* run, int dir_fd, const char* name, int known_regular,
                          const char* path, int mode);

// scan_locale_calls_at for `path` relative to the working directory.
void scan_locale_calls_in_file(check_run* run, const char* path, int mode);

// The loops of the pass over a file's bytes, narrowest first.
enum scan_loop { kScanLoopBytes, kScanLoopSse2, kScanLoopAvx2 };

// For tests and benchmarks: the run's scans use no loop wider than `widest`
// (a fresh run uses the widest the processor has). Returns the loop they
// will use; no scan of the run may be under way.
int scan_use_loops_up_to(check_run* run, int widest);

// For scans on worker threads (scan/scan_pool.h).

// Most workers that scan files at once.
const int kMaxScanWorkers = 8;

// The buffers one scan uses: a read block and the findings held back. A
// run's pool has one for the walk's thread and one per worker. The block
// starts a cache line: the scan reads it 32 bytes at a time, and loads that
// cross lines cost time. Under AddressSanitizer the bytes after the block
// are poisoned (scan_pool_init), so a read past its end fails at once
// instead of reading the held findings.
struct alignas(64) file_scanner {
  char block[kSourceReadBlock];
  char guard[64];
  held_findings held;
};

// Findings kept for later instead of reported, in report order, in the
// `capacity` bytes at `data`. Once one does not fit, `overflowed` is set
// and nothing more is kept.
struct finding_buffer {
  char* data;
  size_t capacity;
  size_t size;
  int overflowed;
};

// Reports the findings in `b` to `run` as the scan of `path` would have.
void report_buffered_findings(check_run* run, const finding_buffer* b, const char* path);

// scan_locale_calls_at with the buffers of `s`, against `english`,
// collecting into `used`, and keeping the findings in `out` when it is
// given (else reporting them to `run`). Scans that run at once need
// scanners, buffers and `used` sets of their own; they share `english`,
// which none changes.
void scan_locale_calls_with(check_run* run, file_scanner* s, finding_buffer* out,
                            const key_set* english, key_subset* used, int dir_fd, const char* name,
                            int known_regular, const char* path, int mode);

#endif  // LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_
