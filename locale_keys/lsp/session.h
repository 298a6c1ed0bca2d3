// The language server's features on a Server: it keeps the project model,
// checks what changed on the worker (one check at a time; edits that come
// meanwhile wait in an inbox and are checked together next), publishes the
// diagnostics of every open document and every file with a finding, and
// answers the feature requests from the model and the open documents. It
// has the git history read again when HEAD or the refs move.
#ifndef LOCALE_KEYS_LSP_SESSION_H_
#define LOCALE_KEYS_LSP_SESSION_H_

#include <stdint.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lsp/project_check.h"
#include "lsp/project_model.h"
#include "lsp/requests.h"
#include "lsp/server.h"

namespace locale_keys::lsp {

// How a session checks.
struct SessionOptions {
  // How long a check waits for more edits before it takes them, so that a
  // burst of keystrokes is checked once.
  int debounce_ms = 4;
  // Threads that scan every source when English's keys change; 0: one per
  // CPU the process may use.
  int threads = 0;
};

class Session {
 public:
  // Adds the features to `server`, which must outlive this.
  explicit Session(Server& server, SessionOptions options = {});
  // Stops the server's worker, which may be checking for this.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Answers the request `method` with `feature`, on the main thread (see
  // requests.h); `capabilities` go into initialize's answer.
  void answer(const std::string& method, Feature feature, const nlohmann::json& capabilities);
  // What a request reads now.
  Requests requests() const;

 private:
  // What the main thread hands a check, and what a check reads meanwhile.
  struct Inbox {
    std::mutex mutex;
    Changes changes;                     // not yet taken by a check
    OpenTexts open;                      // the open documents, as a check reads them
    std::atomic<bool> english_changed{false};  // a check under way may stop: English changed again
  };

  // After initialized: the model, and the first check.
  void start();
  void document_changed(const std::string& uri, const std::string& path);
  void disk_changed(const std::vector<std::string>& paths);
  // Adds `changes` to the inbox.
  void add_changes(const Changes& changes);
  // Starts a check when none runs and changes wait.
  void schedule();
  // On the main thread, after a check: applies what it found, publishes.
  void finish(std::shared_ptr<Update> update, double seconds);
  // Every second: when HEAD or the refs moved since the history was read,
  // has it read again and every translation checked.
  void watch_history();
  // Publishes the diagnostics of the paths that may have changed and have
  // no change waiting.
  void publish_ready();
  // Publishes the diagnostics of `path` when they differ from the last.
  void publish(const std::string& path);
  Server& server_;
  SessionOptions options_;
  std::unique_ptr<ProjectModel> model_;
  std::unique_ptr<ProjectChecker> checker_;  // used on the worker only
  std::shared_ptr<Inbox> inbox_;
  bool checking_ = false;
  bool first_check_ = true;
  std::set<std::string> unpublished_;         // paths whose diagnostics may have changed
  std::map<std::string, uint64_t> published_;  // path -> hash of what was last published
  std::optional<HistoryRead> history_;        // where the history was read, and its stamp then
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_SESSION_H_
