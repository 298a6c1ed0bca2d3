/*
 * Checks the piece reader against fgets, which serves as the model for where pieces end. Each test
 * works in its own temporary directory; the random test writes a file, cuts it both ways and
 * compares the two lists of pieces. The other tests cover an empty file and paths that must be
 * refused.
 */
#include "piece_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

class PieceReaderTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override { RemoveTree(dir_); }

  // The pieces that fgets with a buffer of piece_max + 1 bytes returns.
  static std::vector<std::string> FgetsPieces(const std::string& path, size_t piece_max) {
    std::vector<std::string> pieces;
    FILE* f = fopen(path.c_str(), "rb");
    // One byte more than a piece, for the terminator fgets adds.
    std::vector<char> buf(piece_max + 1);
    long before = ftell(f);
    while (fgets(buf.data(), (int)buf.size(), f)) {
      long after = ftell(f);
      // The length comes from the file position, since strlen would stop at a NUL byte within the
      // piece.
      pieces.emplace_back(buf.data(), (size_t)(after - before));
      before = after;
    }
    fclose(f);
    return pieces;
  }
  static std::vector<std::string> ReaderPieces(const std::string& path, size_t piece_max) {
    std::vector<std::string> pieces;
    // Static because the struct holds the whole buffer; a successful open resets its state.
    static piece_reader r;
    if (!piece_reader_open(&r, path.c_str(), piece_max)) return pieces;
    const char* p;
    size_t n, text;
    while (piece_reader_next(&r, &p, &n, &text)) {
      pieces.emplace_back(p, n);
      EXPECT_EQ(strnlen(p, n), text) << "piece " << pieces.size();
    }
    piece_reader_close(&r);
    return pieces;
  }

  std::string dir_;
};

TEST_F(PieceReaderTest, MatchesFgetsOnRandomFiles) {
  std::mt19937 rng(12345);
  const std::string path = dir_ + "/f";
  for (int round = 0; round < 60; round++) {
    // Lines of many lengths around the piece limits and the buffer size,
    // with CR, NUL and no final newline mixed in.
    std::string content;
    size_t total = (round % 3 == 0) ? kPieceReaderBuffer * 3 + rng() % 5000 : rng() % 9000;
    while (content.size() < total) {
      // Lengths leave out the newline: at piece_max 511, a line of 510 fills one piece exactly,
      // while 511 gives a piece of 511 and one of just the newline.
      static const size_t kLengths[] = {0, 1, 2, 510, 511, 512, 2046, 2047, 2048, 5000};
      size_t len = (rng() % 4 == 0) ? kLengths[rng() % 10] : rng() % 80;
      for (size_t i = 0; i < len; i++) {
        unsigned r = rng() % 50;
        content += r == 0 ? '\0' : r == 1 ? '\r' : (char)('a' + r % 26);
      }
      content += '\n';
    }
    // Odd rounds lose 1 to 3 bytes, the final newline among them.
    if (round % 2) content.resize(content.size() - 1 - rng() % 3);
    WriteFile(path, content);
    for (size_t piece_max : {(size_t)1, (size_t)511, (size_t)2047}) {
      if (piece_max == 1 && content.size() > 10000) continue;  // slow, and adds nothing
      EXPECT_EQ(FgetsPieces(path, piece_max), ReaderPieces(path, piece_max))
          << "round " << round << " piece_max " << piece_max;
    }
  }
}

TEST_F(PieceReaderTest, EmptyFileHasNoPieces) {
  WriteFile(dir_ + "/empty", "");
  EXPECT_EQ(std::vector<std::string>(), ReaderPieces(dir_ + "/empty", 511));
}

TEST_F(PieceReaderTest, OpensOnlyRegularFiles) {
  static piece_reader r;
  MakeDirs(dir_ + "/d");
  // This FIFO has no writer, so a plain blocking open for reading would hang here.
  ASSERT_EQ(0, mkfifo((dir_ + "/fifo").c_str(), 0644));
  for (std::string path :
       {dir_ + "/d", dir_ + "/fifo", dir_ + "/missing", std::string("/dev/zero")})
    EXPECT_EQ(0, piece_reader_open(&r, path.c_str(), 511)) << path;
}

}  // namespace
