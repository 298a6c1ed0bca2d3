// The I/O floor: walks the trees the tool walks, with a status call per
// entry, and reads every file the tool reads once into a fixed buffer,
// doing nothing with the bytes. Run from a project root, like the tool.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char buffer[1 << 16];
unsigned long long bytes_read = 0, files_read = 0;

void ReadFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes_read += (unsigned long long)n;
  close(fd);
  files_read++;
}

int EndsWith(const char* name, const char* suffix) {
  size_t n = strlen(name), s = strlen(suffix);
  return n > s && strcmp(name + n - s, suffix) == 0;
}

// Reads the files whose names end in one of the two suffixes (the second may
// be NULL) and walks subdirectories when `recurse` is set.
void Walk(const char* dir, const char* suffix1, const char* suffix2, int recurse) {
  DIR* d = opendir(dir);
  if (!d) return;
  char path[512];
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    struct stat st;
    if (stat(path, &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (recurse) Walk(path, suffix1, suffix2, recurse);
    } else if (S_ISREG(st.st_mode) &&
               (EndsWith(e->d_name, suffix1) || (suffix2 && EndsWith(e->d_name, suffix2)))) {
      ReadFile(path);
    }
  }
  closedir(d);
}

}  // namespace

int main() {
  Walk("src", ".c", ".h", 1);
  Walk("vendor/dovra/src", ".c", ".h", 1);
  Walk("locales", ".txt", nullptr, 0);
  printf("%llu files, %llu bytes\n", files_read, bytes_read);
  return 0;
}
