// End-to-end: the English file stage and the verdict.
#include <string>

#include "project_tree.h"

namespace {

class RunTest : public ProjectTree {
 protected:
  // A small project that passes every check: English keys with values, a
  // source file that uses each, and a translation that has each.
  void WritePassingProject() {
    Write("locales/en.txt", "[greeting]\nHello\n[farewell]\nGoodbye\n");
    Write("locales/de.txt", "[greeting]\nHallo\n[farewell]\nTschuess\n");
    Write("src/main.c",
          "puts(GetLocaleText(\"greeting\"));\n"
          "printf(\"%s\", FormatLocaleText(buf, sizeof buf, \"farewell\"));\n");
  }
};

TEST_F(RunTest, PassingProject) {
  WritePassingProject();
  EXPECT_RUN(Run(), kPassed, "", 0);
}

TEST_F(RunTest, EnglishFileThatCannotBeOpenedStopsTheRun) {
  // Later stages would find things here; none of them may run.
  Write("src/main.c", "GetLocaleText(\"nowhere\");\n");
  // An entry without a value, which a translation stage could report if the run got that far.
  Write("locales/de.txt", "[x]\n");
  EXPECT_RUN(Run(), "", "FAIL open locales/en.txt\n", 1);

  // A directory now holds the name, so the path exists but still cannot be read as a file; the
  // finding stays the same.
  Mkdir("locales/en.txt");
  EXPECT_RUN(Run(), "", "FAIL open locales/en.txt\n", 1);
}

TEST_F(RunTest, EnglishFileThatIsNoRegularFile) {
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang instead of failing.
  Fifo("locales/en.txt");
  EXPECT_RUN(Run(10), "", "FAIL open locales/en.txt\n", 1);

  remove(Path("locales/en.txt").c_str());
  Symlink("missing.txt", "locales/en.txt");
  EXPECT_RUN(Run(10), "", "FAIL open locales/en.txt\n", 1);

  remove(Path("locales/en.txt").c_str());
  // This link leads to a device that opens without error and never reaches an end, so success in
  // opening is not enough to accept a file.
  Symlink("/dev/zero", "locales/en.txt");
  EXPECT_RUN(Run(10), "", "FAIL open locales/en.txt\n", 1);
}

TEST_F(RunTest, NoLocalesDirectory) {
  Write("src/main.c", "GetLocaleText(\"greeting\");\n");
  EXPECT_RUN(Run(), "", "FAIL open locales/en.txt\n", 1);
}

TEST_F(RunTest, EnglishEntriesWithoutValueStopTheRun) {
  WritePassingProject();
  Write("src/other.c", "GetLocaleText(\"nowhere\");\n");
  // Three ways to lack a value: the next header follows at once, the only line is an indented dash
  // line, or the file ends. The unknown key in src/other.c must add no finding, which shows that
  // the run stopped.
  Write("locales/en.txt", "[greeting]\n[farewell]\nGoodbye\n[extra]\n  ---\n[tail]\n");
  EXPECT_RUN(Run(), "",
             "FAIL locales/en.txt key [greeting] has no value\n"
             "FAIL locales/en.txt key [extra] has no value\n"
             "FAIL locales/en.txt key [tail] has no value\n",
             1);
}

TEST_F(RunTest, LastEnglishEntryWithoutValue) {
  WritePassingProject();
  // The line after [farewell] holds only a carriage return and newline, which must count as blank,
  // not as a value.
  Write("locales/en.txt", "[greeting]\nHello\r\n[farewell]\r\n\r\n");
  EXPECT_RUN(Run(), "", "FAIL locales/en.txt key [farewell] has no value\n", 1);
}

TEST_F(RunTest, TooManyEnglishKeysIsOneFindingAndTheRunGoesOn) {
  std::string en, src;
  // The bound is inclusive: key_0 to key_2048 are 2049 keys, one more than the 2048 that fit.
  for (int i = 0; i <= 2048; i++) {
    std::string key = "key_" + std::to_string(i);
    en += "[" + key + "]\nvalue\n";
    // Leaves key_2048 unused in the source, so the one key over the limit brings no second finding
    // from a call that looks it up.
    if (i < 2048) src += "GetLocaleText(\"" + key + "\");\n";
  }
  Write("locales/en.txt", en);
  Write("src/keys.c", src);
  EXPECT_RUN(Run(), "", "FAIL too many locale keys\n1 locale key test failure(s)\n", 1);
}

}  // namespace
