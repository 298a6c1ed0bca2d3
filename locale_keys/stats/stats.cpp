#include "stats/stats.h"

#include <stdio.h>

#include <unordered_map>

#include "document/locale_document.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_file.h"
#include "locale_keys_core/test_run.h"
#include "project.h"

namespace locale_keys {

namespace {

void keep_text(const finding* f, void* text) {
  static_cast<std::string*>(text)->append(f->text, f->text_len);
}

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
    total.no_value += t.no_value;
    total.missing += t.missing;
    total.stale += t.stale;
  }
  total.percent = percent_done(
      total.translated, (long long)stats.english_keys * (long long)stats.translations.size());
  return total;
}

bool collect_stats(ProjectStats* stats) {
  // English as the test loads it. When it cannot be loaded, its findings are
  // the test's own lines, on standard error; otherwise nothing is printed.
  std::string english_findings;
  RunPtr run = new_run(keep_text, &english_findings);
  const key_set& english_set = run->english;
  int loaded = load_locale_keys(run.get(), kEnglishPath, &run->english);
  if (!loaded) {
    fwrite(english_findings.data(), 1, english_findings.size(), stderr);
    return false;
  }
  LocaleDocument english;
  read_locale_document(kEnglishPath, &english);
  stats->english_path = kEnglishPath;
  stats->english_keys = english_set.count;
  if (english_set.count == 0) return true;  // nothing to count against
  const auto english_values = values_by_key(english);

  std::vector<TranslationFile> files;
  list_translations_by_name(&files);
  key_set& seen_by_test = run->translation;  // one translation's keys as the test keeps them
  for (const TranslationFile& file : files) {
    TranslationStats t;
    t.path = file.path;
    t.language = file.name.substr(0, file.name.size() - 4);
    // One read: the document sees the headers the test's loader sees (its
    // tests and fuzz target hold it to that), and a key set filled with them
    // keeps what the loader keeps, so "missing" is what the test reports
    // missing. A file that cannot be read has no keys.
    LocaleDocument doc;
    read_locale_document(file.path, &doc);
    const auto values = values_by_key(doc);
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
        // order, are English's (as `fix --add-missing` copies them).
        auto en = english_values.find(key);
        if (en != english_values.end() && *en->second.first_values == *it->second.first_values) {
          t.same_as_english++;
          t.same_keys.push_back(key);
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
