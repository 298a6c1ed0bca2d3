// Work on several threads: one item at a time from a shared counter.
#ifndef LOCALE_KEYS_BASE_PARALLEL_H_
#define LOCALE_KEYS_BASE_PARALLEL_H_

#include <stddef.h>

#include <functional>

namespace locale_keys {

// The number of threads to use when asked for `threads` (0: one per CPU the
// process may use, as the test's scan chooses, at least one).
int thread_count(int threads);

// Calls work(i) for every i below n, on up to `threads` threads (counted
// as thread_count does; the calling thread is one of them), and returns
// when all are done.
void parallel_for(size_t n, int threads, const std::function<void(size_t)>& work);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_BASE_PARALLEL_H_
