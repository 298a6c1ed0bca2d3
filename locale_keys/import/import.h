// `locale_keys import`: translators' PO and XLIFF files back into the
// translations, changing nothing but the texts that changed.
#ifndef LOCALE_KEYS_IMPORT_IMPORT_H_
#define LOCALE_KEYS_IMPORT_IMPORT_H_

#include <string>
#include <vector>

#include "import/read_files.h"
#include "project/project_view.h"

namespace locale_keys {

struct ImportOptions {
  std::vector<std::string> files;  // PO or XLIFF files, relative to the project root
  bool write = false;              // make the changes (default: print them as a diff)
  bool include_fuzzy = false;      // take fuzzy and not yet final texts too
};

// Imports into the project of `view` (English as the test loads it, and the
// translations listed; those texts go to are read through view.bytes()) the
// files of `options`, whose reading `reads` began (on
// options.files). Every file is read and every change checked before
// anything is written. Returns the
// exit status: without `write`, 1 when there is something to change and 0
// when not; with `write`, 0 once done (1 if a write failed); 2 when it
// refuses (a file that does not parse, a text a locale file cannot hold, a
// language the project lacks, a file that cannot be written safely):
// nothing is written then.
int run_import(const ProjectView& view, const ImportOptions& options, FileReads* reads);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_IMPORT_H_
