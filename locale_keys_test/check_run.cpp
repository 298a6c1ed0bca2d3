#include "locale_keys_core/check_run.h"

#include <stdlib.h>

#include "scan/scan_pool.h"

namespace {

// What check_run_new allocates: a run and its pool in one block.
struct run_with_pool {
  check_run run;
  scan_pool pool;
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
  run_with_pool* block = static_cast<run_with_pool*>(calloc(1, sizeof(run_with_pool)));
  if (!block) return nullptr;
  check_run_init(&block->run, &block->pool, stream);
  return &block->run;
}

void check_run_free(check_run* run) {
  if (!run) return;
  scan_pool_destroy(run->pool);
  free(reinterpret_cast<run_with_pool*>(run));
}
