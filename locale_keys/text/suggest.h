// "Did you mean": the English key nearest to a key that is not English.
#ifndef LOCALE_KEYS_TEXT_SUGGEST_H_
#define LOCALE_KEYS_TEXT_SUGGEST_H_

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace locale_keys {

// The Damerau-Levenshtein distance (insertions, deletions, substitutions
// and transpositions of two adjacent bytes, each costing 1; optimal string
// alignment) between `a` and `b`, or limit + 1 when it is more than `limit`.
int edit_distance(const std::string& a, const std::string& b, int limit);

// Finds the nearest of a fixed list of keys, remembering its answers.
class KeySuggester {
 public:
  explicit KeySuggester(std::vector<std::string> keys)
      : keys_(std::move(keys)), listed_(keys_.begin(), keys_.end()) {}

  // The key of the list nearest to `key`: at a distance of at most 2 and
  // less than half of `key`'s length, and the only one that near. None when
  // `key` is itself in the list, or nothing qualifies.
  std::optional<std::string> nearest(const std::string& key);

 private:
  std::vector<std::string> keys_;
  std::unordered_set<std::string> listed_;  // keys_, to tell a listed key without comparing it to each
  std::unordered_map<std::string, std::optional<std::string>> answers_;
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_TEXT_SUGGEST_H_
