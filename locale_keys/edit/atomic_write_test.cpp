#include "edit/atomic_write.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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
int no_unnamed(const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

// The real calls, and the same on a system without unnamed files, where a
// file to be created is written under a dot name beside it.
struct Kind {
  const char* name;
  WriteCalls calls;
  bool unnamed;  // a file being created has no name until it is finished
};
std::vector<Kind> kinds() {
  const WriteCalls& real = system_write_calls();
  // Where the system has no unnamed files, both kinds write named ones.
  std::string probe_dir = MakeTempDir();
  int fd = real.open_unnamed(probe_dir.c_str(), 0600);
  if (fd >= 0) close(fd);
  RemoveTree(probe_dir);
  return {{"unnamed where the system has them", real, fd >= 0},
          {"named", {real.write, real.fsync, real.rename, no_unnamed}, false}};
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
      {"write", {failing_write, real.fsync, real.rename, real.open_unnamed},
       "cannot write the new content: No space left on device"},
      {"short write", {short_write, real.fsync, real.rename, real.open_unnamed},
       "cannot write the new content: Input/output error"},
      {"fsync", {real.write, failing_fsync, real.rename, real.open_unnamed},
       "cannot flush the new content to disk: Input/output error"},
      {"rename", {real.write, real.fsync, failing_rename, real.open_unnamed},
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
  const WriteCalls calls = {real.write, real.fsync, recording_rename, real.open_unnamed};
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
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    std::string dir = MakeTempDir();
    std::string path = dir + "/es.txt";
    mode_t old = umask(027);
    std::string error;
    EXPECT_TRUE(create_file(path, "[a]\nA\n", &error, kind.calls)) << error;
    umask(old);
    EXPECT_EQ("[a]\nA\n", ReadFile(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1u, st.st_nlink);
    // A file of that name is never replaced.
    EXPECT_FALSE(create_file(path, "other", &error, kind.calls));
    EXPECT_EQ("cannot create it: File exists", error);
    EXPECT_EQ("[a]\nA\n", ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"es.txt"}, ListDir(dir));
    // A failed write or flush leaves nothing.
    const WriteCalls no_write = {failing_write, kind.calls.fsync, kind.calls.rename,
                                 kind.calls.open_unnamed};
    EXPECT_FALSE(create_file(dir + "/fr.txt", "x", &error, no_write));
    EXPECT_EQ("cannot write the new content: No space left on device", error);
    const WriteCalls no_flush = {kind.calls.write, failing_fsync, kind.calls.rename,
                                 kind.calls.open_unnamed};
    EXPECT_FALSE(create_file(dir + "/fr.txt", "x", &error, no_flush));
    EXPECT_EQ("cannot flush the new content to disk: Input/output error", error);
    EXPECT_EQ(std::vector<std::string>{"es.txt"}, ListDir(dir));
    // A directory that is not there.
    EXPECT_FALSE(create_file(dir + "/none/fr.txt", "x", &error, kind.calls));
    EXPECT_EQ("cannot make a temporary file in " + dir + "/none: No such file or directory", error);
    RemoveTree(dir);
  }
}

// Writes begun together and finished later: until finished, only a dot
// file is there beside each target; one dropped unfinished leaves nothing;
// a name taken meanwhile makes the creation fail and keeps what took it.
TEST(PendingWriteTest, BegunTogetherFinishedLater) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const WriteCalls& calls = kind.calls;
    std::string dir = MakeTempDir();
    WriteFile(dir + "/de.txt", "old\n");
    std::string error;
    PendingWrite replaced, created, dropped, overtaken;
    ASSERT_TRUE(begin_write(dir + "/de.txt", "neu\n", true, &replaced, &error, calls)) << error;
    ASSERT_TRUE(begin_write(dir + "/fr.txt", "nouveau\n", false, &created, &error, calls)) << error;
    ASSERT_TRUE(begin_write(dir + "/es.txt", "nuevo\n", false, &dropped, &error, calls)) << error;
    ASSERT_TRUE(begin_write(dir + "/it.txt", "nuovo\n", false, &overtaken, &error, calls)) << error;
    // de.txt and a dot file for each write (the replacement's only, where
    // the files to be created have no name).
    EXPECT_EQ(kind.unnamed ? 2u : 5u, ListDir(dir).size());
    for (const std::string& name : ListDir(dir)) EXPECT_TRUE(name == "de.txt" || name[0] == '.') << name;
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
    const WriteCalls no_flush = {calls.write, failing_fsync, calls.rename, calls.open_unnamed};
    ASSERT_TRUE(begin_write(dir + "/de.txt", "x", true, &replaced, &error, no_flush)) << error;
    EXPECT_FALSE(finish_write(&replaced, &error));
    EXPECT_EQ("cannot flush the new content to disk: Input/output error", error);
    EXPECT_EQ("neu\n", ReadFile(dir + "/de.txt"));
    {
      PendingWrite gone;  // dropped without a word when it goes out of scope
      ASSERT_TRUE(begin_write(dir + "/pt.txt", "novo\n", false, &gone, &error, calls)) << error;
    }
    EXPECT_EQ((std::vector<std::string>{"de.txt", "fr.txt", "it.txt"}), ListDir(dir));
    RemoveTree(dir);
  }
}

}  // namespace
}  // namespace locale_keys
