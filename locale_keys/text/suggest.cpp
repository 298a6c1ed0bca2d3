#include "text/suggest.h"

#include <stdlib.h>

#include <algorithm>

namespace locale_keys {

int edit_distance(const std::string& a, const std::string& b, int limit) {
  const int n = (int)a.size(), m = (int)b.size();
  if (abs(n - m) > limit) return limit + 1;
  // Three rows of the table: two back for transpositions. A search calls
  // this once per key of the list: the rows are kept, not allocated each time.
  thread_local std::vector<int> before, previous, row;
  before.assign((size_t)m + 1, 0);
  previous.assign((size_t)m + 1, 0);
  row.assign((size_t)m + 1, 0);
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
  const int limit = std::min(2, ((int)key.size() - 1) / 2);
  std::optional<std::string> answer;
  int best = limit + 1;
  bool tie = false;
  if (listed_.count(key)) {  // the key itself is in the list
    best = 0;
  } else if (limit >= 1) {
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
