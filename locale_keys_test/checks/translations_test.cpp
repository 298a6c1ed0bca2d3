#include "checks/translations.h"

#include <gtest/gtest.h>

#include <string>

#include "findings.h"
#include "test_util.h"

namespace {

class CheckLocaleFileTest : public testing::Test {
 protected:
  void SetUp() override {
    failures = 0;
    dir_ = MakeTempDir();
    keys_clear(&english_);
    for (const char* k : {"one", "two", "three"}) keys_add(&english_, k);
  }
  void TearDown() override { RemoveTree(dir_); }
  std::string Check(const std::string& path) {
    StderrCapture err;
    check_locale_file(&english_, path.c_str());
    return err.Finish();
  }
  std::string dir_;
  static key_set english_;
};
key_set CheckLocaleFileTest::english_;

TEST_F(CheckLocaleFileTest, MissingKeysInEnglishOrderAfterTheLoaderLines) {
  std::string path = dir_ + "/de.txt";
  WriteFile(path, "[three]\n---\n[extra]\nx\n[one]\neins\n");
  EXPECT_EQ("FAIL " + path + " key [three] has no value\nFAIL " + path + " missing [two]\n",
            Check(path));
  EXPECT_EQ(2, failures);

  WriteFile(path, "[one]\n1\n[two]\n2\n[three]\n3\n[more]\n4\n");
  EXPECT_EQ("", Check(path));
}

TEST_F(CheckLocaleFileTest, FileThatCannotBeOpenedMissesEveryKey) {
  std::string path = dir_ + "/gone.txt";
  EXPECT_EQ("FAIL open " + path + "\nFAIL " + path + " missing [one]\nFAIL " + path +
                " missing [two]\nFAIL " + path + " missing [three]\n",
            Check(path));
  EXPECT_EQ(4, failures);
}

}  // namespace
