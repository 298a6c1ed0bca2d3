#include "checks/translations.h"

#include <gtest/gtest.h>

#include <string>

#include "findings.h"
#include "test_util.h"

namespace {

TEST(TranslationFileNameTest, Table) {
  static const struct {
    const char* name;
    int selected;
  } kCases[] = {
      {"de.txt", 1},     {"a.txt", 1},     {"EN.txt", 1},    {"En.txt", 1}, {"Index.txt", 1},
      {"en.txt.txt", 1}, {"pt-BR.txt", 1}, {".a.txt", 1},    {".txt", 0},   {"en.txt", 0},
      {"index.txt", 0},  {"x.TXT", 0},     {"y.txt.bak", 0}, {"txt", 0},    {"a.tx", 0},
      {"atxt", 0},       {"", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.selected, is_translation_file_name(c.name)) << c.name;
}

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
