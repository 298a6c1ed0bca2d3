/*
 * Checks the new content and the diff made from the same edits against literal text, so that the
 * two cannot drift apart. The rows cover the edges of hunk numbering: empty ranges, a last line
 * without newline, and line numbers shifted by an earlier hunk.
 */
#include "edit/file_edits.h"

#include <gtest/gtest.h>

#include <string>

namespace locale_keys {
namespace {

// Each expected hunk is what `diff -u` prints for the same two files.
TEST(UnifiedDiffTest, HunkRangesAsDiffPrintsThem) {
  // Lines l1 to l9 take three bytes each, l10 and l11 four, so in the last row offset 3 is the
  // start of l2 and 35 that of l12. Nine kept lines lie between the two changes, too many for one
  // hunk.
  std::string twelve;
  for (int i = 1; i <= 12; i++) twelve += "l" + std::to_string(i) + "\n";
  struct Row {
    const char* name;
    std::string old_bytes;
    FileEdits edits;
    std::string new_bytes;
    std::string hunks;
  } rows[] = {
      {"insertion into an empty file: the empty old range names line 0",
       "", {{{0, {"[a]\nA\n", 0}}}}, "[a]\nA\n",
       "@@ -0,0 +1,2 @@\n+[a]\n+A\n"},
      {"the whole file removed: the empty new range names line 0",
       "[a]\nA\n", {{{0, {"", 6}}}}, "",
       "@@ -1,2 +0,0 @@\n-[a]\n-A\n"},
      {"insertion before the first line",
       "[b]\nB\n", {{{0, {"[a]\nA\n", 0}}}}, "[a]\nA\n[b]\nB\n",
       "@@ -1,2 +1,4 @@\n+[a]\n+A\n [b]\n B\n"},
      {"insertion after a last line without newline",
       "[a]\nA", {{{5, {"[b]\nB\n", 0}}}}, "[a]\nA\n[b]\nB\n",
       "@@ -1,2 +1,4 @@\n [a]\n-A\n\\ No newline at end of file\n+A\n+[b]\n+B\n"},
      {"two hunks: the second starts where the first left the new file",
       twelve, {{{3, {"", 3}}, {35, {"[x]\nX\n", 0}}}},
       "l1\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\n[x]\nX\nl12\n",
       "@@ -1,5 +1,4 @@\n l1\n-l2\n l3\n l4\n l5\n"
       "@@ -9,4 +8,6 @@\n l9\n l10\n l11\n+[x]\n+X\n l12\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.new_bytes, apply_edits(row.old_bytes, row.edits));
    EXPECT_EQ("--- a/locales/de.txt\n+++ b/locales/de.txt\n" + row.hunks,
              unified_diff("locales/de.txt", row.old_bytes, row.edits));
  }
}

// Without edits even the two header lines are left out.
TEST(UnifiedDiffTest, NoEditsNoDiff) {
  EXPECT_EQ("", unified_diff("locales/de.txt", "[a]\nA\n", FileEdits()));
}

}  // namespace
}  // namespace locale_keys
