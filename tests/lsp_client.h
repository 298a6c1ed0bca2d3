// The tests' own language server client: frames messages, sends them as
// they are or cut and joined as a test wants, and reads the server's
// messages strictly, with a time limit. It talks to a server over two
// descriptors: a Server on a thread of the test, or the built locale_keys
// started as a child process (lsp_process.h).
#ifndef LOCALE_KEYS_TEST_TESTS_LSP_CLIENT_H_
#define LOCALE_KEYS_TEST_TESTS_LSP_CLIENT_H_

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The client end of a connection.
class LspConnection {
 public:
  // Writes to `to_server`, reads from `from_server`; takes both.
  LspConnection(int to_server, int from_server);
  ~LspConnection();
  LspConnection(const LspConnection&) = delete;
  LspConnection& operator=(const LspConnection&) = delete;

  // Writes bytes as they are.
  void SendRaw(const std::string& bytes);
  // Writes one framed message.
  void Send(const nlohmann::json& message);
  // Sends a request with `id`; Send of the whole message.
  void Request(const nlohmann::json& id, const std::string& method,
               const nlohmann::json& params = nlohmann::json::object());
  // Sends a notification.
  void Notify(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
  // Reads the next message; a test failure and null on a timeout, the end
  // of the output, or output that is not exactly a framed JSON message.
  nlohmann::json Receive(double timeout_seconds = 10);
  // True when the server sends nothing within `seconds` (a failure if it
  // sends something that is not a framed message).
  bool Quiet(double seconds);
  // True when output of the server's waits, or comes within `seconds`.
  bool HasOutput(double seconds);
  // True once the server's output has ended, within `timeout_seconds`.
  bool OutputEnds(double timeout_seconds = 10);
  // Closes the server's input: its end of input.
  void CloseInput();

 private:
  // Waits for more output; false on timeout or end.
  bool Fill(double deadline);
  int to_;
  int from_;
  std::string buffer_;
  bool ended_ = false;
};

// The frame of a message body, as a client writes it.
std::string Frame(const std::string& body);

// `bytes` as a JSON string whose bytes that are not UTF-8 stay as they
// are, as an editor sends a buffer of a file that is not UTF-8.
std::string RawJsonString(const std::string& bytes);

// A request message.
nlohmann::json RequestMessage(const nlohmann::json& id, const std::string& method,
                              const nlohmann::json& params = nlohmann::json::object());

// The initialize params of a client with `capabilities` and, when not empty,
// `root_uri`.
nlohmann::json InitializeParams(const nlohmann::json& capabilities = nlohmann::json::object(),
                                const std::string& root_uri = "");

#endif  // LOCALE_KEYS_TEST_TESTS_LSP_CLIENT_H_
