// Scans source files, and checks translations, on worker threads while the
// walk (or the listing) goes on, and reports their findings exactly as one
// thread would: file by file in walk order.
//
// The walk hands over each file in order. The first kSerialFiles files of a
// walk are scanned at once on the walk's thread: a small tree never starts
// a thread. After that, when the process may use more than one CPU, workers
// start, one per CPU it may use (sched_getaffinity) but the walk's own, at
// most kMaxScanWorkers threads scanning in all, and files go into a ring of
// kScanSlots job slots. Each worker reads and scans with its own buffers
// and its own used set; each job keeps its file's findings in a fixed
// buffer, and the walk's thread reports them when every earlier file's
// have been. When the ring is full, the walk's thread scans the jobs no
// worker has taken yet. A file whose findings do not fit is scanned again
// on the walk's thread when its turn comes (through the held-findings path,
// as one thread would). Handing out jobs takes no lock: a thread only
// sleeps, and has to be woken by another, after it has waited a while.
//
// The translations go the same way, after the first kSerialTranslations, in
// listing order: a worker checks each against English without a set of its
// own (checks/translation_check.h), keeping its findings; one whose
// findings do not fit, or that such a check cannot tell, is checked again
// on the listing's thread, with a set. The listing's thread checks its own
// the same way, and reports their findings at once.
//
// Memory is fixed: no allocation on any path. Everything a walk's scans
// share belongs to its run's pool, so the walks of two runs never meet.
#ifndef LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
#define LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_

#include <pthread.h>
#include <stdint.h>

#include <atomic>

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/key_set.h"
#include "scan/call_scan.h"

// Files of a walk scanned on its own thread before workers start.
const int kSerialFiles = 64;
// Files in flight at once, between the walk and the reports: enough that
// one slow file (a worker put off by the scheduler, a page not cached) does
// not hold up the others.
const int kScanSlots = 256;
// Translations of a listing checked on its own thread before workers start.
const int kSerialTranslations = 2;
// Bytes of findings one job keeps: about 200 findings of 10-byte keys. A
// file with more is scanned (or checked) again on the walk's thread.
const size_t kJobFindingBytes = 4096;

// What a job does with its file.
enum scan_job_kind {
  kJobScan,         // scans a source file; its records hold missing-english-key findings
  kJobTranslation,  // checks a translation; its records hold the finding's rule as the column
};

// One file in flight. Its findings lie apart from it, in the pool's
// job_findings: a tree without findings never touches those, so they cost
// no memory.
struct scan_job {
  finding_buffer out;     // in the pool's job_findings[slot]
  std::atomic<int> done;  // set by its scanner once `out` holds the findings
  int kind;               // scan_job_kind
  char path[kMaxPathBytes + 1];
};

// What a worker thread is started with, and how it sleeps: only the job it
// waits for wakes it.
struct scan_worker {
  scan_pool* pool;
  int index;
  std::atomic<long long> sleeps_for;  // the job it sleeps for, or -1
  pthread_cond_t wake;                // that job was queued, or the walk is over
};

// Jobs go round the ring by sequence number (slot = number % kScanSlots).
// The walk's thread fills a slot and then raises `queued`; a worker draws
// the next number from `ticket` and takes that job once it is queued; the
// walk's thread reports a job once its scanner has set `done`, and only
// then fills the slot again. The counts are atomic, so a busy pool takes
// no lock at all; a thread that has waited a while sleeps on `lock` and a
// condition of its own.
struct scan_pool {
  // How the walks of this run go (scan_pool_configure, scan_use_loops_up_to).
  int configured_workers;       // -1: as the tool chooses
  int configured_serial_files;  // files on the walk's thread first
  int widest_loop;              // the widest loop of the pass over the bytes (scan_loop)
  // The current walk.
  check_run* run;  // whose English set, used set and findings
  int mode;
  int kind;          // what this walk's jobs do (scan_job_kind)
  int serial_first;  // files taken on the walk's thread before workers start
  int files;         // files of this walk so far
  int workers;       // started
  std::atomic<long long> queued;   // jobs queued so far
  std::atomic<long long> ticket;   // the next job number a scanner draws
  long long reported;              // jobs reported so far (the walk's thread only)
  std::atomic<long long> awaited;  // the job the walk's thread sleeps for, or -1
  std::atomic<int> idle;           // workers asleep for want of a job
  std::atomic<int> stopping;       // the walk is over: workers leave once nothing is left
  pthread_mutex_t lock;            // held to sleep and to wake
  pthread_cond_t job_done;         // the awaited job is done
  pthread_t threads[kMaxScanWorkers];
  scan_worker worker_args[kMaxScanWorkers];
  key_subset used_by[kMaxScanWorkers];
  scan_job jobs[kScanSlots];
  char job_findings[kScanSlots][kJobFindingBytes];
  file_scanner serial;                     // the walk thread's buffers
  char serial_findings[kJobFindingBytes];  // a translation's findings, checked on the walk's thread
  file_scanner scanners[kMaxScanWorkers];  // each worker's
  // What the translation each worker (and, last, the walk's thread) checks
  // has of English.
  key_subset present_by[kMaxScanWorkers + 1];
  // A collecting walk that reads no more sources once each watched English
  // key has been seen passed to FormatLocaleText (scan_pool_watch): the
  // watched keys, one bit a key, fixed during a walk; those seen so far;
  // how many are not. No key is watched unless asked.
  uint64_t watched[kMaxKeys / 64];
  std::atomic<uint64_t> watched_seen[kMaxKeys / 64];
  std::atomic<int> watched_left;
  int watching;  // 1 while keys are watched
};

// Readies a pool's locks, configuration and guards; once, before its first
// walk. (These two are in scan/check_run.cpp, with the making of runs.)
void scan_pool_init(scan_pool* pool);

// Releases what scan_pool_init took; no walk may be under way.
void scan_pool_destroy(scan_pool* pool);

// Watches the `count` English keys at the indices `keys` (out-of-range
// ones left out) in the collecting walks that follow: once each has been
// seen passed to FormatLocaleText, no more files are read. With no keys
// (count 0), watches none: every file is read again.
void scan_pool_watch(check_run* run, const int* keys, int count);

// Starts a walk's scans for `run`, in `mode` (see scan_mode).
void scan_pool_begin(check_run* run, int mode);

// Scans the file `name` in the directory open on `dir_fd`, a regular file,
// named `path` (relative to the working directory) in findings; now or on a
// worker.
void scan_pool_file(check_run* run, int dir_fd, const char* name, const char* path);

// Starts a listing's translation checks for `run`. The run must have no
// provider: workers read the translations from the disk.
void scan_pool_begin_translations(check_run* run);

// Checks the translation at `path` as check_locale_file does, now or on a
// worker; its findings come in listing order.
void scan_pool_translation(check_run* run, const char* path);

// Waits for every file of the walk (or listing), reports what is left in
// order, adds the workers' used keys to the run's used set, and stops the
// workers.
void scan_pool_end(check_run* run);

// Scans every source file under `dir` in `mode` through the pool: the
// findings come as one thread would report them, file by file in walk
// order. Names each by its joined path: `dir`, the subdirectories and the
// file name, joined by slashes. A directory that cannot be opened (or does
// not exist) is skipped.
void scan_locale_calls_in_dir(check_run* run, const char* dir, int mode);

#endif  // LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
