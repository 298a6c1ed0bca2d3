/*
 * Runs a language server session around one poll loop on the main thread. Bytes from the client
 * become framed JSON messages, which the dispatcher routes to handlers; answers go back through a
 * blocking write. Results of worker jobs, inotify events and the periodic tick enter the same
 * loop, so handlers and completions share the documents and root without locks. The root and the
 * position encoding are fixed in initialize, and file watching starts only after the client's
 * initialized notification, by the client if it offers that and by inotify otherwise.
 */
#include "lsp/server.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/clock.h"
#include "exit_status.h"
#include "lsp/json_text.h"
#include "lsp/project_root.h"
#include "lsp/session.h"
#include "project/project_view.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// The member of `value` at `path`, or nullptr where one is missing.
const json* member(const json& value, std::initializer_list<const char*> path) {
  const json* at = &value;
  for (const char* name : path) {
    if (!at->is_object() || !at->contains(name)) return nullptr;
    at = &(*at)[name];
  }
  return at;
}

// A missing member and one that is no boolean both count as false, so a capability has to be
// stated outright to be used.
bool flag(const json& value, std::initializer_list<const char*> path) {
  const json* at = member(value, path);
  return at && at->is_boolean() && at->get<bool>();
}

std::string working_directory() {
  char dir[PATH_MAX];
  return getcwd(dir, sizeof dir) ? dir : "";
}

// FNV-1a over the text: lets a log reader compare the server's text with the
// editor's.
uint32_t text_hash(const std::string& text) {
  uint32_t hash = 2166136261u;
  // The bytes are taken as unsigned: a sign-extended byte above 0x7f would change the upper bits
  // of the hash.
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

// The callbacks registered here capture `this`, so the server must stay at one address for as long
// as the dispatcher lives.
Server::Server(ServerOptions options)
    : options_(std::move(options)),
      dispatcher_([this](const json& message) { write(message); },
                  [this](const std::string& line) { log(line); }) {
  dispatcher_.on_initialize([this](const json&, const json& params) { return initialize(params); });
  if (options_.verbose)
    dispatcher_.on_message([this](const json& message) {
      const json* method = member(message, {"method"});
      const json* id = member(message, {"id"});
      if (method && method->is_string())
        log("<- " + method->get<std::string>() + (id ? " (id " + dump_json(*id) + ")" : ""));
      else if (id)
        log("<- response (id " + dump_json(*id) + ")");
    });
  dispatcher_.on_notification("initialized", [this](const json&) {
    watch_files();
    if (initialized_) initialized_();
  });
  dispatcher_.on_shutdown([this] { worker_.cancel_all(); });
  dispatcher_.on_notification("textDocument/didOpen", [this](const json& params) {
    std::string error;
    if (!documents_.did_open(params, &error)) log(error);
    else document_changed(params);
  });
  dispatcher_.on_notification("textDocument/didChange", [this](const json& params) {
    std::string error;
    // After a failed change the store and the editor may differ, so the features are not told of
    // it.
    if (!documents_.did_change(params, &error)) log(error + "; it stays as it was until reopened");
    else document_changed(params);
  });
  dispatcher_.on_notification("textDocument/didClose", [this](const json& params) {
    const json* uri = member(params, {"textDocument", "uri"});
    // The path is looked up before did_close, because the store no longer has the document once it
    // is closed.
    const Document* doc = uri && uri->is_string() ? documents_.find(uri->get<std::string>()) : nullptr;
    const std::string path = doc ? doc->path : "";
    std::string error;
    if (!documents_.did_close(params, &error)) log(error);
    else if (document_change_) document_change_(uri->get<std::string>(), path);
  });
  dispatcher_.on_notification("workspace/didChangeWatchedFiles",
                              [this](const json& params) { did_change_watched_files(params); });
}

// Stops the worker before any member is destroyed. After a normal session run() has already
// stopped it, so stop() is called a second time here.
Server::~Server() { worker_.stop(); }

// Goes to standard error because standard output carries the protocol by default; a log line there
// would corrupt the framing.
void Server::log(const std::string& line) const {
  fprintf(stderr, "locale_keys lsp: %s\n", line.c_str());
  fflush(stderr);
}

json Server::initialize(const json& params) {
  std::string client = client_root(params);
  if (!options_.root.empty()) {
    root_ = options_.root;
  } else if (!client.empty()) {
    // Project files are read by paths relative to the root, so the process has to work from inside
    // it. Reading the directory back afterwards also makes the root absolute. A root from the
    // options skips this step: run_lsp has entered it already.
    if (chdir(client.c_str()) != 0)
      throw RpcError(error_code::kInvalidParams,
                     "cannot enter the project root '" + client + "': " + strerror(errno));
    root_ = working_directory();
  } else {
    root_ = working_directory();
  }
  log("project root " + root_);
  const json* given = member(params, {"capabilities"});
  if (given && given->is_object()) client_capabilities_ = *given;
  const json* encodings = member(params, {"capabilities", "general", "positionEncodings"});
  // UTF-16 is the protocol's default and stays unless the client lists utf-8, wherever in its list
  // that stands.
  encoding_ = PositionEncoding::kUtf16;
  if (encodings && encodings->is_array())
    for (const json& name : *encodings)
      if (name == "utf-8") encoding_ = PositionEncoding::kUtf8;
  client_watches_ =
      flag(params, {"capabilities", "workspace", "didChangeWatchedFiles", "dynamicRegistration"});
  relative_patterns_ = flag(
      params, {"capabilities", "workspace", "didChangeWatchedFiles", "relativePatternSupport"});
  documents_.configure(root_, encoding_);
  json capabilities = {{"positionEncoding", encoding_name(encoding_)},
                       {"textDocumentSync", {{"openClose", true}, {"change", 2}}}};
  // Merges at the top level, so a feature that adds a key already set above replaces its whole
  // value.
  capabilities.update(capabilities_);
  return {{"capabilities", capabilities},
          {"serverInfo", {{"name", "locale_keys"}, {"version", LOCALE_KEYS_VERSION}}}};
}

void Server::watch_files() {
  if (!client_watches_) {
    start_inotify();
    return;
  }
  json watchers = json::array();
  for (const char* pattern :
       {"locales/*.txt", "src/**/*.{c,h}", "vendor/dovra/src/**/*.{c,h}"}) {
    if (relative_patterns_)
      watchers.push_back({{"globPattern", {{"baseUri", file_uri_of_path(root_)}, {"pattern", pattern}}}});
    else
      watchers.push_back({{"globPattern", root_ + "/" + pattern}});
  }
  json registration = {{"id", "locale_keys-files"},
                        {"method", "workspace/didChangeWatchedFiles"},
                        {"registerOptions", {{"watchers", watchers}}}};
  dispatcher_.request("client/registerCapability", {{"registrations", {registration}}},
                      [this](const json& response) {
                        // A response without an error means the client has taken over the
                        // watching, and inotify stays off.
                        if (!response.contains("error")) return;
                        log("the client does not watch the files: " +
                            response["error"].value("message", std::string()) +
                            "; watching them with inotify");
                        start_inotify();
                      });
}

void Server::start_inotify() {
  // A second call keeps the running watcher along with the changes it holds.
  if (watcher_) return;
  auto watcher = std::make_unique<FileWatcher>(root_, [this](const std::string& line) { log(line); });
  std::string error;
  if (!watcher->start(&error)) {
    log("cannot watch the files: " + error + "; changes on disk are not seen");
    return;
  }
  // Stored only once started, so a non-null watcher_ means a working descriptor for run() to poll.
  watcher_ = std::move(watcher);
}

void Server::did_change_watched_files(const json& params) {
  const json* changes = member(params, {"changes"});
  if (!changes || !changes->is_array()) return;
  std::vector<std::string> paths;
  for (const json& change : *changes) {
    const json* uri = member(change, {"uri"});
    std::string path;
    if (!uri || !uri->is_string() || !path_of_file_uri(uri->get<std::string>(), &path)) continue;
    path = project_path_of(root_, path);
    // Clients may report more than was asked for, so paths that are no project file are dropped.
    if (project_file_kind(path) != ProjectFile::kOther) paths.push_back(path);
  }
  // Sorted and without repeats, as DiskChanges promises: src/a.c, locales/de.txt, src/a.c is
  // delivered as locales/de.txt, src/a.c.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  if (!paths.empty()) deliver(paths);
}

void Server::deliver(const std::vector<std::string>& paths) {
  if (options_.verbose) {
    std::string line = "changed on disk:";
    for (const std::string& path : paths) line += " " + (path.empty() ? std::string("(everything)") : path);
    log(line);
  }
  if (disk_changes_) disk_changes_(paths);
}

void Server::document_changed(const json& params) {
  const Document* doc = documents_.find(params["textDocument"]["uri"].get<std::string>());
  if (!doc) return;
  log_document(*doc);
  if (document_change_) document_change_(doc->uri, doc->path);
}

void Server::log_document(const Document& document) {
  if (!options_.verbose) return;
  const Document* doc = &document;
  char hash[16];
  snprintf(hash, sizeof hash, "%08x", text_hash(doc->text));
  log((doc->path.empty() ? doc->uri : doc->path) + ": version " + std::to_string(doc->version) +
      ", " + std::to_string(doc->text.size()) + " bytes, fnv1a32 " + hash);
}

void Server::write(const json& message) {
  // After one failure nothing more is written, since a frame may have been cut short and the
  // client could not find the start of the next. The flag also ends the loop in run().
  if (output_failed_) return;
  const std::string bytes = frame(dump_json(message));
  for (size_t done = 0; done < bytes.size();) {
    // A pipe may take only part of a frame, so the loop goes on from `done` until all bytes are
    // out.
    ssize_t n = ::write(options_.out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      log(std::string("cannot write to the client: ") + strerror(errno));
      output_failed_ = true;
      return;
    }
    done += (size_t)n;
  }
}

// Does one read per call, so that the loop in run() gets back to its other descriptors. A read may
// end inside a frame or hold several; the reader keeps the incomplete rest for the next call.
bool Server::read_input() {
  char buffer[64 * 1024];
  ssize_t n = read(options_.in, buffer, sizeof buffer);
  // An interrupted or empty read is not the end of input; the next poll tries again.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    std::string cut = reader_.at_end();
    if (!cut.empty()) log(cut + "; dropped");
    return false;
  }
  reader_.feed(buffer, (size_t)n);
  std::vector<json> batch;
  FrameReader::Item item;
  while (reader_.next(&item)) {
    if (!item.ok) {
      log(item.text);
      continue;
    }
    json message;
    std::string error;
    if (parse_json(item.text, &message, &error)) {
      batch.push_back(std::move(message));
      continue;
    }
    // The messages before the unreadable one are handled first, so that answers keep the order of
    // the input. If one of them was the exit notification, the parse error is not answered.
    dispatcher_.handle_batch(batch);
    batch.clear();
    if (dispatcher_.exit_requested()) return true;
    log("a message that is no JSON: " + error);
    dispatcher_.answer_parse_error(error);
  }
  dispatcher_.handle_batch(batch);
  return true;
}

int Server::run() {
  bool input_open = true;
  while (input_open && !dispatcher_.exit_requested() && !output_failed_) {
    // poll ignores an entry whose descriptor is negative, so the third slot is idle until a
    // watcher exists. The array is rebuilt each round because a handler may start the watcher in
    // between.
    struct pollfd fds[3] = {{options_.in, POLLIN, 0}, {worker_.wake_fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    int timeout = -1;
    if (watcher_) {
      fds[2].fd = watcher_->fd();
      timeout = watcher_->due_in_ms(monotonic_seconds());
    }
    if (tick_) {
      const double now = monotonic_seconds();
      // Zero means not scheduled yet: the first tick comes one interval after the loop first sees
      // it, not at once.
      if (next_tick_ == 0) next_tick_ = now + tick_ms_ / 1000.0;
      // Rounded up so that poll does not wake just before the tick is due and spin: 250.5 ms ahead
      // gives a timeout of 251.
      const int tick_in = next_tick_ <= now ? 0 : (int)((next_tick_ - now) * 1000) + 1;
      if (timeout < 0 || tick_in < timeout) timeout = tick_in;
    }
    int ready = poll(fds, 3, timeout);
    // An interrupted poll carries on: the `ready > 0` tests skip the descriptors, while work due
    // by time is still done.
    if (ready < 0 && errno != EINTR) {
      log(std::string("poll: ") + strerror(errno));
      break;
    }
    // Completions run before new input is read, so the requests that follow see the results of
    // finished jobs.
    if (ready > 0 && (fds[1].revents & POLLIN))
      for (const std::string& error : worker_.run_completions()) log("a check failed: " + error);
    // Any event counts, not just POLLIN: a hangup has to reach read_input(), whose read then
    // reports the end of input.
    if (ready > 0 && fds[0].revents) input_open = read_input();
    if (watcher_) {
      double now = monotonic_seconds();
      if (ready > 0 && (fds[2].revents & POLLIN)) watcher_->read_events(now);
      // Asked in every round, even without new events, because held changes come due by time, as
      // the timeout above allows for.
      std::vector<std::string> changes = watcher_->take_changes(now);
      if (!changes.empty()) deliver(changes);
    }
    if (tick_ && monotonic_seconds() >= next_tick_) {
      // Counted from now, so missed ticks are not made up: with a 1000 ms interval, a tick run
      // late at 5.3 s puts the next at 6.3 s.
      next_tick_ = monotonic_seconds() + tick_ms_ / 1000.0;
      tick_();
    }
  }
  worker_.stop();
  return dispatcher_.exit_status();
}

int run_lsp(const std::optional<std::string>& dir, bool verbose) {
  ServerOptions options;
  if (dir) {
    if (!enter_project(*dir)) return kExitUsage;
    options.root = working_directory();
  }
  options.verbose = verbose;
  signal(SIGPIPE, SIG_IGN);  // a client gone shows as a failed write
  Server server(options);
  // Declared after the server it refers to, and so destroyed before it; run() has stopped the
  // worker by then.
  Session session(server);
  return server.run();
}

}  // namespace locale_keys::lsp
