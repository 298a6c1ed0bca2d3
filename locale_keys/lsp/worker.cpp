/*
 * Runs posted jobs on one thread and hands their completions back to the main thread. A job moves
 * from the queue to the loop, its completion goes to the done list, and an eventfd wakes the
 * poller, which then calls run_completions(). One mutex guards both lists and the stop flag, but
 * neither jobs nor completions run under it.
 */
#include "lsp/worker.h"

#include <stdint.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <exception>
#include <system_error>

namespace locale_keys::lsp {

Worker::Worker() {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  thread_ = std::thread([this] { loop(); });
}

Worker::~Worker() {
  stop();
  close(wake_fd_);
}

void Worker::post(Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  wake_worker_.notify_one();
}

void Worker::cancel_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.clear();
  cancelled_ = true;
}

std::vector<std::string> Worker::run_completions() {
  uint64_t count;
  // The counter is reset before the list is taken. In the other order, a completion added in
  // between would lose its signal and wait unnoticed.
  if (read(wake_fd_, &count, sizeof count) < 0) {
    // Nothing was signalled; there may still be nothing to run.
  }
  std::vector<Completion> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(done_);
  }
  std::vector<std::string> errors;
  for (Completion& completion : ready) {
    try {
      if (completion) completion();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    } catch (...) {
      errors.push_back("a job failed");
    }
  }
  return errors;
}

void Worker::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
    jobs_.clear();
    cancelled_ = true;
    wake_worker_.notify_one();
  }
  // Joined without the mutex, which the loop needs to store its last completion and see stopping_.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  done_.clear();
}

void Worker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_worker_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Cleared under the lock as the job starts, so an earlier cancellation does not reach a job
    // posted after it.
    cancelled_ = false;
    lock.unlock();
    Completion completion;
    try {
      completion = job(cancelled_);
    } catch (...) {
      // Thrown again on the main thread, which logs it.
      completion = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    lock.lock();
    done_.push_back(std::move(completion));
    uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) {
      // The counter is far from full; a failed write loses no completion.
    }
  }
}

}  // namespace locale_keys::lsp
