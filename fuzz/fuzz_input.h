// What the fuzz targets share: the input as a file, and the report lines.
#ifndef LOCALE_KEYS_TEST_FUZZ_FUZZ_INPUT_H_
#define LOCALE_KEYS_TEST_FUZZ_FUZZ_INPUT_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

// Inputs are capped at 64 KiB. The parsers' work repeats every line piece
// (at most 2047 bytes) and every buffer fill, and the fuzzing build uses
// buffers of a few KiB, so 64 KiB crosses many of each; larger inputs add
// only time per run.
const size_t kMaxFuzzInput = 64 * 1024;

// Puts the input into an in-memory regular file and returns a path that
// opens it ("/proc/self/fd/<n>"); the same file is reused for each input.
const char* InputFile(const uint8_t* data, size_t size);

struct check_run;

// The run the fuzz targets check with: made once, its finding count reset
// for each input.
check_run* FuzzRun();

// Collects the FAIL lines that FuzzRun's printer writes while it lives.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  // Stops collecting and returns the lines.
  std::string Finish();

 private:
  FILE* stream_;
  char* buffer_;
  size_t size_;
  bool done_;
};

// Stops the run with a message when a check fails, so the fuzzer keeps the
// input.
#define FUZZ_CHECK(cond, what)                                     \
  do {                                                             \
    if (!(cond)) FuzzCheckFailed(__FILE__, __LINE__, #cond, what); \
  } while (0)
[[noreturn]] void FuzzCheckFailed(const char* file, int line, const char* cond,
                                  const std::string& what);

#endif  // LOCALE_KEYS_TEST_FUZZ_FUZZ_INPUT_H_
