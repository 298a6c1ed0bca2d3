#include "scan/scan_pool.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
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

// Files queued before the workers are woken for them.
const long long kHandOver = 4;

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

void* worker_main(void* arg) {
  const scan_worker* self = static_cast<const scan_worker*>(arg);
  scan_pool* pool = self->pool;
  const int i = self->index;
  check_run* run = pool->run;
  key_subset* used = (pool->mode & kScanCollect) ? &pool->used_by[i] : nullptr;
  pthread_mutex_lock(&pool->lock);
  for (;;) {
    while (!pool->stopping && pool->taken == pool->queued) pthread_cond_wait(&pool->work, &pool->lock);
    if (pool->taken == pool->queued) break;  // stopping, and nothing left
    scan_job* j = &pool->jobs[pool->taken++ % kScanSlots];
    pthread_mutex_unlock(&pool->lock);
    // The walk saw a regular file, but a while ago: the type is looked at
    // again before the open, so a FIFO put there since is never opened.
    scan_locale_calls_with(run, &pool->scanners[i], &j->out, &run->english, used, AT_FDCWD,
                           j->path, 0, j->path, pool->mode);
    pthread_mutex_lock(&pool->lock);
    j->done = 1;
    pthread_cond_signal(&pool->done);
  }
  pthread_mutex_unlock(&pool->lock);
  return nullptr;
}

// Reports the oldest job's findings. Called on the walk's thread, without
// the lock: the slot is not reused before `reported` moves past it.
void report_job(scan_pool* pool, const scan_job* j) {
  if (j->out.overflowed)
    scan_locale_calls_at(pool->run, AT_FDCWD, j->path, 1, j->path, pool->mode & kScanReport);
  else
    report_buffered_findings(pool->run, &j->out, j->path);
}

// Reports the jobs that are done, oldest first, with the lock held (it is
// let go while a job with findings is reported). With `all`, waits for
// every job; else only while the ring has no free slot.
void report_done_jobs_locked(scan_pool* pool, int all) {
  for (;;) {
    long long in_flight = pool->queued - pool->reported;
    if (in_flight == 0) return;
    scan_job* j = &pool->jobs[pool->reported % kScanSlots];
    if (!j->done) {
      if (!all && in_flight < kScanSlots) return;
      pthread_cond_broadcast(&pool->work);  // jobs handed over but not yet woken for
      pthread_cond_wait(&pool->done, &pool->lock);
      continue;
    }
    if (j->out.size > 0 || j->out.overflowed) {
      pthread_mutex_unlock(&pool->lock);
      report_job(pool, j);
      pthread_mutex_lock(&pool->lock);
    }
    pool->reported++;
  }
}

void start_workers(scan_pool* pool) {
  int wanted = pool->configured_workers >= 0 ? pool->configured_workers : scan_pool_default_workers();
  if (wanted > kMaxScanWorkers) wanted = kMaxScanWorkers;
  pool->queued = pool->taken = pool->reported = 0;
  pool->stopping = 0;
  for (int i = 0; i < wanted; i++) {
    subset_clear(&pool->used_by[i]);
    pool->worker_args[i] = scan_worker{pool, i};
    if (pthread_create(&pool->threads[i], nullptr, worker_main, &pool->worker_args[i]) != 0) break;
    pool->workers++;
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
  pthread_cond_init(&pool->work, nullptr);
  pthread_cond_init(&pool->done, nullptr);
  guard_blocks(pool, 1);
}

void scan_pool_destroy(scan_pool* pool) {
  guard_blocks(pool, 0);
  pthread_cond_destroy(&pool->done);
  pthread_cond_destroy(&pool->work);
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
  pthread_mutex_lock(&pool->lock);
  report_done_jobs_locked(pool, 0);  // makes room in the ring
  scan_job* j = &pool->jobs[pool->queued % kScanSlots];
  strncpy(j->path, path, sizeof j->path - 1);
  j->path[sizeof j->path - 1] = '\0';
  j->out = finding_buffer{j->findings, sizeof j->findings, 0, 0};
  j->done = 0;
  pool->queued++;
  // Waking a worker costs a system call; a few files at a time are handed
  // over with one. Whoever waits for a job first wakes them all.
  if (pool->queued - pool->taken >= kHandOver) pthread_cond_broadcast(&pool->work);
  pthread_mutex_unlock(&pool->lock);
}

void scan_pool_end(check_run* run) {
  scan_pool* pool = run->pool;
  if (pool->workers == 0) return;
  pthread_mutex_lock(&pool->lock);
  report_done_jobs_locked(pool, 1);
  pool->stopping = 1;
  pthread_cond_broadcast(&pool->work);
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
