/*
 * Tests the reporters of findings at both ends: the record a handler receives and the line written
 * to the run's stream. Each test calls reporters on the fixture's run, then checks the collected
 * records or the printed text, often with the failure count. The last two cover lines too long for
 * the 1024-byte buffer, which are cut to 1023 bytes ending in a newline.
 */
#include "locale_keys_core/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

// A record as the handler saw it, with its strings copied.
struct Seen {
  // Copies are needed because most reporters format the line in a buffer on their own stack, which
  // is gone once the reporter returns.
  std::string rule, path;
  long long line, column;
  std::string key;  // "(none)" when the record names no key
  std::string text;
};

// The key is read by its length, not up to a NUL, since a reporter may be given a key that is the
// start of a longer string.
void Collect(const finding* f, void* context) {
  static_cast<std::vector<Seen>*>(context)->push_back(
      {rule_id(f->rule), f->path, f->line, f->column,
       f->key ? std::string(f->key, f->key_len) : "(none)", std::string(f->text, f->text_len)});
  EXPECT_EQ(kSeverityError, f->severity);
}

class FindingsTest : public RunTest {};

// Setting a handler replaces printing: the records go to Collect, the stream stays empty, and the
// findings are still counted.
TEST_F(FindingsTest, EachReporterFillsItsRecord) {
  std::vector<Seen> seen;
  run_->sink.handler = Collect;
  run_->sink.context = &seen;
  report_open_failed(run_, "locales/de.txt");
  report_no_value(run_, "locales/de.txt", 4, "hello");
  report_too_many_keys(run_, "locales/big.txt", 4100, "k2048");
  // Only the first 10 bytes are the key, so the record and its line must both say menu_start.
  report_missing_english_key(run_, "src/a.c", 12, 20, "menu_startXYZ", 10);
  report_unused_key(run_, "locales/en.txt", 7, "old");
  report_missing_translation(run_, "locales/fr.txt", "menu");
  report_locales_unreadable(run_, "locales");
  EXPECT_EQ(7, run_->failures);
  EXPECT_EQ("", Printed());

  const std::vector<Seen> expected = {
      {"open-failed", "locales/de.txt", 0, 0, "(none)", "FAIL open locales/de.txt\n"},
      {"no-value", "locales/de.txt", 4, 0, "hello", "FAIL locales/de.txt key [hello] has no value\n"},
      {"too-many-keys", "locales/big.txt", 4100, 0, "k2048", "FAIL too many locale keys\n"},
      {"missing-english-key", "src/a.c", 12, 20, "menu_start",
       "FAIL src/a.c:12 locale call missing English key [menu_start]\n"},
      {"unused-key", "locales/en.txt", 7, 0, "old", "FAIL locales/en.txt unused key [old]\n"},
      {"missing-translation", "locales/fr.txt", 0, 0, "menu", "FAIL locales/fr.txt missing [menu]\n"},
      {"locales-unreadable", "locales", 0, 0, "(none)", "FAIL open locales directory\n"},
  };
  // Stops here on a mismatch, as the loop reads both lists by the same index.
  ASSERT_EQ(expected.size(), seen.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(expected[i].rule, seen[i].rule);
    EXPECT_EQ(expected[i].path, seen[i].path);
    EXPECT_EQ(expected[i].line, seen[i].line);
    EXPECT_EQ(expected[i].column, seen[i].column);
    EXPECT_EQ(expected[i].key, seen[i].key);
    EXPECT_EQ(expected[i].text, seen[i].text);
  }
}

TEST_F(FindingsTest, DefaultSinkPrintsTheTextLineToTheRunsStream) {
  report_missing_translation(run_, "locales/fr.txt", "menu");
  EXPECT_EQ("FAIL locales/fr.txt missing [menu]\n", Printed());
  EXPECT_EQ(1, run_->failures);
}

// Starting one below the maximum, the first report reaches it and the second leaves it there. Both
// lines are still printed: only the count stops.
TEST_F(FindingsTest, CountStopsAtMaximum) {
  run_->failures = INT32_MAX - 1;
  report_locales_unreadable(run_, "locales");
  report_locales_unreadable(run_, "locales");
  EXPECT_EQ(INT32_MAX, run_->failures);
  EXPECT_EQ("FAIL open locales directory\nFAIL open locales directory\n", Printed());
}

// The whole line would be 10 + 3000 + 1 = 3011 bytes. What remains is 1023, the last of them
// turned into a newline so that the next finding starts on its own line.
TEST_F(FindingsTest, OverlongLineIsCutNotOverflowed) {
  std::string path(3000, 'p');
  report_open_failed(run_, path.c_str());
  std::string text = Printed();
  EXPECT_EQ(1023u, text.size());
  EXPECT_EQ("FAIL open ppp", text.substr(0, 13));
  EXPECT_EQ('\n', text.back());
}

TEST_F(FindingsTest, MissingKeyLineIsWhatSnprintfWrites) {
  // The missing-english-key line is put together by hand; it must be the
  // printf line byte for byte, cut the same way when too long.
  struct Row {
    std::string path;
    long long line;
    std::string key;
  };
  // The 511-byte path with the 127-byte key makes 686 bytes and fits whole. With the 900-byte path
  // the key starts at byte 941, so the cut falls within it.
  const std::vector<Row> rows = {
      {"src/a.c", 1, "k"},
      {"src/a.c", 0, ""},
      {"src/a.c", -12, "neg"},
      {"src/a.c", 9223372036854775807LL, "max"},
      {"src/a.c", -9223372036854775807LL - 1, "min"},
      {std::string(511, 'p'), 123456, std::string(127, 'k')},
      {std::string(900, 'p'), 7, std::string(127, 'k')},  // cut inside the key
      {std::string(1020, 'p'), 7, "k"},                   // cut inside the number
      {std::string(2000, 'p'), 7, "k"},                   // cut inside the path
      {"src/a.c", 3, std::string("a\0b", 3)},             // %.*s stops at a NUL byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.size());
    char expected[1024];
    // snprintf returns the length the full line would have had, so n of 1024 or more means that
    // the line was cut.
    int n = snprintf(expected, sizeof expected,
                     "FAIL %s:%lld locale call missing English key [%.*s]\n", row.path.c_str(),
                     row.line, (int)row.key.size(), row.key.data());
    std::string want(expected, n < 1024 ? (size_t)n : 1023);
    // Plain snprintf would leave a byte of the line here; the reporter puts its newline in that
    // place, so the expected text must too.
    if (n >= 1024) want[1022] = '\n';
    report_missing_english_key(run_, row.path.c_str(), row.line, 1, row.key.data(), row.key.size());
    EXPECT_EQ(want, Printed());
  }
}

}  // namespace
