#include "locale_data/key_set.h"

#include <gtest/gtest.h>

#include <string>

#include "findings.h"
#include "test_util.h"

namespace {

class KeySetTest : public testing::Test {
 protected:
  void SetUp() override {
    failures = 0;
    keys_clear(&set_);
  }
  void Fill(int n) {
    for (int i = 0; i < n; i++) keys_add(&set_, ("k" + std::to_string(i)).c_str());
  }
  static key_set set_;
};
key_set KeySetTest::set_;

TEST_F(KeySetTest, AddsInOrderOnceEach) {
  StderrCapture err;
  EXPECT_EQ(kKeyAdded, keys_add(&set_, "b", 7));
  EXPECT_EQ(kKeyAdded, keys_add(&set_, "a"));
  EXPECT_EQ(kKeyPresent, keys_add(&set_, "b", 9));  // keeps its first line
  EXPECT_EQ(kKeyAdded, keys_add(&set_, "B"));       // letter case makes another key
  EXPECT_EQ("", err.Finish());
  ASSERT_EQ(3, set_.count);
  EXPECT_STREQ("b", keys_at(&set_, 0));
  EXPECT_STREQ("a", keys_at(&set_, 1));
  EXPECT_STREQ("B", keys_at(&set_, 2));
  EXPECT_EQ(7, set_.lines[0]);
  EXPECT_EQ(0, set_.lines[1]);
  EXPECT_EQ(1, keys_contains(&set_, "a"));
  EXPECT_EQ(1, keys_contains(&set_, "B"));
  EXPECT_EQ(0, keys_contains(&set_, "A"));
  EXPECT_EQ(0, keys_contains(&set_, "a "));
  EXPECT_EQ(0, failures);
}

TEST_F(KeySetTest, IgnoresEmptyAndAbsent) {
  StderrCapture err;
  EXPECT_EQ(kKeyIgnored, keys_add(&set_, ""));
  EXPECT_EQ(kKeyIgnored, keys_add(&set_, nullptr));
  EXPECT_EQ(kKeyIgnored, keys_add(nullptr, "a"));
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(0, set_.count);
  EXPECT_EQ(0, keys_contains(&set_, ""));
  EXPECT_EQ(0, keys_contains(&set_, "a"));
  EXPECT_EQ(0, keys_contains(nullptr, "a"));
  EXPECT_EQ(0, keys_contains(&set_, nullptr));
}

TEST_F(KeySetTest, CutsKeysTo127Bytes) {
  std::string k127(127, 'x');
  // Each add is checked on its own: a later add must not hide a key that
  // the first one dropped instead of cutting.
  EXPECT_EQ(kKeyAdded, keys_add(&set_, (k127 + "abc").c_str()));
  ASSERT_EQ(1, set_.count);
  EXPECT_EQ(k127, keys_at(&set_, 0));
  EXPECT_EQ(1, keys_contains(&set_, k127.c_str()));
  EXPECT_EQ(kKeyPresent, keys_add(&set_, k127.c_str()));  // the same key once cut
  EXPECT_EQ(kKeyPresent, keys_add(&set_, (k127 + "z").c_str()));
  EXPECT_EQ(1, set_.count);
}

TEST_F(KeySetTest, KeysWithOneHashStayApart) {
  // These two share their whole hash, so only the byte compare tells them
  // apart.
  ASSERT_EQ(keys_hash("k72088", 6), keys_hash("k81397", 6));
  EXPECT_EQ(kKeyAdded, keys_add(&set_, "k72088"));
  EXPECT_EQ(0, keys_contains(&set_, "k81397"));
  EXPECT_EQ(kKeyAdded, keys_add(&set_, "k81397"));
  ASSERT_EQ(2, set_.count);
  EXPECT_STREQ("k81397", keys_at(&set_, 1));
  EXPECT_EQ(1, keys_contains(&set_, "k72088"));
  EXPECT_EQ(1, keys_contains(&set_, "k81397"));
  EXPECT_EQ(1, keys_find_hashed(&set_, "k81397", 6, keys_hash("k81397", 6)));
}

TEST_F(KeySetTest, FullSetDropsEachNewKeyQuietly) {
  Fill(kMaxKeys);
  ASSERT_EQ(kMaxKeys, set_.count);
  StderrCapture err;
  EXPECT_EQ(kKeyPresent, keys_add(&set_, "k0"));  // present, also when full
  EXPECT_EQ(kKeyPresent, keys_add(&set_, "k2047"));  // the last one stored
  EXPECT_EQ(kKeyIgnored, keys_add(&set_, ""));
  EXPECT_EQ(kKeyDropped, keys_add(&set_, "new1"));
  EXPECT_EQ(kKeyDropped, keys_add(&set_, "new2"));
  EXPECT_EQ(kKeyDropped, keys_add(&set_, "new1"));  // dropped keys are not remembered
  // The caller reports a dropped key, naming its file; the set prints nothing.
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(0, failures);
  EXPECT_EQ(kMaxKeys, set_.count);
  EXPECT_EQ(0, keys_contains(&set_, "new1"));
  EXPECT_STREQ("k2047", keys_at(&set_, kMaxKeys - 1));
}

TEST_F(KeySetTest, ContainsSlotOfAnotherSet) {
  static key_set other;
  keys_clear(&other);
  const std::string longest(127, 'x');
  for (const char* k : {"a", "bb", longest.c_str()}) keys_add(&other, k);
  keys_add(&set_, "bb");
  keys_add(&set_, longest.c_str());
  EXPECT_EQ(0, keys_contains_slot(&set_, &other, 0));
  EXPECT_EQ(1, keys_contains_slot(&set_, &other, 1));
  EXPECT_EQ(1, keys_contains_slot(&set_, &other, 2));
  EXPECT_EQ(0, keys_contains_slot(&set_, &other, 3));
  EXPECT_EQ(0, keys_contains_slot(&set_, &other, -1));
}

TEST_F(KeySetTest, ClearEmpties) {
  Fill(10);
  keys_clear(&set_);
  EXPECT_EQ(0, set_.count);
  EXPECT_EQ(0, keys_contains(&set_, "k3"));
  keys_add(&set_, "k3");
  EXPECT_EQ(1, set_.count);
}

}  // namespace
