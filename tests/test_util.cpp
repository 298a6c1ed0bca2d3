/*
 * Wraps POSIX file, clock and descriptor calls for the tests. Failures surface in different ways:
 * MakeTempDir and WriteFile record a test failure, ReadFile and ListDir return empty results, and
 * MakeDirs and RemoveTree ignore errors, so a directory that could not be made shows up when
 * WriteFile opens its file.
 */
#include "test_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

double MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string MakeTempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/lkt.XXXXXX";
  if (!mkdtemp(&tmpl[0])) {
    ADD_FAILURE() << "mkdtemp failed";
    return "";
  }
  return tmpl;
}

static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  // Zero keeps the walk going even when an entry could not be removed.
  return 0;
}

void RemoveTree(const std::string& dir) {
  // FTW_DEPTH visits contents before their directory, which must be empty to be removed. The empty
  // name that MakeTempDir returns on failure is skipped.
  if (!dir.empty()) nftw(dir.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
}

void MakeDirs(const std::string& path) {
  // Starts at 1 so that a leading slash gives no empty prefix: "/a/b" makes "/a", then "/a/b".
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

void WriteFile(const std::string& path, const std::string& content) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f != nullptr) << path;
  ASSERT_EQ(content.size(), fwrite(content.data(), 1, content.size(), f)) << path;
  fclose(f);
}

std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

StderrCapture::StderrCapture() {
  // Text buffered before the capture must reach the old target, not the file.
  fflush(stderr);
  saved_fd_ = dup(2);
  char tmpl[] = "/tmp/lkt-stderr.XXXXXX";
  file_fd_ = mkstemp(tmpl);
  // The open descriptor keeps the unlinked file alive until Finish closes it.
  unlink(tmpl);
  dup2(file_fd_, 2);
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
  std::string out;
  // -1 marks a finished capture, so the destructor does nothing after an explicit Finish.
  if (file_fd_ < 0) return out;
  fflush(stderr);
  dup2(saved_fd_, 2);
  close(saved_fd_);
  // Descriptor 2 shared this file offset, which the writes left at the end.
  lseek(file_fd_, 0, SEEK_SET);
  char buf[65536];
  ssize_t n;
  while ((n = read(file_fd_, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(file_fd_);
  file_fd_ = -1;
  return out;
}

int Lines(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Resumes after the inserted text, so replacing "a" by "aa" in "aba" ends with "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
