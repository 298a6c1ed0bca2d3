#include "output/writers.h"

#include <string.h>

#include <nlohmann/json.hpp>

#include "output/sarif.h"

#ifndef LOCALE_KEYS_VERSION
#define LOCALE_KEYS_VERSION "0"
#endif

namespace locale_keys {

using ordered_json = nlohmann::ordered_json;

const std::vector<std::string>& format_names() {
  static const std::vector<std::string> names = {"text", "gnu", "json", "sarif"};
  return names;
}

ToolInfo tool_info(const std::vector<Rule>& rules) {
  return ToolInfo{"locale_keys", LOCALE_KEYS_VERSION, rules};
}

std::optional<Format> parse_format(const std::string& name) {
  if (name == "text") return Format::kText;
  if (name == "gnu") return Format::kGnu;
  if (name == "json") return Format::kJson;
  if (name == "sarif") return Format::kSarif;
  return std::nullopt;
}

std::string gnu_line(const Finding& f) {
  // A newline or carriage return in a path (a file may be named so) is
  // written as \n or \r: a line is one finding for an editor, and a name
  // cannot make it read a second one.
  std::string line;
  for (char c : f.path) line += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
  if (f.file_line > 0) {
    line += ":" + std::to_string(f.file_line);
    if (f.file_column > 0) line += ":" + std::to_string(f.file_column);
  }
  return line + ": " + severity_name(f.severity) + ": " + f.message + " [" + rule_info(f.rule).id + "]";
}

std::string json_line(const Finding& f) {
  ordered_json j;
  j["rule"] = rule_info(f.rule).id;
  j["severity"] = severity_name(f.severity);
  j["path"] = f.path;
  j["line"] = f.line > 0 ? ordered_json(f.file_line) : ordered_json(nullptr);
  j["column"] = f.file_column > 0 ? ordered_json(f.file_column) : ordered_json(nullptr);
  j["key"] = f.key ? ordered_json(*f.key) : ordered_json(nullptr);
  j["message"] = f.message;
  if (f.suggestion) j["suggestion"] = *f.suggestion;
  for (const auto& [name, value] : f.fields)
    j[name] = value ? ordered_json(*value) : ordered_json(nullptr);
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // U+0085, U+2028 and U+2029 end a line for some readers (Python's
  // splitlines, for one): escaped, so that a line is a finding for all.
  // The dump is UTF-8, where their bytes mean nothing else.
  static const char* const kBreaks[][2] = {
      {"\xc2\x85", "\\u0085"}, {"\xe2\x80\xa8", "\\u2028"}, {"\xe2\x80\xa9", "\\u2029"}};
  for (const auto& [bytes, escaped] : kBreaks) {
    const size_t n = strlen(bytes);
    for (size_t at = 0; (at = line.find(bytes, at)) != std::string::npos; at += strlen(escaped))
      line.replace(at, n, escaped);
  }
  return line;
}

std::string path_uri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char ch : path) {
    bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                 ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/';
    if (plain) {
      uri += (char)ch;
    } else {
      uri += '%';
      uri += kHex[ch >> 4];
      uri += kHex[ch & 15];
    }
  }
  return uri;
}

namespace {

void put_line(FILE* out, const std::string& line) {
  fwrite(line.data(), 1, line.size(), out);
  fputc('\n', out);
}

class TextWriter : public FindingWriter {
 public:
  explicit TextWriter(FILE* err) : err_(err) {}
  void add(const Finding& f) override {
    if (!f.text.empty()) {
      fwrite(f.text.data(), 1, f.text.size(), err_);
      return;
    }
    std::string line = (f.severity == Severity::kError ? "FAIL " : "WARN ") + f.path;
    if (f.line > 0) line += ":" + std::to_string(f.line);
    put_line(err_, line + " " + f.message);
  }

 private:
  FILE* err_;
};

// One line per finding, made by `line_of`, as the findings come.
class LinesWriter : public FindingWriter {
 public:
  LinesWriter(std::string (*line_of)(const Finding&), FILE* out) : line_of_(line_of), out_(out) {}
  void add(const Finding& f) override { put_line(out_, line_of_(f)); }

 private:
  std::string (*line_of_)(const Finding&);
  FILE* out_;
};

// Keeps the findings until the end, then writes the whole log.
class SarifWriter : public FindingWriter {
 public:
  SarifWriter(const ToolInfo& tool, FILE* out) : tool_(tool), out_(out) {}
  void add(const Finding& f) override { findings_.push_back(f); }
  void finish() override { put_line(out_, sarif_log(tool_, findings_)); }

 private:
  ToolInfo tool_;
  FILE* out_;
  std::vector<Finding> findings_;
};

}  // namespace

std::unique_ptr<FindingWriter> make_writer(Format format, const ToolInfo& tool, FILE* out,
                                           FILE* err) {
  switch (format) {
    case Format::kText:
      return std::make_unique<TextWriter>(err);
    case Format::kGnu:
      return std::make_unique<LinesWriter>(gnu_line, out);
    case Format::kJson:
      return std::make_unique<LinesWriter>(json_line, out);
    case Format::kSarif:
      return std::make_unique<SarifWriter>(tool, out);
  }
  return nullptr;
}

}  // namespace locale_keys
