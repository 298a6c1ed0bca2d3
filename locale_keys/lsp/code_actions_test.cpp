#include "lsp/code_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fix/fix.h"
#include "lsp/jsonrpc.h"
#include "lsp_workspace.h"
#include "project/project_view.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

class CodeActionsTest : public LspWorkspace {
 protected:
  // The code actions for the range from (line, from) to (line, to) in `path`.
  json Actions(const std::string& path, int line, int from, int to, bool document_changes = true,
               const json& context = json::object()) {
    json params = At(path);
    params["range"] = {{"start", {{"line", (unsigned)line}, {"character", (unsigned)from}}},
                       {"end", {{"line", (unsigned)line}, {"character", (unsigned)to}}}};
    params["context"] = context;
    return code_action_request(Requests(), params, document_changes);
  }

  // The titles of `actions`.
  static std::vector<std::string> Titles(const json& actions) {
    std::vector<std::string> titles;
    for (const json& a : actions) {
      EXPECT_EQ("quickfix", a["kind"]);
      titles.push_back(a["title"]);
    }
    return titles;
  }
};

const char kMenuEnglish[] = "[menu_start]\nStart\n\n[menu_quit]\nQuit\n";

TEST_F(CodeActionsTest, AMissingKeyIsReplacedByTheSuggestionOrAddedToEnglish) {
  Write("locales/en.txt", kMenuEnglish);
  // Columns in UTF-16: "é" is one unit, the emoji two.
  Write("src/main.c", "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu_strat\");\n");
  Check();
  // On the key (its characters 25 to 35), at either end or inside.
  for (int at : {25, 30, 35}) {
    const json actions = Actions("src/main.c", 0, at, at);
    ASSERT_EQ((std::vector<std::string>{"Replace with [menu_start]",
                                        "Add [menu_strat] to locales/en.txt"}),
              Titles(actions));
    const json diagnostic = {
        {"range",
         {{"start", {{"line", 0}, {"character", 25}}}, {"end", {{"line", 0}, {"character", 35}}}}},
        {"severity", 1},
        {"code", "missing-english-key"},
        {"source", "locale_keys"},
        {"message", "locale call missing English key [menu_strat]; did you mean [menu_start]?"}};
    EXPECT_EQ(json::array({diagnostic}), actions[0]["diagnostics"]);
    EXPECT_EQ(true, actions[0]["isPreferred"]);
    EXPECT_EQ(
        (std::map<std::string, std::string>{
            {"src/main.c", "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu_start\");\n"}}),
        Apply(actions[0]["edit"]));
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"locales/en.txt", std::string(kMenuEnglish) + "[menu_strat]\n\n"}}),
              Apply(actions[1]["edit"]));
  }
  EXPECT_EQ(json::array(), Actions("src/main.c", 0, 0, 24));
  EXPECT_EQ(json::array(), Actions("src/main.c", 0, 25, 25, true, {{"only", {"refactor"}}}));
  EXPECT_EQ(2u, Actions("src/main.c", 0, 25, 25, true, {{"only", {"quickfix"}}}).size());

  // English a link to a file outside the project: the suggestion stays, no
  // key is offered for English.
  remove(Path("locales/en.txt").c_str());
  WriteFile(base_ + "/en.txt", kMenuEnglish);
  Symlink(base_ + "/en.txt", "locales/en.txt");
  Check();
  EXPECT_EQ((std::vector<std::string>{"Replace with [menu_start]"}),
            Titles(Actions("src/main.c", 0, 30, 30)));
}

TEST_F(CodeActionsTest, TheNewEnglishEntryGoesWhereFixWouldPutAKeyThatComesLast) {
  const struct {
    std::string english, after;
  } cases[] = {
      // After the entry of English's last key, blank lines and all.
      {"[a]\nA\n\n", "[a]\nA\n\n[new_key]\n\n"},
      // A last line without its line break gets one first.
      {"[a]\nA", "[a]\nA\n[new_key]\n\n"},
      // In the file's own line ending.
      {"[a]\r\nA\r\n", "[a]\r\nA\r\n[new_key]\r\n\r\n"},
      // After the first entry of the last key, as fix places entries.
      {"[a]\nA\n[b]\nB\n[a]\nA2\n", "[a]\nA\n[b]\nB\n[new_key]\n\n[a]\nA2\n"},
      // Before the first entry when English has none, after the comments.
      {"# keys\n", "# keys\n[new_key]\n\n"},
  };
  Write("src/main.c", "GetLocaleText(\"new_key\");\n");
  for (const auto& c : cases) {
    Write("locales/en.txt", c.english);
    Check();
    const json actions = Actions("src/main.c", 0, 16, 16);
    ASSERT_EQ(std::vector<std::string>{"Add [new_key] to locales/en.txt"}, Titles(actions))
        << c.english;
    EXPECT_EQ(c.after, Apply(actions[0]["edit"])["locales/en.txt"]) << c.english;
  }
}

TEST_F(CodeActionsTest, KeysThatCannotBeHeadersGetNoEntry) {
  Write("locales/en.txt", kMenuEnglish);
  Write("src/main.c", std::string("GetLocaleText(\"a]b\"); GetLocaleText(\"") +
                          std::string(130, 'k') + "\"); GetLocaleText(\"bad\xff\");"
                          " GetLocaleText(\"a\\\\b\");\n");
  Check();
  EXPECT_EQ(json::array(), Actions("src/main.c", 0, 0, 300));
}

TEST_F(CodeActionsTest, ActionsUseTheEditorsTextAndVersionAndNameTheClientsDiagnostics) {
  Write("locales/en.txt", kMenuEnglish);
  Write("src/main.c", "int x;\n");
  Open("src/main.c", "x\nGetLocaleText(\"menu_qit\");\n", 7);
  Open("locales/en.txt", "[menu_quit]\nQuit\n", 3);
  Check();
  const json mine = {
      {"range",
       {{"start", {{"line", 1}, {"character", 15}}}, {"end", {{"line", 1}, {"character", 23}}}}},
      {"code", "missing-english-key"},
      {"source", "locale_keys"},
      {"message", "as the client shows it"}};
  const json other = {
      {"range", mine["range"]}, {"code", "missing-english-key"}, {"source", "another"}};
  const json actions = Actions("src/main.c", 1, 20, 20, true, {{"diagnostics", {other, mine}}});
  ASSERT_EQ(
      (std::vector<std::string>{"Replace with [menu_quit]", "Add [menu_qit] to locales/en.txt"}),
      Titles(actions));
  for (const json& a : actions) EXPECT_EQ(json::array({mine}), a["diagnostics"]);
  EXPECT_EQ(Uri("src/main.c"), actions[0]["edit"]["documentChanges"][0]["textDocument"]["uri"]);
  EXPECT_EQ(7, actions[0]["edit"]["documentChanges"][0]["textDocument"]["version"]);
  EXPECT_EQ("x\nGetLocaleText(\"menu_quit\");\n", Apply(actions[0]["edit"])["src/main.c"]);
  EXPECT_EQ("[menu_quit]\nQuit\n[menu_qit]\n\n", Apply(actions[1]["edit"])["locales/en.txt"]);
  // Without documentChanges: changes by URI.
  const json plain = Actions("src/main.c", 1, 20, 20, false);
  EXPECT_EQ(
      json::object({{Uri("src/main.c"), {{{"range", mine["range"]}, {"newText", "menu_quit"}}}}}),
      plain[0]["edit"]["changes"]);
}

// Runs `locale_keys fix --add-missing --write` in the working directory.
void FixAddMissing() {
  ViewRequest request;
  request.needs = Needs::kEnglish;
  std::unique_ptr<ProjectView> view = ProjectView::build(request);
  FixActions add;
  add.add_missing = true;
  ASSERT_EQ(0, run_fix(*view, add, true));
}

TEST_F(CodeActionsTest, AddingTheMissingKeysMakesWhatFixMakes) {
  const std::string english = "# menu\n[a]\nA\n---\nA2\n\n[b]\n  B\n[c]\nC %d\n\n[d]\nD\n[e]\nE\n";
  const struct {
    std::string translation;
    int added;
  } cases[] = {
      {"[c]\nCc %d\n", 4},
      {"# nothing yet\n", 5},
      {"", 5},
      {"[e]\r\nEe\r\n[a]\r\nAa", 3},           // CRLF, no last line break, keys out of order
      {"[b]\nBb\n[zz]\nstale\n[b]\nB2\n", 4},  // repeated and stale keys stay
      {"[a]\nAa\n[b]\nBb\n[c]\nCc\n[d]\nDd\n", 1},
  };
  for (const auto& c : cases) {
    Write("locales/en.txt", english);
    Write("locales/de.txt", c.translation);
    Check();
    const json actions = Actions("locales/de.txt", 0, 0, 0);
    ASSERT_EQ(1u, actions.size()) << c.translation;
    EXPECT_EQ(c.added == 1
                  ? "Add the missing key to locales/de.txt"
                  : "Add the " + std::to_string(c.added) + " missing keys to locales/de.txt",
              actions[0]["title"]);
    // It fixes the file's missing-translation diagnostics (as the model has
    // them, when the client names none).
    EXPECT_EQ((size_t)c.added, actions[0]["diagnostics"].size());
    for (const json& d : actions[0]["diagnostics"]) EXPECT_EQ("missing-translation", d["code"]);
    const std::string edited = Apply(actions[0]["edit"])["locales/de.txt"];
    FixAddMissing();
    EXPECT_EQ(ReadFile(Path("locales/de.txt")), edited) << c.translation;
    // Nothing is left to add.
    Check();
    EXPECT_EQ(json::array(), Actions("locales/de.txt", 0, 0, 0));
  }
}

TEST_F(CodeActionsTest, NoKeysAreAddedWhereFixWouldRefuse) {
  const struct {
    std::string english, translation;
  } cases[] = {
      {"[a]\nA\n[b]\n", "[a]\nAa\n"},                             // an English entry without value
      {"# no keys\n", ""},                                        // English without keys
      {"[a]\nA\n[b]\nB\n", std::string(511, 'x') + "[a]\nAa\n"},  // a header inside a longer line
      {"[a]\nA\n[b]\nB\xff\n", "[a]\nAa\n"},                      // a text JSON cannot carry
  };
  for (const auto& c : cases) {
    Write("locales/en.txt", c.english);
    Write("locales/de.txt", c.translation);
    Check();
    EXPECT_EQ(json::array(), Actions("locales/de.txt", 0, 0, 0)) << c.english;
  }
  // A translation that is a link to a file outside the project.
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n");
  remove(Path("locales/de.txt").c_str());
  WriteFile(base_ + "/outside.txt", "[a]\nAa\n");
  Symlink(base_ + "/outside.txt", "locales/de.txt");
  Check();
  EXPECT_EQ(json::array(), Actions("locales/de.txt", 0, 0, 0));
}

TEST_F(CodeActionsTest, MalformedParamsAreInvalid) {
  Write("locales/en.txt", kMenuEnglish);
  Check();
  try {
    code_action_request(Requests(), At("src/main.c"), true);
    FAIL() << "no error";
  } catch (const RpcError& e) {
    EXPECT_EQ(error_code::kInvalidParams, e.code);
  }
}

}  // namespace
}  // namespace locale_keys::lsp
