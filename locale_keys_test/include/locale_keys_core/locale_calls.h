// The locale calls in the bytes of one source file held in memory, found as
// the test's scan finds them, with their places as editors count them.
//
// The bytes are cut into the scan's pieces (piece_length, kSourcePieceBytes)
// and every piece that may hold a call goes through the scan's own
// extraction, so the calls and keys are exactly those the test reads. For
// programs that need the calls themselves (call sites, references); the
// test never calls this.
#ifndef LOCALE_KEYS_CORE_LOCALE_CALLS_H_
#define LOCALE_KEYS_CORE_LOCALE_CALLS_H_

#include <stddef.h>

// One call and its literal key.
struct locale_call {
  int is_format;           // 1 for FormatLocaleText, 0 for GetLocaleText
  long long line;          // physical line, from 1
  long long column;        // byte column in that line where the key starts, from 1
  long long piece_line;    // the line as the test counts it: in pieces, from 1
  long long piece_column;  // the column in that piece, as the test's findings give it
  const char* key;         // the key, cut to kMaxKeyBytes (key_len bytes, no NUL)
  size_t key_len;
};

// Receives each call; the call and its key are valid during the call only.
typedef void (*locale_call_visitor)(const locale_call* call, void* context);

// Calls `visit` for every locale call in the `size` bytes at `bytes`, in
// order of position (a GetLocaleText and a FormatLocaleText call that share
// their parenthesis come in that order).
void find_locale_calls(const char* bytes, size_t size, locale_call_visitor visit, void* context);

#endif  // LOCALE_KEYS_CORE_LOCALE_CALLS_H_
