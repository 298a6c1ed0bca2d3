/*
 * Follows one piece of state through the file: the key still waiting for its value. A header sets
 * it, a value clears it, and the next header or the end of the file reports it if it is still set.
 * RandomLocale makes input dense in the cases where these rules meet.
 */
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
  // A piece holds at most 511 characters: a line of 600 comes as 511 and 89, and the second part
  // is judged like a line of its own.
  while (fgets(line, sizeof line, f)) {
    size_t len = strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    const char* close = line[0] == '[' ? strchr(line, ']') : nullptr;
    // "[]" names no key, so it falls through and counts as a value.
    if (close && close != line + 1) {
      std::string key(line + 1, (size_t)(close - line - 1));
      // Cut before the lookup, so keys that agree in their first 127 bytes are one key.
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
      // Leading blanks are skipped first, so "  ---" is no value, but "--- x" is one.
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

std::string RandomLocale(std::mt19937* rng, size_t target) {
  static const char* const kTokens[] = {
      "[",  "]",    "[a]", "[b]",   "[key one]", "[]", "---",          " ",  "\t", "\n", "\n",
      "\n", "\r\n", "\r",  "value", "x",         "-",  "\xef\xbb\xbf", "\v",
  };
  const size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];
  std::string out;
  while (out.size() < target) {
    unsigned r = (*rng)() % 1000;
    if (r < 5)
      out += std::string(400 + (*rng)() % 700, (*rng)() % 2 ? 'v' : ' ');
    else if (r < 10)
      out += '\0';
    else if (r < 15)
      out += "[" + std::string(100 + (*rng)() % 60, 'k') + "]";
    else if (r < 60)
      out += "[k" + std::to_string((*rng)() % 3000) + "]\n";
    else
      out += kTokens[(*rng)() % kTokenCount];
  }
  return out;
}
