// Fuzz target: the locale call extraction, with the input as a source file.
//
// Runs the scan in report mode, in collect mode and in both at once, with
// each loop of the pass over the bytes this processor has, on the file and
// on the same bytes given from memory by the run's provider, and checks
// that every reported key has at most 127 bytes and is not in the English
// set, that collect mode marks only English keys, and that lines and keys
// match the plain model of the extraction in tests/.
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/locale_calls.h"
#include "reference_scan.h"
#include "scan/call_scan.h"

namespace {

const char* const kEnglish[] = {"known", "also_known",       "a", "a\\", "Known",
                                "k k",   "\xc3\xa9t\xc3\xa9"};

// The run's English set, filled once.
const key_set* English() {
  key_set* english = &FuzzRun()->english;
  if (english->count == 0) {
    for (const char* key : kEnglish) keys_add(english, key);
    keys_add(english, std::string(127, 'k').c_str());
  }
  return english;
}

std::set<std::string> Marked(const key_subset& used) {
  std::set<std::string> keys;
  for (int i = 0; i < English()->count; i++)
    if (used.member[i]) keys.insert(keys_at(English(), i));
  return keys;
}

// The input's bytes, as the run's provider gives them in place of the file.
struct InputBytes {
  const char* path;
  const uint8_t* data;
  size_t size;
  static int Provide(void* context, run_file_kind, const char* path, const char** bytes,
                     size_t* len) {
    const InputBytes* input = static_cast<const InputBytes*>(context);
    if (strcmp(path, input->path) != 0) return -1;
    *bytes = (const char*)input->data;
    *len = input->size;
    return 1;
  }
};

// Checks the scan of the file at `path` in each mode against the model,
// with the run's loops and provider as they are set.
void CheckScans(check_run* run, const char* path, const std::set<std::string>& english,
                const ReferenceResult& expected) {
  key_subset& used = run->used;
  // Report mode: the lines, each with a key English lacks.
  ReportCapture report;
  scan_locale_calls_in_file(run, path, kScanReport);
  std::string lines = report.Finish();
  FUZZ_CHECK(expected.report == lines, "model:\n" + expected.report + "tool:\n" + lines);
  // Each line ends in "[<key>]"; a key never holds a newline.
  const std::string marker = " locale call missing English key [";
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    FUZZ_CHECK(end != std::string::npos, lines);
    std::string line = lines.substr(start, end - start);
    size_t open = line.find(marker);
    FUZZ_CHECK(open != std::string::npos && line.back() == ']', line);
    std::string key = line.substr(open + marker.size(), line.size() - open - marker.size() - 1);
    FUZZ_CHECK(key.size() <= (size_t)kMaxKeyBytes, key);
    FUZZ_CHECK(english.count(key) == 0, key);
    start = end + 1;
  }

  // Collect mode: only English keys, and the model's.
  subset_clear(&used);
  ReportCapture quiet;
  scan_locale_calls_in_file(run, path, kScanCollect);
  FUZZ_CHECK(quiet.Finish().empty(), "collect mode printed");
  FUZZ_CHECK(Marked(used) == expected.used, "collected keys differ");

  // Both modes in one read, as the tool runs them.
  subset_clear(&used);
  ReportCapture both;
  scan_locale_calls_in_file(run, path, kScanReport | kScanCollect);
  FUZZ_CHECK(both.Finish() == lines, "both modes printed other lines");
  FUZZ_CHECK(Marked(used) == expected.used, "both modes collected other keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxFuzzInput) return 0;
  const char* path = InputFile(data, size);
  check_run* run = FuzzRun();
  std::set<std::string> english;
  for (int i = 0; i < English()->count; i++) english.insert(keys_at(English(), i));
  ReferenceResult expected = ReferenceScan(path, english);
  const std::string& lines = expected.report;

  InputBytes input = {path, data, size};
  for (int loop : {kScanLoopBytes, kScanLoopSse2, kScanLoopAvx2}) {
    if (scan_use_loops_up_to(run, loop) != loop) continue;
    CheckScans(run, path, english, expected);
    run->provide = InputBytes::Provide;
    run->provider_context = &input;
    CheckScans(run, path, english, expected);
    run->provide = nullptr;
    run->provider_context = nullptr;
  }
  scan_use_loops_up_to(run, kScanLoopAvx2);

  // The calls as find_locale_calls finds them in the bytes: the keys
  // English lacks are the report's lines (GetLocaleText's first, with the
  // test's lines), those it has are what collect mode marks, and each
  // physical line and column points at its key, right after a quote.
  std::vector<size_t> line_starts = {0};
  for (size_t i = 0; i < size; i++)
    if (data[i] == '\n') line_starts.push_back(i + 1);
  struct Calls {
    std::string get_lines, format_lines, path;
    std::set<std::string> english_keys;
    const std::set<std::string>* english;
    const std::vector<size_t>* line_starts;
    const uint8_t* data;
    size_t size;
  } calls{"", "", path, {}, &english, &line_starts, data, size};
  find_locale_calls(
      (const char*)data, size,
      [](const locale_call* call, void* context) {
        auto* c = static_cast<Calls*>(context);
        std::string key(call->key, call->key_len);
        FUZZ_CHECK(call->line >= 1 && (size_t)call->line <= c->line_starts->size(), key);
        size_t at = (*c->line_starts)[(size_t)call->line - 1] + (size_t)call->column - 1;
        FUZZ_CHECK(at >= 1 && at + call->key_len <= c->size && c->data[at - 1] == '"' &&
                       memcmp(c->data + at, call->key, call->key_len) == 0,
                   "call site of [" + key + "]");
        if (c->english->count(key)) {
          c->english_keys.insert(key);
          return;
        }
        (call->is_format ? c->format_lines : c->get_lines) +=
            "FAIL " + c->path + ":" + std::to_string(call->piece_line) +
            " locale call missing English key [" + key + "]\n";
      },
      &calls);
  FUZZ_CHECK(calls.get_lines + calls.format_lines == lines,
             "calls:\n" + calls.get_lines + calls.format_lines + "scan:\n" + lines);
  FUZZ_CHECK(calls.english_keys == expected.used, "the calls' English keys differ");
  return 0;
}
