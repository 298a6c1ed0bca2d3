/*
 * Feeds a Dispatcher messages built in memory and compares the JSON it passes to its send
 * callback, so no transport is involved. Sent messages and log lines collect in two vectors that
 * the tests read right after each call. Most tests call Initialize() first, which takes the
 * dispatcher past its starting state and empties the sent list, so index 0 is the first message of
 * the test itself. The last test skips that step because it walks through the lifecycle from the
 * start.
 */
#include "lsp/jsonrpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

// A dispatcher that records what it sends and logs.
class DispatcherTest : public testing::Test {
 protected:
  // Both callbacks write to members declared after dispatcher_, which do not exist yet while it is
  // being constructed; they may run only once this constructor's body is reached.
  DispatcherTest()
      : dispatcher_([this](const json& m) { sent_.push_back(m); },
                    [this](const std::string& line) { log_.push_back(line); }) {
    // A default that accepts, so that Initialize() succeeds; a test that needs a refusal sets its
    // own handler over it.
    dispatcher_.on_initialize([](const json&, const json&) { return json{{"capabilities", json::object()}}; });
  }

  static json Request(const json& id, const std::string& method, const json& params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
  }
  static json Notification(const std::string& method, const json& params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  }
  // The code of the error answer sent last, or 0.
  int LastError() const {
    // Looks at the last message only, so 0 means either that nothing was sent or that the last
    // message was no error.
    return !sent_.empty() && sent_.back().contains("error") ? sent_.back()["error"]["code"].get<int>() : 0;
  }
  // Drops the answer to initialize from sent_ but leaves log_ alone, so the tests that compare the
  // log also rely on this handshake logging nothing.
  void Initialize() {
    dispatcher_.handle(Request(0, "initialize"));
    dispatcher_.handle(Notification("initialized"));
    sent_.clear();
  }

  Dispatcher dispatcher_;
  std::vector<json> sent_;
  std::vector<std::string> log_;
};

TEST_F(DispatcherTest, DeferredAnswersAndTheirCancellation) {
  Initialize();
  std::vector<json> deferred;
  // Returning nullopt leaves the id pending, and nothing is sent until reply() or a cancellation
  // settles it.
  dispatcher_.on_request("slow", [&](const json& id, const json&) -> std::optional<json> {
    deferred.push_back(id);
    return std::nullopt;
  });
  dispatcher_.handle(Request(1, "slow"));
  // Ids may be numbers or strings; the dispatcher keeps them as JSON text, so 1 and "1" would be
  // two different requests.
  dispatcher_.handle(Request("two", "slow"));
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(dispatcher_.pending(1));
  // Cancelling a deferred request answers it at once, without waiting for the handler's late
  // result.
  dispatcher_.handle(Notification("$/cancelRequest", {{"id", 1}}));
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", 1},
                  {"error", {{"code", -32800}, {"message", "the request was cancelled"}}}}),
            sent_.back());
  EXPECT_FALSE(dispatcher_.pending(1));
  // The late answer of a cancelled request is dropped; the other one goes.
  dispatcher_.reply(1, "late");
  // The one message is the cancellation's error: replying "late" added nothing.
  EXPECT_EQ(1u, sent_.size());
  dispatcher_.reply("two", {{"x", 1}});
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", "two"}, {"result", {{"x", 1}}}}), sent_.back());
  // The first reply took "two" off the pending ids, so a second one is dropped and the count stays
  // at 2.
  dispatcher_.reply("two", "again");
  EXPECT_EQ(2u, sent_.size());
  EXPECT_EQ(2u, deferred.size());
}

TEST_F(DispatcherTest, HandlerErrorsBecomeErrorAnswers) {
  Initialize();
  dispatcher_.on_request("refuses", [](const json&, const json&) -> std::optional<json> {
    throw RpcError(error_code::kInvalidParams, "no such key");
  });
  // The params are an empty object, so at() throws the JSON library's own exception. That is
  // answered as InvalidParams, whereas the plain runtime_error of "fails" below becomes
  // InternalError.
  dispatcher_.on_request("reads", [](const json&, const json& params) -> std::optional<json> {
    return params.at("missing");
  });
  dispatcher_.on_request("fails", [](const json&, const json&) -> std::optional<json> {
    throw std::runtime_error("broken");
  });
  // A notification has no id to answer, so what its handler throws can only go to the log.
  dispatcher_.on_notification("note", [](const json& params) { params.at("missing"); });
  dispatcher_.handle(Request(1, "refuses"));
  // Compares the whole error object, so an additional member such as "data" would fail here too.
  EXPECT_EQ(json({{"code", -32602}, {"message", "no such key"}}), sent_.back()["error"]);
  dispatcher_.handle(Request(2, "reads"));
  EXPECT_EQ(-32602, LastError());
  dispatcher_.handle(Request(3, "fails"));
  EXPECT_EQ(json({{"code", -32603}, {"message", "broken"}}), sent_.back()["error"]);
  size_t sent = sent_.size();
  dispatcher_.handle(Notification("note"));
  EXPECT_EQ(sent, sent_.size());
  ASSERT_EQ(1u, log_.size());
  // find() returning 0 means the line starts with this text: the method's name, then the library's
  // message, whose remaining wording is left open.
  EXPECT_EQ(0u, log_[0].find("note: [json.exception.out_of_range.403]"));
}

TEST_F(DispatcherTest, ACancelLaterInTheSameReadCancelsOnlyWhatCameBefore) {
  Initialize();
  int runs = 0;
  // The result is the number of the run, so an answer of 1 shows which request was the first to
  // run.
  dispatcher_.on_request("count", [&](const json&, const json&) -> std::optional<json> { return ++runs; });
  // Request 1 is followed by its cancellation and never runs. The cancellation of 2 comes before
  // request 2, matches nothing at that point and must not be remembered against it.
  dispatcher_.handle_batch({Request(1, "count"), Notification("$/cancelRequest", {{"id", 1}}),
                            Notification("$/cancelRequest", {{"id", 2}}), Request(2, "count")});
  ASSERT_EQ(2u, sent_.size());
  EXPECT_EQ(-32800, sent_[0]["error"]["code"]);
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", 1}}), sent_[1]);
  EXPECT_EQ(1, runs);
}

TEST_F(DispatcherTest, RequestsOfTheServersOwnGetTheirResponses) {
  Initialize();
  std::vector<json> responses;
  dispatcher_.request("client/registerCapability", {{"registrations", json::array()}},
                      [&](const json& response) { responses.push_back(response); });
  dispatcher_.request("window/workDoneProgress/create", json::object(),
                      [&](const json& response) { responses.push_back(response); });
  // The server numbers its own requests from 1, independently of the ids the client chooses.
  EXPECT_EQ(json({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "client/registerCapability"},
                  {"params", {{"registrations", json::array()}}}}),
            sent_[0]);
  EXPECT_EQ(2, sent_[1]["id"]);
  // The second request is answered first, so the responses must be matched by id and not by order.
  json error = {{"jsonrpc", "2.0"}, {"id", 2}, {"error", {{"code", -32601}, {"message", "no"}}}};
  dispatcher_.handle(error);
  dispatcher_.handle({{"jsonrpc", "2.0"}, {"id", 1}, {"result", nullptr}});
  dispatcher_.handle({{"jsonrpc", "2.0"}, {"id", 1}, {"result", nullptr}});  // twice: no longer asked
  ASSERT_EQ(2u, responses.size());
  // The handler gets the whole message, so it can tell an "error" from a "result" itself.
  EXPECT_EQ(error, responses[0]);
  EXPECT_EQ(nullptr, responses[1]["result"]);
  EXPECT_EQ(std::vector<std::string>{"a response to no request of the server's: id 1"}, log_);
  // Still just the two requests: a response is never answered, not even one that matches no
  // request.
  EXPECT_EQ(2u, sent_.size());
}

TEST_F(DispatcherTest, ARefusedInitializeMayBeTriedAgain) {
  // Captured by reference, so flipping it later changes what the same handler does.
  bool refuse = true;
  dispatcher_.on_initialize([&](const json&, const json&) -> std::optional<json> {
    if (refuse) throw RpcError(error_code::kInvalidParams, "bad root");
    return json{{"capabilities", json::object()}};
  });
  dispatcher_.handle(Request(1, "initialize"));
  EXPECT_EQ(-32602, LastError());
  // A refusal leaves the state at kStarting, which is what allows the second initialize.
  EXPECT_FALSE(dispatcher_.initialized());
  refuse = false;
  dispatcher_.handle(Request(2, "initialize"));
  EXPECT_EQ(json::object(), sent_.back()["result"]["capabilities"]);
  EXPECT_TRUE(dispatcher_.initialized());
  // Running but not shut down: exiting now would count as a failure, hence 1. The shutdown request
  // below turns it into 0.
  EXPECT_EQ(1, dispatcher_.exit_status());
  dispatcher_.handle(Request(3, "shutdown"));
  EXPECT_EQ(0, dispatcher_.exit_status());
  // Shutdown alone does not ask the process to end; only the exit notification sets this flag.
  EXPECT_FALSE(dispatcher_.exit_requested());
  dispatcher_.handle(Notification("exit"));
  EXPECT_TRUE(dispatcher_.exit_requested());
}

}  // namespace
}  // namespace locale_keys::lsp
