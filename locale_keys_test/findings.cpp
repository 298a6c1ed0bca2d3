#include "locale_keys_core/findings.h"

#include <string.h>

#include "locale_keys_core/check_run.h"

namespace {

// Room for the longest line: a 511-byte path, a 127-byte key and the fixed
// words. A longer path (which no check passes) is cut, never overflowed.
const size_t kTextBytes = 1024;

// Fills the record's text from the formatted line in `text` and reports it.
void report(check_run* run, finding* f, char* text, int formatted) {
  size_t len = formatted < 0 ? 0 : (size_t)formatted;
  if (len >= kTextBytes) {
    len = kTextBytes - 1;
    text[len - 1] = '\n';
  }
  f->text = text;
  f->text_len = len;
  report_finding(run, f);
}

// Appends the `n` bytes at `s` to the line of *len bytes in `text`, as far
// as they fit before its last byte; *len counts them all, as snprintf's
// result does.
inline void append(char* text, size_t* len, const char* s, size_t n) {
  if (*len < kTextBytes - 1) {
    size_t room = kTextBytes - 1 - *len;
    memcpy(text + *len, s, n < room ? n : room);
  }
  *len += n;
}

// Appends `value` in decimal, as "%lld" writes it.
inline void append_number(char* text, size_t* len, long long value) {
  char digits[24];
  size_t at = sizeof digits;
  unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
  do {
    digits[--at] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) digits[--at] = '-';
  append(text, len, digits + at, sizeof digits - at);
}

finding make(finding_rule rule, const char* path, long long line, const char* key,
             size_t key_len) {
  finding f;
  f.rule = rule;
  f.severity = kSeverityError;
  f.path = path;
  f.line = line;
  f.column = 0;
  f.key = key;
  f.key_len = key_len;
  f.text = nullptr;
  f.text_len = 0;
  return f;
}

}  // namespace

const char* rule_id(finding_rule rule) {
  static const char* const ids[kRuleCount] = {
      "open-failed",  "no-value",           "too-many-keys",     "missing-english-key",
      "unused-key",   "missing-translation", "locales-unreadable",
  };
  return rule >= 0 && rule < kRuleCount ? ids[rule] : "";
}

void report_finding(check_run* run, const finding* f) {
  if (run->failures < INT32_MAX) run->failures++;
  const finding_sink& sink = run->sink;
  if (sink.handler)
    sink.handler(f, sink.context);
  else
    fwrite(f->text, 1, f->text_len, sink.stream);
}

void report_open_failed(check_run* run, const char* path) {
  char text[kTextBytes];
  finding f = make(kRuleOpenFailed, path, 0, nullptr, 0);
  report(run, &f, text, snprintf(text, sizeof text, "FAIL open %s\n", path));
}

void report_no_value(check_run* run, const char* path, long long line, const char* key) {
  char text[kTextBytes];
  finding f = make(kRuleNoValue, path, line, key, strlen(key));
  report(run, &f, text, snprintf(text, sizeof text, "FAIL %s key [%s] has no value\n", path, key));
}

void report_too_many_keys(check_run* run, const char* path, long long line, const char* key) {
  static const char text[] = "FAIL too many locale keys\n";
  finding f = make(kRuleTooManyKeys, path, line, key, strlen(key));
  f.text = text;
  f.text_len = sizeof text - 1;
  report_finding(run, &f);
}

void report_missing_english_key(check_run* run, const char* path, long long line, long long column,
                                const char* key, size_t key_len) {
  // The scan can report millions of these: the line is put together by
  // hand, byte for byte what
  // snprintf("FAIL %s:%lld locale call missing English key [%.*s]\n") gives.
  static const char kMiddle[] = " locale call missing English key [";
  char text[kTextBytes];
  finding f = make(kRuleMissingEnglishKey, path, line, key, key_len);
  f.column = column;
  size_t len = 0;
  append(text, &len, "FAIL ", 5);
  append(text, &len, path, strlen(path));
  append(text, &len, ":", 1);
  append_number(text, &len, line);
  append(text, &len, kMiddle, sizeof kMiddle - 1);
  append(text, &len, key, strnlen(key, key_len));
  append(text, &len, "]\n", 2);
  text[len < kTextBytes ? len : kTextBytes - 1] = '\0';
  report(run, &f, text, (int)len);
}

void report_unused_key(check_run* run, const char* english_path, long long line, const char* key) {
  char text[kTextBytes];
  finding f = make(kRuleUnusedKey, english_path, line, key, strlen(key));
  report(run, &f, text, snprintf(text, sizeof text, "FAIL %s unused key [%s]\n", english_path, key));
}

void report_missing_translation(check_run* run, const char* path, const char* key) {
  char text[kTextBytes];
  finding f = make(kRuleMissingTranslation, path, 0, key, strlen(key));
  report(run, &f, text, snprintf(text, sizeof text, "FAIL %s missing [%s]\n", path, key));
}

void report_locales_unreadable(check_run* run, const char* locales_dir) {
  char text[kTextBytes];
  finding f = make(kRuleLocalesUnreadable, locales_dir, 0, nullptr, 0);
  report(run, &f, text, snprintf(text, sizeof text, "FAIL open %s directory\n", locales_dir));
}
