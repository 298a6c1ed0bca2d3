// `locale_keys lsp` with Neovim's built-in client, headless: it starts the
// server, opens a buffer, edits it and stops the server, and the text the
// server holds (as its verbose log shows it) is the buffer's; and it sends
// the feature requests, whose answers are exactly what the files hold.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "project_tree.h"
#include "test_util.h"

namespace {

// Computes the 32-bit FNV-1a hash that the server's log gives as fnv1a32, so a test can compare
// texts without the log holding them. The product wraps modulo 2^32, as unsigned arithmetic does,
// and an empty text gives the starting value.
uint32_t Fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  // The bytes are taken unsigned: a negative char, as in UTF-8 text, would be sign-extended and
  // flip the upper 24 bits too.
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

class LspNeovimTest : public ProjectTree {
 protected:
  // Runs Neovim headless in the project with the Lua script `script` (in
  // tests/) and `env` ("NAME='value' ..."); true when it exited 0.
  bool RunNeovim(const std::string& script, const std::string& env) {
    // The paths and `env` go into a shell command inside single quotes, so none of them may hold
    // one. A hung Neovim is ended after 60 seconds and counts as a failure. Its output is
    // discarded, so a script can report only through files named in `env`.
    const std::string command = "cd '" + root_ + "' && LK_SERVER='" LOCALE_KEYS_BINARY "' LK_ROOT='" + root_ +
                                "' " + env + " timeout 60 nvim --headless --clean -n -i NONE -c 'luafile " +
                                LOCALE_KEYS_SOURCE_DIR "/tests/" + script + "' >/dev/null 2>&1 </dev/null";
    // A failed cd also ends in a nonzero status, because && then skips Neovim.
    return system(command.c_str()) == 0;
  }
};

TEST_F(LspNeovimTest, OpensEditsAndStopsTheServer) {
  if (system("command -v nvim >/dev/null 2>&1") != 0) GTEST_SKIP() << "nvim is not installed";
  Write("src/main.c", "#include \"locale.h\"\nint main(void) {\n  GetLocaleText(\"menu_start\");\n}\n");
  Write("locales/en.txt", "[menu_start]\nStart\n");
  const std::string log = base_ + "/server.log", text = base_ + "/buffer.txt", result = base_ + "/result";
  ASSERT_TRUE(RunNeovim("lsp_nvim.lua", "LK_LOG='" + log + "' LK_TEXT='" + text + "' LK_RESULT='" + result + "'"));
  // The exit status alone is not enough: the script must also have written "ok".
  ASSERT_EQ("ok", ReadFile(result)) << ReadFile(log);
  // The last document line of the log is the server's text after the edits.
  const std::string server_log = ReadFile(log);
  // The search runs from the end, since earlier versions of the same document may be logged with
  // other sizes and hashes.
  size_t at = server_log.rfind("locale_keys lsp: src/main.c: version ");
  ASSERT_NE(std::string::npos, at) << server_log;
  // Without a final newline the count is still large enough for substr to take the rest of the
  // log.
  std::string line = server_log.substr(at, server_log.find('\n', at) - at);
  const std::string buffer = ReadFile(text);
  char expected[64];
  // Size and hash must both match. The hash is padded to eight hex digits, and the longest result,
  // 46 characters, fits the array.
  snprintf(expected, sizeof expected, ", %zu bytes, fnv1a32 %08x", buffer.size(), Fnv1a(buffer));
  EXPECT_NE(std::string::npos, line.find(expected)) << line << "\nbuffer:\n" << buffer;
  EXPECT_EQ(std::string::npos, server_log.find("didChange with")) << server_log;
  // Both messages must be logged, so the client ended the server by the protocol's own sequence.
  EXPECT_NE(std::string::npos, server_log.find("<- shutdown (id ")) << server_log;
  EXPECT_NE(std::string::npos, server_log.find("<- exit")) << server_log;
}

TEST_F(LspNeovimTest, AnswersTheFeatureRequests) {
  using nlohmann::json;
  if (system("command -v nvim >/dev/null 2>&1") != 0) GTEST_SKIP() << "nvim is not installed";
  Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_stats]\nStats: %d\n");
  Write("locales/de.txt", "[menu_start]\nStarten\n");
  // A key after characters of two and four bytes: one and two UTF-16 units.
  Write("src/main.c",
        "int main(void) {\n"
        "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu_start\");\n"
        "  GetLocaleText(\"gone\");\n"
        "  FormatLocaleText(buf, sizeof buf, \"menu_s\");\n"
        "}\n");
  // Makes params with a position only; the document is named by the step's "file".
  auto at = [](int line, int character) { return json{{"position", {{"line", line}, {"character", character}}}}; };
  json references = at(1, 27);
  references["context"] = {{"includeDeclaration", true}};
  // Column 20 is within "gone" (17 to 21) and also within the "menu_stats" that replaces it (17 to
  // 27).
  json renamed = at(2, 20);
  renamed["context"] = {{"includeDeclaration", true}};
  // The order matters: the second references request must come after the edit, to find the new key
  // in a buffer that differs from the file.
  const json steps = {
      {{"file", "src/main.c"}, {"method", "textDocument/completion"}, {"params", at(3, 43)}},
      {{"file", "src/main.c"}, {"method", "textDocument/hover"}, {"params", at(1, 27)}},
      {{"file", "src/main.c"}, {"method", "textDocument/definition"}, {"params", at(1, 27)}},
      {{"file", "src/main.c"}, {"method", "textDocument/references"}, {"params", references}},
      // "gone" becomes "menu_stats" in the buffer: one finding less.
      {{"file", "src/main.c"}, {"edit", {2, 17, 2, 21, {"menu_stats"}, 1}}},
      {{"file", "src/main.c"}, {"method", "textDocument/references"}, {"params", renamed}},
      {{"file", "locales/de.txt"}, {"method", "textDocument/documentSymbol"}, {"params", json::object()}},
  };
  const std::string steps_path = base_ + "/steps.json", result = base_ + "/result", log = base_ + "/server.log";
  WriteFile(steps_path, steps.dump());
  ASSERT_TRUE(RunNeovim("lsp_nvim_requests.lua",
                        "LK_LOG='" + log + "' LK_STEPS='" + steps_path + "' LK_RESULT='" + result + "'"))
      << ReadFile(result) << ReadFile(log);
  const std::string text = ReadFile(result);
  ASSERT_NE(0u, text.size());
  // A JSON array begins with "[", so a result beginning with "e" is not one; it is shown here
  // before json::parse would throw on it.
  ASSERT_NE('e', text[0]) << text << "\n" << ReadFile(log);
  const json answers = json::parse(text);
  // The edit step has an answer too, so answers[i] belongs to steps[i], and the checks below pass
  // over index 4.
  ASSERT_EQ(steps.size(), answers.size()) << text;

  const std::string root_uri = "file://" + root_ + "/";
  auto range = [](int line, int from, int end_line, int to) {
    return json{{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", end_line}, {"character", to}}}};
  };
  auto location = [&](const std::string& path, const json& r) { return json{{"uri", root_uri + path}, {"range", r}}; };
  auto item = [&](const std::string& key, const std::string& detail, int order) {
    return json{{"label", key},
                {"kind", 21},
                {"detail", detail},
                {"sortText", "0000000" + std::to_string(order)},
                {"textEdit", {{"range", range(3, 37, 3, 43)}, {"newText", key}}}};
  };
  EXPECT_EQ(json({{"isIncomplete", false}, {"items", {item("menu_start", "Start", 1), item("menu_stats", "Stats: %d", 2)}}}),
            answers[0]);
  EXPECT_EQ(json({{"contents", {{"kind", "markdown"}, {"value", "`menu_start`\n\n- **en**: Start\n- **de**: Starten\n"}}},
                  {"range", range(1, 25, 1, 35)}}),
            answers[1]);
  EXPECT_EQ(json::array({location("locales/en.txt", range(0, 0, 0, 12))}), answers[2]);
  EXPECT_EQ(json::array({location("src/main.c", range(1, 25, 1, 35)), location("locales/en.txt", range(0, 0, 0, 12)),
                         location("locales/de.txt", range(0, 0, 0, 12))}),
            answers[3]);
  // Only two places: the call as edited, now ten units long, and the English entry, as de.txt has
  // no menu_stats.
  EXPECT_EQ(json::array({location("src/main.c", range(2, 17, 2, 27)), location("locales/en.txt", range(3, 0, 3, 12))}),
            answers[5]);
  // The range runs to the end of the value, "Starten" being 7 units, while the selection covers
  // just the 12 of the header.
  EXPECT_EQ(json::array({{{"name", "menu_start"},
                          {"kind", 20},
                          {"range", range(0, 0, 1, 7)},
                          {"selectionRange", range(0, 0, 0, 12)}}}),
            answers[6]);
}

}  // namespace
