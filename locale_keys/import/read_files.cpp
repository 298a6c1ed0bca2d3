#include "import/read_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "base/parallel.h"
#include "po/po_reader.h"
#include "xliff/xliff_reader.h"

namespace locale_keys {

namespace {

bool ends_with(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void put_number(std::string* out, uint64_t n) { out->append((const char*)&n, sizeof n); }

void put_string(std::string* out, std::string_view s) {
  put_number(out, s.size());
  *out += s;
}

bool get_number(const std::string& in, size_t* at, uint64_t* n) {
  if (in.size() - *at < sizeof *n) return false;
  memcpy(n, in.data() + *at, sizeof *n);
  *at += sizeof *n;
  return true;
}

// A string of `in`, as a view of its bytes.
bool get_view(const std::string& in, size_t* at, std::string_view* s) {
  uint64_t n;
  if (!get_number(in, at, &n) || in.size() - *at < n) return false;
  *s = std::string_view(in.data() + *at, n);
  *at += n;
  return true;
}

bool get_string(const std::string& in, size_t* at, std::string* s) {
  std::string_view view;
  if (!get_view(in, at, &view)) return false;
  s->assign(view);
  return true;
}

// Reads `size` bytes from `fd` into `to`; false at an error or the pipe's
// end before them.
bool read_all(int fd, char* to, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = read(fd, to + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

bool write_all(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

}  // namespace

ReadResult read_translator_file(const std::string& path) {
  ReadResult result;
  bool xliff = ends_with(path, ".xlf") || ends_with(path, ".xliff") || ends_with(path, ".xml");
  if (!xliff && !ends_with(path, ".po") && !ends_with(path, ".pot")) {
    std::string bytes;
    if (read_regular_file(path, &bytes)) {
      size_t at = bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
      at = bytes.find_first_not_of(" \t\r\n", at);
      xliff = at != std::string::npos && bytes[at] == '<';
    }
  }
  if (xliff) {
    read_xliff(path, &result.catalogs, &result.error);
  } else {
    result.catalogs.resize(1);
    read_po(path, &result.catalogs.front(), &result.error);
  }
  if (!result.error.empty()) result.catalogs.clear();
  return result;
}

std::string encode_result(const ReadResult& result) {
  std::string out;
  encode_result(result, &out);
  return out;
}

void encode_result(const ReadResult& result, std::string* out_string) {
  std::string& out = *out_string;
  size_t size = out.size() + 2 * sizeof(uint64_t) + result.error.size();
  for (const ImportedCatalog& c : result.catalogs) {
    size += 3 * sizeof(uint64_t) + c.path.size() + c.language.size();
    for (const ImportedText& t : c.texts)
      size += 5 * sizeof(uint64_t) + t.key.size() + t.source.size() + t.target.size();
  }
  out.reserve(size);
  put_string(&out, result.error);
  put_number(&out, result.catalogs.size());
  for (const ImportedCatalog& c : result.catalogs) {
    put_string(&out, c.path);
    put_string(&out, c.language);
    put_number(&out, c.texts.size());
    for (const ImportedText& t : c.texts) {
      put_string(&out, t.key);
      put_string(&out, t.source);
      put_string(&out, t.target);
      put_number(&out, t.fuzzy);
      put_number(&out, (uint64_t)t.line);
    }
  }
}

bool decode_result(std::shared_ptr<const std::string> bytes, ReadResult* result) {
  const std::string& in = *bytes;
  size_t at = 0;
  uint64_t catalogs, texts, fuzzy, line;
  if (!get_string(in, &at, &result->error) || !get_number(in, &at, &catalogs)) return false;
  // Each catalog and text takes some bytes: a count past them is no count.
  if (catalogs > in.size()) return false;
  result->catalogs.resize(catalogs);
  for (ImportedCatalog& c : result->catalogs) {
    if (!get_string(in, &at, &c.path) || !get_string(in, &at, &c.language) || !get_number(in, &at, &texts) ||
        texts > in.size())
      return false;
    c.bytes = bytes;
    c.texts.resize(texts);
    for (ImportedText& t : c.texts) {
      if (!get_view(in, &at, &t.key) || !get_view(in, &at, &t.source) || !get_view(in, &at, &t.target) ||
          !get_number(in, &at, &fuzzy) || !get_number(in, &at, &line))
        return false;
      t.fuzzy = fuzzy != 0;
      t.line = (long long)line;
    }
  }
  return at == in.size();
}

std::vector<ReadResult> read_translator_files(const std::vector<std::string>& paths, int workers) {
  return FileReads(paths, workers).results();
}

FileReads::FileReads(const std::vector<std::string>& paths, int workers)
    : paths_(paths), results_(paths.size()), done_(paths.size(), false) {
  count_ = std::min<size_t>((size_t)thread_count(workers), paths.size());
  if (count_ <= 1) return;
  // The children take the files one at a time from a counter they share, so
  // that none is left with the last long one while the others wait, and
  // send each file's results as soon as they have them.
  void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return;
  next_ = new (shared) std::atomic<size_t>(0);
  for (size_t k = 0; k < count_; k++) {
    int fds[2];
    if (pipe(fds) != 0) break;
    // A pipe that holds a file's results whole (where the system allows
    // it): the child goes on to its next file while they are read.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      close(fds[0]);
      for (int fd : pipes_) close(fd);
      for (size_t i; (i = next_->fetch_add(1)) < paths.size();) {
        std::string out;
        put_number(&out, i);
        put_number(&out, 0);  // the size of what follows, set below
        encode_result(read_translator_file(paths[i]), &out);
        const uint64_t size = out.size() - 2 * sizeof(uint64_t);
        memcpy(&out[sizeof(uint64_t)], &size, sizeof size);
        if (!write_all(fds[1], out)) _exit(1);
      }
      _exit(0);
    }
    close(fds[1]);
    children_.push_back(pid);
    pipes_.push_back(fds[0]);
  }
  // Each child's pipe read, and its results taken, on a thread of its own
  // from now on: while this process reads the project, and without a child
  // waiting for the parent to be done with another.
  for (int fd : pipes_) readers_.emplace_back([this, fd] { take_results(fd); });
}

FileReads::~FileReads() { reap(); }

void FileReads::take_results(int fd) {
  // Each file's results are read into a block of their own, which their
  // texts then point into.
  for (;;) {
    uint64_t head[2];  // the file's index, and the size of its results
    if (!read_all(fd, (char*)head, sizeof head)) return;
    auto bytes = std::make_shared<std::string>();
    bytes->resize(head[1]);
    if (!read_all(fd, &(*bytes)[0], bytes->size())) return;
    const uint64_t i = head[0];
    if (i < results_.size() && !done_[i] && decode_result(bytes, &results_[i])) done_[i] = true;
  }
}

void FileReads::reap() {
  for (std::thread& reader : readers_) reader.join();
  readers_.clear();
  for (int fd : pipes_) close(fd);
  pipes_.clear();
  for (pid_t pid : children_) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
  if (next_) munmap(next_, sizeof *next_);
  next_ = nullptr;
}

std::vector<ReadResult> FileReads::results() {
  reap();
  // What no child gave (none started, or one failed) is read here.
  for (size_t i = 0; i < paths_.size(); i++)
    if (!done_[i]) results_[i] = read_translator_file(paths_[i]);
  return std::move(results_);
}

}  // namespace locale_keys
