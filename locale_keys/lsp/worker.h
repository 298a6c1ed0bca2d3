// The thread the server runs long work on (the checks), so that the main
// thread goes on reading and answering the client meanwhile. Work goes in as
// jobs, one at a time in the order posted; what a job gives back runs on the
// main thread, which learns of it through wake_fd().
#ifndef LOCALE_KEYS_LSP_WORKER_H_
#define LOCALE_KEYS_LSP_WORKER_H_

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace locale_keys::lsp {

// One worker thread with its queue.
class Worker {
 public:
  // What runs on the main thread after a job, with the job's result.
  using Completion = std::function<void()>;
  // A job: runs on the worker thread and returns its completion (or an
  // empty one). It should end early, returning what it has, once `cancelled`
  // is true.
  using Job = std::function<Completion(const std::atomic<bool>& cancelled)>;

  // Starts the thread.
  Worker();
  // Cancels the work and joins the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues `job` behind the others.
  void post(Job job);

  // Drops the queued jobs and tells the running one to stop; its completion
  // still comes.
  void cancel_all();

  // A descriptor that polls readable while completions wait.
  int wake_fd() const { return wake_fd_; }

  // Runs the completions that are ready, in the order their jobs ran, and
  // returns what they (or their jobs) threw, for the log. For the main
  // thread only.
  std::vector<std::string> run_completions();

  // Cancels all work, waits for the running job and ends the thread;
  // completions not yet run are dropped.
  void stop();

 private:
  void loop();

  int wake_fd_;
  std::mutex mutex_;
  std::condition_variable wake_worker_;
  std::deque<Job> jobs_;
  std::vector<Completion> done_;
  std::atomic<bool> cancelled_{false};
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_WORKER_H_
