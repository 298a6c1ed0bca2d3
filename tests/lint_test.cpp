// End-to-end: `locale_keys lint`, one small project per rule.
#include <stdio.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "git_repo.h"
#include "project_tree.h"
#include "test_util.h"

namespace {

const char kLintEnglish[] = "[minutes]\n%d minutes of %s\n[natural]\n100% natural\n[theme_sky]\nSky\n";

// A project with an English file, one source file and an empty git repository. Each test adds its
// own translation, and may replace the English file or add sources, before it calls Lint.
class LintTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // lint reads the git history; in a repository without commits nothing
    // is outdated, and no note about the history is printed.
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    // The object is needed just for its constructor, which runs git init in the project root; the
    // repository stays on disk when the object goes out of scope.
    GitRepo repo(root_);
    // One key of each kind: a format key, a plain text, and one the
    // application chooses at run time.
    Write("locales/en.txt", kLintEnglish);
    Write("src/a.c",
          "FormatLocaleText(b, n, \"minutes\", m, s);\nputs(GetLocaleText(\"natural\"));\n");
  }
  // Runs lint in the project root with the further options after the command name. The files are
  // read anew on each call, so a test can rewrite them between two calls.
  RunResult Lint(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"lint"};
    args.insert(args.end(), more.begin(), more.end());
    return RunCompanion(args);
  }
};

TEST_F(LintTest, CleanProject) {
  Write("locales/de.txt", "[minutes]\n%d Minuten von %s\n[natural]\n100% natürlich\n[theme_sky]\nHimmel\n");
  EXPECT_RUN(Lint(), "", "", 0);
  EXPECT_RUN(Lint({"--format=text"}), kPassed, "", 0);
  // With no warnings to count, --strict passes as well.
  EXPECT_RUN(Lint({"--strict"}), "", "", 0);
}

// One rule's project and its gnu lines.
struct RuleRow {
  // A label for the failure trace; it is not compared with the output, so it may say more than the
  // rule's name.
  const char* rule;
  const char* translation;  // locales/de.txt
  const char* english;      // locales/en.txt, or "" for the fixture's
  // The whole of standard output, in order, and empty where nothing is to be found. An extra
  // finding fails the row just as a lacking one does.
  std::string gnu;
  // 1 as soon as one finding is an error, 0 when there are warnings alone or nothing.
  int status;
};

// Columns count bytes from 1. In "%d Minuten von %s, 50% frei" the last percent sign is byte 22,
// and with the space and the f it reads as a third conversion. When the translation has too few
// conversions there is none to point at, so the finding gets the line of the first value and no
// column. Where several arguments of an entry differ, the first is reported. A repeated English
// key is measured by its first entry that is a valid format.
TEST_F(LintTest, EachRule) {
  // A format finding is placed at the conversion at fault: line and byte
  // column of its value line.
  const std::vector<RuleRow> rows = {
      {"format-mismatch", "[minutes]\n%s Minuten\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:2:1: error: key [minutes]: argument 1: English has %d (int), the "
       "translation has %s (char *) [format-mismatch]\n",
       1},
      {"format-mismatch, fewer: the first value line",
       "[minutes]\n%d Minuten\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:2: error: key [minutes]: argument 2: English has %s (char *), the "
       "translation has none [format-mismatch]\n",
       1},
      {"format-mismatch, in the second value line",
       "[minutes]\n%d Minuten\nvon %d\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:3:5: error: key [minutes]: argument 2: English has %s (char *), the "
       "translation has %d (int) [format-mismatch]\n",
       1},
      {"format-mismatch, the % f trap",
       "[minutes]\n%d Minuten von %s, 50% frei\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:2:22: error: key [minutes]: argument 3: English has none, the translation "
       "has % f (double) [format-mismatch]\n",
       1},
      {"reordered numbered", "[minutes]\nvon %2$s: %1$d Minuten\n[natural]\nx\n[theme_sky]\ny\n",
       "", "", 0},
      {"format-invalid in English", "[minutes]\nx\n[natural]\nx\n[theme_sky]\ny\n",
       "[minutes]\nProgress 100%\n[natural]\n100% natural\n[theme_sky]\nSky\n",
       "locales/en.txt:2:13: error: key [minutes] is no valid format: a lone % at the end "
       "[format-invalid]\n",
       1},
      {"format-invalid, mixed", "[minutes]\n%1$d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n",
       "",
       "locales/de.txt:2:18: error: key [minutes] is no valid format: numbered and unnumbered "
       "conversions are mixed (at \"%s\") [format-invalid]\n",
       1},
      {"format-invalid, no one conversion at fault: the first value line",
       "[minutes]\n%2$s\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:2: error: key [minutes] is no valid format: argument 1 is not used, though "
       "argument 2 is [format-invalid]\n",
       1},
      {"format-unsafe", "[minutes]\n%d Minuten von %s%n\n[natural]\nx\n[theme_sky]\ny\n", "",
       "locales/de.txt:2:18: error: key [minutes] has %n, which writes to memory [format-unsafe]\n"
       "locales/de.txt:2:18: error: key [minutes]: argument 3: English has none, the translation "
       "has %n (int *) [format-mismatch]\n",
       1},
      {"format-unsafe, two: the first", "[minutes]\n%d Minuten von %s%hn%n\n[natural]\nx\n[theme_sky]\ny\n",
       "",
       "locales/de.txt:2:18: error: key [minutes] has %hn, which writes to memory [format-unsafe]\n"
       "locales/de.txt:2:18: error: key [minutes]: argument 3: English has none, the translation "
       "has %hn (short *) [format-mismatch]\n",
       1},
      {"stale-key", "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n[minute]\nalt\n",
       "",
       "locales/de.txt:7: warning: key [minute] is not in English; did you mean [minutes]? "
       "[stale-key]\n",
       0},
      {"duplicate-key",
       "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n[minutes]\n%s %d\n", "",
       "locales/de.txt:7: warning: key [minutes] repeats the entry at line 1 [duplicate-key]\n"
       "locales/de.txt:8:1: error: key [minutes]: argument 1: English has %d (int), the "
       "translation has %s (char *) [format-mismatch]\n",
       1},
      {"duplicate-key in English", "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n",
       "[minutes]\n%d minutes of %s\n[natural]\n100% natural\n[theme_sky]\nSky\n[natural]\nall\n",
       "locales/en.txt:7: warning: key [natural] repeats the entry at line 3 [duplicate-key]\n", 0},
      {"a repeated English key: the first entry is the reference",
       "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n",
       "[minutes]\n%d minutes of %s\n[natural]\n100% natural\n[theme_sky]\nSky\n[minutes]\n%s %d\n",
       "locales/en.txt:7: warning: key [minutes] repeats the entry at line 1 [duplicate-key]\n", 0},
      {"a repeated English key: the first valid entry is the reference",
       "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n",
       "[minutes]\n100%\n[natural]\n100% natural\n[theme_sky]\nSky\n[minutes]\n%d minutes of %s\n"
       "[minutes]\n%s %d\n",
       "locales/en.txt:2:4: error: key [minutes] is no valid format: a lone % at the end "
       "[format-invalid]\n"
       "locales/en.txt:7: warning: key [minutes] repeats the entry at line 1 [duplicate-key]\n"
       "locales/en.txt:9: warning: key [minutes] repeats the entry at line 1 [duplicate-key]\n",
       1},
  };
  for (const RuleRow& row : rows) {
    SCOPED_TRACE(row.rule);
    Write("locales/de.txt", row.translation);
    // The rows share one project, so the English file is written each time; otherwise a row with
    // its own English would change the rows after it.
    Write("locales/en.txt", row.english[0] ? row.english : kLintEnglish);
    EXPECT_RUN(Lint(), row.gnu, "", row.status);
  }
}

TEST_F(LintTest, EnglishWithoutKeys) {
  // An empty English file, or a binary one: the test passes such a project
  // when no call passes a key; lint says what is wrong, in every format.
  Write("src/a.c", "int main(void) { return 0; }\n");
  // The length is given because the bytes include NULs: without it the string would end at the
  // first one, after 8 bytes. 24 is the literal's 23 bytes and its closing NUL.
  const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\xff\xd8]", 24);
  for (const std::string& english : {std::string(), binary}) {
    SCOPED_TRACE(english.size());
    Write("locales/en.txt", english);
    EXPECT_RUN(RunCompanion({"check"}), kPassed, "", 0);  // the test's checks only
    EXPECT_RUN(Lint(), "locales/en.txt:1: error: the English file has no keys [english-empty]\n",
               "", 1);
    EXPECT_RUN(Lint({"--format=text"}), "", "FAIL locales/en.txt has no keys\n" + Verdict(1), 1);
    EXPECT_RUN(Lint({"--format=json"}),
               R"({"rule":"english-empty","severity":"error","path":"locales/en.txt","line":null,)"
               R"("column":null,"key":null,"message":"the English file has no keys"})"
               "\n",
               "", 1);
    RunResult sarif = Lint({"--format=sarif"});
    EXPECT_EQ(1, sarif.status);
    const auto run = nlohmann::json::parse(sarif.out)["runs"][0];
    // Checked before the first result is taken, as indexing an empty constant array is undefined.
    ASSERT_EQ(1u, run["results"].size());
    const auto& result = run["results"][0];
    EXPECT_EQ("english-empty", result["ruleId"]);
    EXPECT_EQ("error", result["level"]);
    EXPECT_EQ("the English file has no keys.", result["message"]["text"]);
    EXPECT_EQ(1, result["locations"][0]["physicalLocation"]["region"]["startLine"]);
    // ruleIndex is a position in the driver's list of rules, so the entry found there must carry
    // the same id as the result.
    const auto& rule = run["tool"]["driver"]["rules"][result["ruleIndex"].get<int>()];
    EXPECT_EQ("english-empty", rule["id"]);
    EXPECT_NE(std::string::npos, rule["help"]["text"].get<std::string>().find("[key] header"));
  }
  // A call then names a key English lacks; the test reports that as ever.
  Write("src/a.c", "GetLocaleText(\"title\");\n");
  // The column is that of the key: GetLocaleText(" takes 15 bytes, so title starts at byte 16. The
  // empty English file is still reported, after the call's error.
  EXPECT_RUN(Lint(),
             "src/a.c:1:16: error: locale call missing English key [title] [missing-english-key]\n"
             "locales/en.txt:1: error: the English file has no keys [english-empty]\n",
             "", 1);
}

TEST_F(LintTest, LongLinesAreTheFilesLines) {
  // The value line is longer than the test's 511-byte pieces; its "é"s
  // (2 bytes, 1 UTF-16 unit) are cut by the piece ends. The text format
  // keeps the test's numbers: piece 3 of the value, line 4.
  std::string e_acute;
  for (int i = 0; i < 700; i++) e_acute += "\xc3\xa9";
  Write("locales/de.txt", "[minutes]\n" + e_acute +
                              " %s Minuten von %d\n[natural]\nx\n[theme_sky]\ny\n");
  const std::string message =
      "key [minutes]: argument 1: English has %d (int), the translation has %s (char *)";
  EXPECT_RUN(Lint(), "locales/de.txt:2:1402: error: " + message + " [format-mismatch]\n", "", 1);
  EXPECT_RUN(Lint({"--format=text"}), "", "FAIL locales/de.txt:4 " + message + "\n" + Verdict(1),
             1);
  auto json = nlohmann::json::parse(Lint({"--format=json"}).out);
  EXPECT_EQ(2, json["line"]);
  EXPECT_EQ(1402, json["column"]);
  auto sarif = nlohmann::json::parse(Lint({"--format=sarif"}).out);
  const auto& region = sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"];
  EXPECT_EQ(2, region["startLine"]);
  // SARIF columns are in UTF-16 units here: 700 letters and a space put %s at 702, where the byte
  // column is 1,402.
  EXPECT_EQ(702, region["startColumn"]);

  // A 5 MB one-line translation: still line 2, at its real column.
  Write("locales/de.txt", "[minutes]\n" + std::string(5 << 20, 'x') +
                              " %s %d\n[natural]\nx\n[theme_sky]\ny\n");
  // 5 << 20 is 5,242,880 letters; the space follows, and %s starts at byte 5,242,882.
  EXPECT_RUN(Lint(),
             "locales/de.txt:2:" + std::to_string((5 << 20) + 2) + ": error: " + message +
                 " [format-mismatch]\n",
             "", 1);
}

TEST_F(LintTest, TextsThatAreNoFormatsAreNotChecked) {
  // "natural" is only ever passed to GetLocaleText, "theme_sky" only chosen
  // at run time: "100% n..." would be %n as a format.
  Write("locales/de.txt", "[minutes]\n%d Minuten von %s\n[natural]\n100% natürlich %s\n"
                          "[theme_sky]\n50% n\n");
  // Read as formats, the German texts would give findings: natural has a %s that English lacks,
  // and "50% n" holds a conversion that writes to memory. No output shows that neither was
  // checked.
  EXPECT_RUN(Lint(), "", "", 0);
}

TEST_F(LintTest, SuggestionsForKeysThatAreNotEnglish) {
  Write("locales/de.txt", "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n");
  Write("src/b.c", "GetLocaleText(\"minuets\");\nGetLocaleText(\"zzz\");\n");
  // minuets is minutes with two letters swapped, close enough for a suggestion; zzz is near no
  // English key, so its line ends without one.
  EXPECT_RUN(Lint(),
             "src/b.c:1:16: error: locale call missing English key [minuets]; did you mean "
             "[minutes]? [missing-english-key]\n"
             "src/b.c:2:16: error: locale call missing English key [zzz] [missing-english-key]\n",
             "", 1);
  RunResult json = Lint({"--format=json"});
  // Compared as text, not as parsed JSON, so the order of the members is fixed too. The suggestion
  // member is left out, not null, when there is none.
  EXPECT_EQ(
      R"({"rule":"missing-english-key","severity":"error","path":"src/b.c","line":1,"column":16,)"
      R"("key":"minuets","message":"locale call missing English key [minuets]; did you mean )"
      R"([minutes]?","suggestion":"minutes"})"
      "\n"
      R"({"rule":"missing-english-key","severity":"error","path":"src/b.c","line":2,"column":16,)"
      R"("key":"zzz","message":"locale call missing English key [zzz]"})"
      "\n",
      json.out);
  // Text keeps the test's own lines.
  EXPECT_RUN(Lint({"--format=text"}), "",
             Missing("src/b.c", "minuets") + Missing("src/b.c", "zzz", 2) + Verdict(2), 1);
}

// Keys past the test's 2048 are dropped from English, so each call that
// passes one is missing; the key is still in English's file, so no key is
// suggested, and finding that out is no search through 100,000 keys per call.
TEST_F(LintTest, KeysPastTheLimitAreNoSearchEach) {
  const int kKeys = 100000;
  std::string english, source, dropped, missing;
  char key[32], line[160];
  // One pass builds the English file, the source file and both lists of expected lines, so that
  // they agree on each key's number.
  for (int i = 0; i < kKeys; i++) {
    snprintf(key, sizeof key, "key_%06d", i);
    english += std::string("[") + key + "]\nText\n";
    source += std::string("GetLocaleText(\"") + key + "\");\n";
    if (i < 2048) continue;
    snprintf(line, sizeof line,
             "locales/en.txt:%d: error: too many locale keys: key [%s] is dropped [too-many-keys]\n",
             2 * i + 1, key);
    dropped += line;
    snprintf(line, sizeof line,
             "src/a.c:%d:16: error: locale call missing English key [%s] [missing-english-key]\n",
             i + 1, key);
    missing += line;
  }
  Write("locales/en.txt", english);
  Write("src/a.c", source);
  // All lines about dropped keys come before those about calls, so the two lists are collected
  // apart and joined here.
  EXPECT_RUN(Lint(), dropped + missing, "", 1);
}

TEST_F(LintTest, WarningsFailOnlyWhenStrict) {
  Write("locales/de.txt", "[minutes]\n%d Minuten von %s\n[natural]\nx\n[theme_sky]\ny\n[old]\nz\n");
  const std::string warning = "locales/de.txt:7: warning: key [old] is not in English [stale-key]\n";
  EXPECT_RUN(Lint(), warning, "", 0);
  EXPECT_RUN(Lint({"--strict"}), warning, "", 1);
  EXPECT_RUN(Lint({"--format=text"}), kPassed, "WARN locales/de.txt:7 key [old] is not in English\n", 0);
  // Under --strict the warning keeps its WARN label but counts in the verdict, which takes the
  // place of the passed line on standard output.
  EXPECT_RUN(Lint({"--format=text", "--strict"}), "",
             "WARN locales/de.txt:7 key [old] is not in English\n" + Verdict(1), 1);
}

TEST_F(LintTest, EarlyStopReportsOnlyTheTestsFindings) {
  Write("locales/en.txt", "[minutes]\n---\n");
  Write("locales/de.txt", "[minutes]\n%s\n[stale]\nx\n");
  // The German file has a wrong conversion and a stale key, yet neither is reported: an English
  // entry without a value ends the run before the translations are looked at by lint's own rules.
  EXPECT_RUN(Lint(), "locales/en.txt:1: error: key [minutes] has no value [no-value]\n", "", 1);
  // The text format prints no verdict line after such a stop.
  EXPECT_RUN(Lint({"--format=text"}), "", "FAIL locales/en.txt key [minutes] has no value\n", 1);
}

TEST_F(LintTest, SarifWithLintRulesPassesValidation) {
  const std::string tool = LOCALE_KEYS_SARIF_MULTITOOL;
  Write("locales/de.txt", "[minutes]\n%s %n\n[natural]\nx\n[theme_sky]\ny\n[minute]\nz\n[minute]\nz\n");
  RunResult sarif = Lint({"--format=sarif"});
  ASSERT_EQ(1, sarif.status);
  auto log = nlohmann::json::parse(sarif.out);
  const auto& run = log["runs"][0];
  // The log lists all the rules, not just the four with results here, so this number changes when
  // a rule is added or removed.
  EXPECT_EQ(14u, run["tool"]["driver"]["rules"].size());
  std::vector<std::string> results;
  for (const auto& r : run["results"])
    results.push_back(r["ruleId"].get<std::string>() + " " + r["level"].get<std::string>() + " " +
                      r["message"]["text"].get<std::string>());
  // A message gets a full stop, unless it ends in one or in a question mark.
  const std::vector<std::string> expected = {
      "format-unsafe error key [minutes] has %n, which writes to memory.",
      "format-mismatch error key [minutes]: argument 1: English has %d (int), the translation "
      "has %s (char *).",
      "stale-key warning key [minute] is not in English; did you mean [minutes]?",
      "duplicate-key warning key [minute] repeats the entry at line 7.",
      "stale-key warning key [minute] is not in English; did you mean [minutes]?"};
  // The order counts: entries as they stand in the file, and within one entry format-unsafe before
  // format-mismatch, and duplicate-key before stale-key.
  EXPECT_EQ(expected, results);
  // The comparison above needs no validator, so it has been made even where the rest is skipped.
  if (tool.empty()) GTEST_SKIP() << "SARIF multitool not installed (see .ci/run)";
  std::string log_path = base_ + "/lint.sarif", report = base_ + "/validation.sarif";
  WriteFile(log_path, sarif.out);
  // The validator reads files, so the log is saved first. Both its output streams are dropped; the
  // report file is what the loop below reads.
  ASSERT_EQ(0, system(("'" + tool + "' validate --rule-kind 'Sarif;Gh' -o '" + report + "' '" +
                       log_path + "' >/dev/null 2>&1")
                          .c_str()));
  const auto validation = nlohmann::json::parse(ReadFile(report));
  // A result without a level counts as a warning, which is SARIF's default, and just errors fail
  // the test.
  for (const auto& result : validation["runs"][0]["results"])
    EXPECT_NE("error", result.value("level", "warning")) << result.dump();
}

}  // namespace
