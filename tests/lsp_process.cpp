/*
 * Runs the language server as a child process and speaks the protocol with it over two pipes.
 * LspProcess owns the child and the directory of its stderr file; LspSession does the handshake
 * and keeps what the server sends. Messages are read in Pump alone, which files responses by id
 * and diagnostics by URI, so nothing new is seen until Call, WaitFor, Settle or ShutDown pumps. A
 * session that is not shut down ends with its server killed.
 */
#include "lsp_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "lsp_client.h"
#include "test_util.h"

LspProcess::LspProcess(const std::string& dir, const std::vector<std::string>& args,
                       bool unprivileged) {
  int to[2], from[2];
  // Close-on-exec keeps the spare pipe ends out of the server. Holding the write end of its own
  // stdin, it would never see end of input. The copies dup2 makes below stay open.
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) abort();
  err_dir_ = MakeTempDir();
  std::string err_path = err_dir_ + "/err";
  pid_ = fork();
  if (pid_ == 0) {
    // Opened before chdir and before the user changes, so neither affects whether the path can be
    // opened. A file, unlike a pipe, cannot fill up and block the server.
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit, not exit: the child must not run the test program's exit handlers or flush its copied
    // buffers.
    if (err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(to[0], 0);
    dup2(from[1], 1);
    dup2(err, 2);
    if (unprivileged && geteuid() == 0) {
      // Groups first, then gid, then uid: once the uid is given up, the process may no longer
      // change the others.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    std::vector<std::string> all = {"locale_keys", "lsp"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not change before execv.
    for (auto& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(LOCALE_KEYS_BINARY, argv.data());
    _exit(127);
  }
  // The parent drops the child's ends; with from[1] still open here, the server's output would
  // never come to an end.
  close(to[0]);
  close(from[1]);
  connection_ = std::make_unique<LspConnection>(to[1], from[0]);
}

LspProcess::~LspProcess() {
  if (pid_ > 0) {
    // Wait sets pid_ to -1 once the child is reaped, so a process that has since taken the same id
    // is not killed.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  RemoveTree(err_dir_);
}

// Polls every 2 ms and returns the exit code, -1 if a signal ended the server, or -2 if it had to
// be killed at the deadline. Call it once: pid_ is -1 afterwards, which waitpid takes as any
// child.
int LspProcess::Wait(double timeout_seconds) {
  double deadline = MonotonicSeconds() + timeout_seconds;
  int status;
  for (;;) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (MonotonicSeconds() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -2;
    }
    usleep(2000);
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LspProcess::Stderr() const { return ReadFile(err_dir_ + "/err"); }

LspSession::LspSession(const std::string& root, const nlohmann::json& capabilities,
                       const std::vector<std::string>& args, bool unprivileged)
    : root_(root), process_(root, args, unprivileged) {
  // Call waits for the answer, so "initialized" is sent only after the server has replied to
  // "initialize".
  Call("initialize", InitializeParams(capabilities, Uri("")));
  Notify("initialized", nlohmann::json::object());
}

// Nothing is percent-encoded, so root and path must need no escaping. An empty path gives the root
// without a final slash.
std::string LspSession::Uri(const std::string& path) const {
  return "file://" + root_ + (path.empty() ? "" : "/" + path);
}

nlohmann::json LspSession::At(const std::string& path, int line, int character) const {
  nlohmann::json params = {{"textDocument", {{"uri", Uri(path)}}}};
  // A negative line leaves the position out, for requests that take none or tests of its absence.
  if (line >= 0) params["position"] = {{"line", line}, {"character", character}};
  return params;
}

bool LspSession::Pump(double seconds) {
  if (!process_.connection().HasOutput(seconds)) return false;
  nlohmann::json message = process_.connection().Receive(seconds);
  if (message.is_null()) return false;
  // A message with both method and id is a request from the server; it gets a null result, so that
  // the server is not left waiting. A method alone is a notification, an id alone a response.
  if (message.contains("method") && message.contains("id")) {
    process_.connection().Send({{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", nullptr}});
  } else if (message.contains("method")) {
    if (message["method"] == "textDocument/publishDiagnostics")
      published_[message["params"]["uri"].get<std::string>()] = message["params"];
  } else if (message.contains("id")) {
    responses_[message["id"].dump()] = message;
  }
  return true;
}

// Null can mean a null result, an error or no message in time; only an error sets `error`. An
// error the caller did not ask for fails the test.
nlohmann::json LspSession::Call(const std::string& method, const nlohmann::json& params,
                                std::string* error) {
  const nlohmann::json id = next_id_++;
  process_.connection().Request(id, method, params);
  // The 20 seconds apply to each message, not the whole wait. Responses to other ids stay in
  // responses_.
  while (!responses_.count(id.dump()))
    if (!Pump(20)) return nullptr;
  nlohmann::json response = responses_[id.dump()];
  responses_.erase(id.dump());
  if (response.contains("error")) {
    if (error) *error = response["error"].value("message", "");
    else ADD_FAILURE() << method << ": " << response.dump();
    return nullptr;
  }
  return response["result"];
}

void LspSession::Notify(const std::string& method, const nlohmann::json& params) {
  process_.connection().Notify(method, params);
}

namespace {

// The message `message`, whose string "\x01" is to be `text` byte for byte.
std::string WithText(const nlohmann::json& message, const std::string& text) {
  std::string body = message.dump();
  const std::string placeholder = "\"\\u0001\"";
  return Frame(body.replace(body.find(placeholder), placeholder.size(), RawJsonString(text)));
}

}  // namespace

void LspSession::Open(const std::string& path, const std::string& text, int version) {
  // True for a one-letter extension: "src/main.c" has a dot second from the end, "locales/en.txt"
  // an "x".
  const bool source = path.size() > 2 && path[path.size() - 2] == '.';
  nlohmann::json message = {{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                            {"params", {{"textDocument", {{"uri", Uri(path)}, {"languageId", source ? "c" : "text"},
                                                          {"version", version}, {"text", "\x01"}}}}}};
  process_.connection().SendRaw(WithText(message, text));
}

void LspSession::Change(const std::string& path, const std::string& text, int version) {
  // A change without a range replaces the whole document.
  nlohmann::json message = {{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                            {"params", {{"textDocument", {{"uri", Uri(path)}, {"version", version}}},
                                        {"contentChanges", {{{"text", "\x01"}}}}}}};
  process_.connection().SendRaw(WithText(message, text));
}

void LspSession::ChangeRange(const std::string& path, int version, int line, int character,
                             int end_line, int end_character, const std::string& text) {
  nlohmann::json range = {{"start", {{"line", line}, {"character", character}}},
                          {"end", {{"line", end_line}, {"character", end_character}}}};
  Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri(path)}, {"version", version}}},
                                    {"contentChanges", {{{"range", range}, {"text", text}}}}});
}

void LspSession::Close(const std::string& path) {
  Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri(path)}}}});
}

// Null means nothing was published yet, unlike an empty array. The pointer leads into published_,
// so do not keep it across a Pump, which may replace the value.
const nlohmann::json* LspSession::Diagnostics(const std::string& path) const {
  auto it = published_.find(Uri(path));
  return it == published_.end() ? nullptr : &it->second["diagnostics"];
}

std::vector<std::string> LspSession::DiagnosticLines(const std::string& path) const {
  const nlohmann::json* diagnostics = Diagnostics(path);
  if (!diagnostics) return {"none"};
  std::vector<std::string> lines;
  for (const nlohmann::json& d : *diagnostics) {
    const nlohmann::json& r = d["range"];
    lines.push_back(std::to_string(r["start"]["line"].get<int>()) + ":" +
                    std::to_string(r["start"]["character"].get<int>()) + "-" +
                    std::to_string(r["end"]["line"].get<int>()) + ":" +
                    std::to_string(r["end"]["character"].get<int>()) + " " + d["code"].get<std::string>() +
                    " " + d["message"].get<std::string>());
  }
  return lines;
}

// Tests `done` before reading, so a condition already met needs no message. Waits are cut to 50 ms
// to test it again often; time spent inside `done` can overrun the deadline.
bool LspSession::WaitFor(const std::function<bool()>& done, double seconds) {
  const double deadline = MonotonicSeconds() + seconds;
  while (!done()) {
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    Pump(std::min(left, 0.05));
  }
  return true;
}

// Returns once no message has come for `seconds`; each one that arrives starts the wait anew.
void LspSession::Settle(double seconds) {
  while (Pump(seconds)) {
  }
}

// The order is the protocol's: shutdown is answered before exit is sent. The remaining output is
// then read, so that its end can be checked before the exit code is collected.
int LspSession::ShutDown() {
  Call("shutdown", nullptr);
  Notify("exit", nlohmann::json::object());
  while (Pump(5)) {
  }
  EXPECT_TRUE(process_.connection().OutputEnds());
  return process_.Wait();
}
