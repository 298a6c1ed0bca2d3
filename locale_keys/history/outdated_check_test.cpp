// The rule as a command's view runs it, on a real repository: the entries
// by key that an export marks, --since, and the notes.
#include "history/outdated_check.h"

#include <gtest/gtest.h>

#include <string>

#include "git_repo.h"
#include "project_dir.h"

namespace locale_keys {
namespace {

class OutdatedCheckTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    Enter();
  }
  // The outdated entries of locales/de.txt as `check` finds them.
  static std::vector<OutdatedEntry> Entries(OutdatedCheck* check) {
    LocaleDocument english, german;
    EXPECT_TRUE(read_locale_document("locales/en.txt", &english));
    EXPECT_TRUE(read_locale_document("locales/de.txt", &german));
    check->prepare(english.path, {german.path});
    return check->entries(english, german);
  }
};

TEST_F(OutdatedCheckTest, ByKeyForAnExport) {
  GitRepo repo(root_);
  repo.Write("locales/en.txt", "[greeting]\nHello\n[farewell]\nGoodbye\n");
  repo.Write("locales/de.txt", "[greeting]\nHallo\n[farewell]\nTschüss\n");
  repo.Commit("Start");
  repo.Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  repo.Commit("Greet at length");
  repo.Write("locales/en.txt", "[greeting]\nHello there, friend\n[farewell]\nGoodbye\n");
  std::string last = repo.Commit("Greet a friend");

  OutdatedCheck check;
  std::string error;
  ASSERT_TRUE(check.open("", &error));
  const std::vector<OutdatedEntry> entries = Entries(&check);
  auto by_key = outdated_by_key(entries);
  ASSERT_EQ(1u, by_key.size());
  const OutdatedEntry& greeting = *by_key.at("greeting");
  // The previous msgid is what the translation was made from, not the text
  // just before English's last change.
  EXPECT_EQ("Hello", greeting.translated_from.value_or("-"));
  EXPECT_EQ("Hello there", greeting.change.old_text.value_or("-"));
  EXPECT_EQ(last, greeting.change.commit);
  EXPECT_EQ("Hello there, friend", greeting.english_text);
  EXPECT_EQ("English changed in " + last.substr(0, 7) +
                " (2024-01-03) from \"Hello there\" to \"Hello there, friend\"",
            outdated_detail(greeting));
  EXPECT_TRUE(check.notes().empty());
}

TEST_F(OutdatedCheckTest, NotesAndSinceErrors) {
  // Outside a work tree: no error, nothing found, one note.
  OutdatedCheck outside;
  std::string error;
  EXPECT_TRUE(outside.open("main", &error));
  EXPECT_EQ("", error);
  EXPECT_EQ(std::vector<std::string>{"locale_keys: outdated-translation is off: not in a git "
                                     "work tree"},
            outside.notes());
  GitRepo repo(root_);
  repo.Write("locales/en.txt", "[a]\nA\n");
  repo.Commit("Start");
  OutdatedCheck nowhere;
  EXPECT_FALSE(nowhere.open("nowhere", &error));
  EXPECT_EQ("--since: 'nowhere' names no commit", error);
}

TEST(OutdatedTextTest, QuotedTextsAndDetails) {
  EXPECT_EQ("\"a \\\"b\\\" c\\\\d\\ne\"", quoted_text("a \"b\" c\\d\ne"));
  OutdatedEntry added;
  added.key = "k";
  added.english_text = "New\nlines";
  EXPECT_EQ("English added it in the work tree as \"New\\nlines\"", outdated_detail(added));
  typedef std::vector<std::pair<std::string, std::optional<std::string>>> Fields;
  EXPECT_EQ((Fields{{"english_commit", std::nullopt},
                    {"english_date", std::nullopt},
                    {"english_old_text", std::nullopt}}),
            outdated_fields(added));
}

}  // namespace
}  // namespace locale_keys
