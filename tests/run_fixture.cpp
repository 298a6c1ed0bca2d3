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
  fflush(stream_);
  std::string text(buffer_ + taken_, size_ - taken_);
  taken_ = size_;
  return text;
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
