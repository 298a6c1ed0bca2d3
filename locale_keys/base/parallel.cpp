/*
 * Hands out indices from one atomic counter to several threads, the caller among them, and joins
 * them before returning.
 */
#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "locale_keys_core/check_run.h"

namespace locale_keys {

int thread_count(int threads) {
  return threads > 0 ? threads : std::max(1, scan_pool_default_workers());
}

void parallel_for(size_t n, int threads, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next++) < n;) work(i);
  };
  size_t count = std::min<size_t>((size_t)thread_count(threads), n);
  std::vector<std::thread> pool;
  // Starts at 1 because the caller is a worker too: with n of 0 or 1 no thread is made. The
  // threads use this call's locals by reference, so they must be joined before it returns.
  for (size_t t = 1; t < count; t++) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

}  // namespace locale_keys
