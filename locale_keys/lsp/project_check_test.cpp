/*
 * Runs small projects on disk through a ProjectChecker, applies each Update to a ProjectModel and
 * compares the model's diagnostics, as lines of text, with lint's findings for the same files or
 * with a model checked from nothing. All changes go through one helper, which also makes the
 * second check an Update may ask for. Two tests use fixed projects and spell out the expected
 * lines; the parameterized one makes random edits and compares after each step. A checker and its
 * model belong together over a sequence, since each check builds on what earlier ones left in
 * both.
 */
#include "lsp/project_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "git_repo.h"
#include "lint/lint.h"
#include "project/project_view.h"
#include "project_dir.h"
#include "random_project.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

// The helpers are static and take the checker and the model, so a test can keep one pair over many
// changes while another starts from nothing beside it.
class ProjectCheckTest : public ProjectDir {
 protected:
  // Checks `changes` into `model`, and every translation again when the
  // check asks for it.
  static void Check(ProjectChecker* checker, ProjectModel* model, const Changes& changes,
                    const OpenTexts& open) {
    Update update = checker->check(*model, changes, open, [] { return false; });
    // A failure here returns from this helper alone, not from the test that called it.
    ASSERT_FALSE(update.cancelled);
    const bool again = update.recheck_all;
    model->apply(std::move(update));
    if (again) {
      // With listing set, check() takes every translation and cannot set recheck_all again, so the
      // recursion goes one level deep.
      Changes all;
      all.listing = true;
      Check(checker, model, all, open);
    }
  }

  // A model checked from nothing.
  static std::unique_ptr<ProjectModel> Fresh(const OpenTexts& open) {
    auto model = std::make_unique<ProjectModel>(PositionEncoding::kUtf16);
    // A checker of its own, so no suggester or history kept from earlier checks can affect the
    // result.
    ProjectChecker checker(PositionEncoding::kUtf16, 2);
    Changes everything;
    everything.everything = true;
    Check(&checker, model.get(), everything, open);
    return model;
  }

  // The three numbers are line, byte column and UTF-16 column. In the first test a two-byte letter
  // stands before the call, so the key starts at byte 19 but UTF-16 unit 18, printed as 2:19:18.
  static std::string Line(const Finding& f) {
    return f.path + " " + rule_info(f.rule).id + " " + std::to_string(f.file_line) + ":" +
           std::to_string(f.file_column) + ":" + std::to_string(f.utf16_column) + " " + f.message +
           " " + f.suggestion.value_or("-");
  }

  // Every diagnostic of `model`, by path, each in lint's order; with its
  // range when `ranges`.
  static std::vector<std::string> Diagnostics(const ProjectModel& model, bool ranges) {
    std::vector<std::string> out;
    for (const std::string& path : model.paths_with_diagnostics())
      for (const Diagnostic* d : model.diagnostics(path)) {
        const Range& r = d->range;
        out.push_back(Line(d->finding) +
                      (ranges ? " @" + std::to_string(r.start.line) + ":" + std::to_string(r.start.character) +
                                    "-" + std::to_string(r.end.line) + ":" + std::to_string(r.end.character)
                              : ""));
      }
    return out;
  }

  // lint's findings for the project with `open` over its files, by path.
  static std::vector<std::string> Lint(const OpenTexts& open) {
    ViewRequest request;
    request.needs = Needs::kWholeRun;
    request.history = true;
    for (const auto& [path, text] : open) request.overlay[path] = text->text;
    std::vector<Finding> findings = lint_findings(*ProjectView::build(request));
    // The model's paths come sorted from a std::set, so lint's list is sorted too; the sort must
    // be stable to keep lint's order within a file.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.path < b.path; });
    std::vector<std::string> out;
    for (const Finding& f : findings) out.push_back(Line(f));
    return out;
  }
};

TEST_F(ProjectCheckTest, TheFindingsAreLintsWithTheirPlaces) {
  // Slots follow the order here: menu_start is 0, rounds is 1. No call below passes skip_button,
  // yet the expected list has no unused-key line for it.
  Write("locales/en.txt", "[menu_start]\nStart\n[rounds]\n%d of %d\n[unused]\nU\n[skip_button]\nS\n");
  Write("locales/de.txt", "[menu_start]\nStarten\n[rounds]\n%s von %d\n[menu_strat]\nX\n");
  Write("src/a.c", "GetLocaleText(\"menu_start\");\n\xc3\xa9 GetLocaleText(\"menu_strat\");\n"
                   "FormatLocaleText(b, n, \"rounds\", 1, 2);\n");
  Enter();
  auto model = Fresh({});
  EXPECT_EQ(Lint({}), Diagnostics(*model, false));
  EXPECT_EQ((std::vector<std::string>{
                "locales/de.txt missing-translation 1:0:0 translation lacks the English key [unused] - @0:0-0:0",
                "locales/de.txt missing-translation 1:0:0 translation lacks the English key [skip_button] - @0:0-0:0",
                "locales/de.txt format-mismatch 4:1:1 key [rounds]: argument 1: English has %d (int), the "
                "translation has %s (char *) - @3:0-3:2",
                "locales/de.txt stale-key 5:0:0 key [menu_strat] is not in English; did you mean "
                "[menu_start]? menu_start @4:0-4:12",
                "locales/en.txt unused-key 5:0:0 unused key [unused] - @4:0-4:8",
                "src/a.c missing-english-key 2:19:18 locale call missing English key [menu_strat]; did you "
                "mean [menu_start]? menu_start @1:17-1:27",
            }),
            Diagnostics(*model, true));
  // The misspelt key has no slot in English, so the file's uses are slot 0 and slot 1, the latter
  // with the format bit.
  EXPECT_EQ((std::vector<uint16_t>{0, 1 | kFormatUse}), model->source("src/a.c")->keys);
  EXPECT_EQ(1, model->uses().format_files[1]);
  ASSERT_NE(nullptr, model->english());
  EXPECT_EQ(1u, model->translations().size());
}

// In a git work tree the translations are judged against the history as
// lint judges them, the open documents counting as the work tree's; the
// history is read again when a check says it moved.
TEST_F(ProjectCheckTest, OutdatedTranslationsAsLintFindsThem) {
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  GitRepo repo(root_);
  Write("locales/en.txt", "[greeting]\nHello\n[farewell]\nGoodbye\n");
  Write("locales/de.txt", "[greeting]\nHallo\n[farewell]\nTschuess\n");
  Write("src/a.c", "GetLocaleText(\"greeting\"); GetLocaleText(\"farewell\");\n");
  repo.Commit("Start");
  // German stays as it was, so greeting becomes outdated; farewell has the same English text in
  // both commits and does not.
  Write("locales/en.txt", "[greeting]\nHi\n[farewell]\nGoodbye\n");
  const std::string hi = repo.Commit("Say hi").substr(0, 7);
  Enter();
  ProjectModel model(PositionEncoding::kUtf16);
  ProjectChecker checker(PositionEncoding::kUtf16, 2);
  Changes everything;
  everything.everything = true;
  Check(&checker, &model, everything, {});
  const std::string greeting = "locales/de.txt outdated-translation 1:0:0 key [greeting] is outdated: English "
                               "changed in " + hi + " (2024-01-02) from \"Hello\" to \"Hi\" - @0:0-0:10";
  EXPECT_EQ(std::vector<std::string>{greeting}, Diagnostics(model, true));
  EXPECT_EQ(Lint({}), Diagnostics(model, false));

  // German brought up to date in the editor; English's farewell changed there.
  OpenTexts open;
  open["locales/de.txt"] = std::make_shared<OpenText>(OpenText{"[greeting]\nHallo!\n[farewell]\nTschuess\n", 1});
  // Naming de.txt alone limits the view to it and English. Its new greeting text counts as brought
  // up to date before any commit.
  Changes german;
  german.translations.insert("locales/de.txt");
  Check(&checker, &model, german, open);
  EXPECT_EQ(std::vector<std::string>{}, Diagnostics(model, true));
  open["locales/en.txt"] = std::make_shared<OpenText>(OpenText{"[greeting]\nHi\n[farewell]\nBye\n", 1});
  Changes english;
  // An English change makes check() look at every translation, so de.txt gets its finding without
  // being named. The keys keep their slots, so no source is scanned again.
  english.english = true;
  Check(&checker, &model, english, open);
  const std::string farewell = "locales/de.txt outdated-translation 3:0:0 key [farewell] is outdated: English "
                               "changed in the work tree from \"Goodbye\" to \"Bye\" - @2:0-2:10";
  EXPECT_EQ(std::vector<std::string>{farewell}, Diagnostics(model, true));
  EXPECT_EQ(Lint(open), Diagnostics(model, false));

  // Both committed as the editor has them: the history moved.
  open.clear();
  Write("locales/de.txt", "[greeting]\nHallo!\n[farewell]\nTschuess\n");
  Write("locales/en.txt", "[greeting]\nHi\n[farewell]\nBye\n");
  const std::string bye = repo.Commit("Say bye").substr(0, 7);
  // The texts are the ones the closed documents had, so this flag alone must make the finding name
  // the commit instead of the work tree.
  Changes moved;
  moved.history = true;
  Check(&checker, &model, moved, open);
  EXPECT_EQ(std::vector<std::string>{"locales/de.txt outdated-translation 3:0:0 key [farewell] is outdated: "
                                     "English changed in " + bye + " (2024-01-03) from \"Goodbye\" to \"Bye\" "
                                     "- @2:0-2:10"},
            Diagnostics(model, true));
  EXPECT_EQ(Lint(open), Diagnostics(model, false));
}

// After any sequence of changes, in the editor or on disk, the model holds
// what a check from nothing finds, and that is lint's findings. Seeds 1 to
// 30 in three shards that run at once, ten seeds each.
class ProjectCheckShard : public ProjectCheckTest, public testing::WithParamInterface<unsigned> {};

TEST_P(ProjectCheckShard, ChangesCheckedOneByOneGiveWhatACheckFromNothingGives) {
  Enter();
  // Shard 0 takes seeds 1, 4, up to 28, shard 1 takes 2 to 29 and shard 2 takes 3 to 30. The step
  // must equal the number of shards, or seeds repeat or drop out.
  for (unsigned seed = 1 + GetParam(); seed <= 30; seed += 3) {
    RemoveTree(root_);
    MakeDirs(root_);
    // The directory made anew is not the one the process stood in, and the checks read relative
    // paths, so each seed enters it again.
    ASSERT_EQ(0, chdir(root_.c_str()));
    RandomProject project(seed);
    project.WriteTo(root_);
    OpenTexts open;
    ProjectModel model(PositionEncoding::kUtf16);
    ProjectChecker checker(PositionEncoding::kUtf16, 2);
    Changes first;
    first.everything = true;
    Check(&checker, &model, first, open);
    // Seeded, so the seed in a failure message is enough to repeat the same choices.
    std::mt19937 rng(seed);
    for (int step = 0; step < 25; step++) {
      RandomProject::Edit edit = project.NextEdit();
      Changes changes;
      const bool in_editor = !edit.remove && rng() % 2 == 0;
      if (in_editor) {
        open[edit.path] = std::make_shared<OpenText>(OpenText{edit.text, step});
      } else {
        // Left in the map, the open text would hide what is written to disk next.
        open.erase(edit.path);  // closed, and then changed on disk
        if (edit.remove) unlink(Path(edit.path).c_str());
        else WriteFile(Path(edit.path), edit.text);
      }
      // English is tested first because its path has the locales/ prefix too.
      if (edit.path == "locales/en.txt") changes.english = true;
      else if (edit.path.rfind("locales/", 0) == 0) changes.translations.insert(edit.path);
      else changes.sources.insert(edit.path);
      // A change on disk may add or drop a file, and check() scans a source the model does not
      // know only after a new walk.
      changes.rewalk = !in_editor;
      Check(&checker, &model, changes, open);
      const std::vector<std::string> got = Diagnostics(model, true);
      ASSERT_EQ(Diagnostics(*Fresh(open), true), got) << "seed " << seed << " step " << step << " " << edit.path;
      ASSERT_EQ(Lint(open), Diagnostics(model, false)) << "seed " << seed << " step " << step;
    }
  }
}

// Range leaves out its end, so the parameters are 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Shards, ProjectCheckShard, testing::Range(0u, 3u));

}  // namespace
}  // namespace locale_keys::lsp
