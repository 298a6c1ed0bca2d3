#include "locale_keys_core/key_set.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "run_fixture.h"
#include "test_util.h"

namespace {

// The sets under test are the fresh run's: its English set, and its
// translation set as a second one.
class KeySetTest : public RunTest {
 protected:
  void Fill(int n) {
    for (int i = 0; i < n; i++) keys_add(&Set(), ("k" + std::to_string(i)).c_str());
  }
  key_set& Set() { return run_->english; }
};

TEST_F(KeySetTest, AddsInOrderOnceEach) {
  StderrCapture err;
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), "b", 7));
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), "a"));
  EXPECT_EQ(kKeyPresent, keys_add(&Set(), "b", 9));  // keeps its first line
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), "B"));       // letter case makes another key
  EXPECT_EQ("", err.Finish());
  ASSERT_EQ(3, Set().count);
  EXPECT_STREQ("b", keys_at(&Set(), 0));
  EXPECT_STREQ("a", keys_at(&Set(), 1));
  EXPECT_STREQ("B", keys_at(&Set(), 2));
  EXPECT_EQ(7, Set().lines[0]);
  EXPECT_EQ(0, Set().lines[1]);
  EXPECT_EQ(1, keys_contains(&Set(), "a"));
  EXPECT_EQ(1, keys_contains(&Set(), "B"));
  EXPECT_EQ(0, keys_contains(&Set(), "A"));
  EXPECT_EQ(0, keys_contains(&Set(), "a "));
  EXPECT_EQ(0, run_->failures);
}

TEST_F(KeySetTest, IgnoresEmptyAndAbsent) {
  StderrCapture err;
  EXPECT_EQ(kKeyIgnored, keys_add(&Set(), ""));
  EXPECT_EQ(kKeyIgnored, keys_add(&Set(), nullptr));
  EXPECT_EQ(kKeyIgnored, keys_add(nullptr, "a"));
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(0, Set().count);
  EXPECT_EQ(0, keys_contains(&Set(), ""));
  EXPECT_EQ(0, keys_contains(&Set(), "a"));
  EXPECT_EQ(0, keys_contains(nullptr, "a"));
  EXPECT_EQ(0, keys_contains(&Set(), nullptr));
}

TEST_F(KeySetTest, CutsKeysTo127Bytes) {
  std::string k127(127, 'x');
  // Each add is checked on its own: a later add must not hide a key that
  // the first one dropped instead of cutting.
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), (k127 + "abc").c_str()));
  ASSERT_EQ(1, Set().count);
  EXPECT_EQ(k127, keys_at(&Set(), 0));
  EXPECT_EQ(1, keys_contains(&Set(), k127.c_str()));
  EXPECT_EQ(kKeyPresent, keys_add(&Set(), k127.c_str()));  // the same key once cut
  EXPECT_EQ(kKeyPresent, keys_add(&Set(), (k127 + "z").c_str()));
  EXPECT_EQ(1, Set().count);
}

TEST_F(KeySetTest, KeysWithOneHashStayApart) {
  // These two share their whole hash, so only the byte compare tells them
  // apart.
  ASSERT_EQ(keys_hash("k107698", 7), keys_hash("k159993", 7));
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), "k107698"));
  EXPECT_EQ(0, keys_contains(&Set(), "k159993"));
  EXPECT_EQ(kKeyAdded, keys_add(&Set(), "k159993"));
  ASSERT_EQ(2, Set().count);
  EXPECT_STREQ("k159993", keys_at(&Set(), 1));
  EXPECT_EQ(1, keys_contains(&Set(), "k107698"));
  EXPECT_EQ(1, keys_contains(&Set(), "k159993"));
  EXPECT_EQ(1, keys_find_hashed(&Set(), "k159993", 7, keys_hash("k159993", 7)));
}

TEST_F(KeySetTest, FindsFromAHintAsWithoutOne) {
  Fill(4);  // k0 to k3
  keys_add(&Set(), "k10");
  struct Case {
    const char* key;
    int hint;
    int slot;
  } cases[] = {
      {"k2", 2, 2},   // at the hint
      {"k2", 3, 2},   // elsewhere: found through the index
      {"k2", -1, 2},  // no hint
      {"k2", 5, 2},   // a hint past the last slot
      {"k1", 4, 1},   // the hinted key ("k10") starts with it
      {"k10", 1, 4},  // it starts with the hinted key ("k1")
      {"k9", 3, -1},  // absent
      {"", 0, -1},    // empty
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.slot, keys_find_from_hint(&Set(), c.key, strlen(c.key), c.hint))
        << c.key << " from " << c.hint;
  // Only the given bytes count, at the hint too.
  EXPECT_EQ(1, keys_find_from_hint(&Set(), "k10", 2, 4));
}

TEST_F(KeySetTest, FullSetDropsEachNewKeyQuietly) {
  Fill(kMaxKeys);
  ASSERT_EQ(kMaxKeys, Set().count);
  StderrCapture err;
  EXPECT_EQ(kKeyPresent, keys_add(&Set(), "k0"));  // present, also when full
  EXPECT_EQ(kKeyPresent, keys_add(&Set(), "k2047"));  // the last one stored
  EXPECT_EQ(kKeyIgnored, keys_add(&Set(), ""));
  EXPECT_EQ(kKeyDropped, keys_add(&Set(), "new1"));
  EXPECT_EQ(kKeyDropped, keys_add(&Set(), "new2"));
  EXPECT_EQ(kKeyDropped, keys_add(&Set(), "new1"));  // dropped keys are not remembered
  // The caller reports a dropped key, naming its file; the set prints nothing.
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(0, run_->failures);
  EXPECT_EQ(kMaxKeys, Set().count);
  EXPECT_EQ(0, keys_contains(&Set(), "new1"));
  EXPECT_STREQ("k2047", keys_at(&Set(), kMaxKeys - 1));
}

TEST_F(KeySetTest, ContainsSlotOfAnotherSet) {
  key_set& other = run_->translation;
  keys_clear(&other);
  const std::string longest(127, 'x');
  for (const char* k : {"a", "bb", longest.c_str()}) keys_add(&other, k);
  keys_add(&Set(), "bb");
  keys_add(&Set(), longest.c_str());
  EXPECT_EQ(0, keys_contains_slot(&Set(), &other, 0));
  EXPECT_EQ(1, keys_contains_slot(&Set(), &other, 1));
  EXPECT_EQ(1, keys_contains_slot(&Set(), &other, 2));
  EXPECT_EQ(0, keys_contains_slot(&Set(), &other, 3));
  EXPECT_EQ(0, keys_contains_slot(&Set(), &other, -1));
}

TEST_F(KeySetTest, ClearEmpties) {
  Fill(10);
  keys_clear(&Set());
  EXPECT_EQ(0, Set().count);
  EXPECT_EQ(0, keys_contains(&Set(), "k3"));
  keys_add(&Set(), "k3");
  EXPECT_EQ(1, Set().count);
}

}  // namespace
