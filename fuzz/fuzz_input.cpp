/*
 * Keeps one in-memory file and one run alive for the whole process, so successive inputs reuse
 * them. A capture redirects that run's sink into a memory stream and points it back to stderr when
 * finished.
 */
#include "fuzz_input.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "locale_keys_core/check_run.h"

const char* InputFile(const uint8_t* data, size_t size) {
  static int fd = -1;
  static char path[64];
  if (fd < 0) {
    fd = memfd_create("fuzz_input", 0);
    if (fd < 0) {
      perror("memfd_create");
      abort();
    }
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  // Emptying the file first keeps the tail of a longer earlier input out of a shorter one; an
  // empty input needs no write.
  if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != (ssize_t)size)) {
    perror("writing the fuzz input");
    abort();
  }
  return path;
}

check_run* FuzzRun() {
  static check_run* run = check_run_new(stderr);
  if (!run) abort();
  run->failures = 0;
  return run;
}

ReportCapture::ReportCapture() : buffer_(nullptr), size_(0), done_(false) {
  stream_ = open_memstream(&buffer_, &size_);
  if (!stream_) abort();
  FuzzRun()->sink.stream = stream_;
}

ReportCapture::~ReportCapture() {
  Finish();
  free(buffer_);
}

std::string ReportCapture::Finish() {
  if (!done_) {
    // The sink leaves the stream before it closes, and fclose brings buffer_ and size_ up to date
    // for the copy below.
    FuzzRun()->sink.stream = stderr;
    fclose(stream_);
    done_ = true;
  }
  return std::string(buffer_ ? buffer_ : "", size_);
}

void FuzzCheckFailed(const char* file, int line, const char* cond, const std::string& what) {
  fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, cond, what.c_str());
  abort();
}
