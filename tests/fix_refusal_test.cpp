// End-to-end: what `locale_keys fix` refuses, and that a refusal leaves
// every file as it was; permission cases run as "nobody" when the suite
// runs as root, so that they hold for root and for other users alike.
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fix_tree.h"
#include "test_util.h"

namespace {

// A refusal: how to make it, and the lines it gives.
struct RefusalRow {
  const char* name;
  void (*make)(FixTest* t);
  std::string err;  // %BASE% stands for the real path of the directory holding the root
};

class RefusalTest : public FixTest {};

TEST_F(RefusalTest, EnglishWithoutKeys) {
  // Every translation entry would be stale, and every key unused.
  Write("locales/de.txt", "[title]\nTitel\n");
  Write("src/a.c", "GetLocaleText(\"title\");\n");
  const std::vector<std::vector<std::string>> action_sets = {
      kAll, {"--add-missing"}, {"--remove-unused"}, {"--remove-stale"}};
  const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\n[\x01\xff", 14);
  for (const std::string& english : {std::string(), binary, std::string("notes\n")}) {
    Write("locales/en.txt", english);
    const auto before = Snapshot(root_);
    for (const auto& actions : action_sets) {
      for (bool write : {false, true}) {
        SCOPED_TRACE(std::to_string(english.size()) + " bytes, " + actions[0] +
                     (write ? ", --write" : ""));
        EXPECT_RUN(Fix(actions, write), "",
                   "locale_keys: refusing to fix: locales/en.txt has no keys\n", 2);
      }
    }
    EXPECT_EQ(before, Snapshot(root_));
  }
}

TEST_F(RefusalTest, RemoveUnusedWithoutAnySourceFile) {
  // Run where the sources are not (or not yet), every key is unused to the
  // test: removing them would empty English and every translation.
  Write("locales/en.txt", "[title]\nTitle\n\n[theme_sky]\nSky\n");
  Write("locales/de.txt", "[title]\nTitel\n\n[theme_sky]\nHimmel\n");
  const std::string refusal =
      "locale_keys: refusing to fix: --remove-unused finds no source file (.c or .h) under src or "
      "vendor/dovra/src, so every key would count as unused\n";
  const std::vector<RefusalRow> rows = {
      {"no source directory", [](FixTest*) {}, refusal},
      {"source directories without .c or .h",
       [](FixTest* t) {
         t->W("src/notes.txt", "GetLocaleText(\"title\");\n");
         t->D("vendor/dovra/src");
       },
       refusal},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    row.make(this);
    const auto before = Snapshot(root_);
    for (const auto& actions : std::vector<std::vector<std::string>>{kAll, {"--remove-unused"}})
      for (bool write : {false, true}) EXPECT_RUN(Fix(actions, write), "", row.err, 2);
    EXPECT_EQ(before, Snapshot(root_));
  }
  // The other actions need no source file.
  EXPECT_RUN(Fix({"--add-missing", "--remove-stale"}), "", "", 0);
}

TEST_F(RefusalTest, NothingIsWrittenAnywhere) {
  const std::string prefix = "locale_keys: refusing to fix: ";
  const std::vector<RefusalRow> rows = {
      {"English entry without value",
       [](FixTest* t) { t->W("locales/en.txt", "[theme_sky]\nSky\n[a]\n"); },
       prefix + "locales/en.txt cannot be loaded as the test loads it (FAIL locales/en.txt key [a] "
                "has no value)\n"},
      {"no English file", [](FixTest* t) { remove((t->B() + "/project/locales/en.txt").c_str()); },
       prefix + "locales/en.txt cannot be loaded as the test loads it (FAIL open locales/en.txt)\n"},
      {"English with too many keys",
       [](FixTest* t) {
         std::string en = "[theme_sky]\nSky\n";
         for (int i = 0; i < 2048; i++) en += "[k" + std::to_string(i) + "]\nv\n";
         t->W("locales/en.txt", en);
       },
       prefix + "locales/en.txt cannot be loaded as the test loads it (FAIL too many locale keys)\n"},
      {"a directory", [](FixTest* t) { t->D("locales/dir.txt"); },
       prefix + "locales/dir.txt is not a regular file\n"},
      {"a FIFO", [](FixTest* t) { t->F("locales/fifo.txt"); },
       prefix + "locales/fifo.txt is not a regular file\n"},
      {"a dangling link", [](FixTest* t) { t->L("nowhere.txt", "locales/gone.txt"); },
       prefix + "locales/gone.txt is a symbolic link to nothing\n"},
      {"a link outside",
       [](FixTest* t) {
         FixTest* r = t;
         WriteFile(r->B() + "/outside.txt", "[x]\ny\n");
         r->L("../../outside.txt", "locales/out.txt");
       },
       prefix + "locales/out.txt is a symbolic link to a file outside the project (%BASE%/outside.txt)\n"},
      {"a link to a sibling whose name starts with the project's",
       [](FixTest* t) {
         FixTest* r = t;
         WriteFile(r->B() + "/project-other/de.txt", "[x]\ny\n");
         r->L("../../project-other/de.txt", "locales/other.txt");
       },
       prefix + "locales/other.txt is a symbolic link to a file outside the project "
                "(%BASE%/project-other/de.txt)\n"},
      {"locales a link to a directory outside (a cloned project's link to the user's files)",
       [](FixTest* t) {
         FixTest* r = t;
         rename((r->Root() + "/locales").c_str(), (r->B() + "/elsewhere").c_str());
         r->L("../elsewhere", "locales");
       },
       prefix + "locales/ok.txt lies outside the project (%BASE%/elsewhere/ok.txt)\n"},
      {"a header inside a longer line",
       [](FixTest* t) {
         t->W("locales/long.txt",
                                         "[theme_sky]\n" + std::string(511, 'v') + "[x]\ny\n");
       },
       prefix + "locales/long.txt has a header inside a longer line (line 3), where an edit could "
                "split the line\n"},
      {"more keys than the test holds",
       [](FixTest* t) {
         std::string en = "[theme_sky]\nSky\n", de = "[theme_sky]\nHimmel\n";
         for (int i = 0; i < 2047; i++) en += "[k" + std::to_string(i) + "]\nv\n";
         for (int i = 0; i < 5; i++) de += "[stale" + std::to_string(i) + "]\nv\n";
         FixTest* r = t;
         r->W("locales/en.txt", en);
         r->W("locales/de.txt", de);
         std::string src;
         for (int i = 0; i < 2047; i++) src += "GetLocaleText(\"k" + std::to_string(i) + "\")\n";
         r->W("src/all.c", src);
       },
       prefix + "locales/de.txt would hold 2053 keys, more than the test holds (2048)\n"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Write("locales/en.txt", "[theme_sky]\nSky\n[theme_ocean]\nOcean\n");
    Write("locales/ok.txt", "[theme_sky]\nHimmel\n");  // to change, and unchanged by a refusal
    row.make(this);
    std::string err = row.err;
    size_t at = err.find("%BASE%");
    if (at != std::string::npos) {
      char real[4096];
      err.replace(at, 6, realpath(base_.c_str(), real));
    }
    const auto before = Snapshot(root_);
    EXPECT_RUN(Fix({"--add-missing"}, false), "", err, 2);
    EXPECT_RUN(Fix({"--add-missing"}, true), "", err, 2);
    EXPECT_EQ(before, Snapshot(root_));
  }
}

TEST_F(RefusalTest, LocalesThatCannotBeListed) {
  chmod(base_.c_str(), 0755);
  chmod(root_.c_str(), 0755);
  Write("locales/en.txt", "[theme_sky]\nSky\n");
  Write("locales/de.txt", "[x]\ny\n");
  chmod(Path("locales").c_str(), 0311);  // searchable, not listable
  for (const char* action : {"--add-missing", "--remove-unused"}) {
    SCOPED_TRACE(action);
    EXPECT_RUN(::RunCompanion(root_, {"fix", action}, 60, true), "",
               "locale_keys: refusing to fix: locales cannot be listed\n", 2);
  }
  chmod(Path("locales").c_str(), 0755);
}

const uid_t kNobody = 65534;

// Permission cases, run as "nobody" when the suite runs as root. The tree
// is nobody's then, so that only the modes and owners a case sets decide.
class PermissionTest : public FixTest {
 public:
  // A fresh project: English has a key locales/de.txt lacks.
  void MakeProject() {
    TearDown();
    SetUp();
    Write("locales/en.txt", "[theme_sky]\nSky\n[theme_ocean]\nOcean\n");
    Write("locales/de.txt", "[theme_sky]\nHimmel\n");
    Mkdir("shared");
    chmod(base_.c_str(), 0755);
    if (geteuid() == 0) nftw(root_.c_str(), GiveToNobody, 16, FTW_PHYS);
  }
  void Chmod(const std::string& rel, mode_t mode) {
    ASSERT_EQ(0, chmod(Path(rel).c_str(), mode));
    changed_.push_back(rel);
  }
  void Chown(const std::string& rel, uid_t owner) {
    ASSERT_EQ(0, lchown(Path(rel).c_str(), owner, owner));
  }
  void Move(const std::string& from, const std::string& to) {
    ASSERT_EQ(0, rename(Path(from).c_str(), Path(to).c_str()));
  }
  void Link(const std::string& target, const std::string& rel) { Symlink(target, rel); }
  // Gives back what Chmod took, so that the tree can be removed.
  void RestoreModes() {
    for (const std::string& rel : changed_) chmod(Path(rel).c_str(), 0755);
    changed_.clear();
  }
  void TearDown() override {
    RestoreModes();
    FixTest::TearDown();
  }

 private:
  static int GiveToNobody(const char* path, const struct stat*, int, struct FTW*) {
    return lchown(path, kNobody, kNobody);
  }
  std::vector<std::string> changed_;
};

// A permission case: how to make it, and the file it is about.
struct PermissionRow {
  const char* name;
  void (*make)(PermissionTest* t);
  std::string why;   // the reason after the name of locales/de.txt
  std::string diff;  // the dry run's diff
};

const std::string kDeDiff =
    "--- a/locales/de.txt\n+++ b/locales/de.txt\n@@ -1,2 +1,4 @@\n [theme_sky]\n Himmel\n"
    "+[theme_ocean]\n+Ocean\n";

// Each case as a dry run (the diff, and a warning that --write would
// refuse) and with --write (refused, nothing written), once as "nobody"
// and, when the suite runs as root, once as root.
void ExpectPermissionCases(PermissionTest* t, const std::vector<PermissionRow>& rows,
                           const std::vector<bool>& unprivileged_runs) {
  for (const PermissionRow& row : rows) {
    for (bool unprivileged : unprivileged_runs) {
      SCOPED_TRACE(std::string(row.name) + (unprivileged ? ", unprivileged" : ", as root"));
      t->MakeProject();
      row.make(t);
      const auto before = Snapshot(t->Root());
      EXPECT_RUN(t->Fix({"--add-missing"}, false, unprivileged), row.diff,
                 "locale_keys: warning: --write would refuse: locales/de.txt " + row.why + "\n", 1);
      EXPECT_RUN(t->Fix({"--add-missing"}, true, unprivileged), "",
                 "locale_keys: refusing to fix: locales/de.txt " + row.why + "\n", 2);
      EXPECT_EQ(before, Snapshot(t->Root()));
      t->RestoreModes();
    }
  }
}

TEST_F(PermissionTest, NoWriteBitsWhoeverRuns) {
  // Root could write these; the bits say that nobody should.
  const std::vector<PermissionRow> rows = {
      {"a translation without write bits",
       [](PermissionTest* t) { t->Chmod("locales/de.txt", 0444); }, "is not writable", kDeDiff},
      {"its directory without write bits", [](PermissionTest* t) { t->Chmod("locales", 0555); },
       "is in a directory that is not writable (locales)", kDeDiff},
      {"a link into a directory without write bits",
       [](PermissionTest* t) {
         t->Move("locales/de.txt", "shared/de.txt");
         t->Link("../shared/de.txt", "locales/de.txt");
         t->Chmod("shared", 0555);
       },
       "is in a directory that is not writable (shared)",
       "--- a/shared/de.txt\n+++ b/shared/de.txt\n@@ -1,2 +1,4 @@\n [theme_sky]\n Himmel\n"
       "+[theme_ocean]\n+Ocean\n"},
  };
  ExpectPermissionCases(this, rows,
                        geteuid() == 0 ? std::vector<bool>{false, true} : std::vector<bool>{true});
}

TEST_F(PermissionTest, WriteBitsForOthersOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  // The tree is nobody's but for one file or directory of root's, with
  // write bits for its owner only: "nobody" may not write it.
  const std::vector<PermissionRow> rows = {
      {"a translation of another user", [](PermissionTest* t) { t->Chown("locales/de.txt", 0); },
       "is not writable", kDeDiff},
      {"its directory of another user", [](PermissionTest* t) { t->Chown("locales", 0); },
       "is in a directory that is not writable (locales)", kDeDiff},
  };
  ExpectPermissionCases(this, rows, {true});
}

TEST_F(PermissionTest, RemoveUnusedReadsEverySourceFile) {
  // A source file the search cannot read might use the key it would
  // remove; where nothing is left to remove, it does not matter.
  for (bool quoted_elsewhere : {false, true}) {
    SCOPED_TRACE(quoted_elsewhere ? "every unused key quoted in a file read before"
                                  : "a key left to remove");
    MakeProject();
    Write("locales/en.txt", "[theme_sky]\nSky\n[old]\nOld\n");
    Write("src/keys.c", quoted_elsewhere ? "\"old\"\n" : "\n");
    Write("vendor/dovra/src/secret.c", "GetLocaleText(\"old\");\n");
    Chmod("vendor/dovra/src/secret.c", 0);
    const auto before = Snapshot(root_);
    if (quoted_elsewhere) {
      EXPECT_RUN(Fix({"--remove-unused"}, true, true), "",
                 "locale_keys: keeping [old]: its quoted text is in src/keys.c:1 (a call the test "
                 "cannot read, or a table of keys)\n",
                 0);
    } else {
      for (bool write : {false, true})
        EXPECT_RUN(Fix({"--remove-unused"}, write, true), "",
                   "locale_keys: refusing to fix: vendor/dovra/src/secret.c cannot be read, and "
                   "--remove-unused must read every source file\n",
                   2);
    }
    EXPECT_EQ(before, Snapshot(root_));
    RestoreModes();
  }
}

// Runs locale_keys with `args` in `root` under strace, which holds the
// first of the system calls `calls` (on the file `path` as the calls name
// it, where given) for
// a second; once the run is held there, `meanwhile` runs, as another
// program writing a file would.
RunResult RunHeld(const std::string& root, const std::vector<std::string>& args,
                  const std::string& calls, const std::string& path,
                  const std::function<void()>& meanwhile) {
  const std::string log_dir = MakeTempDir();
  const std::string log = log_dir + "/strace.log";
  // A sanitizer build's leak check cannot run under strace (it needs
  // ptrace itself): it is left out of these runs.
  const char* asan = getenv("ASAN_OPTIONS");
  const std::string no_leak_check =
      "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  std::vector<std::string> wrapper = {"env", no_leak_check, "strace", "-f", "-o", log, "-e",
                                      "trace=" + calls, "-e",
                                      "inject=" + calls + ":delay_enter=1000000:when=1"};
  if (!path.empty()) wrapper.insert(wrapper.end(), {"-P", path});
  std::thread other([&] {
    // strace logs a call as it enters it, before holding it.
    const double start = MonotonicSeconds();
    while (ReadFile(log).find('(') == std::string::npos && MonotonicSeconds() - start < 30)
      usleep(5000);
    meanwhile();
  });
  RunResult result = RunCompanionUnder(wrapper, root, args);
  other.join();
  RemoveTree(log_dir);
  // strace's own note on the path it was given (relative, as the calls name it).
  const size_t note = result.err.find("strace: Requested path");
  if (note != std::string::npos) result.err.erase(note, result.err.find('\n', note) + 1 - note);
  return result;
}

TEST_F(RefusalTest, TranslationChangedByAnotherProgramMeanwhile) {
  if (!Installed("strace")) GTEST_SKIP() << "strace is not installed";
  // A translator's save between the read and the write: writing the new
  // content over it would lose the translator's entry. Seen before any file
  // is written (held at the permission check), or at the last moment
  // (held while the new content is flushed).
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* calls;
    bool on_the_file;  // the hold is on the translation's own calls
    std::string err;
    int status;
  };
  const std::string changed = "locales/de.txt changed since it was read\n";
  const std::string at_last = "locale_keys: cannot write locales/de.txt: it changed since it was "
                              "read, and is left as it is now\n";
  const std::vector<std::string> fix = {"fix", "--add-missing", "--write"};
  const std::vector<std::string> import = {"import", "--write", "de.po"};
  const char* checks = "access,faccessat,faccessat2";
  const std::vector<Row> rows = {
      {"fix, before writing", fix, checks, true, "locale_keys: refusing to fix: " + changed, 2},
      {"fix, at the rename", fix, "fsync", false, at_last, 1},
      {"import, before writing", import, checks, true, "locale_keys: refusing to import: " + changed, 2},
      {"import, at the rename", import, "fsync", false, at_last, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Write("locales/en.txt", "[theme_sky]\nSky\n[theme_ocean]\nOcean\n");
    Write("locales/de.txt", "[theme_sky]\nHimmel\n");
    Write("src/a.c", "GetLocaleText(\"theme_sky\"); GetLocaleText(\"theme_ocean\");\n");
    Write("de.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n"
                   "msgctxt \"theme_ocean\"\nmsgid \"Ocean\"\nmsgstr \"Meer\"\n");
    const std::string de = root_ + "/locales/de.txt";
    auto expected = Snapshot(root_);
    expected["locales/de.txt"] += "[theme_rain]\nRegen\n";
    const RunResult r = RunHeld(root_, row.args, row.calls, row.on_the_file ? "locales/de.txt" : "", [&] {
      FILE* f = fopen(de.c_str(), "a");
      fputs("[theme_rain]\nRegen\n", f);
      fclose(f);
    });
    EXPECT_RUN(r, "", row.err, row.status);
    EXPECT_EQ(expected, Snapshot(root_));
  }
}

}  // namespace
