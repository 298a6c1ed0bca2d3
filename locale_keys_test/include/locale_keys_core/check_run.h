// One run of the checks, as a value its caller owns: the two sets the
// checks fill, where the findings go and how many there were, and the
// workers and buffers of the source scan.
//
// Every load, scan and check takes its run as the first argument and keeps
// nothing of its own between calls, so runs in one process never meet: one
// after another, or at once on threads of their own. The test's main keeps
// its one run in static storage (it allocates nothing); a program that runs
// the checks again and again makes a run with check_run_new for each.
#ifndef LOCALE_KEYS_CORE_CHECK_RUN_H_
#define LOCALE_KEYS_CORE_CHECK_RUN_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "locale_keys_core/key_set.h"

// One finding (locale_keys_core/findings.h).
struct finding;

// Receives every finding of a run; `context` is the sink's.
typedef void (*finding_handler)(const finding* f, void* context);

// Where a run's findings go: to `handler` with `context` when there is one;
// else the test's own printer writes each finding's text line to `stream`
// (standard error, for the test).
struct finding_sink {
  finding_handler handler;
  void* context;
  FILE* stream;
};


// The workers, job ring and read buffers of a run's source scans (and its
// translation checks); the core keeps their layout to itself.
struct scan_pool;

// What a run reads a file for.
enum run_file_kind {
  kRunLocaleFile,  // locales/en.txt or a translation, for the loader
  kRunSourceFile,  // a source file the walk found, for the scan
};

// Gives a run the bytes of the file at `path` (as the checks name it, such
// as "locales/de.txt" or "src/a.c") in place of the disk: returns 1 with
// *bytes and *len set (the bytes must stay valid until that file has been
// read: the load of that locale file, the scan of that source file), 0
// when the file is to count as one that cannot be opened, and -1 to have it
// read from the disk as usual. Source files are asked for on
// the scan's worker threads too: for kRunSourceFile it must be safe to call
// from several threads at once.
typedef int (*file_provider)(void* context, run_file_kind kind, const char* path,
                             const char** bytes, size_t* len);

struct check_run {
  key_set english;         // the first of main's two sets: the keys of locales/en.txt
  key_subset used;         // the second: the English keys in use
  key_set translation;     // the translation being checked, one at a time
  int32_t failures;        // findings reported so far; stops at INT32_MAX
  finding_sink sink;       // where the findings go
  file_provider provide;   // where files come from besides the disk; NULL: the disk only
  void* provider_context;  // given to `provide`
  scan_pool* pool;         // the workers and buffers of the scans and translation checks
};

// The functions below make runs and their scan pools (scan/check_run.cpp):
// a run's pool is all that making a run takes.

// Makes `run` a fresh run: empty sets, no findings, the test's own printer
// writing to `stream`, every file read from the disk, and `pool` (storage
// the caller keeps as long as the run) for its scans, with as many workers
// as the tool would start.
void check_run_init(check_run* run, scan_pool* pool, FILE* stream);

// A fresh run in memory of its own, with its pool, as check_run_init makes
// it; NULL when there is no memory. For programs other than the test.
check_run* check_run_new(FILE* stream);

// Frees a run that check_run_new made; no scan of it may be under way.
void check_run_free(check_run* run);

// Sets the number of scan workers (0: none; -1: as the tool chooses, one
// fewer than scan_pool_default_workers, since the walk's thread scans too)
// and how many files of a walk are scanned on the walk's thread before any
// worker starts (the tool: kSerialFiles). The same workers check the
// translations read from the disk, after the first two of the listing (or
// after `serial_files`, when that is fewer).
void scan_pool_configure(check_run* run, int workers, int serial_files);

// The number of threads the tool scans on here, the walk's own among them:
// one per CPU the process may use, at most 8; 0 with a single CPU, where
// the walk's thread scans alone.
int scan_pool_default_workers();

#endif  // LOCALE_KEYS_CORE_CHECK_RUN_H_
