/*
 * Opens a name for reading only if it leads to a regular file, and returns -1 otherwise.
 */
#include "locale_keys_core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(int dir_fd, const char* name, int known_regular, off_t* size) {
  if (!name) return -1;
  struct stat st;
  if (!known_regular && (fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))) return -1;
  int fd = openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The name may lead elsewhere since the first check, so the descriptor decides.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  if (size) *size = st.st_size;
  return fd;
}
