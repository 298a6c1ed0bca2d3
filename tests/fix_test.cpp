// End-to-end: `locale_keys fix`. What it adds, removes and keeps, its diff
// applied by patch and git apply, and random trees for its promises (a
// fixed project, nothing else touched, the diff is the write, a second run
// is empty). Its refusals are in fix_refusal_test.cpp.
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fix_tree.h"
#include "test_util.h"

namespace {

TEST_F(FixTest, AddsRemovesAndKeepsEverythingElse) {
  Write("locales/en.txt",
        "# English\n[title] (shown on the home screen)\nOlvessa\n\n[minutes]\n%d minutes\n"
        "---\n  second line\n[gone]\nGone\n[theme_sky]\nSky");
  Write("locales/de.txt", "[title]\r\nTitel\r\n[old]\r\nalt\r\n[theme_sky]\r\nHimmel");
  Write("locales/fr.txt", "\xef\xbb\xbf# bytes kept: \xff\n[theme_sky]\nCiel");
  Write("src/a.c", "GetLocaleText(\"title\"); FormatLocaleText(b, \"minutes\");\n");
  RunResult dry = Fix(kAll);
  EXPECT_RUN(dry,
             "--- a/locales/en.txt\n+++ b/locales/en.txt\n@@ -6,7 +6,5 @@\n"
             " %d minutes\n ---\n   second line\n-[gone]\n-Gone\n [theme_sky]\n Sky\n"
             "\\ No newline at end of file\n"
             "--- a/locales/de.txt\n+++ b/locales/de.txt\n@@ -1,6 +1,7 @@\n"
             " [title]\r\n Titel\r\n-[old]\r\n-alt\r\n+[minutes]\r\n+%d minutes\r\n"
             "+  second line\r\n [theme_sky]\r\n Himmel\n\\ No newline at end of file\n"
             "--- a/locales/fr.txt\n+++ b/locales/fr.txt\n@@ -1,3 +1,8 @@\n"
             " \xef\xbb\xbf# bytes kept: \xff\n+[title] (shown on the home screen)\n+Olvessa\n"
             "+[minutes]\n+%d minutes\n+  second line\n [theme_sky]\n Ciel\n"
             "\\ No newline at end of file\n",
             "", 1);

  EXPECT_RUN(Fix(kAll, true), "",
             "locales/en.txt: 0 entries added, 1 entry removed\n"
             "locales/de.txt: 1 entry added, 1 entry removed\n"
             "locales/fr.txt: 2 entries added, 0 entries removed\n",
             0);
  EXPECT_EQ("[title]\r\nTitel\r\n[minutes]\r\n%d minutes\r\n  second line\r\n[theme_sky]\r\nHimmel",
            ReadFile(Path("locales/de.txt")));
  EXPECT_RUN(Run(), kPassed, "", 0);
  EXPECT_RUN(Fix(kAll), "", "", 0);
}

TEST_F(FixTest, NewEntriesFollowEnglishOrder) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[d]\nD\n[theme_sky]\nS\n");
  Write("src/a.c", "GetLocaleText(\"a\") GetLocaleText(\"b\") GetLocaleText(\"c\") GetLocaleText(\"d\")\n");
  // The file's own order is kept; b goes after a, d after c; with no key
  // before it, a new first key goes before the first entry.
  Write("locales/de.txt", "intro\n[c]\nc\n[a]\na\n");
  Write("locales/fr.txt", "[d]\nd\n");
  EXPECT_EQ(0, Fix({"--add-missing"}, true).status);
  EXPECT_EQ("intro\n[c]\nc\n[d]\nD\n[theme_sky]\nS\n[a]\na\n[b]\nB\n", ReadFile(Path("locales/de.txt")));
  EXPECT_EQ("[a]\nA\n[b]\nB\n[c]\nC\n[d]\nd\n[theme_sky]\nS\n", ReadFile(Path("locales/fr.txt")));
}

// The diff of odd file names and of an empty file (whose hunk has an empty
// old range) applied by `command`, compared with what --write makes.
void DiffAppliesAsWritten(const std::string& root, const std::string& base,
                          const std::string& command) {
  WriteFile(root + "/locales/en.txt", "[theme_sky]\nSky\n[theme_ocean]\nOcean\n");
  for (const char* name : {"a b.txt", "t\tab.txt", "caf\xe9.txt", "q\"uote.txt", "back\\slash.txt"})
    WriteFile(root + "/locales/" + name, "[theme_sky]\nx\n");
  WriteFile(root + "/locales/empty.txt", "");
  RunResult dry = ::RunCompanion(root, {"fix", "--add-missing"});
  ASSERT_EQ(1, dry.status);
  EXPECT_NE(std::string::npos, dry.out.find("--- \"a/locales/a b.txt\"\n+++ \"b/locales/a b.txt\"\n"));
  EXPECT_NE(std::string::npos, dry.out.find("--- \"a/locales/caf\\351.txt\"\n"));
  EXPECT_NE(std::string::npos,
            dry.out.find("--- a/locales/empty.txt\n+++ b/locales/empty.txt\n@@ -0,0 +1,4 @@\n"));
  WriteFile(base + "/fix.diff", dry.out);
  const std::string copy = base + "/applied";
  ASSERT_EQ(0, system(("cp -a '" + root + "' '" + copy + "'").c_str()));
  ASSERT_EQ(0, system(("cd '" + copy + "' && " + command).c_str()));
  ASSERT_EQ(0, ::RunCompanion(root, {"fix", "--add-missing", "--write"}).status);
  EXPECT_EQ(Snapshot(root), Snapshot(copy));
}

TEST_F(FixTest, DiffAppliesWithPatch) {
  if (!Installed("patch")) GTEST_SKIP() << "patch is not installed";
  DiffAppliesAsWritten(root_, base_, "patch -s -p1 < ../fix.diff");
}

TEST_F(FixTest, DiffAppliesWithGitApply) {
  if (!Installed("git")) GTEST_SKIP() << "git is not installed";
  DiffAppliesAsWritten(root_, base_, "git init -q && git apply ../fix.diff && rm -rf .git");
}

TEST_F(FixTest, LinkedTranslations) {
  Write("locales/en.txt", "[theme_sky]\nSky\n[theme_ocean]\nOcean\n");
  Write("shared/de.txt", "[theme_sky]\nHimmel\n");
  Symlink("../shared/de.txt", "locales/de.txt");
  Symlink("de.txt", "locales/de-at.txt");  // a second name for the same file
  RunResult dry = Fix({"--add-missing"});
  EXPECT_RUN(dry,
             "--- a/shared/de.txt\n+++ b/shared/de.txt\n@@ -1,2 +1,4 @@\n [theme_sky]\n Himmel\n"
             "+[theme_ocean]\n+Ocean\n",
             "", 1);
  EXPECT_RUN(Fix({"--add-missing"}, true), "", "shared/de.txt: 1 entry added, 0 entries removed\n", 0);
  EXPECT_EQ("-> ../shared/de.txt", Snapshot(root_)["locales/de.txt"]);
  EXPECT_EQ("[theme_sky]\nHimmel\n[theme_ocean]\nOcean\n", ReadFile(Path("shared/de.txt")));
}

TEST_F(FixTest, KeepsUnusedKeysTheSourcesMayStillUse) {
  // Unused to the test: a key in a call wrapped over two lines (after a
  // line longer than the test's line piece: the place is the physical
  // line), a key in a table, and a key that a misspelt call means. Only
  // "gone" is unused everywhere: quoted text in files the test does not
  // read does not keep it.
  Write("locales/en.txt",
        "[old_banner]\nBanner\n[menu_start]\nStart\n[gone]\nGone\n[table_key]\nTable\n"
        "[title]\nTitle\n");
  Write("locales/de.txt",
        "[old_banner]\nBanner\n[menu_start]\nStarten\n[gone]\nWeg\n[table_key]\nTabelle\n");
  Write("src/banner.c", std::string(3000, '/') +
                            "\nvoid f(void) {\n  FormatLocaleText(buf, n,\n      \"old_banner\");\n"
                            "  GetLocaleText(\"title\");\n}\n");
  Write("src/menu.c", "GetLocaleText(\"menu_strat\");\n");
  Write("vendor/dovra/src/keys.c", "static const char *const keys[] = {\"table_key\"};\n");
  Write("src/notes.txt", "\"gone\"\n");
  Write("src/gone.cc", "GetLocaleText(\"gone\");\n");
  const std::string kept =
      "locale_keys: keeping [old_banner]: its quoted text is in src/banner.c:4 (a call the test "
      "cannot read, or a table of keys)\n"
      "locale_keys: keeping [menu_start]: src/menu.c:1 passes [menu_strat], which is not English; "
      "did you mean [menu_start]?\n"
      "locale_keys: keeping [table_key]: its quoted text is in vendor/dovra/src/keys.c:1 (a call "
      "the test cannot read, or a table of keys)\n";
  EXPECT_RUN(Fix({"--remove-unused"}),
             "--- a/locales/en.txt\n+++ b/locales/en.txt\n@@ -2,8 +2,6 @@\n Banner\n [menu_start]\n"
             " Start\n-[gone]\n-Gone\n [table_key]\n Table\n [title]\n"
             "--- a/locales/de.txt\n+++ b/locales/de.txt\n@@ -2,7 +2,5 @@\n Banner\n [menu_start]\n"
             " Starten\n-[gone]\n-Weg\n [table_key]\n Tabelle\n",
             kept, 1);
  EXPECT_RUN(Fix(kAll, true), "",
             kept +
                 "locales/en.txt: 0 entries added, 1 entry removed\n"
                 "locales/de.txt: 1 entry added, 1 entry removed\n",
             0);
  EXPECT_EQ("[old_banner]\nBanner\n[menu_start]\nStarten\n[table_key]\nTabelle\n[title]\nTitle\n",
            ReadFile(Path("locales/de.txt")));
  // Kept removals are no change: a dry run has nothing to do.
  EXPECT_RUN(Fix(kAll), "", kept, 0);
}

TEST_F(FixTest, UsageErrors) {
  EXPECT_RUN(Fix({}), "",
             "locale_keys: fix needs at least one of --add-missing, --remove-unused, "
             "--remove-stale (see 'locale_keys fix --help')\n",
             2);
  EXPECT_RUN(Fix({"--write"}), "",
             "locale_keys: fix needs at least one of --add-missing, --remove-unused, "
             "--remove-stale (see 'locale_keys fix --help')\n",
             2);
}

// A random project: English with odd but valid entries, sources that use
// some keys, translations with missing, stale and repeated keys, in LF,
// CRLF, without a final newline, with bytes that are not UTF-8.
void WriteRandomProject(FixTest* r, std::mt19937* rng, std::set<std::string>* english_keys) {
  auto pick = [&](int n) { return (int)((*rng)() % (unsigned)n); };
  const std::vector<std::string> values = {"text", "  indented", "%d of %s", "caf\xc3\xa9",
                                           "\xff\xfe raw", "---x", "[]", "a ] b"};
  auto entry = [&](const std::string& key, const std::string& eol) {
    std::string e = "[" + key + "]" + (pick(4) == 0 ? " after ]" : "") + eol;
    if (pick(4) == 0) e += eol;                    // a blank line
    if (pick(5) == 0) e += "---" + eol;            // not a value
    int n = 1 + pick(3);
    for (int i = 0; i < n; i++) e += values[(size_t)pick((int)values.size())] + eol;
    return e;
  };
  int n = 3 + pick(25);
  std::vector<std::string> keys;
  std::string en = pick(3) == 0 ? "preamble line\n" : "";
  for (int i = 0; i < n; i++) {
    keys.push_back("key_" + std::to_string(i) + (pick(6) == 0 ? "_\xe9" : ""));
    english_keys->insert(keys.back());
    en += entry(keys.back(), "\n");
  }
  if (pick(3) == 0) en.pop_back();  // no final newline
  r->W("locales/en.txt", en);
  std::string src;
  for (const auto& k : keys)
    if (pick(3) != 0) src += "GetLocaleText(\"" + k + "\");\n";
  r->W("src/main.c", src);
  r->W("src/notes.txt", "not a source\n");
  r->W("locales/index.txt", "de\nfr\n");
  int translations = 1 + pick(4);
  for (int t = 0; t < translations; t++) {
    std::string eol = pick(3) == 0 ? "\r\n" : "\n";
    std::string text = pick(4) == 0 ? "# header" + eol : "";
    for (const auto& k : keys) {
      if (pick(3) == 0) continue;  // missing
      text += entry(k, eol);
      if (pick(10) == 0) text += entry(k, eol);  // repeated
    }
    for (int s = pick(3); s > 0; s--) text += entry("stale_" + std::to_string(pick(1000)), eol);
    if (pick(3) == 0 && !text.empty()) text.resize(text.size() - eol.size());
    r->W("locales/t" + std::to_string(t) + ".txt", text);
  }
}

// The 40 rounds in four shards that run at once: shard k takes every
// fourth round from k, each round with a generator of its own.
class FixRandomShard : public FixTest, public testing::WithParamInterface<int> {};

TEST_P(FixRandomShard, RandomProjects) {
  const bool have_patch = Installed("patch");
  std::mt19937 rng;
  const std::vector<std::vector<std::string>> action_sets = {
      kAll, {"--add-missing"}, {"--remove-unused"}, {"--remove-stale"},
      {"--add-missing", "--remove-stale"}};
  for (int round = GetParam(); round < 40; round += 4) {
    SCOPED_TRACE("round " + std::to_string(round));
    rng.seed(2026 + round);
    TearDown();
    SetUp();
    std::set<std::string> english;
    WriteRandomProject(this, &rng, &english);
    const std::vector<std::string>& actions = action_sets[(size_t)round % action_sets.size()];
    const auto before = Snapshot(root_);

    RunResult dry = Fix(actions);
    ASSERT_EQ("", dry.err);
    ASSERT_TRUE(dry.status == 0 || dry.status == 1);
    EXPECT_EQ(before, Snapshot(root_));  // a dry run writes nothing
    std::string patched = base_ + "/patched";
    if (have_patch) {
      ASSERT_EQ(0, system(("cp -a '" + root_ + "' '" + patched + "'").c_str()));
      WriteFile(base_ + "/fix.diff", dry.out);
      ASSERT_EQ(0, system(("cd '" + patched + "' && patch -s -p1 < ../fix.diff").c_str()));
    }

    RunResult wrote = Fix(actions, true);
    ASSERT_EQ(0, wrote.status) << wrote.err;
    const auto after = Snapshot(root_);
    if (have_patch) {
      EXPECT_EQ(after, Snapshot(patched)) << "the diff applied with patch";
    }
    EXPECT_EQ(dry.status == 0, before == after);

    // Only English and the translations change.
    for (const auto& [path, bytes] : before) {
      bool locale = path.rfind("locales/", 0) == 0 && path != "locales/index.txt";
      if (!locale) {
        EXPECT_EQ(bytes, after.at(path)) << path;
      }
    }
    // What the test says afterwards.
    auto check = RunCompanion({"check", "--format=json"});
    std::string findings = check.out;
    if (actions.size() == 3 || actions[0] == "--add-missing") {
      EXPECT_EQ(std::string::npos, findings.find("missing-translation")) << findings;
    }
    if (actions.size() == 3 || actions[0] == "--remove-unused") {
      EXPECT_EQ(std::string::npos, findings.find("unused-key")) << findings;
    }
    // Every entry that stays is byte for byte what it was: each old entry's
    // text is found in the new file, or its key was removed.
    for (const auto& [path, bytes] : before) {
      if (path.rfind("locales/t", 0) != 0) continue;
      const std::string& now = after.at(path);
      size_t at = 0;
      while ((at = bytes.find('[', at)) != std::string::npos) {
        if (at > 0 && bytes[at - 1] != '\n') {
          at++;
          continue;
        }
        size_t next = bytes.find("\n[", at);
        std::string text = bytes.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
        std::string key = text.substr(1, text.find(']') - 1);
        bool may_go = english.count(key) == 0 || findings.find("[" + key + "]") != std::string::npos ||
                      std::find(actions.begin(), actions.end(), "--remove-unused") != actions.end();
        if (!may_go) {
          EXPECT_NE(std::string::npos, now.find(text)) << path << ": " << text;
        }
        at++;
      }
    }
    // A second run has nothing to do.
    EXPECT_RUN(Fix(actions), "", "", 0);
  }
  if (!have_patch) GTEST_SKIP() << "patch is not installed: the diffs were not applied with it";
}

INSTANTIATE_TEST_SUITE_P(Shards, FixRandomShard, testing::Range(0, 4));

}  // namespace
