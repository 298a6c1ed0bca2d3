// The features' session on a server on a thread of the test: requests are
// answered while the worker checks every source again, from the model the
// last check left (the ThreadSanitizer build runs this).
#include "lsp/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "lsp_client.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

TEST(LspSessionTest, RequestsAreAnsweredWhileEveryFileIsCheckedAgain) {
  const std::string base = MakeTempDir(), root = base + "/p";
  std::string english;
  for (int i = 0; i < 100; i++) english += "[k" + std::to_string(i) + "]\nText " + std::to_string(i) + "\n";
  WriteFile(root + "/locales/en.txt", english);
  WriteFile(root + "/locales/de.txt", "[k1]\nTexte 1\n");
  for (int f = 0; f < 1000; f++) {
    std::string source;
    for (int i = 0; i < 5; i++) source += "GetLocaleText(\"k" + std::to_string((f + i) % 100) + "\");\n";
    source += "/*" + std::string(4000, 'x') + "*/\n";
    WriteFile(root + "/src/f" + std::to_string(f) + ".c", source);
  }
  char cwd[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(root.c_str()));  // as `locale_keys lsp -C` does
  int to[2], from[2];
  ASSERT_EQ(0, pipe2(to, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(from, O_CLOEXEC));
  ServerOptions options;
  options.root = root;
  options.in = to[0];
  options.out = from[1];
  Server server(options);
  Session session(server);
  std::thread thread([&] { server.run(); });
  LspConnection client(to[1], from[0]);
  // The answer to request `id`; notifications that come first are skipped.
  auto answer = [&](int id) {
    for (json m = client.Receive(); !m.is_null(); m = client.Receive())
      if (m.contains("id") && m["id"] == id) return m;
    return json();
  };
  client.Request(1, "initialize", InitializeParams());
  answer(1);
  client.Notify("initialized");
  const std::string uri = "file://" + root + "/locales/en.txt";
  client.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", uri}, {"languageId", "text"}, {"version", 1}, {"text", english}}}});
  // The first check is in once English's diagnostics come.
  for (json m = client.Receive(); !m.is_null(); m = client.Receive())
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) break;
  const json hover = {{"textDocument", {{"uri", "file://" + root + "/src/f1.c"}}},
                      {"position", {{"line", 0}, {"character", 16}}}};
  for (int id = 2; id < 40; id += 2) {
    // A new English key: every source is scanned again, on the worker.
    client.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", id}}},
                                             {"contentChanges", {{{"text", english + "[n" + std::to_string(id) + "]\nN\n"}}}}});
    client.Request(id, "textDocument/hover", hover);
    EXPECT_EQ("`k1`\n\n- **en**: Text 1\n- **de**: Texte 1\n", answer(id)["result"]["contents"]["value"]);
    client.Request(id + 1, "textDocument/references", hover);
    EXPECT_EQ(52u, answer(id + 1)["result"].size());  // 50 files' calls, 2 headers
  }
  client.Request(99, "shutdown");
  answer(99);
  client.Notify("exit");
  thread.join();
  close(to[0]);
  close(from[1]);
  ASSERT_EQ(0, chdir(cwd));
  RemoveTree(base);
}

}  // namespace
}  // namespace locale_keys::lsp
