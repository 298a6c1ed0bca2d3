// The floor of `locale_keys import` on PO files: GNU gettext's parser
// alone. The files are parsed in one process per CPU (at most 8, as import
// forks its parsing children), each child taking the next file from a
// counter they share, byte by byte as import has gettext read UTF-8 files;
// each message is visited and nothing else is done. Timed against the test
// in pairs (bench/paired.py), it shows how far below import's own figure
// the parser alone lies.
//
// Usage: po_parse_floor FILE...
#include <gettext-po.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace {

void on_error(int, po_message_t, const char*, size_t, size_t, int, const char*) {}
void on_error2(int, po_message_t, const char*, size_t, size_t, int, const char*, po_message_t,
               const char*, size_t, size_t, int, const char*) {}
const struct po_xerror_handler kHandler = {on_error, on_error2};

// Parses the file and visits its messages; returns how many it has.
long parse(const char* path) {
  po_file_t file = po_file_read(path, &kHandler);
  if (!file) return 0;
  long messages = 0;
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  while (po_next_message(it)) messages++;
  po_message_iterator_free(it);
  po_file_free(file);
  return messages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: po_parse_floor FILE...\n");
    return 2;
  }
  const int files = argc - 1;
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  int children = (int)(cpus < 1 ? 1 : cpus > 8 ? 8 : cpus);
  if (children > files) children = files;
  setenv("OLD_PO_FILE_INPUT", "1", 1);  // gettext's byte-by-byte reading
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 1;
  std::atomic<int>* next = new (shared) std::atomic<int>(0);
  for (int k = 0; k < children; k++) {
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      for (int i; (i = next->fetch_add(1)) < files;)
        if (parse(argv[1 + i]) == 0) _exit(1);
      _exit(0);
    }
  }
  int status = 0;
  for (int k = 0; k < children; k++) {
    int child;
    if (wait(&child) < 0 || !WIFEXITED(child) || WEXITSTATUS(child) != 0) status = 1;
  }
  return status;
}
