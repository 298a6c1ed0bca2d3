// Times `locale_keys lsp` on a project tree, driven by the tests' own
// client (tests/lsp_client.h): the first diagnostics, an edit of one source
// file until its diagnostics come, an edit of English until its do,
// completion, hover, definition and references (also while English's edit
// is checked: a request must not wait for that check), and the server's
// peak resident memory.
//
// Usage: lsp_bench LOCALE_KEYS TREE [EDITS]
//   LOCALE_KEYS  the built locale_keys
//   TREE         a project root (bench/gen_tree makes one)
//   EDITS        edits and requests to time of each kind (default 50)
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "test_util.h"

using nlohmann::json;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first ".c" file under `dir` that holds a GetLocaleText call.
std::string SourceWithCall(const std::string& root, const std::string& dir) {
  std::string found;
  std::function<void(const std::string&)> walk = [&](const std::string& rel) {
    std::string listing = root + "/" + rel;
    std::vector<std::string> names;
    FILE* ls = popen(("ls -1 '" + listing + "'").c_str(), "r");
    char line[4096];
    while (ls && fgets(line, sizeof line, ls)) names.emplace_back(line, strcspn(line, "\n"));
    if (ls) pclose(ls);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!found.empty()) return;
      const std::string path = rel + "/" + name;
      if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0) {
        if (ReadAll(root + "/" + path).find("GetLocaleText(\"") != std::string::npos) found = path;
      } else if (name.find('.') == std::string::npos) {
        walk(path);
      }
    }
  };
  walk(dir);
  return found;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, (size_t)(p * (double)v.size()))];
}

void Report(const char* what, const std::vector<double>& ms) {
  printf("%-44s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (%zu)\n", what, Median(ms),
         Percentile(ms, 0.9), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()), ms.size());
}

class Client {
 public:
  Client(const std::string& binary, const std::string& root) : root_(root) {
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) abort();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(root.c_str()) != 0) _exit(127);
      dup2(to[0], 0);
      dup2(from[1], 1);
      execl(binary.c_str(), "locale_keys", "lsp", (char*)nullptr);
      _exit(127);
    }
    close(to[0]);
    close(from[1]);
    connection_ = std::make_unique<LspConnection>(to[1], from[0]);
  }

  ~Client() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  std::string Uri(const std::string& path) const { return "file://" + root_ + "/" + path; }

  // Sends a request; returns its result once answered. What comes
  // meanwhile waits for WaitDiagnostics.
  json Call(const std::string& method, const json& params) {
    const int id = next_id_++;
    connection_->Request(id, method, params);
    std::deque<json> meanwhile;
    for (;;) {
      json m = Next();
      if (m.is_null()) return nullptr;
      if (m.contains("id") && !m.contains("method") && m["id"] == id) {
        waiting_.insert(waiting_.end(), meanwhile.begin(), meanwhile.end());
        return m.value("result", json());
      }
      meanwhile.push_back(m);
    }
  }

  void Notify(const std::string& method, const json& params) { connection_->Notify(method, params); }

  // Waits for the diagnostics of `uri`; their number, or -1 on a timeout.
  int WaitDiagnostics(const std::string& uri, double seconds = 120) {
    const double end = MonotonicSeconds() + seconds;
    while (MonotonicSeconds() < end) {
      json m = Next(end - MonotonicSeconds());
      if (m.is_null()) return -1;
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
        return (int)m["params"]["diagnostics"].size();
    }
    return -1;
  }

  // The server's peak resident memory, in KiB.
  long PeakKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
  }

 private:
  // The next message, answering the server's own requests.
  json Next(double seconds = 120) {
    if (!waiting_.empty()) {
      json m = waiting_.front();
      waiting_.pop_front();
      return m;
    }
    json m = connection_->Receive(seconds);
    if (m.contains("method") && m.contains("id"))
      connection_->Send({{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", nullptr}});
    return m;
  }

  std::string root_;
  pid_t pid_;
  std::unique_ptr<LspConnection> connection_;
  std::deque<json> waiting_;  // messages that came while a request waited
  int next_id_ = 1;
};

// didChange of `uri`: the text from (line, from) to (end_line, to) becomes `text`.
json Change(const std::string& uri, int version, int line, int from, int end_line, int to,
            const std::string& text) {
  json range = {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", end_line}, {"character", to}}}};
  return {{"textDocument", {{"uri", uri}, {"version", version}}},
          {"contentChanges", {{{"range", range}, {"text", text}}}}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: lsp_bench LOCALE_KEYS TREE [EDITS]\n");
    return 2;
  }
  const std::string binary = argv[1], root = argv[2];
  const int edits = argc > 3 ? atoi(argv[3]) : 50;
  const std::string source = SourceWithCall(root, "src");
  if (source.empty()) {
    fprintf(stderr, "no source file with a call under %s/src\n", root.c_str());
    return 1;
  }
  const std::string text = ReadAll(root + "/" + source);
  const std::string english = ReadAll(root + "/locales/en.txt");

  const double started = MonotonicSeconds();
  Client client(binary, root);
  client.Call("initialize", InitializeParams(json::object(), "file://" + root));
  client.Notify("initialized", json::object());
  const std::string uri = client.Uri(source);
  client.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", uri}, {"languageId", "c"}, {"version", 1}, {"text", text}}}});
  if (client.WaitDiagnostics(uri) < 0) return 1;
  printf("%-44s %.0f ms\n", "first diagnostics (start to publish)", (MonotonicSeconds() - started) * 1000);

  // An edit of one source file: a call of a key English lacks comes and goes.
  std::vector<double> source_ms;
  int version = 1;
  for (int i = 0; i < edits; i++) {
    const bool add = i % 2 == 0;
    const std::string line = "GetLocaleText(\"bench_no_such_key\");\n";
    const double t = MonotonicSeconds();
    client.Notify("textDocument/didChange",
                  add ? Change(uri, ++version, 0, 0, 0, 0, line) : Change(uri, ++version, 0, 0, 1, 0, ""));
    if (client.WaitDiagnostics(uri, 10) != (add ? 1 : 0)) {
      fprintf(stderr, "no diagnostics after edit %d\n", i);
      return 1;
    }
    source_ms.push_back((MonotonicSeconds() - t) * 1000);
  }
  Report("edit of one source file to its publish", source_ms);

  // Completion just inside a call's quote, hover over its key, definition
  // and references of it.
  const size_t call = text.find("GetLocaleText(\"");
  const int call_line = (int)std::count(text.begin(), text.begin() + (long)call, '\n');
  const int call_column = (int)(call - (text.rfind('\n', call) + 1)) + 15;
  std::vector<double> completion_ms, hover_ms, definition_ms, references_ms;
  size_t references = 0;
  const json on_key = {{"textDocument", {{"uri", uri}}},
                       {"position", {{"line", call_line}, {"character", call_column + 1}}}};
  for (int i = 0; i < edits; i++) {
    double t = MonotonicSeconds();
    json items = client.Call("textDocument/completion",
                             {{"textDocument", {{"uri", uri}}},
                              {"position", {{"line", call_line}, {"character", call_column + 2}}}});
    completion_ms.push_back((MonotonicSeconds() - t) * 1000);
    if (i == 0 && items.is_null()) fprintf(stderr, "no completion\n");
    t = MonotonicSeconds();
    client.Call("textDocument/hover", {{"textDocument", {{"uri", uri}}},
                                       {"position", {{"line", call_line}, {"character", call_column + 1}}}});
    hover_ms.push_back((MonotonicSeconds() - t) * 1000);
    t = MonotonicSeconds();
    client.Call("textDocument/definition", on_key);
    definition_ms.push_back((MonotonicSeconds() - t) * 1000);
    if (i < 10) {
      t = MonotonicSeconds();
      references = client.Call("textDocument/references", on_key).size();
      references_ms.push_back((MonotonicSeconds() - t) * 1000);
    }
  }
  Report("completion", completion_ms);
  Report("hover", hover_ms);
  Report("definition", definition_ms);
  Report(("references (" + std::to_string(references) + " places)").c_str(), references_ms);

  // An edit of English: a new key, unused, comes and goes: English's keys
  // change, so every source file is scanned again.
  const std::string english_uri = client.Uri("locales/en.txt");
  client.Notify("textDocument/didOpen", {{"textDocument", {{"uri", english_uri}, {"languageId", "text"},
                                                           {"version", 1}, {"text", english}}}});
  if (client.WaitDiagnostics(english_uri) < 0) return 1;
  std::vector<double> english_ms, busy_completion_ms, busy_hover_ms;
  int english_version = 1;
  for (int i = 0; i < std::min(edits, 10); i++) {
    const bool add = i % 2 == 0;
    const std::string entry = "[bench_new_key]\nNew\n";
    const double t = MonotonicSeconds();
    client.Notify("textDocument/didChange",
                  add ? Change(english_uri, ++english_version, 0, 0, 0, 0, entry)
                      : json({{"textDocument", {{"uri", english_uri}, {"version", ++english_version}}},
                              {"contentChanges", {{{"text", english}}}}}));
    // Requests while that edit is checked.
    double r = MonotonicSeconds();
    client.Call("textDocument/completion", {{"textDocument", {{"uri", uri}}},
                                            {"position", {{"line", call_line}, {"character", call_column + 2}}}});
    busy_completion_ms.push_back((MonotonicSeconds() - r) * 1000);
    r = MonotonicSeconds();
    client.Call("textDocument/hover", on_key);
    busy_hover_ms.push_back((MonotonicSeconds() - r) * 1000);
    const int found = client.WaitDiagnostics(english_uri);
    if (found < 0) return 1;
    english_ms.push_back((MonotonicSeconds() - t) * 1000);
  }
  Report("edit of English (new key) to its publish", english_ms);
  Report("completion while English is checked", busy_completion_ms);
  Report("hover while English is checked", busy_hover_ms);
  printf("%-44s %.1f MiB\n", "peak resident memory", client.PeakKb() / 1024.0);
  client.Call("shutdown", nullptr);
  client.Notify("exit", json::object());
  return 0;
}
