// Scans source files on worker threads while the walk goes on, and reports
// their findings exactly as one thread would: file by file in walk order.
//
// The walk hands over each file in order. The first kSerialFiles files of a
// walk are scanned at once on the walk's thread: a small tree never starts
// a thread. After that, when the process may use more than one CPU, up to
// kMaxScanWorkers workers start, one per CPU it may use
// (sched_getaffinity), and files go into a ring of kScanSlots job slots.
// Each worker reads and scans with its own buffers and its own used set;
// each job keeps its file's findings in a fixed buffer, and the walk's
// thread reports them when every earlier file's have been. A file whose
// findings do not fit is scanned again on the walk's thread when its turn
// comes (through the held-findings path, as one thread would). Memory is
// fixed: no allocation on any path. Everything a walk's scans share belongs
// to its run's pool, so the walks of two runs never meet.
#ifndef LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
#define LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_

#include <pthread.h>

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/key_set.h"
#include "scan/call_scan.h"

// Files of a walk scanned on its own thread before workers start.
const int kSerialFiles = 64;
// Files in flight at once, between the walk and the reports.
const int kScanSlots = 64;
// Bytes of findings one job keeps: about 200 findings of 10-byte keys. A
// file with more is scanned again on the walk's thread.
const size_t kJobFindingBytes = 4096;

// One file in flight.
struct scan_job {
  char path[kMaxPathBytes + 1];
  char findings[kJobFindingBytes];
  finding_buffer out;
  int done;  // under the pool's lock
};

// What a worker thread is started with.
struct scan_worker {
  scan_pool* pool;
  int index;
};

struct scan_pool {
  // How the walks of this run go (scan_pool_configure, scan_use_loops_up_to).
  int configured_workers;       // -1: one per CPU the process may use
  int configured_serial_files;  // files on the walk's thread first
  int widest_loop;              // the widest loop of the pass over the bytes (scan_loop)
  // The current walk.
  check_run* run;  // whose English set, used set and findings
  int mode;
  int files;    // files of this walk so far
  int workers;  // started
  // Jobs by sequence number; slot = number % kScanSlots. Under `lock`.
  long long queued, taken, reported;
  int stopping;
  pthread_mutex_t lock;
  pthread_cond_t work;  // a job was queued, or the workers are to stop
  pthread_cond_t done;  // a job is done
  pthread_t threads[kMaxScanWorkers];
  scan_worker worker_args[kMaxScanWorkers];
  key_subset used_by[kMaxScanWorkers];
  scan_job jobs[kScanSlots];
  file_scanner serial;                     // the walk thread's buffers
  file_scanner scanners[kMaxScanWorkers];  // each worker's
};

// Readies a pool's locks, configuration and guards; once, before its first
// walk.
void scan_pool_init(scan_pool* pool);

// Releases what scan_pool_init took; no walk may be under way.
void scan_pool_destroy(scan_pool* pool);

// Starts a walk's scans for `run`, in `mode` (see scan_mode).
void scan_pool_begin(check_run* run, int mode);

// Scans the file `name` in the directory open on `dir_fd`, a regular file,
// named `path` (relative to the working directory) in findings; now or on a
// worker.
void scan_pool_file(check_run* run, int dir_fd, const char* name, const char* path);

// Waits for every file of the walk, reports what is left in order, adds
// the workers' used keys to the run's used set, and stops the workers.
void scan_pool_end(check_run* run);

// Scans every source file under `dir` in `mode` through the pool: the
// findings come as one thread would report them, file by file in walk
// order. Names each by its joined path: `dir`, the subdirectories and the
// file name, joined by slashes. A directory that cannot be opened (or does
// not exist) is skipped.
void scan_locale_calls_in_dir(check_run* run, const char* dir, int mode);

#endif  // LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
