#include "locale_keys_core/check_run.h"

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <new>
#ifdef __linux__
#include <sched.h>
#endif

#include "scan/scan_pool.h"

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
  pool->watching = 0;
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

