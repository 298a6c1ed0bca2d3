/*
 * Exercises the worker through its public calls, with the test's thread in the role of the main
 * thread. Most tests post jobs, poll the descriptor and run the completions there; the last one
 * stops the worker directly. Atomic flags tell the test when a job has really started, so that
 * cancelling or stopping meets a running job and not a queued one.
 */
#include "lsp/worker.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace locale_keys::lsp {
namespace {

// Waits until the worker's descriptor polls readable, then runs its
// completions; false after five seconds.
bool RunWhenReady(Worker& worker, std::vector<std::string>* errors = nullptr) {
  struct pollfd fd = {worker.wake_fd(), POLLIN, 0};
  // poll() gives 1 when the descriptor is readable and 0 on timeout, so a lost wake-up fails the
  // test instead of hanging it.
  if (poll(&fd, 1, 5000) != 1) return false;
  std::vector<std::string> thrown = worker.run_completions();
  if (errors) *errors = thrown;
  return true;
}

TEST(WorkerTest, JobsRunInOrderOffTheMainThreadAndCompleteOnIt) {
  Worker worker;
  const std::thread::id main = std::this_thread::get_id();
  // Changed only by completions, which run on this thread, so it needs no lock. The loop below
  // counts its entries and not the wake-ups, because one wake-up may run several completions.
  std::vector<int> completed;
  std::atomic<bool> off_main{true};
  for (int i = 0; i < 20; i++) {
    worker.post([&, i](const std::atomic<bool>&) -> Worker::Completion {
      if (std::this_thread::get_id() == main) off_main = false;
      return [&, i] {
        EXPECT_EQ(main, std::this_thread::get_id());
        completed.push_back(i);
      };
    });
  }
  while (completed.size() < 20) ASSERT_TRUE(RunWhenReady(worker));
  EXPECT_TRUE(off_main);
  for (int i = 0; i < 20; i++) EXPECT_EQ(i, completed[i]);
}

TEST(WorkerTest, CancellationStopsTheRunningJobAndDropsTheQueue) {
  Worker worker;
  std::atomic<bool> started{false};
  std::vector<std::string> results;
  worker.post([&](const std::atomic<bool>& cancelled) -> Worker::Completion {
    started = true;
    while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return [&] { results.push_back("stopped early"); };
  });
  // Cannot start before the cancellation, since the first job holds the only worker thread until
  // then.
  worker.post([&](const std::atomic<bool>&) -> Worker::Completion {
    return [&] { results.push_back("queued"); };
  });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  worker.cancel_all();
  ASSERT_TRUE(RunWhenReady(worker));
  // A job posted after the cancellation runs as usual.
  worker.post([&](const std::atomic<bool>& cancelled) -> Worker::Completion {
    // Copied by value into the completion, which runs after the job has returned and its locals
    // are gone.
    bool was = cancelled;
    return [&, was] { results.push_back(was ? "cancelled" : "fresh"); };
  });
  while (results.size() < 2) ASSERT_TRUE(RunWhenReady(worker));
  EXPECT_EQ((std::vector<std::string>{"stopped early", "fresh"}), results);
}

TEST(WorkerTest, WhatAJobThrowsComesBackToTheMainThread) {
  Worker worker;
  worker.post([](const std::atomic<bool>&) -> Worker::Completion { throw std::runtime_error("no file"); });
  std::vector<std::string> errors;
  // The exception crosses threads inside a completion that throws it again, and run_completions()
  // turns it into its what() text.
  ASSERT_TRUE(RunWhenReady(worker, &errors));
  EXPECT_EQ(std::vector<std::string>{"no file"}, errors);
}

TEST(WorkerTest, StopWaitsForTheRunningJobAndEndsTheThread) {
  std::atomic<bool> finished{false};
  std::atomic<bool> started{false};
  {
    Worker worker;
    worker.post([&](const std::atomic<bool>& cancelled) -> Worker::Completion {
      started = true;
      while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished = true;
      return nullptr;
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Called only once the job has started; otherwise stop() could drop it from the queue and
    // finished would stay false.
    worker.stop();
    EXPECT_TRUE(finished);
    // The destructor then calls stop() a second time, which must return without joining again.
    worker.post([](const std::atomic<bool>&) -> Worker::Completion { return nullptr; });  // ignored
  }
}

}  // namespace
}  // namespace locale_keys::lsp
