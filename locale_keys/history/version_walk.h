// Reads every version of a set of locale files in one pass, in the order
// git reads its objects fastest: commit by commit, newest first, as the log
// lists them. (File by file, a long history's blobs cost git ten times as
// much: deltas in a pack cross files, and its cache of delta bases then
// keeps evicting what the next read needs.)
#ifndef LOCALE_KEYS_HISTORY_VERSION_WALK_H_
#define LOCALE_KEYS_HISTORY_VERSION_WALK_H_

#include <memory>
#include <string>
#include <vector>

#include "history/file_history.h"
#include "history/key_texts.h"

namespace locale_keys {

// What one file's versions are handed to, newest first.
class VersionReader {
 public:
  virtual ~VersionReader() = default;
  // The texts at HEAD (empty when there is no file); `known` is false when
  // the clone does not hold them.
  virtual void head(std::shared_ptr<const KeyTexts> texts, bool known) = 0;
  // Reading back in time: the file's texts went from `older` to `newer` at
  // commit `since` (an index into the history's commits).
  virtual void change(const KeyTexts& newer, const KeyTexts& older, int since) = 0;
  // What came before `newer`, which holds back to commit `since`, is not
  // in the clone. Nothing comes after this.
  virtual void unknown_before(const KeyTexts& newer, int since) = 0;
};

// A file to read, by its path relative to the project root.
struct WalkedFile {
  std::string path;
  VersionReader* reader;
};

// Reads the versions of `files` and hands them to their readers.
void walk_versions(FileHistory* history, const std::vector<WalkedFile>& files);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_VERSION_WALK_H_
