#include "locale_keys_core/locale_file.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "reference_locale.h"
#include "run_fixture.h"
#include "test_util.h"

namespace {

class LoadLocaleKeysTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    dir_ = root_;
    path_ = dir_ + "/xx.txt";
  }

  // Loads `content` from a file; returns the loader's result and keeps the
  // keys in set_ and the standard error text in err_.
  int Load(const std::string& content) {
    WriteFile(path_, content);
    return LoadPath(path_);
  }
  int LoadPath(const std::string& path) {
    int result = load_locale_keys(run_, path.c_str(), &Set());
    err_ = Printed();
    return result;
  }
  std::vector<std::string> Loaded() const {
    std::vector<std::string> keys;
    for (int i = 0; i < Set().count; i++) keys.push_back(keys_at(&Set(), i));
    return keys;
  }
  // "FAIL <path> key [<key>] has no value\n"
  std::string NoValue(const std::string& key) const {
    return "FAIL " + path_ + " key [" + key + "] has no value\n";
  }

  std::string dir_;
  std::string path_;
  std::string err_;
  // The set loaded into: the run's English set.
  key_set& Set() const { return run_->english; }
};

using KeyList = std::vector<std::string>;


TEST_F(LoadLocaleKeysTest, FilesThatPass) {
  static const struct {
    const char* name;
    std::string content;
    KeyList keys;
  } kCases[] = {
      {"empty", "", {}},
      {"body only", "text\n\nmore\n", {}},
      {"simple", "[a]\nA\n[b]\nB\n", {"a", "b"}},
      {"no final newline", "[a]\nA", {"a"}},
      {"body before first header", "stray\n---\n[a]\nA\n", {"a"}},
      {"value after blank and hyphen lines", "[a]\n\n  \n---\nA\n", {"a"}},
      {"[] is a value", "[a]\n[]\n", {"a"}},
      {"unclosed bracket is a value", "[a]\n[open\n", {"a"}},
      {"indented header is a value", "[a]\n [b]\n", {"a"}},
      {"four hyphens", "[a]\n----\n", {"a"}},
      {"hyphens and blank", "[a]\n--- \n", {"a"}},
      {"vertical tab", "[a]\n\v\n", {"a"}},
      {"CRLF", "[a]\r\nA\r\n[b]\r\nB\r\n", {"a", "b"}},
      {"repeated key, each with a value", "[a]\n1\n[b]\n2\n[a]\n3\n", {"a", "b"}},
      {"text after bracket", "[a] note\nA\n", {"a"}},
      {"UTF-8", "[caf\xc3\xa9]\nx\n", {"caf\xc3\xa9"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(1, Load(c.content)) << c.name;
    EXPECT_EQ("", err_) << c.name;
    EXPECT_EQ(c.keys, Loaded()) << c.name;
  }
  EXPECT_EQ(0, run_->failures);
}

TEST_F(LoadLocaleKeysTest, EntriesWithoutValue) {
  struct Case {
    const char* name;
    std::string content;
    KeyList keys;
    std::vector<std::string> missing;  // keys named in "has no value" lines, in order
  };
  const Case kCases[] = {
      {"two headers in a row", "[a]\n[b]\nB\n", {"a", "b"}, {"a"}},
      {"last entry", "[a]\nA\n[b]\n", {"a", "b"}, {"b"}},
      {"only hyphens and blanks", "[a]\n---\n \t\n\n[b]\nx\n", {"a", "b"}, {"a"}},
      {"each entry of a repeated key", "[a]\n[b]\nB\n[a]\n", {"a", "b"}, {"a", "a"}},
      {"CRLF", "[a]\r\n\r\n[b]\r\n---\r\n", {"a", "b"}, {"a", "b"}},
      {"BOM hides the first header", "\xef\xbb\xbf[a]\n[b]\n", {"b"}, {"b"}},
      {"NUL ends the line", std::string("[a]\n\0x\n", 7), {"a"}, {"a"}},
      {"NUL inside header", std::string("[a\0]\n[b]\nB\n", 11), {"b"}, {}},
      {"NUL after header", std::string("[a]\0trail\n[b]\nB\n", 16), {"a", "b"}, {"a"}},
  };
  for (const auto& c : kCases) {
    std::string expected;
    for (const auto& k : c.missing) expected += NoValue(k);
    EXPECT_EQ(c.missing.empty() ? 1 : 0, Load(c.content)) << c.name;
    EXPECT_EQ(expected, err_) << c.name;
    EXPECT_EQ(c.keys, Loaded()) << c.name;
  }
}

TEST_F(LoadLocaleKeysTest, LongLinesArriveIn511BytePieces) {
  // The ']' lies beyond the first piece: the first piece is no header, and
  // the later pieces are body lines (values).
  std::string far = "[" + std::string(600, 'k') + "]\n";
  EXPECT_EQ(1, Load("[a]\n" + far));
  EXPECT_EQ(KeyList({"a"}), Loaded());

  // A header whose ']' is the 511th byte is still a header; its key is cut.
  std::string k509(509, 'k');
  EXPECT_EQ(0, Load("[" + k509 + "]\n"));
  EXPECT_EQ(KeyList({std::string(127, 'k')}), Loaded());
  EXPECT_EQ(NoValue(std::string(127, 'k')), err_);

  // A value line of exactly 511 bytes plus newline: its newline arrives as
  // an empty piece of its own, which changes nothing.
  EXPECT_EQ(1, Load("[a]\n" + std::string(511, 'v') + "\n[b]\nB\n"));

  // A piece can start with '[': 511 filler bytes, then a header text.
  EXPECT_EQ(0, Load("[a]\n" + std::string(511, 'v') + "[b]\n"));
  EXPECT_EQ(KeyList({"a", "b"}), Loaded());
  EXPECT_EQ(NoValue("b"), err_);

  // Lines that end in CR alone are one line per 511 bytes: one header,
  // whose entry then has no other line.
  EXPECT_EQ(0, Load("[a]\rA\r[b]\rB\r"));
  EXPECT_EQ(KeyList({"a"}), Loaded());
  EXPECT_EQ(NoValue("a"), err_);
}

TEST_F(LoadLocaleKeysTest, KeysAgreeingIn127BytesAreOne) {
  std::string k127(127, 'k');
  EXPECT_EQ(1, Load("[" + k127 + "x]\n1\n[" + k127 + "y]\n2\n"));
  EXPECT_EQ(KeyList({k127}), Loaded());
}

TEST_F(LoadLocaleKeysTest, TooManyKeys) {
  std::string content;
  for (int i = 0; i < kMaxKeys; i++) content += "[k" + std::to_string(i) + "]\nv\n";
  // The 2049th key has no value: its "too many" line comes when its header
  // is read, the "has no value" line at the next header; "a" comes after.
  content += "[extra]\n[k5]\nv\n[other]\nv\n";
  EXPECT_EQ(0, Load(content));
  EXPECT_EQ("FAIL too many locale keys\n" + NoValue("extra") + "FAIL too many locale keys\n", err_);
  EXPECT_EQ(kMaxKeys, Set().count);
  EXPECT_EQ(0, keys_contains(&Set(), "extra"));
  EXPECT_EQ(3, run_->failures);
}

TEST_F(LoadLocaleKeysTest, NoValueLineComesBeforeTooManyLine) {
  std::string content;
  for (int i = 0; i < kMaxKeys - 1; i++) content += "[k" + std::to_string(i) + "]\nv\n";
  content += "[last]\n[extra]\nv\n";
  EXPECT_EQ(0, Load(content));
  EXPECT_EQ(NoValue("last") + "FAIL too many locale keys\n", err_);
}

TEST_F(LoadLocaleKeysTest, ClearsTheSetFirst) {
  keys_add(&Set(), "old");
  EXPECT_EQ(1, Load("[a]\nA\n"));
  EXPECT_EQ(KeyList({"a"}), Loaded());
  EXPECT_EQ(0, load_locale_keys(run_, path_.c_str(), nullptr));
}

TEST_F(LoadLocaleKeysTest, RandomFilesMatchTheModel) {
  std::mt19937 rng(77);
  for (int round = 0; round < 300; round++) {
    size_t size = round % 30 == 0 ? 100000 + rng() % 200000 : rng() % 4000;
    WriteFile(path_, RandomLocale(&rng, size));
    ReferenceLoad expected = ReferenceLoadLocale(path_);
    ASSERT_EQ(expected.result, LoadPath(path_)) << "round " << round;
    ASSERT_EQ(expected.err, err_) << "round " << round;
    ASSERT_EQ(expected.keys, Loaded()) << "round " << round;
  }
}

// The same bytes given by the run's provider load as the file on disk does
// (the bytes are read in place, a piece may end at their last byte); a path
// it says cannot be opened fails as a missing file does, and a path it
// leaves to the disk is read from there.
TEST_F(LoadLocaleKeysTest, BytesFromTheProviderLoadAsTheFileWould) {
  MemoryFiles memory;
  memory.Serve(run_);
  const std::string served = dir_ + "/served.txt";
  std::mt19937 rng(78);
  for (int round = 0; round < 200; round++) {
    size_t size = round % 20 == 0 ? 50000 + rng() % 100000 : rng() % 3000;
    std::string content = RandomLocale(&rng, size);
    WriteFile(path_, content);
    int on_disk = LoadPath(path_);
    std::string disk_err = err_;
    std::vector<std::string> disk_keys = Loaded();
    memory.bytes[served] = content;
    ASSERT_EQ(on_disk, LoadPath(served)) << "round " << round;
    ASSERT_EQ(disk_err, Replace(err_, served, path_)) << "round " << round;
    ASSERT_EQ(disk_keys, Loaded()) << "round " << round;
  }
  memory.unopenable.insert(path_);
  EXPECT_EQ(0, LoadPath(path_));
  EXPECT_EQ("FAIL open " + path_ + "\n", err_);
  memory.unopenable.clear();
  WriteFile(path_, "[a]\n");
  EXPECT_EQ(0, LoadPath(path_));
  EXPECT_EQ(NoValue("a"), err_);
}

TEST_F(LoadLocaleKeysTest, OnlyRegularFilesOpen) {
  keys_add(&Set(), "old");
  EXPECT_EQ(0, LoadPath(dir_ + "/missing.txt"));
  EXPECT_EQ("FAIL open " + dir_ + "/missing.txt\n", err_);
  EXPECT_EQ(0, Set().count);

  MakeDirs(dir_ + "/dir.txt");
  EXPECT_EQ(0, LoadPath(dir_ + "/dir.txt"));
  EXPECT_EQ("FAIL open " + dir_ + "/dir.txt\n", err_);

  // A FIFO with no writer would block a plain open forever.
  ASSERT_EQ(0, mkfifo((dir_ + "/fifo.txt").c_str(), 0644));
  EXPECT_EQ(0, LoadPath(dir_ + "/fifo.txt"));
  EXPECT_EQ("FAIL open " + dir_ + "/fifo.txt\n", err_);

  EXPECT_EQ(0, LoadPath("/dev/null"));
  EXPECT_EQ("FAIL open /dev/null\n", err_);

  ASSERT_EQ(0, symlink("missing-target", (dir_ + "/dangling.txt").c_str()));
  EXPECT_EQ(0, LoadPath(dir_ + "/dangling.txt"));
  EXPECT_EQ("FAIL open " + dir_ + "/dangling.txt\n", err_);

  // A link to a regular file is followed.
  WriteFile(dir_ + "/real.txt", "[a]\nA\n");
  ASSERT_EQ(0, symlink("real.txt", (dir_ + "/link.txt").c_str()));
  EXPECT_EQ(1, LoadPath(dir_ + "/link.txt"));
  EXPECT_EQ(KeyList({"a"}), Loaded());
  EXPECT_EQ(5, run_->failures);
}

}  // namespace
