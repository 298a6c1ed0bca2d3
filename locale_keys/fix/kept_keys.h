// The keys the test finds unused that the sources may still use, which
// `fix --remove-unused` keeps: a key whose quoted text ("key") is in a
// source file (a call the test cannot read, a table of keys, a variable),
// and a key that "did you mean" names for a call passing a key English lacks.
#ifndef LOCALE_KEYS_FIX_KEPT_KEYS_H_
#define LOCALE_KEYS_FIX_KEPT_KEYS_H_

#include <stddef.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace locale_keys {

// A place in a source file: its path as the walk names it, and its line
// (physical lines, counted from 1).
struct SourcePlace {
  std::string path;
  long long line = 0;
};

// What searching the sources for quoted keys gave.
struct QuotedKeys {
  std::map<std::string, SourcePlace> first;  // key -> first place of its quoted text
  std::vector<std::string> unreadable;       // selected files that could not be read whole
  size_t files = 0;                          // selected files the walk came to, read or not
};

// Bytes read from a source file at a time.
const size_t kQuotedReadBlock = 64 * 1024;

// Searches the source files the test scans under each of `roots`, in the
// test's walk and order, for the bytes '"' key '"' of each of `keys`, and
// returns where each is first found. A file is read up to the size it had
// when opened.
QuotedKeys find_quoted_keys(const std::vector<std::string>& keys,
                            const std::vector<std::string>& roots,
                            size_t read_block = kQuotedReadBlock);

// A call that passes a key English lacks, as the test reports it.
struct MissingKeyCall {
  SourcePlace place;  // its line as the test counts them
  std::string key;
};

// An unused key that stays, and the line that says why.
struct KeptKey {
  std::string key;
  std::string reason;  // "its quoted text is in src/a.c:3 (...)" or "src/a.c:1 passes [...] ..."
};

// Of the `unused` keys, those to keep, in the order of `english_keys`: its
// quoted text was found (that reason first), or the "did you mean" of a
// call in `missing` names it (the first such call).
std::vector<KeptKey> keys_to_keep(const std::vector<std::string>& english_keys,
                                  const std::unordered_set<std::string>& unused,
                                  const QuotedKeys& quoted,
                                  const std::vector<MissingKeyCall>& missing);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_FIX_KEPT_KEYS_H_
