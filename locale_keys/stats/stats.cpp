#include "stats/stats.h"

#include <stdio.h>

#include <memory>
#include <unordered_map>

#include "history/outdated_check.h"
#include "locale_keys_core/key_set.h"

namespace locale_keys {

namespace {

// Per key of a document: whether every entry has a value, and the first
// entry's value lines.
struct KeyValues {
  bool all_have_values = true;
  const std::vector<std::string>* first_values = nullptr;
};

std::unordered_map<std::string, KeyValues> values_by_key(const LocaleDocument& doc) {
  std::unordered_map<std::string, KeyValues> by_key;
  for (const LocaleEntry& e : doc.entries) {
    auto [it, first] = by_key.emplace(e.key, KeyValues());
    if (first) it->second.first_values = &e.values;
    if (e.values.empty()) it->second.all_have_values = false;
  }
  return by_key;
}

}  // namespace

double percent_done(long long part, long long whole) {
  if (whole <= 0) return 0;
  return (double)(part * 1000 / whole) / 10;  // whole tenths, counted in integers
}

double TranslationStats::percent(int english_keys) const {
  return percent_done(translated, english_keys);
}

Figures figures_of(const TranslationStats& t, const ProjectStats& stats) {
  Figures f;
  f.translated = t.translated;
  f.same_as_english = t.same_as_english;
  f.outdated = t.outdated;
  f.no_value = t.no_value;
  f.missing = t.missing;
  f.stale = t.stale;
  f.percent = t.percent(stats.english_keys);
  return f;
}

Figures totals_of(const ProjectStats& stats) {
  Figures total;
  for (const TranslationStats& t : stats.translations) {
    total.translated += t.translated;
    total.same_as_english += t.same_as_english;
    total.outdated += t.outdated;
    total.no_value += t.no_value;
    total.missing += t.missing;
    total.stale += t.stale;
  }
  total.percent = percent_done(
      total.translated, (long long)stats.english_keys * (long long)stats.translations.size());
  return total;
}

bool collect_stats(const ProjectView& view, ProjectStats* stats) {
  // English as the test loads it. When it cannot be loaded, its findings are
  // the test's own lines, on standard error; otherwise nothing is printed.
  if (!view.english_loaded()) {
    for (const Finding& f : view.findings()) fwrite(f.text.data(), 1, f.text.size(), stderr);
    return false;
  }
  const key_set& english_set = view.english_keys();
  const LocaleDocument& english = view.english();
  stats->english_path = kEnglishPath;
  stats->english_keys = english_set.count;
  if (english_set.count == 0) return true;  // nothing to count against
  const auto english_values = values_by_key(english);

  // One translation's keys as the test keeps them; too large for the stack.
  auto seen = std::make_unique<key_set>();
  key_set& seen_by_test = *seen;
  for (const TranslationView* file : view.translations_by_name()) {
    TranslationStats t;
    t.path = file->path;
    t.language = file->language;
    // The document sees the headers the test's loader sees (its tests and
    // fuzz target hold it to that), and a key set filled with them keeps
    // what the loader keeps, so "missing" is what the test reports missing.
    // A file that cannot be read has no keys.
    const LocaleDocument doc = file->document();
    const auto values = values_by_key(doc);
    const auto outdated = outdated_by_key(view.outdated(file->path));
    keys_clear(&seen_by_test);
    for (const LocaleEntry& e : doc.entries) keys_add(&seen_by_test, e.key.c_str());
    for (int i = 0; i < english_set.count; i++) {
      const std::string key = keys_at(&english_set, i);
      auto it = values.find(key);
      if (!keys_contains_slot(&seen_by_test, &english_set, i)) {
        t.missing++;
        t.missing_keys.push_back(key);
      } else if (!it->second.all_have_values) {
        t.no_value++;
        t.no_value_keys.push_back(key);
      } else {
        // Same as English: the first entry's value lines, all of them in
        // order, are English's (as `fix --add-missing` copies them). Such a
        // text is untranslated now, whatever its history says.
        auto en = english_values.find(key);
        if (en != english_values.end() && *en->second.first_values == *it->second.first_values) {
          t.same_as_english++;
          t.same_keys.push_back(key);
        } else if (outdated.count(key)) {
          t.outdated++;
          t.outdated_keys.push_back(key);
        } else {
          t.translated++;
        }
      }
    }
    for (const std::string& key : doc.keys())
      if (!english_values.count(key)) t.stale_keys.push_back(key);
    t.stale = (int)t.stale_keys.size();
    stats->translations.push_back(std::move(t));
  }
  return true;
}

}  // namespace locale_keys
