/*
 * Makes one full pass over the file for each call text, so the report lists GetLocaleText findings
 * before FormatLocaleText ones, whatever their order in the file. A key found in English goes to
 * `used`, any other to the report.
 */
#include "reference_scan.h"

#include <stdio.h>
#include <string.h>

static void ReferencePass(const std::string& path, const std::string& shown,
                          const std::set<std::string>& english, const char* call,
                          ReferenceResult* result) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return;
  const bool format = strcmp(call, "FormatLocaleText(") == 0;
  char line[2048];
  long long line_no = 0;
  while (fgets(line, sizeof line, f)) {
    // Counts pieces: a line of 3000 characters takes two numbers.
    line_no++;
    const char* cursor = line;
    while (const char* hit = strstr(cursor, call)) {
      const char* q = hit + strlen(call);
      const char* open = nullptr;
      // GetLocaleText needs the quote right after its parenthesis; FormatLocaleText takes the
      // first one later in the piece, past the buffer arguments.
      if (*q == '"')
        open = q;
      else if (format)
        open = strchr(q, '"');
      if (!open) {
        cursor = q;
        continue;
      }
      const char* close = strchr(open + 1, '"');
      // No quote is left in this piece, so no later call in it can have a key.
      if (!close) break;
      std::string key(open + 1, close);
      if (key.size() > 127) key.resize(127);
      if (english.count(key)) {
        result->used.insert(key);
      } else {
        result->report += "FAIL " + shown + ":" + std::to_string(line_no) +
                          " locale call missing English key [" + key + "]\n";
      }
      cursor = close + 1;
    }
  }
  fclose(f);
}

ReferenceResult ReferenceScan(const std::string& path, const std::set<std::string>& english,
                              const std::string& shown) {
  const std::string& name = shown.empty() ? path : shown;
  ReferenceResult result;
  ReferencePass(path, name, english, "GetLocaleText(", &result);
  ReferencePass(path, name, english, "FormatLocaleText(", &result);
  return result;
}
