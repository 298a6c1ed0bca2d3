#include "fix/fix.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "findings.h"
#include "fix/atomic_write.h"
#include "locale_data/key_set.h"
#include "locale_data/locale_file.h"
#include "project.h"
#include "test_run.h"

namespace locale_keys {

namespace {

// What the test's checks said that fix needs.
struct TestFindings {
  std::unordered_set<std::string> unused;  // keys of unused-key findings
  std::vector<std::string> english_problems;
};

void collect(const finding* f, void* context) {
  auto* seen = static_cast<TestFindings*>(context);
  std::string path = f->path ? f->path : "";
  if (f->rule == kRuleUnusedKey) seen->unused.insert(std::string(f->key, f->key_len));
  if (path == kEnglishPath &&
      (f->rule == kRuleOpenFailed || f->rule == kRuleNoValue || f->rule == kRuleTooManyKeys)) {
    std::string text(f->text, f->text_len);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    seen->english_problems.push_back(text);
  }
}

// One file fix may change.
struct Target {
  std::string name;     // the name the test knows it by
  std::string path;     // the file to write (a link's target), relative to the root where inside
  LocaleDocument doc;
  bool readable = false;
  FilePlan plan;
};

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Why `target` cannot be changed, or "".
std::string refusal(Target* target, const std::string& root,
                    std::set<std::pair<dev_t, ino_t>>* seen, bool* duplicate) {
  struct stat link;
  if (lstat(target->name.c_str(), &link) != 0) return "cannot be read";
  if (S_ISLNK(link.st_mode)) {
    std::string real = real_path(target->name);
    if (real.empty()) return "is a symbolic link to nothing";
    if (real.compare(0, root.size() + 1, root + "/") != 0)
      return "is a symbolic link to a file outside the project (" + real + ")";
    target->path = real.substr(root.size() + 1);
  }
  struct stat st;
  if (stat(target->name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "is not a regular file";
  if (!target->readable) return "cannot be read";
  if (!seen->insert({st.st_dev, st.st_ino}).second) {
    *duplicate = true;  // another name for a file already planned: edited once
    return "";
  }
  std::string dir = target->path.substr(0, target->path.rfind('/') + 1);
  if (access(target->path.c_str(), W_OK) != 0 || access((dir.empty() ? "." : dir).c_str(), W_OK | X_OK) != 0)
    return "is not writable";
  for (const LocaleEntry& e : target->doc.entries)
    if (!e.header_starts_line)
      return "has a header inside a longer line (line " + std::to_string(e.line) +
             "), where an edit could split the line";
  if (target->plan.keys_after > kMaxKeys)
    return "would hold " + std::to_string(target->plan.keys_after) +
           " keys, more than the test holds (" + std::to_string(kMaxKeys) + ")";
  return "";
}

std::string entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

}  // namespace

int run_fix(const FixActions& actions, bool write) {
  // The test's own view first: English as it loads it, and the unused keys.
  // Only the unused keys need the whole run, with its scan of the sources.
  TestFindings found;
  set_finding_handler(collect, &found);
  if (actions.remove_unused) {
    run_locale_key_checks();  // where it stops early, its findings say why
  } else {
    static key_set english_set;
    load_locale_keys(kEnglishPath, &english_set);
  }
  set_finding_handler(nullptr, nullptr);
  std::vector<std::string> refusals;
  for (const std::string& problem : found.english_problems)
    refusals.push_back(std::string(kEnglishPath) + " cannot be loaded as the test loads it (" +
                       problem + ")");
  std::vector<TranslationFile> files;
  if (refusals.empty() && !list_translations_by_name(&files))
    refusals.push_back(std::string(kLocalesDir) + " cannot be listed");
  if (!refusals.empty()) {
    for (const std::string& r : refusals) fprintf(stderr, "locale_keys: refusing to fix: %s\n", r.c_str());
    return kUsageError;
  }

  const std::string root = real_path(".");

  std::vector<Target> targets;
  targets.reserve(files.size() + 1);  // `changes` points into it
  targets.emplace_back();
  Target& english = targets.back();
  english.name = english.path = kEnglishPath;
  english.readable = read_locale_document(kEnglishPath, &english.doc);
  english.plan = plan_english(english.doc, found.unused, actions);
  const std::vector<std::string> english_keys = english_keys_after(english.doc, found.unused, actions);

  for (const TranslationFile& file : files) {
    targets.emplace_back();
    Target& t = targets.back();
    t.name = t.path = file.path;
    t.readable = read_locale_document(file.path, &t.doc);
    t.plan = plan_translation(t.doc, english.doc, english_keys, found.unused, actions);
    // A file that cannot be read lacks every English key: it is a file to
    // change, which the checks below then refuse.
    if (!t.readable && actions.add_missing && !english_keys.empty()) t.plan.added = 1;
  }

  // Every file is checked before any is written.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<Target*> changes;
  for (Target& t : targets) {
    if (t.plan.added == 0 && t.plan.removed == 0) continue;
    bool duplicate = false;
    std::string why = refusal(&t, root, &seen, &duplicate);
    if (!why.empty())
      refusals.push_back(t.name + " " + why);
    else if (!duplicate)
      changes.push_back(&t);
  }
  if (!refusals.empty()) {
    for (const std::string& r : refusals) fprintf(stderr, "locale_keys: refusing to fix: %s\n", r.c_str());
    return kUsageError;
  }

  if (!write) {
    for (const Target* t : changes) {
      std::string diff = unified_diff(t->path, t->doc.bytes, t->plan.edits);
      fwrite(diff.data(), 1, diff.size(), stdout);
    }
    return changes.empty() ? 0 : 1;
  }
  for (const Target* t : changes) {
    std::string error;
    if (!replace_file(t->path, apply_edits(t->doc.bytes, t->plan.edits), &error)) {
      fprintf(stderr, "locale_keys: cannot write %s: %s\n", t->path.c_str(), error.c_str());
      return 1;
    }
    fprintf(stderr, "%s: %s added, %s removed\n", t->path.c_str(), entries(t->plan.added).c_str(),
            entries(t->plan.removed).c_str());
  }
  return 0;
}

}  // namespace locale_keys
