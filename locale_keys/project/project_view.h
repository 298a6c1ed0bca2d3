// The project as every command sees it, built once per command from one run
// of the test's checks: the test's findings as records, each where an editor
// finds it; English read once, as a document and as the test loads it; the
// keys the sources use and pass to FormatLocaleText, and those left unused;
// every translation, listed once and read once; and, on request, the place
// of every locale call and the translations the git history finds outdated.
//
// A view reads the project in the working directory (its root). The bytes
// of any of its files can come from memory instead of the disk (an editor's
// open documents): the run, the documents, the positions, the call sites
// and the history's judgement of the translations all see those. A view is
// built on one thread (any thread) and then only read, so it may be read
// from several at once; nothing in it is shared with another view.
#ifndef LOCALE_KEYS_PROJECT_PROJECT_VIEW_H_
#define LOCALE_KEYS_PROJECT_PROJECT_VIEW_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/locale_document.h"
#include "history/outdated.h"
#include "locale_keys_core/check_run.h"
#include "project/call_sites.h"
#include "project/file_bytes.h"
#include "rules/finding.h"

namespace locale_keys {

class OutdatedCheck;

// Makes `dir` the working directory, so that views see it as the project
// root. Returns false after one line on standard error ("locale_keys:
// cannot enter directory '<dir>': <reason>") when it cannot.
bool enter_project(const std::string& dir);

// What a command needs of the project.
enum class Needs {
  kNothing,   // nothing: the command finds its project itself
  kEnglish,   // English as the test loads it, and the translations
  kWholeRun,  // the test's whole run, every check and finding, and the translations it checked
};

// How a view is built.
struct ViewRequest {
  Needs needs = Needs::kEnglish;
  // The test's findings are printed as the test prints them (its lines on
  // standard error) instead of kept, and the locale files are read as the
  // test reads them (but those of the overlay): for the test's own output,
  // whose findings may number in millions.
  bool print_findings = false;
  // Keep the bytes of every translation, for the documents a command reads.
  // Without it, the view keeps only those of translations with a finding on
  // a line (for its position), and never holds more than one other at once.
  bool documents = true;
  // With Needs::kEnglish and `documents`: false lists the translations but
  // leaves their reading to the command (bytes(), on its own threads, one
  // at a time), unless the history judges them and reads them all anyway.
  bool read_translations = true;
  bool call_sites = false;  // collect the place of every locale call
  // With Needs::kEnglish: the test's scan for which English keys are passed
  // to FormatLocaleText, run once English is loaded
  // (ProjectView::scanned_format_keys).
  bool format_keys_scan = false;
  // Judge the translations against the project's git history
  // (history/outdated_check.h) once English is loaded and "locales" listed;
  // the documents are kept for it.
  bool history = false;
  // With `history`: --since's revision, so that only the outdated entries
  // whose English change came after the merge base with it count; "": all.
  std::string since;
  // With `history`: the rule's check, already opened, that a caller keeps
  // from one view to the next so that the history is read once (the
  // language server); nullptr: the view opens its own, with `since`.
  OutdatedCheck* outdated_check = nullptr;
  // Files whose bytes the view takes from here instead of the disk, by
  // their path in the project ("locales/de.txt", "src/a.c").
  std::map<std::string, std::string> overlay;
  // For the call sites and the reading of the translations: 0, one per CPU
  // the process may use.
  int threads = 0;
  // For a caller that keeps what each source file uses itself (the
  // language server, which scans only the files that changed): the whole
  // run's checks, but instead of the test's scan of the sources this is
  // called with English as loaded, and fills the English keys the sources
  // use (kInSubset, and kUsedInFormatCall for those passed to
  // FormatLocaleText). The view then holds no missing-english-key finding.
  std::function<void(const key_set& english, key_subset* used)> used_keys;
  // With used_keys: read and check only the translations at these paths
  // (the others are listed, listed_translations(), but left out); all when
  // unset.
  std::optional<std::set<std::string>> only_translations;
};

// A translation file as the view holds it.
struct TranslationView {
  std::string name;       // the entry of "locales", such as "de.txt"
  std::string language;   // the name without ".txt"
  std::string path;       // "locales/<name>", as the test names it
  bool readable = false;  // it opened as a regular file (false when not read, see ViewRequest)
  std::string bytes;      // what was read; "" when unreadable (or not kept, see ViewRequest)

  // Its document: its bytes split into entries (read_locale_document's
  // split), made anew at each call; a command keeps it as long as it needs
  // it, so that a view of many translations holds only their bytes.
  LocaleDocument document() const;
};

class ProjectView {
 public:
  // Builds the view of the project in the working directory.
  static std::unique_ptr<ProjectView> build(const ViewRequest& request);
  ~ProjectView();
  ProjectView(const ProjectView&) = delete;
  ProjectView& operator=(const ProjectView&) = delete;

  // The checks got through: every check of the whole run (its verdict
  // follows), or English loaded when only English was needed.
  bool reached() const { return reached_; }
  // English loaded as the test loads it: no finding about it.
  bool english_loaded() const { return english_loaded_; }
  // The number of the test's findings.
  int32_t failures() const { return run_->failures; }
  // The test's findings in their order, located (project/positions.h); none
  // when they were printed.
  const std::vector<Finding>& findings() const { return findings_; }

  // English's keys as the test keeps them, in order, with their lines.
  const key_set& english_keys() const { return run_->english; }
  // The English keys in use, with their flags (whole run; the format keys'
  // scan fills it in part, see scanned_format_keys).
  const key_subset& used() const { return run_->used; }
  // The English keys that nothing uses, in English order (whole run only).
  std::vector<std::string> unused_keys() const;
  // The English keys passed to FormatLocaleText as a literal (whole run only).
  std::unordered_set<std::string> format_keys() const;
  // With format_keys_scan: of the English keys whose text is a usable
  // format (a '%', is_usable_c_format), those passed to FormatLocaleText as
  // a literal: what makes a text a c-format one. The scan stops once each
  // such key is seen passed so, so this may lack other keys passed so. None
  // when English could not be loaded, or when no English text is such a
  // format (then no scan runs).
  const std::unordered_set<std::string>& scanned_format_keys() const { return scanned_format_keys_; }

  // English as a document; its bytes and entries are empty when it could
  // not be read, or when the findings were printed.
  const LocaleDocument& english() const { return english_; }
  bool english_readable() const { return english_readable_; }

  // "locales" was listed: once English was loaded (and, in the whole run,
  // the checks reached the translations).
  bool locales_listed() const { return locales_listed_; }
  // The translations in the order the test checks them (the listing's).
  const std::vector<TranslationView>& translations() const { return translations_; }
  // The same in name order.
  std::vector<const TranslationView*> translations_by_name() const;
  // For a caller done with the view: takes the translations, bytes and all,
  // so that they need not be copied; the view holds none afterwards.
  std::vector<TranslationView> release_translations();
  // The paths of every translation the listing found, in its order: those
  // of translations(), and with only_translations those left out too.
  const std::vector<std::string>& listed_translations() const { return listed_; }

  // Every locale call's place (when asked for).
  const CallSites& call_sites() const { return call_sites_; }

  // With the history asked for: a --since revision that names no commit or
  // shares no history with HEAD, as the text of a usage error; else "".
  const std::string& history_error() const { return history_error_; }
  // Why the history said nothing for some translation entries or for all
  // (not in a git work tree, a shallow clone), one line each for standard
  // error; none when the translations were not judged.
  const std::vector<std::string>& history_notes() const { return history_notes_; }
  // The outdated entries of the translation at `path`, in file order (none
  // without the history).
  const std::vector<OutdatedEntry>& outdated(const std::string& path) const;

  // The bytes of the file at `path` as the view sees it: a document it
  // read, the overlay, else the disk (into `scratch`); nullptr when the file
  // cannot be read.
  const std::string* bytes(const std::string& path, std::string* scratch) const;
  // bytes() as FileBytes.
  FileBytes file_bytes() const;
  // Sets where editors find `findings` (project/positions.h), from the
  // bytes the view sees.
  void locate(std::vector<Finding>* findings) const;

 private:
  struct RunDeleter {
    void operator()(check_run* run) const { check_run_free(run); }
  };

  explicit ProjectView(ViewRequest request);
  void run_checks();
  // Runs the format keys' scan (ViewRequest::format_keys_scan).
  void scan_format_keys();
  // Judges every readable translation against the history, as asked.
  void judge_history(OutdatedCheck* check);
  // The whole run's checks with the used keys the request gives.
  void run_checks_with_used_keys();
  static void take_listed_path(const char* name, const char* path, void* view);
  static void keep_finding(const finding* record, void* view);
  static int provide(void* view, run_file_kind kind, const char* path, const char** bytes,
                     size_t* len);
  static void take_listed(const char* name, const char* path, void* view);
  // Reads the locale file at `path` (English or a translation) once and
  // keeps it; returns its bytes, or nullptr when it cannot be read.
  const std::string* read_locale_file(const std::string& path);
  // Adds the translation at `path` to the view, not read yet.
  TranslationView& add_translation(const std::string& path);
  // Reads the bytes of `t` (the overlay's, or the disk's).
  void read_translation(TranslationView* t) const;
  // Lists the translations, without reading them.
  void list_translations();
  // Lists the translations and reads them all, on threads.
  void read_listed_translations();
  // Lets go of the bytes of the translation read last, unless the request
  // keeps them all or a finding on one of its lines needs them.
  void release_last_translation();
  // The bytes of `path` from the overlay, or the disk.
  const std::string* overlay_or_disk(const std::string& path, std::string* scratch) const;

  ViewRequest request_;
  std::unique_ptr<check_run, RunDeleter> run_;
  bool reached_ = false;
  bool english_loaded_ = false;
  bool locales_listed_ = false;
  bool locales_unreadable_ = false;
  bool last_has_line_findings_ = false;  // a finding on a line of the translation read last
  std::vector<Finding> findings_;
  LocaleDocument english_;
  bool english_readable_ = false;
  std::vector<TranslationView> translations_;
  std::map<std::string, size_t> translation_at_;  // path -> index in translations_
  std::vector<std::string> listed_;
  CallSites call_sites_;
  std::string history_error_;
  std::vector<std::string> history_notes_;
  std::map<std::string, std::vector<OutdatedEntry>> outdated_;  // by translation path
  std::unordered_set<std::string> scanned_format_keys_;
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_PROJECT_VIEW_H_
