#include "fix/fix.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <set>
#include <utility>

#include "edit/atomic_write.h"
#include "edit/write_safety.h"
#include "exit_status.h"
#include "fix/kept_keys.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"

namespace locale_keys {

namespace {

// What the test's checks said that fix needs.
struct TestFindings {
  std::unordered_set<std::string> unused;  // keys of unused-key findings
  std::vector<MissingKeyCall> missing;     // missing-english-key findings
  std::vector<std::string> english_problems;
};

TestFindings collect(const ProjectView& view) {
  TestFindings seen;
  for (const Finding& f : view.findings()) {
    if (f.rule == Rule::kUnusedKey) seen.unused.insert(*f.key);
    if (f.rule == Rule::kMissingEnglishKey) seen.missing.push_back({{f.path, f.line}, *f.key});
    if (f.path == kEnglishPath &&
        (f.rule == Rule::kOpenFailed || f.rule == Rule::kNoValue || f.rule == Rule::kTooManyKeys)) {
      std::string text = f.text;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      seen.english_problems.push_back(text);
    }
  }
  return seen;
}

// One file fix may change.
struct Target {
  std::string name;  // the name the test knows it by
  std::string path;  // the file to write (a link's target), relative to the root where inside
  LocaleDocument doc;
  bool readable = false;
  FilePlan plan;
};

void print_refusals(const std::vector<std::string>& refusals) {
  for (const std::string& r : refusals)
    fprintf(stderr, "locale_keys: refusing to fix: %s\n", r.c_str());
}

std::string entries(int n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

}  // namespace

int run_fix(const ProjectView& view, const FixActions& actions, bool write) {
  // The test's own view first: English as it loads it, and the unused keys
  // (where the run stops early, its findings say why).
  TestFindings found = collect(view);
  std::vector<std::string> refusals;
  for (const std::string& problem : found.english_problems)
    refusals.push_back(std::string(kEnglishPath) + " cannot be loaded as the test loads it (" +
                       problem + ")");
  Target english_file;
  english_file.name = english_file.path = kEnglishPath;
  english_file.doc = view.english();
  english_file.readable = view.english_readable();
  // English without keys (empty, or no locale file at all) would make
  // every entry of every translation stale.
  if (refusals.empty() && english_file.doc.entries.empty())
    refusals.push_back(std::string(kEnglishPath) + " has no keys");
  if (refusals.empty() && !view.locales_listed())
    refusals.push_back(std::string(kLocalesDir) + " cannot be listed");
  const std::vector<const TranslationView*> files = view.translations_by_name();
  if (!refusals.empty()) {
    print_refusals(refusals);
    return kExitRefused;
  }
  std::vector<Target> targets;
  targets.reserve(files.size() + 1);  // `changes` points into it
  targets.push_back(std::move(english_file));
  Target& english = targets.front();

  // Unused keys the sources may still use stay. The search must see every
  // source file: one it cannot read might use any key it would remove.
  std::vector<KeptKey> kept;
  if (actions.remove_unused && !found.unused.empty()) {
    const std::vector<std::string> english_keys = english.doc.keys();
    std::vector<std::string> unused_keys;
    for (const std::string& key : english_keys)
      if (found.unused.count(key)) unused_keys.push_back(key);
    const std::vector<std::string> roots(std::begin(kSourceRoots), std::end(kSourceRoots));
    const QuotedKeys quoted = find_quoted_keys(unused_keys, roots);
    kept = keys_to_keep(english_keys, found.unused, quoted, found.missing);
    for (const KeptKey& k : kept) found.unused.erase(k.key);
    if (!found.unused.empty())
      for (const std::string& path : quoted.unreadable)
        refusals.push_back(path +
                           " cannot be read, and --remove-unused must read every source file");
    // Without a single source file every key is unused to the test: the
    // sources are elsewhere, or not there yet, and nothing tells which keys
    // they use.
    if (!found.unused.empty() && quoted.files == 0) {
      std::string where;
      for (const std::string& r : roots) where += (where.empty() ? "" : " or ") + r;
      refusals.push_back("--remove-unused finds no source file (.c or .h) under " + where +
                         ", so every key would count as unused");
    }
  }

  const std::string root = real_path(".");
  english.plan = plan_english(english.doc, found.unused, actions);
  const std::vector<std::string> english_keys =
      english_keys_after(english.doc, found.unused, actions);

  for (const TranslationView* file : files) {
    targets.emplace_back();
    Target& t = targets.back();
    t.name = t.path = file->path;
    t.doc = file->document();
    t.readable = file->readable;
    t.plan = plan_translation(t.doc, english.doc, english_keys, found.unused, actions);
    // A file that cannot be read lacks every English key: it is a file to
    // change, which the checks below then refuse.
    if (!t.readable && actions.add_missing && !english_keys.empty()) t.plan.added = 1;
  }

  // Every file is checked before any is written. A dry run writes nothing,
  // so a file it may not write is only a warning there.
  PlannedFiles planned;
  std::vector<Target*> changes;
  std::vector<std::string> warnings;
  for (Target& t : targets) {
    if (t.plan.added == 0 && t.plan.removed == 0) continue;
    EditTarget edit{t.name, &t.doc, t.readable, t.plan.keys_after, ""};
    bool same_file = false;  // another name for a file already planned: edited once
    WriteRefusal problem = check_edit(&edit, root, &planned, &same_file);
    t.path = edit.write_path;
    if (problem.why.empty()) {
      if (!same_file) changes.push_back(&t);
    } else if (problem.permission && !write) {
      warnings.push_back(t.name + " " + problem.why);
      changes.push_back(&t);
    } else {
      refusals.push_back(t.name + " " + problem.why);
    }
  }
  if (!refusals.empty()) {
    print_refusals(refusals);
    return kExitRefused;
  }

  for (const KeptKey& k : kept)
    fprintf(stderr, "locale_keys: keeping [%s]: %s\n", k.key.c_str(), k.reason.c_str());
  for (const std::string& w : warnings)
    fprintf(stderr, "locale_keys: warning: --write would refuse: %s\n", w.c_str());
  if (!write) {
    for (const Target* t : changes) {
      std::string diff = unified_diff(t->path, t->doc.bytes, t->plan.edits);
      fwrite(diff.data(), 1, diff.size(), stdout);
    }
    return changes.empty() ? kExitOk : kExitFindings;
  }
  // Another program may have written a file since it was read (an
  // editor's save): what it wrote would be lost under the new content. So
  // every file is compared before any is written, and each again just
  // before it is replaced.
  for (const Target* t : changes)
    if (!file_holds(t->path, t->doc.bytes)) refusals.push_back(t->name + " changed since it was read");
  if (!refusals.empty()) {
    print_refusals(refusals);
    return kExitRefused;
  }
  for (const Target* t : changes) {
    std::string error;
    if (!replace_file(t->path, apply_edits(t->doc.bytes, t->plan.edits), &error,
                      system_write_calls(), DirectorySync::kEach, &t->doc.bytes)) {
      fprintf(stderr, "locale_keys: cannot write %s: %s\n", t->path.c_str(), error.c_str());
      return kExitFailed;
    }
    fprintf(stderr, "%s: %s added, %s removed\n", t->path.c_str(), entries(t->plan.added).c_str(),
            entries(t->plan.removed).c_str());
  }
  return kExitOk;
}

}  // namespace locale_keys
