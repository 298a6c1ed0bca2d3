/*
 * Checks the rule table from outside: against the core's ids and count, row by row for form and
 * unique ids, and through the messages and findings made from it. The table's compile-time checks
 * cover order and length; these tests add what is compared at run time, such as ids, names and
 * filled templates. Each test stands alone and reads no locale file.
 */
#include "rules/rules.h"

#include <ctype.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/finding.h"

namespace locale_keys {
namespace {

// The id in PascalCase: "missing-english-key" is "MissingEnglishKey".
std::string Pascal(const std::string& id) {
  std::string name;
  // Starts true so that the first letter is raised as well; each hyphen sets it again and is
  // itself dropped.
  bool upper = true;
  for (char ch : id) {
    if (ch == '-') {
      upper = true;
      continue;
    }
    // toupper needs a value in unsigned char's range, which a plain char may not have.
    name += upper ? (char)toupper((unsigned char)ch) : ch;
    upper = false;
  }
  return name;
}

// Every rule of the test's checks has its row, under the core's own id, and
// is an error; lint's rules follow them.
TEST(RulesTest, EveryCoreRuleHasItsRow) {
  for (int r = 0; r < kRuleCount; r++) {
    const RuleInfo& row = rule_info(rule_of((finding_rule)r));
    EXPECT_STREQ(rule_id((finding_rule)r), row.id);
    EXPECT_EQ(Severity::kError, row.severity) << row.id;
    EXPECT_EQ(nullptr, row.text) << row.id;  // the test's findings carry their own line
  }
  EXPECT_EQ(test_rules().size(), (size_t)kRuleCount);
  EXPECT_EQ(all_rules().size(), test_rules().size() + lint_rules().size());
  EXPECT_EQ(Rule::kEnglishEmpty, lint_rules().front());
}

TEST(RulesTest, RowsAreWholeAndIdsUnique) {
  std::set<std::string> ids;
  for (Rule rule : all_rules()) {
    const RuleInfo& row = rule_info(rule);
    EXPECT_EQ(rule, row.rule);
    // insert's second is false when the id is already in the set, so a repeated id fails here by
    // name.
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_EQ(Pascal(row.id), row.name);
    EXPECT_EQ('.', std::string(row.short_text).back()) << row.id;
    EXPECT_EQ('.', std::string(row.help).back()) << row.id;
    EXPECT_FALSE(std::string(row.message).empty()) << row.id;
  }
}

TEST(RulesTest, MessagesFillKeyAndDetailOnce) {
  EXPECT_EQ("key [a] has no value", rule_message(Rule::kNoValue, "a"));
  EXPECT_EQ("key [k] repeats the entry at line 3", rule_message(Rule::kDuplicateKey, "k", "3"));
  EXPECT_EQ("key [k]: argument 1 differs",
            rule_message(Rule::kFormatMismatch, "k", "argument 1 differs"));
  // This template has no placeholder, so the key "x" leaves no trace.
  EXPECT_EQ("cannot list the locales directory", rule_message(Rule::kLocalesUnreadable, "x"));
  // A key or detail that looks like a placeholder stays as it is.
  EXPECT_EQ("key [{detail}] is no valid format: {key}",
            rule_message(Rule::kFormatInvalid, "{detail}", "{key}"));
  EXPECT_EQ("FAIL locales/en.txt has no keys\n", rule_text(Rule::kEnglishEmpty, "locales/en.txt"));
  EXPECT_EQ("", rule_text(Rule::kStaleKey, "locales/de.txt"));
}

TEST(RulesTest, FindingsTakeTheirRowsSeverityAndMessage) {
  Finding stale = make_finding(Rule::kStaleKey, "locales/de.txt", 4, 0, std::string("old"));
  EXPECT_EQ(Severity::kWarning, stale.severity);
  EXPECT_EQ("key [old] is not in English", stale.message);
  EXPECT_EQ("", stale.text);
  // Without a key the message is filled with an empty string; the text line needs only the path.
  Finding empty = make_finding(Rule::kEnglishEmpty, "locales/en.txt", 0, 0, std::nullopt);
  EXPECT_EQ(Severity::kError, empty.severity);
  EXPECT_EQ("FAIL locales/en.txt has no keys\n", empty.text);

  const char text[] = "FAIL src/a.c:3 locale call missing English key [k]\n";
  // The key is given as "kx" with length 1, so the message below shows [k] only if the length is
  // respected. The text's length leaves out the array's terminating null.
  finding record{kRuleMissingEnglishKey, kSeverityError, "src/a.c", 3, 7, "kx", 1, text,
                 sizeof text - 1};
  Finding f = finding_from_record(record);
  EXPECT_EQ(Rule::kMissingEnglishKey, f.rule);
  EXPECT_EQ("locale call missing English key [k]", f.message);
  EXPECT_EQ(text, f.text);
  EXPECT_EQ(3, f.line);
  EXPECT_EQ(7, f.column);
}

}  // namespace
}  // namespace locale_keys
