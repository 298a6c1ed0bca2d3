/*
 * Opens a shared library on first need and resolves its names into a table that later lookups read
 * without the lock. The outcome is kept either way: success sets a flag, failure keeps its
 * message, and neither is tried again.
 */
#include "base/lazy_library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "exit_status.h"

namespace locale_keys {

// The sizes rely on names_ being declared before addresses_. The name pointers are stored as they
// are, so their strings must outlive the object.
LazyLibrary::LazyLibrary(const char* soname, std::vector<const char*> names)
    : soname_(soname), names_(std::move(names)), addresses_(names_.size(), nullptr) {}

bool LazyLibrary::load(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loaded_.load(std::memory_order_relaxed)) return true;
  if (error_.empty()) {
    // Local: its names stay out of the program's, which has forwarders of
    // the same names.
    void* handle = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error_ = why ? why : std::string(soname_) + ": cannot be opened";
    } else {
      std::vector<void*> found(names_.size());
      for (size_t i = 0; i < names_.size() && error_.empty(); i++) {
        dlerror();
        found[i] = dlsym(handle, names_[i]);
        if (!found[i]) error_ = std::string(soname_) + ": no symbol " + names_[i];
      }
      if (error_.empty()) {
        addresses_ = found;
        // The release store pairs with the acquire load in at(): a thread that sees true also sees
        // the filled addresses_. The handle stays open so that they remain valid.
        loaded_.store(true, std::memory_order_release);
        return true;
      }
      dlclose(handle);
    }
  }
  *error = error_;
  return false;
}

void LazyLibrary::load_or_exit() {
  std::string error;
  if (load(&error)) return;
  fprintf(stderr, "locale_keys: cannot load %s\n", error.c_str());
  exit(kExitFailed);
}

}  // namespace locale_keys
