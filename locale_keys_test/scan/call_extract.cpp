#include "scan/call_extract.h"

#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
#include <emmintrin.h>
#endif

const char kGetCall[] = "GetLocaleText(";
const char kFormatCall[] = "FormatLocaleText(";
const char kCallTail[] = "LocaleText(";

// Compares the first and last bytes of 16 positions at a time; the rare
// positions where both match are checked in full.
const char* find_call_tail(const char* p, size_t n) {
  if (n < kCallTailLen) return nullptr;
  const size_t last = n - kCallTailLen;  // last position where it fits
  size_t i = 0;
#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
  const __m128i first_byte = _mm_set1_epi8(kCallTail[0]);
  const __m128i last_byte = _mm_set1_epi8(kCallTail[kCallTailLen - 1]);
  for (; i + 15 <= last; i += 16) {
    __m128i a = _mm_loadu_si128((const __m128i*)(p + i));
    __m128i b = _mm_loadu_si128((const __m128i*)(p + i + kCallTailLen - 1));
    unsigned mask = (unsigned)_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(a, first_byte), _mm_cmpeq_epi8(b, last_byte)));
    while (mask) {
      size_t at = i + (size_t)__builtin_ctz(mask);
      if (same_bytes<kCallTailLen>(p + at, kCallTail)) return p + at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last; i++) {
    if (p[i] == kCallTail[0] && same_bytes<kCallTailLen>(p + i, kCallTail)) return p + i;
  }
  return nullptr;
}
