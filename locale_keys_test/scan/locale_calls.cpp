#include "locale_keys_core/locale_calls.h"

#include <string.h>

#include "locale_keys_core/locale_format.h"
#include "scan/call_extract.h"

namespace {

// The pieces the test reads a line of `len` bytes (its newline included) as.
long long pieces_of_line(size_t len) {
  return len <= kSourcePieceBytes ? 1
                                  : (long long)((len + kSourcePieceBytes - 1) / kSourcePieceBytes);
}

}  // namespace

void find_locale_calls(const char* data, size_t size, locale_call_visitor visit, void* context) {
  long long line = 1;    // the physical line of line_start
  long long pieces = 0;  // pieces of the lines before it
  size_t line_start = 0, counted = 0, from = 0;
  while (from < size) {
    const char* tail = find_call_tail(data + from, size - from);
    if (!tail) break;
    const size_t at = (size_t)(tail - data);
    // Every line that ends before the tail is counted.
    while (const char* nl = (const char*)memchr(data + counted, '\n', at - counted)) {
      const size_t next = (size_t)(nl - data) + 1;
      pieces += pieces_of_line(next - line_start);
      line++;
      counted = line_start = next;
    }
    counted = at;
    // The piece that holds the tail, as the test reads the line.
    const size_t into_line = (at - line_start) / kSourcePieceBytes;
    const size_t piece = line_start + into_line * kSourcePieceBytes;
    const size_t end = piece + piece_length(data + piece, size - piece, kSourcePieceBytes, 1);
    locale_call call;
    call.line = line;
    call.piece_line = pieces + (long long)into_line + 1;
    extract_calls(data + piece, end - piece, at - piece, 1, 1,
                  [&](int is_format, size_t column, const char* key, size_t len) {
                    call.is_format = is_format;
                    call.piece_column = (long long)column;
                    call.column = (long long)(piece - line_start + column);
                    call.key = key;
                    call.key_len = len > (size_t)kMaxKeyBytes ? (size_t)kMaxKeyBytes : len;
                    visit(&call, context);
                  });
    from = end;
  }
}
