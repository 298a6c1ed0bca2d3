/*
 * Checks the call scan on fixed texts, against a separate model on random texts, and over a
 * directory tree with different thread counts. The fixed cases compare short strings made by
 * Calls(), while the random ones compare only the sets of keys. Files are written to temporary
 * directories, removed at the end of each test.
 */
#include "project/call_sites.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "reference_scan.h"
#include "test_util.h"

namespace locale_keys {
namespace {

std::vector<std::string> Calls(const std::string& bytes) {
  std::vector<std::string> out;
  for (const FoundCall& c : find_calls(bytes))
    out.push_back(std::string(c.is_format ? "F" : "G") + std::to_string(c.line) + " " + c.key);
  return out;
}

TEST(FindCallsTest, PhysicalLines) {
  const std::string long_line = std::string(3000, 'x') + " GetLocaleText(\"far\")";
  // A call whose text straddles the end of the test's 2047-byte piece is
  // not seen, as the test does not see it.
  const std::string straddle = std::string(2040, 'y') + "GetLocaleText(\"cut\")";
  EXPECT_EQ((std::vector<std::string>{"G1 a", "F1 b", "G3 c", "G4 far", "G6 next", "F7 " + std::string(127, 'k')}),
            Calls("GetLocaleText(\"a\") FormatLocaleText(buf, n, \"b\")\n\nMyGetLocaleText(\"c\")\n" +
                  long_line + "\n" + straddle + "\nGetLocaleText(\"next\")\nFormatLocaleText(\"" +
                  std::string(130, 'k') + "\")"));
  // The explicit length carries the text past the NUL byte, where a string made from the bare
  // literal would end.
  EXPECT_EQ((std::vector<std::string>{"G1 a"}),
            Calls(std::string("GetLocaleText(\"a\")\0GetLocaleText(\"b\")", 36)));
}

// On random files, the keys found are those the test's plain model of the
// extraction finds.
TEST(FindCallsTest, SameKeysAsTheModel) {
  // The fixed seed gives the same texts on each run. Three of the 700-byte parts make 2100 bytes,
  // enough to cross a piece end.
  std::mt19937 rng(20);
  const std::vector<std::string> parts = {"GetLocaleText(\"", "FormatLocaleText(b, \"", "\"", "k1", "k2",
                                          "\n", " ", "x", std::string(700, 'p'), "\")", std::string(1, '\0')};
  std::string dir = MakeTempDir();
  for (int round = 0; round < 200; round++) {
    std::string text;
    for (int i = 0; i < 40; i++) text += parts[rng() % parts.size()];
    WriteFile(dir + "/a.c", text);
    std::set<std::string> found;
    for (const FoundCall& c : find_calls(text)) found.insert(c.key);
    std::set<std::string> english(found.begin(), found.end());
    // The model is given k1 and k2 even when the scan did not find them, so that a miss of either
    // can show.
    english.insert({"k1", "k2"});
    EXPECT_EQ(ReferenceScan(dir + "/a.c", english).used, found) << round;
  }
  RemoveTree(dir);
}

TEST(CollectCallSitesTest, WalkOrderOnThreads) {
  std::string dir = MakeTempDir();
  for (int i = 0; i < 100; i++)
    WriteFile(dir + "/src/d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".c",
              "\nGetLocaleText(\"k\") FormatLocaleText(b, \"f" + std::to_string(i) + "\")\n");
  WriteFile(dir + "/src/notes.txt", "GetLocaleText(\"not\")\n");
  // The root that does not exist must add no files and not stop the walk.
  CallSites one = collect_call_sites_in({dir + "/src", dir + "/none"}, 1);
  CallSites eight = collect_call_sites_in({dir + "/src"}, 8);
  EXPECT_EQ(100u, one.files.size());
  EXPECT_EQ(one.files, eight.files);
  ASSERT_EQ(100u, eight.by_key["k"].size());
  for (size_t i = 0; i < 100; i++) {
    EXPECT_EQ((int)i, eight.by_key["k"][i].file);
    EXPECT_EQ(2, eight.by_key["k"][i].line);
  }
  // Each file formats a key of its own, f0 to f99, while "k" is never passed to a format call.
  EXPECT_EQ(100u, eight.format_keys.size());
  EXPECT_EQ(0u, eight.format_keys.count("k"));
  EXPECT_EQ(one.files[0] + ":2", one.reference(one.by_key["k"][0]));
  RemoveTree(dir);
}

}  // namespace
}  // namespace locale_keys
