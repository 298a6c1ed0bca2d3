/*
 * Checks the frame reader as a stream consumer would use it: bytes go in by pieces, items are
 * drained after each piece, and the end state is read last. A table of inputs is run at several
 * piece sizes, since the result must not depend on where reads are split. Separate tests cover the
 * size limits of bodies and headers, and the writing of a frame.
 */
#include "lsp/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locale_keys::lsp {
namespace {

// What the reader makes of `input` fed in pieces of `piece` bytes: "body:"
// or "error:" and the text, one per item, then "end:" and at_end().
std::vector<std::string> Read(const std::string& input, size_t piece) {
  FrameReader reader;
  std::vector<std::string> items;
  FrameReader::Item item;
  // Drains the reader after each piece, because one piece can complete several messages or none.
  for (size_t at = 0; at < input.size(); at += piece) {
    reader.feed(input.data() + at, std::min(piece, input.size() - at));
    while (reader.next(&item)) items.push_back((item.ok ? "body:" : "error:") + item.text);
  }
  items.push_back("end:" + reader.at_end());
  return items;
}

TEST(FrameReaderTest, BodiesAndErrorsWhateverTheReadsAre) {
  const std::string resync = "; skipped to the next Content-Length";
  struct Case {
    std::string input;
    std::vector<std::string> items;
  };
  // The expected counts are in bytes: "é" in quotes is 4 bytes in UTF-8, and "Content-Length: 5"
  // with its CRLF is 19. The length 67108865 is one more than the limit of 64 MiB.
  const Case cases[] = {
      {"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"body:{}", "body:[1]", "end:"}},
      {"content-LENGTH:\t0 \r\n\r\n", {"body:", "end:"}},
      {"Content-Type: a\r\nContent-Length: 4\r\nX: y\r\n\r\n\"é\"", {"body:\"é\"", "end:"}},
      {"Content-Type: a\r\n\r\n{\"x\":1}Content-Length: 1\r\n\r\n1",
       {"error:a message without a Content-Length header" + resync, "body:1", "end:"}},
      {"Content-Length: 1\r\nContent-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2",
       {"error:a message with more than one Content-Length header" + resync, "body:2", "end:"}},
      {"Content-Length: 0x1\r\n\r\nContent-Length: 1\r\n\r\n2",
       {"error:a Content-Length that is no number of bytes" + resync, "body:2", "end:"}},
      {"Content-Length: 99999999999999999999\r\n\r\n",
       {"error:a Content-Length that is no number of bytes" + resync, "end:"}},
      {"Content-Length 1\r\n\r\n2Content-Length: 1\r\n\r\n2",
       {"error:a header line without a name and a colon" + resync, "body:2", "end:"}},
      // Lines end in CRLF only: the message after LF-only lines is lost in them.
      {"Content-Length: 1\n\nContent-Length: 1\r\n\r\n2",
       {"error:a Content-Length that is no number of bytes" + resync, "end:"}},
      {"Content-Length: 5\r\n\r\n{\"a\"", {"end:end of input inside a message body (4 of 5 bytes)"}},
      {"Content-Length: 5\r\n", {"end:end of input inside a message header (19 bytes)"}},
      {"Content-Length: 67108865\r\n\r\nabc",
       {"error:a message body of 67108865 bytes, over the limit of 67108864; skipped",
        "end:end of input inside an oversized message body (3 of 67108865 bytes)"}},
  };
  for (const Case& c : cases) {
    // The whole input at once, then single bytes, which split each terminator and name, then 7
    // bytes. The 1 in place of an empty input's size keeps the step in Read() from being zero.
    for (size_t piece : {c.input.size() ? c.input.size() : 1, (size_t)1, (size_t)7}) {
      EXPECT_EQ(c.items, Read(c.input, piece)) << c.input << " in pieces of " << piece;
    }
  }
}

TEST(FrameReaderTest, AnOversizedBodyIsSkippedUnbuffered) {
  FrameReader reader;
  // One byte over the limit, so the 64 blocks of 1 MiB below leave exactly one byte still to skip.
  std::string header = "Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n";
  reader.feed(header.data(), header.size());
  FrameReader::Item item;
  ASSERT_TRUE(reader.next(&item));
  EXPECT_FALSE(item.ok);
  std::string mib(1 << 20, 'x');
  for (int i = 0; i < 64; i++) {
    reader.feed(mib.data(), mib.size());
    // False while bytes are being skipped: the error was given once, and the body yields no
    // further item.
    EXPECT_FALSE(reader.next(&item));
  }
  // The "y" is the last skipped byte; the rest of the same read must survive as a complete
  // message.
  std::string tail = "yContent-Length: 2\r\n\r\nok";
  reader.feed(tail.data(), tail.size());
  ASSERT_TRUE(reader.next(&item));
  EXPECT_TRUE(item.ok);
  EXPECT_EQ("ok", item.text);
  EXPECT_EQ("", reader.at_end());
}

TEST(FrameReaderTest, AHeaderWithoutEndIsCutAtTheLimit) {
  // The length header follows the filler without a line break, so it is found only by the search
  // after the error. The terminator does arrive, in the last piece, but ends at byte 8216, beyond
  // the limit of 8192.
  std::string input = "X: " + std::string(kMaxHeaderBytes, 'a') + "Content-Length: 1\r\n\r\nz";
  EXPECT_EQ((std::vector<std::string>{
                "error:a message header of more than 8192 bytes; skipped to the next Content-Length",
                "body:z", "end:"}),
            Read(input, 1000));
  // A header that ends just within the limit is read.
  std::string filler(kMaxHeaderBytes - 4 - 19, 'b');
  // The first line has 8169 bytes; with its CRLF, the 17 bytes of the length line and the 4 of the
  // terminator, that makes 8192.
  std::string fits = "X: " + filler.substr(3) + "\r\nContent-Length: 1\r\n\r\nz";
  ASSERT_EQ(kMaxHeaderBytes, fits.size() - 1);
  EXPECT_EQ((std::vector<std::string>{"body:z", "end:"}), Read(fits, 100));
}

TEST(FrameReaderTest, FrameWritesTheLengthInBytes) {
  EXPECT_EQ("Content-Length: 4\r\n\r\n\"é\"", frame("\"é\""));
}

}  // namespace
}  // namespace locale_keys::lsp
