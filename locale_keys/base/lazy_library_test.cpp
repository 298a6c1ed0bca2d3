/*
 * Checks how a library opened on demand behaves: functions are fetched by their place in the list
 * of names, a failed load reports the library or symbol at fault, and a fetch that cannot be
 * served exits the process with code 1.
 */
#include "base/lazy_library.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace locale_keys {
namespace {

TEST(LazyLibraryTest, FindsEveryNameOnFirstUse) {
  // No load() comes before at(0), so the fetch itself has to open the library. Index 0 is strlen,
  // which gives 5 for "hello".
  LazyLibrary library("libc.so.6", {"strlen", "strcmp"});
  using Strlen = size_t (*)(const char*);
  EXPECT_EQ(5u, reinterpret_cast<Strlen>(library.at(0))("hello"));
  std::string error;
  EXPECT_TRUE(library.load(&error));  // once loaded, loading again is nothing
  EXPECT_EQ("", error);
}

TEST(LazyLibraryTest, WhatIsMissingIsSaid) {
  std::string error;
  LazyLibrary missing("liblocale-keys-none.so.7", {"f"});
  EXPECT_FALSE(missing.load(&error));
  EXPECT_EQ("liblocale-keys-none.so.7: cannot open shared object file: No such file or directory",
            error);
  EXPECT_FALSE(missing.load(&error));  // and again, the same
  EXPECT_EQ("liblocale-keys-none.so.7: cannot open shared object file: No such file or directory",
            error);
  // libc opens and strlen is there, so the second name alone makes load() fail.
  LazyLibrary lacking("libc.so.6", {"strlen", "locale_keys_no_such_function"});
  EXPECT_FALSE(lacking.load(&error));
  EXPECT_EQ("libc.so.6: no symbol locale_keys_no_such_function", error);
}

TEST(LazyLibraryDeathTest, ACallIntoALibraryThatCannotBeOpenedEndsTheProcess) {
  LazyLibrary missing("liblocale-keys-none.so.7", {"f"});
  EXPECT_EXIT(missing.at(0), testing::ExitedWithCode(1),
              "^locale_keys: cannot load liblocale-keys-none.so.7: cannot open shared object file: "
              "No such file or directory\n$");
}

}  // namespace
}  // namespace locale_keys
