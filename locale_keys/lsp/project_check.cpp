#include "lsp/project_check.h"

#include <string.h>

#include <atomic>
#include <thread>
#include <utility>

#include "base/parallel.h"
#include "document/locale_document.h"
#include "lint/lint.h"
#include "locale_keys_core/locale_format.h"
#include "locale_keys_core/source_walk.h"
#include "project/project_view.h"

namespace locale_keys::lsp {

namespace {

// True if two English key sets hold the same keys in the same slots.
bool same_keys(const key_set& a, const key_set& b) {
  return a.count == b.count && a.bytes_used == b.bytes_used &&
         memcmp(a.bytes, b.bytes, a.bytes_used) == 0 &&
         memcmp(a.starts, b.starts, sizeof a.starts[0] * (size_t)a.count) == 0;
}

// Scratch a thread keeps between files, at most.
constexpr size_t kKeptScratch = 1 << 20;

// Scans the source file at `path`: the open document's text, else the
// file on disk (a file that cannot be read has no calls, as the test skips it).
SourceFile scan_file(const std::string& path, const OpenTexts& open, const key_set& english,
                     PositionEncoding encoding) {
  auto it = open.find(path);
  if (it != open.end()) return scan_source(path, it->second->text, english, encoding);
  thread_local std::string bytes;  // one buffer a thread, for every file it reads
  SourceFile file = read_regular_file(path, &bytes) ? scan_source(path, bytes, english, encoding) : SourceFile();
  if (bytes.capacity() > kKeptScratch) std::string().swap(bytes);
  return file;
}

// True if `path` lies under one of `dirs`.
bool under(const std::string& path, const std::set<std::string>& dirs) {
  for (const std::string& dir : dirs)
    if (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/')
      return true;
  return false;
}

void add_walked(int, const char*, const char* path, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(path);
}

}  // namespace

std::vector<std::string> walk_sources() {
  std::vector<std::string> paths;
  for (const char* root : kSourceRoots) walk_source_files(root, add_walked, &paths);
  return paths;
}

void ProjectChecker::suggest(SourceFile* file) {
  for (Diagnostic& d : file->findings) {
    Finding& f = d.finding;
    f.message = rule_message(f.rule, f.key.value_or(""));
    f.suggestion.reset();
    if (suggester_) add_suggestion(*suggester_, &f);
  }
}

Update ProjectChecker::check(const ProjectModel& model, const Changes& changes,
                             const OpenTexts& open, const std::function<bool()>& stop) {
  Update update;
  update.checked = changes;
  const bool english_may_change = changes.everything || changes.english || !model.checked();
  const bool sources_changed = !changes.sources.empty() || changes.rewalk || !changes.source_dirs.empty();
  KeyUses uses = model.uses();
  bool sources_scanned = false;

  // The changed sources again, against English's keys as the model has them.
  auto scan_changed = [&](const key_set& english) {
    sources_scanned = true;
    std::set<std::string> to_scan;
    std::set<std::string> walked;  // when walked again
    if (changes.rewalk || !changes.source_dirs.empty()) {
      update.source_order = walk_sources();
      walked.insert(update.source_order->begin(), update.source_order->end());
      for (const std::string& path : model.source_order())
        if (!walked.count(path)) update.sources[path] = std::nullopt;
      for (const std::string& path : *update.source_order)
        if (!model.source(path) || under(path, changes.source_dirs)) to_scan.insert(path);
    }
    for (const std::string& path : changes.sources)
      if (update.source_order ? walked.count(path) != 0 : model.source(path) != nullptr)
        to_scan.insert(path);
    for (auto& [path, file] : update.sources)
      if (const SourceFile* old = model.source(path)) uses.count(*old, -1);
    for (const std::string& path : to_scan) {
      SourceFile file = scan_file(path, open, english, encoding_);
      if (const SourceFile* old = model.source(path)) uses.count(*old, -1);
      uses.count(file, 1);
      update.sources[path] = std::move(file);
    }
  };

  // Every source anew, on threads, against new English keys.
  auto scan_all = [&](const key_set& english) {
    sources_scanned = true;
    std::vector<std::string> order = walk_sources();
    std::vector<SourceFile> files(order.size());
    std::atomic<bool> stopped{false};
    parallel_for(order.size(), threads_, [&](size_t i) {
      if (stopped || ((i & 63) == 0 && stop())) {
        stopped = true;
        return;
      }
      files[i] = scan_file(order[i], open, english, encoding_);
    });
    if (stopped) {
      update.cancelled = true;
      return;
    }
    uses = KeyUses();
    for (const SourceFile& file : files) uses.count(file, 1);
    update.sources.clear();
    update.all_sources = std::move(files);
    update.source_order = std::move(order);
    update.english_keys = std::make_shared<key_set>(english);
  };

  if (!english_may_change && model.english_keys() && sources_changed) scan_changed(*model.english_keys());
  // What the sources' changes change for the locale files: the unused keys
  // (English), the keys whose texts are formats (every locale file).
  bool used_changed = false, format_changed = false;
  if (sources_scanned) {
    for (int i = 0; i < model.english_keys()->count; i++) {
      used_changed |= (uses.files[(size_t)i] > 0) != (model.uses().files[(size_t)i] > 0);
      format_changed |= (uses.format_files[(size_t)i] > 0) != (model.uses().format_files[(size_t)i] > 0);
    }
  }
  const bool all_translations = english_may_change || changes.listing || changes.history || format_changed;
  std::unique_ptr<ProjectView> view;
  if (all_translations || used_changed || !changes.translations.empty()) {
    ViewRequest request;
    request.documents = true;
    for (const auto& [path, text] : open) request.overlay[path] = text->text;
    if (!all_translations) request.only_translations = changes.translations;
    request.history = true;
    request.outdated_check = history_.check(changes.history || changes.everything, &update.history_read);
    request.used_keys = [&](const key_set& english, key_subset* used) {
      if (!changes.everything && model.english_keys() && same_keys(*model.english_keys(), english)) {
        if (!sources_scanned && sources_changed) scan_changed(english);
      } else {
        scan_all(english);
        if (!all_translations) update.recheck_all = true;
      }
      for (int i = 0; i < english.count; i++)
        used->member[i] = (uses.files[(size_t)i] > 0 ? kInSubset : 0) |
                          (uses.format_files[(size_t)i] > 0 ? kUsedInFormatCall : 0);
    };
    view = ProjectView::build(request);
    update.history_notes = history_.new_notes();
  }
  if (update.cancelled || stop()) {
    update.cancelled = true;
    return update;
  }
  if (sources_scanned) update.uses = std::move(uses);
  if (view && !view->english_loaded()) {
    // The test stops at English: no source is scanned.
    update.sources.clear();
    update.all_sources.clear();
    update.source_order.reset();
    update.english_keys.reset();
    update.uses.reset();
  }

  bool suggester_changed = false;
  if (view) {
    update.english_unloaded = !view->english_loaded();
    update.locales_checked = true;
    update.english = std::make_shared<LocaleText>(kEnglishPath, view->english_readable(),
                                                  view->english(), encoding_, true);
    if (!all_translations && model.english() && model.english()->bytes() != view->english().bytes)
      update.recheck_all = true;  // changed on disk, and no one said so
    update.listed = view->listed_translations();
    update.all_translations = all_translations || !view->reached();

    // lint's findings, file by file; meanwhile, on other threads, where the
    // entries of each translation read are.
    const std::vector<TranslationView>& read = view->translations();
    std::vector<std::vector<LocaleText::Entry>> entries(read.size());
    // (Two threads keep up with lint, and hold little memory meanwhile.)
    std::thread indexer([&] {
      parallel_for(read.size(), 2,
                   [&](size_t i) { entries[i] = LocaleText::index(read[i].bytes, encoding_); });
    });
    std::map<std::string, std::vector<Finding>> by_path;
    for (Finding& f : lint_findings(*view)) by_path[f.path].push_back(std::move(f));
    std::string scratch;
    for (auto& [path, findings] : by_path)
      update.locale_findings[path] = place_locale_findings(findings, view->bytes(path, &scratch), encoding_);
    indexer.join();
    // The translations read, their bytes taken from the view.
    std::vector<TranslationView> translations = view->release_translations();
    for (size_t i = 0; i < translations.size(); i++) {
      TranslationView& t = translations[i];
      update.translations[t.path] =
          std::make_shared<LocaleText>(t.path, t.readable, std::move(t.bytes), std::move(entries[i]));
    }

    std::vector<std::string> keys = view->english_readable() ? view->english().keys() : std::vector<std::string>();
    if (keys != suggester_keys_ || !suggester_) {
      suggester_keys_ = std::move(keys);
      suggester_ = view->english_readable() ? std::make_unique<KeySuggester>(suggester_keys_) : nullptr;
      suggester_changed = true;
    }
  }

  // "Did you mean" for the files scanned; for every file when English's
  // keys changed and the files did not.
  for (auto& [path, file] : update.sources)
    if (file) suggest(&*file);
  for (SourceFile& file : update.all_sources) suggest(&file);
  if (suggester_changed && !update.english_keys && !update.english_unloaded) {
    for (const std::string& path : model.source_order()) {
      const SourceFile* file = model.source(path);
      if (!file || file->findings.empty() || update.sources.count(path)) continue;
      SourceFile copy = *file;
      suggest(&copy);
      update.sources[path] = std::move(copy);
    }
  }
  return update;
}

}  // namespace locale_keys::lsp
