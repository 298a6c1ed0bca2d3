// `locale_keys lsp` with Neovim's built-in client, headless: it starts the
// server, opens a buffer, edits it and stops the server, and the text the
// server holds (as its verbose log shows it) is the buffer's.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "project_tree.h"
#include "test_util.h"

namespace {

uint32_t Fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

class LspNeovimTest : public ProjectTree {};

TEST_F(LspNeovimTest, OpensEditsAndStopsTheServer) {
  if (system("command -v nvim >/dev/null 2>&1") != 0) GTEST_SKIP() << "nvim is not installed";
  Write("src/main.c", "#include \"locale.h\"\nint main(void) {\n  GetLocaleText(\"menu_start\");\n}\n");
  Write("locales/en.txt", "[menu_start]\nStart\n");
  const std::string log = base_ + "/server.log", text = base_ + "/buffer.txt", result = base_ + "/result";
  const std::string command =
      "cd '" + root_ + "' && LK_SERVER='" LOCALE_KEYS_BINARY "' LK_ROOT='" + root_ + "' LK_LOG='" + log +
      "' LK_TEXT='" + text + "' LK_RESULT='" + result +
      "' timeout 60 nvim --headless --clean -n -i NONE -c 'luafile " LOCALE_KEYS_SOURCE_DIR
      "/tests/lsp_nvim.lua' >/dev/null 2>&1 </dev/null";
  ASSERT_EQ(0, system(command.c_str()));
  ASSERT_EQ("ok", ReadFile(result)) << ReadFile(log);
  // The last document line of the log is the server's text after the edits.
  const std::string server_log = ReadFile(log);
  size_t at = server_log.rfind("locale_keys lsp: src/main.c: version ");
  ASSERT_NE(std::string::npos, at) << server_log;
  std::string line = server_log.substr(at, server_log.find('\n', at) - at);
  const std::string buffer = ReadFile(text);
  char expected[64];
  snprintf(expected, sizeof expected, ", %zu bytes, fnv1a32 %08x", buffer.size(), Fnv1a(buffer));
  EXPECT_NE(std::string::npos, line.find(expected)) << line << "\nbuffer:\n" << buffer;
  EXPECT_EQ(std::string::npos, server_log.find("didChange with")) << server_log;
  EXPECT_NE(std::string::npos, server_log.find("<- shutdown (id ")) << server_log;
  EXPECT_NE(std::string::npos, server_log.find("<- exit")) << server_log;
}

}  // namespace
