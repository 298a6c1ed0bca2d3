// End-to-end tests of the language server's requests through the tests'
// own client: completion, hover, definition, references, document symbols
// and a rename refused, on a small project, with exact answers.
#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_process.h"
#include "project_tree.h"

using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

const char kMain[] =
    "int main(void) {\n"
    "  GetLocaleText(\"menu_start\");\n"
    "  FormatLocaleText(buf, sizeof buf, \"menu_stats\", 3, 4);\n"
    "  GetLocaleText(\"gone\");\n"
    "}\n";

class LspFeaturesTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_stats]\nStats: %d\nof %d\n\n[title]\nA *bold* `title`\n");
    Write("locales/de.txt", "[menu_start]\n---\n\n[menu_stats]\nStatistik: %d\nvon %d\n");
    Write("locales/fr.txt", "[title]\nTitre &amp; plus\n- sous-titre\n===\n  2024. an\n");
    Write("src/main.c", kMain);
    Write("src/ui/menu.c", "void menu(void) { GetLocaleText(\"menu_start\"); }\nvoid quit(void) { GetLocaleText(\"gone\"); }\n");
  }

  // "path line:character-line:character" of each Location, or "null".
  Lines Places(const LspSession& s, const json& locations) {
    if (locations.is_null()) return {"null"};
    Lines lines;
    for (const json& l : locations) {
      std::string path = l["uri"].get<std::string>().substr(s.Uri("").size() + 1);
      lines.push_back(path + " " + RangeText(l["range"]));
    }
    return lines;
  }

  static std::string RangeText(const json& r) {
    return std::to_string(r["start"]["line"].get<int>()) + ":" + std::to_string(r["start"]["character"].get<int>()) +
           "-" + std::to_string(r["end"]["line"].get<int>()) + ":" + std::to_string(r["end"]["character"].get<int>());
  }

  // A session whose first check is in.
  struct Checked : LspSession {
    explicit Checked(const std::string& root, const json& capabilities = json::object())
        : LspSession(root, capabilities) {
      WaitFor([this] { return Diagnostics("src/main.c") != nullptr; });
    }
  };

  // "label|detail|range|newText" of each completion item, or "null".
  static Lines Items(const json& result) {
    if (result.is_null()) return {"null"};
    Lines lines;
    for (const json& item : result["items"])
      lines.push_back(item["label"].get<std::string>() + "|" + item["detail"].get<std::string>() + "|" +
                      RangeText(item["textEdit"]["range"]) + "|" + item["textEdit"]["newText"].get<std::string>());
    return lines;
  }
};

TEST_F(LspFeaturesTest, CompletesTheKeyBeingTyped) {
  Checked s(root_);
  s.Open("src/main.c",
         "  GetLocaleText(\"menu_sxx\");\n"
         "  FormatLocaleText(buf, n, \"\n"
         "  FormatLocaleText(buf, n, \"a\", \"\");\n"
         "  GetLocaleText(\"menu_start\") + x;\n");
  struct Case {
    int line, character;
    Lines items;
  } cases[] = {
      // The whole key up to its closing quote is replaced.
      {0, 22, {"menu_start|Start|0:17-0:25|menu_start", "menu_stats|Stats: %d of %d|0:17-0:25|menu_stats"}},
      {0, 17,
       {"menu_start|Start|0:17-0:25|menu_start", "menu_stats|Stats: %d of %d|0:17-0:25|menu_stats",
        "title|A *bold* `title`|0:17-0:25|title"}},
      // No closing quote on the line: up to the position.
      {1, 28,
       {"menu_start|Start|1:28-1:28|menu_start", "menu_stats|Stats: %d of %d|1:28-1:28|menu_stats",
        "title|A *bold* `title`|1:28-1:28|title"}},
      {2, 29, {}},          // "a": no key starts so
      {2, 34, {"null"}},    // a string after the key
      {2, 20, {"null"}},    // outside any string
      {3, 33, {"null"}},    // after the call
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.items, Items(s.Call("textDocument/completion", s.At("src/main.c", c.line, c.character))))
        << c.line << ":" << c.character;
  // Not in a locale file.
  EXPECT_EQ(Lines{"null"}, Items(s.Call("textDocument/completion", s.At("locales/en.txt", 0, 3))));
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, ALongListOfKeysIsCutAndSaysSo) {
  std::string english;
  for (int i = 0; i < 105; i++) english += "[k" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + "]\nText\n";
  Write("locales/en.txt", english);
  Checked s(root_);
  s.Open("src/main.c", "GetLocaleText(\"k\");\nGetLocaleText(\"k10\");\n");
  json all = s.Call("textDocument/completion", s.At("src/main.c", 0, 16));
  EXPECT_EQ(true, all["isIncomplete"]);
  ASSERT_EQ(100u, all["items"].size());
  EXPECT_EQ("k099", all["items"][99]["label"]);
  json few = s.Call("textDocument/completion", s.At("src/main.c", 1, 18));
  EXPECT_EQ(false, few["isIncomplete"]);
  EXPECT_EQ(5u, few["items"].size());
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, HoverShowsEveryLanguagesText) {
  Checked s(root_);
  const std::string stats =
      "`menu_stats`\n\n- **en**: Stats: %d  \n  of %d\n- **de**: Statistik: %d  \n  von %d\n- **fr**: *lacks the key*\n";
  struct Case {
    std::string path;
    int line, character;
    std::string markdown;  // "" for null
    std::string range;
  } cases[] = {
      {"src/main.c", 1, 18, "`menu_start`\n\n- **en**: Start\n- **de**: *has no value*\n- **fr**: *lacks the key*\n",
       "1:17-1:27"},
      {"src/main.c", 2, 38, stats, "2:37-2:47"},
      {"src/main.c", 2, 47, stats, "2:37-2:47"},  // just after the key
      {"src/main.c", 3, 17,
       "`gone`\n\n- **en**: *lacks the key*\n- **de**: *lacks the key*\n- **fr**: *lacks the key*\n", "3:17-3:21"},
      {"src/main.c", 2, 10, "", ""},
      // Markdown's marks in a text are escaped, and those that begin a block
      // at the start of a line.
      {"locales/fr.txt", 0, 0,
       "`title`\n\n- **en**: A \\*bold\\* \\`title\\`\n- **de**: *lacks the key*\n"
       "- **fr**: Titre \\&amp; plus  \n  \\- sous-titre  \n  \\===  \n    2024\\. an\n",
       "0:1-0:6"},
      {"locales/de.txt", 3, 4, stats, "3:1-3:11"},
      {"locales/de.txt", 4, 0, "", ""},  // a value line
  };
  for (const Case& c : cases) {
    const json hover = s.Call("textDocument/hover", s.At(c.path, c.line, c.character));
    if (c.markdown.empty()) {
      EXPECT_TRUE(hover.is_null()) << c.path << " " << c.line << ":" << c.character << " " << hover.dump();
      continue;
    }
    EXPECT_EQ("markdown", hover["contents"]["kind"]);
    EXPECT_EQ(c.markdown, hover["contents"]["value"]) << c.path << " " << c.line << ":" << c.character;
    EXPECT_EQ(c.range, RangeText(hover["range"]));
  }
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, RequestsReadTheEditorsTextAndTheLastCheck) {
  Checked s(root_);
  // Positions in UTF-16 after a character outside the BMP; the text is the
  // editor's, unsaved.
  s.Open("src/main.c", "/*\xf0\x9f\x98\x80*/GetLocaleText(\"title\");\n");
  const json hover = s.Call("textDocument/hover", s.At("src/main.c", 0, 22));
  EXPECT_EQ(json({{"start", {{"line", 0}, {"character", 21}}}, {"end", {{"line", 0}, {"character", 26}}}}),
            hover["range"]);
  // A translation edited in the editor: its text once checked.
  s.Open("locales/fr.txt", "[title]\nLe titre\n");
  auto french = [&] {
    const std::string markdown = s.Call("textDocument/hover", s.At("src/main.c", 0, 22))["contents"]["value"];
    return markdown.substr(markdown.find("- **fr**"));
  };
  s.WaitFor([&] { return french() == "- **fr**: Le titre\n"; }, 5);
  EXPECT_EQ("- **fr**: Le titre\n", french());
  // A file outside the project, or not there: no answer, no error.
  EXPECT_TRUE(s.Call("textDocument/hover", {{"textDocument", {{"uri", "file:///nowhere/a.c"}}},
                                            {"position", {{"line", 0}, {"character", 0}}}})
                  .is_null());
  EXPECT_TRUE(s.Call("textDocument/hover", s.At("src/none.c", 0, 0)).is_null());
  // Params without a position: InvalidParams.
  std::string error;
  s.Call("textDocument/hover", s.At("src/main.c"), &error);
  EXPECT_EQ("the params have no position", error);
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, DefinitionLeadsToTheEnglishHeader) {
  Checked s(root_);
  struct Case {
    std::string path;
    int line, character;
    Lines places;
  } cases[] = {
      {"src/main.c", 1, 18, {"locales/en.txt 0:0-0:12"}},
      {"src/main.c", 2, 40, {"locales/en.txt 3:0-3:12"}},   // FormatLocaleText
      {"locales/de.txt", 3, 4, {"locales/en.txt 3:0-3:12"}},
      {"locales/en.txt", 7, 9, {"locales/en.txt 7:0-7:7"}},  // past the "]" on the header line
      {"src/main.c", 3, 18, {"null"}},                       // English lacks it
      {"src/main.c", 2, 10, {"null"}},
      {"locales/de.txt", 4, 2, {"null"}},                    // a value line
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.places, Places(s, s.Call("textDocument/definition", s.At(c.path, c.line, c.character))))
        << c.path << " " << c.line << ":" << c.character;
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, ReferencesAreEveryCallAndEveryEntry) {
  Checked s(root_);
  // One file open with unsaved text: its calls where the editor has them.
  s.Open("src/ui/menu.c",
         "// \xc3\xa9\n"
         "void menu(void) { GetLocaleText(\"menu_start\"); GetLocaleText(\"menu_start\"); }\n"
         "void quit(void) { GetLocaleText(\"gone\"); }\n");
  json params = s.At("locales/de.txt", 0, 3);
  EXPECT_EQ(Lines({"src/main.c 1:17-1:27", "src/ui/menu.c 1:33-1:43", "src/ui/menu.c 1:62-1:72",
                   "locales/en.txt 0:0-0:12", "locales/de.txt 0:0-0:12"}),
            Places(s, s.Call("textDocument/references", params)));
  params["context"] = {{"includeDeclaration", false}};
  EXPECT_EQ(Lines({"src/main.c 1:17-1:27", "src/ui/menu.c 1:33-1:43", "src/ui/menu.c 1:62-1:72",
                   "locales/de.txt 0:0-0:12"}),
            Places(s, s.Call("textDocument/references", params)));
  // A key English lacks: its calls.
  EXPECT_EQ(Lines({"src/main.c 3:17-3:21", "src/ui/menu.c 2:33-2:37"}),
            Places(s, s.Call("textDocument/references", s.At("src/main.c", 3, 17))));
  EXPECT_EQ(Lines({"locales/en.txt 7:0-7:7", "locales/fr.txt 0:0-0:7"}),
            Places(s, s.Call("textDocument/references", s.At("locales/fr.txt", 0, 1))));
  EXPECT_EQ(Lines{"null"}, Places(s, s.Call("textDocument/references", s.At("src/main.c", 0, 1))));
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, ALocaleFilesSymbolsAreItsEntries) {
  Checked s(root_);
  auto symbols = [&](const std::string& path) {
    json result = s.Call("textDocument/documentSymbol", s.At(path));
    if (result.is_null()) return Lines{"null"};
    Lines lines;
    for (const json& symbol : result)
      lines.push_back(symbol["name"].get<std::string>() + " " + std::to_string(symbol["kind"].get<int>()) + " " +
                      RangeText(symbol["range"]) + " " + RangeText(symbol["selectionRange"]));
    return lines;
  };
  EXPECT_EQ(Lines({"menu_start 20 0:0-1:5 0:0-0:12", "menu_stats 20 3:0-5:5 3:0-3:12",
                   "title 20 7:0-8:16 7:0-7:7"}),
            symbols("locales/en.txt"));
  // The editor's text: CRLF, a header with text after it, an entry with no
  // value line, a key with a character outside the BMP (two UTF-16 units).
  s.Open("locales/de.txt", "\xf0\x9f\x98\x80\r\n[a\xf0\x9f\x98\x80] note\r\nA\r\n\r\n[b]\r\n[c]\r\nC");
  EXPECT_EQ(Lines({"a\xf0\x9f\x98\x80 20 1:0-2:1 1:0-1:10", "b 20 4:0-4:3 4:0-4:3", "c 20 5:0-6:1 5:0-5:3"}),
            symbols("locales/de.txt"));
  EXPECT_EQ(Lines{"null"}, symbols("src/main.c"));
  EXPECT_EQ(0, s.ShutDown());
}

TEST_F(LspFeaturesTest, ARenameThatCannotReadATranslationIsRefused) {
  // Left out, fr.txt would keep [title] as a key English lacks, and its
  // translation would be lost. The server runs as "nobody" when the suite
  // runs as root, in a tree that is nobody's but for fr.txt's mode.
  chmod(base_.c_str(), 0755);
  if (geteuid() == 0)
    nftw(root_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return lchown(path, 65534, 65534); },
         16, FTW_PHYS);
  ASSERT_EQ(0, chmod(Path("locales/fr.txt").c_str(), 0));
  LspSession s(root_, json::object(), {}, true);
  s.WaitFor([&s] { return s.Diagnostics("src/main.c") != nullptr; });
  json params = s.At("locales/en.txt", 7, 2);
  params["newName"] = "heading";
  std::string error;
  EXPECT_EQ(json(), s.Call("textDocument/rename", params, &error));
  EXPECT_EQ("cannot rename [title]: locales/fr.txt cannot be read", error);
  chmod(Path("locales/fr.txt").c_str(), 0644);
}

}  // namespace
