// The output formats of findings: the test's text, GCC-style lines, JSON
// Lines and SARIF 2.1.0.
#ifndef LOCALE_KEYS_OUTPUT_WRITERS_H_
#define LOCALE_KEYS_OUTPUT_WRITERS_H_

#include <stdio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/finding.h"
#include "rules/rules.h"

namespace locale_keys {

enum class Format { kText, kGnu, kJson, kSarif };

// The format named `name` ("text", "gnu", "json", "sarif"), if any.
std::optional<Format> parse_format(const std::string& name);

// The names parse_format takes, in order.
const std::vector<std::string>& format_names();

// Writes findings as they come, in one format.
class FindingWriter {
 public:
  virtual ~FindingWriter() = default;
  // Writes or keeps one finding.
  virtual void add(const Finding& f) = 0;
  // Ends the output (SARIF writes its whole log here).
  virtual void finish() {}
};

// What a SARIF log says of the tool and its rules.
struct ToolInfo {
  std::string name;
  std::string version;
  std::vector<Rule> rules;
};

// The tool as SARIF names it, with `rules`.
ToolInfo tool_info(const std::vector<Rule>& rules);

// A writer for `format` on `out`, of findings located where editors find
// them (project/positions.h). Text writes each finding's own text line (or,
// where it has none, "FAIL <path>[:<line>] <message>" for an error and
// "WARN ..." for a warning, with the test's line numbers) to `err`; gnu and
// json write a line per finding to `out`; each as it comes. SARIF keeps the
// findings until finish() and writes the whole log to `out`.
std::unique_ptr<FindingWriter> make_writer(Format format, const ToolInfo& tool, FILE* out,
                                           FILE* err);

// One located finding as a GCC-style line, without its newline:
// "path:line:column: severity: message [rule]" with the file's line and
// byte column; the line and column parts are left out where it has none.
// A newline or carriage return in the path is written as \n or \r.
std::string gnu_line(const Finding& f);

// One located finding as a JSON object on one line, without its newline:
// the file's line and byte column, and a null line for a finding about a
// whole file. Bytes that are not UTF-8 become U+FFFD; U+0085, U+2028 and
// U+2029 are escaped.
std::string json_line(const Finding& f);

// `path` as a relative URI reference: every byte but unreserved ones and
// '/' percent-encoded.
std::string path_uri(const std::string& path);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_OUTPUT_WRITERS_H_
