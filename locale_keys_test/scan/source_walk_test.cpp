#include "locale_keys_core/source_walk.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

// What a walk visits, and when it is done: after `limit` files.
struct Visits {
  std::vector<std::string> paths;
  size_t limit = 0;
};

void Note(int, const char*, const char* path, void* context) {
  static_cast<Visits*>(context)->paths.push_back(path);
}

int Enough(void* context) {
  const Visits* v = static_cast<const Visits*>(context);
  return v->paths.size() >= v->limit;
}

// The descriptors the process has open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) count++;
    closedir(d);
  }
  return count;
}

// A walk that is done ends where it is, deep in the tree or not, having
// visited what a whole walk visits first, and closes every directory.
TEST(SourceWalkTest, EndsAsSoonAsItIsDone) {
  const std::string dir = MakeTempDir();
  for (const char* file : {"a.c", "b.h", "x/c.c", "x/y/d.c", "x/y/e.h", "x/f.c", "z/g.c", "h.c"})
    WriteFile(dir + "/src/" + file, "GetLocaleText(\"k\");\n");
  Visits whole;
  walk_source_files((dir + "/src").c_str(), Note, &whole);
  ASSERT_EQ(8u, whole.paths.size());
  const int open_before = OpenDescriptors();
  for (size_t limit = 0; limit <= whole.paths.size(); limit++) {
    SCOPED_TRACE(limit);
    Visits part;
    part.limit = limit;
    walk_source_files_until((dir + "/src").c_str(), Note, Enough, &part);
    EXPECT_EQ(std::vector<std::string>(whole.paths.begin(), whole.paths.begin() + limit), part.paths);
    EXPECT_EQ(open_before, OpenDescriptors());
  }
  RemoveTree(dir);
}

}  // namespace
