// End-to-end: outdated translations in lint and stats, on real git
// repositories, and the README's sample of them.
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "git_repo.h"
#include "project_tree.h"
#include "test_util.h"

namespace {

const char kHistoryEnglish[] = "[greeting]\nHello\n[farewell]\nGoodbye\n[items]\n%d items\n";
const char kGerman[] = "[greeting]\nHallo\n[farewell]\nTschüss\n[items]\n%d Dinge\n";
// Every key is used, and items is passed as a format whose %d the German text has too. That leaves
// outdated translations as the one thing lint can report on this project.
const char kSource[] = "puts(GetLocaleText(\"greeting\"));\nputs(GetLocaleText(\"farewell\"));\n"
                       "FormatLocaleText(b, n, \"items\", count);\n";
const char kNoHistory[] = "locale_keys: outdated-translation is off: not in a git work tree\n";

// A project in a git repository: English, German and a source file
// committed on 2024-01-01, then English's greeting changed on 2024-01-02.
class HistoryProject : public ProjectTree {
 protected:
  // A skip raised here also keeps the test body from running, so the tests may use repo_ without
  // checking it. The German file has to be committed before English changes: the order of the two
  // commits is what makes its greeting outdated.
  void SetUp() override {
    ProjectTree::SetUp();
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    repo_ = std::make_unique<GitRepo>(root_);
    Write("locales/en.txt", kHistoryEnglish);
    Write("locales/de.txt", kGerman);
    Write("src/a.c", kSource);
    repo_->Commit("Start");
    Write("locales/en.txt", "[greeting]\nHello \"friend\"\n[farewell]\nGoodbye\n[items]\n%d items\n");
    change_ = repo_->Commit("Greet a friend");
  }
  // The message lint gives for the fixture's one outdated key. It shows the first 7 characters of
  // the commit id, and quotes inside the English text are escaped with a backslash. It needs
  // change_, so it works after SetUp has made the second commit.
  std::string Greeting() const {
    return "key [greeting] is outdated: English changed in " + change_.substr(0, 7) +
           " (2024-01-02) from \"Hello\" to \"Hello \\\"friend\\\"\"";
  }
  std::unique_ptr<GitRepo> repo_;
  std::string change_;
};

TEST_F(HistoryProject, LintInEveryFormat) {
  EXPECT_RUN(RunCompanion({"lint"}), "locales/de.txt:1: warning: " + Greeting() + " [outdated-translation]\n",
             "", 0);
  // --strict leaves the output as it is and turns the exit status from 0 to 1.
  EXPECT_RUN(RunCompanion({"lint", "--strict"}),
             "locales/de.txt:1: warning: " + Greeting() + " [outdated-translation]\n", "", 1);
  // In the text format the verdict goes to standard output and the warning to standard error,
  // while the default format above prints the finding on standard output.
  EXPECT_RUN(RunCompanion({"lint", "--format=text"}), kPassed, "WARN locales/de.txt:1 " + Greeting() + "\n", 0);
  // The column is null because the finding is about the whole entry, not a place in its value.
  // english_commit holds the full id, unlike the shortened one in the message.
  nlohmann::json expected = {{"rule", "outdated-translation"},
                             {"severity", "warning"},
                             {"path", "locales/de.txt"},
                             {"line", 1},
                             {"column", nullptr},
                             {"key", "greeting"},
                             {"message", Greeting()},
                             {"english_commit", change_},
                             {"english_date", "2024-01-02T12:00:00+00:00"},
                             {"english_old_text", "Hello"}};
  RunResult json = RunCompanion({"lint", "--format=json"});
  EXPECT_EQ(0, json.status);
  EXPECT_EQ("", json.err);
  // Parsing the whole output as one document also proves that there is a single finding: a second
  // line of JSON would make the parser throw.
  EXPECT_EQ(expected, nlohmann::json::parse(json.out));

  RunResult sarif = RunCompanion({"lint", "--format=sarif"});
  EXPECT_EQ(0, sarif.status);
  EXPECT_EQ("", sarif.err);
  const auto result = nlohmann::json::parse(sarif.out)["runs"][0]["results"][0];
  EXPECT_EQ("outdated-translation", result["ruleId"]);
  EXPECT_EQ("warning", result["level"]);
  EXPECT_EQ((nlohmann::json{{"english_commit", change_},
                            {"english_date", "2024-01-02T12:00:00+00:00"},
                            {"english_old_text", "Hello"}}),
            result["properties"]);
  const std::string tool = LOCALE_KEYS_SARIF_MULTITOOL;
  // The checks above have run by now, so a machine without the validator loses just the rest of
  // this test, and a failure above still counts.
  if (tool.empty()) GTEST_SKIP() << "SARIF multitool not installed (see .ci/run)";
  std::string log_path = base_ + "/lint.sarif", report = base_ + "/validation.sarif";
  WriteFile(log_path, sarif.out);
  // The rule kinds need their quotes, as the shell would take the semicolon for the end of the
  // command.
  ASSERT_EQ(0, system(("'" + tool + "' validate --rule-kind 'Sarif;Gh' -o '" + report + "' '" + log_path +
                       "' >/dev/null 2>&1")
                          .c_str()));
  const auto validation = nlohmann::json::parse(ReadFile(report));
  // In SARIF a result without a level is a warning, hence the default. Warnings and notes from the
  // validator are accepted.
  for (const auto& r : validation["runs"][0]["results"])
    EXPECT_NE("error", r.value("level", "warning")) << r.dump();
}

TEST_F(HistoryProject, UncommittedEnglishAndTranslationEdits) {
  // Two value lines in the work tree, a key added there: named as work tree changes.
  Write("locales/en.txt", "[greeting]\nHello \"friend\"\n[farewell]\nGoodbye\nSee you\n[items]\n%d items\n");
  RunResult json = RunCompanion({"lint", "--format=json"});
  // The greeting is outdated since the second commit and the farewell since the edit above. The
  // findings come in the order of the file, so the farewell's is the second line, which the next
  // step cuts out. Without a second line that step would read the wrong object, hence ASSERT.
  ASSERT_EQ(2, Lines(json.out)) << json.out;
  auto farewell = nlohmann::json::parse(json.out.substr(json.out.find('\n') + 1));
  EXPECT_EQ("key [farewell] is outdated: English changed in the work tree from \"Goodbye\" to "
            "\"Goodbye\\nSee you\"",
            farewell["message"]);
  // A change in the work tree has no commit yet, so its id and date are null; the old text is
  // still given.
  EXPECT_EQ(nullptr, farewell["english_commit"]);
  EXPECT_EQ(nullptr, farewell["english_date"]);
  EXPECT_EQ("Goodbye", farewell["english_old_text"]);
  // The German file brought up to date in the work tree: nothing is outdated.
  Write("locales/de.txt", "[greeting]\nHallo \"Freund\"\n[farewell]\nTschüss\nBis bald\n[items]\n%d Dinge\n");
  // The uncommitted German edit touches both entries, the greeting and the farewell, and that is
  // enough to clear both findings.
  EXPECT_RUN(RunCompanion({"lint"}), "", "", 0);
}

TEST_F(HistoryProject, SinceTheMergeBase) {
  repo_->Git({"checkout", "-q", "-b", "farewell"});
  Write("locales/en.txt", "[greeting]\nHello \"friend\"\n[farewell]\nFarewell\n[items]\n%d items\n");
  std::string change = repo_->Commit("Farewell");
  // This branch starts from main, not from the farewell branch, so it lacks the new farewell text.
  // Its merge base with main is the commit that changed the greeting, and a change made in the
  // base itself is not after it.
  repo_->Git({"checkout", "-q", "-b", "docs", "main"});
  Write("README", "Read me\n");
  repo_->Commit("Docs");
  // A branch that changes no English text: nothing became outdated there.
  EXPECT_RUN(RunCompanion({"lint", "--since", "main"}), "", "", 0);
  EXPECT_RUN(RunCompanion({"lint"}), "locales/de.txt:1: warning: " + Greeting() + " [outdated-translation]\n",
             "", 0);
  // The branch that changes the farewell: only that.
  repo_->Git({"checkout", "-q", "farewell"});
  const std::string farewell = "locales/de.txt:3: warning: key [farewell] is outdated: English changed in " +
                               change.substr(0, 7) +
                               " (2024-01-03) from \"Goodbye\" to \"Farewell\" [outdated-translation]\n";
  EXPECT_RUN(RunCompanion({"lint", "--since", "main"}), farewell, "", 0);
  EXPECT_RUN(RunCompanion({"lint", "--since=main", "--format=text"}), kPassed,
             "WARN locales/de.txt:3 key [farewell] is outdated: English changed in " + change.substr(0, 7) +
                 " (2024-01-03) from \"Goodbye\" to \"Farewell\"\n",
             0);
  // Runs stats with the given options and returns the outdated count of the first translation,
  // which is German, the only one in this project.
  auto outdated = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all = {"stats", "--format=json"};
    all.insert(all.end(), args.begin(), args.end());
    RunResult r = RunCompanion(all);
    EXPECT_EQ(0, r.status) << r.err;
    return nlohmann::json::parse(r.out)["translations"][0]["outdated"].get<int>();
  };
  // Over the whole history both the greeting and the farewell are outdated; after the merge base
  // with main, the farewell alone.
  EXPECT_EQ(2, outdated({}));
  EXPECT_EQ(1, outdated({"--since", "main"}));
  // Revisions that are no commit, or share no history with HEAD.
  for (const char* command : {"lint", "stats"}) {
    // A revision that cannot be used ends the run with status 2 and no findings, apart from the
    // status 1 that findings give.
    EXPECT_RUN(RunCompanion({command, "--since", "nope"}), "", "locale_keys: --since: 'nope' names no commit\n",
               2);
  }
  // An orphan branch starts without a parent but keeps the files, so its commit has the same
  // project and no ancestor in common with the other branches. HEAD has to go back to farewell
  // afterwards, or it would be compared with itself.
  repo_->Git({"checkout", "-q", "--orphan", "other"});
  repo_->Commit("Unrelated");
  repo_->Git({"checkout", "-q", "farewell"});
  EXPECT_RUN(RunCompanion({"lint", "--since", "other"}), "",
             "locale_keys: --since: HEAD and 'other' have no merge base\n", 2);
}

TEST_F(HistoryProject, StatsCountsOutdatedApartFromTranslated) {
  Write("locales/fr.txt", "[greeting]\nBonjour\n[farewell]\nAu revoir\n[items]\n%d choses\n");
  // French is committed after the greeting changed, so all three of its entries are up to date,
  // while German still has the old greeting.
  repo_->Commit("French, after the greeting changed");
  RunResult json = RunCompanion({"stats", "--format=json"});
  EXPECT_EQ("", json.err);
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(2, doc["translations"][0]["translated"]);  // de
  EXPECT_EQ(1, doc["translations"][0]["outdated"]);
  // An outdated entry does not count as translated, so German has 2 of 3. The share is cut, not
  // rounded: 66.67 becomes 66.6. The bars in the table below are cut as well: 5 of 6 is 16.7 of 20
  // marks and shows as 16.
  EXPECT_EQ(66.6, doc["translations"][0]["percent"]);
  EXPECT_EQ(3, doc["translations"][1]["translated"]);  // fr
  EXPECT_EQ(0, doc["translations"][1]["outdated"]);
  EXPECT_EQ(std::vector<std::string>{"greeting"}, doc["translations"][0]["outdated_keys"]);
  EXPECT_RUN(RunCompanion({"stats"}),
             "English: 3 keys in locales/en.txt\n"
             "\n"
             "language  translated  same  outdated  no value  missing  stale    done\n"
             "de                 2     0         1         0        0      0   66.6%  #############.......\n"
             "fr                 3     0         0         0        0      0  100.0%  ####################\n"
             "--------------------------------------------------------------------------------------------\n"
             "total              5     0         1         0        0      0   83.3%  ################....\n",
             "", 0);
  RunResult html = RunCompanion({"stats", "--format=html"});
  EXPECT_NE(std::string::npos, html.out.find("<title>outdated: 1</title>"));
  EXPECT_NE(std::string::npos, html.out.find("<td class=\"figure\" data-label=\"Outdated\">1</td>"));
  EXPECT_NE(std::string::npos,
            html.out.find("<details><summary>de<span class=\"detail\">1 outdated</span></summary>"
                          "<h4>Outdated (English changed since) (1)</h4><ul class=\"keys\">"
                          "<li>greeting</li></ul></details>"));
}

TEST_F(HistoryProject, ShallowCloneSaysOnceWhyItCannotTell) {
  Write("locales/fr.txt", "[greeting]\nBonjour\n[farewell]\nAu revoir\n[items]\n%d choses\n");
  repo_->Commit("French");
  const std::string clone = base_ + "/clone";
  RunGit(base_, {"clone", "-q", "--depth", "1", "file://" + root_, clone});
  const std::string note =
      "locale_keys: outdated-translation cannot tell for some entries: the history is too shallow; "
      "fetch more of it (git fetch --unshallow)\n";
  // The qualified name picks the free function that takes a directory; the fixture's own
  // RunCompanion would hide it. The note goes to standard error and does not change the status,
  // and the JSON run below prints none.
  EXPECT_RUN(::RunCompanion(clone, {"lint"}), "", note, 0);
  EXPECT_RUN(::RunCompanion(clone, {"lint", "--format=json"}), "", "", 0);
  // With the missing commits fetched the same clone gives the finding, and the note is gone.
  RunGit(clone, {"fetch", "-q", "--unshallow"});
  EXPECT_RUN(::RunCompanion(clone, {"lint"}),
             "locales/de.txt:1: warning: " + Greeting() + " [outdated-translation]\n", "", 0);
}

// A clone as deep as the whole history (a CI checkout's fetch depth on a young
// project) lists its root commit as shallow, yet nothing lies before it: the
// same findings as the repository, and no note; --since works as there.
TEST_F(HistoryProject, CloneAsDeepAsTheHistoryHoldsAllOfIt) {
  const std::string line = "locales/de.txt:1: warning: " + Greeting() + " [outdated-translation]\n";
  for (const char* depth : {"2", "50"}) {
    SCOPED_TRACE(depth);
    const std::string clone = base_ + "/clone" + depth;
    RunGit(base_, {"clone", "-q", "--depth", depth, "file://" + root_, clone});
    EXPECT_RUN(::RunCompanion(clone, {"lint"}), line, "", 0);
    // From HEAD~1 on, the greeting's change is still inside the range. From HEAD on, nothing
    // follows the base, so the next run finds nothing.
    EXPECT_RUN(::RunCompanion(clone, {"lint", "--since", "HEAD~1"}), line, "", 0);
    EXPECT_RUN(::RunCompanion(clone, {"lint", "--since", "HEAD"}), "", "", 0);
  }
}

// Outside a git work tree: the rule is silent, and says why in text and gnu.
class NoHistoryProject : public ProjectTree {};

TEST_F(NoHistoryProject, SaysOnceWhyTheRuleIsOff) {
  Write("locales/en.txt", kHistoryEnglish);
  Write("locales/de.txt", kGerman);
  // A second translation, so that a note printed once per file would show up as two lines.
  Write("locales/fr.txt", kGerman);
  Write("src/a.c", kSource);
  EXPECT_RUN(RunCompanion({"lint"}), "", kNoHistory, 0);
  EXPECT_RUN(RunCompanion({"lint", "--format=text"}), kPassed, kNoHistory, 0);
  EXPECT_RUN(RunCompanion({"lint", "--format=json"}), "", "", 0);
  // Without a repository the revision is not looked up: the run gives the same note and status 0,
  // not the error for a name that is no commit.
  EXPECT_RUN(RunCompanion({"lint", "--since", "main"}), "", kNoHistory, 0);
  RunResult stats = RunCompanion({"stats"});
  EXPECT_EQ(kNoHistory, stats.err);
  EXPECT_EQ("", RunCompanion({"stats", "--format=json"}).err);
  // export's lines are for people: the note comes first.
  EXPECT_RUN(RunCompanion({"export", "-o", "out", "de"}), "",
             std::string(kNoHistory) +
                 "out/de.po: 3 of 3 messages translated\nout/locale_keys.pot: 3 messages\n",
             0);
  // Where the rule would not run (English that cannot be loaded), no note.
  Write("locales/en.txt", "[greeting]\n---\n");
  EXPECT_RUN(RunCompanion({"lint"}), "locales/en.txt:1: error: key [greeting] has no value [no-value]\n",
             "", 1);
  EXPECT_EQ("FAIL locales/en.txt key [greeting] has no value\n", RunCompanion({"stats"}).err);
}

// The README's sample: its commands run, and their output is the README's.
TEST(ReadmeSample, HistoryOfTheExampleProject) {
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  const std::string readme = ReadFile(std::string(LOCALE_KEYS_SOURCE_DIR) + "/README.md");
  const std::string marker = "<!-- sample: history -->\n```\n";
  size_t start = readme.find(marker);
  ASSERT_NE(std::string::npos, start) << "README.md has no history sample";
  // The block runs from behind the marker to the next closing fence.
  start += marker.size();
  std::istringstream block(readme.substr(start, readme.find("```\n", start) - start));
  const std::string base = MakeTempDir(), dir = base + "/olvessa";
  std::string line, command, expected;
  // Runs the command collected so far and compares its output with the lines that followed it.
  // Before the first command there is nothing to run. A failed ASSERT leaves this lambda, not the
  // test, so the later commands are still tried.
  auto check = [&]() {
    if (command.empty()) return;
    SCOPED_TRACE(command);
    std::istringstream words(command);
    std::vector<std::string> args;
    // Words are split at white space with no regard to quotes, so the sample's commands must do
    // without quoted arguments. The README's directory is swapped for a temporary one when it
    // stands as a word of its own.
    for (std::string w; words >> w;) args.push_back(w == "/tmp/olvessa" ? dir : w);
    if (args[0] == "sh") {
      ASSERT_EQ(std::vector<std::string>({"sh", "examples/history.sh", dir}), args);
      // The script's own output is not captured, so the README must show none for this command.
      ASSERT_EQ(0, system(("sh " LOCALE_KEYS_SOURCE_DIR "/examples/history.sh '" + dir + "'").c_str()));
      EXPECT_EQ("", expected);
    } else {
      ASSERT_EQ("locale_keys", args[0]);
      // Standard output and the status are compared; what the command writes to standard error is
      // not.
      RunResult r = ::RunCompanion(base, std::vector<std::string>(args.begin() + 1, args.end()));
      EXPECT_EQ(expected, r.out);
      EXPECT_EQ(0, r.status);
    }
  };
  while (std::getline(block, line)) {
    if (line.compare(0, 2, "$ ") == 0) {
      // A new prompt line ends the output of the command before it, so that one is checked before
      // command and expected are replaced.
      check();
      command = line.substr(2);
      expected.clear();
    } else {
      expected += line + "\n";
    }
  }
  // No prompt line follows the last command, so it is checked here.
  check();
  RemoveTree(base);
}

}  // namespace
