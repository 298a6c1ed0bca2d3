// Short names for the language server's two position encodings, for the
// tables of its tests.
#ifndef LOCALE_KEYS_TEST_TESTS_LSP_ENCODINGS_H_
#define LOCALE_KEYS_TEST_TESTS_LSP_ENCODINGS_H_

#include "lsp/positions.h"

namespace locale_keys::lsp {

// Positions counted in UTF-16 code units (the protocol's default).
inline constexpr PositionEncoding kUtf16 = PositionEncoding::kUtf16;
// Positions counted in bytes.
inline constexpr PositionEncoding kUtf8 = PositionEncoding::kUtf8;

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_TEST_TESTS_LSP_ENCODINGS_H_
