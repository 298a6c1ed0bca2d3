// End-to-end: the command line of `locale_keys`: usage errors of every
// command, each command's help with its own default format and exit
// statuses, and the version.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "git_repo.h"
#include "project_tree.h"

namespace {

// Starts each test with one dynamic key in English, which counts as used without any source file.
// The file also serves as the path that is not a directory in the usage rows.
class CliTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    Write("locales/en.txt", "[theme_sky]\nSky\n");
  }
};

// Labels a failing row with its command line. Arguments are joined without quotes, so an empty one
// shows only as a trailing space, as in "locale_keys stats --since ".
std::string Shown(const std::vector<std::string>& args) {
  std::string shown = "locale_keys";
  for (const auto& a : args) shown += " " + a;
  return shown;
}

// Each row must print nothing on standard output, exactly its message on standard error, and end
// with status 2.
TEST_F(CliTest, UsageErrors) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  // Errors found before a command is known point to the general help; those after it point to that
  // command's own help, through the lambda below.
  const std::string main_help = " (see 'locale_keys --help')\n";
  auto help = [](const std::string& command) {
    return " (see 'locale_keys " + command + " --help')\n";
  };
  // An option that some command knows, put before the command, is told to go after it, while an
  // unknown one is called unknown. After a command only that command's options count: `--format`
  // is unknown to fix and `--since` to check. The accepted formats differ too, as sarif is refused
  // by stats but offered by lint.
  const std::vector<Row> rows = {
      {{}, "locale_keys: no command given" + main_help},
      {{"frob"}, "locale_keys: unknown command 'frob'" + main_help},
      {{"--bogus"}, "locale_keys: unknown option '--bogus'" + main_help},
      {{"--bogus", "check"}, "locale_keys: unknown option '--bogus'" + main_help},
      {{"-x"}, "locale_keys: unknown option '-x'" + main_help},
      {{"--"}, "locale_keys: unknown option '--'" + main_help},
      {{"--help=check"}, "locale_keys: unknown option '--help=check'" + main_help},
      {{"-C", "project", "check"}, "locale_keys: option '-C' goes after the command" + main_help},
      {{"-Cproject", "check"}, "locale_keys: option '-C' goes after the command" + main_help},
      {{"--format=gnu", "lint"},
       "locale_keys: option '--format' goes after the command" + main_help},
      {{"--write", "fix"}, "locale_keys: option '--write' goes after the command" + main_help},
      {{"check", "--bogus"}, "locale_keys: unknown option '--bogus'" + help("check")},
      {{"check", "stray"}, "locale_keys: unexpected argument 'stray'" + help("check")},
      {{"check", "lint"}, "locale_keys: unexpected argument 'lint'" + help("check")},
      {{"check", "-C"}, "locale_keys: option '-C' needs a value" + help("check")},
      {{"check", "--format"}, "locale_keys: option '--format' needs a value" + help("check")},
      {{"check", "--format=xml"},
       "locale_keys: --format: xml not in {text,gnu,json,sarif}" + help("check")},
      {{"lint", "--strict", "-q"}, "locale_keys: unknown option '-q'" + help("lint")},
      {{"lint", "--format", "html"},
       "locale_keys: --format: html not in {text,gnu,json,sarif}" + help("lint")},
      {{"fix", "--add-missing", "--format=gnu"},
       "locale_keys: unknown option '--format=gnu'" + help("fix")},
      {{"fix", "--write"},
       "locale_keys: fix needs at least one of --add-missing, --remove-unused, --remove-stale" +
           help("fix")},
      {{"fix", "--add-missing", "-C"}, "locale_keys: option '-C' needs a value" + help("fix")},
      {{"stats", "--strict"}, "locale_keys: unknown option '--strict'" + help("stats")},
      {{"stats", "--format=sarif"},
       "locale_keys: --format: sarif not in {text,json,html}" + help("stats")},
      {{"stats", "de"}, "locale_keys: unexpected argument 'de'" + help("stats")},
      {{"lint", "--since"}, "locale_keys: option '--since' needs a value" + help("lint")},
      {{"stats", "--since", ""},
       "locale_keys: --since: an empty REF names no commit" + help("stats")},
      {{"--since", "main", "stats"},
       "locale_keys: option '--since' goes after the command" + main_help},
      {{"check", "--since", "main"}, "locale_keys: unknown option '--since'" + help("check")},
      {{"check", "--format=gnu", "--format=json"},
       "locale_keys: option '--format' given more than once" + help("check")},
      {{"export", "-o", "a", "-o", "b"}, "locale_keys: option '-o' given more than once" + help("export")},
      {{"lint", "-C", "project", "-Cproject"},
       "locale_keys: option '-C' given more than once" + help("lint")},
      // Not a usage error, but the same status: the root cannot be entered.
      {{"check", "-C", "nowhere"},
       "locale_keys: cannot enter directory 'nowhere': No such file or directory\n"},
      {{"lint", "-C", "project/locales/en.txt"},
       "locale_keys: cannot enter directory 'project/locales/en.txt': Not a directory\n"},
      {{"fix", "--add-missing", "-C", ""}, "locale_keys: cannot enter directory '': empty name\n"},
      {{"stats", "-C", "nowhere"},
       "locale_keys: cannot enter directory 'nowhere': No such file or directory\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    // Run beside the project root, so that `-C project/...` reaches it.
    EXPECT_RUN(::RunCompanion(base_, row.args), "", row.err, 2);
  }
}

// The lines after the last blank line of a help text.
std::string Footer(const std::string& help) {
  // For "a\n\nb\n" the blank line is found at 1, and the text from 3 on, "b\n", is the footer. A
  // text without a blank line is returned whole, so a comparison with it shows everything.
  size_t blank = help.rfind("\n\n");
  return blank == std::string::npos ? help : help.substr(blank + 2);
}

TEST_F(CliTest, EachCommandsHelpGivesItsDefaultFormatAndExitStatuses) {
  struct Row {
    std::vector<std::string> args;
    std::string usage;   // the help's usage line
    std::string footer;  // the help's last paragraph
  };
  // Shared by the commands that take no `--since`, and have nothing else to say of status 2; lint
  // and stats use the longer text below.
  const std::string usage_status = "  2  usage error, or a -C directory that cannot be entered\n";
  const std::string since_status =
      "  2  usage error, a -C directory that cannot be entered, or a --since REF\n"
      "     that names no commit or has no merge base with HEAD\n";
  const std::vector<Row> rows = {
      {{"--help"}, "Usage: locale_keys [OPTIONS] SUBCOMMAND",
       "Run 'locale_keys <command> --help' for a command's options and exit statuses.\n"
       "Exit status 2: a usage error, for every command.\n"},
      {{"check", "--help"}, "Usage: locale_keys check [OPTIONS]",
       "Default format: text.\n"
       "Exit status:\n"
       "  0  no error-level finding\n"
       "  1  error-level findings (also when the checks stop early)\n" +
           usage_status},
      {{"lint", "--help"}, "Usage: locale_keys lint [OPTIONS]",
       "Default format: gnu.\n"
       "Exit status:\n"
       "  0  no error-level finding (warnings alone give 0, unless --strict)\n"
       "  1  error-level findings, or with --strict any finding\n" +
           since_status},
      {{"fix", "--help"}, "Usage: locale_keys fix [OPTIONS]",
       "Exit status:\n"
       "  0  without --write: nothing to change; with --write: the changes are made\n"
       "  1  without --write: changes shown; with --write: a write failed\n"
       "  2  refused (nothing is written), usage error, or a -C directory that\n"
       "     cannot be entered\n"},
      {{"stats", "--help"}, "Usage: locale_keys stats [OPTIONS]",
       "Default format: text.\n"
       "Exit status:\n"
       "  0  the figures are shown\n"
       "  1  no figures: English cannot be used (the reason is on standard error)\n" +
           since_status},
      {{"export", "--help"}, "Usage: locale_keys export [OPTIONS] [LANG...]",
       "Default format: po.\n"
       "Exit status:\n"
       "  0  the files are written\n"
       "  1  English cannot be the source, or a file cannot be written\n"
       "  2  a language the project has no translation for, usage error, or a -C\n"
       "     directory that cannot be entered\n"},
      {{"import", "--help"}, "Usage: locale_keys import [OPTIONS] FILE...",
       "Exit status:\n"
       "  0  without --write: nothing to change; with --write: the changes are made\n"
       "  1  without --write: changes shown; with --write: a write failed\n"
       "  2  refused (nothing is written), usage error, or a -C directory that\n"
       "     cannot be entered\n"},
      {{"lsp", "--help"}, "Usage: locale_keys lsp [OPTIONS]",
       "Exit status:\n"
       "  0  the input ended, or exit came, after shutdown\n"
       "  1  exit came without shutdown, or the input ended first\n" +
           usage_status},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    RunResult help = RunCompanion(row.args);
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("", help.err);
    // The newlines on both sides make this match a whole line, so extra words after "[OPTIONS]"
    // would fail. The usage line therefore cannot be the very first line of the help.
    EXPECT_NE(std::string::npos, help.out.find("\n" + row.usage + "\n")) << help.out;
    // Compared in full, unlike the usage line: a changed default format or exit status has to be
    // changed in the table too.
    EXPECT_EQ(row.footer, Footer(help.out));
    // -h is --help, before or after the command.
    std::vector<std::string> short_form = row.args;
    // The help option is the last argument in each row, so this gives "-h" alone for the first row
    // and "check -h" for the next.
    short_form.back() = "-h";
    EXPECT_EQ(help.out, RunCompanion(short_form).out);
    // Rows of two arguments are a command and `--help`, which can be swapped. The first row has no
    // command to put after the option.
    if (row.args.size() == 2) {
      EXPECT_EQ(help.out, RunCompanion({"--help", row.args[0]}).out);
    }
  }
}

// What a run of locale_keys gave whose standard output is `out` (a
// descriptor the child gets as its 1): its standard error and status.
struct Ended {
  std::string err;
  // The exit status, or -1 when the process did not exit by itself, for example when a signal
  // killed it.
  int status;
};
// Forks a child that takes `out` as its standard output and a file as its standard error, then
// runs the tool in `dir`. The parent waits for its end before it reads the file, so the message is
// complete. `out` stays the caller's to close.
Ended RunWithOutput(const std::string& dir, const std::vector<std::string>& args, int out) {
  // Beside the project root rather than in it, so the file does not become part of the tree the
  // tool looks at.
  std::string err_path = dir + "/../err";
  pid_t pid = fork();
  if (pid == 0) {
    // Truncated on each run, so the message of an earlier run cannot pass for this one's. Opened
    // before chdir, so that a relative `dir` would still lead to the same file as in the parent.
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed setup ends with 127, a status no row expects. _exit leaves out the exit handlers
    // and the flushing of stdio buffers that the child copied from the test process.
    if (chdir(dir.c_str()) != 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // execv takes pointers to non-const characters but does not change them, hence the casts. The
    // strings belong to `args`, which outlives the call, and the list must end with a null
    // pointer.
    std::vector<char*> argv = {const_cast<char*>(LOCALE_KEYS_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails, since on success it does not return.
    _exit(127);
  }
  int status;
  waitpid(pid, &status, 0);
  // A tool killed by SIGPIPE would come back as -1 here, which is how the pipe case below tells a
  // reported write error from a killed process.
  return {ReadFile(err_path), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Output that cannot be written (a full disk, a pipe nobody reads) is a
// failure of its own: said on standard error, status 2; never status 0 or 1
// with the output lost. Where a command writes nothing there, its status
// stands.
TEST_F(CliTest, StandardOutputThatCannotBeWritten) {
  // lint and stats read the git history: in a repository without commits
  // they have nothing to say of it.
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  GitRepo repo(root_);
  // Gives the commands something to say: [gone] is unused and missing from German, and the source
  // asks for a key English lacks.
  Write("locales/en.txt", "[theme_sky]\nSky\n[gone]\nGone\n");
  Write("locales/de.txt", "[theme_sky]\nHimmel\n");
  Write("src/a.c", "GetLocaleText(\"nope\");\n");
  struct Row {
    std::vector<std::string> args;
    // 2 marks a command that writes to standard output and so must report the failure. Another
    // value is the status the command has to keep because it writes nothing there.
    int status_when_written;  // when nothing goes to standard output, the status stands
  };
  // Plain `check` is the exception, with 1: its text findings go to standard error, so the broken
  // output does not touch it. The same command with `--format=gnu` or sarif writes to standard
  // output and gets 2.
  const std::vector<Row> rows = {
      {{"check", "--format=sarif"}, 2}, {{"check", "--format=gnu"}, 2}, {{"lint"}, 2},
      {{"stats", "--format=html"}, 2},  {{"fix", "--add-missing"}, 2},   {{"check"}, 1},
      {{"--help"}, 2},                  {{"lint", "--help"}, 2},          {{"--version"}, 2},
  };
  // On Linux this device accepts being opened but fails each write with "No space left on device",
  // so the error appears only when output is really sent.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    Ended ended = RunWithOutput(root_, row.args, full);
    if (row.status_when_written == 2) {
      // The comparison is exact, so the write error must be the only thing on standard error.
      EXPECT_EQ("locale_keys: cannot write standard output: No space left on device\n", ended.err);
      EXPECT_EQ(2, ended.status);
    } else {
      // The findings themselves are on standard error in this case, so only the absence of the
      // write error is checked.
      EXPECT_EQ(std::string::npos, ended.err.find("cannot write")) << ended.err;
      EXPECT_EQ(row.status_when_written, ended.status);
    }
    // A pipe whose reader is gone: the write fails, the process is not killed.
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    // Closed before the fork: a child that inherited the reading end would itself count as a
    // reader, and the write could succeed.
    close(ends[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process before
    // it can print anything. The expected "Broken pipe" message and status 2 show that the tool
    // handles the failed write itself.
    ended = RunWithOutput(root_, row.args, ends[1]);
    close(ends[1]);
    if (row.status_when_written == 2) {
      EXPECT_EQ("locale_keys: cannot write standard output: Broken pipe\n", ended.err);
      EXPECT_EQ(2, ended.status);
    }
  }
  close(full);
  // With output that can be written, the same runs end as before.
  EXPECT_EQ(1, RunCompanion({"check", "--format=sarif"}).status);
}

TEST_F(CliTest, Version) {
  // The whole output is compared, so this line has to change together with the tool's version.
  EXPECT_RUN(RunCompanion({"--version"}), "locale_keys 1.0.0\n", "", 0);
}

}  // namespace
