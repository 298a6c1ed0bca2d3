/*
 * Sending and receiving share one buffer: whatever the server writes, even while a send is still
 * in progress, is appended to buffer_ by Fill, and Receive later cuts whole messages off its
 * front. The waiting calls turn their time limit into one deadline and call Fill until they have
 * what they need, the deadline passes or the output ends. The free functions build messages and
 * frames, and SendRaw puts bytes on the descriptor.
 */
#include "lsp_client.h"

#include <errno.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "test_util.h"

LspConnection::LspConnection(int to_server, int from_server) : to_(to_server), from_(from_server) {
  signal(SIGPIPE, SIG_IGN);  // a server that is gone fails the write instead
}

LspConnection::~LspConnection() {
  if (to_ >= 0) close(to_);
  close(from_);
}

void LspConnection::SendRaw(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    // Meanwhile the server's output is read, as an editor reads it: a
    // server blocked on a full pipe of its own reads no more input.
    struct pollfd fds[2] = {{to_, POLLOUT, 0}, {ended_ ? -1 : from_, POLLIN, 0}};
    // There is no time limit here. Once the output has ended, the -1 makes poll skip that slot;
    // otherwise the hang-up would wake every round.
    if (poll(fds, 2, -1) < 0) {
      ASSERT_EQ(EINTR, errno) << "poll: " << strerror(errno);
      continue;
    }
    if (fds[1].revents) Fill(MonotonicSeconds() + 1);  // output waits: returns at once
    if (!fds[0].revents) continue;
    // At most what poll promised room for, so that the write never blocks.
    ssize_t n = write(to_, bytes.data() + done, std::min(bytes.size() - done, (size_t)PIPE_BUF));
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "writing to the server: " << strerror(errno);
    done += (size_t)n;
  }
}

// dump() throws on strings that are not UTF-8, so such text has to go through RawJsonString, Frame
// and SendRaw.
void LspConnection::Send(const nlohmann::json& message) { SendRaw(Frame(message.dump())); }

void LspConnection::Request(const nlohmann::json& id, const std::string& method,
                            const nlohmann::json& params) {
  Send(RequestMessage(id, method, params));
}

void LspConnection::Notify(const std::string& method, const nlohmann::json& params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// Does at most one successful read per call. False covers timeout and end alike; ended_ tells them
// apart.
bool LspConnection::Fill(double deadline) {
  if (ended_) return false;
  for (;;) {
    // The cast truncates toward zero, so with 0.4 ms left the wait is 0 and poll still looks once.
    int wait_ms = (int)((deadline - MonotonicSeconds()) * 1000);
    if (wait_ms < 0) return false;
    struct pollfd fd = {from_, POLLIN, 0};
    int ready = poll(&fd, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[65536];
    ssize_t n = read(from_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(chunk, (size_t)n);
    return true;
  }
}

nlohmann::json LspConnection::Receive(double timeout_seconds) {
  double deadline = MonotonicSeconds() + timeout_seconds;
  static const std::string kPrefix = "Content-Length: ";
  for (;;) {
    size_t header_end = buffer_.find("\r\n\r\n");
    if (header_end != std::string::npos) {
      // The server writes exactly one header.
      EXPECT_EQ(0u, buffer_.find(kPrefix)) << "output: " << buffer_.substr(0, 200);
      if (buffer_.compare(0, kPrefix.size(), kPrefix) != 0) return nullptr;
      // For "Content-Length: 17" header_end is 18 and the prefix 16 long, so "17" is parsed; the
      // message is complete at 18 + 4 + 17 = 39 bytes.
      size_t length = std::stoul(buffer_.substr(kPrefix.size(), header_end - kPrefix.size()));
      // Converting back catches what stoul tolerates, such as "017" or a second header line after
      // the number.
      EXPECT_EQ(std::to_string(length), buffer_.substr(kPrefix.size(), header_end - kPrefix.size()));
      if (buffer_.size() >= header_end + 4 + length) {
        std::string body = buffer_.substr(header_end + 4, length);
        buffer_.erase(0, header_end + 4 + length);
        // Strict: what the server sends must be UTF-8 JSON.
        nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
        EXPECT_FALSE(message.is_discarded()) << "no JSON: " << body;
        return message;
      }
    }
    if (!Fill(deadline)) {
      ADD_FAILURE() << (ended_ ? "the server's output ended" : "no message in time")
                    << "; left: " << buffer_.substr(0, 200);
      return nullptr;
    }
  }
}

// Bytes left over from earlier reads count as output too.
bool LspConnection::Quiet(double seconds) {
  double deadline = MonotonicSeconds() + seconds;
  while (Fill(deadline)) {
  }
  EXPECT_EQ("", buffer_) << "the server sent something";
  return buffer_.empty();
}

// May be true for only part of a message.
bool LspConnection::HasOutput(double seconds) {
  if (!buffer_.empty()) return true;
  Fill(MonotonicSeconds() + seconds);
  return !buffer_.empty();
}

bool LspConnection::OutputEnds(double timeout_seconds) {
  double deadline = MonotonicSeconds() + timeout_seconds;
  while (Fill(deadline)) {
  }
  EXPECT_EQ("", buffer_) << "the server sent more";
  return ended_;
}

void LspConnection::CloseInput() {
  if (to_ >= 0) close(to_);
  // Keeps the destructor from closing the number again. Nothing may be sent after this, as poll
  // ignores a negative descriptor.
  to_ = -1;
}

std::string RawJsonString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

std::string Frame(const std::string& body) {
  // The length counts bytes, so a two-byte "é" adds 2.
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

nlohmann::json RequestMessage(const nlohmann::json& id, const std::string& method,
                              const nlohmann::json& params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

nlohmann::json InitializeParams(const nlohmann::json& capabilities, const std::string& root_uri) {
  nlohmann::json params = {{"processId", nullptr}, {"capabilities", capabilities}};
  // An empty root is sent as null, not as an empty string.
  params["rootUri"] = root_uri.empty() ? nlohmann::json() : nlohmann::json(root_uri);
  return params;
}

