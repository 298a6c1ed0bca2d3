#include "locale_keys_core/translations.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "checks/translation_check.h"
#include "locale_keys_core/findings.h"
#include "reference_locale.h"
#include "run_fixture.h"
#include "test_util.h"

namespace {

class CheckLocaleFileTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    dir_ = root_;
    for (const char* k : {"one", "two", "three"}) keys_add(&run_->english, k);
  }
  std::string Check(const std::string& path) {
    check_locale_file(run_, path.c_str());
    return Printed();
  }
  std::string dir_;
};

TEST_F(CheckLocaleFileTest, MissingKeysInEnglishOrderAfterTheLoaderLines) {
  std::string path = dir_ + "/de.txt";
  WriteFile(path, "[three]\n---\n[extra]\nx\n[one]\neins\n");
  EXPECT_EQ("FAIL " + path + " key [three] has no value\nFAIL " + path + " missing [two]\n",
            Check(path));
  EXPECT_EQ(2, run_->failures);

  WriteFile(path, "[one]\n1\n[two]\n2\n[three]\n3\n[more]\n4\n");
  EXPECT_EQ("", Check(path));
}

TEST_F(CheckLocaleFileTest, FileThatCannotBeOpenedMissesEveryKey) {
  std::string path = dir_ + "/gone.txt";
  EXPECT_EQ("FAIL open " + path + "\nFAIL " + path + " missing [one]\nFAIL " + path +
                " missing [two]\nFAIL " + path + " missing [three]\n",
            Check(path));
  EXPECT_EQ(4, run_->failures);
}

// The listing the test checks and the companion lists: the test's
// selection, in listing order; a "locales" that is no directory cannot be
// listed, and then the check reports it and stops.
TEST_F(CheckLocaleFileTest, ListsTranslationsInListingOrderAndReportsAnUnlistableDirectory) {
  for (const char* name : {"de.txt", "en.txt", "index.txt", "x.TXT", "fr.txt", ".txt"})
    Write(std::string("locales/") + name, "[one]\n1\n[two]\n2\n[three]\n3\n");
  Mkdir("locales/sub.txt");
  Enter();
  std::vector<std::string> listed;
  ASSERT_EQ(1, list_translation_files(
                   [](const char* name, const char* path, void* out) {
                     static_cast<std::vector<std::string>*>(out)->push_back(std::string(name) +
                                                                            " " + path);
                   },
                   &listed));
  std::vector<std::string> expected;
  for (const std::string& name : List("locales"))
    if (name == "de.txt" || name == "fr.txt" || name == "sub.txt")
      expected.push_back(name + " locales/" + name);
  EXPECT_EQ(expected, listed);

  EXPECT_EQ(1, check_translation_files(run_));
  EXPECT_EQ("FAIL open locales/sub.txt\nFAIL locales/sub.txt missing [one]\n"
            "FAIL locales/sub.txt missing [two]\nFAIL locales/sub.txt missing [three]\n",
            Printed());

  RemoveTree(Path("locales"));
  Write("locales", "not a directory");
  EXPECT_EQ(0, list_translation_files([](const char*, const char*, void*) { FAIL(); }, nullptr));
  EXPECT_EQ(0, check_translation_files(run_));
  EXPECT_EQ("FAIL open locales directory\n", Printed());
}

// The check the scan pool's workers run, without a set of its own, notes
// what check_locale_file reports, in its order, whenever it can tell; it
// cannot tell only where a set might have dropped keys, and never claims to
// where one did.
TEST_F(CheckLocaleFileTest, CheckWithoutASetNotesWhatTheCheckReports) {
  keys_clear(&run_->english);
  for (int i = 0; i < 2000; i += 2) keys_add(&run_->english, ("k" + std::to_string(i)).c_str());
  for (const char* k : {"a", "b", "key one"}) keys_add(&run_->english, k);
  const std::string path = dir_ + "/tr.txt";
  key_subset present;
  auto without_set = [&](int* told) {
    *told = check_locale_file_without_set(run_, path.c_str(), &run_->english, &present,
                                          report_noted_finding, run_);
    return Printed();
  };
  int told;
  // A file that cannot be opened misses every key.
  const std::string missing = Check(path);
  ASSERT_NE(std::string::npos, missing.find("FAIL open " + path + "\n"));
  EXPECT_EQ(missing, without_set(&told));
  EXPECT_EQ(1, told);
  // 2048 distinct keys, 1000 of them English, fill a set exactly; one more
  // would be dropped.
  std::string full;
  for (int i = 0; i < 2048; i++)
    full += "[k" + std::to_string(i < 1000 ? 2 * i : 2 * i - 1999) + "]\nv\n";
  WriteFile(path, full);
  EXPECT_EQ(Check(path), without_set(&told));
  EXPECT_EQ(1, told);
  WriteFile(path, full + "[one more]\nv\n");
  ASSERT_NE(std::string::npos, Check(path).find("FAIL too many locale keys\n"));
  without_set(&told);
  EXPECT_EQ(0, told);

  // Random files: repeated and stale keys, entries without value, odd
  // bytes; none has headers enough to fill a set.
  std::mt19937 rng(79);
  for (int round = 0; round < 300; round++) {
    size_t size = round % 25 == 0 ? 100000 + rng() % 300000 : rng() % 6000;
    WriteFile(path, RandomLocale(&rng, size));
    const std::string reported = Check(path);
    ASSERT_EQ(reported, without_set(&told)) << "round " << round;
    ASSERT_EQ(1, told) << "round " << round;
  }
}

// Translations read on the listing's thread (one CPU, or the first of a
// listing) are checked without a set too; one with findings past the
// thread's buffer, or with keys enough to fill a set, is checked again with
// one. Either way each reports what check_locale_file reports, in listing
// order.
TEST_F(CheckLocaleFileTest, TranslationsOnTheListingsThreadReportAsTheCheckWithASet) {
  keys_clear(&run_->english);
  for (int i = 0; i < 600; i++)
    keys_add(&run_->english, ("english key " + std::to_string(i)).c_str());
  std::string all, too_many;
  for (int i = 0; i < 600; i++) all += "[english key " + std::to_string(i) + "]\nv\n";
  for (int i = 0; i < 2100; i++) too_many += "[other " + std::to_string(i) + "]\nv\n";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"all.txt", all},                                   // nothing to report
      {"few.txt", "[english key 7]\n---\n[stale]\nx\n"},  // a handful of findings
      {"none.txt", ""},                                   // 600 missing keys: past the buffer
      {"full.txt", too_many},                             // a set drops keys
  };
  for (const auto& f : files) Write(std::string("locales/") + f.first, f.second);
  Enter();
  std::string expected;
  for (const std::string& name : List("locales")) expected += Check("locales/" + name);
  ASSERT_NE(std::string::npos, expected.find("FAIL too many locale keys\n"));
  ASSERT_NE(std::string::npos, expected.find("FAIL locales/none.txt missing [english key 599]\n"));
  for (int workers : {0, 2}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    scan_pool_configure(run_, workers, 64);
    EXPECT_EQ(1, check_translation_files(run_));
    EXPECT_EQ(expected, Printed());
  }
}

}  // namespace
