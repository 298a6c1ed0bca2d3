#include "locale_data/locale_file.h"

#include <stdio.h>
#include <string.h>

#include "failures.h"
#include "piece_reader.h"

void trim_newline(char* line) {
  if (!line) return;
  size_t len = strlen(line);
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
}

int parse_key_line(const char* line, char* key, size_t capacity) {
  if (!line || !key || capacity == 0) return 0;
  if (line[0] != '[') return 0;
  const char* close = strchr(line, ']');
  if (!close || close == line + 1) return 0;
  size_t len = (size_t)(close - line - 1);
  if (len >= capacity) len = capacity - 1;
  memcpy(key, line + 1, len);
  key[len] = '\0';
  return 1;
}

int line_has_value(const char* line) {
  if (!line) return 0;
  while (*line == ' ' || *line == '\t') line++;
  return *line != '\0' && strcmp(line, "---") != 0;
}

static void report_no_value(const char* path, const char* key) {
  fprintf(stderr, "FAIL %s key [%s] has no value\n", path, key);
  count_failure();
}

int load_locale_keys(const char* path, key_set* set) {
  // The key of the current entry while it has shown no value line yet.
  char pending[kMaxKeyBytes + 1] = "";
  int ok = 1;
  if (!set) return 0;
  keys_clear(set);

  piece_reader reader;
  if (!path || !piece_reader_open(&reader, path, kLocalePieceBytes)) {
    fprintf(stderr, "FAIL open %s\n", path ? path : "");
    count_failure();
    return 0;
  }
  char line[kLocalePieceBytes + 1];
  char key[kMaxKeyBytes + 1];
  const char* piece;
  size_t len;
  while (piece_reader_next(&reader, &piece, &len)) {
    memcpy(line, piece, len);
    line[len] = '\0';
    trim_newline(line);
    if (parse_key_line(line, key, sizeof key)) {
      if (pending[0]) {
        report_no_value(path, pending);
        ok = 0;
      }
      keys_add(set, key);
      memcpy(pending, key, strlen(key) + 1);
    } else if (pending[0] && line_has_value(line)) {
      pending[0] = '\0';
    }
  }
  if (pending[0]) {
    report_no_value(path, pending);
    ok = 0;
  }
  piece_reader_close(&reader);
  return ok;
}
