#include "export/export.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <unordered_map>

#include "base/parallel.h"
#include "catalog/catalog.h"
#include "edit/atomic_write.h"
#include "exit_status.h"
#include "history/outdated_check.h"
#include "locale_keys_core/locale_format.h"
#include "po/po_writer.h"
#include "xliff/xliff_writer.h"

namespace locale_keys {

namespace {

const char kTemplateName[] = "locale_keys.pot";

// Makes `dir` and its missing parents.
bool make_dirs(const std::string& dir, std::string* error) {
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = strerror(errno);
      return false;
    }
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "not a directory";
    return false;
  }
  return true;
}

// Whether the file at `path` is a regular file of one name (no link) that
// holds `bytes` already: left as it is then, flushed to disk should its
// bytes not be there yet.
bool holds_already(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
              (uint64_t)st.st_size == bytes.size();
  char buffer[1 << 16];
  for (size_t done = 0; same && done < bytes.size();) {
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    same = n > 0 && memcmp(buffer, bytes.data() + done, (size_t)n) == 0;
    done += n > 0 ? (size_t)n : 0;
  }
  same = same && fsync(fd) == 0;
  close(fd);
  return same;
}

// Starts writing a file of the export: replaced atomically where one is,
// created where none is, and left as it is where it holds the bytes already
// (and `may_keep`: *pending then stays empty). finish_write puts it in
// place; the directory is flushed once, after the last file.
bool begin_output(const std::string& path, const std::string& bytes, bool may_keep,
                  PendingWrite* pending, std::string* error) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (may_keep && holds_already(path, bytes)) return true;
    return begin_write(path, bytes, true, pending, error);
  }
  return begin_write(path, bytes, false, pending, error);
}

// The name of the project root's directory, for the PO header.
std::string project_name() {
  char buffer[PATH_MAX];
  if (!realpath(".", buffer)) return "project";
  std::string path = buffer;
  std::string name = path.substr(path.rfind('/') + 1);
  return name.empty() ? "project" : name;
}

// One file to write, and what its writing said.
struct Job {
  const TranslationView* translation = nullptr;  // none for the template
  std::vector<std::string> warnings;
  std::string out_path;
  std::string summary;
  std::string error;
  PendingWrite pending;  // its bytes on their way to the disk
};

// Files whose writes are under way at once, at most: each holds a
// descriptor until it is finished.
const size_t kFilesInFlight = 64;

// Marks the targets of `catalog` that the history finds outdated
// (`outdated`, the translation's entries), where they were exported: each
// with the English text it was made from (which the history gives as it
// was: shown as the file can hold it).
void mark_outdated(const std::vector<OutdatedEntry>& outdated, const CatalogSource& source,
                   TargetCatalog* catalog) {
  for (const auto& [key, entry] : outdated_by_key(outdated)) {
    long at = source.message_of(key);
    if (at < 0 || catalog->targets[(size_t)at].empty()) continue;
    std::optional<std::string> from = entry->translated_from;
    if (from) from = exportable_shown(*from);
    catalog->outdated.emplace((size_t)at, std::move(from));
  }
}

}  // namespace

std::string export_file_name(const std::string& language, ExportFormat format) {
  return language + (format == ExportFormat::kPo ? ".po" : ".xlf");
}

int run_export(const ProjectView& view, const ExportOptions& options) {
  const LocaleDocument& english = view.english();
  std::vector<std::string> problems = english_problems(english, view.english_readable());
  if (problems.empty() && !view.locales_listed())
    problems.push_back(std::string(kLocalesDir) + " cannot be listed");
  if (!problems.empty()) {
    for (const std::string& p : problems) fprintf(stderr, "locale_keys: cannot export: %s\n", p.c_str());
    return kExitFailed;
  }

  std::vector<Job> jobs;
  const std::vector<const TranslationView*> files = view.translations_by_name();
  std::unordered_map<std::string, const TranslationView*> by_language;
  for (const TranslationView* t : files) by_language[t->language] = t;
  if (options.languages.empty()) {
    for (const TranslationView* t : files) jobs.emplace_back().translation = t;
  } else {
    for (const std::string& language : options.languages) {
      auto f = by_language.find(language);
      if (f == by_language.end()) {
        // en.txt and index.txt are there, but are not translations.
        if (language == "en" || language == "index")
          fprintf(stderr, "locale_keys: %s/%s.txt is %s, not a translation\n", kLocalesDir,
                  language.c_str(), language == "en" ? "English" : "the list of languages");
        else
          fprintf(stderr, "locale_keys: no translation '%s' (%s/%s.txt)\n", language.c_str(),
                  kLocalesDir, language.c_str());
        return kExitRefused;
      }
      bool again = false;
      for (const Job& j : jobs) again |= j.translation == f->second;
      if (!again) jobs.emplace_back().translation = f->second;
    }
  }
  if (options.format == ExportFormat::kPo) jobs.emplace_back();  // the template

  std::string error;
  if (!make_dirs(options.out_dir, &error)) {
    fprintf(stderr, "locale_keys: cannot make directory '%s': %s\n", options.out_dir.c_str(), error.c_str());
    return kExitFailed;
  }
  const std::string prefix = options.out_dir == "." ? "" : options.out_dir + "/";
  // A file that holds what it would be given is kept, where a new one could
  // be written beside it: so the outcome is the same as writing it.
  const bool may_keep = access(options.out_dir.c_str(), W_OK | X_OK) == 0;

  // Without places, which keys are formats is what the test's scan told
  // the view (ViewRequest::format_keys_scan), where it could matter.
  const CallSites no_sites;
  std::vector<std::string> warnings;
  std::vector<SourceMessage> messages =
      options.locations ? source_messages(english, view.call_sites(), &warnings)
                        : source_messages(english, no_sites, view.scanned_format_keys(), &warnings);
  for (const std::string& w : warnings) fprintf(stderr, "%s\n", w.c_str());

  // Why the history could not tell which translations are outdated.
  for (const std::string& note : view.history_notes()) fprintf(stderr, "%s\n", note.c_str());

  const CatalogSource source(english, messages);
  std::unique_ptr<PoWriter> po;
  std::unique_ptr<XliffWriter> xliff;
  if (options.format == ExportFormat::kPo)
    po = std::make_unique<PoWriter>(messages, project_name());
  else
    xliff = std::make_unique<XliffWriter>(messages, options.format == ExportFormat::kXliff12
                                                        ? XliffVersion::k12
                                                        : XliffVersion::k20);
  // Makes a file and writes it to its temporary file, its way to the disk
  // started.
  auto make_file = [&](Job& job) {
    std::string bytes;
    if (!job.translation) {
      job.out_path = prefix + kTemplateName;
      bytes = po->write(nullptr);
      job.summary = std::to_string(messages.size()) + " messages";
    } else {
      const TranslationView& t = *job.translation;
      job.out_path = prefix + export_file_name(t.language, options.format);
      // Read here, on the file's thread, unless the view holds it already
      // (for the history).
      std::string read;
      const std::string* translation = view.bytes(t.path, &read);
      if (!translation) {
        job.warnings.push_back(t.path + ": warning: cannot be opened as a regular file; not exported");
        return;
      }
      DocumentSpans entries;  // spans of its bytes, as the catalog's targets are
      entries.entries.reserve(messages.size());
      entries.values.reserve(messages.size());
      split_locale_document(*translation, &entries);
      TargetCatalog catalog = target_catalog(entries, t.path, t.language, source, &job.warnings);
      mark_outdated(view.outdated(t.path), source, &catalog);
      bytes = po ? po->write(&catalog) : xliff->write(catalog);
      int translated = 0;
      for (std::string_view target : catalog.targets) translated += !target.empty();
      translated -= (int)catalog.outdated.size();
      job.summary = std::to_string(translated) + " of " + std::to_string(messages.size()) +
                    " messages translated";
      if (!catalog.outdated.empty())
        job.summary += ", " + std::to_string(catalog.outdated.size()) + " outdated";
      if (po && !catalog.obsolete.empty())
        job.summary += ", " + std::to_string(catalog.obsolete.size()) + " obsolete";
    }
    if (!begin_output(job.out_path, bytes, may_keep, &job.pending, &job.error)) job.summary.clear();
  };
  auto finish_file = [&](Job& job) {
    if (job.pending.started() && !finish_write(&job.pending, &job.error, DirectorySync::kByCaller))
      job.summary.clear();
  };
  // Each file is made and written on the threads, its way to the disk
  // started; then all of them are flushed and put in place, so that the
  // files reach the disk together instead of one flush waiting for the last.
  for (size_t first = 0; first < jobs.size(); first += kFilesInFlight) {
    const size_t count = std::min(kFilesInFlight, jobs.size() - first);
    parallel_for(count, options.threads, [&](size_t i) { make_file(jobs[first + i]); });
    parallel_for(count, options.threads, [&](size_t i) { finish_file(jobs[first + i]); });
  }
  sync_directory(options.out_dir);  // every file written is renamed into it by now

  int status = 0;
  for (const Job& job : jobs) {
    for (const std::string& w : job.warnings) fprintf(stderr, "%s\n", w.c_str());
    if (!job.error.empty()) {
      fprintf(stderr, "locale_keys: cannot write %s: %s\n", job.out_path.c_str(), job.error.c_str());
      status = kExitFailed;
    } else if (!job.summary.empty()) {
      fprintf(stderr, "%s: %s\n", job.out_path.c_str(), job.summary.c_str());
    }
  }
  return status;
}

}  // namespace locale_keys
