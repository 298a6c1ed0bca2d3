#include "locale_keys_core/test_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "locale_keys_core/dynamic_keys.h"
#include "locale_keys_core/locale_file.h"
#include "run_fixture.h"
#include "scan/scan_pool.h"
#include "test_util.h"

namespace {

// What one run gave: the printed lines with the verdict, and the status.
struct Outcome {
  std::string text;
  int status = -1;
  bool operator==(const Outcome& o) const { return text == o.text && status == o.status; }
  bool operator!=(const Outcome& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "status " << o.status << ", " << Lines(o.text) << " lines:\n" << o.text;
}

// A run of the whole test in the working directory, with `workers` scan
// workers after `serial_files` files (-1, kSerialFiles: as the tool), and
// the files of `memory` in place of theirs on disk when it is given.
Outcome RunChecks(int workers, int serial_files, MemoryFiles* memory = nullptr) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  check_run* run = check_run_new(stream);
  scan_pool_configure(run, workers, serial_files);
  if (memory) memory->Serve(run);
  Outcome o;
  o.status = run_locale_key_checks(run) ? print_verdict_for(run->failures, stream, stream) : 1;
  check_run_free(run);
  fclose(stream);
  o.text.assign(buffer, size);
  free(buffer);
  return o;
}

// The same run in a child process of its own, as a fresh process sees it.
Outcome RunChecksInChild(int workers, int serial_files) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    Outcome o = RunChecks(workers, serial_files);
    std::string message = std::to_string(o.status) + "\n" + o.text;
    for (size_t at = 0; at < message.size();) {
      ssize_t n = write(pipe_fds[1], message.data() + at, message.size() - at);
      if (n <= 0) _exit(1);
      at += (size_t)n;
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string message;
  char chunk[65536];
  ssize_t n;
  while ((n = read(pipe_fds[0], chunk, sizeof chunk)) > 0) message.append(chunk, (size_t)n);
  close(pipe_fds[0]);
  int wait_status;
  waitpid(pid, &wait_status, 0);
  Outcome o;
  size_t nl = message.find('\n');
  if (nl == std::string::npos) return o;
  o.status = std::stoi(message.substr(0, nl));
  o.text = message.substr(nl + 1);
  return o;
}

class TestRunTest : public ProjectDir {
 protected:
  // A project with findings of every kind of the scan, in enough files for
  // the workers to start, and some too many for a job to keep; and
  // translations of every kind, enough of them for the workers to start:
  // whole ones, ones that lack keys, have keys English lacks or entries
  // without value, one that cannot be opened, one with more findings than
  // a job keeps and one with more keys than a set holds.
  void WriteProject(const std::string& prefix, unsigned seed) {
    std::mt19937 rng(seed);
    std::string en;
    for (int k = 0; k < 200; k++) en += "[" + prefix + std::to_string(k) + "]\nv\n";
    Write("locales/en.txt", en + "[theme_sky]\nSky\n");
    for (int f = 0; f < 150; f++) {
      std::string src;
      int calls = (int)(rng() % 30);
      for (int c = 0; c < calls; c++) {
        std::string key = prefix + std::to_string(rng() % 260);
        src += rng() % 2 ? "GetLocaleText(\"" + key + "\");\n"
                         : "FormatLocaleText(b, n, \"" + key + "\");\n";
      }
      Write("src/d" + std::to_string(f % 7) + "/f" + std::to_string(f) + ".c", src);
    }
    std::string many;
    for (int i = 0; i < 500; i++) many += "FormatLocaleText(\"many_" + std::to_string(i) + "\");\n";
    Write("vendor/dovra/src/many.c", many);
    Write("locales/de.txt", en.substr(0, en.size() / 2) + "[no_value]\n");
    for (int t = 0; t < 12; t++) {
      std::string text;
      for (int k = 0; k < 200; k++) {
        unsigned r = rng() % 40;
        if (r == 0) continue;  // missing
        text += "[" + prefix + std::to_string(k) + "]\n" + (r == 1 ? "---\n" : "v\n");
        if (r == 2) text += "[stale_" + std::to_string(k) + "]\nx\n";
      }
      Write("locales/t" + std::to_string(t) + ".txt", text);
    }
    Write("locales/whole.txt", en + "[theme_sky]\nSky\n");
    std::string without_values, too_many;
    for (int k = 0; k < 400; k++) without_values += "[nv_" + std::to_string(k) + "]\n";
    for (int k = 0; k < 2100; k++) too_many += "[extra_" + std::to_string(k) + "]\nx\n";
    Write("locales/nv.txt", en + without_values);
    Write("locales/many.txt", too_many + en);
    Mkdir("locales/dir.txt");
  }
};

// Runs of the whole test in one process, one after another on one tree and
// on two trees, and at once on threads: each gives what a process of its
// own gives, its findings and verdict byte for byte.
TEST_F(TestRunTest, RunsInOneProcessGiveWhatProcessesGive) {
  WriteProject("a_", 1);
  Enter();
  const Outcome alone = RunChecksInChild(-1, kSerialFiles);
  ASSERT_EQ(1, alone.status);
  ASSERT_GT(Lines(alone.text), 1000);
  // With workers from the first file, and none, the same.
  EXPECT_EQ(alone, RunChecksInChild(3, 0));
  EXPECT_EQ(alone, RunChecksInChild(0, 0));

  // One after another, in this process.
  EXPECT_EQ(alone, RunChecks(-1, kSerialFiles));
  EXPECT_EQ(alone, RunChecks(3, 0));
  EXPECT_EQ(alone, RunChecks(-1, kSerialFiles));

  // At once, on threads of their own, each with its scan workers.
  std::vector<Outcome> at_once(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < at_once.size(); i++)
    threads.emplace_back(
        [&at_once, i] { at_once[i] = RunChecks(i % 2 ? 3 : 0, i % 2 ? 0 : 1000); });
  for (std::thread& t : threads) t.join();
  for (const Outcome& o : at_once) EXPECT_EQ(alone, o);

  // Another tree after this one: what its own process gives.
  TearDown();
  SetUp();
  WriteProject("b_", 2);
  Enter();
  const Outcome other = RunChecksInChild(-1, kSerialFiles);
  EXPECT_NE(alone, other);
  EXPECT_EQ(other, RunChecks(-1, kSerialFiles));
  EXPECT_EQ(other, RunChecks(3, 0));
}

// A run that reads some files from memory (as an editor's unsaved buffers)
// gives what a run gives with those bytes on disk: English, a translation,
// a translation that cannot be opened, and sources, on the scan's workers
// too.
TEST_F(TestRunTest, FilesFromMemoryCountAsThoseBytesOnDisk) {
  WriteProject("a_", 3);
  MemoryFiles memory;
  memory.bytes["locales/en.txt"] = "[a_1]\nv\n[a_2]\nv\n[edited]\nnew\n[theme_sky]\nSky\n";
  memory.bytes["locales/de.txt"] = "[a_1]\neins\n[edited]\n---\n";
  memory.bytes["src/d3/f3.c"] = "GetLocaleText(\"edited\"); GetLocaleText(\"unsaved\");\n";
  memory.bytes["vendor/dovra/src/many.c"] = "";
  memory.unopenable.insert("locales/fr.txt");
  Write("locales/fr.txt", "[a_1]\nun\n");
  Enter();
  std::vector<Outcome> from_memory;
  for (int workers : {0, 3}) from_memory.push_back(RunChecks(workers, 0, &memory));

  for (const auto& [path, bytes] : memory.bytes) Write(path, bytes);
  Mkdir("locales/fr.txt.moved");
  ASSERT_EQ(0, rename(Path("locales/fr.txt").c_str(), Path("locales/fr.txt.moved/x").c_str()));
  Mkdir("locales/fr.txt");
  const Outcome on_disk = RunChecksInChild(-1, kSerialFiles);
  EXPECT_NE(std::string::npos, on_disk.text.find("FAIL open locales/fr.txt\n"));
  EXPECT_NE(std::string::npos,
            on_disk.text.find("FAIL src/d3/f3.c:1 locale call missing English key [unsaved]\n"));
  for (const Outcome& o : from_memory) EXPECT_EQ(on_disk, o);
}

// Collecting alone marks the English keys in use, and those passed to
// FormatLocaleText, as the whole run's scan does, and reports nothing (the
// tree has keys English lacks, which the whole run reports).
TEST_F(TestRunTest, CollectingMarksWhatTheRunMarksAndReportsNothing) {
  WriteProject("a_", 4);
  Write("src/formats.c", "FormatLocaleText(b, n, \"a_1\"); GetLocaleText(\"a_2\"); FormatLocaleText(b, n, \"no_such\");\n");
  Enter();
  check_run* whole = check_run_new(stderr);
  whole->sink.handler = [](const finding*, void* count) { ++*static_cast<int*>(count); };
  int reported = 0;
  whole->sink.context = &reported;
  run_locale_key_checks(whole);
  ASSERT_GT(reported, 0);

  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  check_run* run = check_run_new(stream);
  ASSERT_TRUE(load_locale_keys(run, kEnglishPath, &run->english));
  for (int i = 0; i < 2; i++) {  // again on the same run: the set starts empty
    collect_used_locale_keys(run);
    EXPECT_EQ(0, run->failures);
    add_dynamic_locale_keys(&run->english, &run->used);  // as the whole run does after its scan
    int formats = 0;
    for (int k = 0; k < run->english.count; k++) {
      EXPECT_EQ(whole->used.member[k], run->used.member[k]) << keys_at(&run->english, k);
      formats += (run->used.member[k] & kUsedInFormatCall) != 0;
    }
    EXPECT_GE(formats, 2);
  }
  check_run_free(run);
  check_run_free(whole);
  fclose(stream);
  EXPECT_EQ(0u, size);
  free(buffer);
}

// Collecting only whether some keys are passed as formats stops reading
// sources once each has been seen passed so (here in the first root, so
// the second's key is never seen); where one never is, it reads them all
// and marks what collecting marks. Serial and on workers alike.
TEST_F(TestRunTest, CollectingFormatCallsStopsOnceEachIsSeen) {
  Write("locales/en.txt", "[f]\nF %d\n[g]\nG %d\n[h]\nH %s\n");
  for (int i = 0; i < 300; i++)
    Write("src/f" + std::to_string(i) + ".c", "FormatLocaleText(b, n, \"f\"); GetLocaleText(\"h\");\n");
  Write("vendor/dovra/src/g.c", "FormatLocaleText(b, n, \"g\");\n");
  Enter();
  for (int workers : {0, 3}) {
    SCOPED_TRACE(workers);
    check_run* run = check_run_new(stderr);
    scan_pool_configure(run, workers, workers ? 0 : kSerialFiles);
    ASSERT_TRUE(load_locale_keys(run, kEnglishPath, &run->english));
    const int f = keys_find_hashed(&run->english, "f", 1, keys_hash("f", 1));
    const int g = keys_find_hashed(&run->english, "g", 1, keys_hash("g", 1));
    const int h = keys_find_hashed(&run->english, "h", 1, keys_hash("h", 1));
    collect_used_locale_keys(run);
    key_subset all = run->used;
    EXPECT_EQ(kInSubset | kUsedInFormatCall, all.member[g]);

    const int seen_first[] = {f};
    collect_format_calls(run, seen_first, 1);
    EXPECT_EQ(kInSubset | kUsedInFormatCall, run->used.member[f]);
    EXPECT_EQ(0, run->used.member[g]);  // its root was never read

    const int never_seen[] = {f, h, f};
    collect_format_calls(run, never_seen, 3);
    for (int k = 0; k < run->english.count; k++) EXPECT_EQ(all.member[k], run->used.member[k]) << k;
    EXPECT_EQ(kInSubset, run->used.member[h]);

    // Watching stops with the call: collecting reads everything again.
    collect_used_locale_keys(run);
    EXPECT_EQ(kInSubset | kUsedInFormatCall, run->used.member[g]);
    EXPECT_EQ(0, run->failures);
    check_run_free(run);
  }
}

}  // namespace
