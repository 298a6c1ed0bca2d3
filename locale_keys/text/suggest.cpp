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

// How many of `chars` fall in each of 64 buckets. Each edit changes the
// tallies of two keys by at most one character each way (a transposition
// not at all), so the larger of what one key has more and what the other
// has more is no more than their distance.
const size_t kBuckets = 64;
std::vector<int32_t> tally(const std::vector<uint32_t>& chars) {
  std::vector<int32_t> counts(kBuckets, 0);
  for (uint32_t c : chars) counts[(c * 2654435761u) >> 26]++;
  return counts;
}

// A distance the keys of these tallies are at least apart.
int tally_distance(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  int more = 0, less = 0;
  for (size_t k = 0; k < kBuckets; k++) {
    int d = a[k] - b[k];
    if (d > 0) more += d;
    else less -= d;
  }
  return std::max(more, less);
}

// The distance between the characters a[0..n) and b[0..m), or limit + 1
// when it is more than `limit`. Only cells within `limit` of the diagonal
// are worked out: the others are more than `limit` anyway. `scratch`
// holds the table's rows.
int distance(const uint32_t* a, int n, const uint32_t* b, int m, int limit,
             std::vector<int>* scratch) {
  if (abs(n - m) > limit) return limit + 1;
  const int far = limit + 1;
  // Three rows of the table: two back for transpositions.
  scratch->assign(3 * ((size_t)m + 2), far);
  int* before = scratch->data();
  int* previous = before + m + 2;
  int* row = previous + m + 2;
  for (int j = 0; j <= std::min(m, limit); j++) previous[(size_t)j] = j;
  int previous_best = 0;
  for (int i = 1; i <= n; i++) {
    const int lo = std::max(1, i - limit), hi = std::min(m, i + limit);
    row[(size_t)lo - 1] = lo == 1 && i <= limit ? i : far;
    row[(size_t)hi + 1] = far;
    int best = row[(size_t)lo - 1];
    for (int j = lo; j <= hi; j++) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int d = std::min({previous[(size_t)j] + 1, row[(size_t)j - 1] + 1,
                        previous[(size_t)j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d = std::min(d, before[(size_t)j - 2] + 1);
      row[(size_t)j] = std::min(d, far);
      best = std::min(best, row[(size_t)j]);
    }
    // Every later row is at least this row's minimum, less what a
    // transposition can save against the row before it.
    if (best > limit && previous_best > limit) return far;
    previous_best = best;
    int* const oldest = before;
    before = previous;
    previous = row;
    row = oldest;
  }
  return std::min(previous[(size_t)m], far);
}

}  // namespace

int edit_distance(const std::string& a_text, const std::string& b_text, int limit) {
  const std::vector<uint32_t> a = characters(a_text), b = characters(b_text);
  std::vector<int> scratch;
  return distance(a.data(), (int)a.size(), b.data(), (int)b.size(), limit, &scratch);
}

KeySuggester::KeySuggester(std::vector<std::string> keys)
    : keys_(std::move(keys)), listed_(keys_.begin(), keys_.end()) {
  characters_.reserve(keys_.size());
  counts_.reserve(keys_.size());
  for (const std::string& key : keys_) {
    characters_.push_back(characters(key));
    counts_.push_back(tally(characters_.back()));
  }
}

std::optional<std::string> KeySuggester::nearest(const std::string& key) {
  auto known = answers_.find(key);
  if (known != answers_.end()) return known->second;
  // At most 2, and less than half the key's length.
  const std::vector<uint32_t> chars = characters(key);
  const int limit = std::min(2, ((int)chars.size() - 1) / 2);
  const std::vector<int32_t> counts = tally(chars);
  std::optional<std::string> answer;
  std::vector<int> scratch;
  int best = limit + 1;
  bool tie = false;
  if (listed_.count(key)) {  // the key itself is in the list
    best = 0;
  } else if (limit >= 1) {
    for (size_t k = 0; k < keys_.size(); k++) {
      const std::vector<uint32_t>& other = characters_[k];
      if (abs((int)other.size() - (int)chars.size()) > limit ||
          tally_distance(counts, counts_[k]) > limit)
        continue;
      int d = distance(chars.data(), (int)chars.size(), other.data(), (int)other.size(), limit,
                       &scratch);
      if (d == 0) {  // the key itself is in the list
        answer.reset();
        tie = false;
        best = 0;
        break;
      }
      if (d < best) {
        best = d;
        answer = keys_[k];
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
