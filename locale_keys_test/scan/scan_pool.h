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
// fixed: no allocation on any path.
#ifndef LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
#define LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_

#include "locale_data/key_set.h"

// Files of a walk scanned on its own thread before workers start.
const int kSerialFiles = 64;
// Files in flight at once, between the walk and the reports.
const int kScanSlots = 64;

// Starts a walk's scans with the sets and mode of scan_locale_calls_at.
void scan_pool_begin(const key_set* english, key_subset* used, int mode);

// Scans the file `name` in the directory open on `dir_fd`, a regular file,
// named `path` (relative to the working directory) in findings; now or on a
// worker.
void scan_pool_file(int dir_fd, const char* name, const char* path);

// Waits for every file of the walk, reports what is left in order, adds
// the workers' used keys to the walk's set, and stops the workers.
void scan_pool_end();

// For tests: the number of workers (0: none; -1: one per CPU the process
// may use, as the tool chooses) and how many files go first on the walk's
// thread. The tool itself never calls it.
void scan_pool_configure(int workers, int serial_files);

// The number of workers the tool would start here: one per CPU the process
// may use, at most kMaxScanWorkers; none with a single CPU.
int scan_pool_default_workers();

#endif  // LOCALE_KEYS_TEST_SCAN_SCAN_POOL_H_
