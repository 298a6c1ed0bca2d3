// End-to-end: `locale_keys check` in its four formats (its usage errors are
// in cli_test.cpp).
// (Every run of the test elsewhere in the suite also compares `check` in
// text format with it.)
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "project_tree.h"
#include "test_util.h"

namespace {

class CheckTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // A key the tool always counts as used.
    Write("locales/en.txt", "[theme_sky]\nSky\n");
  }
};

// One rule's fixture and its finding in each format.
struct RuleCase {
  const char* rule;
  std::function<void(CheckTest*)> make;
  std::string gnu;   // the gnu line
  std::string json;  // the JSON line
};

const char kOpenFailed[] =
    "cannot open the locale file (missing, unreadable, or not a regular file)";

class RuleTest : public CheckTest {
 public:
  // Public twins of the fixture's helpers, for the table's lambdas.
  void W(const std::string& rel, const std::string& content) { Write(rel, content); }
  void Rm(const std::string& rel) { remove(Path(rel).c_str()); }
  void Chmod(const std::string& rel, mode_t mode) { chmod(Path(rel).c_str(), mode); }
  using CheckTest::Mkdir;
};

std::string TooManyKeys() {
  std::string de = "[theme_sky]\nHimmel\n";
  for (int i = 0; i < 2048; i++) de += "[k" + std::to_string(i) + "]\nv\n";
  return de;
}

const std::vector<RuleCase>& Rules() {
  static const std::vector<RuleCase> rules = {
      {"open-failed", [](CheckTest* t) { static_cast<RuleTest*>(t)->Rm("locales/en.txt"); },
       std::string("locales/en.txt: error: ") + kOpenFailed + " [open-failed]",
       std::string(R"({"rule":"open-failed","severity":"error","path":"locales/en.txt",)"
                   R"("line":null,"column":null,"key":null,"message":")") +
           kOpenFailed + "\"}"},
      {"open-failed",  // a file that exists, but is no regular file: line 1
       [](CheckTest* t) {
         static_cast<RuleTest*>(t)->Rm("locales/en.txt");
         static_cast<RuleTest*>(t)->Mkdir("locales/en.txt");
       },
       std::string("locales/en.txt:1: error: ") + kOpenFailed + " [open-failed]",
       std::string(R"({"rule":"open-failed","severity":"error","path":"locales/en.txt",)"
                   R"("line":null,"column":null,"key":null,"message":")") +
           kOpenFailed + "\"}"},
      {"no-value",
       [](CheckTest* t) { static_cast<RuleTest*>(t)->W("locales/en.txt", "[theme_sky]\nSky\n[a]\n---\n"); },
       "locales/en.txt:3: error: key [a] has no value [no-value]",
       R"({"rule":"no-value","severity":"error","path":"locales/en.txt","line":3,"column":null,)"
       R"("key":"a","message":"key [a] has no value"})"},
      {"too-many-keys",
       [](CheckTest* t) { static_cast<RuleTest*>(t)->W("locales/de.txt", TooManyKeys()); },
       "locales/de.txt:4097: error: too many locale keys: key [k2047] is dropped [too-many-keys]",
       R"({"rule":"too-many-keys","severity":"error","path":"locales/de.txt","line":4097,)"
       R"("column":null,"key":"k2047","message":"too many locale keys: key [k2047] is dropped"})"},
      {"missing-english-key",
       [](CheckTest* t) {
         static_cast<RuleTest*>(t)->W("src/ui/a.c", "\n\tx = GetLocaleText(\"nope\");\n");
       },
       "src/ui/a.c:2:21: error: locale call missing English key [nope] [missing-english-key]",
       R"({"rule":"missing-english-key","severity":"error","path":"src/ui/a.c","line":2,)"
       R"("column":21,"key":"nope","message":"locale call missing English key [nope]"})"},
      {"unused-key",
       [](CheckTest* t) {
         static_cast<RuleTest*>(t)->W("locales/en.txt", "[theme_sky]\nSky\n[old]\nOld\n");
       },
       "locales/en.txt:3: error: unused key [old] [unused-key]",
       R"({"rule":"unused-key","severity":"error","path":"locales/en.txt","line":3,"column":null,)"
       R"("key":"old","message":"unused key [old]"})"},
      {"missing-translation",
       [](CheckTest* t) { static_cast<RuleTest*>(t)->W("locales/fr.txt", "[other]\nx\n"); },
       "locales/fr.txt:1: error: translation lacks the English key [theme_sky] [missing-translation]",
       R"({"rule":"missing-translation","severity":"error","path":"locales/fr.txt","line":null,)"
       R"("column":null,"key":"theme_sky","message":"translation lacks the English key [theme_sky]"})"},
      {"locales-unreadable",
       [](CheckTest* t) { static_cast<RuleTest*>(t)->Chmod("locales", 0311); },
       "locales:1: error: cannot list the locales directory [locales-unreadable]",
       R"({"rule":"locales-unreadable","severity":"error","path":"locales","line":null,)"
       R"("column":null,"key":null,"message":"cannot list the locales directory"})"},
  };
  return rules;
}

TEST_F(RuleTest, EachRuleInEachFormat) {
  for (const RuleCase& c : Rules()) {
    SCOPED_TRACE(c.rule);
    TearDown();
    SetUp();
    c.make(this);
    // Runs as "nobody" when the suite runs as root, so that file modes count.
    RunResult text = ::RunCompanion(root_, {"check", "--format=text"}, 60, true);
    RunResult test = RunTool(root_, 60, true);
    EXPECT_RUN(text, test.out, test.err, test.status);
    EXPECT_RUN(::RunCompanion(root_, {"check", "--format=gnu"}, 60, true), c.gnu + "\n", "", 1);
    EXPECT_RUN(::RunCompanion(root_, {"check", "--format=json"}, 60, true), c.json + "\n", "", 1);

    RunResult sarif = ::RunCompanion(root_, {"check", "--format=sarif"}, 60, true);
    EXPECT_EQ("", sarif.err);
    EXPECT_EQ(1, sarif.status);
    auto log = nlohmann::json::parse(sarif.out);
    const auto& results = log["runs"][0]["results"];
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(c.rule, results[0]["ruleId"]);
    EXPECT_EQ("error", results[0]["level"]);
    const auto& rules = log["runs"][0]["tool"]["driver"]["rules"];
    EXPECT_EQ(c.rule, rules[results[0]["ruleIndex"].get<int>()]["id"]);
    auto json = nlohmann::json::parse(c.json);
    const auto& where = results[0]["locations"][0]["physicalLocation"];
    EXPECT_EQ(json["path"], where["artifactLocation"]["uri"]);
    EXPECT_EQ(json["line"].is_null() ? nlohmann::json(1) : json["line"], where["region"]["startLine"]);
    EXPECT_EQ(json["column"].is_null() ? nlohmann::json() : json["column"],
              where["region"].value("startColumn", nlohmann::json()));
  }
}

TEST_F(CheckTest, PassingProjectInEveryFormat) {
  EXPECT_RUN(RunCompanion({"check"}), kPassed, "", 0);
  EXPECT_RUN(RunCompanion({"check", "--format=gnu"}), "", "", 0);
  EXPECT_RUN(RunCompanion({"check", "--format=json"}), "", "", 0);
  RunResult sarif = RunCompanion({"check", "--format", "sarif"});
  EXPECT_EQ(0, sarif.status);
  auto log = nlohmann::json::parse(sarif.out);
  EXPECT_EQ("2.1.0", log["version"]);
  EXPECT_TRUE(log["runs"][0]["results"].empty());
  EXPECT_EQ(7u, log["runs"][0]["tool"]["driver"]["rules"].size());
}

TEST_F(CheckTest, ProjectRootFromOption) {
  Write("src/a.c", "GetLocaleText(\"nope\");\n");
  // From elsewhere, with -C; paths stay relative to the project root.
  RunResult r = ::RunCompanion(base_, {"check", "-C", "project", "--format=gnu"});
  EXPECT_RUN(r,
             "src/a.c:1:16: error: locale call missing English key [nope] [missing-english-key]\n",
             "", 1);
  EXPECT_RUN(::RunCompanion(base_, {"check", "-C", root_}), "",
             Missing("src/a.c", "nope") + Verdict(1), 1);
}

TEST_F(CheckTest, BytesThatAreNotUtf8) {
  // The gnu lines keep the bytes as the test prints them; JSON and SARIF
  // are valid UTF-8, with U+FFFD for each byte that is not.
  Write("src/caf\xe9 1.c", "GetLocaleText(\"k\xff\xc3\xa9\");\n");
  EXPECT_RUN(RunCompanion({"check", "--format=gnu"}),
             "src/caf\xe9 1.c:1:16: error: locale call missing English key [k\xff\xc3\xa9] "
             "[missing-english-key]\n",
             "", 1);
  EXPECT_RUN(RunCompanion({"check", "--format=json"}),
             R"({"rule":"missing-english-key","severity":"error","path":"src/caf)"
             "\xef\xbf\xbd"
             R"( 1.c","line":1,"column":16,"key":"k)"
             "\xef\xbf\xbd\xc3\xa9"
             R"(","message":"locale call missing English key [k)"
             "\xef\xbf\xbd\xc3\xa9"
             R"(]"})"
             "\n",
             "", 1);
  auto log = nlohmann::json::parse(RunCompanion({"check", "--format=sarif"}).out);
  const auto& result = log["runs"][0]["results"][0];
  EXPECT_EQ("src/caf%E9%201.c", result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]);
  EXPECT_EQ("locale call missing English key [k\xef\xbf\xbd\xc3\xa9].", result["message"]["text"]);
}

TEST_F(CheckTest, JsonLinesHoldNoUnicodeLineBreaks) {
  // U+0085, U+2028 and U+2029 split a line for Python's splitlines and
  // others: escaped in JSON, each finding stays one line for every reader.
  Write("src/a\xe2\x80\xa9.c", "GetLocaleText(\"k\xc2\x85\xe2\x80\xa8\");\n");
  EXPECT_RUN(RunCompanion({"check", "--format=json"}),
             R"({"rule":"missing-english-key","severity":"error","path":"src/a\u2029.c",)"
             R"("line":1,"column":16,"key":"k\u0085\u2028",)"
             R"("message":"locale call missing English key [k\u0085\u2028]"})"
             "\n",
             "", 1);
}

TEST_F(CheckTest, GnuLinesHoldNoLineBreakOfAPath) {
  // A file named with a newline would make two lines of one finding, and a
  // crafted name an entry of its own in an editor's error list.
  Write("src/a\nlocales/en.txt:1:1: error: x\rb.c", "GetLocaleText(\"nl\");\n");
  EXPECT_RUN(RunCompanion({"check", "--format=gnu"}),
             "src/a\\nlocales/en.txt:1:1: error: x\\rb.c:1:16: error: locale call missing English key "
             "[nl] [missing-english-key]\n",
             "", 1);
}

TEST_F(CheckTest, SarifColumnsCountUtf16CodeUnits) {
  // Before the key: "é" (2 bytes, 1 unit), an emoji (4 bytes, 2 units), a
  // byte that is not UTF-8 (1 unit); gnu and JSON keep the byte column.
  Write("src/a.c", "/* \xc3\xa9\xf0\x9f\x98\x80\xff */ GetLocaleText(\"nope\");\n" +
                       std::string(2100, 'x') + "\xc3\xa9GetLocaleText(\"far\")\n");
  RunResult gnu = RunCompanion({"check", "--format=gnu"});
  // The test counts the long line as lines 2 and 3 and puts "far" at 3:71;
  // in the file it is line 2, after 2100 + 2 + 15 bytes.
  EXPECT_EQ("src/a.c:1:30: error: locale call missing English key [nope] [missing-english-key]\n"
            "src/a.c:2:2118: error: locale call missing English key [far] [missing-english-key]\n",
            gnu.out);
  auto log = nlohmann::json::parse(RunCompanion({"check", "--format=sarif"}).out);
  EXPECT_EQ("utf16CodeUnits", log["runs"][0]["columnKind"]);
  const auto& results = log["runs"][0]["results"];
  EXPECT_EQ(27, results[0]["locations"][0]["physicalLocation"]["region"]["startColumn"]);
  EXPECT_EQ(2117, results[1]["locations"][0]["physicalLocation"]["region"]["startColumn"]);
}

// `n` copies of `s`.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

TEST_F(CheckTest, LongLinesAreTheFilesLines) {
  // Each finding follows lines longer than the test's pieces (2047 bytes in
  // a source file, 511 in a locale file), with characters cut by the piece
  // ends: the test counts every piece as a line, an editor does not.
  const std::string emoji = "\xf0\x9f\x98\x80", e_acute = "\xc3\xa9";
  Write("src/a.c", Repeat(emoji, 600) + " GetLocaleText(\"far\");\n");
  Write("locales/en.txt", std::string(1200, 'x') + "\n[theme_sky]\nSky\n[old]\nOld\n");
  std::string de = "[theme_sky]\n" + Repeat(e_acute, 600) + "\n[old]\n---\n";
  for (int i = 0; i < 2047; i++) de += "[k" + std::to_string(i) + "]\nv\n";
  Write("locales/de.txt", de);

  // text: the test's own numbers (src/a.c:2, where the second piece is).
  RunResult test = RunTool(root_);
  EXPECT_NE(std::string::npos, test.err.find("FAIL src/a.c:2 locale call")) << test.err;
  EXPECT_RUN(RunCompanion({"check"}), test.out, test.err, test.status);

  // The key starts after 600 emoji (2400 bytes, 1200 UTF-16 units) and
  // ' GetLocaleText("' (16 bytes); [old] is line 4 of English (the test:
  // 6) and line 3 of de.txt (the test: 5); k2046 heads line 4097 (the
  // test: 4099).
  EXPECT_RUN(RunCompanion({"check", "--format=gnu"}),
             "src/a.c:1:2417: error: locale call missing English key [far] [missing-english-key]\n"
             "locales/en.txt:4: error: unused key [old] [unused-key]\n"
             "locales/de.txt:3: error: key [old] has no value [no-value]\n"
             "locales/de.txt:4097: error: too many locale keys: key [k2046] is dropped "
             "[too-many-keys]\n",
             "", 1);
  RunResult json = RunCompanion({"check", "--format=json"});
  std::vector<std::string> json_places;
  for (size_t at = 0, end; (end = json.out.find('\n', at)) != std::string::npos; at = end + 1) {
    auto j = nlohmann::json::parse(json.out.substr(at, end - at));
    json_places.push_back(j["line"].dump() + ":" + j["column"].dump());
  }
  EXPECT_EQ((std::vector<std::string>{"1:2417", "4:null", "3:null", "4097:null"}), json_places);
  auto log = nlohmann::json::parse(RunCompanion({"check", "--format=sarif"}).out);
  std::vector<std::string> sarif_places;
  for (const auto& result : log["runs"][0]["results"]) {
    const auto& region = result["locations"][0]["physicalLocation"]["region"];
    sarif_places.push_back(region["startLine"].dump() + ":" +
                           region.value("startColumn", nlohmann::json()).dump());
  }
  EXPECT_EQ((std::vector<std::string>{"1:1217", "4:null", "3:null", "4097:null"}), sarif_places);
}

// The SARIF multitool, where the suite was configured with it.
std::string Multitool() { return LOCALE_KEYS_SARIF_MULTITOOL; }

TEST_F(CheckTest, SarifPassesTheMultitoolValidation) {
  if (Multitool().empty()) GTEST_SKIP() << "SARIF multitool not installed (see .ci/run)";
  // One finding of each rule the project can show at once, an odd path,
  // and a key that is not UTF-8.
  Write("locales/en.txt", "[theme_sky]\nSky\n[old]\nOld\n");
  Write("locales/de.txt", "[old]\n---\n" + TooManyKeys());
  Write("src/odd name #1%.c", "GetLocaleText(\"k\xff\");\nFormatLocaleText(b, \"f\");\n");
  Write("locales/fr.txt", "[other]\nx\n");
  Mkdir("locales/broken.txt");
  RunResult sarif = RunCompanion({"check", "--format=sarif"});
  ASSERT_EQ(1, sarif.status);
  std::set<std::string> rules;
  const auto results = nlohmann::json::parse(sarif.out)["runs"][0]["results"];
  for (const auto& result : results) rules.insert(result["ruleId"].get<std::string>());
  EXPECT_EQ(6u, rules.size());  // all but locales-unreadable, which stops the run
  std::string log = base_ + "/check.sarif", report = base_ + "/validation.sarif";
  WriteFile(log, sarif.out);
  std::string command = "'" + Multitool() + "' validate --rule-kind 'Sarif;Gh' -o '" + report +
                        "' '" + log + "' >/dev/null 2>&1";
  ASSERT_EQ(0, system(command.c_str()));
  auto validation = nlohmann::json::parse(ReadFile(report));
  for (const auto& result : validation["runs"][0]["results"]) {
    // A result without a level is a warning.
    EXPECT_NE("error", result.value("level", "warning")) << result.dump();
  }
}

}  // namespace
