/*
 * Finds the locale calls in source files and indexes them by key. The walk fills the file list
 * first, on one thread; then each file is scanned on its own into a slot with the same index. Only
 * the final loop, again on one thread, touches the shared maps, which keeps the result the same
 * for any thread count.
 */
#include "project/call_sites.h"

#include <algorithm>
#include <iterator>

#include "base/parallel.h"
#include "locale_keys_core/locale_calls.h"
#include "locale_keys_core/locale_format.h"
#include "locale_keys_core/source_walk.h"

namespace locale_keys {

namespace {

void add_path(int, const char*, const char* path, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(path);
}

}  // namespace

std::string CallSites::reference(const CallSite& site) const {
  return files[(size_t)site.file] + ":" + std::to_string(site.line);
}

std::vector<FoundCall> find_calls(const std::string& bytes) {
  std::vector<FoundCall> calls;
  find_locale_calls(
      bytes.data(), bytes.size(),
      [](const locale_call* call, void* out) {
        static_cast<std::vector<FoundCall>*>(out)->push_back(
            {std::string(call->key, call->key_len), call->line, call->column, call->is_format != 0});
      },
      &calls);
  return calls;
}

CallSites collect_call_sites_in(const std::vector<std::string>& roots, int threads,
                                const FileBytes& bytes_of) {
  CallSites sites;
  for (const std::string& root : roots) walk_source_files(root.c_str(), add_path, &sites.files);

  // Each file's calls, found on the threads (a few files a thread at least),
  // then gathered in walk order.
  std::vector<std::vector<FoundCall>> found(sites.files.size());
  // 100 files give at most 100 / 16 = 6 threads, and fewer than 32 files give one.
  threads = std::min(thread_count(threads), (int)std::max<size_t>(1, sites.files.size() / 16));
  parallel_for(sites.files.size(), threads, [&](size_t i) {
    std::string scratch;
    const std::string* bytes = bytes_of(sites.files[i], &scratch);
    // An unreadable file keeps its place in the list with no calls, so the indexes of the others
    // still fit.
    if (!bytes) return;
    found[i] = find_calls(*bytes);
  });

  for (size_t i = 0; i < found.size(); i++) {
    for (FoundCall& call : found[i]) {
      if (call.is_format) sites.format_keys.insert(call.key);
      // Going through the slots in index order is what puts each key's calls in walk order.
      sites.by_key[call.key].push_back({(int)i, call.line, call.column});
    }
  }
  return sites;
}

CallSites collect_call_sites(int threads, const FileBytes& bytes_of) {
  std::vector<std::string> roots(std::begin(kSourceRoots), std::end(kSourceRoots));
  return collect_call_sites_in(roots, threads, bytes_of);
}

}  // namespace locale_keys
