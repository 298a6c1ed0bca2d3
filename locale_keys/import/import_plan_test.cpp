/*
 * Runs each case from bytes to bytes: a locale file is parsed, texts are planned into it, and the
 * edits are applied to the same bytes to give the file that results. The helper that does this
 * also holds the no-change shortcut and the diff to the plan, so a table row tests these together
 * with the edits. The table expects no refusals; the refusal test looks at the messages and leaves
 * the resulting bytes aside.
 */
#include "import/import_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace locale_keys {
namespace {

// Keys and texts to plan (NewText only views them).
using Texts = std::vector<std::pair<std::string, std::string>>;

// The file after planning `given` into `before`, and the plan's refusals.
std::string After(const std::string& before, const Texts& given,
                  std::vector<std::string>* refusals = nullptr,
                  const std::vector<std::string>& english = {"a", "b", "c", "d"}) {
  LocaleDocument doc;
  // The path opens each refusal message, so the expected messages below repeat it word for word.
  doc.path = "locales/de.txt";
  doc.bytes = before;
  parse_locale_document(before, &doc);
  std::vector<NewText> texts;
  // The pair is bound by reference because NewText views its strings: a copy made by the loop
  // would be gone before plan_import reads them.
  for (const auto& [key, text] : given) texts.push_back({key, text});
  ImportPlan plan = plan_import(doc, english, texts);
  if (refusals) *refusals = plan.refusals;
  // The shortcut for a file that needs no change agrees with the plan.
  EnglishPlaces places;
  places.set(english);
  std::vector<std::pair<size_t, std::string_view>> by_place;
  size_t next = 0;
  // Each key must be one of `english`: find gives SIZE_MAX for others, and changes_nothing uses
  // the place as an index without checking it.
  for (const NewText& t : texts) by_place.emplace_back(places.find(t.key, &next), t.text);
  // Refusals count as well as edits: a new text for a repeated key plans no edit, yet the shortcut
  // returns false because the first entry holds another text.
  EXPECT_EQ(plan.edits.empty() && plan.refusals.empty(), changes_nothing(before, places, by_place));
  // The diff is made from the same edits: it must apply to the same bytes.
  if (!plan.edits.empty()) {
    EXPECT_NE("", unified_diff(doc.path, before, plan.edits));
  }
  return apply_edits(before, plan.edits);
}

TEST(ImportPlanTest, Table) {
  struct Row {
    const char* name;
    std::string before;
    Texts texts;
    std::string after;
  };
  // Two texts for two value lines keep the "---" between them, while three replace the whole range
  // and take it along. In the placement row, d follows c and b follows a, whatever order the file
  // has. The row with a NUL gives its length, 17, since a plain literal would end at the NUL. A
  // line of 600 bytes reads as values of 511 and 89, so that text counts as unchanged.
  const std::vector<Row> rows = {
      {"same text: nothing", "[a]\nA\n\n[b]\nB1\n---\nB2\n", {{"a", "A"}, {"b", "B1\nB2"}},
       "[a]\nA\n\n[b]\nB1\n---\nB2\n"},
      {"line for line keeps the layout", "[b] note\n  B1\n\n---\nB2\n\n[c]\nC\n", {{"b", "X1\nX2"}},
       "[b] note\nX1\n\n---\nX2\n\n[c]\nC\n"},
      {"more lines: first to last value line", "[b]\nB1\n---\nB2\n\n[c]\nC\n", {{"b", "X1\nX2\nX3"}},
       "[b]\nX1\nX2\nX3\n\n[c]\nC\n"},
      {"fewer lines", "[b]\nB1\nB2\n[c]\nC\n", {{"b", "X"}}, "[b]\nX\n[c]\nC\n"},
      {"an entry without value gets its lines after the header", "[a]\n\n[b]\nB\n", {{"a", "A"}},
       "[a]\nA\n\n[b]\nB\n"},
      {"CRLF entry in an LF file", "[a]\r\nA\r\n[b]\nB\n", {{"a", "X\nY"}}, "[a]\r\nX\r\nY\r\n[b]\nB\n"},
      {"CRLF file, new entry", "[a]\r\nA\r\n[c]\r\nC\r\n", {{"b", "B"}},
       "[a]\r\nA\r\n[b]\r\nB\r\n[c]\r\nC\r\n"},
      {"no final newline: replaced last line", "[a]\nA\n[b]\nB", {{"b", "X\nY"}}, "[a]\nA\n[b]\nX\nY"},
      {"no final newline: entry added at the end", "[a]\nA", {{"d", "D"}}, "[a]\nA\n[d]\nD"},
      {"no final newline: both", "[a]\nA", {{"a", "X"}, {"b", "B"}}, "[a]\nX\n[b]\nB"},
      {"no final newline: header only", "[a]\nA\n[b]", {{"b", "B"}, {"c", "C"}}, "[a]\nA\n[b]\nB\n[c]\nC"},
      {"placed as fix places them", "intro\n[c]\nC\n[a]\nA\n", {{"b", "B"}, {"d", "D"}},
       "intro\n[c]\nC\n[d]\nD\n[a]\nA\n[b]\nB\n"},
      {"nothing but a preamble", "# notes\n", {{"a", "A"}}, "# notes\n[a]\nA\n"},
      {"a new file", "", {{"a", "A"}, {"c", "C1\nC2"}}, "[a]\nA\n[c]\nC1\nC2\n"},
      {"same text before a NUL and a CR", std::string("[a]\nA\0x\r\n[b]\r\nB\r\n", 17),
       {{"a", "A"}, {"b", "B"}}, std::string("[a]\nA\0x\r\n[b]\r\nB\r\n", 17)},
      {"same text, a key missing", "[a]\nA\n", {{"a", "A"}, {"b", "B"}}, "[a]\nA\n[b]\nB\n"},
      {"a long line read as two values", "[a]\n" + std::string(600, 'x') + "\n",
       {{"a", std::string(511, 'x') + "\n" + std::string(89, 'x')}}, "[a]\n" + std::string(600, 'x') + "\n"},
  };
  for (const Row& row : rows) {
    // Names the row in failures inside After too, where the shortcut and the diff are checked.
    SCOPED_TRACE(row.name);
    std::vector<std::string> refusals;
    EXPECT_EQ(row.after, After(row.before, row.texts, &refusals));
    EXPECT_EQ(std::vector<std::string>{}, refusals);
  }
}

TEST(ImportPlanTest, Refusals) {
  std::vector<std::string> refusals;
  After("[a]\nA\n[b]\nB\n[a]\nA2\n[a]\nA3\n", {{"a", "X"}, {"b", "B"}}, &refusals);
  EXPECT_EQ(std::vector<std::string>{"locales/de.txt: key [a] heads 3 entries (lines 1, 5 and 7), and "
                                     "import does not guess which one to change"},
            refusals);
  // An unchanged text of a repeated key is no reason to refuse.
  After("[a]\nA\n[a]\nA2\n", {{"a", "A"}}, &refusals);
  // After assigns the vector instead of appending, so the message of the previous call cannot
  // linger here.
  EXPECT_EQ(std::vector<std::string>{}, refusals);
  // A header inside a longer line is the write check's (edit/write_safety.h).
  After("[a]\n" + std::string(511, 'v') + "[b]\nB\n", {{"c", "C"}}, &refusals);
  EXPECT_EQ(std::vector<std::string>{}, refusals);
}

}  // namespace
}  // namespace locale_keys
