#include "scan/source_walk.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "scan/call_scan.h"

namespace {

// Every level adds at least "/x", so no descent is deeper than this.
const int kMaxDepth = kMaxPathBytes / 2 + 2;

struct walk_state {
  const key_set* english;
  key_set* used;  // NULL in report mode
  // Device and inode of the directories on the current descent path.
  dev_t devs[kMaxDepth];
  ino_t inos[kMaxDepth];
  int depth;
};

int on_descent_path(const walk_state* w, const struct stat* st) {
  for (int i = 0; i < w->depth; i++) {
    if (w->devs[i] == st->st_dev && w->inos[i] == st->st_ino) return 1;
  }
  return 0;
}

int is_source_name(const char* name) {
  size_t len = strlen(name);
  return len > 2 && name[len - 2] == '.' && (name[len - 1] == 'c' || name[len - 1] == 'h');
}

void walk_dir(walk_state* w, const char* dir) {
  if (w->depth >= kMaxDepth) return;
  DIR* d = opendir(dir);
  if (!d) return;
  struct stat st;
  if (fstat(dirfd(d), &st) != 0) {
    closedir(d);
    return;
  }
  w->devs[w->depth] = st.st_dev;
  w->inos[w->depth] = st.st_ino;
  w->depth++;

  char path[kMaxPathBytes + 1];
  while (struct dirent* entry = readdir(d)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    // A cut path would name some other file; such an entry is left out.
    int n = snprintf(path, sizeof path, "%s/%s", dir, name);
    if (n < 0 || n >= (int)sizeof path) continue;
    if (stat(path, &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!on_descent_path(w, &st)) walk_dir(w, path);
    } else if (S_ISREG(st.st_mode) && is_source_name(name)) {
      if (w->used)
        scan_used_locale_get_calls_in_file(w->english, w->used, path);
      else
        scan_locale_get_calls_in_file(w->english, path);
    }
  }
  w->depth--;
  closedir(d);
}

}  // namespace

void scan_locale_get_calls_in_dir(const key_set* english, const char* dir) {
  if (!dir) return;
  walk_state w;
  w.english = english;
  w.used = nullptr;
  w.depth = 0;
  walk_dir(&w, dir);
}

void scan_used_locale_get_calls_in_dir(const key_set* english, key_set* used, const char* dir) {
  if (!dir || !used) return;
  walk_state w;
  w.english = english;
  w.used = used;
  w.depth = 0;
  walk_dir(&w, dir);
}
