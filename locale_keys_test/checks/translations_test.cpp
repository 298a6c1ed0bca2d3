#include "locale_keys_core/translations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale_keys_core/findings.h"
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

}  // namespace
