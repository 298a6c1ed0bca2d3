/*
 * Keeps what the checks found and folds each new Update into it. Source paths and their scans lie
 * in two vectors that share an index, with a map from path to index; locale texts and findings lie
 * in maps by path. Applying an update replaces the sources first, then the locale files, and
 * gathers the paths whose diagnostics may differ. Pointers from the lookups hold only until the
 * next update is applied.
 */
#include "lsp/project_model.h"

#include "locale_keys_core/locale_format.h"

namespace locale_keys::lsp {

// Only adds, so the order of merging does not matter. A new field must be handled here and in
// empty(), or its changes get lost.
void Changes::merge(const Changes& other) {
  everything |= other.everything;
  english |= other.english;
  listing |= other.listing;
  history |= other.history;
  rewalk |= other.rewalk;
  translations.insert(other.translations.begin(), other.translations.end());
  sources.insert(other.sources.begin(), other.sources.end());
  source_dirs.insert(other.source_dirs.begin(), other.source_dirs.end());
}

bool Changes::empty() const {
  return !everything && !english && !listing && !history && !rewalk && translations.empty() && sources.empty() &&
         source_dirs.empty();
}

// Slot 1 with the format bit counts in files[1] and format_files[1], plain slot 0 in files[0]
// alone. Taking a file away needs the same scan that was added, or the counts drift.
void KeyUses::count(const SourceFile& file, int sign) {
  for (uint16_t key : file.keys) {
    files[key & ~kFormatUse] += sign;
    if (key & kFormatUse) format_files[key & ~kFormatUse] += sign;
  }
}

const SourceFile* ProjectModel::source(const std::string& path) const {
  auto it = source_at_.find(path);
  return it == source_at_.end() ? nullptr : &source_files_[it->second];
}

// The map's keys are views into source_order_'s strings, so it must be rebuilt whenever that
// vector is replaced.
void ProjectModel::index_sources() {
  source_at_.clear();
  source_at_.reserve(source_order_.size());
  for (uint32_t i = 0; i < source_order_.size(); i++) source_at_[source_order_[i]] = i;
}

std::vector<const Diagnostic*> ProjectModel::diagnostics(const std::string& path) const {
  std::vector<const Diagnostic*> out;
  if (const SourceFile* file = source(path))
    for (const Diagnostic& d : file->findings) out.push_back(&d);
  auto it = locale_findings_.find(path);
  if (it != locale_findings_.end())
    for (const Diagnostic& d : it->second) out.push_back(&d);
  return out;
}

std::set<std::string> ProjectModel::paths_with_diagnostics() const {
  std::set<std::string> paths;
  for (size_t i = 0; i < source_files_.size(); i++)
    if (!source_files_[i].findings.empty()) paths.insert(source_order_[i]);
  for (const auto& [path, findings] : locale_findings_)
    if (!findings.empty()) paths.insert(path);
  return paths;
}

// Does not look at update.cancelled: the caller must not apply a cancelled update.
std::set<std::string> ProjectModel::apply(Update update) {
  std::set<std::string> touched;
  checked_ = true;
  auto touch_sources_with_findings = [&] {
    for (size_t i = 0; i < source_files_.size(); i++)
      if (!source_files_[i].findings.empty()) touched.insert(source_order_[i]);
  };

  // The sources: none when English does not load, all anew, or those scanned again.
  if (update.english_unloaded || update.english_keys) {
    // Noted before the old files go, so that paths whose diagnostics vanish are reported too.
    touch_sources_with_findings();
    source_at_.clear();
    source_order_.clear();
    source_files_.clear();
    english_keys_ = update.english_keys;
    if (update.english_keys) {
      source_order_ = std::move(*update.source_order);
      source_files_ = std::move(update.all_sources);
      index_sources();
      touch_sources_with_findings();
    }
  } else if (update.source_order) {
    // Walked again: files came or went.
    std::vector<SourceFile> files(update.source_order->size());
    // A new scan wins over the kept one. If the walk goes from a, b to b, c, then b moves from
    // index 1 to 0 and c comes from the update. This needs the old index, so source_at_ is cleared
    // only afterwards.
    for (size_t i = 0; i < files.size(); i++) {
      const std::string& path = (*update.source_order)[i];
      auto scanned = update.sources.find(path);
      if (scanned != update.sources.end() && scanned->second) files[i] = std::move(*scanned->second);
      else if (auto old = source_at_.find(path); old != source_at_.end())
        files[i] = std::move(source_files_[old->second]);
    }
    source_at_.clear();
    source_order_ = std::move(*update.source_order);
    source_files_ = std::move(files);
    index_sources();
  } else {
    // The order stands, so each file returns to its own index; a path the model lacks is passed
    // over.
    for (auto& [path, file] : update.sources) {
      auto at = source_at_.find(path);
      if (file && at != source_at_.end()) source_files_[at->second] = std::move(*file);
    }
  }
  for (const auto& [path, file] : update.sources) touched.insert(path);
  if (update.english_unloaded) uses_ = KeyUses();
  else if (update.uses) uses_ = std::move(*update.uses);

  if (!update.locales_checked) return touched;
  // English's findings and those of "locales" come from every view; a
  // translation's from the views that checked it, while it is listed.
  english_ = update.english;
  for (const char* path : {kEnglishPath, kLocalesDir}) {
    touched.insert(path);
    locale_findings_.erase(path);
  }
  const std::set<std::string> listed(update.listed.begin(), update.listed.end());
  for (auto it = locale_findings_.begin(); it != locale_findings_.end();) {
    // With de and fr listed and only de read, de's old findings go and fr's stay.
    if (update.all_translations || !listed.count(it->first) || update.translations.count(it->first)) {
      touched.insert(it->first);
      it = locale_findings_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = translations_.begin(); it != translations_.end();)
    it = listed.count(it->first) ? std::next(it) : translations_.erase(it);
  for (auto& [path, text] : update.translations) translations_[path] = text;
  // An empty list is not stored, but its path is still reported.
  for (auto& [path, findings] : update.locale_findings) {
    touched.insert(path);
    if (!findings.empty()) locale_findings_[path] = std::move(findings);
  }
  return touched;
}

}  // namespace locale_keys::lsp
