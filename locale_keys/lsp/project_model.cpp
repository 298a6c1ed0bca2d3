#include "lsp/project_model.h"

#include "locale_keys_core/locale_format.h"

namespace locale_keys::lsp {

void Changes::merge(const Changes& other) {
  everything |= other.everything;
  english |= other.english;
  listing |= other.listing;
  rewalk |= other.rewalk;
  translations.insert(other.translations.begin(), other.translations.end());
  sources.insert(other.sources.begin(), other.sources.end());
  source_dirs.insert(other.source_dirs.begin(), other.source_dirs.end());
}

bool Changes::empty() const {
  return !everything && !english && !listing && !rewalk && translations.empty() && sources.empty() &&
         source_dirs.empty();
}

void KeyUses::count(const SourceFile& file, int sign) {
  for (const SourceCall& call : file.calls) {
    if (call.key < 0) continue;
    calls[(size_t)call.key] += sign;
    if (call.is_format) format_calls[(size_t)call.key] += sign;
  }
}

const SourceFile* ProjectModel::source(const std::string& path) const {
  auto it = sources_.find(path);
  return it == sources_.end() ? nullptr : &it->second;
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
  for (const auto& [path, file] : sources_)
    if (!file.findings.empty()) paths.insert(path);
  for (const auto& [path, findings] : locale_findings_)
    if (!findings.empty()) paths.insert(path);
  return paths;
}

std::set<std::string> ProjectModel::apply(Update update) {
  std::set<std::string> touched;
  checked_ = true;
  auto touch_sources_with_findings = [&] {
    for (const auto& [path, file] : sources_)
      if (!file.findings.empty()) touched.insert(path);
  };

  // The sources: none when English does not load, all anew, or those scanned again.
  if (update.english_unloaded || update.english_keys) {
    touch_sources_with_findings();
    sources_.clear();
    source_order_.clear();
    english_keys_ = update.english_keys;
  }
  const bool all_anew = update.english_keys != nullptr;
  for (auto& [path, file] : update.sources) {
    if (!all_anew || !file->findings.empty()) touched.insert(path);
    if (file) sources_[path] = std::move(*file);
    else sources_.erase(path);
  }
  if (update.source_order) source_order_ = std::move(*update.source_order);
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
  for (auto& [path, findings] : update.locale_findings) {
    touched.insert(path);
    if (!findings.empty()) locale_findings_[path] = std::move(findings);
  }
  return touched;
}

}  // namespace locale_keys::lsp
