// The built locale_keys started as a language server in a child process,
// for the end-to-end tests.
#ifndef LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_
#define LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "lsp_client.h"

// The built locale_keys running as a language server in a child process.
class LspProcess {
 public:
  // Starts `locale_keys lsp` with `args` after "lsp", in the directory `dir`.
  LspProcess(const std::string& dir, const std::vector<std::string>& args = {});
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

#endif  // LOCALE_KEYS_TEST_TESTS_LSP_PROCESS_H_
