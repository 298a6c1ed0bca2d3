// The language server's transport: messages framed by a Content-Length
// header, as the protocol sends them over standard input and output. The
// reader takes bytes as they come (a message split over many reads, several
// in one) and is strict: a header block without exactly one valid
// Content-Length, a header block over kMaxHeaderBytes or a body over
// kMaxBodyBytes is an error, and reading goes on at the next message.
#ifndef LOCALE_KEYS_LSP_TRANSPORT_H_
#define LOCALE_KEYS_LSP_TRANSPORT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace locale_keys::lsp {

// Most bytes in one message body (64 MiB); a longer body is skipped unread.
constexpr uint64_t kMaxBodyBytes = uint64_t(64) << 20;

// Most bytes in one header block, its closing empty line included.
constexpr size_t kMaxHeaderBytes = 8192;

// Splits a byte stream into message bodies.
class FrameReader {
 public:
  // One thing the stream held.
  struct Item {
    bool ok;           // true: a message body; false: a framing error
    std::string text;  // the body, or what was wrong, for the log
  };

  // Adds bytes read from the stream.
  void feed(const char* data, size_t size);

  // Takes the next body or error from what was fed; false when more bytes
  // are needed first.
  bool next(Item* item);

  // At end of input: what was cut short ("end of input inside ..."), or ""
  // when the stream ended between messages.
  std::string at_end() const;

 private:
  enum class State { kHeader, kBody, kSkip, kResync };

  // Reads the header block that ends at `end` (the offset of its empty line).
  bool read_header(size_t end, Item* item);
  // Drops input up to the next "Content-Length:"; true when found.
  bool resync();
  // Drops consumed bytes from the front of the buffer.
  void compact();

  std::string buffer_;
  size_t pos_ = 0;        // first byte not yet consumed
  size_t searched_ = 0;   // bytes from pos_ already searched for the header end
  State state_ = State::kHeader;
  size_t body_bytes_ = 0;  // the length of the body being read
  uint64_t skip_left_ = 0; // bytes of an oversized body still to drop
  uint64_t skip_size_ = 0; // that body's declared length
};

// The framed form of a message body: "Content-Length: N\r\n\r\n" and the body.
std::string frame(const std::string& body);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_TRANSPORT_H_
