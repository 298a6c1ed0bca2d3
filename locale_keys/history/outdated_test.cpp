// Outdated translations on real repositories made with the git program.
#include "history/outdated.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "git_repo.h"
#include "history/file_history.h"
#include "project_dir.h"
#include "test_util.h"

namespace locale_keys {
namespace {

const char kTwoKeysEnglish[] = "[greeting]\nHello\n[farewell]\nGoodbye\n";
const char kGerman[] = "[greeting]\nHallo\n[farewell]\nAuf Wiedersehen\n";

// One outdated entry on one line: key, line, the English change (commit or
// "work tree", and date), the old text, the text it was translated from
// and today's English ("-" where there is none).
std::string Describe(const OutdatedEntry& e) {
  auto text = [](const std::optional<std::string>& t) {
    return t ? "\"" + *t + "\"" : std::string("-");
  };
  return e.key + ":" + std::to_string(e.line) + " " +
         (e.change.commit.empty() ? "work tree" : e.change.commit + " " + e.change.date) + " old " +
         text(e.change.old_text) + " from " + text(e.translated_from) + " now \"" + e.english_text +
         "\"";
}

// The line Describe gives the greeting after English's change `commit` on
// day `day` from "Hello" to "Hello there".
std::string GreetedAtLength(const std::string& commit, int day, int line = 1) {
  return "greeting:" + std::to_string(line) + " " + commit + " " + GitRepo::DateOf(day) +
         " old \"Hello\" from \"Hello\" now \"Hello there\"\n";
}

// A repository over the fixture's project root, as the working directory.
class HistoryTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    repo_ = std::make_unique<GitRepo>(root_);
    Enter();
  }

  // The outdated entries of `path` against locales/en.txt, one line each,
  // and the number of entries the history could not tell.
  std::string Judge(const std::string& path = "locales/de.txt", int* unknown = nullptr) {
    FileHistory history;
    std::string why_not;
    EXPECT_TRUE(history.open(&why_not)) << why_not;
    OutdatedFinder finder(&history);
    LocaleDocument english, translation;
    EXPECT_TRUE(read_locale_document("locales/en.txt", &english));
    EXPECT_TRUE(read_locale_document(path, &translation));
    TranslationVerdict verdict = finder.judge(english, translation);
    if (unknown) *unknown = verdict.unknown;
    std::string out;
    for (const OutdatedEntry& e : verdict.outdated) out += Describe(e) + "\n";
    return out;
  }

  // Commits the first versions of English and German.
  std::string Start() {
    repo_->Write("locales/en.txt", kTwoKeysEnglish);
    repo_->Write("locales/de.txt", kGerman);
    return repo_->Commit("Start");
  }

  std::unique_ptr<GitRepo> repo_;
};

TEST_F(HistoryTest, EnglishChangedAfterTheTranslation) {
  Start();
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  std::string change = repo_->Commit("Greet at length");
  EXPECT_EQ(GreetedAtLength(change, 2), Judge());
}

TEST_F(HistoryTest, TranslationChangedAfterEnglish) {
  Start();
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  repo_->Commit("Greet at length");
  repo_->Write("locales/de.txt", "[greeting]\nHallo zusammen\n[farewell]\nAuf Wiedersehen\n");
  repo_->Commit("Translate");
  EXPECT_EQ("", Judge());
}

TEST_F(HistoryTest, EnglishChangedBackIsNoChange) {
  Start();
  repo_->Write("locales/en.txt", "[greeting]\nHi\n[farewell]\nGoodbye\n");
  repo_->Commit("Hi");
  repo_->Write("locales/en.txt", kTwoKeysEnglish);
  repo_->Commit("Hello again");
  EXPECT_EQ("", Judge());
  // Another change: named by itself, with the text before it, while the
  // translation was made from the first text.
  repo_->Write("locales/en.txt", "[greeting]\nHey\n[farewell]\nGoodbye\n");
  std::string hey = repo_->Commit("Hey");
  EXPECT_EQ("greeting:1 " + hey + " " + GitRepo::DateOf(4) +
                " old \"Hello\" from \"Hello\" now \"Hey\"\n",
            Judge());
  repo_->Write("locales/en.txt", "[greeting]\nHey you\n[farewell]\nGoodbye\n");
  std::string you = repo_->Commit("Hey you");
  EXPECT_EQ("greeting:1 " + you + " " + GitRepo::DateOf(5) +
                " old \"Hey\" from \"Hello\" now \"Hey you\"\n",
            Judge());
}

TEST_F(HistoryTest, MovingAnEntryIsNoChange) {
  Start();
  // English moves an entry and adds blank lines: nothing changed.
  repo_->Write("locales/en.txt", "[farewell]\nGoodbye\n\n\n[greeting]\n\nHello\n---\n");
  repo_->Commit("Reorder");
  EXPECT_EQ("", Judge());
  // A translation that only moves its outdated entry stays outdated.
  repo_->Write("locales/en.txt", "[farewell]\nGoodbye\n[greeting]\nHello there\n");
  std::string change = repo_->Commit("Greet at length");
  repo_->Write("locales/de.txt", "[farewell]\nAuf Wiedersehen\n\n[greeting]\nHallo\n");
  repo_->Commit("Reorder German");
  EXPECT_EQ(GreetedAtLength(change, 3, 4), Judge());
}

TEST_F(HistoryTest, BothChangedInOneCommit) {
  Start();
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  repo_->Write("locales/de.txt", "[greeting]\nHallo zusammen\n[farewell]\nAuf Wiedersehen\n");
  repo_->Commit("Greet at length, in both");
  EXPECT_EQ("", Judge());
}

TEST_F(HistoryTest, UncommittedEdits) {
  Start();
  // An English edit in the work tree makes every committed translation of
  // the key outdated.
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  EXPECT_EQ("greeting:1 work tree old \"Hello\" from \"Hello\" now \"Hello there\"\n", Judge());
  // Committed with its translation, then changed again in the work tree.
  repo_->Write("locales/en.txt",
               "[greeting]\nHello there\n[farewell]\nGoodbye\n[thanks]\nThanks\n");
  repo_->Write("locales/de.txt",
               "[greeting]\nHallo zusammen\n[farewell]\nAuf Wiedersehen\n[thanks]\nDanke\n");
  repo_->Commit("Thank");
  repo_->Write("locales/en.txt",
               "[greeting]\nHello there\n[farewell]\nGoodbye\n[thanks]\nThank you\n");
  EXPECT_EQ("thanks:5 work tree old \"Thanks\" from \"Thanks\" now \"Thank you\"\n", Judge());
  // A translation edit in the work tree makes it current.
  repo_->Write("locales/de.txt",
               "[greeting]\nHallo zusammen\n[farewell]\nAuf Wiedersehen\n[thanks]\nDanke sehr\n");
  EXPECT_EQ("", Judge());
}

TEST_F(HistoryTest, KeyRenamedInEnglishIsStaleNotOutdated) {
  Start();
  repo_->Write("locales/en.txt", "[welcome]\nHello\n[farewell]\nGoodbye\n");
  repo_->Commit("Rename greeting");
  EXPECT_EQ("", Judge());
  // The translation follows the rename later: its entry is new there.
  repo_->Write("locales/de.txt", "[welcome]\nHallo\n[farewell]\nAuf Wiedersehen\n");
  repo_->Commit("Rename greeting in German");
  EXPECT_EQ("", Judge());
}

TEST_F(HistoryTest, KeyTranslatedBeforeEnglishHadIt) {
  repo_->Write("locales/en.txt", "[farewell]\nGoodbye\n");
  repo_->Write("locales/de.txt", kGerman);
  repo_->Commit("German first");
  repo_->Write("locales/en.txt", kTwoKeysEnglish);
  std::string added = repo_->Commit("English greets");
  EXPECT_EQ("greeting:1 " + added + " " + GitRepo::DateOf(2) + " old - from - now \"Hello\"\n",
            Judge());
}

TEST_F(HistoryTest, SideBranchChangesCountAtTheirMerge) {
  Start();
  repo_->Git({"checkout", "-q", "-b", "side"});
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  repo_->Commit("Greet at length");
  repo_->Git({"checkout", "-q", "main"});
  repo_->Write("src.c", "int x;\n");
  repo_->Commit("Unrelated");
  std::string merge = repo_->Dated({"merge", "-q", "--no-ff", "-m", "Merge side", "side"});
  EXPECT_EQ(GreetedAtLength(merge, 4), Judge());
}

TEST_F(HistoryTest, RenamedFilesAreFollowed) {
  repo_->Write("locales/en.txt", kTwoKeysEnglish);
  repo_->Write("locales/german.txt", kGerman);
  repo_->Commit("Start");
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  std::string change = repo_->Commit("Greet at length");
  repo_->Git({"mv", "locales/german.txt", "locales/de.txt"});
  repo_->Commit("Name German by its code");
  EXPECT_EQ(GreetedAtLength(change, 2), Judge());
}

TEST_F(HistoryTest, FilesMovedIntoLocalesAreFollowed) {
  repo_->Write("lang/en.txt", kTwoKeysEnglish);
  repo_->Write("lang/de.txt", kGerman);
  repo_->Commit("Start");
  repo_->Write("lang/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  std::string change = repo_->Commit("Greet at length");
  repo_->Git({"mv", "lang", "locales"});
  // A little edit in the same commit: git still pairs the files.
  repo_->Write("locales/de.txt", "[greeting]\nHallo\n[farewell]\nAuf Wiedersehen!\n");
  repo_->Commit("Move to locales");
  EXPECT_EQ(GreetedAtLength(change, 2), Judge());
}

// However many places outside locales/ a file passed through on its way.
TEST_F(HistoryTest, LongRenameChainsAreFollowed) {
  repo_->Write("locales/en.txt", kTwoKeysEnglish);
  repo_->Write("old0/de.txt", kGerman);
  repo_->Commit("Start");
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  std::string change = repo_->Commit("Greet at length");
  for (int hop = 1; hop <= 6; hop++) {
    repo_->Git({"mv", "old" + std::to_string(hop - 1), "old" + std::to_string(hop)});
    repo_->Commit("Move German on");
  }
  repo_->Git({"mv", "old6/de.txt", "locales/de.txt"});
  repo_->Commit("Move German to locales");
  EXPECT_EQ(GreetedAtLength(change, 2), Judge());
}

// A repository that asks log to check signatures gets their verdicts
// printed into the log: no change may move to another commit for that.
TEST_F(HistoryTest, SignatureChecksInTheLogAreNoCommits) {
  if (system("command -v ssh-keygen >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ssh-keygen is not installed";
  const std::string key = base_ + "/signing_key";
  ASSERT_EQ(0, system(("ssh-keygen -q -t ed25519 -N '' -C t@t -f '" + key + "'").c_str()));
  WriteFile(base_ + "/allowed_signers", "t@t " + ReadFile(key + ".pub"));
  for (const std::vector<std::string>& setting :
       std::vector<std::vector<std::string>>{{"gpg.format", "ssh"},
                                             {"user.signingkey", key},
                                             {"gpg.ssh.allowedSignersFile", base_ + "/allowed_signers"},
                                             {"log.showSignature", "true"}})
    repo_->Git({"config", setting[0], setting[1]});
  Start();
  repo_->Write("locales/de.txt", "[greeting]\nHallo du\n[farewell]\nAuf Wiedersehen\n");
  repo_->Git({"config", "commit.gpgsign", "true"});
  repo_->Commit("German greets a friend, signed");
  repo_->Git({"config", "commit.gpgsign", "false"});
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nGoodbye\n");
  std::string change = repo_->Commit("Greet at length");
  EXPECT_EQ("greeting:1 " + change + " " + GitRepo::DateOf(3) +
                " old \"Hello\" from \"Hello\" now \"Hello there\"\n",
            Judge());
}

TEST_F(HistoryTest, ShallowCloneTellsOnlyWhatItHolds) {
  Start();
  repo_->Write("locales/de.txt", "[greeting]\nHallo\n[farewell]\nTschüss\n");
  repo_->Commit("Say goodbye less formally");
  repo_->Write("locales/en.txt", "[greeting]\nHello there\n[farewell]\nBye\n");
  std::string change = repo_->Commit("Both English texts");
  // Three commits: the oldest is the clone's boundary, so the greeting's
  // last change (in the first commit) lies beyond it; the farewell's does not.
  RunGit(base_, {"clone", "-q", "--depth", "2", "file://" + repo_->dir(), "shallow"});
  ASSERT_EQ(0, chdir((base_ + "/shallow").c_str()));
  int unknown = -1;
  EXPECT_EQ("", Judge("locales/de.txt", &unknown));
  EXPECT_EQ(2, unknown);
  // Now the clone holds the first commit too, still listed as shallow; it
  // has no parent, so nothing lies beyond it.
  RunGit(base_ + "/shallow", {"fetch", "-q", "--deepen", "1"});
  EXPECT_EQ("greeting:1 " + change + " " + GitRepo::DateOf(3) +
                " old \"Hello\" from \"Hello\" now \"Hello there\"\n"
                "farewell:3 " + change + " " + GitRepo::DateOf(3) +
                " old \"Goodbye\" from \"Goodbye\" now \"Bye\"\n",
            Judge("locales/de.txt", &unknown));
  EXPECT_EQ(0, unknown);
}

TEST_F(HistoryTest, NoCommitYet) {
  repo_->Write("locales/en.txt", kTwoKeysEnglish);
  repo_->Write("locales/de.txt", kGerman);
  EXPECT_EQ("", Judge());
}

TEST_F(HistoryTest, OutsideAWorkTree) {
  RemoveTree(root_ + "/.git");
  FileHistory history;
  std::string why_not;
  EXPECT_FALSE(history.open(&why_not));
  EXPECT_EQ("not in a git work tree", why_not);
  RunGit(base_, {"init", "-q", "--bare", "bare.git"});
  ASSERT_EQ(0, chdir((base_ + "/bare.git").c_str()));
  EXPECT_FALSE(history.open(&why_not));
  EXPECT_EQ("not in a git work tree", why_not);
}

TEST_F(HistoryTest, CommitsAfterTheMergeBase) {
  std::string start = Start();
  repo_->Git({"checkout", "-q", "-b", "topic"});
  std::string one = repo_->Commit("One");
  repo_->Git({"checkout", "-q", "main"});
  std::string other = repo_->Commit("Other on main");
  repo_->Git({"checkout", "-q", "topic"});
  std::string merge = repo_->Dated({"merge", "-q", "--no-ff", "-m", "Merge main", "main"});
  FileHistory history;
  std::string why_not;
  ASSERT_TRUE(history.open(&why_not)) << why_not;
  std::unordered_set<std::string> ids;
  // The merge base of topic and main is now main itself.
  EXPECT_EQ(FileHistory::Since::kFound, history.commits_after_merge_base("main", &ids));
  EXPECT_EQ((std::unordered_set<std::string>{one, merge}), ids);
  EXPECT_EQ(FileHistory::Since::kFound, history.commits_after_merge_base(start, &ids));
  EXPECT_EQ((std::unordered_set<std::string>{one, merge}), ids);
  EXPECT_EQ(FileHistory::Since::kNoCommit,
            history.commits_after_merge_base("no-such-branch", &ids));
  EXPECT_EQ(FileHistory::Since::kNoCommit, history.commits_after_merge_base("--all", &ids));
  // A commit named by its message, and objects that are no commit.
  EXPECT_EQ(FileHistory::Since::kFound, history.commits_after_merge_base(":/One", &ids));
  EXPECT_EQ((std::unordered_set<std::string>{merge}), ids);
  EXPECT_EQ(FileHistory::Since::kNoCommit, history.commits_after_merge_base("HEAD:locales", &ids));
  EXPECT_EQ(FileHistory::Since::kNoCommit, history.commits_after_merge_base(":/No such", &ids));
  RunGit(repo_->dir(), {"checkout", "-q", "--orphan", "unrelated"});
  repo_->Commit("Unrelated root");
  RunGit(repo_->dir(), {"checkout", "-q", "topic"});
  EXPECT_EQ(FileHistory::Since::kNoMergeBase, history.commits_after_merge_base("unrelated", &ids));
  (void)other;
}

}  // namespace
}  // namespace locale_keys
