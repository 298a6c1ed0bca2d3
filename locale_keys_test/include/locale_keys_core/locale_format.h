// The project's layout and the locale format's fixed facts, in one place:
// where the test finds its files, the limits every reader keeps, the one
// rule that cuts a file into line pieces, and the rules that read a piece.
//
// Whatever must see a file as the test sees it uses these: the test's
// loader and scan, and the companion's document reader, fix planner, call
// sites and position map.
#ifndef LOCALE_KEYS_CORE_LOCALE_FORMAT_H_
#define LOCALE_KEYS_CORE_LOCALE_FORMAT_H_

#include <stddef.h>

// The project's paths, relative to its root.
extern const char kEnglishPath[];  // "locales/en.txt"
extern const char kLocalesDir[];   // "locales"
// The number of source roots.
const int kSourceRootCount = 2;
// The source roots, in the order they are scanned: "src", then "vendor/dovra/src".
extern const char* const kSourceRoots[kSourceRootCount];

// Most keys one key set (one locale file) holds.
const int kMaxKeys = 2048;
// Most bytes in one key; longer keys are cut to this length.
const int kMaxKeyBytes = 127;
// Most bytes in one line piece of a locale file.
const size_t kLocalePieceBytes = 511;
// Most bytes in one line piece of a source file.
const size_t kSourcePieceBytes = 2047;
// Most bytes in one path the walk joins; longer paths are left out.
const int kMaxPathBytes = 511;

// The one rule that cuts a file into pieces. A piece is what
// fgets(buf, piece_max + 1, f) would return: the bytes up to and including
// the next newline, but at most piece_max bytes, so a longer line arrives
// as several pieces; only the newline byte ends a piece. Returns the length
// of the piece that starts at `bytes`, of which `avail` are at hand: up to
// and including the first newline among the first piece_max bytes; else
// piece_max bytes; else, when no more bytes follow (`at_eof`), all `avail`.
// Returns 0 when more bytes are needed to tell, and when `avail` is 0.
size_t piece_length(const char* bytes, size_t avail, size_t piece_max, int at_eof);

// The length of the text of the piece of `len` bytes at `piece`: its bytes
// before its first NUL byte, without the trailing '\n' and '\r' bytes.
size_t piece_text_length(const char* piece, size_t len);

// Shortens the line of *len bytes at `line` by all its trailing '\n' and
// '\r' bytes. No effect when `line` or `len` is absent.
void trim_newline(const char* line, size_t* len);

// Returns 1 if the `len` bytes at `line` are a header line, with its key
// written to `key` NUL-terminated and cut to capacity-1 bytes; returns 0
// and leaves `key` untouched otherwise, or when `line` or `key` is absent
// or capacity is 0.
int parse_key_line(const char* line, size_t len, char* key, size_t capacity);

// Returns 1 if the `len` bytes at `line` are a value line: something other
// than "---" remains after the leading spaces and tabs. Returns 0 otherwise
// and for NULL.
int line_has_value(const char* line, size_t len);

// Returns 1 if `name` (an entry of "locales") names a translation file:
// longer than 4 bytes, ends in ".txt", and neither "en.txt" nor "index.txt".
int is_translation_file_name(const char* name);

// Returns 1 if `name` (an entry of a source directory) names a source file:
// longer than 2 bytes and ending in ".c" or ".h".
int is_source_file_name(const char* name);

#endif  // LOCALE_KEYS_CORE_LOCALE_FORMAT_H_
