// "Did you mean": the English key nearest to a key that is not English.
#ifndef LOCALE_KEYS_TEXT_SUGGEST_H_
#define LOCALE_KEYS_TEXT_SUGGEST_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace locale_keys {

// The Damerau-Levenshtein distance (insertions, deletions, substitutions
// and transpositions of two adjacent characters, each costing 1; optimal
// string alignment) between `a` and `b`, or limit + 1 when it is more than
// `limit`. A character is a UTF-8 sequence, or a byte that starts none.
int edit_distance(const std::string& a, const std::string& b, int limit);

// Finds the nearest of a fixed list of keys, remembering its answers.
class KeySuggester {
 public:
  explicit KeySuggester(std::vector<std::string> keys);

  // The key of the list nearest to `key`: at a distance of at most 2 and
  // less than half of `key`'s length in characters, and the only one that near. None when
  // `key` is itself in the list, or nothing qualifies.
  std::optional<std::string> nearest(const std::string& key);

 private:
  std::vector<std::string> keys_;
  std::unordered_set<std::string> listed_;          // keys_, to tell a listed key without a search
  std::vector<std::vector<uint32_t>> characters_;  // of each key, as the distance counts them
  std::vector<std::vector<int32_t>> counts_;       // of each key, its characters' tally
  std::unordered_map<std::string, std::optional<std::string>> answers_;
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_TEXT_SUGGEST_H_
