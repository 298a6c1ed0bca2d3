/*
 * Tests the way from locale file bytes to messages, targets and warnings, and the packing of
 * imported texts. Small files are written as literals and parsed by the helpers, so the expected
 * line numbers can be counted in the strings. The check of exportable text is also compared with a
 * plain byte-by-byte version on random input. Targets are views, so each test keeps the
 * translation's bytes in a named string for as long as it reads the catalog.
 */
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <random>

#include "base/utf8.h"

namespace locale_keys {
namespace {

LocaleDocument Doc(const std::string& path, const std::string& bytes) {
  LocaleDocument doc;
  doc.path = path;
  doc.bytes = bytes;
  parse_locale_document(bytes, &doc);
  return doc;
}

// The catalog of the translation `bytes` ("locales/de.txt"), which must
// outlive it.
TargetCatalog Catalog(const std::string& bytes, const CatalogSource& source,
                      std::vector<std::string>* warnings) {
  // The spans may go when this returns: the targets point into `bytes` or into the catalog's own
  // joined texts, not into the spans.
  DocumentSpans spans;
  split_locale_document(bytes, &spans);
  return target_catalog(spans, "locales/de.txt", "de", source, warnings);
}

std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
  return std::vector<std::string>(views.begin(), views.end());
}

TEST(CatalogTest, WhatCannotBeExportedIsShownAsReplacement) {
  EXPECT_EQ("caf\xc3\xa9\ttab\rcr\nline", exportable_shown("caf\xc3\xa9\ttab\rcr\nline"));
  // The length 10 is given because the text holds a NUL, at which a plain literal would be cut. C2
  // 85 at the end is valid UTF-8 of two bytes and stays as it is.
  EXPECT_EQ("a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd" "c\xef\xbf\xbd\xef\xbf\xbd\xc2\x85",
            exportable_shown(std::string("a\x01" "b\xc0\xaf" "c\x7f\0\xc2\x85", 10)));
}

TEST(CatalogTest, WhatCannotBeExported) {
  EXPECT_EQ("", unexportable("caf\xc3\xa9\ttab\rcr\nline"));
  EXPECT_EQ("is not valid UTF-8", unexportable("caf\xe9"));
  EXPECT_EQ("holds the control character U+0001", unexportable("a\x01"));
  EXPECT_EQ("holds the control character U+007F", unexportable("\x7f"));
  // Past eight plain bytes, which are checked a word at a time.
  EXPECT_EQ("", unexportable("Breathe in for four counts ~ and out"));
  // The control character is at byte 10, inside the second word, so the first word has to pass and
  // the second has to stop.
  EXPECT_EQ("holds the control character U+001F", unexportable("Breathe in\x1f for four"));
  EXPECT_EQ("holds the control character U+007F", unexportable("Breathe in for\x7f four"));
  // The lead byte is at byte 19, in the tail that is too short for a whole word.
  EXPECT_EQ("is not valid UTF-8", unexportable("Breathe in for four\xc3"));
  EXPECT_EQ("", unexportable("Breathe in for four \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80 ok"));
  // Against a check of one byte at a time, on random texts in which every
  // byte value lands at every place of a word.
  auto one_at_a_time = [](const std::string& text) -> std::string {
    for (size_t i = 0; i < text.size();) {
      size_t n = utf8_sequence_length(text, i);
      if (n == 0) return "is not valid UTF-8";
      unsigned char ch = (unsigned char)text[i];
      if (n == 1 && ((ch < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') || ch == 0x7f))
        return "control";
      i += n;
    }
    return "";
  };
  // The fixed seed makes every run draw the same texts, so the round number printed on failure is
  // enough to find the text again.
  std::mt19937 rng(20);
  for (int round = 0; round < 20000; round++) {
    // Lengths run from 0 to 39, that is from no whole word to four words and a tail of seven
    // bytes.
    std::string text(rng() % 40, 'a');
    for (char& ch : text) ch = (char)(' ' + rng() % 95);  // printable
    // About three texts in four get one byte of any value at a random place; the others stay
    // printable and must pass.
    if (!text.empty() && rng() % 4) text[rng() % text.size()] = (char)(rng() % 256);
    std::string expected = one_at_a_time(text), got = unexportable(text);
    // The plain check does not say which control character it met, so the code is dropped before
    // comparing.
    if (got.rfind("holds the control character", 0) == 0) got = "control";
    ASSERT_EQ(expected, got) << round;
  }
}

TEST(CatalogTest, MessagesFlagsAndWarnings) {
  LocaleDocument en = Doc("locales/en.txt",
                          "[a]\nA one\n\n---\n  A two\n[fmt]\n%d of %s\n[pct]\n100% sure\n"
                          "[bad_fmt]\n%y\n[plain_pct]\n50%\n[caf\xe9]\nx\n[t]\n\xff\n[a]\nagain\n");
  CallSites sites;
  sites.files = {"src/a.c", "src/b.c"};
  // A call site is a file index and a line: {0, 3} is shown as "src/a.c:3".
  sites.by_key["a"] = {{0, 3}, {1, 10}};
  // [plain_pct] is left out on purpose, so that its '%' is judged as plain text.
  for (const char* k : {"fmt", "pct", "bad_fmt"}) {
    sites.by_key[k] = {{1, 1}};
    sites.format_keys.insert(k);
  }
  std::vector<std::string> warnings;
  std::vector<SourceMessage> messages = source_messages(en, sites, &warnings);
  EXPECT_EQ((std::vector<std::string>{
                "locales/en.txt:14: warning: key [caf\xe9] is not valid UTF-8; not exported",
                "locales/en.txt:16: warning: text of [t] is not valid UTF-8; not exported"}),
            warnings);
  ASSERT_EQ(5u, messages.size());
  EXPECT_EQ("a", messages[0].key);
  EXPECT_EQ("A one\n  A two", messages[0].text);
  EXPECT_EQ((std::vector<std::string>{"src/a.c:3", "src/b.c:10"}), messages[0].references);
  EXPECT_EQ(FormatFlag::kNone, messages[0].format);
  EXPECT_EQ(FormatFlag::kCFormat, messages[1].format);
  EXPECT_EQ(FormatFlag::kCFormat, messages[2].format);  // as a format, "% s" is a conversion
  EXPECT_EQ(FormatFlag::kNoCFormat, messages[3].format);  // not a valid format
  EXPECT_EQ(FormatFlag::kNoCFormat, messages[4].format);  // GetLocaleText only: plain text
  // The same flags when the format keys come apart from call sites.
  std::vector<SourceMessage> later = source_messages(en, CallSites(), sites.format_keys, &warnings);
  ASSERT_EQ(messages.size(), later.size());
  for (size_t i = 0; i < later.size(); i++) EXPECT_EQ(messages[i].format, later[i].format) << i;

  // Each entry takes another way out: [a] has only a blank line and stays untranslated, the second
  // [old] is a repeat, and [empty_old] has no text to keep. [t] has no message but is a key of
  // English, so its bad text is passed over without a warning, while [pct] is a message and gets
  // one.
  const std::string de =
      "[fmt]\n%d von %s\n[a]\n\n[old]\nalt\n[old]\nagain\n[empty_old]\n[t]\n\xfe\n[pct]\n\x01\n";
  warnings.clear();
  TargetCatalog catalog = Catalog(de, CatalogSource(en, messages), &warnings);
  EXPECT_EQ((std::vector<std::string>{"", "%d von %s", "", "", ""}), Strings(catalog.targets));
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"old", "alt"}}), catalog.obsolete);
  EXPECT_EQ((std::vector<std::string>{
                "locales/de.txt:12: warning: text of [pct] holds the control character U+0001; not exported"}),
            warnings);
}

// Each target is the text of the key's first entry, whatever the order of
// the translation's keys and however often one comes.
TEST(CatalogTest, TargetsFromTheFirstEntryInAnyOrder) {
  // The key \xff gives no message but still counts as English's, so the last row's entry for it
  // must not turn up as obsolete.
  LocaleDocument en = Doc("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[\xff]\nX\n");
  std::vector<std::string> warnings;
  std::vector<SourceMessage> messages = source_messages(en, CallSites(), &warnings);
  const CatalogSource source(en, messages);
  // The rows take the guess of the next message through its cases: right each time, wrong after
  // the first entry in reverse order, met by repeated keys, and kept across foreign keys. In the
  // third row the second [b] matches the guess after [a], and "b1" must still stand.
  struct Row {
    const char* bytes;
    std::vector<std::string> targets;
    std::vector<std::pair<std::string, std::string>> obsolete;
  } rows[] = {
      {"[a]\na\n[b]\nb\n[c]\nc\n", {"a", "b", "c"}, {}},
      {"[c]\nc\n[b]\nb\n[a]\na\n", {"a", "b", "c"}, {}},
      {"[b]\nb1\n[a]\na\n[b]\nb2\n[c]\nc\n", {"a", "b1", "c"}, {}},
      {"[a]\na1\n[b]\nb\n[a]\na2\n[c]\nc\n[c]\nc2\n", {"a1", "b", "c"}, {}},
      {"[x]\nx1\n[a]\na\n[\xff]\nkept out\n[x]\nx2\n[c]\nc\n[y]\ny\n", {"a", "", "c"}, {{"x", "x1"}, {"y", "y"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // A named copy, because the targets compared below point into it.
    const std::string bytes = row.bytes;
    TargetCatalog catalog = Catalog(bytes, source, &warnings);
    EXPECT_EQ(row.targets, Strings(catalog.targets));
    EXPECT_EQ(row.obsolete, catalog.obsolete);
  }
}

TEST(CatalogTest, EnglishProblems) {
  // A "---" line is layout, so [b] has no value although a line follows it.
  EXPECT_EQ((std::vector<std::string>{"locales/en.txt:3: key [b] has no value"}),
            english_problems(Doc("locales/en.txt", "[a]\nA\n[b]\n---\n"), true));
  EXPECT_EQ((std::vector<std::string>{"locales/en.txt: cannot be opened as a regular file"}),
            english_problems(Doc("locales/en.txt", ""), false));
}

TEST(CatalogTest, ImportedTextsLieInTheirCatalogsBytes) {
  ImportedTextsBuilder builder;
  std::vector<ImportedCatalog> catalogs(1);
  builder.add("a", "A", "\xc3\x84", false, 3);
  builder.add("b", "", "", true, 7);
  builder.finish(&catalogs[0]);
  builder.add("c", "C", "Z", false, 9);  // a builder starts anew
  ImportedCatalog other;
  builder.finish(&other);
  // Short texts too stay where they are when the catalogs move.
  catalogs.push_back(std::move(other));
  // Growing from 2 to 100 makes the vector move its catalogs to new storage. The views read below
  // hold only because the bytes sit behind a shared pointer and do not move along.
  catalogs.resize(100);
  ASSERT_EQ(2u, catalogs[0].texts.size());
  const ImportedText& a = catalogs[0].texts[0];
  EXPECT_EQ("a", a.key);
  EXPECT_EQ("A", a.source);
  EXPECT_EQ("\xc3\x84", a.target);
  EXPECT_FALSE(a.fuzzy);
  EXPECT_EQ(3, a.line);
  EXPECT_EQ("b", catalogs[0].texts[1].key);
  EXPECT_EQ("", catalogs[0].texts[1].target);
  EXPECT_TRUE(catalogs[0].texts[1].fuzzy);
  ASSERT_EQ(1u, catalogs[1].texts.size());
  EXPECT_EQ("c", catalogs[1].texts[0].key);
  EXPECT_EQ("Z", catalogs[1].texts[0].target);
  // The strings lie end to end as key, source, target; the second text adds only its key, as its
  // other two are empty.
  EXPECT_EQ("aA\xc3\x84" "b", *catalogs[0].bytes);
}

}  // namespace
}  // namespace locale_keys
