#include "locale_keys_core/locale_file.h"

#include <stdio.h>
#include <string.h>

#include "locale_data/locale_loader.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "piece_reader.h"

namespace {

// Opens the locale file at `path` for `reader`: the bytes the run's provider
// gives, else the file on disk. Returns 1 when it is open.
int open_locale_file(const check_run* run, const char* path, piece_reader* reader) {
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

void report_noted_finding(void* run, finding_rule rule, const char* path, long long line,
                          const char* key) {
  check_run* to = static_cast<check_run*>(run);
  switch (rule) {
    case kRuleOpenFailed: report_open_failed(to, path); break;
    case kRuleNoValue: report_no_value(to, path, line, key); break;
    case kRuleTooManyKeys: report_too_many_keys(to, path, line, key); break;
    case kRuleMissingTranslation: report_missing_translation(to, path, key); break;
    default: break;  // no other rule comes from a locale file
  }
}

namespace {

key_add_result add_to_set(void* set, const char* key, size_t, long long line) {
  return keys_add(static_cast<key_set*>(set), key, line);
}

}  // namespace

int load_locale_keys(check_run* run, const char* path, key_set* set) {
  if (!set) return 0;
  keys_clear(set);
  return read_locale_file(run, path, add_to_set, set, report_noted_finding, run);
}

int read_locale_file(const check_run* run, const char* path, key_taker take, void* taker,
                     finding_note note, void* context) {
  // The key of the current entry while it has shown no value line yet, and
  // its header's line; the next header's key is read into the other buffer,
  // and the two change places, instead of a copy per header.
  char keys[2][kMaxKeyBytes + 1] = {"", ""};
  char* pending = keys[0];
  char* key = keys[1];
  long long pending_line = 0;
  int ok = 1;

  piece_reader reader;
  if (!open_locale_file(run, path, &reader)) {
    note(context, kRuleOpenFailed, path ? path : "", 0, nullptr);
    return 0;
  }
  const char* line;
  size_t piece_len, len;
  long long line_number = 0;  // pieces read so far
  while (piece_reader_next(&reader, &line, &piece_len, &len)) {
    line_number++;
    trim_newline(line, &len);  // len: the text before the piece's first NUL
    size_t key_len;
    if (parse_key_line(line, len, key, kMaxKeyBytes + 1, &key_len)) {
      if (pending[0]) {
        note(context, kRuleNoValue, path, pending_line, pending);
        ok = 0;
      }
      if (take(taker, key, key_len, line_number) == kKeyDropped)
        note(context, kRuleTooManyKeys, path, line_number, key);
      char* taken = key;
      key = pending;
      pending = taken;
      pending_line = line_number;
    } else if (pending[0] && line_has_value(line, len)) {
      pending[0] = '\0';
    }
  }
  if (pending[0]) {
    note(context, kRuleNoValue, path, pending_line, pending);
    ok = 0;
  }
  piece_reader_close(&reader);
  return ok;
}
