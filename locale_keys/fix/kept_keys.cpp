#include "fix/kept_keys.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "locale_keys_core/regular_file.h"
#include "locale_keys_core/source_walk.h"
#include "text/suggest.h"

namespace locale_keys {

namespace {

// The search over the walk's files, and what it has found.
struct Search {
  // Keys not found yet. A key without '"' is found between two neighbouring
  // quotes; one with '"' by a plain byte search for its quoted text.
  std::unordered_map<std::string_view, const std::string*> plain;
  std::vector<std::string> quoted_with_quote;  // '"' key '"', for keys with '"'
  size_t longest = 0;                          // bytes in the longest key
  size_t read_block = kQuotedReadBlock;
  QuotedKeys* result = nullptr;

  bool done() const { return plain.empty() && quoted_with_quote.empty(); }
};

// Looks for the keys not found yet in `buf`, a piece of the file at `path`
// whose first line is `first_line`; its first `seen` bytes were searched
// before, so only quoted texts that end after them count.
void search_piece(Search* s, std::string_view buf, size_t seen, long long first_line,
                  const char* path) {
  auto found = [&](const std::string& key, size_t at) {
    long long line = first_line + std::count(buf.begin(), buf.begin() + at, '\n');
    s->result->first.emplace(key, SourcePlace{path, line});
  };
  size_t prev = std::string_view::npos;
  for (size_t q = buf.find('"'); q != std::string_view::npos && !s->plain.empty();
       q = buf.find('"', q + 1)) {
    if (prev != std::string_view::npos && q >= seen && q - prev - 1 <= s->longest) {
      auto key = s->plain.find(buf.substr(prev + 1, q - prev - 1));
      if (key != s->plain.end()) {
        found(*key->second, prev);
        s->plain.erase(key);
      }
    }
    prev = q;
  }
  for (auto it = s->quoted_with_quote.begin(); it != s->quoted_with_quote.end();) {
    const size_t from = seen >= it->size() - 1 ? seen - (it->size() - 1) : 0;
    size_t at = buf.find(*it, from);
    if (at == std::string_view::npos) {
      ++it;
      continue;
    }
    found(it->substr(1, it->size() - 2), at);
    it = s->quoted_with_quote.erase(it);
  }
}

// Reads one selected file a block at a time, keeping enough of the bytes
// before each new block for the longest quoted key to straddle the two.
void search_file(int dir_fd, const char* name, const char* path, void* context) {
  auto* s = static_cast<Search*>(context);
  s->result->files++;
  if (s->done()) return;
  off_t size = 0;
  int fd = open_regular_file(dir_fd, name, 0, &size);
  if (fd < 0) {
    s->result->unreadable.push_back(path);
    return;
  }
  const size_t carry = s->longest + 1;
  std::string buf;
  long long first_line = 1;
  size_t seen = 0;
  for (off_t left = size; left > 0 && !s->done();) {
    const size_t want = (off_t)s->read_block < left ? s->read_block : (size_t)left;
    buf.resize(seen + want);
    ssize_t n = read(fd, &buf[seen], want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      s->result->unreadable.push_back(path);
      break;
    }
    if (n == 0) break;  // the file got shorter: its end
    buf.resize(seen + (size_t)n);
    left -= n;
    search_piece(s, buf, seen, first_line, path);
    const size_t drop = buf.size() > carry ? buf.size() - carry : 0;
    first_line += std::count(buf.begin(), buf.begin() + drop, '\n');
    buf.erase(0, drop);
    seen = buf.size();
  }
  close(fd);
}

}  // namespace

QuotedKeys find_quoted_keys(const std::vector<std::string>& keys,
                            const std::vector<std::string>& roots, size_t read_block) {
  QuotedKeys result;
  Search s;
  s.result = &result;
  s.read_block = read_block > 0 ? read_block : 1;
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    s.longest = std::max(s.longest, key.size());
    if (key.find('"') == std::string::npos)
      s.plain.emplace(key, &key);
    else
      s.quoted_with_quote.push_back("\"" + key + "\"");
  }
  for (const std::string& root : roots) walk_source_files(root.c_str(), search_file, &s);
  return result;
}

std::vector<KeptKey> keys_to_keep(const std::vector<std::string>& english_keys,
                                  const std::unordered_set<std::string>& unused,
                                  const QuotedKeys& quoted,
                                  const std::vector<MissingKeyCall>& missing) {
  // The first call whose "did you mean" names each key.
  KeySuggester suggester(english_keys);
  std::unordered_map<std::string, const MissingKeyCall*> named;
  for (const MissingKeyCall& call : missing)
    if (auto near = suggester.nearest(call.key)) named.emplace(*near, &call);

  std::vector<KeptKey> kept;
  for (const std::string& key : english_keys) {
    if (!unused.count(key)) continue;
    auto at = quoted.first.find(key);
    if (at != quoted.first.end()) {
      kept.push_back({key, "its quoted text is in " + at->second.path + ":" +
                               std::to_string(at->second.line) +
                               " (a call the test cannot read, or a table of keys)"});
      continue;
    }
    auto call = named.find(key);
    if (call != named.end()) {
      const MissingKeyCall& c = *call->second;
      kept.push_back({key, c.place.path + ":" + std::to_string(c.place.line) + " passes [" + c.key +
                               "], which is not English; did you mean [" + key + "]?"});
    }
  }
  return kept;
}

}  // namespace locale_keys
