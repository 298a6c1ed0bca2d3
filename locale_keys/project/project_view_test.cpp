#include "project/project_view.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "git_repo.h"
#include "project_dir.h"
#include "test_util.h"

namespace locale_keys {
namespace {

class ProjectViewTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    Write("locales/en.txt", "[a]\nA\n[b]\nB %d\n[unused]\nU\n[theme_sky]\nSky\n");
    Write("locales/de.txt", "[a]\nA-de\n[b]\n---\n[stale]\nS\n");
    Write("locales/fr.txt", "[a]\nA-fr\n[b]\nB %d\n[unused]\nU\n");
    Write("locales/index.txt", "de\nfr\n");
    Write("src/a.c",
          "GetLocaleText(\"a\"); FormatLocaleText(buf, n, \"b\");\n\n  GetLocaleText(\"nope\");\n");
    Enter();
  }

  static std::unique_ptr<ProjectView> Build(Needs needs, bool call_sites = false,
                                            std::map<std::string, std::string> overlay = {}) {
    ViewRequest request;
    request.needs = needs;
    request.call_sites = call_sites;
    request.overlay = std::move(overlay);
    return ProjectView::build(request);
  }

  // "rule path file_line:file_column key" of each finding.
  static std::vector<std::string> Findings(const ProjectView& view) {
    std::vector<std::string> out;
    for (const Finding& f : view.findings())
      out.push_back(std::string(rule_info(f.rule).id) + " " + f.path + " " +
                    std::to_string(f.file_line) + ":" + std::to_string(f.file_column) + " " +
                    f.key.value_or("-"));
    return out;
  }

  static std::vector<std::string> Names(const std::vector<const TranslationView*>& translations) {
    std::vector<std::string> names;
    for (const TranslationView* t : translations) names.push_back(t->name);
    return names;
  }
};

TEST_F(ProjectViewTest, WholeRunFindingsDocumentsAndKeys) {
  auto view = Build(Needs::kWholeRun);
  EXPECT_TRUE(view->reached());
  EXPECT_TRUE(view->english_loaded());
  EXPECT_EQ(6, view->failures());
  std::vector<std::string> fr_then_de = {"no-value locales/de.txt 3:0 b",
                                         "missing-translation locales/de.txt 1:0 unused",
                                         "missing-translation locales/de.txt 1:0 theme_sky"};
  std::vector<std::string> expected = {"missing-english-key src/a.c 3:18 nope",
                                       "unused-key locales/en.txt 5:0 unused"};
  // The translations in listing order, as the test checks them.
  for (const std::string& name : List("locales")) {
    if (name == "de.txt") expected.insert(expected.end(), fr_then_de.begin(), fr_then_de.end());
    if (name == "fr.txt") expected.push_back("missing-translation locales/fr.txt 1:0 theme_sky");
  }
  EXPECT_EQ(expected, Findings(*view));

  EXPECT_TRUE(view->english_readable());
  EXPECT_EQ(ReadFile(Path("locales/en.txt")), view->english().bytes);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "unused", "theme_sky"}), view->english().keys());
  EXPECT_EQ(4, view->english_keys().count);
  EXPECT_EQ(std::vector<std::string>{"unused"}, view->unused_keys());
  EXPECT_EQ(std::unordered_set<std::string>{"b"}, view->format_keys());

  ASSERT_TRUE(view->locales_listed());
  std::vector<std::string> listed;
  for (const TranslationView& t : view->translations()) {
    listed.push_back(t.name);
    EXPECT_TRUE(t.readable);
    EXPECT_EQ("locales/" + t.name, t.path);
    EXPECT_EQ(t.name.substr(0, 2), t.language);
    EXPECT_EQ(ReadFile(Path(t.path)), t.bytes);
    EXPECT_EQ(t.path, t.document().path);
    EXPECT_EQ(3u, t.document().entries.size());
  }
  std::vector<std::string> in_listing;
  for (const std::string& name : List("locales"))
    if (name == "de.txt" || name == "fr.txt") in_listing.push_back(name);
  EXPECT_EQ(in_listing, listed);
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt"}), Names(view->translations_by_name()));
}

// Without documents, a view keeps only the bytes of the translations that
// have a finding on a line (they place it), and still places every finding.
TEST_F(ProjectViewTest, WithoutDocumentsOnlyTheBytesFindingsNeed) {
  ViewRequest request;
  request.needs = Needs::kWholeRun;
  request.documents = false;
  auto view = ProjectView::build(request);
  EXPECT_EQ(Findings(*Build(Needs::kWholeRun)), Findings(*view));
  for (const TranslationView& t : view->translations()) {
    EXPECT_TRUE(t.readable);
    EXPECT_EQ(t.name == "de.txt" ? ReadFile(Path(t.path)) : "", t.bytes) << t.name;
  }
  std::string scratch;
  EXPECT_EQ(ReadFile(Path("locales/fr.txt")), *view->bytes("locales/fr.txt", &scratch));
}

// A command that reads each translation itself gets them listed, and their
// bytes (the overlay's where it has them) when it asks.
TEST_F(ProjectViewTest, TranslationsLeftToTheCommandToRead) {
  ViewRequest request;
  request.needs = Needs::kEnglish;
  request.read_translations = false;
  request.overlay = {{"locales/de.txt", "[a]\nA-de\n"}};
  auto view = ProjectView::build(request);
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt"}), Names(view->translations_by_name()));
  for (const TranslationView& t : view->translations()) {
    EXPECT_FALSE(t.readable) << t.name;
    EXPECT_EQ("", t.bytes) << t.name;
  }
  std::string scratch;
  EXPECT_EQ("[a]\nA-de\n", *view->bytes("locales/de.txt", &scratch));
  EXPECT_EQ(ReadFile(Path("locales/fr.txt")), *view->bytes("locales/fr.txt", &scratch));
  EXPECT_EQ(nullptr, view->bytes("locales/gone.txt", &scratch));
}

TEST_F(ProjectViewTest, EnglishOnlyRunsNoOtherCheck) {
  auto view = Build(Needs::kEnglish);
  EXPECT_TRUE(view->reached());
  EXPECT_EQ(0, view->failures());
  EXPECT_TRUE(view->findings().empty());
  EXPECT_EQ(4, view->english_keys().count);
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt"}), Names(view->translations_by_name()));
  EXPECT_EQ(0u, view->call_sites().files.size());
}

// A view of English scans for the format keys when asked: the English
// keys a FormatLocaleText call passes (also with a GetLocaleText call, and
// in several files), read from the overlay where it has a file; keys English
// lacks are left out. The call sites agree. None without English, nor
// without a text that makes a usable format.
TEST_F(ProjectViewTest, ScansForTheFormatKeysWhenAsked) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB %d\n[c]\nC %s\n[d]\nD\n[e]\nE\n");
  Write("src/b.c", "GetLocaleText(\"b\") FormatLocaleText(buf, n, \"c\")\n");
  Write("vendor/dovra/src/c.c", "FormatLocaleText(buf, n, \"c\") FormatLocaleText(buf, n, \"zz\")\n");
  Write("src/e.c", "GetLocaleText(\"e\")\n");
  ViewRequest request;
  request.format_keys_scan = true;
  request.overlay["src/e.c"] = "FormatLocaleText(buf, n, \"e\")\n";
  auto view = ProjectView::build(request);
  const std::unordered_set<std::string> expected = {"b", "c", "e"};
  EXPECT_EQ(expected, view->scanned_format_keys());
  EXPECT_EQ(expected, view->scanned_format_keys());
  EXPECT_EQ(0, view->failures());
  EXPECT_TRUE(view->findings().empty());
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt"}), Names(view->translations_by_name()));
  request.format_keys_scan = false;
  request.call_sites = true;
  std::unordered_set<std::string> from_sites = ProjectView::build(request)->call_sites().format_keys;
  from_sites.erase("zz");
  EXPECT_EQ(expected, from_sites);
  EXPECT_TRUE(ProjectView::build(request)->scanned_format_keys().empty());  // not asked for
  request.call_sites = false;
  request.format_keys_scan = true;
  Write("locales/en.txt", "[a]\n[b]\nB %d\n");  // [a] has no value: English is not loaded
  EXPECT_TRUE(ProjectView::build(request)->scanned_format_keys().empty());
  // Without a '%' in English, no key can be a format.
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n[d]\nD\n[e]\nE\n");
  EXPECT_TRUE(ProjectView::build(request)->scanned_format_keys().empty());
  // Nor where a '%' makes no usable format: such a text is plain text
  // wherever it is passed.
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n\n  100%\n[d]\nD %n\n[e]\nE\n");
  EXPECT_TRUE(ProjectView::build(request)->scanned_format_keys().empty());
}

TEST_F(ProjectViewTest, EnglishThatCannotBeLoadedStopsBeforeTheTranslations) {
  Write("locales/en.txt", "[a]\n[b]\nB\n");
  for (Needs needs : {Needs::kEnglish, Needs::kWholeRun}) {
    auto view = Build(needs);
    EXPECT_FALSE(view->reached());
    EXPECT_FALSE(view->english_loaded());
    EXPECT_FALSE(view->locales_listed());
    EXPECT_TRUE(view->translations().empty());
    EXPECT_EQ(std::vector<std::string>{"no-value locales/en.txt 1:0 a"}, Findings(*view));
    EXPECT_EQ("FAIL locales/en.txt key [a] has no value\n", view->findings()[0].text);
  }
  RemoveTree(Path("locales/en.txt"));
  auto view = Build(Needs::kWholeRun);
  EXPECT_FALSE(view->english_readable());
  EXPECT_EQ(std::vector<std::string>{"open-failed locales/en.txt 0:0 -"}, Findings(*view));
}

TEST_F(ProjectViewTest, LocalesThatCannotBeListed) {
  // English comes from an editor's buffer; "locales" is a file, no directory.
  Write("src/a.c",
        "GetLocaleText(\"a\"); FormatLocaleText(buf, n, \"b\"); GetLocaleText(\"unused\");\n");
  RemoveTree(Path("locales"));
  Write("locales", "");
  auto view = Build(Needs::kWholeRun, false, {{"locales/en.txt", "[a]\nA\n[b]\nB\n[unused]\nU\n"}});
  EXPECT_FALSE(view->reached());
  EXPECT_TRUE(view->english_loaded());
  EXPECT_FALSE(view->locales_listed());
  EXPECT_EQ(std::vector<std::string>{"locales-unreadable locales 1:0 -"}, Findings(*view));
}

// An editor's unsaved buffers stand in for their files everywhere: in the
// run's findings, the documents, the positions and the call sites.
TEST_F(ProjectViewTest, OverlayBytesStandInForTheFiles) {
  auto view =
      Build(Needs::kWholeRun, true,
            {{"locales/en.txt", "[a]\nA\n[b]\nB\n[theme_sky]\nSky\n[late]\nL\n"},
             {"locales/fr.txt", "[a]\nx\n[b]\nx\n[theme_sky]\nx\n[late]\nx\n"},
             {"src/a.c",
              "\xc3\xa9 GetLocaleText(\"a\"); GetLocaleText(\"b\"); GetLocaleText(\"late\");\n"
              "GetLocaleText(\"typo\");\n"}});
  std::vector<std::string> expected = {"missing-english-key src/a.c 2:16 typo"};
  for (const std::string& name : List("locales"))
    if (name == "de.txt")
      for (const char* line :
           {"no-value locales/de.txt 3:0 b", "missing-translation locales/de.txt 1:0 theme_sky",
            "missing-translation locales/de.txt 1:0 late"})
        expected.push_back(line);
  EXPECT_EQ(expected, Findings(*view));
  EXPECT_EQ("[a]\nA\n[b]\nB\n[theme_sky]\nSky\n[late]\nL\n", view->english().bytes);
  std::string scratch;
  EXPECT_EQ(view->english().bytes, *view->bytes("locales/en.txt", &scratch));
  EXPECT_EQ("GetLocaleText(\"typo\");\n", view->bytes("src/a.c", &scratch)->substr(66));
  EXPECT_EQ(ReadFile(Path("locales/index.txt")), *view->bytes("locales/index.txt", &scratch));
  // The call sites of the buffer, its columns in bytes.
  const CallSites& sites = view->call_sites();
  ASSERT_EQ(1u, sites.by_key.count("late"));
  EXPECT_EQ("src/a.c:1", sites.reference(sites.by_key.at("late")[0]));
  EXPECT_EQ(59, sites.by_key.at("late")[0].column);
  EXPECT_EQ(1u, sites.by_key.count("typo"));
}

// Asked for the history, a view judges the translations it sees: an
// editor's unsaved buffer is the work tree's text.
TEST_F(ProjectViewTest, HistoryJudgesTheTranslationsTheViewSees) {
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  GitRepo repo(root_);
  repo.Commit("Start");
  Write("locales/en.txt", "[a]\nA, anew\n[b]\nB %d\n[unused]\nU\n[theme_sky]\nSky\n");
  const std::string change = repo.Commit("A anew");
  ViewRequest request;
  request.needs = Needs::kEnglish;
  request.history = true;
  request.read_translations = false;  // the history reads them all the same
  auto outdated = [](const ProjectView& view, const std::string& path) {
    std::vector<std::string> keys;
    for (const OutdatedEntry& e : view.outdated(path))
      keys.push_back(e.key + ":" + std::to_string(e.line) + " " + e.change.commit);
    return keys;
  };
  auto view = ProjectView::build(request);
  EXPECT_EQ("", view->history_error());
  EXPECT_TRUE(view->history_notes().empty());
  EXPECT_EQ(std::vector<std::string>{"a:1 " + change}, outdated(*view, "locales/de.txt"));
  EXPECT_EQ(std::vector<std::string>{"a:1 " + change}, outdated(*view, "locales/fr.txt"));
  for (const TranslationView& t : view->translations()) EXPECT_EQ(ReadFile(Path(t.path)), t.bytes);
  // German brought up to date in a buffer; the rest as before.
  request.overlay = {{"locales/de.txt", "[a]\nA-de, neu\n[b]\n---\n[stale]\nS\n"}};
  view = ProjectView::build(request);
  EXPECT_TRUE(outdated(*view, "locales/de.txt").empty());
  EXPECT_EQ(std::vector<std::string>{"a:1 " + change}, outdated(*view, "locales/fr.txt"));
  // Not asked for: no history read.
  EXPECT_TRUE(outdated(*Build(Needs::kEnglish), "locales/fr.txt").empty());
  // A --since that names no commit: the view says so, and judges nothing.
  request.since = "no-such-branch";
  view = ProjectView::build(request);
  EXPECT_EQ("--since: 'no-such-branch' names no commit", view->history_error());
  EXPECT_TRUE(outdated(*view, "locales/fr.txt").empty());
}

// A caller that keeps what the sources use gives it to the view: the whole
// run's findings but the missing-english-key ones, and only the
// translations asked for, of those the listing finds.
TEST_F(ProjectViewTest, UsedKeysGivenInsteadOfTheScan) {
  auto whole = Build(Needs::kWholeRun);
  struct Case {
    std::optional<std::set<std::string>> only;
    std::vector<std::string> translations;
  };
  const Case cases[] = {
      {std::nullopt, {"de.txt", "fr.txt"}},
      {std::set<std::string>{"locales/fr.txt", "locales/gone.txt"}, {"fr.txt"}},
      {std::set<std::string>{}, {}},
  };
  for (const Case& c : cases) {
    ViewRequest request;
    int calls = 0;
    request.used_keys = [&](const key_set& english, key_subset* used) {
      calls++;
      EXPECT_EQ(4, english.count);
      *used = whole->used();
    };
    request.only_translations = c.only;
    auto view = ProjectView::build(request);
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(view->reached());
    std::vector<std::string> expected;
    for (const std::string& f : Findings(*whole)) {
      const std::string path = f.substr(f.find(' ') + 1, f.find(' ', f.find(' ') + 1) - f.find(' ') - 1);
      const bool translation = path != "locales/en.txt" && path.rfind("locales/", 0) == 0;
      if (path == "src/a.c" || (translation && c.only && !c.only->count(path))) continue;
      expected.push_back(f);
    }
    EXPECT_EQ(expected, Findings(*view));
    EXPECT_EQ(whole->format_keys(), view->format_keys());
    EXPECT_EQ(c.translations, Names(view->translations_by_name()));
    EXPECT_EQ(whole->listed_translations(), view->listed_translations());
  }
  // English that cannot be loaded stops the run before the sources.
  Write("locales/en.txt", "[a]\n");
  ViewRequest request;
  request.used_keys = [](const key_set&, key_subset*) { ADD_FAILURE() << "called"; };
  auto view = ProjectView::build(request);
  EXPECT_FALSE(view->english_loaded());
  EXPECT_EQ(std::vector<std::string>{"no-value locales/en.txt 1:0 a"}, Findings(*view));
  // So does a "locales" that cannot be listed, after the unused keys.
  RemoveTree(Path("locales"));
  Write("locales", "");
  request.used_keys = [](const key_set&, key_subset*) {};
  request.overlay = {{"locales/en.txt", "[a]\nA\n"}};
  view = ProjectView::build(request);
  EXPECT_TRUE(view->english_loaded());
  EXPECT_FALSE(view->reached());
  EXPECT_EQ((std::vector<std::string>{"unused-key locales/en.txt 1:0 a", "locales-unreadable locales 1:0 -"}),
            Findings(*view));
}

// Views built at once on threads of their own (as a language server builds
// them on its worker) meet nowhere: each gives what one built alone gives.
TEST_F(ProjectViewTest, ViewsBuiltAtOnceOnThreads) {
  const std::vector<std::string> alone = Findings(*Build(Needs::kWholeRun));
  std::vector<std::vector<std::string>> at_once(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < at_once.size(); i++)
    threads.emplace_back(
        [&at_once, i] { at_once[i] = Findings(*Build(Needs::kWholeRun, i % 2 == 0)); });
  for (std::thread& t : threads) t.join();
  for (const auto& findings : at_once) EXPECT_EQ(alone, findings);
}

// A language server builds a view again at every change of a buffer, in
// one long-lived process: nothing of an earlier view stays in a later one.
TEST_F(ProjectViewTest, RebuiltAgainAndAgainAsBuffersChange) {
  for (int i = 0; i < 40; i++) {
    const std::string key = "k" + std::to_string(i);
    auto view =
        Build(Needs::kWholeRun, i % 4 == 0,
              {{"src/a.c", "GetLocaleText(\"a\"); FormatLocaleText(b, n, \"b\"); GetLocaleText(\"" +
                               key + "\");\n"}});
    ASSERT_EQ(6, view->failures()) << i;
    EXPECT_EQ("missing-english-key src/a.c 1:65 " + key, Findings(*view)[0]) << i;
  }
}

}  // namespace
}  // namespace locale_keys
