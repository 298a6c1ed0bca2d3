// `locale_keys export`: the translations as files for translators' tools,
// gettext PO (with a template) or XLIFF 1.2 / 2.0, one per translation.
#ifndef LOCALE_KEYS_EXPORT_EXPORT_H_
#define LOCALE_KEYS_EXPORT_EXPORT_H_

#include <string>
#include <vector>

#include "project/project_view.h"

namespace locale_keys {

enum class ExportFormat { kPo, kXliff12, kXliff20 };

struct ExportOptions {
  ExportFormat format = ExportFormat::kPo;
  std::string out_dir = ".";             // made when missing
  std::vector<std::string> languages;    // translation names without ".txt"; none: all
  bool locations = true;                 // call sites as references (PO) or notes (XLIFF)
  int threads = 0;                       // 0: one per CPU the process may use
};

// Exports the project of `view` (English as the test loads it, the
// translations, the call sites, and the history's outdated entries, which
// are marked as needing review): warnings, the history's notes and one line
// per written file on standard error. Returns the exit status: 0
// once written; 1 when English cannot be the source or a file cannot be
// written; 2 for a language the project has no translation for.
int run_export(const ProjectView& view, const ExportOptions& options);

// The file name an export gives the translation `language`.
std::string export_file_name(const std::string& language, ExportFormat format);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EXPORT_EXPORT_H_
