#include "scan/scan_pool.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "checks/translation_check.h"
#include "locale_data/locale_loader.h"
#include "locale_keys_core/source_walk.h"
#include "locale_keys_core/translations.h"

namespace {

// When the ring is full, the walk's thread waits until this many more of
// the oldest jobs are done, not just the oldest: one wait for many files.
const long long kRefill = kScanSlots / 4;

// How long a thread checks for what it waits for before it sleeps: waking
// a sleeping thread costs system calls on both sides (and, in a virtual
// machine, a trip through the hypervisor), while the next file or the next
// finished job is usually a few microseconds away.
const long long kSpinNanoseconds = 50000;

// One round of waiting without sleeping.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

long long now_nanoseconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Checks ready() for up to kSpinNanoseconds without sleeping; returns its
// last answer.
template <class Ready>
int spin_until(Ready&& ready) {
  long long deadline = 0;
  for (int round = 0;; round++) {
    if (ready()) return 1;
    if ((round & 63) == 63) {
      long long now = now_nanoseconds();
      if (deadline == 0)
        deadline = now + kSpinNanoseconds;
      else if (now >= deadline)
        return ready();
    }
    spin_pause();
  }
}

// Worker `self` waits until job `number` is queued or the walk is over;
// returns 1 for a job to scan.
int wait_for_job(scan_pool* pool, scan_worker* self, long long number) {
  if (spin_until([pool, number] {
        return pool->queued.load() > number || pool->stopping.load();
      }) &&
      pool->queued.load() > number)
    return 1;
  pthread_mutex_lock(&pool->lock);
  pool->idle.fetch_add(1);
  self->sleeps_for.store(number);
  while (pool->queued.load() <= number && !pool->stopping.load())
    pthread_cond_wait(&self->wake, &pool->lock);
  self->sleeps_for.store(-1);
  pool->idle.fetch_sub(1);
  pthread_mutex_unlock(&pool->lock);
  return pool->queued.load() > number;
}

// Keeps a translation check's finding in the job's buffer given as
// `context`, its rule where a scan's record has its column. A finding
// without key (a file that cannot be opened) keeps an empty one.
void note_into_job(void* context, finding_rule rule, const char*, long long line,
                   const char* key) {
  finding_buffer* out = static_cast<finding_buffer*>(context);
  if (!key) key = "";
  if (!out->overflowed && !append_finding_record(out->data, out->capacity, &out->size, line,
                                                 (size_t)rule, key, strlen(key)))
    out->overflowed = 1;
}

// Notes the watched keys that `used` has seen passed to FormatLocaleText.
void note_watched(scan_pool* pool, const key_subset* used) {
  for (int w = 0; w < kMaxKeys / 64; w++) {
    uint64_t pending = pool->watched[w] & ~pool->watched_seen[w].load(std::memory_order_relaxed);
    for (; pending; pending &= pending - 1) {
      const int bit = __builtin_ctzll(pending);
      if (!(used->member[w * 64 + bit] & kUsedInFormatCall)) continue;
      const uint64_t mask = (uint64_t)1 << bit;
      if (!(pool->watched_seen[w].fetch_or(mask) & mask)) pool->watched_left.fetch_sub(1);
    }
  }
}

// Does job `number` with the buffers of `s`, collecting into `used`, or
// noting what a translation has in `present`; marks it done.
void do_job(scan_pool* pool, long long number, file_scanner* s, key_subset* used,
            key_subset* present) {
  check_run* run = pool->run;
  scan_job* j = &pool->jobs[number % kScanSlots];
  if (j->kind == kJobTranslation) {
    if (!check_locale_file_without_set(run, j->path, &run->english, present, note_into_job,
                                       &j->out))
      j->out.overflowed = 1;  // checked again, with a set, when its turn comes
  } else {
    // The walk saw a regular file, but a while ago: the type is looked at
    // again before the open, so a FIFO put there since is never opened.
    scan_locale_calls_with(run, s, &j->out, &run->english, used, AT_FDCWD, j->path, 0, j->path,
                           pool->mode);
  }
  j->done.store(1);
}

void* worker_main(void* arg) {
  scan_worker* self = static_cast<scan_worker*>(arg);
  scan_pool* pool = self->pool;
  const int i = self->index;
  key_subset* used = (pool->mode & kScanCollect) ? &pool->used_by[i] : nullptr;
  for (;;) {
    const long long number = pool->ticket.fetch_add(1);
    if (!wait_for_job(pool, self, number)) break;  // the walk is over, and this number was never queued
    do_job(pool, number, &pool->scanners[i], used, &pool->present_by[i]);
    if (pool->watching && used) note_watched(pool, used);
    if (pool->awaited.load() == number) {
      pthread_mutex_lock(&pool->lock);
      pthread_cond_signal(&pool->job_done);
      pthread_mutex_unlock(&pool->lock);
    }
  }
  return nullptr;
}

// Scans, on the walk's thread, a queued job that no worker has taken yet,
// if there are more of them than workers (so that none runs dry while the
// walk's thread scans); returns 1 if it did.
int help_with_a_job(scan_pool* pool) {
  long long number = pool->ticket.load();
  while (number + pool->workers < pool->queued.load()) {
    if (!pool->ticket.compare_exchange_weak(number, number + 1)) continue;
    do_job(pool, number, &pool->serial, &pool->run->used, &pool->present_by[kMaxScanWorkers]);
    if (pool->watching && (pool->mode & kScanCollect)) note_watched(pool, &pool->run->used);
    return 1;
  }
  return 0;
}

// Waits until job `number` is done, scanning jobs no worker has taken yet
// meanwhile.
void wait_until_done(scan_pool* pool, long long number) {
  scan_job* j = &pool->jobs[number % kScanSlots];
  while (!j->done.load() && help_with_a_job(pool)) {
  }
  if (spin_until([j] { return j->done.load() != 0; })) return;
  pool->awaited.store(number);
  pthread_mutex_lock(&pool->lock);
  while (!j->done.load()) pthread_cond_wait(&pool->job_done, &pool->lock);
  pthread_mutex_unlock(&pool->lock);
  pool->awaited.store(-1);
}

// Reports the findings a translation job kept.
void report_translation_findings(check_run* run, const finding_buffer* b, const char* path) {
  for_each_finding_record(
      b->data, b->size, [run, path](long long line, long long rule, const char* key, size_t len) {
        char text[kMaxKeyBytes + 1];
        memcpy(text, key, len);
        text[len] = '\0';
        report_noted_finding(run, (finding_rule)rule, path, line,
                             rule == kRuleOpenFailed ? nullptr : text);
      });
}

// Reports the oldest job's findings, on the walk's thread.
void report_job(scan_pool* pool, const scan_job* j) {
  check_run* run = pool->run;
  if (j->kind == kJobTranslation) {
    if (j->out.overflowed)
      check_locale_file(run, j->path);
    else
      report_translation_findings(run, &j->out, j->path);
  } else if (j->out.overflowed) {
    scan_locale_calls_at(run, AT_FDCWD, j->path, 1, j->path, pool->mode & kScanReport);
  } else {
    report_buffered_findings(run, &j->out, j->path);
  }
}

// Reports the jobs that are done, oldest first. With `all`, waits for
// every job; else only while the ring has no free slot, and then for
// kRefill more jobs than the oldest.
void report_done_jobs(scan_pool* pool, int all) {
  const long long queued = pool->queued.load();
  long long until = -1;  // reports at least up to this job
  if (all)
    until = queued - 1;
  else if (queued - pool->reported == kScanSlots)
    until = pool->reported + kRefill < queued ? pool->reported + kRefill : queued - 1;
  while (pool->reported < queued) {
    scan_job* j = &pool->jobs[pool->reported % kScanSlots];
    if (!j->done.load()) {
      if (pool->reported > until) return;
      wait_until_done(pool, pool->reported);
    }
    if (j->out.size > 0 || j->out.overflowed) report_job(pool, j);
    pool->reported++;
  }
}

// Whether the process may open enough descriptors for `workers` workers
// beside the walk: one listing open per level of depth (a joined path fits
// 511 bytes, so at most 256 levels), the file the walk's thread reads, one
// file a worker, and a margin, above the lowest descriptor free now. With
// fewer, a worker's open could fail for want of a descriptor the walk
// holds, and a readable file would count as one that cannot be opened; on
// one thread the files are opened one at a time, as the run is defined.
int descriptors_for_workers(int workers) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1;
  const int lowest = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lowest < 0) return 0;
  close(lowest);
  const rlim_t needed = (rlim_t)lowest + 256 + 1 + (rlim_t)workers + 16;
  return limit.rlim_cur >= needed;
}

void start_workers(scan_pool* pool) {
  int wanted = pool->configured_workers;
  // The walk's thread scans too: the tool starts one worker fewer than the
  // threads it scans on.
  if (wanted < 0) wanted = scan_pool_default_workers() - 1;
  if (wanted < 0) wanted = 0;
  if (wanted > kMaxScanWorkers) wanted = kMaxScanWorkers;
  if (wanted > 0 && !descriptors_for_workers(wanted)) wanted = 0;
  pool->queued.store(0);
  pool->ticket.store(0);
  pool->reported = 0;
  pool->awaited.store(-1);
  pool->idle.store(0);
  pool->stopping.store(0);
  for (int i = 0; i < wanted; i++) {
    scan_worker* w = &pool->worker_args[i];
    subset_clear(&pool->used_by[i]);
    w->pool = pool;
    w->index = i;
    w->sleeps_for.store(-1);
    if (pthread_create(&pool->threads[i], nullptr, worker_main, w) != 0) break;
    pool->workers++;
  }
}

// Wakes the worker that sleeps for job `number`, if one does.
void wake_worker_for(scan_pool* pool, long long number) {
  if (pool->idle.load() == 0) return;
  for (int i = 0; i < pool->workers; i++) {
    scan_worker* w = &pool->worker_args[i];
    if (w->sleeps_for.load() != number) continue;
    pthread_mutex_lock(&pool->lock);
    pthread_cond_signal(&w->wake);
    pthread_mutex_unlock(&pool->lock);
    return;
  }
}

// Returns 1 when the walk's next file is to be taken at once on its own
// thread: one of its first `serial_first` files, or when no worker could
// start. Starts the workers after those.
int on_walk_thread(scan_pool* pool) {
  if (pool->workers > 0) return 0;
  pool->files++;
  if (pool->files <= pool->serial_first) return 1;
  if (pool->files == pool->serial_first + 1) start_workers(pool);
  return pool->workers == 0;
}

// Queues the walk's next file, of the walk's kind, for the workers, once
// the ring has room.
void queue_job(scan_pool* pool, const char* path) {
  report_done_jobs(pool, 0);  // makes room in the ring
  const long long number = pool->queued.load();
  const int slot = (int)(number % kScanSlots);
  scan_job* j = &pool->jobs[slot];
  size_t len = strnlen(path, sizeof j->path - 1);
  memcpy(j->path, path, len);
  j->path[len] = '\0';
  j->out = finding_buffer{pool->job_findings[slot], kJobFindingBytes, 0, 0};
  j->kind = pool->kind;
  j->done.store(0);
  pool->queued.store(number + 1);
  wake_worker_for(pool, number);
}

// Whether a watching walk is done: each watched key has been seen.
int every_watched_key_seen(void* run) {
  return static_cast<check_run*>(run)->pool->watched_left.load(std::memory_order_relaxed) == 0;
}

// The walk's visitor: every file goes to the run's scan pool.
void scan_into_pool(int dir_fd, const char* name, const char* path, void* run) {
  scan_pool_file(static_cast<check_run*>(run), dir_fd, name, path);
}

}  // namespace

void scan_pool_begin(check_run* run, int mode) {
  scan_pool* pool = run->pool;
  pool->run = run;
  pool->mode = mode;
  pool->kind = kJobScan;
  pool->serial_first = pool->configured_serial_files;
  pool->files = 0;
  pool->workers = 0;
}

void scan_pool_file(check_run* run, int dir_fd, const char* name, const char* path) {
  scan_pool* pool = run->pool;
  if (pool->watching && pool->watched_left.load(std::memory_order_relaxed) == 0) return;
  if (on_walk_thread(pool)) {
    scan_locale_calls_at(run, dir_fd, name, 1, path, pool->mode);
    if (pool->watching && (pool->mode & kScanCollect)) note_watched(pool, &run->used);
  } else {
    queue_job(pool, path);
  }
}

void scan_pool_watch(check_run* run, const int* keys, int count) {
  scan_pool* pool = run->pool;
  int left = 0;
  for (int w = 0; w < kMaxKeys / 64; w++) {
    pool->watched[w] = 0;
    pool->watched_seen[w].store(0);
  }
  for (int i = 0; i < count; i++) {
    const int k = keys[i];
    if (k < 0 || k >= kMaxKeys || (pool->watched[k / 64] >> (k % 64) & 1)) continue;
    pool->watched[k / 64] |= (uint64_t)1 << (k % 64);
    left++;
  }
  pool->watched_left.store(left);
  pool->watching = left > 0;
}

void scan_pool_begin_translations(check_run* run) {
  scan_pool_begin(run, 0);
  scan_pool* pool = run->pool;
  pool->kind = kJobTranslation;
  // A run configured to start its workers sooner starts them sooner here too.
  if (pool->serial_first > kSerialTranslations) pool->serial_first = kSerialTranslations;
}

void scan_pool_translation(check_run* run, const char* path) {
  scan_pool* pool = run->pool;
  if (!on_walk_thread(pool)) {
    queue_job(pool, path);
    return;
  }
  // As a worker checks it, without a set (far less work than filling one
  // and walking English against it), its findings kept until it is known
  // that no set is needed.
  finding_buffer out = {pool->serial_findings, kJobFindingBytes, 0, 0};
  if (!check_locale_file_without_set(run, path, &run->english, &pool->present_by[kMaxScanWorkers],
                                     note_into_job, &out))
    out.overflowed = 1;
  if (out.overflowed)
    check_locale_file(run, path);
  else
    report_translation_findings(run, &out, path);
}

void scan_pool_end(check_run* run) {
  scan_pool* pool = run->pool;
  if (pool->workers == 0) return;
  report_done_jobs(pool, 1);
  pool->stopping.store(1);
  pthread_mutex_lock(&pool->lock);
  for (int i = 0; i < pool->workers; i++) pthread_cond_signal(&pool->worker_args[i].wake);
  pthread_mutex_unlock(&pool->lock);
  for (int i = 0; i < pool->workers; i++) {
    pthread_join(pool->threads[i], nullptr);
    if (pool->mode & kScanCollect)
      for (int k = 0; k < kMaxKeys; k++) run->used.member[k] |= pool->used_by[i].member[k];
  }
  pool->workers = 0;
}

void scan_locale_calls_in_dir(check_run* run, const char* dir, int mode) {
  scan_pool_begin(run, mode);
  if (run->pool->watching)
    walk_source_files_until(dir, scan_into_pool, every_watched_key_seen, run);
  else
    walk_source_files(dir, scan_into_pool, run);
  scan_pool_end(run);
}
