#include "reference_locale.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

ReferenceLoad ReferenceLoadLocale(const std::string& path, const std::string& shown) {
  ReferenceLoad out{1, {}, ""};
  const std::string& name = shown.empty() ? path : shown;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    out.err = "FAIL open " + name + "\n";
    out.result = 0;
    return out;
  }
  std::string pending;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    size_t len = strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    const char* close = line[0] == '[' ? strchr(line, ']') : nullptr;
    if (close && close != line + 1) {
      std::string key(line + 1, (size_t)(close - line - 1));
      if (key.size() > 127) key.resize(127);
      if (!pending.empty()) {
        out.err += "FAIL " + name + " key [" + pending + "] has no value\n";
        out.result = 0;
      }
      if (std::find(out.keys.begin(), out.keys.end(), key) == out.keys.end()) {
        if (out.keys.size() >= 2048)
          out.err += "FAIL too many locale keys\n";
        else
          out.keys.push_back(key);
      }
      pending = key;
    } else if (!pending.empty()) {
      const char* p = line;
      while (*p == ' ' || *p == '\t') p++;
      if (*p && strcmp(p, "---") != 0) pending.clear();
    }
  }
  if (!pending.empty()) {
    out.err += "FAIL " + name + " key [" + pending + "] has no value\n";
    out.result = 0;
  }
  fclose(f);
  return out;
}
