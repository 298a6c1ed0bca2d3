/*
 * Runs the outdated-translation rule for one command and words its results. open reads the history
 * and sets up the finder, prepare passes the paths on, and entries judges one translation and
 * applies the --since filter. When open leaves no finder, the later calls do nothing and a note
 * tells why. The free functions below turn entries into a lookup by key, a message and named
 * fields.
 */
#include "history/outdated_check.h"

namespace locale_keys {

bool OutdatedCheck::open(const std::string& since, std::string* error) {
  auto history = std::make_unique<FileHistory>();
  std::string why_not;
  // The history stays local until all checks pass, so an early return leaves finder_ null and the
  // rule off. A missing history is a note, not an error.
  if (!history->open(&why_not)) {
    note("is off: " + why_not);
    return true;
  }
  if (!since.empty()) {
    switch (history->commits_after_merge_base(since, &after_base_)) {
      case FileHistory::Since::kFound:
        break;
      case FileHistory::Since::kNoCommit:
        *error = "--since: '" + since + "' names no commit";
        return false;
      case FileHistory::Since::kNoMergeBase:
        *error = "--since: HEAD and '" + since + "' have no merge base";
        return false;
      case FileHistory::Since::kTooShallow:
        note("is off: the merge base with '" + since +
             "' is not in this shallow clone; fetch more history (git fetch --unshallow)");
        return true;
    }
    // A flag of its own is needed: after_base_ may be empty when HEAD is the merge base, and then
    // only uncommitted changes pass.
    filter_ = true;
  }
  // The finder keeps a bare pointer to the history, so history_ must own it first and outlive the
  // finder.
  history_ = std::move(history);
  finder_ = std::make_unique<OutdatedFinder>(history_.get());
  return true;
}

void OutdatedCheck::note(const std::string& why) {
  notes_.push_back("locale_keys: outdated-translation " + why);
}

void OutdatedCheck::prepare(const std::string& english_path,
                            const std::vector<std::string>& translations) {
  if (finder_) finder_->prepare(english_path, translations);
}

std::vector<OutdatedEntry> OutdatedCheck::entries(const LocaleDocument& english,
                                                  const LocaleDocument& translation) {
  if (!finder_) return {};
  TranslationVerdict verdict = finder_->judge(english, translation);
  // One check judges many translations, but this note is given once.
  if (verdict.unknown > 0 && !shallow_noted_) {
    shallow_noted_ = true;
    note(
        "cannot tell for some entries: the history is too shallow; fetch more of it "
        "(git fetch --unshallow)");
  }
  if (!filter_) return verdict.outdated;
  std::vector<OutdatedEntry> kept;
  // An empty commit id means an English change still in the work tree, which is newer than any
  // merge base and so is kept.
  for (OutdatedEntry& entry : verdict.outdated)
    if (entry.change.commit.empty() || after_base_.count(entry.change.commit))
      kept.push_back(std::move(entry));
  return kept;
}

// The map points into `entries`, which must outlive it unchanged.
std::map<std::string, const OutdatedEntry*> outdated_by_key(
    const std::vector<OutdatedEntry>& entries) {
  std::map<std::string, const OutdatedEntry*> by_key;
  for (const OutdatedEntry& entry : entries) by_key.emplace(entry.key, &entry);
  return by_key;
}

// A line break becomes a backslash and 'n', so a text of several lines stays on one line of the
// message.
std::string quoted_text(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '\n')
      out += "\\n";
    else if (ch == '"' || ch == '\\')
      out += std::string("\\") + ch;
    else
      out += ch;
  }
  return out + "\"";
}

// The id is cut to 7 characters and the ISO date to its first 10, the day: 2024-01-03T10:00:00Z
// gives 2024-01-03.
std::string outdated_detail(const OutdatedEntry& entry) {
  const EnglishChange& change = entry.change;
  std::string where = change.commit.empty() ? "in the work tree"
                                            : "in " + change.commit.substr(0, 7) + " (" +
                                                  change.date.substr(0, 10) + ")";
  if (change.old_text)
    return "English changed " + where + " from " + quoted_text(*change.old_text) + " to " +
           quoted_text(entry.english_text);
  return "English added it " + where + " as " + quoted_text(entry.english_text);
}

std::vector<std::pair<std::string, std::optional<std::string>>> outdated_fields(
    const OutdatedEntry& entry) {
  // Empty means uncommitted for the id and date, so they become null. The old text skips this
  // step: an empty text differs from none.
  auto field = [](const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
  };
  return {{"english_commit", field(entry.change.commit)},
          {"english_date", field(entry.change.date)},
          {"english_old_text", entry.change.old_text}};
}

}  // namespace locale_keys
