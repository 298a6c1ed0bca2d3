// `locale_keys lsp`'s edits applied by Neovim's built-in client, headless:
// code actions and a rename, with the client taking plain changes (as
// Neovim 0.7 does) and versioned documentChanges; the buffers' texts after
// each step, exactly, and a translation's missing keys as fix adds them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "project_tree.h"
#include "test_util.h"

namespace {

class LspNeovimEditTest : public ProjectTree, public testing::WithParamInterface<bool> {};

const char kMenuEnglish[] = "[menu_start]\nStart\n\n[menu_quit]\nQuit\n";
const char kGerman[] = "[menu_quit]\nBeenden\n";

TEST_P(LspNeovimEditTest, CodeActionsAndRenameAreAppliedToTheBuffers) {
  if (system("command -v nvim >/dev/null 2>&1") != 0) GTEST_SKIP() << "nvim is not installed";
  Write("locales/en.txt", kMenuEnglish);
  Write("locales/de.txt", kGerman);
  Write("src/main.c",
        "int main(void) {\n"
        "  GetLocaleText(\"menu_strat\");\n"
        "  GetLocaleText(\"menu_help\");\n"
        "  GetLocaleText(\"menu_quit\");\n"
        "}\n");
  Write("src/other.c", "void f(void) { GetLocaleText(\"menu_quit\"); }\n");
  const std::string log = base_ + "/server.log", out = base_ + "/out", result = base_ + "/result";
  MakeDirs(out);
  const std::string command =
      "cd '" + root_ + "' && LK_SERVER='" LOCALE_KEYS_BINARY "' LK_ROOT='" + root_ + "' LK_LOG='" + log +
      "' LK_OUT='" + out + "' LK_RESULT='" + result + "' LK_DOCUMENT_CHANGES=" + (GetParam() ? "1" : "0") +
      " timeout 60 nvim --headless --clean -n -i NONE -c 'luafile " LOCALE_KEYS_SOURCE_DIR
      "/tests/lsp_nvim_edit.lua' >/dev/null 2>&1 </dev/null";
  ASSERT_EQ(0, system(command.c_str()));
  ASSERT_EQ("ok", ReadFile(result)) << ReadFile(log);

  // The suggestion replaced the key; English has the new key, its value
  // filled in.
  EXPECT_EQ(
      "int main(void) {\n"
      "  GetLocaleText(\"menu_start\");\n"
      "  GetLocaleText(\"menu_help\");\n"
      "  GetLocaleText(\"menu_quit\");\n"
      "}\n",
      ReadFile(out + "/actions.main.c"));
  const std::string english = std::string(kMenuEnglish) + "[menu_help]\nHelp\n";
  EXPECT_EQ(english, ReadFile(out + "/actions.en.txt"));

  // The translation as fix --add-missing --write makes it from the same files.
  const std::string german = ReadFile(out + "/added.de.txt");
  EXPECT_EQ("[menu_start]\nStart\n[menu_quit]\nBeenden\n[menu_help]\nHelp\n", german);
  Write("locales/en.txt", english);
  Write("locales/de.txt", kGerman);
  EXPECT_RUN(RunCompanion({"fix", "--add-missing", "--write"}), "",
             "locales/de.txt: 2 entries added, 0 entries removed\n", 0);
  EXPECT_EQ(ReadFile(Path("locales/de.txt")), german);

  // The rename, in the open buffers and in the file that was not open.
  EXPECT_EQ("-32803 cannot rename [menu_quit]: a key cannot hold \"]\", which ends its header",
            ReadFile(out + "/refusal"));
  EXPECT_EQ(
      "int main(void) {\n"
      "  GetLocaleText(\"menu_start\");\n"
      "  GetLocaleText(\"menu_help\");\n"
      "  GetLocaleText(\"menu_exit\");\n"
      "}\n",
      ReadFile(out + "/renamed.main.c"));
  EXPECT_EQ("void f(void) { GetLocaleText(\"menu_exit\"); }\n", ReadFile(out + "/renamed.other.c"));
  EXPECT_EQ("[menu_start]\nStart\n\n[menu_exit]\nQuit\n[menu_help]\nHelp\n", ReadFile(out + "/renamed.en.txt"));
  EXPECT_EQ("[menu_start]\nStart\n[menu_exit]\nBeenden\n[menu_help]\nHelp\n", ReadFile(out + "/renamed.de.txt"));
}

INSTANTIATE_TEST_SUITE_P(Edits, LspNeovimEditTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DocumentChanges" : "Changes";
                         });

}  // namespace
