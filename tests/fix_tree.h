// End-to-end harness for `locale_keys fix`: a project tree, runs of fix in
// it, and snapshots of the tree to show what a run changed.
#ifndef LOCALE_KEYS_TEST_TESTS_FIX_TREE_H_
#define LOCALE_KEYS_TEST_TESTS_FIX_TREE_H_

#include <map>
#include <string>
#include <vector>

#include "project_tree.h"

// Every regular file under `dir` (links not followed), by relative path,
// with its bytes; a link as "-> target".
std::map<std::string, std::string> Snapshot(const std::string& dir, const std::string& rel = "");

// True when `tool` is a command on the PATH.
bool Installed(const std::string& tool);

// All three actions of fix.
extern const std::vector<std::string> kAll;

// A project tree with runs of fix in it; the tree's helpers are public, for
// the tables of cases.
class FixTest : public ProjectTree {
 public:
  // `locale_keys fix` with `actions`, and --write when `write`; as RunTool
  // with `unprivileged`.
  RunResult Fix(const std::vector<std::string>& actions, bool write = false,
                bool unprivileged = false) const;
  // ProjectTree's Write, Symlink, Mkdir and Fifo.
  void W(const std::string& rel, const std::string& content) { Write(rel, content); }
  void L(const std::string& target, const std::string& rel) { Symlink(target, rel); }
  void D(const std::string& rel) { Mkdir(rel); }
  void F(const std::string& rel) { Fifo(rel); }
  // The temp dir holding the project root, and the root.
  std::string B() const { return base_; }
  std::string Root() const { return root_; }
};

#endif  // LOCALE_KEYS_TEST_TESTS_FIX_TREE_H_
