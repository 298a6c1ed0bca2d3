#include "locale_keys_core/locale_file.h"

#include <stdio.h>
#include <string.h>

#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "piece_reader.h"

namespace {

// Opens the locale file at `path` for `reader`: the bytes the run's provider
// gives, else the file on disk. Returns 1 when it is open.
int open_locale_file(check_run* run, const char* path, piece_reader* reader) {
  if (!path) return 0;
  if (run->provide) {
    const char* bytes = nullptr;
    size_t len = 0;
    int given = run->provide(run->provider_context, kRunLocaleFile, path, &bytes, &len);
    if (given == 0) return 0;
    if (given > 0) {
      piece_reader_open_bytes(reader, bytes, len, kLocalePieceBytes);
      return 1;
    }
  }
  return piece_reader_open(reader, path, kLocalePieceBytes);
}

}  // namespace

int load_locale_keys(check_run* run, const char* path, key_set* set) {
  // The key of the current entry while it has shown no value line yet, and
  // its header's line.
  char pending[kMaxKeyBytes + 1] = "";
  long long pending_line = 0;
  int ok = 1;
  if (!set) return 0;
  keys_clear(set);

  piece_reader reader;
  if (!open_locale_file(run, path, &reader)) {
    report_open_failed(run, path ? path : "");
    return 0;
  }
  char key[kMaxKeyBytes + 1] = "";
  const char* line;
  size_t piece_len, len;
  long long line_number = 0;  // pieces read so far
  while (piece_reader_next(&reader, &line, &piece_len, &len)) {
    line_number++;
    trim_newline(line, &len);  // len: the text before the piece's first NUL
    if (parse_key_line(line, len, key, sizeof key)) {
      if (pending[0]) {
        report_no_value(run, path, pending_line, pending);
        ok = 0;
      }
      if (keys_add(set, key, line_number) == kKeyDropped)
        report_too_many_keys(run, path, line_number, key);
      memcpy(pending, key, sizeof key);
      pending_line = line_number;
    } else if (pending[0] && line_has_value(line, len)) {
      pending[0] = '\0';
    }
  }
  if (pending[0]) {
    report_no_value(run, path, pending_line, pending);
    ok = 0;
  }
  piece_reader_close(&reader);
  return ok;
}
