// Helpers shared by the tests: throwaway directories, files, captured stderr.
#ifndef LOCALE_KEYS_TEST_TESTS_TEST_UTIL_H_
#define LOCALE_KEYS_TEST_TESTS_TEST_UTIL_H_

#include <string>
#include <vector>

// The monotonic time in seconds.
double MonotonicSeconds();

// Makes a new empty directory under $TMPDIR (or /tmp) and returns its path.
std::string MakeTempDir();

// Removes `dir` and everything below it, without following links.
void RemoveTree(const std::string& dir);

// Makes `path` and its missing parents.
void MakeDirs(const std::string& path);

// Writes `content` to `path`, making missing parent directories.
void WriteFile(const std::string& path, const std::string& content);

// Returns the whole content of `path`, or "" if it cannot be read.
std::string ReadFile(const std::string& path);

// Names in `dir` in the order the directory listing yields them, without
// "." and "..".
std::vector<std::string> ListDir(const std::string& dir);

// Number of lines in `text`.
int Lines(const std::string& text);

// `text` with every `from` replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to);

// Redirects standard error to a temporary file while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  // Stops capturing and returns what was written.
  std::string Finish();

 private:
  int saved_fd_;
  int file_fd_;
};

#endif  // LOCALE_KEYS_TEST_TESTS_TEST_UTIL_H_
