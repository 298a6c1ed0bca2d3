// Runs a command and writes its peak resident memory, in KiB, to a file.
//
// Usage: max_rss OUTFILE COMMAND [ARG ...]
//
// A process started straight from a large one inherits that one's peak (a
// peak survives exec), so the tests start the tool through this small
// program. The command keeps this program's standard streams; the exit
// status is the command's, or 125 if it could not be run.
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: max_rss OUTFILE COMMAND [ARG ...]\n");
    return 125;
  }
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(125);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 125;
  FILE* out = fopen(argv[1], "w");
  if (!out) return 125;
  fprintf(out, "%ld\n", usage.ru_maxrss);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
