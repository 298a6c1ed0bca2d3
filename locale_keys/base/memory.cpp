/*
 * Raises glibc's trim threshold to 1 GiB and its mapping threshold to 32 MiB.
 */
#include "base/memory.h"

#include <malloc.h>

namespace locale_keys {

void keep_freed_memory() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 25);
}

}  // namespace locale_keys
