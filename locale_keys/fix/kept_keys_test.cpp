#include "fix/kept_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>  // symlink

#include <string>

#include "test_util.h"

namespace locale_keys {
namespace {

std::string Places(const QuotedKeys& q) {
  std::string out;
  for (const auto& [key, at] : q.first)
    out += key + " " + at.path + ":" + std::to_string(at.line) + "\n";
  return out;
}

TEST(FindQuotedKeysTest, FirstPlaceOfEachKeyWhateverTheReadBlock) {
  const std::string dir = MakeTempDir();
  const std::string one = dir + "/one", two = dir + "/two";
  // Quotes between the keys' quotes, a key with a quote of its own, a key
  // only in a file the walk does not select, a key after a line longer than
  // the test's line piece (the place counts physical lines), CRLF lines.
  WriteFile(one + "/a.c",
            "x(\"x\" \"alpha\", \"alp\" \"alphabet\");\r\n"
            "\"has \"q\" inside\"\r\n"
            "\"alpha\"\r\n" +
                std::string(5000, 'y') +
                "\n  FormatLocaleText(b, n,\n      \"banner_wrapped_over_lines\");\n");
  WriteFile(one + "/sub/b.h", "\n\n\"gamma\"\n");
  WriteFile(one + "/d.cpp", "\"delta\"\n");
  WriteFile(two + "/c.c", "\"gamma\" \"epsilon\"");
  ASSERT_EQ(0, symlink("sub", (one + "/linked").c_str()));  // followed
  ASSERT_EQ(0, symlink(".", (one + "/sub/loop").c_str()));  // a cycle, cut
  const std::vector<std::string> keys = {"alpha",
                                         "has \"q\" inside",
                                         "banner_wrapped_over_lines",
                                         "gamma",
                                         "delta",
                                         "epsilon",
                                         "lpha",
                                         "\"",
                                         "x\" ",
                                         "inside"};
  const std::string expected = "alpha " + one + "/a.c:1\n" +                      //
                               "banner_wrapped_over_lines " + one + "/a.c:6\n" +  //
                               "epsilon " + two + "/c.c:1\n" +                    //
                               "gamma " + one +
                               "/sub/b.h:3\n" +  // or linked/b.h: first in the walk
                               "has \"q\" inside " + one + "/a.c:2\n" +  //
                               "x\"  " + one + "/a.c:1\n";
  for (size_t block : {1, 2, 3, 5, 8, 13, 4096, 65536}) {
    SCOPED_TRACE("read block " + std::to_string(block));
    QuotedKeys q = find_quoted_keys(keys, {one, two}, block);
    std::string got = Places(q);
    size_t linked = got.find(one + "/linked/b.h:3");
    if (linked != std::string::npos)
      got.replace(linked, (one + "/linked/b.h:3").size(), one + "/sub/b.h:3");
    EXPECT_EQ(expected, got);
    EXPECT_TRUE(q.unreadable.empty());
  }
  RemoveTree(dir);
}

TEST(FindQuotedKeysTest, MissingRootsAndNoKeys) {
  QuotedKeys q = find_quoted_keys({"a"}, {"/nonexistent/src"});
  EXPECT_TRUE(q.first.empty());
  EXPECT_TRUE(q.unreadable.empty());
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/a.c", "\"a\"");
  EXPECT_TRUE(find_quoted_keys({}, {dir}).first.empty());
  RemoveTree(dir);
}

TEST(KeysToKeepTest, Table) {
  const std::vector<std::string> english = {"menu_start", "menu_stats", "old_banner",
                                            "title",      "abcd",       "abce"};
  QuotedKeys quoted;
  quoted.first["old_banner"] = {"src/banner.c", 12};
  quoted.first["menu_stats"] = {"src/x.c", 3};
  quoted.first["title"] = {"src/t.c", 1};  // quoted, but not unused: nothing to keep
  const std::vector<MissingKeyCall> missing = {
      {{"src/a.c", 4}, "menu_strat"},   // names menu_start
      {{"src/b.c", 9}, "menu_strat"},   // the same again: the first call is named
      {{"src/c.c", 2}, "menu_stat"},    // as near to menu_start as to menu_stats: no suggestion
      {{"src/d.c", 5}, "abcf"},         // two equally near
      {{"src/e.c", 7}, "menu_statss"},  // names menu_stats, which its quoted text keeps
  };
  const std::unordered_set<std::string> unused = {"old_banner", "menu_start", "menu_stats", "abcd",
                                                  "abce"};
  std::string got;
  for (const KeptKey& k : keys_to_keep(english, unused, quoted, missing))
    got += k.key + ": " + k.reason + "\n";
  EXPECT_EQ(
      "menu_start: src/a.c:4 passes [menu_strat], which is not English; did you mean "
      "[menu_start]?\n"
      "menu_stats: its quoted text is in src/x.c:3 (a call the test cannot read, or a table of "
      "keys)\n"
      "old_banner: its quoted text is in src/banner.c:12 (a call the test cannot read, or a table "
      "of "
      "keys)\n",
      got);
  EXPECT_TRUE(keys_to_keep(english, {}, quoted, missing).empty());
}

}  // namespace
}  // namespace locale_keys
