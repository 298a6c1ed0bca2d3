/*
 * Tests the locale file parser on short texts with known offsets and line numbers, then on
 * generated files. Each generated text is written to disk for CompareDocumentWithLoader and also
 * parsed in memory as a document and as spans, which must agree. The comparisons yield an empty
 * string on agreement, so a failed expectation prints where the two sides part.
 */
#include "document/locale_document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document_check.h"
#include "test_util.h"

namespace locale_keys {
namespace {

TEST(LocaleDocumentTest, EntriesWithTheirRangesLinesAndValues) {
  LocaleDocument doc;
  static const char kText[] = "preamble\n[a] note\r\n  hello \r\n---\n\n[b]\n[]\nx\0y\n[a]\n\tbye";
  // The length comes from the array, less its final NUL; building the string from the pointer
  // alone would stop at the NUL inside "x\0y".
  const std::string text(kText, sizeof kText - 1);
  parse_locale_document(text, &doc);
  ASSERT_EQ(3u, doc.entries.size());
  EXPECT_EQ(9u, doc.first_entry);
  const LocaleEntry& a = doc.entries[0];
  EXPECT_EQ("a", a.key);
  EXPECT_EQ(2, a.line);
  EXPECT_EQ(9u, a.begin);
  EXPECT_EQ(text.find("[b]"), a.end);
  EXPECT_EQ(std::vector<std::string>{"  hello "}, a.values);
  EXPECT_EQ(std::vector<long long>{3}, a.value_lines);
  const LocaleEntry& b = doc.entries[1];
  EXPECT_EQ(6, b.line);
  // "[]" is no header but a value; a NUL ends its line's text.
  EXPECT_EQ((std::vector<std::string>{"[]", "x"}), b.values);
  EXPECT_EQ((std::vector<long long>{7, 8}), b.value_lines);
  EXPECT_EQ("a", doc.entries[2].key);
  EXPECT_EQ(text.size(), doc.entries[2].end);
  EXPECT_EQ(std::vector<std::string>{"\tbye"}, doc.entries[2].values);
  // The second [a] stays an entry of its own, but keys() lists the name once, at its first place.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), doc.keys());
}

TEST(LocaleDocumentTest, LongLinesArriveInPieces) {
  // A 511-byte piece ends the first line's first piece; the next piece
  // starts with "[" and is a header that does not start a line.
  LocaleDocument doc;
  std::string text = "[k]\n" + std::string(511, 'v') + "[inside]\nx\n";
  parse_locale_document(text, &doc);
  ASSERT_EQ(2u, doc.entries.size());
  EXPECT_TRUE(doc.entries[0].header_starts_line);
  EXPECT_EQ("inside", doc.entries[1].key);
  // Lines are counted in pieces: "[k]" is 1, the run of v's is 2 and "[inside]" is 3, although the
  // last two share one line of text.
  EXPECT_EQ(3, doc.entries[1].line);
  EXPECT_FALSE(doc.entries[1].header_starts_line);
  EXPECT_EQ(4u + 511u, doc.entries[1].begin);
  // Each value line's piece: its text starts there.
  EXPECT_EQ(std::vector<long long>{2}, doc.entries[0].value_lines);
  EXPECT_EQ(std::vector<long long>{4}, doc.entries[1].value_lines);
}

// Where the spans of `text` differ from its document, or "".
std::string CompareSpansWithDocument(const std::string& text) {
  LocaleDocument doc;
  parse_locale_document(text, &doc);
  DocumentSpans spans;
  split_locale_document(text, &spans);
  // Must come first: the loop indexes both lists with the same i.
  if (spans.entries.size() != doc.entries.size()) return "entry count";
  std::string joined;
  for (size_t i = 0; i < doc.entries.size(); i++) {
    const LocaleEntry& e = doc.entries[i];
    const EntrySpan& s = spans.entries[i];
    if (s.key != e.key || s.line != e.line || s.value_count != e.values.size())
      return "entry " + std::to_string(i);
    // The equal counts checked above keep first_value + v within this entry's share of the flat
    // values list.
    for (size_t v = 0; v < e.values.size(); v++)
      if (spans.values[s.first_value + v] != e.values[v]) return "value of entry " + std::to_string(i);
    if (entry_text(spans, s, &joined) != entry_text(e)) return "text of entry " + std::to_string(i);
  }
  return "";
}

TEST(LocaleDocumentTest, SpansOfEntriesWithOneValueLieInTheBytes) {
  static const char kText[] = "[a]\n  one \r\n[b]\nx\0y\n---\n\tz\n[c]\n[d]\nlast";
  const std::string text(kText, sizeof kText - 1);
  DocumentSpans spans;
  split_locale_document(text, &spans);
  ASSERT_EQ(4u, spans.entries.size());
  std::string joined;
  EXPECT_EQ("  one ", entry_text(spans, spans.entries[0], &joined));
  // Compares addresses, not text: "[a]" and its newline take 4 bytes, so a single value must point
  // at byte 4 of the text itself and not into joined.
  EXPECT_EQ(text.data() + 4, entry_text(spans, spans.entries[0], &joined).data());
  EXPECT_EQ("x\n\tz", entry_text(spans, spans.entries[1], &joined));
  // joined still holds the text of [b] from the call before; an entry without values must clear it
  // and not return the leftover.
  EXPECT_EQ("", entry_text(spans, spans.entries[2], &joined));
  EXPECT_EQ("last", entry_text(spans, spans.entries[3], &joined));
  EXPECT_EQ("", CompareSpansWithDocument(text));
}

TEST(LocaleDocumentTest, SeesWhatTheLoaderSees) {
  std::string dir = MakeTempDir();
  // The fixed seed gives the same sequence on every run, so the file number in a failure message
  // leads back to the same text.
  std::mt19937 rng(7);
  // The NUL part needs the count form: a "\0" literal would become an empty string.
  const std::vector<std::string> parts = {"[", "]", "k", "key", "\n", "\r\n", "\r", " ", "\t",
                                          "---", "-", std::string(1, '\0'), "v", "[a]", "[]", "x"};
  for (int file = 0; file < 300; file++) {
    std::string text;
    int pieces = (int)(rng() % 400);
    for (int i = 0; i < pieces; i++) {
      // About one part in fifty is a run of 400 to 699 bytes. Those above 511 must be split by
      // themselves, shorter ones only together with their neighbours on the line.
      if (rng() % 50 == 0)
        text += std::string(400 + rng() % 300, 'z');  // across the piece limit
      else
        text += parts[rng() % parts.size()];
    }
    std::string path = dir + "/f" + std::to_string(file) + ".txt";
    WriteFile(path, text);
    EXPECT_EQ("", CompareDocumentWithLoader(path)) << "file " << file;
    EXPECT_EQ("", CompareSpansWithDocument(text)) << "file " << file;
  }
  std::string many;
  // Every seventh key from k0 on has no value line, which makes 300 of the 2100 entries empty.
  for (int i = 0; i < 2100; i++) many += "[k" + std::to_string(i) + "]\n" + (i % 7 ? "v\n" : "");
  WriteFile(dir + "/many.txt", many);
  EXPECT_EQ("", CompareDocumentWithLoader(dir + "/many.txt"));
  EXPECT_EQ("", CompareDocumentWithLoader(dir + "/missing.txt"));
  EXPECT_EQ("", CompareDocumentWithLoader(dir));  // a directory opens for neither
  RemoveTree(dir);
}

}  // namespace
}  // namespace locale_keys
