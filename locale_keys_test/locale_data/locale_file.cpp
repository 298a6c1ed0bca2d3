#include "locale_keys_core/locale_file.h"

#include <stdio.h>
#include <string.h>

#include "locale_keys_core/findings.h"
#include "piece_reader.h"

int load_locale_keys(check_run* run, const char* path, key_set* set) {
  // The key of the current entry while it has shown no value line yet, and
  // its header's line.
  char pending[kMaxKeyBytes + 1] = "";
  long long pending_line = 0;
  int ok = 1;
  if (!set) return 0;
  keys_clear(set);

  piece_reader reader;
  if (!path || !piece_reader_open(&reader, path, kLocalePieceBytes)) {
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
