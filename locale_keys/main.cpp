// locale_keys: the findings of locale_keys_test in the forms editors, CI and
// scripts read, and the commands that need more than the test's fixed run.
//
//   locale_keys check [-C DIR] [--format=text|gnu|json|sarif]
//   locale_keys lint [-C DIR] [--format=gnu|text|json|sarif] [--strict] [--since REF]
//   locale_keys fix [-C DIR] [--add-missing] [--remove-unused] [--remove-stale] [--write]
//   locale_keys stats [-C DIR] [--format=text|json|html] [--since REF]
//   locale_keys export [-C DIR] [--format=po|xliff|xliff2] [-o DIR] [--no-location] [LANG...]
//   locale_keys import [-C DIR] [--write] [--include-fuzzy] FILE...
//   locale_keys lsp [-C DIR] [--verbose]
//
// Each command has its own exit statuses (exit_status.h; its --help lists
// them); 2 is a usage error, a project directory that cannot be entered, or
// standard output that cannot be written, for every command.
#include <vector>

#include "check/check_command.h"
#include "cli/command.h"
#include "export/export_command.h"
#include "fix/fix_command.h"
#include "import/import_command.h"
#include "lint/lint_command.h"
#include "lsp/lsp_command.h"
#include "stats/stats_command.h"

namespace {

using namespace locale_keys;

// The commands, in the order --help lists them: a new command is one more
// row. `needs` tells what it needs of the project (Needs::kNothing,
// kEnglish, or kWholeRun: the test's whole run), once its options are read.
const std::vector<Command> kCommands = {
    // name     its options          what it needs   what it does     shared setup
    {"check", add_check_command, check_needs, run_check_command},
    {"lint", add_lint_command, lint_needs, run_lint_command},
    {"fix", add_fix_command, fix_needs, run_fix_command},
    {"stats", add_stats_command, stats_needs, run_stats_command},
    {"export", add_export_command, export_needs, run_export_command, kKeepFreedMemory},
    {"import", add_import_command, import_needs, run_import_command, kKeepFreedMemory},
    {"lsp", add_lsp_command, lsp_needs, run_lsp_command},
};

}  // namespace

int main(int argc, char** argv) { return run_command_line(argc, argv, kCommands); }
