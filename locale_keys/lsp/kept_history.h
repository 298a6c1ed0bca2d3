// The git history the language server judges translations against: read
// once, on the worker, by the first check that builds a view, and kept
// until the repository's history may have moved. What moves it (a commit,
// a checkout, a reset, a pull, a deeper fetch into a shallow clone) always
// rewrites HEAD, a ref or the shallow list; a stamp of those files, taken
// with a few stat calls, tells the main thread when to have it read again.
#ifndef LOCALE_KEYS_LSP_KEPT_HISTORY_H_
#define LOCALE_KEYS_LSP_KEPT_HISTORY_H_

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "history/outdated_check.h"

namespace locale_keys::lsp {

// Where git keeps HEAD and the refs of the work tree the project is in.
struct RefsPlaces {
  std::string git_dir;     // absolute: HEAD, and a linked work tree's own refs
  std::string common_dir;  // absolute: the branches, packed-refs, shallow
};

// The places for the working directory (`git rev-parse`); nullopt outside
// a git work tree or when git cannot be run.
std::optional<RefsPlaces> find_refs_places();

// A stamp of HEAD, the ref it names, packed-refs, the shallow list and the
// reftable list: it differs whenever one of them was rewritten.
std::string refs_stamp(const RefsPlaces& places);

// What the main thread needs after the history was read: where to watch
// HEAD and the refs (none outside a git work tree), and their stamp from
// just before the read.
struct HistoryRead {
  std::optional<RefsPlaces> places;
  std::string stamp;
};

// The rule's check, kept between checks; for the worker only.
class KeptHistory {
 public:
  // The check, opened on the first call and opened anew when `reread`.
  // When it was (re)opened, `read` says where to watch.
  OutdatedCheck* check(bool reread, std::optional<HistoryRead>* read);

  // The check's notes not handed out before (each note once in the
  // server's life).
  std::vector<std::string> new_notes();

 private:
  std::unique_ptr<OutdatedCheck> check_;
  std::set<std::string> noted_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_KEPT_HISTORY_H_
