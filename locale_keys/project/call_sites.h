// Where each key is used: every locale call the test sees in the sources,
// with its file and physical line, for the `#:` references of an export.
//
// The files are those the test's walk finds (locale_keys_core/source_walk.h),
// in walk order; the calls in each are those the test's scan takes
// (locale_keys_core/locale_calls.h), piece by piece as the test reads them.
// Unlike the test's findings, lines here are physical lines: a line longer
// than a piece counts once.
#ifndef LOCALE_KEYS_PROJECT_CALL_SITES_H_
#define LOCALE_KEYS_PROJECT_CALL_SITES_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/file_bytes.h"

namespace locale_keys {

// One call: the file (an index into CallSites::files), its line and the
// byte column where its key starts.
struct CallSite {
  int file = 0;
  long long line = 0;
  long long column = 0;
};

struct CallSites {
  std::vector<std::string> files;  // source paths, in walk order
  // Per key (cut to 127 bytes, as the test cuts it), its calls in walk order,
  // and within a file in order of position.
  std::unordered_map<std::string, std::vector<CallSite>> by_key;
  std::unordered_set<std::string> format_keys;  // keys passed to FormatLocaleText

  // "path:line" of a call.
  std::string reference(const CallSite& site) const;
};

// The calls in the bytes of one source file, as (key, line, column,
// is_format) in order of position.
struct FoundCall {
  std::string key;
  long long line = 0;
  long long column = 0;
  bool is_format = false;
};
std::vector<FoundCall> find_calls(const std::string& bytes);

// Collects the calls under the test's source roots (relative to the working
// directory), reading the files on up to `threads` threads (0: one per CPU
// the process may use, as the test's scan chooses), with `bytes_of`.
CallSites collect_call_sites(int threads = 0, const FileBytes& bytes_of = bytes_on_disk);

// The same for the trees under `roots`.
CallSites collect_call_sites_in(const std::vector<std::string>& roots, int threads,
                                const FileBytes& bytes_of = bytes_on_disk);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_CALL_SITES_H_
