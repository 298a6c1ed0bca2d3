// The outdated-translation rule over one command's run on the project in the
// working directory: the history read once, --since, why the rule says
// nothing (notes for standard error), and the outdated entries of each
// translation. The project view runs it when a command asks for the
// history (project/project_view.h); lint makes the findings, stats counts
// them, export marks them for review.
#ifndef LOCALE_KEYS_HISTORY_OUTDATED_CHECK_H_
#define LOCALE_KEYS_HISTORY_OUTDATED_CHECK_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/locale_document.h"
#include "history/file_history.h"
#include "history/outdated.h"

namespace locale_keys {

// The rule over one run of a command.
class OutdatedCheck {
 public:
  // Reads the history. `since`: --since's REF, or "" for every outdated
  // entry. Returns false, with the usage error in `error` ("--since: 'x'
  // names no commit"), when `since` names no commit or has no merge base
  // with HEAD. Where there is no history to read (not in a git work tree,
  // a merge base beyond a shallow clone), it returns true, finds nothing,
  // and a note says why.
  bool open(const std::string& since, std::string* error);

  // Reads the histories of English at `english_path` and of the
  // translations at `translations` in one pass (git reads them fastest so);
  // entries() reads what it still lacks itself, file by file.
  void prepare(const std::string& english_path, const std::vector<std::string>& translations);

  // The outdated entries of `translation` (with --since, those whose
  // English change came after the merge base), in file order; both
  // documents as the work tree has them.
  std::vector<OutdatedEntry> entries(const LocaleDocument& english,
                                     const LocaleDocument& translation);

  // There is a history to judge by: without one, entries() finds nothing,
  // and a caller need not build the documents for it.
  bool judges() const { return finder_ != nullptr; }

  // Why the rule said nothing for some entries or for all, one line each
  // without its newline ("locale_keys: outdated-translation is off: not in
  // a git work tree"), each reason once.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  // Adds the note "locale_keys: outdated-translation <why>".
  void note(const std::string& why);

  std::unique_ptr<FileHistory> history_;  // null when there is none to read
  std::unique_ptr<OutdatedFinder> finder_;
  bool filter_ = false;                         // --since given
  std::unordered_set<std::string> after_base_;  // with --since: the commits after the merge base
  bool shallow_noted_ = false;
  std::vector<std::string> notes_;
};

// The outdated entries of one translation by key, for an export to PO or
// XLIFF: a key found here is outdated (PO "#, fuzzy"; XLIFF
// needs-review-translation or initial), and its entry's `translated_from`
// is the English text the translation was made from, the previous msgid
// ("#| msgid"; none when English lacked the key then).
std::map<std::string, const OutdatedEntry*> outdated_by_key(
    const std::vector<OutdatedEntry>& entries);

// A text as the rule's messages quote it: in double quotes, with '\n'
// between its lines and '"' and '\' escaped.
std::string quoted_text(const std::string& text);

// What a finding of the rule says after "key [K] is outdated: ": the
// English change since which English has had today's text ("English
// changed in 1a2b3c4 (2024-03-05) from \"Bell\" to \"Singing bowl\"").
std::string outdated_detail(const OutdatedEntry& entry);

// The named values a finding of the rule carries (JSON members, SARIF
// result properties): english_commit, english_date and english_old_text,
// each null where there is none.
std::vector<std::pair<std::string, std::optional<std::string>>> outdated_fields(
    const OutdatedEntry& entry);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_OUTDATED_CHECK_H_
