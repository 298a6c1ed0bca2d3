#include "project.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace locale_keys {

bool enter_project(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    const char* reason = dir.empty() ? "empty name" : strerror(errno);
    fprintf(stderr, "locale_keys: cannot enter directory '%s': %s\n", dir.c_str(), reason);
    return false;
  }
  return true;
}

}  // namespace locale_keys
