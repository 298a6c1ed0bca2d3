#include "scan/scan_pool.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <new>
#ifdef __linux__
#include <sched.h>
#endif

#include "locale_keys_core/source_walk.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOCALE_KEYS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LOCALE_KEYS_ASAN 1
#endif
#ifdef LOCALE_KEYS_ASAN
extern "C" void __asan_poison_memory_region(void const volatile* addr, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
#endif

namespace {

// What check_run_new allocates: a run and its pool in one block, aligned as
// the pool's read buffers want, and where the allocation starts.
struct run_with_pool {
  check_run run;
  scan_pool pool;
  void* allocation;
};

// When the ring is full, the walk's thread waits until this many more of
// the oldest jobs are done, not just the oldest: one wait for many files.
const long long kRefill = kScanSlots / 4;

// How long a thread checks for what it waits for before it sleeps: waking
// a sleeping thread costs system calls on both sides (and, in a virtual
// machine, a trip through the hypervisor), while the next file or the next
// finished job is usually a few microseconds away.
const long long kSpinNanoseconds = 50000;

// Poisons (or unpoisons) the guard after each read block of the pool.
void guard_blocks(scan_pool* pool, int poison) {
#ifdef LOCALE_KEYS_ASAN
  auto mark = poison ? __asan_poison_memory_region : __asan_unpoison_memory_region;
  mark(pool->serial.guard, sizeof pool->serial.guard);
  for (file_scanner& s : pool->scanners) mark(s.guard, sizeof s.guard);
#else
  (void)pool;
  (void)poison;
#endif
}

// One round of waiting without sleeping.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

long long now_nanoseconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Checks ready() for up to kSpinNanoseconds without sleeping; returns its
// last answer.
template <class Ready>
int spin_until(Ready&& ready) {
  long long deadline = 0;
  for (int round = 0;; round++) {
    if (ready()) return 1;
    if ((round & 63) == 63) {
      long long now = now_nanoseconds();
      if (deadline == 0)
        deadline = now + kSpinNanoseconds;
      else if (now >= deadline)
        return ready();
    }
    spin_pause();
  }
}

// Worker `self` waits until job `number` is queued or the walk is over;
// returns 1 for a job to scan.
int wait_for_job(scan_pool* pool, scan_worker* self, long long number) {
  if (spin_until([pool, number] {
        return pool->queued.load() > number || pool->stopping.load();
      }) &&
      pool->queued.load() > number)
    return 1;
  pthread_mutex_lock(&pool->lock);
  pool->idle.fetch_add(1);
  self->sleeps_for.store(number);
  while (pool->queued.load() <= number && !pool->stopping.load())
    pthread_cond_wait(&self->wake, &pool->lock);
  self->sleeps_for.store(-1);
  pool->idle.fetch_sub(1);
  pthread_mutex_unlock(&pool->lock);
  return pool->queued.load() > number;
}

// Scans job `number` with the buffers of `s`, collecting into `used`, and
// marks it done.
void scan_job_number(scan_pool* pool, long long number, file_scanner* s, key_subset* used) {
  check_run* run = pool->run;
  scan_job* j = &pool->jobs[number % kScanSlots];
  // The walk saw a regular file, but a while ago: the type is looked at
  // again before the open, so a FIFO put there since is never opened.
  scan_locale_calls_with(run, s, &j->out, &run->english, used, AT_FDCWD, j->path, 0, j->path,
                         pool->mode);
  j->done.store(1);
}

void* worker_main(void* arg) {
  scan_worker* self = static_cast<scan_worker*>(arg);
  scan_pool* pool = self->pool;
  const int i = self->index;
  key_subset* used = (pool->mode & kScanCollect) ? &pool->used_by[i] : nullptr;
  for (;;) {
    const long long number = pool->ticket.fetch_add(1);
    if (!wait_for_job(pool, self, number)) break;  // the walk is over, and this number was never queued
    scan_job_number(pool, number, &pool->scanners[i], used);
    if (pool->awaited.load() == number) {
      pthread_mutex_lock(&pool->lock);
      pthread_cond_signal(&pool->job_done);
      pthread_mutex_unlock(&pool->lock);
    }
  }
  return nullptr;
}

// Scans, on the walk's thread, a queued job that no worker has taken yet,
// if there are more of them than workers (so that none runs dry while the
// walk's thread scans); returns 1 if it did.
int help_with_a_job(scan_pool* pool) {
  long long number = pool->ticket.load();
  while (number + pool->workers < pool->queued.load()) {
    if (!pool->ticket.compare_exchange_weak(number, number + 1)) continue;
    scan_job_number(pool, number, &pool->serial, &pool->run->used);
    return 1;
  }
  return 0;
}

// Waits until job `number` is done, scanning jobs no worker has taken yet
// meanwhile.
void wait_until_done(scan_pool* pool, long long number) {
  scan_job* j = &pool->jobs[number % kScanSlots];
  while (!j->done.load() && help_with_a_job(pool)) {
  }
  if (spin_until([j] { return j->done.load() != 0; })) return;
  pool->awaited.store(number);
  pthread_mutex_lock(&pool->lock);
  while (!j->done.load()) pthread_cond_wait(&pool->job_done, &pool->lock);
  pthread_mutex_unlock(&pool->lock);
  pool->awaited.store(-1);
}

// Reports the oldest job's findings, on the walk's thread.
void report_job(scan_pool* pool, const scan_job* j) {
  if (j->out.overflowed)
    scan_locale_calls_at(pool->run, AT_FDCWD, j->path, 1, j->path, pool->mode & kScanReport);
  else
    report_buffered_findings(pool->run, &j->out, j->path);
}

// Reports the jobs that are done, oldest first. With `all`, waits for
// every job; else only while the ring has no free slot, and then for
// kRefill more jobs than the oldest.
void report_done_jobs(scan_pool* pool, int all) {
  const long long queued = pool->queued.load();
  long long until = -1;  // reports at least up to this job
  if (all)
    until = queued - 1;
  else if (queued - pool->reported == kScanSlots)
    until = pool->reported + kRefill < queued ? pool->reported + kRefill : queued - 1;
  while (pool->reported < queued) {
    scan_job* j = &pool->jobs[pool->reported % kScanSlots];
    if (!j->done.load()) {
      if (pool->reported > until) return;
      wait_until_done(pool, pool->reported);
    }
    if (j->out.size > 0 || j->out.overflowed) report_job(pool, j);
    pool->reported++;
  }
}

void start_workers(scan_pool* pool) {
  int wanted = pool->configured_workers;
  // The walk's thread scans too: the tool starts one worker fewer than the
  // threads it scans on.
  if (wanted < 0) wanted = scan_pool_default_workers() - 1;
  if (wanted < 0) wanted = 0;
  if (wanted > kMaxScanWorkers) wanted = kMaxScanWorkers;
  pool->queued.store(0);
  pool->ticket.store(0);
  pool->reported = 0;
  pool->awaited.store(-1);
  pool->idle.store(0);
  pool->stopping.store(0);
  for (int i = 0; i < wanted; i++) {
    scan_worker* w = &pool->worker_args[i];
    subset_clear(&pool->used_by[i]);
    w->pool = pool;
    w->index = i;
    w->sleeps_for.store(-1);
    if (pthread_create(&pool->threads[i], nullptr, worker_main, w) != 0) break;
    pool->workers++;
  }
}

// Wakes the worker that sleeps for job `number`, if one does.
void wake_worker_for(scan_pool* pool, long long number) {
  if (pool->idle.load() == 0) return;
  for (int i = 0; i < pool->workers; i++) {
    scan_worker* w = &pool->worker_args[i];
    if (w->sleeps_for.load() != number) continue;
    pthread_mutex_lock(&pool->lock);
    pthread_cond_signal(&w->wake);
    pthread_mutex_unlock(&pool->lock);
    return;
  }
}

// The walk's visitor: every file goes to the run's scan pool.
void scan_into_pool(int dir_fd, const char* name, const char* path, void* run) {
  scan_pool_file(static_cast<check_run*>(run), dir_fd, name, path);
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

void check_run_init(check_run* run, scan_pool* pool, FILE* stream) {
  keys_clear(&run->english);
  keys_clear(&run->translation);
  subset_clear(&run->used);
  run->failures = 0;
  run->sink.handler = nullptr;
  run->sink.context = nullptr;
  run->sink.stream = stream;
  run->provide = nullptr;
  run->provider_context = nullptr;
  run->pool = pool;
  scan_pool_init(pool);
}

check_run* check_run_new(FILE* stream) {
  // calloc leaves the pages it gets from the system untouched until used;
  // its own alignment is less than the buffers', so the block is moved up.
  const size_t align = alignof(run_with_pool);
  void* allocation = calloc(1, sizeof(run_with_pool) + align);
  if (!allocation) return nullptr;
  uintptr_t at = ((uintptr_t)allocation + align - 1) & ~(uintptr_t)(align - 1);
  run_with_pool* block = new (reinterpret_cast<void*>(at)) run_with_pool;
  block->allocation = allocation;
  check_run_init(&block->run, &block->pool, stream);
  return &block->run;
}

void check_run_free(check_run* run) {
  if (!run) return;
  scan_pool_destroy(run->pool);
  free(reinterpret_cast<run_with_pool*>(run)->allocation);
}

void scan_pool_init(scan_pool* pool) {
  pool->configured_workers = -1;
  pool->configured_serial_files = kSerialFiles;
  pool->widest_loop = kScanLoopAvx2;
  pool->run = nullptr;
  pool->workers = 0;
  pthread_mutex_init(&pool->lock, nullptr);
  pthread_cond_init(&pool->job_done, nullptr);
  for (scan_worker& w : pool->worker_args) pthread_cond_init(&w.wake, nullptr);
  guard_blocks(pool, 1);
}

void scan_pool_destroy(scan_pool* pool) {
  guard_blocks(pool, 0);
  for (scan_worker& w : pool->worker_args) pthread_cond_destroy(&w.wake);
  pthread_cond_destroy(&pool->job_done);
  pthread_mutex_destroy(&pool->lock);
}

void scan_pool_configure(check_run* run, int workers, int serial_files) {
  run->pool->configured_workers = workers;
  run->pool->configured_serial_files = serial_files;
}

void scan_pool_begin(check_run* run, int mode) {
  scan_pool* pool = run->pool;
  pool->run = run;
  pool->mode = mode;
  pool->files = 0;
  pool->workers = 0;
}

void scan_pool_file(check_run* run, int dir_fd, const char* name, const char* path) {
  scan_pool* pool = run->pool;
  if (pool->workers == 0) {
    if (pool->files < pool->configured_serial_files) {
      pool->files++;
      scan_locale_calls_at(run, dir_fd, name, 1, path, pool->mode);
      return;
    }
    pool->files++;
    if (pool->files == pool->configured_serial_files + 1) start_workers(pool);
    if (pool->workers == 0) {
      scan_locale_calls_at(run, dir_fd, name, 1, path, pool->mode);
      return;
    }
  }
  report_done_jobs(pool, 0);  // makes room in the ring
  const long long number = pool->queued.load();
  const int slot = (int)(number % kScanSlots);
  scan_job* j = &pool->jobs[slot];
  size_t len = strnlen(path, sizeof j->path - 1);
  memcpy(j->path, path, len);
  j->path[len] = '\0';
  j->out = finding_buffer{pool->job_findings[slot], kJobFindingBytes, 0, 0};
  j->done.store(0);
  pool->queued.store(number + 1);
  wake_worker_for(pool, number);
}

void scan_pool_end(check_run* run) {
  scan_pool* pool = run->pool;
  if (pool->workers == 0) return;
  report_done_jobs(pool, 1);
  pool->stopping.store(1);
  pthread_mutex_lock(&pool->lock);
  for (int i = 0; i < pool->workers; i++) pthread_cond_signal(&pool->worker_args[i].wake);
  pthread_mutex_unlock(&pool->lock);
  for (int i = 0; i < pool->workers; i++) {
    pthread_join(pool->threads[i], nullptr);
    if (pool->mode & kScanCollect)
      for (int k = 0; k < kMaxKeys; k++) run->used.member[k] |= pool->used_by[i].member[k];
  }
  pool->workers = 0;
}

void scan_locale_calls_in_dir(check_run* run, const char* dir, int mode) {
  scan_pool_begin(run, mode);
  walk_source_files(dir, scan_into_pool, run);
  scan_pool_end(run);
}
