/*
 * Cuts a byte stream into framed message bodies and reports framing errors as items of the same
 * sequence. The caller feeds bytes, then calls next() until it returns false; unconsumed bytes
 * wait in one buffer behind a read position. A state machine moves from header to body and back. A
 * bad header leads to a search for the next length header, while an oversized body is counted down
 * and dropped in feed() before it reaches the buffer.
 */
#include "lsp/transport.h"

#include <string.h>

#include <algorithm>

namespace locale_keys::lsp {

namespace {

const char kLengthName[] = "content-length";
const char kHeaderEnd[] = "\r\n\r\n";

char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

bool equal_ignoring_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The value of a Content-Length header: decimal digits, blanks around them.
bool parse_length(const std::string& value, uint64_t* length) {
  size_t begin = value.find_first_not_of(" \t"), end = value.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  uint64_t n = 0;
  for (size_t i = begin; i <= end; i++) {
    if (value[i] < '0' || value[i] > '9') return false;
    // Checked before multiplying, so that n * 10 + 9 still fits in 64 bits. With
    // 99999999999999999999, n is 9999999999999999999 before the last digit, above the bound of
    // 1844674407370955160, and the value is refused.
    if (n > (UINT64_MAX - 9) / 10) return false;
    n = n * 10 + (uint64_t)(value[i] - '0');
  }
  *length = n;
  return true;
}

}  // namespace

void FrameReader::feed(const char* data, size_t size) {
  if (state_ == State::kSkip) {
    // Only the oversized body's own bytes go; what follows them in the same read is appended below
    // as the start of the next message.
    size_t dropped = (size_t)std::min<uint64_t>(skip_left_, size);
    skip_left_ -= dropped;
    data += dropped;
    size -= dropped;
    if (skip_left_ == 0) state_ = State::kHeader;
  }
  buffer_.append(data, size);
}

bool FrameReader::next(Item* item) {
  for (;;) {
    size_t available = buffer_.size() - pos_;
    switch (state_) {
      case State::kSkip:
        return false;  // feed() drops the bytes
      case State::kResync:
        if (!resync()) return false;
        state_ = State::kHeader;
        break;
      case State::kBody:
        // A declared length of 0 passes at once and gives an empty body, which is still an item.
        if (available < body_bytes_) return false;
        *item = {true, buffer_.substr(pos_, body_bytes_)};
        pos_ += body_bytes_;
        state_ = State::kHeader;
        compact();
        return true;
      case State::kHeader: {
        if (available == 0) return false;
        // Steps back three bytes because the four-byte terminator may be split between reads.
        // Without searched_, a header arriving byte by byte would be scanned from its start each
        // time.
        size_t from = pos_ + (searched_ > 3 ? searched_ - 3 : 0);
        size_t end = buffer_.find(kHeaderEnd, from);
        if (end == std::string::npos || end + 4 - pos_ > kMaxHeaderBytes) {
          if (available < kMaxHeaderBytes) {
            searched_ = available;
            return false;
          }
          *item = {false, "a message header of more than " + std::to_string(kMaxHeaderBytes) +
                              " bytes; skipped to the next Content-Length"};
          // Moves past the first byte so that resync() cannot match a length header at the very
          // same place and report the same block again.
          pos_++;
          searched_ = 0;
          state_ = State::kResync;
          return true;
        }
        searched_ = 0;
        return read_header(end, item);
      }
    }
  }
}

bool FrameReader::read_header(size_t end, Item* item) {
  const std::string block = buffer_.substr(pos_, end - pos_);
  // The block and its empty line are consumed before any check, so after an error the search
  // starts behind them and not at the rejected header.
  pos_ = end + 4;
  uint64_t length = 0;
  int lengths = 0;
  std::string problem;
  // The <= makes an empty block count as one empty line, which is then refused for having no
  // colon. The first problem found ends the loop and is the one reported.
  for (size_t at = 0; at <= block.size() && problem.empty();) {
    size_t line_end = std::min(block.find("\r\n", at), block.size());
    const std::string line = block.substr(at, line_end - at);
    at = line_end + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      problem = "a header line without a name and a colon";
    } else if (colon == strlen(kLengthName) &&
               equal_ignoring_case(line.data(), kLengthName, colon)) {
      lengths++;
      if (!parse_length(line.substr(colon + 1), &length))
        problem = "a Content-Length that is no number of bytes";
    }
  }
  if (problem.empty() && lengths == 0) problem = "a message without a Content-Length header";
  if (problem.empty() && lengths > 1) problem = "a message with more than one Content-Length header";
  if (!problem.empty()) {
    *item = {false, problem + "; skipped to the next Content-Length"};
    state_ = State::kResync;
    compact();
    return true;
  }
  if (length > kMaxBodyBytes) {
    *item = {false, "a message body of " + std::to_string(length) + " bytes, over the limit of " +
                        std::to_string(kMaxBodyBytes) + "; skipped"};
    skip_size_ = length;
    // Part of the body may already be buffered. For a length of 67108865 with 3 bytes here,
    // 67108862 are left to skip; the buffer is then used up and compact() empties it, so later
    // input starts cleanly at the next message.
    uint64_t here = std::min<uint64_t>(length, buffer_.size() - pos_);
    pos_ += (size_t)here;
    skip_left_ = length - here;
    state_ = skip_left_ > 0 ? State::kSkip : State::kHeader;
    compact();
    return true;
  }
  body_bytes_ = (size_t)length;
  state_ = State::kBody;
  // Goes one level deep at most: in the kBody state next() either returns the body or asks for
  // more bytes.
  return next(item);
}

bool FrameReader::resync() {
  const size_t name_bytes = strlen(kLengthName);
  // Matches the name and colon at any offset, even in the middle of a line or inside a body.
  for (size_t i = pos_; i + name_bytes + 1 <= buffer_.size(); i++) {
    if (lower(buffer_[i]) == kLengthName[0] &&
        equal_ignoring_case(buffer_.data() + i, kLengthName, name_bytes) &&
        buffer_[i + name_bytes] == ':') {
      pos_ = i;
      compact();
      return true;
    }
  }
  // Keep what could be the start of the name.
  if (buffer_.size() - pos_ > name_bytes) pos_ = buffer_.size() - name_bytes;
  compact();
  return false;
}

void FrameReader::compact() {
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > 65536 && pos_ > buffer_.size() / 2) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
}

std::string FrameReader::at_end() const {
  size_t available = buffer_.size() - pos_;
  switch (state_) {
    case State::kSkip:
      return "end of input inside an oversized message body (" +
             std::to_string(skip_size_ - skip_left_) + " of " + std::to_string(skip_size_) +
             " bytes)";
    case State::kBody:
      return "end of input inside a message body (" + std::to_string(available) + " of " +
             std::to_string(body_bytes_) + " bytes)";
    case State::kHeader:
      if (available == 0) return "";
      return "end of input inside a message header (" + std::to_string(available) + " bytes)";
    // The error that started the search has already been reported as an item.
    case State::kResync:
      return "";
  }
  return "";
}

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace locale_keys::lsp
