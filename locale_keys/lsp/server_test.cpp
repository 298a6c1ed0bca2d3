// The server on a thread of the test, over pipes: the worker seam, and
// changes on disk through inotify or through the client's file watching.
#include "lsp/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "lsp/project_root.h"
#include "lsp_client.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

// Runs a real Server on thread_ while the test body plays the client over two pipes. A test calls
// Make(), may add handlers, then calls Run() and Initialize(), and ends with Finish(). Only
// changes_ is shared while both threads run, under mutex_.
class LspServerTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeTempDir();
    root_ = base_ + "/p";
    WriteFile(root_ + "/src/a.c", "");
    WriteFile(root_ + "/locales/de.txt", "");
  }

  void TearDown() override {
    // Still joinable only when a test ended before Finish(). Closing the input makes run() return,
    // without which the join would wait forever.
    if (thread_.joinable()) {
      client_->CloseInput();
      thread_.join();
    }
    client_.reset();
    server_.reset();
    RemoveTree(base_);
  }

  // Makes the server; Run() starts it.
  void Make() {
    // In each pair index 0 is the reading end and 1 the writing end: the server reads to[0] and
    // writes from[1], and the client holds the other two.
    int to[2], from[2];
    ASSERT_EQ(0, pipe2(to, O_CLOEXEC));
    ASSERT_EQ(0, pipe2(from, O_CLOEXEC));
    ServerOptions options;
    options.root = root_;
    options.in = to[0];
    options.out = from[1];
    server_ = std::make_unique<Server>(options);
    server_fds_[0] = to[0];
    server_fds_[1] = from[1];
    client_ = std::make_unique<LspConnection>(to[1], from[0]);
    // Set before Run() starts the thread, so the handler itself needs no lock; it is called on the
    // server's thread, hence the lock around changes_.
    server_->on_disk_changes([this](const std::vector<std::string>& paths) {
      std::lock_guard<std::mutex> lock(mutex_);
      changes_.push_back(paths);
    });
  }

  void Run() {
    thread_ = std::thread([this] {
      status_ = server_->run();
      // Closed only after run() has returned, when the server uses neither descriptor any more;
      // the client then sees the end of the output.
      close(server_fds_[0]);
      close(server_fds_[1]);
    });
  }

  void Initialize(const json& capabilities) {
    client_->Request(1, "initialize", InitializeParams(capabilities));
    ASSERT_TRUE(client_->Receive().contains("result"));
    client_->Notify("initialized");
  }

  // Ends the session and waits for the server's thread.
  int Finish() {
    client_->Request("end", "shutdown");
    EXPECT_EQ(nullptr, client_->Receive()["result"]);
    client_->Notify("exit");
    thread_.join();
    // Safe to read without the lock because the join comes after the thread's write to it.
    return status_;
  }

  // The batches of changes delivered so far, once there are `n` (or after 2 s).
  std::vector<std::vector<std::string>> Changes(size_t n) {
    // The sleep is the loop's step, which runs after the body's lock is released, so the server's
    // thread can add a batch between two looks.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (changes_.size() >= n) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
  }

  std::string base_, root_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<LspConnection> client_;
  int server_fds_[2];
  std::thread thread_;
  int status_ = -1;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> changes_;
};

// Shows that a blocked worker holds up neither the main thread nor a cancellation. Both slow jobs
// wait for `release`, so the answers to 4 and to the cancelled 2 must arrive before any job can
// finish.
TEST_F(LspServerTest, RequestsAreAnsweredWhileAJobRunsOnTheWorker) {
  Make();
  std::atomic<bool> release{false};
  Server* server = server_.get();
  // A request answered by a job on the worker thread, as the checks will be.
  server_->dispatcher().on_request("test/slow", [&, server](const json& id, const json& params)
                                                    -> std::optional<json> {
    std::string tag = params.value("tag", "");
    server->worker().post([&, server, id, tag](const std::atomic<bool>&) -> Worker::Completion {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The job does not reply itself: it returns a completion, which run() calls on the main
      // thread, where the dispatcher is used.
      return [server, id, tag] { server->dispatcher().reply(id, "done " + tag); };
    });
    // No value leaves the request open until reply() is called with its id.
    return std::nullopt;
  });
  Run();
  Initialize(json::object());
  client_->Request(2, "test/slow", {{"tag", "first"}});
  client_->Request(3, "test/slow", {{"tag", "second"}});
  // Answered on the main thread while the job waits.
  client_->Request(4, "textDocument/unknown");
  EXPECT_EQ(-32601, client_->Receive()["error"]["code"]);
  client_->Notify("$/cancelRequest", {{"id", 2}});
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", 2},
                  {"error", {{"code", -32800}, {"message", "the request was cancelled"}}}}),
            client_->Receive());
  release = true;
  // The cancelled request's late answer is dropped.
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", 3}, {"result", "done second"}}), client_->Receive());
  // A late answer to request 2 would show up in this interval.
  EXPECT_TRUE(client_->Quiet(0.2));
  EXPECT_EQ(0, Finish());
}

TEST_F(LspServerTest, WithoutTheClientsWatchingInotifyTellsOfChanges) {
  Make();
  Run();
  Initialize({{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", false}}}}}});
  // The watches are in place once the server answers what came after initialized.
  client_->Request(2, "x/y");
  client_->Receive();
  WriteFile(root_ + "/src/a.c", "x");
  WriteFile(root_ + "/locales/de.txt", "x");
  auto changes = Changes(1);
  ASSERT_FALSE(changes.empty());
  std::set<std::string> seen;
  // The two writes may come as one batch or as two, so the batches are merged before comparing. If
  // there was only one, Changes(2) waits out its two seconds and returns it.
  for (const auto& batch : Changes(2)) seen.insert(batch.begin(), batch.end());
  EXPECT_EQ((std::set<std::string>{"locales/de.txt", "src/a.c"}), seen);
  EXPECT_EQ(0, Finish());
  // Asked after Finish(), since the watcher is set on the server's thread and may be read here
  // only once that has ended.
  EXPECT_TRUE(server_->watching_with_inotify());
}

TEST_F(LspServerTest, AClientThatWatchesIsAskedToAndTellsOfChanges) {
  struct Case {
    bool relative;
    json first_pattern;
  };
  const std::string base_uri = file_uri_of_path(base_ + "/p");
  // The same session runs once per pattern form: with relative patterns the glob is an object of
  // base URI and pattern, without them a single string that starts with the root.
  for (const Case& c : {Case{true, {{"baseUri", base_uri}, {"pattern", "locales/*.txt"}}},
                        Case{false, base_ + "/p/locales/*.txt"}}) {
    Make();
    Run();
    Initialize({{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true},
                                                         {"relativePatternSupport", c.relative}}}}}});
    json request = client_->Receive();
    EXPECT_EQ("client/registerCapability", request["method"]);
    json registration = request["params"]["registrations"][0];
    EXPECT_EQ("workspace/didChangeWatchedFiles", registration["method"]);
    json watchers = registration["registerOptions"]["watchers"];
    ASSERT_EQ(3u, watchers.size());
    EXPECT_EQ(c.first_pattern, watchers[0]["globPattern"]);
    // A result without an error accepts the registration, so the server must not fall back to
    // inotify.
    client_->Send({{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", nullptr}});
    json changes = json::array();
    // Holds a repeat, two files that are no project files and, added below, one outside the root.
    // Just two paths may remain, sorted and in a single batch.
    for (const char* rel : {"src/a.c", "locales/de.txt", "README", "src/a.c", "src/x.txt"})
      changes.push_back({{"uri", file_uri_of_path(root_ + "/" + rel)}, {"type", 2}});
    changes.push_back({{"uri", "file:///elsewhere/src/a.c"}, {"type", 1}});
    client_->Notify("workspace/didChangeWatchedFiles", {{"changes", changes}});
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"locales/de.txt", "src/a.c"}}), Changes(1));
    EXPECT_EQ(0, Finish());
    EXPECT_FALSE(server_->watching_with_inotify());
    // Otherwise Changes(1) in the second round would return at once with the batch of the first.
    // The server's thread has been joined, so no lock is needed.
    changes_.clear();
  }
}

TEST_F(LspServerTest, WhenTheClientRefusesToWatchInotifyDoes) {
  Make();
  Run();
  Initialize({{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
  json request = client_->Receive();
  ASSERT_EQ("client/registerCapability", request["method"]);
  client_->Send({{"jsonrpc", "2.0"}, {"id", request["id"]}, {"error", {{"code", -32601}, {"message", "no"}}}});
  // Messages are handled in order, so the answer to this unknown method proves that the refusal
  // was handled and inotify started before the file is written.
  client_->Request(2, "x/y");
  client_->Receive();
  WriteFile(root_ + "/src/a.c", "x");
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"src/a.c"}}), Changes(1));
  EXPECT_EQ(0, Finish());
  EXPECT_TRUE(server_->watching_with_inotify());
}

}  // namespace
}  // namespace locale_keys::lsp
