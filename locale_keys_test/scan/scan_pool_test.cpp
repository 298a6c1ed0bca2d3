#include "scan/scan_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "locale_keys_core/findings.h"
#include "run_fixture.h"
#include "scan/call_scan.h"
#include "test_util.h"

namespace {

void CollectText(const finding* f, void* context) {
  static_cast<std::string*>(context)->append(f->text, f->text_len);
}

class ScanPoolTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    dir_ = root_;
    for (int i = 0; i < 300; i++) keys_add(&run_->english, ("k" + std::to_string(i)).c_str());
    run_->sink.handler = CollectText;
    run_->sink.context = &text_;
  }

  // The findings and used marks of a walk of `root` with `workers` workers
  // after `serial_files` files on the walk's thread.
  std::string Walk(int workers, int serial_files, std::vector<int>* marks) {
    scan_pool_configure(run_, workers, serial_files);
    subset_clear(&run_->used);
    text_.clear();
    scan_locale_calls_in_dir(run_, (dir_ + "/src").c_str(), kScanReport | kScanCollect);
    marks->assign(run_->used.member, run_->used.member + kMaxKeys);
    return text_;
  }

  std::string dir_;
  std::string text_;  // the findings' lines
};

// A source file: calls of both kinds, with keys English has and lacks.
std::string RandomSource(std::mt19937* rng) {
  std::string src;
  int lines = (int)((*rng)() % 60);
  for (int i = 0; i < lines; i++) {
    switch ((*rng)() % 5) {
      case 0: src += "GetLocaleText(\"k" + std::to_string((*rng)() % 400) + "\");\n"; break;
      case 1: src += "FormatLocaleText(b, n, \"k" + std::to_string((*rng)() % 400) + "\", x);\n"; break;
      case 2: src += "x = 1;\n"; break;
      case 3: src += std::string((*rng)() % 3000, 'x') + "GetLocaleText(\"long\")\n"; break;
      default: src += "FormatLocaleText(\"f\") GetLocaleText(\"g\");\n";
    }
  }
  return src;
}

TEST_F(ScanPoolTest, WorkersReportAsOneThreadWould) {
  std::mt19937 rng(11);
  for (int d = 0; d < 12; d++)
    for (int f = 0; f < 40; f++)
      WriteFile(dir_ + "/src/d" + std::to_string(d) + "/s" + std::to_string(d % 3) + "/f" +
                    std::to_string(f) + ((f % 2) ? ".c" : ".h"),
                RandomSource(&rng));
  // More findings than a job keeps, and more FormatLocaleText findings than
  // a scan holds back: both go through their second paths.
  std::string many;
  for (int i = 0; i < 3000; i++)
    many += "FormatLocaleText(\"fmt_" + std::to_string(i) + "\"); GetLocaleText(\"get\");\n";
  WriteFile(dir_ + "/src/d3/many.c", many);
  WriteFile(dir_ + "/src/d7/s1/few.c", "GetLocaleText(\"k1\") FormatLocaleText(\"k2\")\n");
  WriteFile(dir_ + "/src/d9/notes.txt", "GetLocaleText(\"not a source\")\n");

  std::vector<int> serial_marks;
  const std::string serial = Walk(0, 0, &serial_marks);
  ASSERT_GT(Lines(serial), 5000);
  for (int workers : {1, 2, 3, 8}) {
    for (int serial_files : {0, 5, 1000}) {
      SCOPED_TRACE(std::to_string(workers) + " workers after " + std::to_string(serial_files));
      std::vector<int> marks;
      EXPECT_EQ(serial, Walk(workers, serial_files, &marks));
      EXPECT_EQ(serial_marks, marks);
    }
  }
}

TEST_F(ScanPoolTest, FilesThatVanishOrChangeTypeAfterTheWalkSawThem) {
  // The pool is handed names the walk saw as regular files; by the time a
  // worker opens them, one is gone, one is a directory and one a FIFO with
  // a writer waiting for a reader, which must go on waiting.
  WriteFile(dir_ + "/src/real.c", "GetLocaleText(\"missing_one\");\n");
  MakeDirs(dir_ + "/src/now_a_dir.c");
  std::string fifo = dir_ + "/src/now_a_fifo.c";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    _exit(fd >= 0 ? 0 : 1);
  }
  usleep(50000);
  scan_pool_configure(run_, 2, 0);
  scan_pool_begin(run_, kScanReport | kScanCollect);
  for (const char* name : {"gone.c", "now_a_dir.c", "now_a_fifo.c", "real.c"})
    scan_pool_file(run_, AT_FDCWD, (dir_ + "/src/" + name).c_str(), (dir_ + "/src/" + name).c_str());
  scan_pool_end(run_);
  EXPECT_EQ("FAIL " + dir_ + "/src/real.c:1 locale call missing English key [missing_one]\n", text_);
  usleep(100000);  // time for a released writer to exit
  int status;
  EXPECT_EQ(0, waitpid(writer, &status, WNOHANG)) << "the FIFO was opened";
  kill(writer, SIGKILL);
  waitpid(writer, &status, 0);
}

TEST_F(ScanPoolTest, ThreadCountFollowsTheCpusAllowed) {
  // One thread per CPU allowed, at most kMaxScanWorkers; one CPU means the
  // walk's thread alone, no worker at all.
  cpu_set_t set;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof set, &set));
  const int cpus = CPU_COUNT(&set);
  const int expected = cpus <= 1 ? 0 : std::min(cpus, kMaxScanWorkers);
  EXPECT_EQ(expected, scan_pool_default_workers());
}

}  // namespace
