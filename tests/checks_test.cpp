// End-to-end: the dynamic keys, the unused-key check, the translation check,
// and the examples that ship with the tool.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "locale_keys_core/dynamic_keys.h"
#include "project_tree.h"

namespace {

// Adds nothing to ProjectTree; its own name only groups these tests. Each test writes a small
// project, runs the tool on it and gives EXPECT_RUN the exact standard output, standard error and
// exit status, so a changed word or order in a message fails here.
class ChecksTest : public ProjectTree {};

TEST_F(ChecksTest, FullyPassingProject) {
  std::string en =
      "[title]\nOlvessa\n[minutes]\n%d minutes\n[vendor_key]\nv\n[theme_sky]\nSky\n"
      "[tutorial_step_intro]\nWelcome\n";
  // Steps 1 to 12 need no call in the sources. UnusedKeys holds the other side of the range: 0 and
  // 13 are reported there.
  for (int i = 1; i <= 12; i++) en += "[sun_salutation_step_" + std::to_string(i) + "]\nStep\n";
  Write("locales/en.txt", en);
  // A key that only a translation has is no finding for this check.
  Write("locales/de.txt", en + "[only_german]\nnur\n");
  Write("locales/fr.txt", en);
  // This file has no header at all, so if it were taken for a translation, each English key would
  // be reported missing from it.
  Write("locales/index.txt", "de\nfr\n");
  Write("src/app.c",
        "puts(GetLocaleText(\"title\"));\n"
        "FormatLocaleText(buf, sizeof buf, \"minutes\", n);\n");
  // The only use of vendor_key, so the pass depends on this second source root and on headers
  // being searched.
  Write("vendor/dovra/src/lib.h", "#define V GetLocaleText(\"vendor_key\")\n");
  EXPECT_RUN(Run(), kPassed, "", 0);
}

TEST_F(ChecksTest, ThreeFindingsInStageOrder) {
  Write("locales/en.txt", "[used]\nx\n[unused]\ny\n");
  Write("locales/de.txt", "[unused]\nY\n");
  Write("src/a.c", "GetLocaleText(\"used\");\nGetLocaleText(\"not_english\");\n");
  // The order is calls without an English key, then unused keys, then translations. The 2 is the
  // line of the call in src/a.c. German has [unused], so only [used] is missing from it, which
  // makes three findings.
  EXPECT_RUN(Run(), "",
             Missing("src/a.c", "not_english", 2) + Unused("unused") +
                 MissingIn("locales/de.txt", "used") + Verdict(3),
             1);
}

// Each of the eleven English keys is a case of its own. Five are reported, in the order they have
// in the English file.
TEST_F(ChecksTest, UnusedKeys) {
  Write("locales/en.txt",
        "[sun_salutation_step_0]\na\n[sun_salutation_step_1]\na\n[through_variable]\na\n"
        "[sun_salutation_step_12]\na\n[sun_salutation_step_13]\na\n[in_comment]\na\n"
        "[under_other_root]\na\n[theme_cobalt]\na\n[literal]\na\n[tutorial_step_inhale_hold]\na\n"
        "[Literal]\na\n");
  // A call inside a comment still counts as a use, while a quoted key outside a call does not.
  // Keys compare by case, so the call for "literal" leaves [Literal] unused.
  Write("src/a.c",
        "/* GetLocaleText(\"in_comment\") */\n"
        "GetLocaleText(key); /* \"through_variable\" */\n"
        "x = GetLocaleText(\"literal\");\n");
  // Directly under vendor only dovra is a source root, so this call does not save its key.
  Write("vendor/other/src/b.c", "GetLocaleText(\"under_other_root\");\n");
  EXPECT_RUN(Run(), "",
             Unused("sun_salutation_step_0") + Unused("through_variable") +
                 Unused("sun_salutation_step_13") + Unused("under_other_root") + Unused("Literal") +
                 Verdict(5),
             1);
}

TEST_F(ChecksTest, WithoutSourcesOnlyDynamicKeysAreUsed) {
  Write("locales/en.txt", "[theme_dawn]\na\n[hello]\nb\n[sync_push_ok]\nc\n[bye]\nd\n");
  // A project without sources is not an error in itself: theme_dawn and sync_push_ok pass as
  // dynamic keys, and the other two are reported.
  EXPECT_RUN(Run(), "", Unused("hello") + Unused("bye") + Verdict(2), 1);
}

TEST_F(ChecksTest, DroppedEnglishKeyCountsAsAbsent) {
  std::string en, src;
  // The bound is inclusive on purpose: 0 to 2048 makes 2049 keys, one more than a key set holds.
  for (int i = 0; i <= 2048; i++) {
    std::string key = "key_" + std::to_string(i);
    en += "[" + key + "]\nvalue\n";
    src += "GetLocaleText(\"" + key + "\");\n";
  }
  Write("locales/en.txt", en);
  Write("src/keys.c", src);
  Write("locales/de.txt", en);
  EXPECT_RUN(Run(), "",
             "FAIL too many locale keys\n" + Missing("src/keys.c", "key_2048", 2049) +
                 "FAIL too many locale keys\n" + Verdict(3),
             1);
}

TEST_F(ChecksTest, NearlyFullEnglishPasses) {
  // 2000 literal keys, all used, and the dynamic keys are not English: a
  // used set that took every dynamic key would overflow here.
  std::string en, src;
  // 2000 keys leave 48 free places of the 2048.
  for (int i = 0; i < 2000; i++) {
    std::string key = "key_" + std::to_string(i);
    en += "[" + key + "]\nvalue\n";
    src += "GetLocaleText(\"" + key + "\");\n";
  }
  Write("locales/en.txt", en);
  Write("src/keys.c", src);
  EXPECT_RUN(Run(), kPassed, "", 0);

  // 2048 English keys, 40 of them dynamic.
  en.clear();
  src.clear();
  // 2008 literal keys and the 40 dynamic ones below fill the set to exactly 2048, which must still
  // pass without a capacity message, in English and in the German copy.
  for (int i = 0; i < 2008; i++) {
    std::string key = "key_" + std::to_string(i);
    en += "[" + key + "]\nvalue\n";
    src += "FormatLocaleText(b, 1, \"" + key + "\");\n";
  }
  // The first 40 keys of the core's table of dynamic keys.
  for (int i = 0; i < 40; i++) en += std::string("[") + kDynamicLocaleKeys[i] + "]\nv\n";
  Write("locales/en.txt", en);
  Write("src/keys.c", src);
  Write("locales/de.txt", en);
  EXPECT_RUN(Run(), kPassed, "", 0);
}

TEST_F(ChecksTest, TranslationFilesAreSelectedByName) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n");
  Write("src/a.c", "GetLocaleText(\"a\"); GetLocaleText(\"b\");\n");
  // A translation is a name that ends in ".txt", in lower case, with something before it, other
  // than exactly "en.txt" or "index.txt". "EN.txt" and "Index.txt" are therefore selected.
  const char* const selected[] = {"EN.txt", "a.txt", "Index.txt", "en.txt.txt"};
  const char* const ignored[] = {".txt", "x.TXT", "y.txt.bak", "index.txt", "en", "de.tx"};
  // Both groups get the same content without [b], so a file that is read shows itself by one
  // finding and an ignored one by silence.
  for (const char* name : selected) Write(std::string("locales/") + name, "[a]\nA\n");
  for (const char* name : ignored) Write(std::string("locales/") + name, "[a]\nA\n");
  Mkdir("locales/sub");
  Write("locales/sub/de.txt", "[a]\nA\n");  // subdirectories are not entered
  std::string expected;
  // The expected lines follow the order that List gives, not the order of the array above.
  for (const auto& name : List("locales")) {
    for (const char* s : selected)
      if (name == s) expected += MissingIn("locales/" + name, "b");
  }
  EXPECT_RUN(Run(), "", expected + Verdict(4), 1);
}

TEST_F(ChecksTest, TranslationEntriesWithoutValueAreNotMissing) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n");
  Write("src/a.c", "GetLocaleText(\"a\"); GetLocaleText(\"b\"); GetLocaleText(\"c\");\n");
  // An entry with only "---", indented or not, or with the next header right after it, has no
  // value. Its key still counts as present, so [a] and [c] are not reported missing too, and
  // [extra] is reported although English lacks it.
  Write("locales/de.txt", "[a]\n---\n[c]\n  ---\n[extra]\n[b]\nB\n");
  EXPECT_RUN(Run(), "",
             "FAIL locales/de.txt key [a] has no value\n"
             "FAIL locales/de.txt key [c] has no value\n"
             "FAIL locales/de.txt key [extra] has no value\n" +
                 Verdict(3),
             1);
}

TEST_F(ChecksTest, TranslationsThatAreNoRegularFileCannotBeOpened) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n");
  Write("src/a.c", "GetLocaleText(\"a\"); GetLocaleText(\"b\");\n");
  Mkdir("locales/dir.txt");
  // Opening a FIFO for reading normally waits for a writer, so a plain open would hang here.
  Fifo("locales/fifo.txt");
  Symlink("nowhere.txt", "locales/dangling.txt");
  // This device never ends, so a loader that read it as a file would not finish.
  Symlink("/dev/urandom", "locales/u.txt");
  std::string expected;
  for (const auto& name : List("locales")) {
    if (name == "en.txt") continue;
    std::string path = "locales/" + name;
    // Each of the four files gives three lines, the failed open and both keys missing, hence the
    // 12 in the verdict.
    expected += "FAIL open " + path + "\n" + MissingIn(path, "a") + MissingIn(path, "b");
  }
  RunResult r = Run(10);
  EXPECT_RUN(r, "", expected + Verdict(12), 1);
}

TEST_F(ChecksTest, LocalesDirectoryThatCannotBeListedEndsTheRun) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n");
  Write("locales/de.txt", "[a]\nA\n");
  Write("src/a.c", "GetLocaleText(\"a\");\n");
  // Searchable, so "locales/en.txt" opens, but not readable, so it cannot
  // be listed.
  ASSERT_EQ(0, chmod(Path("locales").c_str(), 0311));
  // Root passes over permission bits, so the run has to give up its privileges for the mode to
  // matter.
  RunResult r = Run(60, /*unprivileged=*/true);
  // Restored before the skip and the check below, so that the tree can be removed whichever way
  // the test ends.
  chmod(Path("locales").c_str(), 0755);
  if (r.status == 126) GTEST_SKIP() << "cannot drop privileges here";
  // The unused key was already found when the listing failed. The run then stops: no finding for
  // de.txt, which lacks [b], and no verdict line.
  EXPECT_RUN(r, "", Unused("b") + "FAIL open locales directory\n", 1);
}

TEST_F(ChecksTest, TranslationWithMoreThan2048Keys) {
  Write("locales/en.txt", "[e1]\nx\n[e2]\nx\n");
  Write("src/a.c", "GetLocaleText(\"e1\"); GetLocaleText(\"e2\");\n");
  std::string de = "[e1]\nx\n";
  // With e1 before and e2 after, these 2998 make 3000 keys.
  for (int i = 0; i < 2998; i++) de += "[filler_" + std::to_string(i) + "]\nx\n";
  de += "[e2]\nx\n";
  Write("locales/de.txt", de);
  std::string expected;
  // Each key past the limit gives its own message, 952 in all. The last key, e2, is among those
  // dropped and so counts as missing, which brings the verdict to 953.
  for (int i = 0; i < 3000 - 2048; i++) expected += "FAIL too many locale keys\n";
  EXPECT_RUN(Run(), "", expected + MissingIn("locales/de.txt", "e2") + Verdict(953), 1);
}

TEST(ExamplesTest, ExampleProjectPasses) {
  RunResult r = RunTool(LOCALE_KEYS_SOURCE_DIR "/examples/project");
  EXPECT_RUN(r, kPassed, "", 0);
}

TEST(ExamplesTest, FailingExampleShowsOneFindingOfEachKind) {
  RunResult r = RunTool(LOCALE_KEYS_SOURCE_DIR "/examples/failing");
  EXPECT_RUN(r, "",
             "FAIL src/main.c:10 locale call missing English key [menu_strat]\n"
             "FAIL locales/en.txt unused key [menu_stats]\n"
             "FAIL locales/de.txt key [menu_start] has no value\n"
             "FAIL locales/de.txt missing [menu_stats]\n"
             "4 locale key test failure(s)\n",
             1);
}

}  // namespace
