// What the language server knows of the project between checks: the
// English keys every source file uses and its findings, how many files use
// each English key,
// the locale files as the last check read them and their findings. The
// main thread owns it and answers the client's requests from it; a check on
// the worker reads it (nothing changes it meanwhile) and gives back an
// Update, which the main thread applies.
//
// Together, the findings are lint's (lint_findings) for the project as the
// editor shows it: each source file's are the test's missing-english-key
// findings with "did you mean"; those of the locale files come from a
// project view whose used keys are the sum of the source files' calls.
#ifndef LOCALE_KEYS_LSP_PROJECT_MODEL_H_
#define LOCALE_KEYS_LSP_PROJECT_MODEL_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "locale_keys_core/key_set.h"
#include "lsp/kept_history.h"
#include "lsp/locale_text.h"
#include "lsp/positions.h"
#include "lsp/source_file.h"

namespace locale_keys::lsp {

// What changed since the last check.
struct Changes {
  bool everything = false;  // read the whole project anew (the first check; changes were lost)
  bool english = false;     // locales/en.txt
  bool listing = false;     // translations may have come or gone: check every one
  bool history = false;     // the git history may have moved: read it again, check every translation
  bool rewalk = false;      // source files may have come or gone: walk the source trees again
  std::set<std::string> translations;  // translations that changed
  std::set<std::string> sources;       // source files that changed
  std::set<std::string> source_dirs;   // directories every source file under which may have changed

  // Adds `other`'s changes to these.
  void merge(const Changes& other);
  bool empty() const;
};

// An open document's text, for the checks.
struct OpenText {
  std::string text;
  int64_t version;
};

// The open documents' texts, by project path.
using OpenTexts = std::map<std::string, std::shared_ptr<const OpenText>>;

// Per English slot, how many source files pass its key.
struct KeyUses {
  std::vector<int32_t> files;         // in any call
  std::vector<int32_t> format_files;  // to FormatLocaleText
  KeyUses() : files(kMaxKeys), format_files(kMaxKeys) {}
  // Adds (sign 1) or takes away (sign -1) the uses of `file`.
  void count(const SourceFile& file, int sign);
};

// What one check found, to replace parts of the model.
struct Update {
  Changes checked;         // the changes it took (given back when cancelled)
  bool cancelled = false;  // it stopped early; nothing else holds
  bool recheck_all = false;  // it found English changed unannounced: check every translation

  // The sources.
  bool english_unloaded = false;  // English did not load: the test scans no source
  // Set when every source was scanned anew against these English keys:
  // then all_sources holds every file, in source_order's order.
  std::shared_ptr<const key_set> english_keys;
  std::vector<SourceFile> all_sources;
  std::optional<std::vector<std::string>> source_order;  // the walk, when walked again
  // Otherwise, the files scanned again; nullopt for those gone.
  std::map<std::string, std::optional<SourceFile>> sources;
  std::optional<KeyUses> uses;  // when the sources changed

  // The locale files, when a view checked them.
  bool locales_checked = false;
  std::shared_ptr<const LocaleText> english;
  std::map<std::string, std::vector<Diagnostic>> locale_findings;  // by path, for the files checked
  std::map<std::string, std::shared_ptr<const LocaleText>> translations;  // those read
  std::vector<std::string> listed;  // every translation the listing found
  bool all_translations = false;    // every listed translation was checked

  // The git history: its notes not yet logged, and, when it was read anew,
  // where HEAD and the refs are and their stamp then.
  std::vector<std::string> history_notes;
  std::optional<HistoryRead> history_read;
};

class ProjectModel {
 public:
  explicit ProjectModel(PositionEncoding encoding) : encoding_(encoding) {}

  PositionEncoding encoding() const { return encoding_; }
  // A first check is in.
  bool checked() const { return checked_; }
  // English as the last check read it; nullptr before the first.
  const LocaleText* english() const { return english_.get(); }
  // The English keys the sources were scanned against; nullptr while
  // English does not load (the test then scans no source).
  const key_set* english_keys() const { return english_keys_.get(); }
  std::shared_ptr<const key_set> shared_english_keys() const { return english_keys_; }
  // The source files in walk order, and each as last scanned.
  const std::vector<std::string>& source_order() const { return source_order_; }
  const SourceFile* source(const std::string& path) const;
  // The files per English key.
  const KeyUses& uses() const { return uses_; }
  // The translations as last read, by path.
  const std::map<std::string, std::shared_ptr<const LocaleText>>& translations() const {
    return translations_;
  }

  // The diagnostics of the file at `path`, in lint's order.
  std::vector<const Diagnostic*> diagnostics(const std::string& path) const;
  // Every path with a diagnostic.
  std::set<std::string> paths_with_diagnostics() const;

  // Applies `update`; returns the paths whose diagnostics may have changed.
  std::set<std::string> apply(Update update);

 private:
  PositionEncoding encoding_;
  bool checked_ = false;
  std::shared_ptr<const LocaleText> english_;
  std::shared_ptr<const key_set> english_keys_;
  // Indexes the sources by path, anew after source_order_ changed.
  void index_sources();

  std::vector<std::string> source_order_;
  std::vector<SourceFile> source_files_;  // in source_order_'s order
  std::unordered_map<std::string_view, uint32_t> source_at_;
  KeyUses uses_;
  std::map<std::string, std::vector<Diagnostic>> locale_findings_;
  std::map<std::string, std::shared_ptr<const LocaleText>> translations_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_PROJECT_MODEL_H_
