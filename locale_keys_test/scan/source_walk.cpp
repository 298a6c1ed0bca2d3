#include "locale_keys_core/source_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "locale_keys_core/locale_format.h"

namespace {

// Every level adds at least "/x", so no descent is deeper than this.
const int kMaxDepth = kMaxPathBytes / 2 + 2;

struct walk_state {
  // Device and inode of the directories on the current descent path.
  dev_t devs[kMaxDepth];
  ino_t inos[kMaxDepth];
  int depth;
  source_file_visitor visit;
  source_walk_done done;  // nullptr: the walk goes to its end
  void* context;
  int stopped;  // `done` said so
};

// Visits a selected file; returns 1 when the walk is to end after it.
int visit_file(walk_state* w, int fd, const char* name, const char* path) {
  w->visit(fd, name, path, w->context);
  return w->done && (w->stopped = w->done(w->context));
}

int on_descent_path(const walk_state* w, const struct stat* st) {
  for (int i = 0; i < w->depth; i++) {
    if (w->devs[i] == st->st_dev && w->inos[i] == st->st_ino) return 1;
  }
  return 0;
}

// Walks the directory open on `fd` (closed here), named `dir`.
void walk_dir(walk_state* w, int fd, const char* dir) {
  struct stat st;
  if (w->depth >= kMaxDepth || fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  w->devs[w->depth] = st.st_dev;
  w->inos[w->depth] = st.st_ino;
  w->depth++;

  // The joined path of each entry: "<dir>/<name>".
  char path[kMaxPathBytes + 1];
  const size_t dir_len = strlen(dir);
  if (dir_len < kMaxPathBytes) {
    memcpy(path, dir, dir_len);
    path[dir_len] = '/';
  }
  while (struct dirent* entry = readdir(d)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    // A cut path would name some other file; such an entry is left out.
    size_t name_len = strlen(name);
    if (dir_len + 1 + name_len > kMaxPathBytes) continue;
    memcpy(path + dir_len + 1, name, name_len + 1);
    // Where the listing gives the type of an entry that is no link, the
    // status call can be saved.
    unsigned char type = entry->d_type;
    if (type == DT_REG) {
      if (is_source_file_name(name) && visit_file(w, fd, name, path)) break;
      continue;
    }
    if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;
    if (fstatat(fd, name, &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (on_descent_path(w, &st)) continue;
      int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
      if (sub >= 0) walk_dir(w, sub, path);
      if (w->stopped) break;
    } else if (S_ISREG(st.st_mode) && is_source_file_name(name)) {
      if (visit_file(w, fd, name, path)) break;
    }
  }
  w->depth--;
  closedir(d);
}

}  // namespace

void walk_source_files(const char* dir, source_file_visitor visit, void* context) {
  walk_source_files_until(dir, visit, nullptr, context);
}

void walk_source_files_until(const char* dir, source_file_visitor visit, source_walk_done done,
                             void* context) {
  if (!dir || (done && done(context))) return;
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  walk_state w;
  w.depth = 0;
  w.visit = visit;
  w.done = done;
  w.context = context;
  w.stopped = 0;
  walk_dir(&w, fd, dir);
}
