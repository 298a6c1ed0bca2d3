// End-to-end tests of `locale_keys lsp` through the tests' own client: the
// transport's framing, JSON-RPC and the lifecycle, the project root, the
// documents and changes on disk as the server's log shows them.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "test_util.h"
#include "lsp_process.h"
#include "project_tree.h"

using nlohmann::json;

namespace {

// The error answer to the request `id`.
json Error(const json& id, int code) {
  // The object has no error message, so it equals an answer only after WithoutMessage. `id` is
  // JSON rather than an int because the server echoes numbers and strings, and answers null when
  // it could read no valid id.
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}}}};
}

// `answer` without its error message, which the tests do not fix.
json WithoutMessage(json answer) {
  // Works on a copy, so a caller can still look at the message of the answer it passed in.
  // Anything that is not an object comes back unchanged and then fails the comparison in the test.
  if (answer.is_object() && answer.contains("error")) answer["error"].erase("message");
  return answer;
}

// The success answer to the request `id`. Passing nullptr as `result` gives an explicit `"result":
// null`, which is what shutdown is answered with.
json Result(const json& id, const json& result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
}

// The whole initialize result for an agreed `encoding`. Tests compare it for equality, so a
// capability added to or dropped from the server fails them until this list follows. Sync kind 2
// is the protocol's incremental one, which lets didChange send ranges.
json Capabilities(const std::string& encoding) {
  return {{"capabilities",
           {{"positionEncoding", encoding},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"completionProvider", {{"triggerCharacters", {"\""}}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"renameProvider", {{"prepareProvider", true}}}}},
          {"serverInfo", {{"name", "locale_keys"}, {"version", "1.0.0"}}}};
}

// Fixture that writes a small project before each test and holds the handshake steps the tests
// share. Each test starts its own LspProcess, and ShutDown checks the orderly end of a session.
class LspTest : public ProjectTree {
 protected:
  // A project without findings, so that the server publishes nothing
  // unless a test opens a document.
  void SetUp() override {
    ProjectTree::SetUp();
    WritePassingProject("");
  }

  // Writes the project below `dir`, relative to the test's root; "" means the root itself, and
  // "wd" gives wd/locales/en.txt and wd/src/a.c. The key `a` that the locale file defines is the
  // one the C file asks for, so the two must change together.
  void WritePassingProject(const std::string& dir) {
    const std::string at = dir.empty() ? "" : dir + "/";
    Write(at + "locales/en.txt", "[a]\nA\n");
    Write(at + "src/a.c", "GetLocaleText(\"a\");\n");
  }

  // Initializes the server with `capabilities` and the project as its root.
  void Initialize(LspProcess& server, const json& capabilities = json::object()) {
    // Takes id 1, so the tests number their own requests from 2 up. A failed assertion here leaves
    // only this helper: "initialized" is then not sent, and the calling test goes on.
    server.connection().Request(1, "initialize", InitializeParams(capabilities, "file://" + root_));
    ASSERT_TRUE(server.connection().Receive().contains("result"));
    server.connection().Notify("initialized");
  }

  // Shuts the server down and expects it to exit with status 0.
  void ShutDown(LspProcess& server) {
    // The string id "end" cannot collide with the numeric ids of the tests. Only published
    // diagnostics are passed over, so a test must have received the answers to its own requests
    // before it calls this.
    server.connection().Request("end", "shutdown");
    json answer = server.connection().Receive();
    // Diagnostics of the documents a test opened may come first.
    while (answer.is_object() && answer.value("method", "") == "textDocument/publishDiagnostics")
      answer = server.connection().Receive();
    EXPECT_EQ(Result("end", nullptr), answer);
    server.connection().Notify("exit");
    EXPECT_TRUE(server.connection().OutputEnds());
    EXPECT_EQ(0, server.Wait());
  }

  // Waits until the server's log holds `text`; false after `seconds`.
  bool LogShows(LspProcess& server, const std::string& text, double seconds = 5) {
    // No message on the connection tells when a log line is written, so the log is polled every 10
    // ms. Each search covers the log from its start, so a line written before the call counts as
    // well.
    for (double end = MonotonicSeconds() + seconds; MonotonicSeconds() < end; usleep(10000))
      if (server.Stderr().find(text) != std::string::npos) return true;
    return false;
  }
};

// The server picks utf-8 whenever the client lists it, even behind utf-32, and otherwise falls
// back to utf-16: when nothing is offered, when only utf-16 is, or when the value is not a list.
TEST_F(LspTest, InitializeAnswersTheCapabilitiesAndAgreesOnAnEncoding) {
  struct Case {
    json capabilities;
    const char* encoding;
  };
  const Case cases[] = {
      {json::object(), "utf-16"},
      {{{"general", {{"positionEncodings", {"utf-16"}}}}}, "utf-16"},
      {{{"general", {{"positionEncodings", {"utf-32", "utf-8", "utf-16"}}}}}, "utf-8"},
      {{{"general", {{"positionEncodings", "utf-8"}}}}, "utf-16"},  // not a list
  };
  for (const Case& c : cases) {
    // Each case needs a new process, because a server accepts initialize only once.
    LspProcess server(root_);
    server.connection().Request(1, "initialize", InitializeParams(c.capabilities, "file://" + root_));
    EXPECT_EQ(Result(1, Capabilities(c.encoding)), server.connection().Receive()) << c.capabilities;
    server.connection().Notify("initialized");
    ShutDown(server);
    // Compares the whole log, so without --verbose an orderly session may write this one line and
    // nothing else. It is read after the exit, when no more can be added.
    EXPECT_EQ("locale_keys lsp: project root " + root_ + "\n", server.Stderr());
  }
}

// Runs the four combinations of shutdown and exit. The status depends on shutdown alone: the end
// of the input ends the server just as exit does, with 0 after a shutdown and 1 without one.
TEST_F(LspTest, ExitStatusIsZeroOnlyAfterShutdown) {
  struct Case {
    bool shutdown;
    bool exit;  // else the input just ends
    int status;
  };
  for (const Case& c : {Case{true, true, 0}, Case{false, true, 1}, Case{true, false, 0},
                        Case{false, false, 1}}) {
    LspProcess server(root_);
    Initialize(server);
    if (c.shutdown) {
      server.connection().Request(2, "shutdown");
      EXPECT_EQ(Result(2, nullptr), server.connection().Receive());
    }
    if (c.exit) server.connection().Notify("exit");
    else server.connection().CloseInput();
    EXPECT_TRUE(server.connection().OutputEnds());
    EXPECT_EQ(c.status, server.Wait()) << c.shutdown << c.exit;
  }
}

TEST_F(LspTest, LifecycleErrors) {
  // One server goes through all its states here, so the order of the steps matters: not
  // initialized, running, shut down.
  LspProcess server(root_);
  LspConnection& client = server.connection();
  // Before initialize: requests are refused, notifications dropped.
  client.Request(1, "textDocument/hover");
  EXPECT_EQ(Error(1, -32002), WithoutMessage(client.Receive()));
  client.Request(2, "shutdown");
  EXPECT_EQ(Error(2, -32002), WithoutMessage(client.Receive()));
  client.Notify("initialized");
  client.Notify("textDocument/didOpen", {{"textDocument", {{"uri", "file://" + root_ + "/src/a.c"},
                                                           {"version", 1}, {"text", "x"}}}});
  // The two notifications above must produce no message, so the next one received has to be the
  // answer to request 3.
  client.Request(3, "initialize", InitializeParams({}, "file://" + root_));
  EXPECT_EQ(Result(3, Capabilities("utf-16")), client.Receive());
  // Once only.
  client.Request(4, "initialize", InitializeParams({}, "file://" + root_));
  EXPECT_EQ(Error(4, -32600), WithoutMessage(client.Receive()));
  // Unknown methods: MethodNotFound for a request, nothing for a notification.
  client.Notify("workspace/unknownThing");
  client.Notify("$/setTrace", {{"value", "verbose"}});
  client.Request(5, "textDocument/unknownThing");
  EXPECT_EQ(Error(5, -32601), WithoutMessage(client.Receive()));
  // A "$/" notification may be ignored, but a request of that kind still needs an answer, here
  // MethodNotFound.
  client.Request(6, "$/unknownRequest");
  EXPECT_EQ(Error(6, -32601), WithoutMessage(client.Receive()));
  // After shutdown every request is an invalid one, shutdown too.
  client.Request(7, "shutdown");
  EXPECT_EQ(Result(7, nullptr), client.Receive());
  // The server offers hover, so the error comes from its state and not from the method.
  client.Request(8, "textDocument/hover");
  EXPECT_EQ(Error(8, -32600), WithoutMessage(client.Receive()));
  client.Request(9, "shutdown");
  EXPECT_EQ(Error(9, -32600), WithoutMessage(client.Receive()));
  client.Notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///x"}}}});
  client.Notify("exit");
  EXPECT_TRUE(client.OutputEnds());
  EXPECT_EQ(0, server.Wait());
  // The dropped didOpen leaves no trace on the connection; only the log shows it.
  EXPECT_NE(std::string::npos, server.Stderr().find("dropped textDocument/didOpen: the server is not initialized"));
}

// Bodies that are framed correctly but hold no valid request. Text that is not exactly one JSON
// value gets -32700, and a value that is not a valid request gets -32600.
TEST_F(LspTest, MessagesThatAreNoRequestGetTheProtocolsErrors) {
  struct Case {
    std::string body;
    json id;
    int code;
  };
  // The expected id is null when the body has none that can be used: it does not parse, is no
  // object, or its id is an object, a fraction or null. Otherwise the id is echoed, even if
  // another member is wrong. The last case is a valid request with an empty params list, so only
  // its unknown method is refused.
  const Case cases[] = {
      {"{bad", nullptr, -32700},
      {"", nullptr, -32700},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"x\"} trailing", nullptr, -32700},
      {"[1,2]", nullptr, -32600},
      {"\"text\"", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"x"})", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"x"})", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":null,"method":"x"})", nullptr, -32600},
      {R"({"id":3,"method":"x"})", 3, -32600},
      {R"({"jsonrpc":"1.0","id":3,"method":"x"})", 3, -32600},
      {R"({"jsonrpc":"2.0","id":4,"method":5})", 4, -32600},
      {R"({"jsonrpc":"2.0","id":5})", 5, -32600},
      {R"({"jsonrpc":"2.0","id":6,"method":"x","params":3})", 6, -32600},
      {R"({"jsonrpc":"2.0","id":"s","method":"x","params":[]})", "s", -32601},
  };
  LspProcess server(root_);
  Initialize(server);
  for (const Case& c : cases) {
    // All cases go to the same server, so each answer also shows that it went on reading after the
    // errors before it.
    server.connection().SendRaw(Frame(c.body));
    EXPECT_EQ(Error(c.id, c.code), WithoutMessage(server.connection().Receive())) << c.body;
  }
  // A response to nothing the server asked is only logged.
  server.connection().SendRaw(Frame(R"({"jsonrpc":"2.0","id":99,"result":null})"));
  // ShutDown expects its own answer next, so any reply to the stray response would fail there.
  ShutDown(server);
  EXPECT_NE(std::string::npos, server.Stderr().find("a response to no request of the server's: id 99"));
}

TEST_F(LspTest, MessagesSplitJoinedAndWithOtherHeaders) {
  LspProcess server(root_);
  LspConnection& client = server.connection();
  Initialize(server);
  // One byte at a time.
  std::string bytes = Frame(RequestMessage(10, "a/b").dump());
  for (char c : bytes) {
    client.SendRaw(std::string(1, c));
    // The pause makes it likely that the server reads the message in many small pieces instead of
    // one.
    usleep(200);
  }
  EXPECT_EQ(Error(10, -32601), WithoutMessage(client.Receive()));
  // Three in one write, and the last cut in the middle of its header.
  std::string three = Frame(RequestMessage(11, "a/b").dump()) + Frame(RequestMessage(12, "a/b").dump());
  std::string last = Frame(RequestMessage(13, "a/b").dump());
  // Both complete messages must be answered while the third is still unfinished: the rest of it is
  // sent only after their answers have come.
  client.SendRaw(three + last.substr(0, 9));
  EXPECT_EQ(Error(11, -32601), WithoutMessage(client.Receive()));
  EXPECT_EQ(Error(12, -32601), WithoutMessage(client.Receive()));
  client.SendRaw(last.substr(9));
  EXPECT_EQ(Error(13, -32601), WithoutMessage(client.Receive()));
  // Other headers, header names in any case, blanks around the length.
  std::string body = RequestMessage(14, "a/b").dump();
  client.SendRaw("Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  " +
                 std::to_string(body.size()) + " \r\nX-Other: 1\r\n\r\n" + body);
  EXPECT_EQ(Error(14, -32601), WithoutMessage(client.Receive()));
  // The length counts bytes: ids with multi-byte characters come back whole,
  // and bytes that are not UTF-8 come back as U+FFFD.
  client.SendRaw(Frame(R"({"jsonrpc":"2.0","id":"ключ😀","method":"a/b"})"));
  // The id is 5 characters but 12 bytes in UTF-8 (four letters of 2 and an emoji of 4). A length
  // taken in characters would end the body 7 bytes early.
  EXPECT_EQ(Error("ключ😀", -32601), WithoutMessage(client.Receive()));
  // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that "(" cannot complete. Each
  // of the two becomes one U+FFFD, and the "(" is kept.
  client.SendRaw(Frame("{\"jsonrpc\":\"2.0\",\"id\":\"a\xff\xc3(b\",\"method\":\"a/b\"}"));
  EXPECT_EQ(Error("a\uFFFD\uFFFD(b", -32601), WithoutMessage(client.Receive()));
  ShutDown(server);
}

TEST_F(LspTest, BadFramingIsLoggedAndReadingGoesOnAtTheNextMessage) {
  struct Case {
    std::string bytes;
    const char* log;
  };
  // This valid request follows the broken bytes directly, so its answer shows that the server
  // found the start of the next message again.
  const std::string next = Frame(RequestMessage(20, "a/b").dump());
  // What is left of a broken message stays in front of the next header, such as `{"id":1}` in the
  // first case. Two equal lengths are refused as well. The last case has 9008 bytes and no line
  // end, so the next header starts in the middle of an overlong line.
  const Case cases[] = {
      {"Content-Type: x\r\n\r\n{\"id\":1}", "a message without a Content-Length header"},
      {"Content-Length: 12x\r\n\r\n{}", "a Content-Length that is no number of bytes"},
      {"Content-Length: -5\r\n\r\n", "a Content-Length that is no number of bytes"},
      {"Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "more than one Content-Length header"},
      {"Content-Length 2\r\n\r\n{}", "a header line without a name and a colon"},
      {"X-Long: " + std::string(9000, 'x'), "a message header of more than 8192 bytes"},
  };
  for (const Case& c : cases) {
    LspProcess server(root_);
    Initialize(server);
    server.connection().SendRaw(c.bytes + next);
    // The first message received must be the answer to request 20: a framing error goes to the log
    // and is not answered.
    EXPECT_EQ(Error(20, -32601), WithoutMessage(server.connection().Receive())) << c.log;
    ShutDown(server);
    EXPECT_NE(std::string::npos, server.Stderr().find(c.log)) << server.Stderr();
  }
}

TEST_F(LspTest, BodiesOverTheLimitAreSkipped) {
  LspProcess server(root_);
  Initialize(server);
  // One byte more than 64 MiB, that is 67108865, the smallest body that is refused. The log text
  // expected below spells out both numbers and has to change with the limit.
  const size_t size = (64 << 20) + 1;
  std::string big = "Content-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, ' ');
  // The oversized body is sent in full, so the server has to skip exactly `size` bytes to find
  // request 30 behind it.
  server.connection().SendRaw(big + Frame(RequestMessage(30, "a/b").dump()));
  EXPECT_EQ(Error(30, -32601), WithoutMessage(server.connection().Receive(30)));
  ShutDown(server);
  EXPECT_NE(std::string::npos,
            server.Stderr().find("a message body of 67108865 bytes, over the limit of 67108864; skipped"));
}

TEST_F(LspTest, EndOfInputInsideAMessageEndsTheServer) {
  struct Case {
    std::string bytes;
    const char* log;
  };
  // The input stops in the header, in a normal body and in a body over the limit. The log counts
  // what had arrived: "Content-Len" is 11 bytes and `{"id":` is 6 of the announced 50.
  const Case cases[] = {
      {"Content-Len", "end of input inside a message header (11 bytes); dropped"},
      {"Content-Length: 50\r\n\r\n{\"id\":", "end of input inside a message body (6 of 50 bytes); dropped"},
      {"Content-Length: 99999999\r\n\r\n{", "end of input inside an oversized message body (1 of 99999999 bytes); dropped"},
  };
  for (const Case& c : cases) {
    LspProcess server(root_);
    Initialize(server);
    server.connection().SendRaw(c.bytes);
    server.connection().CloseInput();
    EXPECT_TRUE(server.connection().OutputEnds(5));
    // The status is 1 because no shutdown came before the end of the input.
    EXPECT_EQ(1, server.Wait(5)) << c.log;
    EXPECT_NE(std::string::npos, server.Stderr().find(c.log)) << server.Stderr();
  }
}

TEST_F(LspTest, CancelledRequestsGetRequestCancelled) {
  LspProcess server(root_);
  LspConnection& client = server.connection();
  Initialize(server);
  // The cancellation comes with the request, before the server took it.
  client.SendRaw(Frame(RequestMessage(40, "a/b").dump()) +
                 Frame(json({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 40}}}}).dump()) +
                 Frame(RequestMessage("41", "a/b").dump()));
  // The method is unknown too, but the cancellation wins: the answer is -32800 and not -32601. A
  // cancelled request is still answered.
  EXPECT_EQ(Error(40, -32800), WithoutMessage(client.Receive()));
  EXPECT_EQ(Error("41", -32601), WithoutMessage(client.Receive()));
  // Cancelling what is answered already, or never came, does nothing.
  client.Notify("$/cancelRequest", {{"id", 41}});
  client.Notify("$/cancelRequest", {{"id", "nothing"}});
  client.Notify("$/cancelRequest", {{"id", nullptr}});
  client.Request(42, "a/b");
  EXPECT_EQ(Error(42, -32601), WithoutMessage(client.Receive()));
  ShutDown(server);
}

TEST_F(LspTest, TheProjectRootComesFromTheOptionTheClientOrTheWorkingDirectory) {
  // The space and the percent sign appear in the URIs as %20 and %25, so the right directory is
  // found only if the path is decoded.
  WritePassingProject("other/my dir%");
  WritePassingProject("wd");
  const std::string other = Path("other/my dir%");
  struct Case {
    std::vector<std::string> args;
    json params;
    std::string root;
  };
  // In order of precedence: -C beats the client's root, then comes rootUri, then the workspace
  // folder when rootUri is null, with "localhost" accepted as the host. A rootUri that is no file
  // URI, or no root at all, leaves the working directory.
  const Case cases[] = {
      {{"-C", root_}, InitializeParams({}, "file://" + Path("other")), root_},
      {{}, InitializeParams({}, "file://" + Path("other/my%20dir%25")), other},
      {{}, {{"capabilities", json::object()}, {"rootUri", nullptr},
            {"workspaceFolders", {{{"uri", "file://localhost" + Path("other/my%20dir%25")}, {"name", "x"}}}}},
       other},
      {{}, {{"capabilities", json::object()}, {"rootUri", "untitled:x"}}, Path("wd")},
      {{}, InitializeParams(), Path("wd")},
  };
  for (const Case& c : cases) {
    // Started in "wd" and not in the project's root, so that each source of the root leads to a
    // different directory in the log.
    LspProcess server(Path("wd"), c.args);
    server.connection().Request(1, "initialize", c.params);
    EXPECT_EQ(Result(1, Capabilities("utf-16")), server.connection().Receive());
    ShutDown(server);
    EXPECT_EQ("locale_keys lsp: project root " + c.root + "\n", server.Stderr()) << c.params;
  }
}

TEST_F(LspTest, AClientRootThatCannotBeEnteredFailsInitialize) {
  LspProcess server(root_);
  LspConnection& client = server.connection();
  // Nothing creates "gone", so the directory does not exist.
  client.Request(1, "initialize", InitializeParams({}, "file://" + Path("gone")));
  json answer = client.Receive();
  EXPECT_EQ(Error(1, -32602), WithoutMessage(answer));
  // Here the message is fixed too, since it is what tells the user which directory failed and why.
  EXPECT_EQ("cannot enter the project root '" + Path("gone") + "': No such file or directory",
            answer["error"].value("message", ""));
  // Not initialized: the client may try again.
  client.Request(2, "initialize", InitializeParams({}, "file://" + root_));
  EXPECT_EQ(Result(2, Capabilities("utf-16")), client.Receive());
  ShutDown(server);
}

TEST_F(LspTest, UsageErrorsAndHelp) {
  // A bad -C directory ends the program with status 2, unlike a bad root from the client, which
  // only fails that initialize request.
  RunResult missing = RunCompanion({"lsp", "-C", Path("gone")});
  EXPECT_RUN(missing, "", "locale_keys: cannot enter directory '" + Path("gone") + "': No such file or directory\n", 2);
  RunResult help = RunCompanion({"lsp", "--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_NE(std::string::npos, help.out.find("Serve the language server protocol on standard input and output"));
  EXPECT_NE(std::string::npos, help.out.find("--verbose"));
  EXPECT_NE(std::string::npos, help.out.find("Features: diagnostics (the findings of lint, as you type)"));
  // A stray argument must leave standard output empty; the wording of the error is not fixed here.
  RunResult extra = RunCompanion({"lsp", "extra"});
  EXPECT_EQ(2, extra.status);
  EXPECT_EQ("", extra.out);
}

TEST_F(LspTest, TheVerboseLogShowsDocumentsAndChangesOnDisk) {
  Write("src/a.c", "x\n");
  Write("locales/en.txt", "[a]\nA\n");
  LspProcess server(root_, {"--verbose"});
  LspConnection& client = server.connection();
  Initialize(server);
  const std::string uri = "file://" + root_ + "/src/a.c";
  client.Notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "c"}, {"version", 1},
                                                           {"text", "héllo 😀 wörld\n"}}}});
  // In UTF-16 the emoji is two code units: "wörld" starts at 9.
  json range = {{"start", {{"line", 0}, {"character", 9}}}, {"end", {{"line", 0}, {"character", 14}}}};
  // Characters 9 to 14 are the five UTF-16 units of "wörld". Replacing "ö" with "o" takes the text
  // from 19 bytes to 18.
  json change = {{"range", range}, {"text", "world"}};
  client.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                           {"contentChanges", json::array({change})}});
  // "héllo 😀 world\n" is 18 bytes.
  EXPECT_TRUE(LogShows(server, "src/a.c: version 2, 18 bytes, fnv1a32 "));
  // The file changes while it is open in the editor with other text, and no notification tells the
  // server, which has to notice the write itself.
  Write("src/a.c", "y\n");
  EXPECT_TRUE(LogShows(server, "changed on disk: src/a.c\n", 2));
  ShutDown(server);
}

}  // namespace
