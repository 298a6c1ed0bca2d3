// End-to-end tests of the language server's diagnostics through the tests'
// own client: what it publishes, as the editor edits and as files change on
// disk, and that it is always what `locale_keys lint` finds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "git_repo.h"
#include "lsp_process.h"
#include "project_tree.h"
#include "random_project.h"
#include "test_util.h"

using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

class LspDiagnosticsTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_stats]\nStats\n");
    Write("locales/de.txt", "[menu_start]\n---\n");
    Write("src/main.c", "int main(void) {\n  GetLocaleText(\"menu_start\");\n  GetLocaleText(\"menu_strat\");\n}\n");
  }

  // Waits until the diagnostics of `path` are `expected`.
  static void Expect(LspSession& s, const std::string& path, const Lines& expected, double seconds = 10) {
    s.WaitFor([&] { return s.DiagnosticLines(path) == expected; }, seconds);
    EXPECT_EQ(expected, s.DiagnosticLines(path)) << path;
  }

  const Lines kMain = {
      "2:17-2:27 missing-english-key locale call missing English key [menu_strat]; did you mean [menu_start]?"};
  const Lines kEnglish = {"3:0-3:12 unused-key unused key [menu_stats]"};
  const Lines kGerman = {"0:0-0:12 no-value key [menu_start] has no value",
                         "0:0-0:0 missing-translation translation lacks the English key [menu_stats]"};
};

TEST_F(LspDiagnosticsTest, EveryFileWithAFindingGetsItsDiagnostics) {
  LspSession s(root_);
  Expect(s, "src/main.c", kMain);
  Expect(s, "locales/en.txt", kEnglish);
  Expect(s, "locales/de.txt", kGerman);
  s.Settle();
  EXPECT_EQ(3u, s.Published().size());
  const json& d = (*s.Diagnostics("src/main.c"))[0];
  EXPECT_EQ(1, d["severity"]);
  EXPECT_EQ("locale_keys", d["source"]);
  EXPECT_FALSE(s.Published().at(s.Uri("src/main.c")).contains("version"));
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspDiagnosticsTest, TheEditorsTextIsCheckedSavedOrNot) {
  LspSession s(root_);
  Expect(s, "src/main.c", kMain);
  s.Open("src/main.c", ReadFile(Path("src/main.c")), 1);
  // "menu_strat" becomes "menu_stats": the call's finding and the unused key go.
  s.ChangeRange("src/main.c", 2, 2, 24, 2, 27, "ats");
  Expect(s, "src/main.c", {});
  Expect(s, "locales/en.txt", {});
  EXPECT_EQ(2, s.Published().at(s.Uri("src/main.c"))["version"]);
  // The whole text: a key on a line with multi-byte text before it.
  s.Change("src/main.c", "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"nope\");\n", 3);
  Expect(s, "src/main.c", {"0:25-0:29 missing-english-key locale call missing English key [nope]"});
  Expect(s, "locales/en.txt",
         {"0:0-0:12 unused-key unused key [menu_start]", "3:0-3:12 unused-key unused key [menu_stats]"});
  // A translation open in the editor.
  s.Open("locales/de.txt", "[menu_start]\nStarten\n[menu_stats]\nStatistik\n[old]\nAlt\n", 1);
  Expect(s, "locales/de.txt", {"4:0-4:5 stale-key key [old] is not in English"});
  // Closed, the files on disk count again.
  s.Close("src/main.c");
  s.Close("locales/de.txt");
  Expect(s, "src/main.c", kMain);
  Expect(s, "locales/de.txt", kGerman);
  Expect(s, "locales/en.txt", kEnglish);
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspDiagnosticsTest, ChangesOnDiskShowWithinTwoSeconds) {
  LspSession s(root_);
  Expect(s, "locales/de.txt", kGerman);
  // Other programs change files: a fix, a new source file, new English.
  const double start = MonotonicSeconds();
  Write("locales/de.txt", "[menu_start]\nStarten\n[menu_stats]\nStatistik\n");
  Expect(s, "locales/de.txt", {}, 2);
  Write("src/ui/new.c", "GetLocaleText(\"other\");\n");
  Expect(s, "src/ui/new.c", {"0:15-0:20 missing-english-key locale call missing English key [other]"}, 2);
  Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_stats]\nStats\n[other]\nO\n");
  Expect(s, "src/ui/new.c", {}, 2);
  Expect(s, "locales/de.txt", {"0:0-0:0 missing-translation translation lacks the English key [other]"}, 2);
  unlink(Path("src/ui/new.c").c_str());
  Expect(s, "locales/en.txt", {"3:0-3:12 unused-key unused key [menu_stats]", "5:0-5:7 unused-key unused key [other]"}, 2);
  Write("locales/fr.txt", "[menu_start]\nD\xc3\xa9marrer\n");
  Expect(s, "locales/fr.txt",
         {"0:0-0:0 missing-translation translation lacks the English key [menu_stats]",
          "0:0-0:0 missing-translation translation lacks the English key [other]"}, 2);
  EXPECT_LT(MonotonicSeconds() - start, 12);
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspDiagnosticsTest, AFileTheEditorSavesForTheFirstTimeIsChecked) {
  LspSession s(root_);
  Expect(s, "locales/de.txt", kGerman);
  // New buffers, saved by the editor: then their texts' findings show.
  const std::string source = "GetLocaleText(\"other\");\n";
  const std::string french = "[menu_start]\nD\xc3\xa9marrer\n[old]\nAlt\n";
  s.Open("src/new.c", source, 1);
  s.Open("locales/fr.txt", french, 1);
  s.Settle();
  Write("src/new.c", source);
  Write("locales/fr.txt", french);
  const Lines kNew = {"0:15-0:20 missing-english-key locale call missing English key [other]"};
  const Lines kFrench = {"0:0-0:0 missing-translation translation lacks the English key [menu_stats]",
                         "2:0-2:5 stale-key key [old] is not in English"};
  Expect(s, "src/new.c", kNew, 2);
  Expect(s, "locales/fr.txt", kFrench, 2);
  // Closed unchanged, they keep them (the disk holds the same texts).
  s.Close("src/new.c");
  s.Close("locales/fr.txt");
  s.Settle();
  EXPECT_EQ(kNew, s.DiagnosticLines("src/new.c"));
  EXPECT_EQ(kFrench, s.DiagnosticLines("locales/fr.txt"));
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspDiagnosticsTest, PositionsInTheAgreedEncodingWhateverTheBytes) {
  Write("src/main.c", "/* \xc3\xa9 */ GetLocaleText(\"k\xff\xc3\xa9\");\n");
  for (const char* encoding : {"utf-16", "utf-8"}) {
    LspSession s(root_, {{"general", {{"positionEncodings", {encoding}}}}});
    const bool utf8 = std::string(encoding) == "utf-8";
    Expect(s, "src/main.c",
           {utf8 ? "0:24-0:28 missing-english-key locale call missing English key [k\xef\xbf\xbd\xc3\xa9]"
                 : "0:23-0:26 missing-english-key locale call missing English key [k\xef\xbf\xbd\xc3\xa9]"});
    EXPECT_EQ(0, s.ShutDown());
  }
}

// What lint finds, by path: "line code message", with line 0 for a finding
// about a whole file.
std::map<std::string, Lines> LintByPath(const std::string& dir) {
  RunResult lint = RunCompanion(dir, {"lint", "--format=json"});
  std::map<std::string, Lines> by_path;
  std::istringstream in(lint.out);
  for (std::string line; std::getline(in, line);) {
    json f = json::parse(line);
    const int at = f["line"].is_null() ? 0 : f["line"].get<int>() - 1;
    by_path[f["path"].get<std::string>()].push_back(std::to_string(at) + " " + f["rule"].get<std::string>() +
                                                    " " + f["message"].get<std::string>());
  }
  for (auto& [path, lines] : by_path) std::sort(lines.begin(), lines.end());
  return by_path;
}

// The same of the server's last diagnostics.
std::map<std::string, Lines> PublishedByPath(const LspSession& s, const std::string& root) {
  std::map<std::string, Lines> by_path;
  for (const auto& [uri, params] : s.Published()) {
    Lines lines;
    for (const json& d : params["diagnostics"])
      lines.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + " " +
                      d["code"].get<std::string>() + " " + d["message"].get<std::string>());
    std::sort(lines.begin(), lines.end());
    if (!lines.empty()) by_path[uri.substr(("file://" + root + "/").size())] = lines;
  }
  return by_path;
}

// lint's JSON findings of the project in `dir` with `overlay` written over
// its files (a copy of it as the editor shows it, history and all), by path.
std::map<std::string, Lines> LintOfCopy(const std::string& dir, const std::string& copy,
                                        const std::map<std::string, std::string>& overlay) {
  RemoveTree(copy);
  EXPECT_EQ(0, system(("cp -a '" + dir + "' '" + copy + "'").c_str()));
  for (const auto& [path, text] : overlay) WriteFile(copy + "/" + path, text);
  return LintByPath(copy);
}

// In a git work tree the server shows lint's outdated translations, judged
// with the editor's unsaved texts, and follows a commit made on disk.
TEST_F(LspDiagnosticsTest, OutdatedTranslationsFromTheHistory) {
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  GitRepo repo(root_);
  Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_stats]\nStats\n");
  Write("locales/de.txt", "[menu_start]\nStarten\n[menu_stats]\nStatistik\n");
  Write("src/main.c", "GetLocaleText(\"menu_start\");\nGetLocaleText(\"menu_stats\");\n");
  repo.Commit("Start");
  Write("locales/en.txt", "[menu_start]\nBegin\n\n[menu_stats]\nStats\n");
  const std::string begin = repo.Commit("Begin").substr(0, 7);
  const std::string copy = base_ + "/copy";

  LspSession s(root_);
  const Lines start = {"0:0-0:12 outdated-translation key [menu_start] is outdated: English changed in " +
                       begin + " (2024-01-02) from \"Start\" to \"Begin\""};
  Expect(s, "locales/de.txt", start);
  EXPECT_EQ(2, (*s.Diagnostics("locales/de.txt"))[0]["severity"]);
  std::map<std::string, Lines> lint = LintOfCopy(root_, copy, {});
  ASSERT_EQ(1u, lint.size());
  EXPECT_EQ(lint, PublishedByPath(s, root_));

  // German brought up to date in the editor: current. English's other key
  // changed in the editor: German's entry of it outdated.
  const std::string german = "[menu_start]\nBeginnen\n[menu_stats]\nStatistik\n";
  s.Open("locales/de.txt", german, 1);
  Expect(s, "locales/de.txt", {});
  const std::string english = "[menu_start]\nBegin\n\n[menu_stats]\nStatistics\n";
  s.Open("locales/en.txt", english, 1);
  Expect(s, "locales/de.txt", {"2:0-2:12 outdated-translation key [menu_stats] is outdated: English changed "
                               "in the work tree from \"Stats\" to \"Statistics\""});
  s.Settle(0.05);
  EXPECT_EQ(LintOfCopy(root_, copy, {{"locales/de.txt", german}, {"locales/en.txt", english}}),
            PublishedByPath(s, root_));

  // The editor's texts saved, and committed with git while the server runs.
  s.Close("locales/de.txt");
  s.Close("locales/en.txt");
  Write("locales/de.txt", german);
  Write("locales/en.txt", english);
  s.Settle(0.5);
  const double before = MonotonicSeconds();
  const std::string statistics = repo.Commit("Statistics").substr(0, 7);
  const Lines committed = {"2:0-2:12 outdated-translation key [menu_stats] is outdated: English changed in " +
                           statistics + " (2024-01-03) from \"Stats\" to \"Statistics\""};
  Expect(s, "locales/de.txt", committed, 2);
  EXPECT_LT(MonotonicSeconds() - before, 2.0);
  EXPECT_EQ(LintOfCopy(root_, copy, {}), PublishedByPath(s, root_));
  EXPECT_EQ(0, s.ShutDown());
  EXPECT_EQ(std::string::npos, s.process().Stderr().find("outdated-translation is off")) << s.process().Stderr();
}

// Outside a git work tree the rule is silent, and its note goes to the log once.
TEST_F(LspDiagnosticsTest, WithoutHistoryTheNoteGoesToTheLogOnce) {
  LspSession s(root_);
  Expect(s, "locales/de.txt", kGerman);
  s.Open("locales/de.txt", "[menu_start]\nStarten\n", 1);
  Expect(s, "locales/de.txt", {"0:0-0:0 missing-translation translation lacks the English key [menu_stats]"});
  EXPECT_EQ(0, s.ShutDown());
  EXPECT_EQ("locale_keys lsp: project root " + root_ +
                "\nlocale_keys lsp: outdated-translation is off: not in a git work tree\n",
            s.process().Stderr());
}

// On random projects, edited at random in the editor and on disk, the
// server's diagnostics come to be lint's on the same files, and stay so.
// Seeds 1 to 6 in three shards that run at once, two seeds each.
class LspDiagnosticsShard : public LspDiagnosticsTest, public testing::WithParamInterface<unsigned> {};

TEST_P(LspDiagnosticsShard, AgreeWithLintOnRandomProjects) {
  const std::string mirror = base_ + "/mirror";
  for (unsigned seed = 1 + GetParam(); seed <= 6; seed += 3) {
    RemoveTree(root_);
    RemoveTree(mirror);
    RandomProject project(seed * 7919);
    project.WriteTo(root_);
    LspSession s(root_);
    std::set<std::string> open;
    std::mt19937 rng(seed);
    for (int step = 0; step <= 12; step++) {
      if (step > 0) {
        RandomProject::Edit edit = project.NextEdit();
        if (!edit.remove && rng() % 2 == 0) {
          if (open.insert(edit.path).second) s.Open(edit.path, edit.text, step);
          else s.Change(edit.path, edit.text, step);
        } else {
          if (open.erase(edit.path)) s.Close(edit.path);
          if (edit.remove) unlink(Path(edit.path).c_str());
          else Write(edit.path, edit.text);
        }
      }
      // lint on the files as the editor shows them; the unsaved ones only
      // count where the file exists on disk, as for the server.
      RemoveTree(mirror);
      project.WriteTo(mirror);
      for (const auto& [path, text] : project.files())
        if (access(Path(path).c_str(), F_OK) != 0) unlink((mirror + "/" + path).c_str());
      const std::map<std::string, Lines> expected = LintByPath(mirror);
      s.WaitFor([&] { return PublishedByPath(s, root_) == expected; }, 10);
      s.Settle(0.05);
      ASSERT_EQ(expected, PublishedByPath(s, root_)) << "seed " << seed << " step " << step;
    }
    EXPECT_EQ(0, s.ShutDown());
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, LspDiagnosticsShard, testing::Range(0u, 3u));

}  // namespace
