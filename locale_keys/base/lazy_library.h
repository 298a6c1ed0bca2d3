// A shared library opened when a command first needs it instead of when the
// program starts: the commands that never call it do not pay for loading it
// (and what it loads in turn) on every run.
#ifndef LOCALE_KEYS_BASE_LAZY_LIBRARY_H_
#define LOCALE_KEYS_BASE_LAZY_LIBRARY_H_

#include <stddef.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace locale_keys {

class LazyLibrary {
 public:
  // The library `soname` ("libxml2.so.2"), of which `names` are the
  // functions and variables to find.
  LazyLibrary(const char* soname, std::vector<const char*> names);
  // Opens the library and finds every name, once; false, with the reason
  // in *error, where the library or one of the names is missing.
  bool load(std::string* error);
  // The address of names[index]: the library is loaded first where it is
  // not yet; where it cannot be, says why and ends the process (status 1).
  void* at(size_t index) {
    if (!loaded_.load(std::memory_order_acquire)) load_or_exit();
    return addresses_[index];
  }

 private:
  void load_or_exit();
  const char* soname_;
  std::vector<const char*> names_;
  std::vector<void*> addresses_;
  std::mutex mutex_;
  std::atomic<bool> loaded_{false};  // set once, under mutex_, after every address
  std::string error_;    // why loading failed, once it did
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_BASE_LAZY_LIBRARY_H_
