// The fixture of the tests that call the core: a throwaway project tree
// (project_dir.h) and a fresh run of the checks for each test, whose
// findings the test's own printer writes to a captured stream.
#ifndef LOCALE_KEYS_TEST_TESTS_RUN_FIXTURE_H_
#define LOCALE_KEYS_TEST_TESTS_RUN_FIXTURE_H_

#include <stdio.h>

#include <map>
#include <set>
#include <string>

#include "locale_keys_core/check_run.h"
#include "project_dir.h"

// The text a stream collects in memory.
class StreamCapture {
 public:
  StreamCapture();
  ~StreamCapture();
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  // The stream to write to.
  FILE* stream() const { return stream_; }
  // What was written since the last call.
  std::string Take();

 private:
  FILE* stream_;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  size_t taken_ = 0;
};

// Files a run reads from memory in place of the disk, by path, as an
// editor's unsaved buffers stand in for its files.
struct MemoryFiles {
  std::map<std::string, std::string> bytes;  // the files served, by path
  std::set<std::string> unopenable;          // paths that count as files that cannot be opened
  // Makes `run` ask these first; any other file comes from the disk.
  void Serve(check_run* run);
};

class RunTest : public ProjectDir {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the run's printer wrote since the last call: the test's FAIL lines.
  std::string Printed() { return printed_.Take(); }
  // Replaces the run by a fresh one (its findings printed as before).
  void FreshRun();

  check_run* run_ = nullptr;

 private:
  StreamCapture printed_;
};

#endif  // LOCALE_KEYS_TEST_TESTS_RUN_FIXTURE_H_
