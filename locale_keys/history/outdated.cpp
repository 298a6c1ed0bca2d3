#include "history/outdated.h"

#include <unordered_map>
#include <unordered_set>

#include "history/key_texts.h"
#include "history/version_walk.h"

namespace locale_keys {

namespace {

// When a translation's text of a key last changed: a commit index, or one of these.
const int kInWorkTree = -1;     // the work tree differs from HEAD
const int kBeyondHistory = -2;  // before the oldest commit the clone holds

}  // namespace

// When a translation's text of each key last changed, from its versions.
class LastChanges : public VersionReader {
 public:
  void head(std::shared_ptr<const KeyTexts> texts, bool known) override {
    head_ = std::move(texts);
    head_known_ = known;
  }
  // Only the newest change of a key counts: a key HEAD has keeps HEAD's
  // text back to its first change.
  void change(const KeyTexts& newer, const KeyTexts& older, int since) override {
    for (const auto& [key, text] : newer.pairs()) {
      const std::string_view* before = older.find(key);
      if (!before || *before != text) changed_.emplace(key, since);
    }
  }
  void unknown_before(const KeyTexts& newer, int) override {
    for (const auto& [key, text] : newer.pairs()) changed_.emplace(key, kBeyondHistory);
  }

  // When `key`, whose text in the work tree is `now`, last changed.
  int last_change(const std::string& key, std::string_view now) const {
    if (!head_known_) return kBeyondHistory;
    const std::string_view* at_head = head_ ? head_->find(key) : nullptr;
    if (!at_head || *at_head != now) return kInWorkTree;
    auto it = changed_.find(key);
    return it == changed_.end() ? kBeyondHistory : it->second;
  }

 private:
  std::shared_ptr<const KeyTexts> head_;
  bool head_known_ = true;
  std::unordered_map<std::string, int> changed_;  // key -> its newest change
};

OutdatedFinder::OutdatedFinder(FileHistory* history) : history_(history) {}

OutdatedFinder::~OutdatedFinder() = default;

void OutdatedFinder::prepare(const std::string& english_path,
                             const std::vector<std::string>& translations) {
  std::vector<WalkedFile> files;
  if (!english_ || english_path_ != english_path) {
    english_ = std::make_unique<EnglishTimeline>(*history_, english_path);
    english_path_ = english_path;
    files.push_back({english_path, english_.get()});
  }
  for (const std::string& path : translations) {
    std::unique_ptr<LastChanges>& changes = translations_[path];
    if (changes) continue;
    changes = std::make_unique<LastChanges>();
    files.push_back({path, changes.get()});
  }
  if (!files.empty()) walk_versions(history_, files);
}

TranslationVerdict OutdatedFinder::judge(const LocaleDocument& english,
                                         const LocaleDocument& translation) {
  prepare(english.path, {translation.path});
  const LastChanges& changes = *translations_[translation.path];
  const KeyTexts english_now(english);
  TranslationVerdict verdict;
  std::unordered_set<std::string> seen;
  for (const LocaleEntry& e : translation.entries) {
    if (!seen.insert(e.key).second || e.values.empty()) continue;
    const std::string_view* now = english_now.find(e.key);
    if (!now || now->empty()) continue;
    const int last_change = changes.last_change(e.key, entry_text(e));
    if (last_change == kBeyondHistory) verdict.unknown++;
    if (last_change < 0) continue;  // changed in the work tree: as new as English can be
    PastText then = english_->at(e.key, last_change);
    if (then.kind == PastText::kNoFile || then.kind == PastText::kUnknown)
      continue;  // nothing to compare with
    if (then.kind == PastText::kText && then.text == *now) continue;
    OutdatedEntry out;
    out.key = e.key;
    out.line = e.line;
    out.change = change_of(e.key, *now);
    if (then.kind == PastText::kText) out.translated_from = then.text;
    out.english_text = std::string(*now);
    verdict.outdated.push_back(out);
  }
  return verdict;
}

EnglishChange OutdatedFinder::change_of(const std::string& key, std::string_view now) const {
  EnglishChange change;
  PastText head = english_->at(key, 0);
  if (head.kind != PastText::kText || head.text != now) {  // not committed yet
    if (head.kind == PastText::kText) change.old_text = head.text;
    return change;
  }
  const int since = english_->unchanged_since(key);
  const HistoryCommit& commit = history_->commits()[(size_t)since];
  change.commit = commit.id;
  change.date = commit.date;
  PastText before = english_->at(key, since + 1);
  if (before.kind == PastText::kText) change.old_text = before.text;
  return change;
}

}  // namespace locale_keys
