// JSON-RPC 2.0 as the language server protocol uses it: telling requests,
// notifications and responses apart, routing them to handlers by method, the
// error answers the protocol defines, cancellation, requests of the server's
// own, and the lifecycle (initialize, initialized, shutdown, exit).
#ifndef LOCALE_KEYS_LSP_JSONRPC_H_
#define LOCALE_KEYS_LSP_JSONRPC_H_

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace locale_keys::lsp {

// The error codes of JSON-RPC and the protocol.
namespace error_code {
constexpr int kParseError = -32700;            // the body is no JSON
constexpr int kInvalidRequest = -32600;        // JSON, but no valid message
constexpr int kMethodNotFound = -32601;        // a request for a method the server lacks
constexpr int kInvalidParams = -32602;         // params the method cannot take
constexpr int kInternalError = -32603;         // the server failed
constexpr int kServerNotInitialized = -32002;  // a request before initialize
constexpr int kRequestCancelled = -32800;      // cancelled by the client
constexpr int kRequestFailed = -32803;         // valid, but it could not be done
}  // namespace error_code

// An error answer to a request; request handlers throw it.
struct RpcError : std::runtime_error {
  RpcError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;  // one of error_code
};

// Routes the messages of one connection and keeps its lifecycle.
class Dispatcher {
 public:
  // Writes one message to the client.
  using Send = std::function<void(const nlohmann::json& message)>;
  // Writes one line to the log.
  using Log = std::function<void(const std::string& line)>;
  // Answers a request with its result, or with nullopt when it will answer
  // later through reply(); throws RpcError to answer with that error.
  using RequestHandler =
      std::function<std::optional<nlohmann::json>(const nlohmann::json& id, const nlohmann::json& params)>;
  // Takes a notification.
  using NotificationHandler = std::function<void(const nlohmann::json& params)>;
  // Takes the response to a request of the server's own: the whole message,
  // with its "result" or "error".
  using ResponseHandler = std::function<void(const nlohmann::json& response)>;

  Dispatcher(Send send, Log log);

  // Sets what answers initialize: returns the InitializeResult, or throws
  // RpcError to refuse (the client may then try again).
  void on_initialize(RequestHandler handler);
  // Sets what runs on shutdown, before its answer.
  void on_shutdown(std::function<void()> handler);
  // Adds the handler of a request method.
  void on_request(const std::string& method, RequestHandler handler);
  // Sets what sees every message before it is handled (a log).
  void on_message(std::function<void(const nlohmann::json& message)> trace) { trace_ = std::move(trace); }
  // Adds the handler of a notification method (initialized included).
  void on_notification(const std::string& method, NotificationHandler handler);

  // Handles the messages that came in one read, in order. A request that a
  // later $/cancelRequest among them names is answered RequestCancelled
  // without running.
  void handle_batch(const std::vector<nlohmann::json>& messages);
  // Handles one message.
  void handle(const nlohmann::json& message);
  // Answers a body that is no JSON: ParseError, with id null.
  void answer_parse_error(const std::string& reason);

  // Answers the deferred request `id` with `result`, or with `error`;
  // dropped when the request is no longer pending (it was cancelled).
  void reply(const nlohmann::json& id, const nlohmann::json& result);
  void reply_error(const nlohmann::json& id, const RpcError& error);
  // True while the request `id` waits for a deferred answer.
  bool pending(const nlohmann::json& id) const;

  // Sends a notification to the client.
  void notify(const std::string& method, const nlohmann::json& params);
  // Sends a request to the client; `on_response` takes its response.
  void request(const std::string& method, const nlohmann::json& params, ResponseHandler on_response);

  // True after initialize was answered with a result.
  bool initialized() const { return state_ != State::kStarting; }
  // True after shutdown.
  bool shut_down() const { return state_ == State::kShutDown; }
  // True after the exit notification.
  bool exit_requested() const { return exit_requested_; }
  // The exit status the protocol asks for: 0 after shutdown, 1 without.
  int exit_status() const { return shut_down() ? 0 : 1; }

 private:
  enum class State { kStarting, kRunning, kShutDown };

  // Handles one message; a request is answered RequestCancelled when `cancelled`.
  void handle_message(const nlohmann::json& message, bool cancelled);

  void handle_request(const nlohmann::json& id, const std::string& method,
                      const nlohmann::json& params, bool cancelled);
  void handle_notification(const std::string& method, const nlohmann::json& params);
  void handle_response(const nlohmann::json& message);
  // Runs `handler` and answers with what it gives.
  void answer(const nlohmann::json& id, const RequestHandler& handler, const nlohmann::json& params);
  void send_error(const nlohmann::json& id, int code, const std::string& message);

  Send send_;
  Log log_;
  State state_ = State::kStarting;
  bool exit_requested_ = false;
  RequestHandler initialize_;
  std::function<void()> shutdown_;
  std::function<void(const nlohmann::json&)> trace_;
  std::map<std::string, RequestHandler> requests_;
  std::map<std::string, NotificationHandler> notifications_;
  std::set<std::string> pending_;                     // ids (as JSON text) awaiting reply()
  std::map<std::string, ResponseHandler> outgoing_;  // ids of the server's own requests
  int next_id_ = 1;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_JSONRPC_H_
