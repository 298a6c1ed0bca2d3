#include "edit/atomic_write.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_util.h"

namespace locale_keys {
namespace {

ssize_t failing_write(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t short_write(int fd, const void* data, size_t size) {
  // Half of what is asked, then a failure: a partial file must not remain.
  static int calls = 0;
  if (++calls % 2 == 0) {
    errno = EIO;
    return -1;
  }
  return ::write(fd, data, size / 2 + 1);
}
int failing_fsync(int) {
  errno = EIO;
  return -1;
}
int failing_rename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

TEST(ReplaceFileTest, ReplacesAndKeepsPermissions) {
  std::string dir = MakeTempDir();
  std::string path = dir + "/de.txt";
  WriteFile(path, "old\n");
  chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(replace_file(path, "new\r\ncontent", &error)) << error;
  EXPECT_EQ("new\r\ncontent", ReadFile(path));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"de.txt"}, ListDir(dir));
  RemoveTree(dir);
}

TEST(ReplaceFileTest, EveryFailureLeavesTheOriginalWhole) {
  const WriteCalls& real = system_write_calls();
  struct Row {
    const char* name;
    WriteCalls calls;
    std::string error;
  } rows[] = {
      {"write", {failing_write, real.fsync, real.rename},
       "cannot write the new content: No space left on device"},
      {"short write", {short_write, real.fsync, real.rename},
       "cannot write the new content: Input/output error"},
      {"fsync", {real.write, failing_fsync, real.rename},
       "cannot flush the new content to disk: Input/output error"},
      {"rename", {real.write, real.fsync, failing_rename},
       "cannot rename the new content over it: Invalid cross-device link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string dir = MakeTempDir();
    std::string path = dir + "/de.txt";
    const std::string original = "[a]\nA\n" + std::string(100000, 'x');
    WriteFile(path, original);
    std::string error;
    EXPECT_FALSE(replace_file(path, std::string(300000, 'n'), &error, row.calls));
    EXPECT_EQ(row.error, error);
    EXPECT_EQ(original, ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"de.txt"}, ListDir(dir));  // no temporary file left
    RemoveTree(dir);
  }
}

// The temporary file of each write, as the rename saw it.
std::string renamed_from;
int recording_rename(const char* from, const char* to) {
  renamed_from = from;
  return ::rename(from, to);
}

TEST(ReplaceFileTest, TheTemporaryFileIsBesideTheTarget) {
  // Beside it, so that the rename stays on one file system (elsewhere, as
  // in /tmp, it could fail, or stop being atomic); a dot name, so that no
  // listing takes it for a translation.
  const WriteCalls& real = system_write_calls();
  const WriteCalls calls = {real.write, real.fsync, recording_rename};
  std::string dir = MakeTempDir();
  for (const std::string& path : {dir + "/locales/de.txt", dir + "/de.txt"}) {
    SCOPED_TRACE(path);
    WriteFile(path, "old\n");
    std::string error;
    renamed_from.clear();
    ASSERT_TRUE(replace_file(path, "new\n", &error, calls)) << error;
    const std::string beside = path.substr(0, path.rfind('/') + 1) + ".de.txt.";
    EXPECT_EQ(beside, renamed_from.substr(0, beside.size()));
    EXPECT_EQ(beside.size() + 6, renamed_from.size());  // mkstemp's six characters
    EXPECT_EQ("new\n", ReadFile(path));
  }
  RemoveTree(dir);
}

TEST(ReplaceFileTest, MissingDirectoryOrFile) {
  std::string error;
  EXPECT_FALSE(replace_file("/nonexistent/dir/de.txt", "x", &error));
  EXPECT_EQ("cannot read its status: No such file or directory", error);
}

TEST(CreateFileTest, CreatesWithTheUmasksModeAndNeverReplaces) {
  std::string dir = MakeTempDir();
  std::string path = dir + "/es.txt";
  mode_t old = umask(027);
  std::string error;
  EXPECT_TRUE(create_file(path, "[a]\nA\n", &error)) << error;
  umask(old);
  EXPECT_EQ("[a]\nA\n", ReadFile(path));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  // A file of that name is never replaced.
  EXPECT_FALSE(create_file(path, "other", &error));
  EXPECT_EQ("cannot create it: File exists", error);
  EXPECT_EQ("[a]\nA\n", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"es.txt"}, ListDir(dir));
  // A failed write leaves nothing.
  const WriteCalls& real = system_write_calls();
  EXPECT_FALSE(create_file(dir + "/fr.txt", "x", &error, {failing_write, real.fsync, real.rename}));
  EXPECT_EQ("cannot write the new content: No space left on device", error);
  EXPECT_EQ(std::vector<std::string>{"es.txt"}, ListDir(dir));
  RemoveTree(dir);
}

// Writes begun together and finished later: until finished, only a dot
// file is there beside each target; one dropped unfinished leaves nothing;
// a name taken meanwhile makes the creation fail and keeps what took it.
TEST(PendingWriteTest, BegunTogetherFinishedLater) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/de.txt", "old\n");
  std::string error;
  PendingWrite replaced, created, dropped, overtaken;
  ASSERT_TRUE(begin_write(dir + "/de.txt", "neu\n", true, &replaced, &error)) << error;
  ASSERT_TRUE(begin_write(dir + "/fr.txt", "nouveau\n", false, &created, &error)) << error;
  ASSERT_TRUE(begin_write(dir + "/es.txt", "nuevo\n", false, &dropped, &error)) << error;
  ASSERT_TRUE(begin_write(dir + "/it.txt", "nuovo\n", false, &overtaken, &error)) << error;
  EXPECT_EQ(5u, ListDir(dir).size());  // de.txt and four dot files
  EXPECT_EQ("old\n", ReadFile(dir + "/de.txt"));
  dropped.abandon();
  EXPECT_FALSE(dropped.started());
  WriteFile(dir + "/it.txt", "theirs\n");
  EXPECT_TRUE(finish_write(&replaced, &error)) << error;
  EXPECT_TRUE(finish_write(&created, &error)) << error;
  EXPECT_FALSE(finish_write(&overtaken, &error));
  EXPECT_EQ("cannot create it: File exists", error);
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt", "it.txt"}), ListDir(dir));
  EXPECT_EQ("neu\n", ReadFile(dir + "/de.txt"));
  EXPECT_EQ("nouveau\n", ReadFile(dir + "/fr.txt"));
  EXPECT_EQ("theirs\n", ReadFile(dir + "/it.txt"));
  // A failed flush leaves the file as it was, and no dot file.
  const WriteCalls& real = system_write_calls();
  const WriteCalls no_flush = {real.write, failing_fsync, real.rename};
  ASSERT_TRUE(begin_write(dir + "/de.txt", "x", true, &replaced, &error, no_flush)) << error;
  EXPECT_FALSE(finish_write(&replaced, &error));
  EXPECT_EQ("cannot flush the new content to disk: Input/output error", error);
  EXPECT_EQ("neu\n", ReadFile(dir + "/de.txt"));
  {
    PendingWrite gone;  // dropped without a word when it goes out of scope
    ASSERT_TRUE(begin_write(dir + "/pt.txt", "novo\n", false, &gone, &error)) << error;
  }
  EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt", "it.txt"}), ListDir(dir));
  RemoveTree(dir);
}

}  // namespace
}  // namespace locale_keys
