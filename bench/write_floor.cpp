// The floor of `locale_keys export` into an empty directory: writing the
// files it wrote, held in memory already, into an empty directory the way
// export puts them on the disk, and nothing else. On 8 threads each file
// is opened without a name in the directory (or as a dot file where the
// system has no such files), written and its way to the disk started;
// then, on 8 threads, each is flushed and linked in under its name; then
// the directory is flushed.
//
// Usage: write_floor FROM_DIR TO_DIR RUNS COMMAND...
// Reads the regular files of FROM_DIR, then RUNS times: empties TO_DIR
// (untimed), writes them into it (timed), and runs COMMAND (timed, its
// output thrown away), in turn. Prints the median times and the median of
// the per-pair ratios, as bench/paired.py does.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct File {
  std::string name, bytes;
  int fd = -1;
  bool named = false;  // written to a dot file, not without a name
};

bool read_all(const std::string& path, std::string* out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out->append(buffer, (size_t)n);
  close(fd);
  return true;
}

// Runs work(i) for i in [0, n) on 8 threads.
template <class Work>
void on_threads(size_t n, Work work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < n;) work(i);
    });
  for (std::thread& t : threads) t.join();
}

void write_files(std::vector<File>* files, const std::string& dir) {
  on_threads(files->size(), [&](size_t i) {
    File& f = (*files)[i];
    f.fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    f.named = f.fd < 0;
    if (f.named)
      f.fd = open((dir + "/." + f.name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    for (size_t done = 0; done < f.bytes.size();) {
      ssize_t n = write(f.fd, f.bytes.data() + done, f.bytes.size() - done);
      if (n <= 0) break;
      done += (size_t)n;
    }
    sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  });
  on_threads(files->size(), [&](size_t i) {
    File& f = (*files)[i];
    fsync(f.fd);
    const std::string to = dir + "/" + f.name;
    if (f.named) {
      rename((dir + "/." + f.name).c_str(), to.c_str());
    } else {
      char proc[64];
      snprintf(proc, sizeof proc, "/proc/self/fd/%d", f.fd);
      linkat(AT_FDCWD, proc, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
    }
    close(f.fd);
  });
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fsync(dir_fd);
  close(dir_fd);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: write_floor FROM_DIR TO_DIR RUNS COMMAND...\n");
    return 2;
  }
  const std::string from = argv[1], to = argv[2];
  const int runs = atoi(argv[3]);
  std::vector<File> files;
  DIR* d = opendir(from.c_str());
  if (!d) return 1;
  while (struct dirent* e = readdir(d)) {
    struct stat st;
    const std::string path = from + "/" + e->d_name;
    if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    File f;
    f.name = e->d_name;
    if (!read_all(path, &f.bytes)) return 1;
    files.push_back(std::move(f));
  }
  closedir(d);

  std::vector<double> writes, commands, ratios;
  for (int r = -2; r < runs; r++) {  // two warm-up rounds
    const std::string clear = "rm -rf '" + to + "' && mkdir -p '" + to + "'";
    if (system(clear.c_str()) != 0) return 1;
    auto start = std::chrono::steady_clock::now();
    write_files(&files, to);
    const double w = seconds_since(start);
    start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    const double c = seconds_since(start);
    if (r < 0) continue;
    writes.push_back(w);
    commands.push_back(c);
    ratios.push_back(w / c);
  }
  size_t bytes = 0;
  for (const File& f : files) bytes += f.bytes.size();
  printf(
      "%zu files, %zu bytes: writing %.1f ms, the command %.1f ms, writing / command %.2f "
      "(medians of %d pairs)\n",
      files.size(), bytes, median(writes) * 1e3, median(commands) * 1e3, median(ratios), runs);
  return 0;
}
