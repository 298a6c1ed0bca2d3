#include "cli/output.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

namespace locale_keys {

namespace {

// The errno of the first write to standard output that failed; 0 while none has.
int first_error = 0;

ssize_t write_out(void*, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(STDOUT_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      if (first_error == 0) first_error = error;
      errno = error;
      return -1;
    }
    done += (size_t)n;
  }
  return (ssize_t)size;
}

// Descriptor 1 stays open: exit closes it.
int keep_open(void*) { return 0; }

}  // namespace

void check_standard_output() {
  signal(SIGPIPE, SIG_IGN);
  cookie_io_functions_t calls = {nullptr, write_out, nullptr, keep_open};
  FILE* out = fopencookie(nullptr, "w", calls);
  if (!out) return;  // the plain stream then, unchecked
  setvbuf(out, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
  fflush(stdout);
  stdout = out;
}

int finish_standard_output() {
  int flushed = fflush(stdout);
  if (first_error != 0) return first_error;
  return flushed != 0 || ferror(stdout) ? EIO : 0;
}

}  // namespace locale_keys
