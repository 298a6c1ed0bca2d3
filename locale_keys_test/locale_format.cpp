#include "locale_keys_core/locale_format.h"

#include <string.h>

const char kEnglishPath[] = "locales/en.txt";
const char kLocalesDir[] = "locales";
const char* const kSourceRoots[kSourceRootCount] = {"src", "vendor/dovra/src"};

size_t piece_length(const char* bytes, size_t avail, size_t piece_max, int at_eof) {
  if (avail == 0) return 0;
  size_t limit = avail < piece_max ? avail : piece_max;
  const char* nl = (const char*)memchr(bytes, '\n', limit);
  if (nl) return (size_t)(nl - bytes) + 1;
  return avail >= piece_max || at_eof ? limit : 0;
}

size_t piece_text_length(const char* piece, size_t len) {
  const char* nul = (const char*)memchr(piece, '\0', len);
  if (nul) len = (size_t)(nul - piece);
  trim_newline(piece, &len);
  return len;
}

void trim_newline(const char* line, size_t* len) {
  if (!line || !len) return;
  while (*len > 0 && (line[*len - 1] == '\n' || line[*len - 1] == '\r')) --*len;
}

int parse_key_line(const char* line, size_t len, char* key, size_t capacity) {
  if (!line || !key || capacity == 0) return 0;
  if (len == 0 || line[0] != '[') return 0;
  const char* close = (const char*)memchr(line, ']', len);
  if (!close || close == line + 1) return 0;
  size_t key_len = (size_t)(close - line - 1);
  if (key_len >= capacity) key_len = capacity - 1;
  memcpy(key, line + 1, key_len);
  key[key_len] = '\0';
  return 1;
}

int line_has_value(const char* line, size_t len) {
  if (!line) return 0;
  size_t i = 0;
  while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
  return i < len && !(len - i == 3 && memcmp(line + i, "---", 3) == 0);
}

int is_translation_file_name(const char* name) {
  size_t len = strlen(name);
  return len > 4 && strcmp(name + len - 4, ".txt") == 0 && strcmp(name, "en.txt") != 0 &&
         strcmp(name, "index.txt") != 0;
}

int is_source_file_name(const char* name) {
  size_t len = strlen(name);
  return len > 2 && name[len - 2] == '.' && (name[len - 1] == 'c' || name[len - 1] == 'h');
}
