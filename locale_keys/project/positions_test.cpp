#include "project/positions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "project_dir.h"
#include "test_util.h"

namespace locale_keys {
namespace {

class PositionsTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    dir_ = root_;
  }

  // A finding of `rule` in `file` (under the temp dir) at the test's
  // `line` and `column`.
  Finding At(Rule rule, const std::string& file, long long line, long long column) const {
    Finding f;
    f.rule = rule;
    f.path = dir_ + "/" + file;
    f.line = line;
    f.column = column;
    return f;
  }
  // "line:column:utf16" of each finding once located.
  static std::vector<std::string> Located(std::vector<Finding> findings) {
    locate_findings(&findings);
    std::vector<std::string> out;
    for (const Finding& f : findings)
      out.push_back(std::to_string(f.file_line) + ":" + std::to_string(f.file_column) + ":" +
                    std::to_string(f.utf16_column));
    return out;
  }

  std::string dir_;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

TEST_F(PositionsTest, PiecesOfALocaleFile) {
  // Line 2 is 1101 bytes with its newline: pieces 2, 3 and 4 of 511, 511
  // and 79 bytes.
  WriteFile(dir_ + "/l.txt", "short\n" + std::string(1100, 'x') + "\nabc");
  EXPECT_EQ((std::vector<std::string>{"1:0:0", "2:1:1", "2:512:512", "2:1023:1023", "2:0:0",
                                      "3:2:2"}),
            Located({At(Rule::kNoValue, "l.txt", 1, 0), At(Rule::kFormatMismatch, "l.txt", 2, 1),
                     At(Rule::kFormatMismatch, "l.txt", 3, 1), At(Rule::kFormatMismatch, "l.txt", 4, 1),
                     At(Rule::kUnusedKey, "l.txt", 4, 0), At(Rule::kFormatInvalid, "l.txt", 5, 2)}));
}

TEST_F(PositionsTest, PiecesOfASourceFile) {
  // missing-english-key is about a source file: pieces of 2047 bytes.
  WriteFile(dir_ + "/a.c", std::string(5000, 'x') + "\nGetLocaleText(\"k\");\n");
  EXPECT_EQ((std::vector<std::string>{"1:2058:2058", "1:4100:4100", "2:16:16"}),
            Located({At(Rule::kMissingEnglishKey, "a.c", 2, 11),
                     At(Rule::kMissingEnglishKey, "a.c", 3, 6),
                     At(Rule::kMissingEnglishKey, "a.c", 4, 16)}));
}

TEST_F(PositionsTest, Utf16ColumnsAcrossPieceEnds) {
  // Characters of 2, 3 and 4 bytes cut by the 511-byte piece ends, and
  // bytes that are not UTF-8 (one unit each), before a '%' at byte 1201.
  struct Row {
    std::string before;  // 1200 bytes
    long long units;     // UTF-16 units they make
  };
  const std::vector<Row> rows = {
      {Repeat("\xc3\xa9", 600), 600},
      {Repeat("\xe2\x82\xac", 400), 400},
      {Repeat("\xf0\x9f\x98\x80", 300), 600},
      {"\xff\xfe" + Repeat("\xf0\x9f\x98\x80", 299) + "\xed\xa0", 2 + 598 + 2},
      {std::string(510, 'a') + "\xf0\x9f\x98\x80" + std::string(686, 'b'), 510 + 2 + 686},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(1200u, row.before.size());
    WriteFile(dir_ + "/de.txt", "[k]\n" + row.before + "%d\n");
    // '%' is byte 1201 of line 2: piece 4 (from byte 1023), column 179.
    EXPECT_EQ(std::vector<std::string>{"2:1201:" + std::to_string(row.units + 1)},
              Located({At(Rule::kFormatMismatch, "de.txt", 4, 179)}))
        << row.units;
  }
}

TEST_F(PositionsTest, WholeFilesAndFilesThatChanged) {
  MakeDirs(dir_ + "/d.txt");
  WriteFile(dir_ + "/short.txt", "[k]\nv\n");
  ASSERT_EQ(0, mkfifo((dir_ + "/fifo.txt").c_str(), 0644));
  EXPECT_EQ((std::vector<std::string>{"1:0:0", "1:0:0", "0:0:0", "1:0:0", "3:7:7", "9:2:2",
                                      "2:0:0"}),
            Located({
                At(Rule::kOpenFailed, "d.txt", 0, 0),          // exists: line 1
                At(Rule::kOpenFailed, "fifo.txt", 0, 0),
                At(Rule::kOpenFailed, "gone.txt", 0, 0),       // does not exist: no line
                At(Rule::kMissingTranslation, "short.txt", 0, 0),
                // The file is shorter now, cannot be read, or is no regular
                // file now (never opened, so nothing blocks): the test's numbers.
                At(Rule::kFormatMismatch, "short.txt", 3, 7),
                At(Rule::kNoValue, "gone.txt", 9, 2),
                At(Rule::kNoValue, "fifo.txt", 2, 0),
            }));
}

}  // namespace
}  // namespace locale_keys
