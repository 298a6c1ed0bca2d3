// The project's layout and the locale format's fixed facts, in one place:
// where the test finds its files, the limits every reader keeps, the one
// rule that cuts a file into line pieces, and the rules that read a piece.
//
// Whatever must see a file as the test sees it uses these: the test's
// loader and scan, and the companion's document reader, fix planner, call
// sites and position map. The rules are defined here, inline: the loader
// calls them for every piece it reads.
#ifndef LOCALE_KEYS_CORE_LOCALE_FORMAT_H_
#define LOCALE_KEYS_CORE_LOCALE_FORMAT_H_

#include <stddef.h>
#include <string.h>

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
inline size_t piece_length(const char* bytes, size_t avail, size_t piece_max, int at_eof) {
  if (avail == 0) return 0;
  size_t limit = avail < piece_max ? avail : piece_max;
  const char* nl = (const char*)memchr(bytes, '\n', limit);
  if (nl) return (size_t)(nl - bytes) + 1;
  return avail >= piece_max || at_eof ? limit : 0;
}

// Shortens the line of *len bytes at `line` by all its trailing '\n' and
// '\r' bytes. No effect when `line` or `len` is absent.
inline void trim_newline(const char* line, size_t* len) {
  if (!line || !len) return;
  while (*len > 0 && (line[*len - 1] == '\n' || line[*len - 1] == '\r')) --*len;
}

// The length of the text of the piece of `len` bytes at `piece`: its bytes
// before its first NUL byte, without the trailing '\n' and '\r' bytes.
inline size_t piece_text_length(const char* piece, size_t len) {
  const char* nul = (const char*)memchr(piece, '\0', len);
  if (nul) len = (size_t)(nul - piece);
  trim_newline(piece, &len);
  return len;
}

// Returns 1 if the `len` bytes at `line` are a header line, with its key
// written to `key` NUL-terminated and cut to capacity-1 bytes (and its
// length to *key_length, when given); returns 0 and leaves `key` untouched
// otherwise, or when `line` or `key` is absent or capacity is 0.
inline int parse_key_line(const char* line, size_t len, char* key, size_t capacity,
                          size_t* key_length = nullptr) {
  if (!line || !key || capacity == 0) return 0;
  if (len == 0 || line[0] != '[') return 0;
  const char* close = (const char*)memchr(line, ']', len);
  if (!close || close == line + 1) return 0;
  size_t key_len = (size_t)(close - line - 1);
  if (key_len >= capacity) key_len = capacity - 1;
  memcpy(key, line + 1, key_len);
  key[key_len] = '\0';
  if (key_length) *key_length = key_len;
  return 1;
}

// Returns 1 if the `len` bytes at `line` are a value line: something other
// than "---" remains after the leading spaces and tabs. Returns 0 otherwise
// and for NULL.
inline int line_has_value(const char* line, size_t len) {
  if (!line) return 0;
  size_t i = 0;
  while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
  return i < len && !(len - i == 3 && memcmp(line + i, "---", 3) == 0);
}

// Returns 1 if `name` (an entry of "locales") names a translation file:
// longer than 4 bytes, ends in ".txt", and neither "en.txt" nor "index.txt".
inline int is_translation_file_name(const char* name) {
  size_t len = strlen(name);
  return len > 4 && strcmp(name + len - 4, ".txt") == 0 && strcmp(name, "en.txt") != 0 &&
         strcmp(name, "index.txt") != 0;
}

// Returns 1 if `name` (an entry of a source directory) names a source file:
// longer than 2 bytes and ending in ".c" or ".h".
inline int is_source_file_name(const char* name) {
  size_t len = strlen(name);
  return len > 2 && name[len - 2] == '.' && (name[len - 1] == 'c' || name[len - 1] == 'h');
}

#endif  // LOCALE_KEYS_CORE_LOCALE_FORMAT_H_
