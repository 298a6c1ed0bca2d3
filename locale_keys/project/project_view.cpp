/*
 * Runs the locale checks for one project and keeps what commands need from them: findings, file
 * bytes, key sets, call sites and outdated entries. build() makes the view and calls run_checks(),
 * which gives the run static callbacks with the view as their context: findings arrive through
 * keep_finding, and locale files are asked for through provide and read by read_locale_file. The
 * later steps work from what these left in run_, english_ and translations_. Paths are relative,
 * so the working directory must be the project root by then, as enter_project() makes it.
 */
#include "project/project_view.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/parallel.h"
#include "history/outdated_check.h"
#include "locale_keys_core/dynamic_keys.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/locale_file.h"
#include "locale_keys_core/test_run.h"
#include "locale_keys_core/translations.h"
#include "project/positions.h"
#include "text/printf_format.h"

namespace locale_keys {

bool enter_project(const std::string& dir) {
  // An empty name is refused before chdir is tried, so errno says nothing about it and the message
  // needs its own reason.
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    const char* reason = dir.empty() ? "empty name" : strerror(errno);
    fprintf(stderr, "locale_keys: cannot enter directory '%s': %s\n", dir.c_str(), reason);
    return false;
  }
  return true;
}

// Parses a fresh copy on each call, so the result does not depend on the view. The bytes must
// still be held: a view built without documents may have dropped them.
LocaleDocument TranslationView::document() const {
  LocaleDocument doc;
  doc.path = path;
  doc.bytes = bytes;
  parse_locale_document(doc.bytes, &doc);
  return doc;
}

ProjectView::ProjectView(ViewRequest request) : request_(std::move(request)) {
  // Without this, release_last_translation() would drop the bytes before judge_history() parses
  // them.
  if (request_.history) request_.documents = true;  // the history reads every translation's texts
}

ProjectView::~ProjectView() = default;

std::unique_ptr<ProjectView> ProjectView::build(const ViewRequest& request) {
  // The view stays at one heap address, which the run's callbacks hold as their context; handing
  // on the unique_ptr does not move it.
  std::unique_ptr<ProjectView> view(new ProjectView(request));
  view->run_checks();
  return view;
}

void ProjectView::run_checks() {
  // The history first: a --since that names no commit is a usage error,
  // whatever the checks find.
  OutdatedCheck own_history;
  // A check given by the caller is used as it is and not opened here. When opening our own fails,
  // the error is kept and the checks go on without history.
  OutdatedCheck* history = request_.outdated_check ? request_.outdated_check : &own_history;
  if (request_.history && !request_.outdated_check &&
      !own_history.open(request_.since, &history_error_))
    request_.history = false;
  run_.reset(check_run_new(stderr));
  if (!run_) throw std::bad_alloc();
  check_run* run = run_.get();
  run->sink.handler = keep_finding;
  run->sink.context = this;
  // The run reads the locale files through the view, which keeps their
  // bytes (English also as a document): one read for the run and the
  // commands. Only the test's own output, without an overlay, reads them as
  // the test does.
  if (!request_.print_findings || !request_.overlay.empty()) {
    run->provide = provide;
    run->provider_context = this;
  }
  if (request_.used_keys) {
    run_checks_with_used_keys();
  } else if (request_.needs == Needs::kWholeRun) {
    reached_ = run_locale_key_checks(run) != 0;
    // A run that stopped because the locales could not be listed had already loaded English;
    // keep_finding noted that stop in locales_unreadable_.
    english_loaded_ = reached_ || locales_unreadable_;
    locales_listed_ = reached_;
  } else {
    // Short of a whole run only English is loaded, and the translations are read on threads,
    // merely listed, or read one after another, depending on the request.
    english_loaded_ = load_locale_keys(run, kEnglishPath, &run->english) != 0;
    reached_ = english_loaded_;
    if (english_loaded_ && request_.format_keys_scan) scan_format_keys();
    if (english_loaded_ && request_.documents &&
        (request_.read_translations || (request_.history && history->judges())))
      read_listed_translations();
    else if (english_loaded_ && request_.documents)
      list_translations();
    else if (english_loaded_)
      locales_listed_ = list_translation_files(take_listed, this) != 0;
  }
  // A translation's bytes are otherwise released when the next one is read, so the last one needs
  // this call.
  release_last_translation();
  // A whole run fills translations_ but not listed_. With given used keys listed_ is already
  // complete, and may name files the filter left out of translations_.
  if (listed_.empty())
    for (const TranslationView& t : translations_) listed_.push_back(t.path);
  if (request_.call_sites)
    call_sites_ = collect_call_sites(request_.threads, file_bytes());
  // This comes after the checks, when the findings are complete, and can use the bytes kept for
  // files that have findings with a line.
  locate(&findings_);
  if (request_.history && locales_listed_ && run_->english.count > 0) judge_history(history);
}

void ProjectView::judge_history(OutdatedCheck* check) {
  if (!check->judges()) {
    history_notes_ = check->notes();
    return;
  }
  std::vector<std::string> paths;
  for (const TranslationView& t : translations_)
    if (t.readable) paths.push_back(t.path);
  // The check is prepared with the same readable files the loop below asks about.
  check->prepare(english_.path, paths);
  for (const TranslationView& t : translations_) {
    if (!t.readable) continue;
    std::vector<OutdatedEntry> entries = check->entries(english_, t.document());
    // Only files with outdated entries get a place in the map; outdated() answers for the others
    // with its shared empty list.
    if (!entries.empty()) outdated_[t.path] = std::move(entries);
  }
  history_notes_ = check->notes();
}

const std::vector<OutdatedEntry>& ProjectView::outdated(const std::string& path) const {
  static const std::vector<OutdatedEntry> kNone;
  auto it = outdated_.find(path);
  return it == outdated_.end() ? kNone : it->second;
}

void ProjectView::run_checks_with_used_keys() {
  // run_locale_key_checks, check by check, with the used keys given.
  check_run* run = run_.get();
  english_loaded_ = load_locale_keys(run, kEnglishPath, &run->english) != 0;
  if (!english_loaded_) return;
  subset_clear(&run->used);
  request_.used_keys(run->english, &run->used);
  // The used set must be complete before the next check reads it: a dynamic key added later would
  // already have been reported as unused.
  add_dynamic_locale_keys(&run->english, &run->used);
  check_unused_english_keys(run);
  locales_listed_ = list_translation_files(take_listed_path, this) != 0;
  if (!locales_listed_) {
    report_locales_unreadable(run, kLocalesDir);
    return;
  }
  // Without a filter every listed file is checked. The filter leaves listed_ whole, so callers
  // still see all the paths.
  for (const std::string& path : listed_)
    if (!request_.only_translations || request_.only_translations->count(path))
      check_locale_file(run, path.c_str());
  reached_ = true;
}

void ProjectView::take_listed_path(const char*, const char* path, void* context) {
  static_cast<ProjectView*>(context)->listed_.push_back(path);
}

void ProjectView::keep_finding(const finding* record, void* context) {
  ProjectView* view = static_cast<ProjectView*>(context);
  if (record->rule == kRuleLocalesUnreadable) view->locales_unreadable_ = true;
  if (record->line > 0 && !view->translations_.empty() && view->translations_.back().path == record->path)
    view->last_has_line_findings_ = true;
  if (view->request_.print_findings)
    fwrite(record->text, 1, record->text_len, stderr);  // the test's own printer
  else
    view->findings_.push_back(finding_from_record(*record));
}

// Returns 1 with the bytes set, 0 when a locale file cannot be read, and -1 when the view holds
// nothing for a source file. The bytes stay owned by the view or its overlay; those of a
// translation can be counted on only until the next locale file is read, which may free them or
// move their entry.
int ProjectView::provide(void* context, run_file_kind kind, const char* path, const char** bytes,
                         size_t* len) {
  ProjectView* view = static_cast<ProjectView*>(context);
  if (kind == kRunSourceFile) {
    // On the scan's workers too: the overlay is only read.
    auto it = view->request_.overlay.find(path);
    if (it == view->request_.overlay.end()) return -1;
    *bytes = it->second.data();
    *len = it->second.size();
    return 1;
  }
  const std::string* held = view->read_locale_file(path);
  if (!held) return 0;
  *bytes = held->data();
  *len = held->size();
  return 1;
}

void ProjectView::take_listed(const char*, const char* path, void* context) {
  static_cast<ProjectView*>(context)->read_locale_file(path);
}

const std::string* ProjectView::read_locale_file(const std::string& path) {
  if (path == kEnglishPath) {
    english_.path = path;
    const std::string* held = overlay_or_disk(path, &english_.bytes);
    english_readable_ = held != nullptr;
    if (!held) return nullptr;
    // Disk bytes were read straight into the document; overlay bytes are copied, so bytes() can
    // give out english_.bytes in both cases.
    if (held != &english_.bytes) english_.bytes = *held;
    parse_locale_document(english_.bytes, &english_);
    return &english_.bytes;
  }
  // This must come before the new entry is added, since it acts on the last one in the vector.
  release_last_translation();
  TranslationView& t = add_translation(path);
  read_translation(&t);
  return t.readable ? &t.bytes : nullptr;
}

// For "locales/de.txt" the name is "de.txt" and the language "de": the directory and its slash are
// skipped, then the last four bytes are cut. The path must have that shape. The reference returned
// holds only until the next entry is added, which is why the map keeps an index.
TranslationView& ProjectView::add_translation(const std::string& path) {
  translations_.emplace_back();
  TranslationView& t = translations_.back();
  t.path = path;
  t.name = path.substr(strlen(kLocalesDir) + 1);
  t.language = t.name.substr(0, t.name.size() - 4);
  translation_at_[path] = translations_.size() - 1;
  return t;
}

// Writes only to its own entry and just reads the overlay, so several threads may each fill a
// different one.
void ProjectView::read_translation(TranslationView* t) const {
  const std::string* held = overlay_or_disk(t->path, &t->bytes);
  t->readable = held != nullptr;
  if (held && held != &t->bytes) t->bytes = *held;
}

void ProjectView::list_translations() {
  locales_listed_ = list_translation_files(take_listed_path, this) != 0;
  translations_.reserve(listed_.size());
  for (const std::string& path : listed_) add_translation(path);
}

void ProjectView::read_listed_translations() {
  // Every translation is kept: listed first, then read on threads.
  list_translations();
  // The vector has its final size by now; growing it would move the entries the workers write to.
  parallel_for(translations_.size(), request_.threads,
               [this](size_t i) { read_translation(&translations_[i]); });
}

void ProjectView::release_last_translation() {
  if (!request_.documents && !translations_.empty() && !last_has_line_findings_)
    std::string().swap(translations_.back().bytes);
  // The flag is about one translation, so it is reset even when the bytes were kept.
  last_has_line_findings_ = false;
}

const std::string* ProjectView::overlay_or_disk(const std::string& path,
                                                std::string* scratch) const {
  auto it = request_.overlay.find(path);
  if (it != request_.overlay.end()) return &it->second;
  return bytes_on_disk(path, scratch);
}

const std::string* ProjectView::bytes(const std::string& path, std::string* scratch) const {
  if (path == kEnglishPath && english_readable_) return &english_.bytes;
  // Without documents, empty bytes of a readable file may mean they were released, so the file is
  // looked up again. With documents nothing is released, and empty means an empty file.
  auto at = translation_at_.find(path);
  if (at != translation_at_.end() && translations_[at->second].readable &&
      (request_.documents || !translations_[at->second].bytes.empty()))
    return &translations_[at->second].bytes;
  return overlay_or_disk(path, scratch);
}

FileBytes ProjectView::file_bytes() const {
  // The function holds a pointer to the view and must not outlive it.
  return [this](const std::string& path, std::string* scratch) { return bytes(path, scratch); };
}

void ProjectView::locate(std::vector<Finding>* findings) const {
  locate_findings(findings, file_bytes());
}

std::vector<std::string> ProjectView::unused_keys() const {
  std::vector<std::string> keys;
  // The used set runs parallel to the English keys: member[i] is 0 for an unused key and otherwise
  // holds flags, which format_keys() tests for format calls. Both lists mean something only once
  // the used set has been filled.
  for (int i = 0; i < run_->english.count; i++)
    if (!run_->used.member[i]) keys.push_back(keys_at(&run_->english, i));
  return keys;
}

std::unordered_set<std::string> ProjectView::format_keys() const {
  std::unordered_set<std::string> keys;
  for (int i = 0; i < run_->english.count; i++)
    if (run_->used.member[i] & kUsedInFormatCall) keys.insert(keys_at(&run_->english, i));
  return keys;
}

void ProjectView::scan_format_keys() {
  // Only a text with a '%' in it that makes a usable format is a format
  // where a FormatLocaleText call passes it, and plain text elsewhere: only
  // for such keys does the scan matter, and it stops once each has been
  // seen passed so. Where English has none, no scan runs.
  std::vector<int> watched;
  std::unordered_set<std::string_view> seen;
  seen.reserve(english_.entries.size());
  for (const LocaleEntry& e : english_.entries) {
    // If a key has "100 items" first and "%d items" in a later entry, only the first counts and
    // the key is not watched.
    if (!seen.insert(e.key).second) continue;  // the first entry of a key is the text
    if (!holds_percent(e.values) || !is_usable_c_format(e.values)) continue;
    const int slot = keys_find_hashed(&run_->english, e.key.data(), e.key.size(),
                                      keys_hash(e.key.data(), e.key.size()));
    if (slot >= 0) watched.push_back(slot);
  }
  if (watched.empty()) return;
  // Before anything else: the scan keeps every core busy, and work beside
  // it slows it down more than it gains. Collecting reports nothing.
  collect_format_calls(run_.get(), watched.data(), (int)watched.size());
  scanned_format_keys_ = format_keys();
}

std::vector<TranslationView> ProjectView::release_translations() {
  // The indexes would point into a vector that has been emptied; with them gone, bytes() turns to
  // the overlay or the disk.
  translation_at_.clear();
  return std::move(translations_);
}

// The pointers lead into translations_, which keeps its own order, and are good only while that
// vector is left alone.
std::vector<const TranslationView*> ProjectView::translations_by_name() const {
  std::vector<const TranslationView*> sorted;
  for (const TranslationView& t : translations_) sorted.push_back(&t);
  std::sort(sorted.begin(), sorted.end(),
            [](const TranslationView* a, const TranslationView* b) { return a->name < b->name; });
  return sorted;
}

}  // namespace locale_keys
