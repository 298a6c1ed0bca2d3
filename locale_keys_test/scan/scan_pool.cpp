#include "scan/scan_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include "scan/call_scan.h"
#include "scan/source_walk.h"

namespace {

// Files queued before the workers are woken for them.
const long long kHandOver = 4;

// Bytes of findings one job keeps: about 200 findings of 10-byte keys. A
// file with more is scanned again on the walk's thread.
const size_t kJobFindingBytes = 4096;

struct job {
  char path[kMaxPathBytes + 1];
  char findings[kJobFindingBytes];
  finding_buffer out;
  int done;  // under the pool's lock
};

struct scan_pool {
  const key_set* english;
  key_subset* used;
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
  key_subset used_by[kMaxScanWorkers];
  job jobs[kScanSlots];
};

scan_pool pool = {nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, PTHREAD_MUTEX_INITIALIZER,
                  PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER, {}, {}, {}};
int configured_workers = -1;
int configured_serial_files = kSerialFiles;

void* worker_main(void* arg) {
  const int i = (int)(long)arg;
  key_subset* used = (pool.mode & kScanCollect) ? &pool.used_by[i] : nullptr;
  pthread_mutex_lock(&pool.lock);
  for (;;) {
    while (!pool.stopping && pool.taken == pool.queued) pthread_cond_wait(&pool.work, &pool.lock);
    if (pool.taken == pool.queued) break;  // stopping, and nothing left
    job* j = &pool.jobs[pool.taken++ % kScanSlots];
    pthread_mutex_unlock(&pool.lock);
    // The walk saw a regular file, but a while ago: the type is looked at
    // again before the open, so a FIFO put there since is never opened.
    scan_locale_calls_with(worker_scanner(i), &j->out, pool.english, used, AT_FDCWD, j->path, 0,
                           j->path, pool.mode);
    pthread_mutex_lock(&pool.lock);
    j->done = 1;
    pthread_cond_signal(&pool.done);
  }
  pthread_mutex_unlock(&pool.lock);
  return nullptr;
}

// Reports the oldest job's findings. Called on the walk's thread, without
// the lock: the slot is not reused before `reported` moves past it.
void report_job(const job* j) {
  if (j->out.overflowed)
    scan_locale_calls_at(pool.english, nullptr, AT_FDCWD, j->path, 1, j->path,
                         pool.mode & kScanReport);
  else
    report_buffered_findings(&j->out, j->path);
}

// Reports the jobs that are done, oldest first, with the lock held (it is
// let go while a job with findings is reported). With `all`, waits for
// every job; else only while the ring has no free slot.
void report_done_jobs_locked(int all) {
  for (;;) {
    long long in_flight = pool.queued - pool.reported;
    if (in_flight == 0) return;
    job* j = &pool.jobs[pool.reported % kScanSlots];
    if (!j->done) {
      if (!all && in_flight < kScanSlots) return;
      pthread_cond_broadcast(&pool.work);  // jobs handed over but not yet woken for
      pthread_cond_wait(&pool.done, &pool.lock);
      continue;
    }
    if (j->out.size > 0 || j->out.overflowed) {
      pthread_mutex_unlock(&pool.lock);
      report_job(j);
      pthread_mutex_lock(&pool.lock);
    }
    pool.reported++;
  }
}

void start_workers() {
  int wanted = configured_workers >= 0 ? configured_workers : scan_pool_default_workers();
  if (wanted > kMaxScanWorkers) wanted = kMaxScanWorkers;
  pool.queued = pool.taken = pool.reported = 0;
  pool.stopping = 0;
  for (int i = 0; i < wanted; i++) {
    subset_clear(&pool.used_by[i]);
    if (pthread_create(&pool.threads[i], nullptr, worker_main, (void*)(long)i) != 0) break;
    pool.workers++;
  }
}

}  // namespace

int scan_pool_default_workers() {
  long cpus = 1;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
#else
  cpus = sysconf(_SC_NPROCESSORS_ONLN);
#endif
  if (cpus <= 1) return 0;
  return cpus > kMaxScanWorkers ? kMaxScanWorkers : (int)cpus;
}

void scan_pool_configure(int workers, int serial_files) {
  configured_workers = workers;
  configured_serial_files = serial_files;
}

void scan_pool_begin(const key_set* english, key_subset* used, int mode) {
  pool.english = english;
  pool.used = used;
  pool.mode = mode;
  pool.files = 0;
  pool.workers = 0;
}

void scan_pool_file(int dir_fd, const char* name, const char* path) {
  if (pool.workers == 0) {
    if (pool.files < configured_serial_files) {
      pool.files++;
      scan_locale_calls_at(pool.english, pool.used, dir_fd, name, 1, path, pool.mode);
      return;
    }
    pool.files++;
    if (pool.files == configured_serial_files + 1) start_workers();
    if (pool.workers == 0) {
      scan_locale_calls_at(pool.english, pool.used, dir_fd, name, 1, path, pool.mode);
      return;
    }
  }
  pthread_mutex_lock(&pool.lock);
  report_done_jobs_locked(0);  // makes room in the ring
  job* j = &pool.jobs[pool.queued % kScanSlots];
  strncpy(j->path, path, sizeof j->path - 1);
  j->path[sizeof j->path - 1] = '\0';
  j->out = finding_buffer{j->findings, sizeof j->findings, 0, 0};
  j->done = 0;
  pool.queued++;
  // Waking a worker costs a system call; a few files at a time are handed
  // over with one. Whoever waits for a job first wakes them all.
  if (pool.queued - pool.taken >= kHandOver) pthread_cond_broadcast(&pool.work);
  pthread_mutex_unlock(&pool.lock);
}

void scan_pool_end() {
  if (pool.workers == 0) return;
  pthread_mutex_lock(&pool.lock);
  report_done_jobs_locked(1);
  pool.stopping = 1;
  pthread_cond_broadcast(&pool.work);
  pthread_mutex_unlock(&pool.lock);
  for (int i = 0; i < pool.workers; i++) {
    pthread_join(pool.threads[i], nullptr);
    if (pool.used)
      for (int k = 0; k < kMaxKeys; k++) pool.used->member[k] |= pool.used_by[i].member[k];
  }
  pool.workers = 0;
}
