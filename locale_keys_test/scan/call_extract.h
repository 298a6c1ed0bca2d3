// What a locale call is: taking the literal key of a call whose call text
// has been found in a line piece, and finding the calls of a piece given as
// a string.
//
// For "GetLocaleText(" the key is the quoted text that starts right after
// the parenthesis; for "FormatLocaleText(" it is the first quoted text after
// the parenthesis on the piece. After a key, the search for the same call
// text goes on after its closing quote. There are no escapes, and a NUL byte
// hides the rest of the piece. Both call texts end in "LocaleText(", so one
// search for that tail serves both, with a cursor per call text, as if the
// piece were searched once per call text. The scan of a file
// (scan/call_scan.h) finds the tails in its own pass over the bytes and
// hands each to take_call_at; extract_calls does the same on a string.
#ifndef LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_
#define LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>

#if defined(__SSE2__) && !defined(LOCALE_KEYS_PORTABLE)
#include <emmintrin.h>
#define LOCALE_KEYS_SSE2 1
// AVX2 code is built beside it for the processors that have AVX2, and
// chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LOCALE_KEYS_AVX2 1
#endif
#endif

// The two call texts, each with its opening parenthesis.
extern const char kGetCall[];     // "GetLocaleText("
extern const char kFormatCall[];  // "FormatLocaleText("
constexpr size_t kGetCallLen = sizeof "GetLocaleText(" - 1;
constexpr size_t kFormatCallLen = sizeof "FormatLocaleText(" - 1;

// The tail both call texts end in; a piece without it holds no call.
extern const char kCallTail[];  // "LocaleText("
constexpr size_t kCallTailLen = sizeof "LocaleText(" - 1;

// Compares N bytes (2 to 16) with two overlapping word loads: for the short
// fixed texts here, far cheaper than a byte loop or a library call.
template <size_t N>
inline int same_bytes(const char* a, const char* b) {
  static_assert(N >= 2 && N <= 16, "two overlapping words cover N bytes");
  if constexpr (N >= 8) {
    uint64_t x, y, z, w;
    memcpy(&x, a, 8), memcpy(&y, b, 8), memcpy(&z, a + N - 8, 8), memcpy(&w, b + N - 8, 8);
    return x == y && z == w;
  } else if constexpr (N >= 4) {
    uint32_t x, y, z, w;
    memcpy(&x, a, 4), memcpy(&y, b, 4), memcpy(&z, a + N - 4, 4), memcpy(&w, b + N - 4, 4);
    return x == y && z == w;
  } else {
    uint16_t x, y, z, w;
    memcpy(&x, a, 2), memcpy(&y, b, 2), memcpy(&z, a + N - 2, 2), memcpy(&w, b + N - 2, 2);
    return x == y && z == w;
  }
}

// Returns the first occurrence of kCallTail in p[0, n), or NULL. Where
// SSE2 is there (every x86-64), 16 positions at a time; elsewhere, or with
// LOCALE_KEYS_PORTABLE defined, byte by byte: the test suite runs both.
const char* find_call_tail(const char* p, size_t n);

// Returns the first position in [from, end) of a byte that can end the
// search for a quote on a piece: a double quote, a newline or a NUL; `end`
// if there is none. Bytes up to p[readable) may be read (readable >= end):
// with SSE2, 16 at a time where they lie before `readable`.
inline size_t find_quote_or_stop(const char* p, size_t from, size_t end, size_t readable) {
#ifdef LOCALE_KEYS_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (from < end && from + 16 <= readable) {
    __m128i v = _mm_loadu_si128((const __m128i*)(p + from));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, newline)), _mm_cmpeq_epi8(v, zero)));
    if (mask) {
      size_t at = from + (size_t)__builtin_ctz(mask);
      return at < end ? at : end;
    }
    from += 16;
  }
#else
  (void)readable;
#endif
  for (; from < end; from++) {
    char ch = p[from];
    if (ch == '"' || ch == '\n' || ch == '\0') return from;
  }
  return end;
}

// Finders of the stops (double quote, newline, NUL) among the 64 bytes at
// p, bit i for p[i], for take_call_at: kVector says whether there is one;
// without one, the stops are searched a byte at a time.
struct stops_by_bytes {
  static const bool kVector = false;
  static uint64_t in_64(const char*) { return 0; }
};

#ifdef LOCALE_KEYS_SSE2
struct stops_sse2 {
  static const bool kVector = true;
  static uint64_t in_64(const char* p) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    uint64_t stops = 0;
    for (int i = 0; i < 4; i++) {
      __m128i v = _mm_loadu_si128((const __m128i*)(p + 16 * i));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, newline)),
                                 _mm_cmpeq_epi8(v, zero));
      stops |= (uint64_t)(unsigned)_mm_movemask_epi8(hit) << (16 * i);
    }
    return stops;
  }
};
#endif

#ifdef LOCALE_KEYS_AVX2
// For code built for a processor that has AVX2 only.
struct stops_avx2 {
  static const bool kVector = true;
  __attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt"))) static uint64_t in_64(const char* p) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    __m256i v0 = _mm256_loadu_si256((const __m256i*)p);
    __m256i v1 = _mm256_loadu_si256((const __m256i*)(p + 32));
    __m256i h0 = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v0, quote), _mm256_cmpeq_epi8(v0, newline)),
        _mm256_cmpeq_epi8(v0, zero));
    __m256i h1 = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v1, quote), _mm256_cmpeq_epi8(v1, newline)),
        _mm256_cmpeq_epi8(v1, zero));
    return (uint64_t)(uint32_t)_mm256_movemask_epi8(h0) |
           (uint64_t)(uint32_t)_mm256_movemask_epi8(h1) << 32;
  }
};
#endif

// Where the next search for each call text goes on, indexed by is_format,
// as offsets in the file: a tail counts for a call text only when the whole
// call text starts at or after that call text's cursor (and on the tail's
// piece). A cursor never points past the start of a later piece, so it
// needs no reset when a piece begins; both start at 0.
struct call_cursors {
  off_t next[2];
};

// Takes the call whose tail kCallTail starts at data[t], in the piece
// data[piece, end) (the tail lies whole in it, and no NUL byte comes before
// it on the piece); data[0] is at file offset `origin`, and bytes up to
// data[readable) may be read (readable >= end). If a wanted call text ends
// there, and its literal closes on the piece, calls on_key(is_format,
// column, key, key_len), with `column` the 1-based byte of the piece where
// the key starts (keys are not cut); moves that call text's cursor on. At
// most one call text ends at a tail. `Stops` finds the literal's quotes
// (stops_by_bytes, stops_sse2, ...).
template <class Stops, class OnKey>
__attribute__((always_inline)) inline void take_call_at(const char* data, size_t readable,
                                                        off_t origin, size_t piece, size_t end,
                                                        size_t t, call_cursors* cursors,
                                                        int want_get, int want_format,
                                                        OnKey&& on_key) {
  constexpr size_t get_prefix = kGetCallLen - kCallTailLen;        // "Get"
  constexpr size_t format_prefix = kFormatCallLen - kCallTailLen;  // "Format"
  const off_t pos = origin + (off_t)t;
  const off_t piece_start = origin + (off_t)piece;
  // Which call text ends here, if any: its whole text must lie on the
  // piece, at or after that call text's cursor.
  int is_format;
  const off_t from_get = cursors->next[0] > piece_start ? cursors->next[0] : piece_start;
  const off_t from_format = cursors->next[1] > piece_start ? cursors->next[1] : piece_start;
  if (want_get && pos - (off_t)get_prefix >= from_get &&
      same_bytes<get_prefix>(data + t - get_prefix, kGetCall))
    is_format = 0;
  else if (want_format && pos - (off_t)format_prefix >= from_format &&
           same_bytes<format_prefix>(data + t - format_prefix, kFormatCall))
    is_format = 1;
  else
    return;
  // The first two stops from the parenthesis on: the literal's quotes when
  // there is one. GetLocaleText's must open right at the parenthesis;
  // FormatLocaleText's is the first quote after it.
  const size_t q = t + kCallTailLen;
  size_t open, close;
  uint64_t stops = 0, after_open = 0;
  if (Stops::kVector && q + 64 <= readable) {
    stops = Stops::in_64(data + q);
    if (end - q < 64) stops &= (1ull << (end - q)) - 1;
    after_open = stops & (stops - 1);
  }
  if (__builtin_expect(after_open != 0, 1)) {
    // Both stops lie before the end of the piece.
    open = q + (size_t)__builtin_ctzll(stops);
    close = q + (size_t)__builtin_ctzll(after_open);
    size_t next = q;  // no literal
    if (data[open] == '"' && (is_format || open == q)) {
      if (__builtin_expect(data[close] == '"', 1))
        on_key(is_format, open + 2 - piece, data + open + 1, close - open - 1);
      next = close + 1;
    }
    cursors->next[is_format] = origin + (off_t)next;
    return;
  }
  open = find_quote_or_stop(data, q, end, readable);
  close = open < end ? find_quote_or_stop(data, open + 1, end, readable) : end;
  const int opens = open < end && data[open] == '"' && (is_format || open == q);
  size_t next = q;  // no literal
  if (opens) {
    if (__builtin_expect(close < end && data[close] == '"', 1))
      on_key(is_format, open + 2 - piece, data + open + 1, close - open - 1);
    // After the closing quote; or, when the literal does not close, after
    // the newline or NUL byte that ends it, or at the end of the piece.
    next = close < end ? close + 1 : end;
  }
  cursors->next[is_format] = origin + (off_t)next;
}

// Finds the calls in the piece of `len` bytes at `piece` (its text ends at
// its first NUL byte), starting the search at `first_tail` (0, or where the
// piece's first tail is known to lie), and hands each to take_call_at. For
// each call of a wanted kind whose literal closes on the piece, calls
// on_key(is_format, column, key, key_len), with `column` the 1-based byte
// where the key starts; keys are not cut. GetLocaleText calls come in order
// of position, and so do FormatLocaleText calls; the two interleave by
// position.
template <class OnKey>
inline void extract_calls(const char* piece, size_t len, size_t first_tail, int want_get,
                          int want_format, OnKey&& on_key) {
  const char* nul = (const char*)memchr(piece, '\0', len);
  if (nul) len = (size_t)(nul - piece);
  call_cursors cursors = {{0, 0}};
  size_t from = first_tail;
  const char* tail;
  while (from <= len && (tail = find_call_tail(piece + from, len - from)) != nullptr) {
    size_t t = (size_t)(tail - piece);
#ifdef LOCALE_KEYS_SSE2
    take_call_at<stops_sse2>(piece, len, 0, 0, len, t, &cursors, want_get, want_format, on_key);
#else
    take_call_at<stops_by_bytes>(piece, len, 0, 0, len, t, &cursors, want_get, want_format, on_key);
#endif
    from = t + kCallTailLen;
  }
}

#endif  // LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_
