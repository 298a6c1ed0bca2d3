// Nanoseconds per locale call on the scan's per-call path, on one core:
// 64 source files held in memory, as dense as screen and menu code (every
// second line a call, GetLocaleText and FormatLocaleText in turn), against
// an English set of 1,917 keys. The files differ, as a tree's do, so that
// the processor cannot learn the branches of one file by heart.
//
//   Scan             the whole scan of each file: the pass over its bytes,
//                    the extraction, the lookup and the marking, per call
//   ScanNoCalls      the same files with every call text defanged: the
//                    pass over the bytes alone, counted per call of Scan
//   LookupAndMark    the lookups and marks of Scan's keys, without the scan
//
// Each runs with the English set and the used set in the caches (hot), and
// flushed out of every cache level before each file (cold; x86 only; the
// flush is not timed). The argument is the widest loop the scan may use
// (0 bytes, 1 SSE2, 2 AVX2); a loop the processor lacks is skipped.
//
// The files reach the scan through a run's provider, which the scan reads
// in place, as it reads an editor's unsaved buffers.
//
// Run: bash bench/per_call.sh, or build-bench/bench/per_call_bench after
// bench/run.sh has built it.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_lines.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/key_set.h"
#include "scan/call_scan.h"

namespace {

const int kKeys = 1900;
const int kFiles = 64;
const size_t kFileBytes = 12500;

struct Fixture {
  check_run* run;                     // its English set, its used set, the scan's buffers
  std::vector<std::string> keys;      // the keys of the calls, in order
  std::vector<std::string> files;     // the sources
  std::vector<std::string> defanged;  // the same with no call text left
  const std::string* serving;         // what the provider gives for "f.c"
  long calls = 0;
};

// Gives the run the bytes of the file being scanned.
int Provide(void* context, run_file_kind, const char*, const char** bytes, size_t* len) {
  const std::string* file = static_cast<Fixture*>(context)->serving;
  *bytes = file->data();
  *len = file->size();
  return 1;
}

Fixture* MakeFixture() {
  static Fixture* f = nullptr;
  if (f) return f;
  f = new Fixture;
  f->run = check_run_new(stderr);
  f->run->provide = Provide;
  f->run->provider_context = f;
  key_set* english = &f->run->english;
  std::vector<std::string> all;
  for (int i = 0; i < kKeys; i++) {
    char key[64];
    snprintf(key, sizeof key, "screen_%03d_label_%04d", i % 97, i);
    all.push_back(key);
    keys_add(english, key);
  }
  for (int i = 1; i <= 17; i++) keys_add(english, ("dynamic_key_" + std::to_string(i)).c_str());
  unsigned long long rng = 88172645463325252ull;
  auto next = [&rng] {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
  };
  for (int file = 0; file < kFiles; file++) {
    std::string source;
    while (source.size() < kFileBytes) {
      if (next() % 2 == 0) {
        const std::string& key = all[next() % kKeys];
        f->keys.push_back(key);
        if (f->calls++ % 2 == 0)
          source += "  gtk_label_set_text(label, GetLocaleText(\"" + key + "\"));\n";
        else
          source += "  FormatLocaleText(text, sizeof text, \"" + key + "\", count);\n";
      } else {
        source += kCodeLines[next() % kCodeLineCount];
      }
    }
    f->files.push_back(source);
    for (size_t at = 0; (at = source.find("LocaleText(", at)) != std::string::npos;)
      source[at + 10] = '[';
    f->defanged.push_back(source);
  }
  return f;
}

// Pushes the sets out of every cache level.
void FlushSets(const Fixture* f) {
#if defined(__SSE2__)
  auto flush = [](const void* p, size_t n) {
    for (size_t i = 0; i < n; i += 64) _mm_clflush((const char*)p + i);
  };
  flush(f->run->english.index, sizeof f->run->english.index);
  flush(f->run->english.bytes, f->run->english.bytes_used);
  flush(&f->run->used, sizeof f->run->used);
  _mm_mfence();
#else
  (void)f;
#endif
}

// Runs pass(f, file) over every file per iteration, timing only the
// passes; with `cold`, the sets are flushed before each file. Reports
// nanoseconds per call of Scan.
template <class Pass>
void Run(benchmark::State& state, bool cold, Pass&& pass) {
  Fixture* f = MakeFixture();
  const int loop = (int)state.range(0);
  if (scan_use_loops_up_to(f->run, loop) != loop) {
    state.SkipWithError("the processor lacks this loop");
    return;
  }
#if !defined(__SSE2__)
  if (cold) {
    state.SkipWithError("no cache flush on this processor");
    return;
  }
#endif
  double total = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (cold) {
      for (int file = 0; file < kFiles; file++) {
        FlushSets(f);
        auto start = std::chrono::steady_clock::now();
        pass(f, file);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    } else {
      auto start = std::chrono::steady_clock::now();
      for (int file = 0; file < kFiles; file++) pass(f, file);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["calls"] = (double)f->calls;
  state.counters["ns/call"] = total * 1e9 / ((double)f->calls * (double)state.iterations());
  scan_use_loops_up_to(f->run, kScanLoopAvx2);
}

// Scans `file` as the source "f.c", reporting and collecting, as the tool
// scans every file.
void ScanFile(Fixture* f, const std::string& file) {
  f->serving = &file;
  scan_locale_calls_in_file(f->run, "f.c", kScanReport | kScanCollect);
}

void Scan(benchmark::State& state, bool cold) {
  Run(state, cold, [](Fixture* f, int file) { ScanFile(f, f->files[file]); });
}

void ScanNoCalls(benchmark::State& state, bool cold) {
  Run(state, cold, [](Fixture* f, int file) { ScanFile(f, f->defanged[file]); });
}

void LookupAndMark(benchmark::State& state, bool cold) {
  Run(state, cold, [](Fixture* f, int file) {
    // The keys of this file's calls: a 64th of them.
    const size_t per_file = f->keys.size() / kFiles;
    for (size_t k = per_file * (size_t)file; k < per_file * (size_t)(file + 1); k++) {
      const std::string& key = f->keys[k];
      int slot = keys_find_hashed(&f->run->english, key.data(), key.size(),
                                  keys_hash(key.data(), key.size()));
      if (slot >= 0) f->run->used.member[slot] |= kInSubset;
    }
    benchmark::DoNotOptimize(f->run->used.member[0]);
  });
}

void Loops(benchmark::internal::Benchmark* b) {
  b->ArgName("loop")->Arg(kScanLoopBytes)->Arg(kScanLoopSse2)->Arg(kScanLoopAvx2)->UseManualTime();
}

BENCHMARK_CAPTURE(Scan, hot, false)->Apply(Loops);
BENCHMARK_CAPTURE(Scan, cold, true)->Apply(Loops);
BENCHMARK_CAPTURE(ScanNoCalls, hot, false)->Apply(Loops);
BENCHMARK_CAPTURE(LookupAndMark, hot, false)->ArgName("loop")->Arg(kScanLoopBytes)->UseManualTime();
BENCHMARK_CAPTURE(LookupAndMark, cold, true)->ArgName("loop")->Arg(kScanLoopBytes)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
