// End-to-end: `locale_keys stats`, its figures and its three formats.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "project_tree.h"
#include "test_util.h"

namespace {

class StatsTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[d]\nD\n[e]\nE\n");
  }
};

TEST_F(StatsTest, FiguresAddUp) {
  // de: a translated, b the same as English, c without value, d and e
  // missing, and two stale keys: one file that is all at once.
  Write("locales/de.txt", "[a]\nAa\n[b]\nB\n[c]\n---\n[old]\nx\n[older]\ny\n");
  Write("locales/fr.txt", "[a]\nA1\n[b]\nB1\n[c]\nC1\n[d]\nD1\n[e]\nE1\n[a]\n\n");  // a: one entry empty
  Mkdir("locales/broken.txt");  // cannot be opened: every key missing
  Write("locales/index.txt", "not a translation\n");
  RunResult r = RunCompanion({"stats", "--format=json"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(R"({
  "english": {
    "path": "locales/en.txt",
    "keys": 5
  },
  "translations": [
    {
      "path": "locales/broken.txt",
      "language": "broken",
      "translated": 0,
      "missing": 5,
      "no_value": 0,
      "same_as_english": 0,
      "stale": 0,
      "percent": 0.0
    },
    {
      "path": "locales/de.txt",
      "language": "de",
      "translated": 2,
      "missing": 2,
      "no_value": 1,
      "same_as_english": 1,
      "stale": 2,
      "percent": 40.0
    },
    {
      "path": "locales/fr.txt",
      "language": "fr",
      "translated": 4,
      "missing": 0,
      "no_value": 1,
      "same_as_english": 0,
      "stale": 0,
      "percent": 80.0
    }
  ]
}
)",
            r.out);
  auto doc = nlohmann::json::parse(r.out);
  for (const auto& t : doc["translations"])
    EXPECT_EQ(5, t["translated"].get<int>() + t["missing"].get<int>() + t["no_value"].get<int>());

  // Missing means what the test reports missing.
  RunResult test = RunTool(root_);
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = test.err.find(text); at != std::string::npos; at = test.err.find(text, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(2, count("FAIL locales/de.txt missing ["));
  EXPECT_EQ(5, count("FAIL locales/broken.txt missing ["));
  EXPECT_EQ(0, count("FAIL locales/fr.txt missing ["));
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
             "language  translated  missing  no value  same  stale    done\n"
             "de                 2        2         1     1      1   40.0%  ########............\n"
             "pt_BR              5        0         0     0      0  100.0%  ####################\n"
             "----------------------------------------------------------------------------------\n"
             "total              7        2         1     1      1   70.0%  ##############......\n",
             "", 0);
}

TEST_F(StatsTest, EmptyEnglishAndNoTranslations) {
  Write("locales/en.txt", "");
  Write("locales/de.txt", "[x]\ny\n");
  RunResult r = RunCompanion({"stats", "--format=json"});
  EXPECT_EQ(0, r.status);
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(100.0, doc["translations"][0]["percent"].get<double>());
  EXPECT_EQ(1, doc["translations"][0]["stale"].get<int>());
  Write("locales/en.txt", "[a]\nA\n");
  remove(Path("locales/de.txt").c_str());
  EXPECT_RUN(RunCompanion({"stats", "--format=json"}),
             "{\n  \"english\": {\n    \"path\": \"locales/en.txt\",\n    \"keys\": 1\n  },\n"
             "  \"translations\": []\n}\n",
             "", 0);
}

TEST_F(StatsTest, EnglishThatCannotBeLoaded) {
  Write("locales/en.txt", "[a]\n[b]\nB\n");
  for (const char* format : {"text", "json", "html"}) {
    SCOPED_TRACE(format);
    EXPECT_RUN(RunCompanion({"stats", std::string("--format=") + format}), "",
               "FAIL locales/en.txt key [a] has no value\n", 1);
  }
  EXPECT_RUN(RunCompanion({"stats", "--format=pdf"}), "",
             "locale_keys: --format: pdf not in {text,json,html} (see 'locale_keys stats --help')\n", 2);
}

TEST_F(StatsTest, PageEscapesEverythingAndLoadsNothing) {
  Write("locales/en.txt", "[<script>alert(1)</script>]\nx\n[a&b \"q\" 'r']\ny\n[k\xff]\nz\n");
  Write("locales/x\xfe<i>.txt", "[a&b \"q\" 'r']\ny\n");
  RunResult r = RunCompanion({"stats", "--format=html"});
  ASSERT_EQ(0, r.status);
  const std::string& page = r.out;
  EXPECT_EQ(std::string::npos, page.find("<script"));
  EXPECT_NE(std::string::npos, page.find("<li>&lt;script&gt;alert(1)&lt;/script&gt;</li>"));
  EXPECT_NE(std::string::npos, page.find("<li>k\xef\xbf\xbd</li>"));
  EXPECT_NE(std::string::npos, page.find(">x\xef\xbf\xbd&lt;i&gt;</td>"));
  // Translated with English's own text: listed as not yet translated.
  EXPECT_NE(std::string::npos, page.find("<li>a&amp;b &quot;q&quot; &#39;r&#39;</li>"));
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("})
    EXPECT_EQ(std::string::npos, page.find(outside)) << outside;
  // Valid UTF-8 throughout.
  EXPECT_NO_THROW(nlohmann::json(page).dump());
}

}  // namespace
