// The built locale_keys started as a language server in a child process,
// for the end-to-end tests.
#ifndef LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_
#define LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"

// The built locale_keys running as a language server in a child process.
class LspProcess {
 public:
  // Starts `locale_keys lsp` with `args` after "lsp", in the directory `dir`;
  // with `unprivileged`, a run as root drops to the user and group "nobody"
  // (65534) first, so that file modes apply to it.
  LspProcess(const std::string& dir, const std::vector<std::string>& args = {},
             bool unprivileged = false);
  // Kills the server if it still runs.
  ~LspProcess();
  // The connection to it.
  LspConnection& connection() { return *connection_; }
  // Waits for the server to exit: its exit status, -1 if it did not exit
  // normally, -2 on a timeout (then it is killed).
  int Wait(double timeout_seconds = 10);
  // What it wrote to standard error so far.
  std::string Stderr() const;

 private:
  pid_t pid_;
  std::string err_dir_;
  std::unique_ptr<LspConnection> connection_;
};

// A session of the tests' client with the built server in the project at
// `root`: requests answered in turn, the server's own requests answered with
// a null result, the diagnostics it publishes kept by URI.
class LspSession {
 public:
  // Starts the server (with `args` after "lsp") in `root` and initializes
  // it with `capabilities`, `root` as the client's root; `unprivileged` as
  // for LspProcess.
  LspSession(const std::string& root, const nlohmann::json& capabilities = nlohmann::json::object(),
             const std::vector<std::string>& args = {}, bool unprivileged = false);

  // The result of the request `method` (a test failure and null on an
  // error answer, whose message then goes to *error when given).
  nlohmann::json Call(const std::string& method, const nlohmann::json& params,
                      std::string* error = nullptr);
  // Sends a notification.
  void Notify(const std::string& method, const nlohmann::json& params);

  // The URI of the project path `path`.
  std::string Uri(const std::string& path) const;
  // {"textDocument": {"uri": ...}} for `path`, with `position` when given.
  nlohmann::json At(const std::string& path, int line = -1, int character = -1) const;
  // didOpen, didChange with the whole text, didChange of a range, didClose.
  void Open(const std::string& path, const std::string& text, int version = 1);
  void Change(const std::string& path, const std::string& text, int version);
  void ChangeRange(const std::string& path, int version, int line, int character, int end_line,
                   int end_character, const std::string& text);
  void Close(const std::string& path);

  // The last diagnostics published for `path`, or nullptr.
  const nlohmann::json* Diagnostics(const std::string& path) const;
  // "line:character-line:character code message" of each of them, or
  // "none" when nothing was published for `path`.
  std::vector<std::string> DiagnosticLines(const std::string& path) const;
  // The last publishDiagnostics params of every URI.
  const std::map<std::string, nlohmann::json>& Published() const { return published_; }
  // Handles the server's messages until `done` holds (true) or `seconds`
  // pass (false).
  bool WaitFor(const std::function<bool()>& done, double seconds = 10);
  // Handles the server's messages until it sends nothing for `seconds`.
  void Settle(double seconds = 0.3);

  // Shuts the server down; returns its exit status.
  int ShutDown();
  LspProcess& process() { return process_; }

 private:
  // Takes one message of the server's, waiting at most `seconds`; false
  // when none came.
  bool Pump(double seconds);

  std::string root_;
  LspProcess process_;
  int next_id_ = 1;
  std::map<std::string, nlohmann::json> responses_;  // by id, as JSON text
  std::map<std::string, nlohmann::json> published_;  // by URI
};

#endif  // LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_
