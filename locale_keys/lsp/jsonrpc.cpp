/*
 * Routes JSON-RPC messages between a client and the registered handlers, and keeps the server's
 * life cycle: starting, running, shut down. A message is checked for its form first, then goes on
 * as a request, a notification or a response. A request is answered at once, or its id waits in
 * the pending set until reply(), reply_error() or a cancellation takes it out; whichever comes
 * first sends the one answer. The server's own requests wait in a separate table for their
 * responses.
 */
#include "lsp/jsonrpc.h"

#include <utility>

#include "lsp/json_text.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// A null or fractional id is refused, so null stays free to mean "no id" in the code below.
bool valid_id(const json& id) { return id.is_number_integer() || id.is_string(); }

// A map key for a valid id: the string as it is (its bytes need not be
// UTF-8) or the number, never equal to each other.
std::string id_key(const json& id) {
  // The prefix keeps the string "7" (key "s7") apart from the number 7 (key "n7").
  return id.is_string() ? "s" + id.get<std::string>() : id.is_number_integer() ? "n" + id.dump() : "";
}

// The id a $/cancelRequest notification names, or null.
json cancelled_id(const json& message) {
  // The object test must come first, as value() throws on other types. The default is a json
  // value, so a method that is no string compares unequal instead of throwing.
  if (!message.is_object() || message.value("method", json()) != "$/cancelRequest" ||
      message.contains("id"))
    return nullptr;
  const json params = message.value("params", json());
  if (!params.is_object() || !params.contains("id") || !valid_id(params["id"])) return nullptr;
  return params["id"];
}

}  // namespace

Dispatcher::Dispatcher(Send send, Log log) : send_(std::move(send)), log_(std::move(log)) {}

void Dispatcher::on_initialize(RequestHandler handler) { initialize_ = std::move(handler); }

void Dispatcher::on_shutdown(std::function<void()> handler) { shutdown_ = std::move(handler); }

void Dispatcher::on_request(const std::string& method, RequestHandler handler) {
  requests_[method] = std::move(handler);
}

void Dispatcher::on_notification(const std::string& method, NotificationHandler handler) {
  notifications_[method] = std::move(handler);
}

// Looks ahead for cancellations before it handles anything, so a request cancelled later in the
// same batch never reaches its handler. With request 7 at index 0 and its cancellation at index 2,
// cancels["n7"] is 2, which is greater than 0: cancelled. A cancellation that stands before the
// request does not count.
void Dispatcher::handle_batch(const std::vector<json>& messages) {
  // For each id, the index of the last message that cancels it.
  std::map<std::string, size_t> cancels;
  for (size_t i = 0; i < messages.size(); i++) {
    json id = cancelled_id(messages[i]);
    if (!id.is_null()) cancels[id_key(id)] = i;
  }
  for (size_t i = 0; i < messages.size(); i++) {
    const json& message = messages[i];
    bool cancelled = false;
    if (!cancels.empty() && message.is_object() && message.contains("id") &&
        message.contains("method") && valid_id(message["id"])) {
      auto it = cancels.find(id_key(message["id"]));
      cancelled = it != cancels.end() && it->second > i;
    }
    handle_message(message, cancelled);
    // Messages after an exit are dropped.
    if (exit_requested_) return;
  }
}

// Without a batch there is no looking ahead; a cancellation can then only reach a request that is
// already pending.
void Dispatcher::handle(const json& message) { handle_message(message, false); }

void Dispatcher::handle_message(const json& message, bool cancelled) {
  if (trace_) trace_(message);
  if (!message.is_object()) {
    send_error(nullptr, error_code::kInvalidRequest, "a message must be a JSON object");
    return;
  }
  // Stays null when the message has no id, and the errors below then go out with a null id.
  json id = message.contains("id") ? message["id"] : json();
  bool has_id = message.contains("id") && valid_id(id);
  if (message.contains("id") && !has_id) {
    send_error(nullptr, error_code::kInvalidRequest, "a message id must be an integer or a string");
    return;
  }
  if (message.value("jsonrpc", json()) != "2.0") {
    send_error(id, error_code::kInvalidRequest, "a message must have \"jsonrpc\": \"2.0\"");
    return;
  }
  if (!message.contains("method")) {
    // With no method, an id and a result or error make it a response to a request of the server's.
    if (has_id && (message.contains("result") || message.contains("error"))) {
      handle_response(message);
      return;
    }
    send_error(id, error_code::kInvalidRequest, "a message without a method is no response");
    return;
  }
  if (!message["method"].is_string()) {
    send_error(id, error_code::kInvalidRequest, "a method must be a string");
    return;
  }
  // Missing params and null params look the same to the handlers.
  json params = message.contains("params") ? message["params"] : json();
  if (!params.is_null() && !params.is_object() && !params.is_array()) {
    send_error(id, error_code::kInvalidRequest, "params must be an object or an array");
    return;
  }
  const std::string method = message["method"].get<std::string>();
  if (has_id) handle_request(id, method, params, cancelled);
  else handle_notification(method, params);
}

void Dispatcher::handle_request(const json& id, const std::string& method, const json& params,
                                bool cancelled) {
  if (state_ == State::kStarting && method != "initialize") {
    send_error(id, error_code::kServerNotInitialized,
               "the server is not initialized: send initialize first");
    return;
  }
  if (state_ == State::kShutDown) {
    send_error(id, error_code::kInvalidRequest, "the server is shut down: only exit is left");
    return;
  }
  // Tested before the method is looked at, so a cancelled initialize or shutdown leaves the state
  // as it was.
  if (cancelled) {
    send_error(id, error_code::kRequestCancelled, "the request was cancelled");
    return;
  }
  if (method == "initialize") {
    if (state_ != State::kStarting) {
      send_error(id, error_code::kInvalidRequest, "the server is already initialized");
      return;
    }
    if (!initialize_) {
      send_error(id, error_code::kInternalError, "the server cannot initialize");
      return;
    }
    try {
      // The state changes only once the handler has returned: after an RpcError the server is
      // still starting and the client may send initialize again. No result means an empty object
      // here, not a pending request.
      std::optional<json> result = initialize_(id, params);
      state_ = State::kRunning;
      send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", result ? *result : json::object()}});
    } catch (const RpcError& e) {
      send_error(id, e.code, e.what());
    }
    return;
  }
  if (method == "shutdown") {
    // The state changes before the handler runs, and the reply goes out after it.
    state_ = State::kShutDown;
    if (shutdown_) shutdown_();
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", nullptr}});
    return;
  }
  auto it = requests_.find(method);
  if (it == requests_.end()) {
    send_error(id, error_code::kMethodNotFound, "no such method: " + method);
    return;
  }
  answer(id, it->second, params);
}

// Runs the handler and sends its result; without a result the id becomes pending for a later
// reply(). The id is entered only after the handler returns, so a reply() from inside the handler
// would find nothing pending and send nothing.
void Dispatcher::answer(const json& id, const RequestHandler& handler, const json& params) {
  std::string key = id_key(id);
  // The order of the catches matters: json::exception derives from std::exception, and must be
  // caught first to be reported as wrong params and not as an internal error.
  try {
    std::optional<json> result = handler(id, params);
    if (result) send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", *result}});
    else pending_.insert(key);
  } catch (const RpcError& e) {
    send_error(id, e.code, e.what());
  } catch (const json::exception& e) {
    send_error(id, error_code::kInvalidParams, std::string("params the method cannot take: ") + e.what());
  } catch (const std::exception& e) {
    send_error(id, error_code::kInternalError, e.what());
  }
}

void Dispatcher::handle_notification(const std::string& method, const json& params) {
  // Taken in every state, even before initialize.
  if (method == "exit") {
    exit_requested_ = true;
    return;
  }
  if (state_ == State::kStarting) {
    log_("dropped " + method + ": the server is not initialized");
    return;
  }
  if (method == "$/cancelRequest") {
    if (!params.is_object() || !params.contains("id") || !valid_id(params["id"])) return;
    // Only a pending request is answered here. Erasing its id makes a later reply() for it send
    // nothing. This stands before the shutdown test, so requests still pending then can be
    // cancelled.
    if (pending_.erase(id_key(params["id"])))
      send_error(params["id"], error_code::kRequestCancelled, "the request was cancelled");
    return;
  }
  if (state_ == State::kShutDown) return;
  auto it = notifications_.find(method);
  if (it == notifications_.end()) return;  // "$/" ones and others the server does not take
  try {
    // A notification has no answer, so a failure can only be logged.
    it->second(params);
  } catch (const std::exception& e) {
    log_(method + ": " + e.what());
  }
}

void Dispatcher::handle_response(const json& message) {
  auto it = outgoing_.find(id_key(message["id"]));
  if (it == outgoing_.end()) {
    log_("a response to no request of the server's: id " + dump_json(message["id"]));
    return;
  }
  // Taken out of the table before it runs, so a second response with the same id is logged and not
  // handled twice. The handler gets the whole message and must itself tell a result from an error.
  ResponseHandler handler = std::move(it->second);
  outgoing_.erase(it);
  if (handler) handler(message);
}

void Dispatcher::answer_parse_error(const std::string& reason) {
  send_error(nullptr, error_code::kParseError, "the message is no JSON: " + reason);
}

void Dispatcher::reply(const json& id, const json& result) {
  // Does nothing when the id is not pending, for instance because the request was cancelled
  // meanwhile.
  if (pending_.erase(id_key(id))) send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void Dispatcher::reply_error(const json& id, const RpcError& error) {
  if (pending_.erase(id_key(id))) send_error(id, error.code, error.what());
}

bool Dispatcher::pending(const json& id) const { return pending_.count(id_key(id)) > 0; }

void Dispatcher::notify(const std::string& method, const json& params) {
  send_({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void Dispatcher::request(const std::string& method, const json& params, ResponseHandler on_response) {
  int id = next_id_++;
  // Stored before sending, so that a response finds its handler however soon it comes. An empty
  // handler is allowed: the response is then taken and ignored.
  outgoing_[id_key(json(id))] = std::move(on_response);
  send_({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

void Dispatcher::send_error(const json& id, int code, const std::string& message) {
  send_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

}  // namespace locale_keys::lsp
