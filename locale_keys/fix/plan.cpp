#include "fix/plan.h"

#include <unordered_map>


namespace locale_keys {

namespace {

// A line without its ending ("\n" or "\r\n").
std::string without_ending(const std::string& line) {
  size_t n = line.size();
  if (n > 0 && line[n - 1] == '\n') {
    n--;
    if (n > 0 && line[n - 1] == '\r') n--;
  }
  return line.substr(0, n);
}

int distinct_keys(const std::vector<const LocaleEntry*>& entries) {
  std::unordered_set<std::string> keys;
  for (const LocaleEntry* e : entries) keys.insert(e->key);
  return (int)keys.size();
}

}  // namespace

std::vector<std::string> english_keys_after(const LocaleDocument& english,
                                            const std::unordered_set<std::string>& unused,
                                            const FixActions& actions) {
  std::vector<std::string> keys;
  for (const std::string& key : english.keys())
    if (!(actions.remove_unused && unused.count(key))) keys.push_back(key);
  return keys;
}

std::string new_entry_text(const LocaleDocument& english, const LocaleEntry& entry,
                           const std::string& eol) {
  // The header line runs from the header to the end of its physical line.
  std::string text;
  size_t at = entry.begin;
  bool header = true;
  while (at < entry.end) {
    size_t nl = english.bytes.find('\n', at);
    size_t end = nl == std::string::npos || nl >= entry.end ? entry.end : nl + 1;
    std::string line = english.bytes.substr(at, end - at);
    if (header || line_holds_value(line)) text += without_ending(line) + eol;
    header = false;
    at = end;
  }
  return text;
}

FilePlan plan_english(const LocaleDocument& english, const std::unordered_set<std::string>& unused,
                      const FixActions& actions) {
  FilePlan plan;
  std::vector<const LocaleEntry*> kept;
  for (const LocaleEntry& e : english.entries) {
    if (actions.remove_unused && unused.count(e.key)) {
      plan.edits.remove(e.begin, e.end - e.begin);
      plan.removed++;
    } else {
      kept.push_back(&e);
    }
  }
  plan.keys_after = distinct_keys(kept);
  return plan;
}

FilePlan plan_translation(const LocaleDocument& translation, const LocaleDocument& english,
                          const std::vector<std::string>& english_keys,
                          const std::unordered_set<std::string>& unused, const FixActions& actions) {
  FilePlan plan;
  plan.edits.eol = line_ending_of(translation.bytes);
  std::unordered_set<std::string> in_english(english_keys.begin(), english_keys.end());

  // Removals, and where each key that stays first has its entry.
  std::vector<const LocaleEntry*> kept;
  std::unordered_map<std::string, size_t> entry_end;  // key -> end of its first kept entry
  for (const LocaleEntry& e : translation.entries) {
    bool goes = (actions.remove_unused && unused.count(e.key)) ||
                (actions.remove_stale && !in_english.count(e.key));
    if (goes) {
      plan.edits.remove(e.begin, e.end - e.begin);
      plan.removed++;
      continue;
    }
    kept.push_back(&e);
    entry_end.emplace(e.key, e.end);
  }

  if (actions.add_missing) {
    std::unordered_map<std::string, const LocaleEntry*> first_english;
    for (const LocaleEntry& e : english.entries) first_english.emplace(e.key, &e);
    // Before the first kept entry; where none is kept, where the first entry
    // was (before the removed ones), or at the end of a file without entries.
    size_t before_first = kept.empty() ? translation.first_entry : kept.front()->begin;
    plan.added = insert_missing_entries(
        english_keys, entry_end, before_first,
        [&](const std::string& key) {
          return new_entry_text(english, *first_english.at(key), plan.edits.eol);
        },
        &plan.edits);
  }
  plan.keys_after = distinct_keys(kept) + plan.added;
  return plan;
}

}  // namespace locale_keys
