#include "scan/call_scan.h"

#include <stdio.h>
#include <string.h>

#include "failures.h"
#include "piece_reader.h"

const char kGetCall[] = "GetLocaleText(";
const char kFormatCall[] = "FormatLocaleText(";

// One pass over `path` for `call`; report mode when `used` is NULL.
static void scan_pass(const key_set* english, key_set* used, const char* path, const char* call) {
  piece_reader reader;
  if (!path || !call || !piece_reader_open(&reader, path, kSourcePieceBytes)) return;
  const size_t call_len = strlen(call);
  const int take_later_quote = strcmp(call, kFormatCall) == 0;
  // 64 bits so that a file of more than 2^31 lines still gets true numbers.
  long long line_no = 0;
  const char* piece;
  size_t len;
  while (piece_reader_next(&reader, &piece, &len)) {
    line_no++;
    // The piece is text up to its first NUL byte.
    const char* nul = (const char*)memchr(piece, '\0', len);
    if (nul) len = (size_t)(nul - piece);
    size_t cursor = 0;
    for (;;) {
      const char* hit = (const char*)memmem(piece + cursor, len - cursor, call, call_len);
      if (!hit) break;
      size_t q = (size_t)(hit - piece) + call_len;
      const char* open = nullptr;
      if (q < len && piece[q] == '"')
        open = piece + q;
      else if (take_later_quote)
        open = (const char*)memchr(piece + q, '"', len - q);
      if (!open) {
        cursor = q;
        continue;
      }
      const char* key_start = open + 1;
      const char* close =
          (const char*)memchr(key_start, '"', (size_t)(piece + len - key_start));
      if (!close) break;
      size_t key_len = (size_t)(close - key_start);
      if (key_len > (size_t)kMaxKeyBytes) key_len = kMaxKeyBytes;
      char key[kMaxKeyBytes + 1];
      memcpy(key, key_start, key_len);
      key[key_len] = '\0';
      if (!used) {
        if (!keys_contains(english, key)) {
          fprintf(stderr, "FAIL %s:%lld locale call missing English key [%s]\n", path, line_no,
                  key);
          count_failure();
        }
      } else if (keys_contains(english, key)) {
        keys_add(used, key);
      }
      cursor = (size_t)(close - piece) + 1;
    }
  }
  piece_reader_close(&reader);
}

void scan_locale_literal_calls_in_file(const key_set* english, const char* path, const char* call) {
  scan_pass(english, nullptr, path, call);
}

void scan_used_locale_literal_calls_in_file(const key_set* english, key_set* used,
                                            const char* path, const char* call) {
  if (!used) return;
  scan_pass(english, used, path, call);
}

void scan_locale_get_calls_in_file(const key_set* english, const char* path) {
  scan_locale_literal_calls_in_file(english, path, kGetCall);
  scan_locale_literal_calls_in_file(english, path, kFormatCall);
}

void scan_used_locale_get_calls_in_file(const key_set* english, key_set* used, const char* path) {
  scan_used_locale_literal_calls_in_file(english, used, path, kGetCall);
  scan_used_locale_literal_calls_in_file(english, used, path, kFormatCall);
}
