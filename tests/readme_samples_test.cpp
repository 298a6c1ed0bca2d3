// End-to-end: every sample run of `locale_keys check` and `locale_keys lint`
// that README.md shows is what the command prints on the shipped example.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "project_tree.h"
#include "test_util.h"

namespace {

// A README code block that shows a run: "$ <command>", then its output.
struct Sample {
  std::vector<std::string> args;  // after "locale_keys"
  std::string output;
};

// The samples of `command` in the README: the code blocks whose first line
// is "$ locale_keys <command> ...".
std::vector<Sample> Samples(const std::string& readme, const std::string& command) {
  std::vector<Sample> samples;
  const std::string prompt = "```\n$ locale_keys ";
  const std::string start = prompt + command + " ";
  for (size_t at = readme.find(start); at != std::string::npos; at = readme.find(start, at + 1)) {
    size_t args_at = at + prompt.size();
    size_t line_end = readme.find('\n', args_at);
    size_t block_end = readme.find("```\n", line_end);
    if (line_end == std::string::npos || block_end == std::string::npos) break;
    Sample s;
    std::istringstream words(readme.substr(args_at, line_end - args_at));
    for (std::string w; words >> w;) s.args.push_back(w);
    s.output = readme.substr(line_end + 1, block_end - line_end - 1);
    samples.push_back(s);
  }
  return samples;
}

TEST(ReadmeSamplesTest, CheckAndLintSamplesAreRealRuns) {
  const std::string source = LOCALE_KEYS_SOURCE_DIR;
  const std::string readme = ReadFile(source + "/README.md");
  for (const char* command : {"check", "lint"}) {
    std::vector<Sample> samples = Samples(readme, command);
    EXPECT_FALSE(samples.empty()) << "README.md shows no run of " << command;
    for (const Sample& s : samples) {
      std::string shown = "locale_keys";
      for (const auto& a : s.args) shown += " " + a;
      SCOPED_TRACE(shown);
      ASSERT_GE(s.args.size(), 3u);
      // Each runs on a shipped example, from the repository's root.
      EXPECT_EQ("-C", s.args[1]);
      EXPECT_EQ(0u, s.args[2].rfind("examples/", 0));
      RunResult r = RunCompanion(source, s.args);
      EXPECT_EQ(s.output, r.out);
      EXPECT_EQ("", r.err);
      EXPECT_EQ(1, r.status);
    }
  }
}

}  // namespace
