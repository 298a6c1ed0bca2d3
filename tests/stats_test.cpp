// End-to-end: `locale_keys stats`, its figures and its three formats.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "git_repo.h"
#include "project_tree.h"
#include "test_util.h"

namespace {

class StatsTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // stats reads the git history; in a repository without commits nothing
    // is outdated, and no note about the history is printed.
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    GitRepo repo(root_);
    Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[d]\nD\n[e]\nE\n");
  }
};

TEST_F(StatsTest, FiguresAddUpAndNameTheirKeys) {
  // English: seven keys, one of two lines, one with a byte that is not UTF-8.
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[d]\nD\n[e]\nE\n[m]\nM1\nM2\n[k\xff]\nK\n");
  // de: a and m translated (m's first line is English's, its second not),
  // b and k with English's text, c with one entry of two without value, d
  // and e missing, and one stale key in two entries.
  Write("locales/de.txt",
        "[a]\nAa\n[b]\nB\n[c]\nC1\n[c]\n\n[m]\nM1\nM2 (de)\n[old]\nx\n[old]\ny\n[k\xff]\nK\n");
  // fr, in CRLF: all translated but m, whose two lines are English's.
  Write("locales/fr.txt",
        "[a]\r\nA1\r\n[b]\r\nB1\r\n[c]\r\nC1\r\n[d]\r\nD1\r\n[e]\r\nE1\r\n[m]\r\nM1\r\nM2\r\n"
        "[k\xff]\r\nK1\r\n");
  Mkdir("locales/broken\xfe.txt");  // cannot be opened: every key missing
  Write("locales/index.txt", "not a translation\n");
  RunResult r = RunCompanion({"stats", "--format=json"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // 2 of 7 is 28.57%: rounded down, 28.5; 6 of 7 is 85.71%: 85.7.
  EXPECT_EQ(R"({
  "english": {
    "path": "locales/en.txt",
    "keys": 7
  },
  "translations": [
    {
      "path": "locales/broken�.txt",
      "language": "broken�",
      "translated": 0,
      "outdated": 0,
      "missing": 7,
      "no_value": 0,
      "same_as_english": 0,
      "stale": 0,
      "percent": 0.0,
      "outdated_keys": [],
      "missing_keys": [
        "a",
        "b",
        "c",
        "d",
        "e",
        "m",
        "k�"
      ],
      "no_value_keys": [],
      "same_as_english_keys": [],
      "stale_keys": []
    },
    {
      "path": "locales/de.txt",
      "language": "de",
      "translated": 2,
      "outdated": 0,
      "missing": 2,
      "no_value": 1,
      "same_as_english": 2,
      "stale": 1,
      "percent": 28.5,
      "outdated_keys": [],
      "missing_keys": [
        "d",
        "e"
      ],
      "no_value_keys": [
        "c"
      ],
      "same_as_english_keys": [
        "b",
        "k�"
      ],
      "stale_keys": [
        "old"
      ]
    },
    {
      "path": "locales/fr.txt",
      "language": "fr",
      "translated": 6,
      "outdated": 0,
      "missing": 0,
      "no_value": 0,
      "same_as_english": 1,
      "stale": 0,
      "percent": 85.7,
      "outdated_keys": [],
      "missing_keys": [],
      "no_value_keys": [],
      "same_as_english_keys": [
        "m"
      ],
      "stale_keys": []
    }
  ]
}
)",
            r.out);
  auto doc = nlohmann::json::parse(r.out);
  for (const auto& t : doc["translations"])
    EXPECT_EQ(7, t["translated"].get<int>() + t["same_as_english"].get<int>() +
                     t["outdated"].get<int>() + t["missing"].get<int>() +
                     t["no_value"].get<int>());

  // Missing means what the test reports missing.
  RunResult test = RunTool(root_);
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = test.err.find(text); at != std::string::npos; at = test.err.find(text, at + 1))
      n++;
    return n;
  };
  EXPECT_EQ(2, count("FAIL locales/de.txt missing ["));
  EXPECT_EQ(7, count("FAIL locales/broken\xfe.txt missing ["));
  EXPECT_EQ(0, count("FAIL locales/fr.txt missing ["));

  // The table and the page count alike.
  EXPECT_RUN(RunCompanion({"stats"}),
             "English: 7 keys in locales/en.txt\n"
             "\n"
             "language  translated  same  outdated  no value  missing  stale   done\n"
             "broken?            0     0         0         0        7      0   0.0%  ....................\n"
             "de                 2     2         0         1        2      1  28.5%  #####...............\n"
             "fr                 6     1         0         0        0      0  85.7%  #################...\n"
             "-------------------------------------------------------------------------------------------\n"
             "total              8     3         0         1        9      1  38.0%  #######.............\n",
             "", 0);
  EXPECT_NE(
      std::string::npos,
      RunCompanion({"stats", "--format=html"})
          .out.find(
              "<td class=\"done\">28.5%</td><td class=\"figure\" data-label=\"Translated\">2</td>"
              "<td class=\"figure\" data-label=\"Same as English\">2</td>"
              "<td class=\"figure\" data-label=\"Outdated\">0</td>"
              "<td class=\"figure\" data-label=\"No value\">1</td>"
              "<td class=\"figure\" data-label=\"Missing\">2</td>"
              "<td class=\"figure\" data-label=\"Stale\">1</td></tr>"));
}

TEST_F(StatsTest, KeysPastTheTestsCapacityAreMissing) {
  // The test keeps a file's first 2048 keys: English keys after them are
  // missing for it, and so for stats.
  std::string big;
  for (int i = 0; i < 2048; i++) big += "[old" + std::to_string(i) + "]\nx\n";
  Write("locales/big.txt", big + "[a]\nA1\n[b]\nB1\n[c]\nC1\n[d]\nD1\n[e]\nE1\n");
  auto doc = nlohmann::json::parse(RunCompanion({"stats", "--format=json"}).out);
  const auto& t = doc["translations"][0];
  EXPECT_EQ(5, t["missing"].get<int>());
  EXPECT_EQ(0, t["translated"].get<int>());
  EXPECT_EQ(2048, t["stale"].get<int>());
  RunResult test = RunTool(root_);
  EXPECT_NE(std::string::npos, test.err.find(MissingIn("locales/big.txt", "e")));
}

TEST_F(StatsTest, TextTable) {
  Write("locales/de.txt", "[a]\nAa\n[b]\nB\n[c]\n---\n[old]\nx\n");
  Write("locales/pt_BR.txt", "[a]\n1\n[b]\n2\n[c]\n3\n[d]\n4\n[e]\n5\n");
  // Not a terminal: plain ASCII.
  EXPECT_RUN(RunCompanion({"stats"}),
             "English: 5 keys in locales/en.txt\n"
             "\n"
             "language  translated  same  outdated  no value  missing  stale    done\n"
             "de                 1     1         0         1        2      1   20.0%  ####................\n"
             "pt_BR              5     0         0         0        0      0  100.0%  ####################\n"
             "--------------------------------------------------------------------------------------------\n"
             "total              6     1         0         1        2      1   60.0%  ############........\n",
             "", 0);
}

TEST_F(StatsTest, FilledByFixIsNotComplete) {
  // fix --add-missing gives de English's text for b and c: the application
  // shows English there, so de is a third done, and the page says which.
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC1\nC2\n");
  Write("locales/de.txt", "[a]\nAa\n");
  ASSERT_EQ(0, RunCompanion({"fix", "--add-missing", "--write"}).status);
  ASSERT_EQ("[a]\nAa\n[b]\nB\n[c]\nC1\nC2\n", ReadFile(Path("locales/de.txt")));
  EXPECT_RUN(RunCompanion({"stats"}),
             "English: 3 keys in locales/en.txt\n"
             "\n"
             "language  translated  same  outdated  no value  missing  stale   done\n"
             "de                 1     2         0         0        0      0  33.3%  ######..............\n"
             "-------------------------------------------------------------------------------------------\n"
             "total              1     2         0         0        0      0  33.3%  ######..............\n",
             "", 0);
  std::string page = RunCompanion({"stats", "--format=html"}).out;
  EXPECT_NE(
      std::string::npos,
      page.find("<details><summary>de<span class=\"detail\">2 same as English</span></summary>"
                "<h4>Same as English (not yet translated) (2)</h4>"
                "<ul class=\"keys\"><li>b</li><li>c</li></ul></details>"));
}

TEST_F(StatsTest, PageListsWhatIsLeftStaleKeysToo) {
  Write("locales/de.txt", "[a]\nA\n[b]\n\n[old]\nx\n[old]\ny\n");
  Write("locales/pt.txt", "[a]\n1\n[b]\n2\n[c]\n3\n[d]\n4\n[e]\n5\n[zz]\nz\n");
  Write("locales/sv.txt", "[a]\n1\n[b]\n2\n[c]\n3\n[d]\n4\n[e]\n5\n");
  RunResult r = RunCompanion({"stats", "--format=html"});
  ASSERT_EQ(0, r.status);
  const std::string& page = r.out;
  for (const char* part :
       {// The rows, by completeness; the figures in the order of the bar.
        "<tr><td class=\"name\" title=\"locales/pt.txt\">pt</td>",
        "<td class=\"done\">100.0%</td><td class=\"figure\" data-label=\"Translated\">5</td>"
        "<td class=\"figure\" data-label=\"Same as English\">0</td>"
        "<td class=\"figure\" data-label=\"Outdated\">0</td>"
        "<td class=\"figure\" data-label=\"No value\">0</td>"
        "<td class=\"figure\" data-label=\"Missing\">0</td>"
        "<td class=\"figure\" data-label=\"Stale\">1</td></tr>\n"
        "<tr><td class=\"name\" title=\"locales/sv.txt\">sv</td>",
        "<td class=\"done\">0.0%</td><td class=\"figure\" data-label=\"Translated\">0</td>"
        "<td class=\"figure\" data-label=\"Same as English\">1</td>"
        "<td class=\"figure\" data-label=\"Outdated\">0</td>"
        "<td class=\"figure\" data-label=\"No value\">1</td>"
        "<td class=\"figure\" data-label=\"Missing\">3</td>"
        "<td class=\"figure\" data-label=\"Stale\">1</td></tr>\n</tbody>",
        "<tfoot><tr><td class=\"name\">Total</td>",
        "<td class=\"done\">66.6%</td><td class=\"figure\" data-label=\"Translated\">10</td>"
        "<td class=\"figure\" data-label=\"Same as English\">1</td>"
        "<td class=\"figure\" data-label=\"Outdated\">0</td>"
        "<td class=\"figure\" data-label=\"No value\">1</td>"
        "<td class=\"figure\" data-label=\"Missing\">3</td>"
        "<td class=\"figure\" data-label=\"Stale\">2</td></tr>\n</tfoot>",
        // What is left, in the same order.
        "<h2>What is left</h2>\n"
        "<details><summary>pt<span class=\"detail\"><span class=\"complete\">complete</span>, "
        "1 stale</span></summary><h4>Stale (not in English) (1)</h4>"
        "<ul class=\"keys\"><li>zz</li></ul></details>\n"
        "<details><summary>sv<span class=\"detail\"><span class=\"complete\">complete</span>"
        "</span></summary></details>\n"
        "<details><summary>de<span class=\"detail\">3 missing, 1 without value, "
        "1 same as English, 1 stale</span></summary>"
        "<h4>Missing (3)</h4><ul class=\"keys\"><li>c</li><li>d</li><li>e</li></ul>"
        "<h4>Without value (1)</h4><ul class=\"keys\"><li>b</li></ul>"
        "<h4>Same as English (not yet translated) (1)</h4><ul class=\"keys\"><li>a</li></ul>"
        "<h4>Stale (not in English) (1)</h4><ul class=\"keys\"><li>old</li></ul></details>\n"})
    EXPECT_NE(std::string::npos, page.find(part)) << part;
}

TEST_F(StatsTest, EnglishWithoutKeysOrPastTheTestsCapacityIsAnError) {
  // Against no keys every translation would look complete, and keys past
  // what the test holds are dropped as English is read, so every figure
  // would leave them out: no figures at all, in any format, and one line
  // that says why.
  const char binary[] =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\xff\xfe\0\x10\n\x89PNG\r\n\x1a\n\0";
  const std::string no_keys =
      "locale_keys: locales/en.txt has no keys: nothing to count the translations against\n";
  std::string full;  // as many keys as the test holds
  for (int i = 0; i < 2048; i++) full += "[k" + std::to_string(i) + "]\nText\n";
  const struct {
    const char* name;
    std::string english;
    std::string err;
  } cases[] = {
      {"empty", "", no_keys},
      {"blank lines", "\n\r\n  \n", no_keys},
      {"text but no header", "Hello\n[]\n [a]\n", no_keys},
      {"binary", std::string(binary, sizeof binary - 1), no_keys},
      {"a key past the capacity", full + "[k2048]\nText\n",
       "locale_keys: locales/en.txt has more keys than the test holds (2048): the figures "
       "would leave the rest out; `locale_keys check` lists them\n"},
  };
  Write("locales/de.txt", "[k0]\nTexte\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("locales/en.txt", c.english);
    for (const char* format : {"text", "json", "html"}) {
      SCOPED_TRACE(format);
      EXPECT_RUN(RunCompanion({"stats", std::string("--format=") + format}), "", c.err, 1);
    }
  }
  // At the capacity itself the figures are whole.
  Write("locales/en.txt", full);
  EXPECT_EQ(0, RunCompanion({"stats"}).status);
}

TEST_F(StatsTest, NoTranslations) {
  Write("locales/en.txt", "[a]\nA\n");
  EXPECT_RUN(RunCompanion({"stats"}),
             "English: 1 key in locales/en.txt\n\nNo translation files in locales.\n", "", 0);
  EXPECT_RUN(RunCompanion({"stats", "--format=json"}),
             "{\n  \"english\": {\n    \"path\": \"locales/en.txt\",\n    \"keys\": 1\n  },\n"
             "  \"translations\": []\n}\n",
             "", 0);
  RunResult page = RunCompanion({"stats", "--format=html"});
  EXPECT_EQ(0, page.status);
  EXPECT_NE(
      std::string::npos,
      page.out.find("<p class=\"summary\">1 English key in locales/en.txt &middot; 0 translations"
                    "</p>\n<div class=\"card\">No translation files in locales.</div>\n</main>"));
}

TEST_F(StatsTest, EnglishThatCannotBeLoaded) {
  Write("locales/en.txt", "[a]\n[b]\nB\n");
  for (const char* format : {"text", "json", "html"}) {
    SCOPED_TRACE(format);
    EXPECT_RUN(RunCompanion({"stats", std::string("--format=") + format}), "",
               "FAIL locales/en.txt key [a] has no value\n", 1);
  }
  EXPECT_RUN(
      RunCompanion({"stats", "--format=pdf"}), "",
      "locale_keys: --format: pdf not in {text,json,html} (see 'locale_keys stats --help')\n", 2);
}

TEST_F(StatsTest, PageEscapesEverythingAndLoadsNothing) {
  Write("locales/en.txt",
        "[<script>alert(1)</script>]\nx\n[a&b \"q\" 'r']\ny\n[k\xff]\nz\n"
        "[c0\x1b c1\xc2\x85 del\x7f nbsp\xc2\xa0]\nw\n");
  Write("locales/x\xfe<i>.txt", "[a&b \"q\" 'r']\ny\n[<b>old]\nx\n");
  RunResult r = RunCompanion({"stats", "--format=html"});
  ASSERT_EQ(0, r.status);
  const std::string& page = r.out;
  EXPECT_EQ(std::string::npos, page.find("<script"));
  EXPECT_NE(std::string::npos, page.find("<li>&lt;script&gt;alert(1)&lt;/script&gt;</li>"));
  EXPECT_NE(std::string::npos, page.find("<li>k\xef\xbf\xbd</li>"));
  // Control characters HTML does not allow show as U+FFFD too; a no-break
  // space (the code point after the C1 controls) is kept.
  EXPECT_NE(std::string::npos, page.find("<li>c0\xef\xbf\xbd c1\xef\xbf\xbd del\xef\xbf\xbd "
                                         "nbsp\xc2\xa0</li>"));
  EXPECT_NE(std::string::npos, page.find(">x\xef\xbf\xbd&lt;i&gt;</td>"));
  EXPECT_NE(std::string::npos, page.find("<li>&lt;b&gt;old</li>"));
  // Translated with English's own text: listed as not yet translated.
  EXPECT_NE(std::string::npos, page.find("<li>a&amp;b &quot;q&quot; &#39;r&#39;</li>"));
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("})
    EXPECT_EQ(std::string::npos, page.find(outside)) << outside;
  // Valid UTF-8 throughout.
  EXPECT_NO_THROW(nlohmann::json(page).dump());
}

TEST(StatsExampleTest, ReadmeSampleIsARunOnTheShippedExample) {
  const std::string readme = ReadFile(LOCALE_KEYS_SOURCE_DIR "/README.md");
  const std::string command = "$ locale_keys stats -C examples/progress\n";
  size_t at = readme.find("```\n" + command);
  ASSERT_NE(std::string::npos, at) << "README.md has no stats sample";
  at += 4 + command.size();
  const std::string sample = readme.substr(at, readme.find("```", at) - at);
  EXPECT_RUN(RunCompanion(LOCALE_KEYS_SOURCE_DIR, {"stats", "-C", "examples/progress"}), sample, "",
             0);
}

}  // namespace
