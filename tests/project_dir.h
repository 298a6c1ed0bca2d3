// The throwaway project tree every kind of test starts from: an empty
// project root in a temp dir, made before each test and removed after it,
// with helpers that take paths relative to the root.
#ifndef LOCALE_KEYS_TEST_TESTS_PROJECT_DIR_H_
#define LOCALE_KEYS_TEST_TESTS_PROJECT_DIR_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ProjectDir : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file, making missing parent directories.
  void Write(const std::string& rel, const std::string& content);
  // Makes a directory and its missing parents.
  void Mkdir(const std::string& rel);
  // Makes a symbolic link at `rel` that points to `target` (verbatim).
  void Symlink(const std::string& target, const std::string& rel);
  // Makes a FIFO at `rel`.
  void Fifo(const std::string& rel);
  // Names in a directory of the tree, in listing order.
  std::vector<std::string> List(const std::string& rel) const;
  // Absolute path of `rel`.
  std::string Path(const std::string& rel) const;
  // Makes the project root the working directory until the test ends, for
  // code that reads the project as the test does, from its root.
  void Enter();

  std::string base_;  // temp dir holding the root (and whatever a test keeps beside it)
  std::string root_;  // the project root

 private:
  std::string saved_cwd_;  // the working directory before Enter, if it was called
};

#endif  // LOCALE_KEYS_TEST_TESTS_PROJECT_DIR_H_
