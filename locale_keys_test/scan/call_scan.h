// Finds the literal keys passed to the locale calls in one source file.
//
// The calls are found by plain text search, piece by piece (a piece is a
// line of at most kSourcePieceBytes bytes; longer lines arrive as several
// pieces, each counted as a line). For "GetLocaleText(" the key is the
// quoted text that starts right after the parenthesis; for
// "FormatLocaleText(" it is the first quoted text after the parenthesis on
// the same piece. There are no escapes, and a NUL byte hides the rest of
// its piece. Keys are cut to kMaxKeyBytes bytes.
#ifndef LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_
#define LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_

#include <stddef.h>

#include "locale_data/key_set.h"

// Most bytes in one read from a source file.
const size_t kSourcePieceBytes = 2047;

// The two call texts, each with its opening parenthesis.
extern const char kGetCall[];     // "GetLocaleText("
extern const char kFormatCall[];  // "FormatLocaleText("

// Report mode for one file: prints "FAIL <path>:<line> locale call missing
// English key [<key>]" for each literal key that `english` lacks, all
// GetLocaleText findings first, then all FormatLocaleText findings, each in
// line order. A file that cannot be opened (or is no regular file) is
// skipped silently.
void scan_locale_get_calls_in_file(const key_set* english, const char* path);

// Collect mode for one file: adds each literal key that `english` holds to
// `used`. Prints nothing.
void scan_used_locale_get_calls_in_file(const key_set* english, key_set* used, const char* path);

// Report mode, one pass over the file for one call text.
void scan_locale_literal_calls_in_file(const key_set* english, const char* path, const char* call);

// Collect mode, one pass over the file for one call text.
void scan_used_locale_literal_calls_in_file(const key_set* english, key_set* used,
                                            const char* path, const char* call);

#endif  // LOCALE_KEYS_TEST_SCAN_CALL_SCAN_H_
