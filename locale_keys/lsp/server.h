// The language server: reads framed messages from the client, answers them
// on this (the main) thread, keeps the open documents, learns of changes on
// disk (from the client's file watching, or from inotify when the client
// does not watch), and runs long work on its worker thread. The features
// add their handlers to dispatcher() and post their checks to worker().
#ifndef LOCALE_KEYS_LSP_SERVER_H_
#define LOCALE_KEYS_LSP_SERVER_H_

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/file_watcher.h"
#include "lsp/jsonrpc.h"
#include "lsp/positions.h"
#include "lsp/transport.h"
#include "lsp/worker.h"

namespace locale_keys::lsp {

// How a server is set up.
struct ServerOptions {
  std::string root;      // the project root (absolute) given by -C; "" to take the client's
  bool verbose = false;  // log every message's method, document and change on disk
  int in = 0;            // the descriptor messages come from
  int out = 1;           // the descriptor answers go to
};

// One language server session.
class Server {
 public:
  // Takes the paths that changed on disk: project paths, sorted; a
  // directory's path stands for everything under it, "" for the whole project.
  using DiskChanges = std::function<void(const std::vector<std::string>& paths)>;
  // Takes an open document that the client opened, changed or closed: its
  // URI and its project path ("" outside the project); documents() has it
  // unless it was closed.
  using DocumentChange = std::function<void(const std::string& uri, const std::string& path)>;

  explicit Server(ServerOptions options);
  ~Server();

  // Serves until the exit notification or the end of input; returns the
  // exit status: 0 after shutdown, 1 without.
  int run();

  // The message router, for the features' handlers.
  Dispatcher& dispatcher() { return dispatcher_; }
  // The worker thread, for the features' checks.
  Worker& worker() { return worker_; }
  // The open documents.
  const DocumentStore& documents() const { return documents_; }
  // The project root, an absolute path; "" before initialize.
  const std::string& root() const { return root_; }
  // The position encoding agreed on in initialize.
  PositionEncoding encoding() const { return encoding_; }
  // True once inotify watches the project (the client does not).
  bool watching_with_inotify() const { return watcher_ != nullptr; }
  // The client's capabilities, as initialize gave them.
  const nlohmann::json& client_capabilities() const { return client_capabilities_; }
  // True with --verbose.
  bool verbose() const { return options_.verbose; }

  // Sets what takes the changes on disk, on the main thread.
  void on_disk_changes(DiskChanges handler) { disk_changes_ = std::move(handler); }
  // Sets what takes the changes of open documents, after the store took them.
  void on_document_change(DocumentChange handler) { document_change_ = std::move(handler); }
  // Sets what runs once the client said initialized.
  void on_initialized(std::function<void()> handler) { initialized_ = std::move(handler); }
  // Sets what runs on the main thread every `interval_ms` milliseconds.
  void every(int interval_ms, std::function<void()> tick) {
    tick_ms_ = interval_ms;
    tick_ = std::move(tick);
  }
  // Adds the features' capabilities to those initialize answers.
  void add_capabilities(const nlohmann::json& capabilities) { capabilities_.update(capabilities); }

  // Writes one line to standard error.
  void log(const std::string& line) const;

 private:
  nlohmann::json initialize(const nlohmann::json& params);
  // After initialized: asks the client to watch the files, or watches them.
  void watch_files();
  void start_inotify();
  void did_change_watched_files(const nlohmann::json& params);
  void deliver(const std::vector<std::string>& paths);
  // After didOpen or didChange: logs the document, tells the features.
  void document_changed(const nlohmann::json& params);
  // Logs a document's state after a change, when verbose.
  void log_document(const Document& doc);
  // Reads what the client sent; false at the end of input.
  bool read_input();
  void write(const nlohmann::json& message);

  ServerOptions options_;
  Dispatcher dispatcher_;
  Worker worker_;
  DocumentStore documents_;
  FrameReader reader_;
  std::unique_ptr<FileWatcher> watcher_;
  DiskChanges disk_changes_;
  DocumentChange document_change_;
  std::function<void()> initialized_;
  std::function<void()> tick_;
  int tick_ms_ = 0;
  double next_tick_ = 0;  // monotonic seconds
  nlohmann::json capabilities_ = nlohmann::json::object();
  nlohmann::json client_capabilities_ = nlohmann::json::object();
  std::string root_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool client_watches_ = false;       // the client offers to watch files for the server
  bool relative_patterns_ = false;    // ... and takes patterns relative to a base URI
  bool output_failed_ = false;
};

// `locale_keys lsp`: serves on standard input and output, with `dir` (-C)
// as the project root when given. Returns the exit status (2 when `dir`
// cannot be entered).
int run_lsp(const std::optional<std::string>& dir, bool verbose);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_SERVER_H_
