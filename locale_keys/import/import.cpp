#include "import/import.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "base/parallel.h"
#include "catalog/catalog.h"
#include "edit/atomic_write.h"
#include "edit/write_safety.h"
#include "exit_status.h"
#include "import/import_plan.h"
#include "import/languages.h"
#include "import/read_files.h"
#include "import/text_lines.h"
#include "locale_keys_core/locale_format.h"

namespace locale_keys {

namespace {

// A text for a translation, and where it came from.
struct Incoming {
  const std::string_view* text = nullptr;  // the catalog's
  const std::string* path = nullptr;  // the file, as given on the command line
  long long line = 0;

  // "de.po:12".
  std::string where() const { return *path + ":" + std::to_string(line); }
};

// A refusal or warning of the checks, where it arises: at a file (catalog
// and text 0), a catalog of it (text 0), a text of that (from 1), or after
// the file's texts (catalog SIZE_MAX). Sorted by that, they come in the
// order the files and their texts were given.
struct Note {
  size_t file = 0, catalog = 0, text = 0;
  bool refusal = false;
  std::string message;
};

// One translation file to change.
struct Target {
  std::string name;        // "de"
  std::string path;        // "locales/de.txt"
  std::string write_path;  // the file written: a link's target inside the project
  bool exists = false;
  const TranslationView* translation = nullptr;  // the view's, where it exists
  std::string bytes;  // the translation's, read on its planning thread
  // The catalogs with texts for it, in the order given: by file and catalog
  // index.
  std::vector<std::pair<size_t, size_t>> catalogs;
  std::vector<Note> notes;                      // what checking its texts found
  std::vector<std::pair<size_t, int>> fuzzy;    // fuzzy texts skipped, by file
  LocaleDocument doc;                           // the document to change (empty for a new file)
  ImportPlan plan;
};

// English as checking the texts needs it: each key's place among the
// distinct keys, and the text of its first entry.
struct EnglishTexts {
  EnglishPlaces places;
  std::vector<std::string> texts;  // by place
};

// What checking the texts needs of the project and the command line.
struct TextChecks {
  const ImportOptions& options;
  const EnglishTexts& english;
  std::vector<ReadResult>& read;
};

// What one import reads and plans, kept to the end of the process instead
// of freed block by block when it returns (the texts of every file and a
// document of every translation: for 60 translations of 1,900 keys, freeing
// them took about a third of the time planning took). Each is reachable from
// the one after it, for a leak check.
struct ImportState {
  EnglishTexts english;
  std::vector<ReadResult> read;
  std::map<std::string, Target> targets;  // by translation name
  ImportState* earlier = nullptr;
};
ImportState* kept_imports = nullptr;

std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks the texts for `target` of every catalog that has them, in order;
// returns the texts to put in by the English key's place (text null where
// none), pointing into the catalogs' own ImportedText.
std::vector<Incoming> check_texts(const TextChecks& checks, Target* target) {
  const EnglishTexts& english = checks.english;
  const size_t key_count = english.places.keys().size();
  std::vector<Incoming> texts(key_count);
  std::vector<long long> seen_line;  // by English place: the line of the key's first text, seen_at
  std::vector<size_t> seen_at;       // by English place: 1 + the catalog's number that saw it
  for (size_t n = 0; n < target->catalogs.size(); n++) {
    const auto& [f, c] = target->catalogs[n];
    const std::string& path = checks.options.files[f];
    ImportedCatalog& catalog = checks.read[f].catalogs[c];
    if (seen_at.empty()) {
      seen_line.resize(key_count);
      seen_at.resize(key_count);
    }
    std::unordered_map<std::string_view, long long> seen_other;  // keys English lacks
    int fuzzy = 0;
    size_t next = 0;  // the English place after the last key's
    for (size_t i = 0; i < catalog.texts.size(); i++) {
      ImportedText& t = catalog.texts[i];
      auto where = [&] { return path + ":" + std::to_string(t.line); };
      auto note = [&](bool refusal, std::string message) {
        target->notes.push_back({f, c, i + 1, refusal, std::move(message)});
      };
      const size_t k = english.places.find(t.key, &next);
      const bool in_english = k != SIZE_MAX;
      long long first_line = 0;
      bool again = false;
      if (in_english) {
        again = seen_at[k] == n + 1;
        if (again) {
          first_line = seen_line[k];
        } else {
          seen_at[k] = n + 1;
          seen_line[k] = t.line;
        }
      } else {
        auto first = seen_other.emplace(t.key, t.line);
        again = !first.second;
        first_line = first.first->second;
      }
      if (again) {
        note(true, where() + ": key [" + std::string(t.key) + "] comes a second time (first at line " +
                       std::to_string(first_line) + ")");
        continue;
      }
      if (t.target.empty()) continue;
      if (t.fuzzy && !checks.options.include_fuzzy) {
        fuzzy++;
        continue;
      }
      if (!in_english) {
        note(false, where() + ": warning: key [" + std::string(t.key) + "] is not in English; skipped");
        continue;
      }
      if (english.texts[k] != t.source)
        note(false, where() + ": warning: the text of [" + std::string(t.key) +
                        "] was made for other English text than " + kEnglishPath + " has now");
      std::string why = unholdable(t.target);
      if (!why.empty()) {
        note(true, where() + ": the text of [" + std::string(t.key) +
                       "] cannot be held by a locale file: " + why);
        continue;
      }
      Incoming& other = texts[k];
      if (!other.text)
        other = Incoming{&t.target, &path, t.line};
      else if (*other.text != t.target)
        note(true, where() + ": key [" + std::string(t.key) + "] has another text in " + other.where());
    }
    if (fuzzy > 0) target->fuzzy.emplace_back(f, fuzzy);
  }
  return texts;
}

}  // namespace

int run_import(const ProjectView& view, const ImportOptions& options, FileReads* reads) {
  std::vector<std::string> refusals, warnings;
  auto refuse = [&] {
    for (const std::string& r : refusals) fprintf(stderr, "locale_keys: refusing to import: %s\n", r.c_str());
    return kExitRefused;
  };

  // The project: English, the translations there are, those index.txt lists.
  const LocaleDocument& english = view.english();
  refusals = english_problems(english, view.english_readable());
  if (refusals.empty() && !view.locales_listed())
    refusals.push_back(std::string(kLocalesDir) + " cannot be listed");
  if (!refusals.empty()) return refuse();
  ImportState& state = *new ImportState;
  state.earlier = kept_imports;
  kept_imports = &state;
  EnglishTexts& english_texts = state.english;
  english_texts.places.set(english.keys());
  const std::vector<std::string>& english_keys = english_texts.places.keys();
  english_texts.texts.resize(english_keys.size());
  {
    std::vector<char> has_text(english_keys.size(), false);  // the key's first entry was taken
    size_t next = 0;
    for (const LocaleEntry& e : english.entries) {
      const size_t k = english_texts.places.find(e.key, &next);
      if (has_text[k]) continue;
      has_text[k] = true;
      english_texts.texts[k] = entry_text(e);
    }
  }
  std::set<std::string> existing;
  std::map<std::string, const TranslationView*> by_language;
  for (const TranslationView& t : view.translations()) {
    existing.insert(t.language);
    by_language.emplace(t.language, &t);
  }
  std::string scratch;
  const std::string* index = view.bytes(std::string(kLocalesDir) + "/index.txt", &scratch);
  const std::set<std::string> listed = index_languages(index ? *index : "");

  // Every file read; each catalog given to its translation.
  std::vector<ReadResult>& read = state.read;
  read = reads->results();
  std::vector<Note> notes;  // of the files and catalogs, then of the texts
  std::map<std::string, Target>& targets = state.targets;
  for (size_t f = 0; f < options.files.size(); f++) {
    const std::string& path = options.files[f];
    if (!read[f].error.empty()) {
      notes.push_back({f, 0, 0, true, read[f].error});
      continue;
    }
    for (size_t c = 0; c < read[f].catalogs.size(); c++) {
      const ImportedCatalog& catalog = read[f].catalogs[c];
      std::string language = catalog.language.empty() ? language_from_file_name(path) : catalog.language;
      LanguageTarget found = find_translation(language, existing, listed);
      if (!found.error.empty()) {
        notes.push_back({f, c, 0, true, path + " " + found.error});
        continue;
      }
      Target& target = targets[found.name];
      target.name = found.name;
      target.path = std::string(kLocalesDir) + "/" + found.name + ".txt";
      target.exists = found.exists;
      if (found.exists) target.translation = by_language.at(found.name);
      target.catalogs.emplace_back(f, c);
    }
  }

  // Every text checked and every change planned, a translation per thread,
  // before any file is checked and written.
  const std::string root = real_path(".");
  PlannedFiles planned;
  std::vector<Target*> changes, all;
  for (auto& [name, t] : targets) all.push_back(&t);
  std::vector<char> unreadable(all.size(), false);  // one byte each: set on the threads
  const TextChecks checks{options, english_texts, read};
  parallel_for(all.size(), 0, [&](size_t i) {
    Target& t = *all[i];
    std::vector<Incoming> incoming = check_texts(checks, &t);
    t.doc.path = t.path;
    if (t.exists) {
      // Read here, on the translation's thread (the view lists them).
      const std::string* bytes = view.bytes(t.translation->path, &t.bytes);
      if (!bytes) {
        unreadable[i] = true;
        return;
      }
      // Mostly the texts are there already: then no document is needed.
      std::vector<std::pair<size_t, std::string_view>> given;
      for (size_t k = 0; k < english_keys.size(); k++)
        if (incoming[k].text) given.emplace_back(k, *incoming[k].text);
      if (changes_nothing(*bytes, english_texts.places, given)) return;
      t.doc.path = t.translation->path;
      t.doc.bytes = bytes == &t.bytes ? std::move(t.bytes) : *bytes;
      parse_locale_document(t.doc.bytes, &t.doc);
    }
    std::vector<NewText> texts;
    for (size_t k = 0; k < english_keys.size(); k++)
      if (incoming[k].text) texts.push_back({english_keys[k], *incoming[k].text});
    t.plan = plan_import(t.doc, english_keys, texts);
  });
  std::vector<int> fuzzy(options.files.size(), 0);
  for (Target* t : all) {
    for (Note& n : t->notes) notes.push_back(std::move(n));
    for (const auto& [f, n] : t->fuzzy) fuzzy[f] += n;
  }
  for (size_t f = 0; f < fuzzy.size(); f++)
    if (fuzzy[f] > 0)
      notes.push_back({f, SIZE_MAX, 0, false,
                       options.files[f] + ": " + count(fuzzy[f], "fuzzy text", "fuzzy texts") +
                           " skipped (--include-fuzzy imports them)"});
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
    return std::tie(a.file, a.catalog, a.text) < std::tie(b.file, b.catalog, b.text);
  });
  for (Note& n : notes) {
    if (n.refusal)
      refusals.push_back(std::move(n.message));
    else
      warnings.push_back(std::move(n.message));
  }
  for (const std::string& w : warnings) fprintf(stderr, "%s\n", w.c_str());

  for (size_t i = 0; i < all.size(); i++) {
    Target& t = *all[i];
    if (unreadable[i]) {
      refusals.push_back(t.path + " cannot be read");  // its texts would be lost
      continue;
    }
    if (t.plan.edits.empty() && t.plan.refusals.empty()) continue;
    refusals.insert(refusals.end(), t.plan.refusals.begin(), t.plan.refusals.end());
    changes.push_back(&t);
    // A new file needs a locales directory it can be made in; any other is
    // checked as fix checks the files it changes.
    if (!t.exists) {
      const std::string outside = outside_project(kLocalesDir, root);
      if (!outside.empty())
        refusals.push_back(std::string(kLocalesDir) + " lies outside the project (" + outside + ")");
      else if (access(kLocalesDir, W_OK | X_OK) != 0)
        refusals.push_back(std::string(kLocalesDir) + " is not writable");
      continue;
    }
    EditTarget edit{t.path, &t.doc, true, t.plan.keys_after, ""};
    bool same_file = false;
    WriteRefusal problem = check_edit(&edit, root, &planned, &same_file);
    t.write_path = edit.write_path;
    if (same_file)
      refusals.push_back(t.path + " is the same file as another translation that texts go to");
    else if (!problem.why.empty())
      refusals.push_back(t.path + " " + problem.why);
  }
  if (!refusals.empty()) return refuse();

  if (!options.write) {
    for (const Target* t : changes) {
      std::string diff = unified_diff(t->exists ? t->write_path : t->path, t->doc.bytes, t->plan.edits);
      if (!t->exists) diff = "--- /dev/null\n" + diff.substr(diff.find('\n') + 1);
      fwrite(diff.data(), 1, diff.size(), stdout);
    }
    return changes.empty() ? kExitOk : kExitFindings;
  }
  // Another program may have written a file since it was read (an
  // editor's save): what it wrote would be lost under the new content. So
  // every file is compared before any is written, and each again just
  // before it is replaced (a new one cannot take another's place).
  for (const Target* t : changes)
    if (t->exists && !file_holds(t->write_path, t->doc.bytes))
      refusals.push_back(t->path + " changed since it was read");
  if (!refusals.empty()) return refuse();
  // Each directory written to is flushed once, after its last file (also
  // when a later write fails: what was renamed in stays).
  std::set<std::string> directories;
  auto sync_directories = [&] {
    for (const std::string& dir : directories) sync_directory(dir);
  };
  for (const Target* t : changes) {
    std::string error;
    const std::string bytes = apply_edits(t->doc.bytes, t->plan.edits);
    const std::string& path = t->exists ? t->write_path : t->path;
    const WriteCalls& calls = system_write_calls();
    bool ok = t->exists ? replace_file(path, bytes, &error, calls, DirectorySync::kByCaller, &t->doc.bytes)
                        : create_file(path, bytes, &error, calls, DirectorySync::kByCaller);
    if (!ok) {
      sync_directories();
      fprintf(stderr, "locale_keys: cannot write %s: %s\n", path.c_str(), error.c_str());
      return kExitFailed;
    }
    directories.insert(directory_of(path));
    fprintf(stderr, "%s: %s, %s\n", path.c_str(),
            count(t->plan.changed, "text changed", "texts changed").c_str(),
            count(t->plan.added, "entry added", "entries added").c_str());
  }
  sync_directories();
  return kExitOk;
}

}  // namespace locale_keys
