/*
 * Turns a directory tree into a path-to-content map that tests compare with ==, and assembles the
 * arguments for runs of fix.
 */
#include "fix_tree.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

std::map<std::string, std::string> Snapshot(const std::string& dir, const std::string& rel) {
  std::map<std::string, std::string> files;
  for (const std::string& name : ListDir(dir + "/" + rel)) {
    std::string path = rel.empty() ? name : rel + "/" + name;
    std::string full = dir + "/" + path;
    struct stat st;
    // lstat sees the link itself, so links are neither followed nor descended into.
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(full.c_str(), target, sizeof target);
      // readlink adds no terminating NUL, so the length comes from n.
      files[path] = "-> " + std::string(target, n > 0 ? (size_t)n : 0);
    } else if (S_ISDIR(st.st_mode)) {
      auto sub = Snapshot(dir, path);
      // Keys already start at dir ("locales/de.txt"), so they merge unchanged; an empty directory
      // leaves no entry.
      files.insert(sub.begin(), sub.end());
    } else if (S_ISREG(st.st_mode)) {
      files[path] = ReadFile(full);
    } else {
      // Recorded without opening, since reading a FIFO with no writer would block.
      files[path] = "(special)";
    }
  }
  return files;
}

bool Installed(const std::string& tool) {
  return system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const std::vector<std::string> kAll = {"--add-missing", "--remove-unused", "--remove-stale"};

RunResult FixTest::Fix(const std::vector<std::string>& actions, bool write,
                       bool unprivileged) const {
  std::vector<std::string> args = {"fix"};
  args.insert(args.end(), actions.begin(), actions.end());
  if (write) args.push_back("--write");
  return RunCompanion(args, 60, unprivileged);
}
