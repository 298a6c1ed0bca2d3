/*
 * Checks how language names are taken from index lines and file names, and how a language then
 * leads to an existing translation, a new one or an error. The lookup rows share one pair of sets,
 * so the outcome depends on the language alone.
 */
#include "import/languages.h"

#include <gtest/gtest.h>

namespace locale_keys {
namespace {

TEST(LanguagesTest, IndexAndFileNames) {
  // The literal is split before "ais" because the hex escape would otherwise take the "a" as
  // another digit.
  EXPECT_EQ((std::set<std::string>{"en", "de", "fr", "pt_BR"}),
            index_languages("en English\nde Deutsch\r\nfr\tFran\xc3\xa7" "ais\n\npt_BR.txt\n"));
  EXPECT_EQ("pt_BR", language_from_file_name("po/pt_BR.po"));
  EXPECT_EQ("de", language_from_file_name("de.xlf"));
  EXPECT_EQ("de", language_from_file_name("de"));
}

TEST(LanguagesTest, FindTranslation) {
  const std::set<std::string> existing = {"de", "pt_BR", "sr-Latn"};
  // "index" and "a/b" are listed on purpose: their rows get past the list lookup and are turned
  // down by the file name conditions.
  const std::set<std::string> listed = {"de", "es", "index", "a/b"};
  struct Row {
    std::string language, name;
    bool exists;
    std::string error;
  };
  // "es" is only listed, so it gets a name with `exists` false. "de_DE" does not fall back to
  // "de": only the separators vary.
  const std::vector<Row> rows = {
      {"de", "de", true, ""},
      {"pt-BR", "pt_BR", true, ""},
      {"sr_Latn", "sr-Latn", true, ""},
      {"es", "es", false, ""},
      {"en", "", false, "is for English, the source, which import does not change"},
      {"index", "", false, "is for language 'index', which the project lacks: there is no locales/index.txt, "
                           "and locales/index.txt does not list it"},
      {"a/b", "", false, "is for language 'a/b', which the project lacks: there is no locales/a/b.txt, "
                         "and locales/index.txt does not list it"},
      {"de_DE", "", false, "is for language 'de_DE', which the project lacks: there is no locales/de_DE.txt, "
                           "and locales/index.txt does not list it"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    LanguageTarget t = find_translation(row.language, existing, listed);
    EXPECT_EQ(row.name, t.name);
    EXPECT_EQ(row.exists, t.exists);
    EXPECT_EQ(row.error, t.error);
  }
}

}  // namespace
}  // namespace locale_keys
