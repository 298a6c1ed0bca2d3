// Reading UTF-8 in bytes that may not be UTF-8: what the output formats
// show of keys and paths.
#ifndef LOCALE_KEYS_BASE_UTF8_H_
#define LOCALE_KEYS_BASE_UTF8_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <string_view>

namespace locale_keys {

// The length (1 to 4) of the valid UTF-8 sequence that starts at text[i],
// or 0 when none does there: a stray continuation byte, a lead byte that
// no code point has (C0, C1, F5 to FF), a short or cut sequence, an
// overlong form, a surrogate, or a code point past U+10FFFF.
inline size_t utf8_sequence_length(std::string_view text, size_t i) {
  unsigned char ch = (unsigned char)text[i];
  size_t len = ch < 0x80 ? 1 : ch >= 0xc2 && ch < 0xe0 ? 2 : ch >= 0xe0 && ch < 0xf0 ? 3
               : ch >= 0xf0 && ch < 0xf5 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  for (size_t k = 1; k < len; k++)
    if (((unsigned char)text[i + k] & 0xc0) != 0x80) return 0;
  unsigned char next = len > 1 ? (unsigned char)text[i + 1] : 0;
  if ((ch == 0xe0 && next < 0xa0) || (ch == 0xed && next >= 0xa0) ||
      (ch == 0xf0 && next < 0x90) || (ch == 0xf4 && next >= 0x90))
    return 0;
  return len;
}

// The first place at or after i that does not start eight bytes of ASCII
// without a NUL (i itself when none does): where a byte-by-byte check of
// UTF-8 has to go on. (With no high bit set, a byte is 0 exactly where
// subtracting 1 from it sets its high bit.)
inline size_t skip_plain_ascii(std::string_view text, size_t i) {
  const uint64_t high = 0x8080808080808080u, ones = 0x0101010101010101u;
  for (uint64_t word; text.size() - i >= sizeof word; i += sizeof word) {
    memcpy(&word, text.data() + i, sizeof word);
    if ((word & high) != 0 || ((word - ones) & high) != 0) break;
  }
  return i;
}

}  // namespace locale_keys

#endif  // LOCALE_KEYS_BASE_UTF8_H_
