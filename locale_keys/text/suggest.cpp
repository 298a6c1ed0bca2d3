#include "text/suggest.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>

#include "base/utf8.h"

namespace locale_keys {

namespace {

// The characters of `text`: each UTF-8 sequence as its bytes, each byte
// that starts none as itself (kept apart from every sequence).
std::vector<uint32_t> characters(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    size_t len = utf8_sequence_length(text, i);
    uint32_t c = 0;
    if (len == 0) {
      c = 0x80000000u | (unsigned char)text[i];
      len = 1;
    } else {
      for (size_t k = 0; k < len; k++) c = c << 8 | (unsigned char)text[i + k];
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

}  // namespace

int edit_distance(const std::string& a_text, const std::string& b_text, int limit) {
  const std::vector<uint32_t> a = characters(a_text), b = characters(b_text);
  const int n = (int)a.size(), m = (int)b.size();
  if (abs(n - m) > limit) return limit + 1;
  // Three rows of the table: two back for transpositions.
  std::vector<int> before((size_t)m + 1), previous((size_t)m + 1), row((size_t)m + 1);
  for (int j = 0; j <= m; j++) previous[(size_t)j] = j;
  for (int i = 1; i <= n; i++) {
    row[0] = i;
    int best = row[0];
    for (int j = 1; j <= m; j++) {
      int cost = a[(size_t)i - 1] == b[(size_t)j - 1] ? 0 : 1;
      int d = std::min({previous[(size_t)j] + 1, row[(size_t)j - 1] + 1,
                        previous[(size_t)j - 1] + cost});
      if (i > 1 && j > 1 && a[(size_t)i - 1] == b[(size_t)j - 2] && a[(size_t)i - 2] == b[(size_t)j - 1])
        d = std::min(d, before[(size_t)j - 2] + 1);
      row[(size_t)j] = d;
      best = std::min(best, d);
    }
    // Every later row is at least this row's minimum, less what a
    // transposition can save against the row before it.
    if (best > limit && (i < 2 || *std::min_element(previous.begin(), previous.end()) > limit))
      return limit + 1;
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return std::min(previous[(size_t)m], limit + 1);
}

std::optional<std::string> KeySuggester::nearest(const std::string& key) {
  auto known = answers_.find(key);
  if (known != answers_.end()) return known->second;
  // At most 2, and less than half the key's length.
  const int limit = std::min(2, ((int)characters(key).size() - 1) / 2);
  std::optional<std::string> answer;
  int best = limit + 1;
  bool tie = false;
  if (limit >= 1) {
    for (const std::string& candidate : keys_) {
      int d = edit_distance(key, candidate, limit);
      if (d == 0) {  // the key itself is in the list
        answer.reset();
        tie = false;
        best = 0;
        break;
      }
      if (d < best) {
        best = d;
        answer = candidate;
        tie = false;
      } else if (d == best && d <= limit) {
        tie = true;
      }
    }
  }
  if (tie || best == 0) answer.reset();
  answers_[key] = answer;
  return answer;
}

}  // namespace locale_keys
