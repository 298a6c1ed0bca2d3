// The monotonic clock, for the language server's timeouts and durations.
#ifndef LOCALE_KEYS_BASE_CLOCK_H_
#define LOCALE_KEYS_BASE_CLOCK_H_

#include <time.h>

namespace locale_keys {

// Seconds on the monotonic clock, counted from an arbitrary start.
inline double monotonic_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

}  // namespace locale_keys

#endif  // LOCALE_KEYS_BASE_CLOCK_H_
