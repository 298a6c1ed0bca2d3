// Reads translators' files, PO or XLIFF, several at once. GNU gettext's
// parser keeps global state, so the files are parsed in child processes,
// which send back what they read.
#ifndef LOCALE_KEYS_IMPORT_READ_FILES_H_
#define LOCALE_KEYS_IMPORT_READ_FILES_H_

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"

namespace locale_keys {

// What one file held, or why it could not be read.
struct ReadResult {
  std::string error;  // "" when read
  std::vector<ImportedCatalog> catalogs;
};

// Reads the file at `path`: XLIFF by its name (.xlf, .xliff, .xml) or, for
// other names than .po and .pot, when its first byte after blanks is '<';
// else PO.
ReadResult read_translator_file(const std::string& path);

// read_translator_file for every path, in order, on up to `workers` child
// processes (0: one per CPU the process may use); in this process when
// there is one worker, one file, or no process can be started.
std::vector<ReadResult> read_translator_files(const std::vector<std::string>& paths, int workers);

// read_translator_files begun now and finished later: the child processes
// read while this process does other work (the paths are taken as they are
// then, relative to the working directory of the moment).
class FileReads {
 public:
  // Starts the children.
  FileReads(const std::vector<std::string>& paths, int workers);
  // Waits for the children and the threads that read from them.
  ~FileReads();
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;

  // Waits for the children and returns what read_translator_files returns;
  // once.
  std::vector<ReadResult> results();

 private:
  // Reads the pipe `fd` to its end, taking each file's results as they come.
  void take_results(int fd);
  // Waits for the readers and every child, and closes the pipes.
  void reap();

  std::vector<std::string> paths_;
  std::vector<ReadResult> results_;  // by file, as the children send them
  std::vector<char> done_;           // one byte each: set by the readers
  size_t count_ = 0;                 // the children meant to start
  std::atomic<size_t>* next_ = nullptr;  // the next file to read, shared with the children
  std::vector<pid_t> children_;
  std::vector<int> pipes_;           // the read end of each child's pipe
  std::vector<std::thread> readers_;  // one for each pipe
};

// What a child sends back for a file (appended to `out`), and reading it
// again from `bytes`, all of which it must take: the texts then point into
// them.
void encode_result(const ReadResult& result, std::string* out);
std::string encode_result(const ReadResult& result);
bool decode_result(std::shared_ptr<const std::string> bytes, ReadResult* result);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_READ_FILES_H_
