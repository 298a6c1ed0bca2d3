// English's texts over the history: for each key, the commits at which its
// text changed, gathered from English's versions as walk_versions hands
// them over.
#ifndef LOCALE_KEYS_HISTORY_ENGLISH_TIMELINE_H_
#define LOCALE_KEYS_HISTORY_ENGLISH_TIMELINE_H_

#include <limits.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "history/file_history.h"
#include "history/version_walk.h"

namespace locale_keys {

// A key's text in a past state of a file.
struct PastText {
  enum Kind { kText, kNoKey, kNoFile, kUnknown };
  Kind kind = kUnknown;  // kNoFile: the file did not exist; kUnknown: the clone cannot tell
  std::string text;      // for kText
};

// English's text of every key at every commit of the history.
class EnglishTimeline : public VersionReader {
 public:
  // The timeline of the file at `path` (relative to the project root); empty
  // until walk_versions has read it.
  EnglishTimeline(const FileHistory& history, const std::string& path)
      : states_(history.file_states(path)) {}

  // The text of `key` at commit `commit` (an index into the history's
  // commits; 0 is the newest, whose text HEAD has).
  PastText at(const std::string& key, int commit) const;

  // The oldest commit since which `key` has had the text it has at HEAD
  // (-1 when HEAD lacks the key).
  int unchanged_since(const std::string& key) const;

  void head(std::shared_ptr<const KeyTexts>, bool known) override {
    known_until_ = known ? INT_MAX : -1;
  }
  void change(const KeyTexts& newer, const KeyTexts& older, int since) override;
  void unknown_before(const KeyTexts& newer, int since) override;

 private:
  // A stretch of the history over which a key's text stayed the same: from
  // the end of the next newer stretch back to commit `since`.
  struct Stretch {
    int since;
    bool present;
    std::string text;
  };

  std::vector<FileState> states_;
  std::unordered_map<std::string, std::vector<Stretch>> stretches_;  // per key, newest first
  int known_until_ = INT_MAX;  // commits older than this one are not in the clone
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_ENGLISH_TIMELINE_H_
