// Reads translators' files, PO or XLIFF, several at once. GNU gettext's
// parser keeps global state, so the files are parsed in child processes,
// which send back what they read.
#ifndef LOCALE_KEYS_IMPORT_READ_FILES_H_
#define LOCALE_KEYS_IMPORT_READ_FILES_H_

#include <string>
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

// What a child sends back, and reading it again: for tests.
std::string encode_result(const ReadResult& result);
bool decode_result(const std::string& bytes, size_t* at, ReadResult* result);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_READ_FILES_H_
