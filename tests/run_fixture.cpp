/*
 * Backs the core tests with memory instead of files: findings are collected in a stream that
 * Take() reads in slices, and Provide answers a run's file requests from a MemoryFiles map.
 */
#include "run_fixture.h"

#include <stdlib.h>

StreamCapture::StreamCapture() : stream_(open_memstream(&buffer_, &size_)) {
  if (!stream_) abort();
}

StreamCapture::~StreamCapture() {
  fclose(stream_);
  free(buffer_);
}

std::string StreamCapture::Take() {
  // The stream brings buffer_ and size_ up to date only on a flush or close, so reading them
  // earlier could miss text.
  fflush(stream_);
  std::string text(buffer_ + taken_, size_ - taken_);
  taken_ = size_;
  return text;
}

namespace {

int Provide(void* context, run_file_kind, const char* path, const char** bytes, size_t* len) {
  const MemoryFiles* files = static_cast<const MemoryFiles*>(context);
  // Checked before the map, so a path in both counts as unopenable; -1 below means not served
  // here.
  if (files->unopenable.count(path)) return 0;
  auto it = files->bytes.find(path);
  if (it == files->bytes.end()) return -1;
  *bytes = it->second.data();
  *len = it->second.size();
  return 1;
}

}  // namespace

void MemoryFiles::Serve(check_run* run) {
  run->provide = Provide;
  run->provider_context = this;
}

void RunTest::SetUp() {
  ProjectDir::SetUp();
  FreshRun();
}

void RunTest::TearDown() {
  check_run_free(run_);
  run_ = nullptr;
  ProjectDir::TearDown();
}

void RunTest::FreshRun() {
  check_run_free(run_);
  run_ = check_run_new(printed_.stream());
  ASSERT_TRUE(run_ != nullptr);
}
