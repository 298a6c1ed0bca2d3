// What a locale call is: finding the calls in one line piece and taking the
// literal key of each, on a string alone.
//
// For "GetLocaleText(" the key is the quoted text that starts right after
// the parenthesis; for "FormatLocaleText(" it is the first quoted text after
// the parenthesis on the piece. After a key, the search for the same call
// text goes on after its closing quote. There are no escapes, and a NUL byte
// hides the rest of the piece. Both call texts end in "LocaleText(", so one
// search for that tail serves both, with a cursor per call text, as if the
// piece were searched once per call text.
#ifndef LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_
#define LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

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

// Finds the calls in the piece of `len` bytes at `piece` (its text ends at
// its first NUL byte), starting the search at `first_tail` (0, or where the
// piece's first tail is known to lie). For each call of a wanted kind whose
// literal closes on the piece, calls on_key(is_format, column, key, key_len),
// with `column` the 1-based byte where the key starts; keys are not cut.
// GetLocaleText calls come in order of position, and so do FormatLocaleText
// calls; the two interleave by position.
template <class OnKey>
inline void extract_calls(const char* piece, size_t len, size_t first_tail, int want_get,
                          int want_format, OnKey&& on_key) {
  const char* nul = (const char*)memchr(piece, '\0', len);
  if (nul) len = (size_t)(nul - piece);
  // Takes the literal of a call whose parenthesis ends at q. Returns where
  // that call text's next search starts: after the literal's closing quote,
  // at q when there is no literal, or past the end when it does not close.
  auto take_literal = [&](size_t q, int is_format) -> size_t {
    const char* open = nullptr;
    if (q < len && piece[q] == '"')
      open = piece + q;
    else if (is_format)
      open = (const char*)memchr(piece + q, '"', len - q);
    if (!open) return q;
    const char* key = open + 1;
    const char* close = (const char*)memchr(key, '"', (size_t)(piece + len - key));
    if (!close) return len + 1;
    on_key(is_format, (size_t)(key - piece) + 1, key, (size_t)(close - key));
    return (size_t)(close - piece) + 1;
  };
  constexpr size_t get_prefix = kGetCallLen - kCallTailLen;        // "Get"
  constexpr size_t format_prefix = kFormatCallLen - kCallTailLen;  // "Format"
  size_t get_cursor = 0, format_cursor = 0, from = first_tail;
  const char* tail;
  while (from <= len && (tail = find_call_tail(piece + from, len - from)) != nullptr) {
    size_t t = (size_t)(tail - piece);
    size_t q = t + kCallTailLen;
    if (want_get && t >= get_cursor + get_prefix &&
        same_bytes<get_prefix>(piece + t - get_prefix, kGetCall))
      get_cursor = take_literal(q, 0);
    if (want_format && t >= format_cursor + format_prefix &&
        same_bytes<format_prefix>(piece + t - format_prefix, kFormatCall))
      format_cursor = take_literal(q, 1);
    from = q;
  }
}

#endif  // LOCALE_KEYS_TEST_SCAN_CALL_EXTRACT_H_
