#include "locale_keys_core/check_run.h"

#include <stdint.h>
#include <stdlib.h>

#include <new>

#include "scan/scan_pool.h"

namespace {

// What check_run_new allocates: a run and its pool in one block, aligned as
// the pool's read buffers want, and where the allocation starts.
struct run_with_pool {
  check_run run;
  scan_pool pool;
  void* allocation;
};

}  // namespace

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
