#include "scan/call_scan.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "failures.h"
#include "test_util.h"

namespace {

using Findings = std::vector<std::pair<int, std::string>>;  // {line, key} in report order
using KeyList = std::vector<std::string>;

const std::string k127(127, 'k');
const std::string kNul(1, '\0');

class CallScanTest : public testing::Test {
 protected:
  void SetUp() override {
    failures = 0;
    dir_ = MakeTempDir();
    path_ = dir_ + "/f.c";
    keys_clear(&english_);
    for (const char* k : {"known", "also_known", "a\\", "Known"}) keys_add(&english_, k);
    keys_add(&english_, k127.c_str());
  }
  void TearDown() override { RemoveTree(dir_); }

  std::string Report(const std::string& content) {
    WriteFile(path_, content);
    StderrCapture err;
    scan_locale_get_calls_in_file(&english_, path_.c_str());
    return err.Finish();
  }
  KeyList Collect(const std::string& content) {
    WriteFile(path_, content);
    keys_clear(&used_);
    StderrCapture err;
    scan_used_locale_get_calls_in_file(&english_, &used_, path_.c_str());
    EXPECT_EQ("", err.Finish());
    KeyList keys;
    for (int i = 0; i < used_.count; i++) keys.push_back(used_.slots[i]);
    return keys;
  }
  std::string Lines(const Findings& findings) const {
    std::string out;
    for (const auto& f : findings)
      out += "FAIL " + path_ + ":" + std::to_string(f.first) +
             " locale call missing English key [" + f.second + "]\n";
    return out;
  }

  std::string dir_, path_;
  static key_set english_, used_;
};
key_set CallScanTest::english_;
key_set CallScanTest::used_;

struct Case {
  const char* name;
  std::string source;
  Findings report;  // findings in report mode
  KeyList used;     // keys collected, in order
};

const Case kCases[] = {
    {"get, missing key", "x = GetLocaleText(\"nope\");\n", {{1, "nope"}}, {}},
    {"get, known key", "x = GetLocaleText(\"known\");\n", {}, {"known"}},
    {"get, blank before quote", "GetLocaleText( \"nope\");\n", {}, {}},
    {"get, variable", "GetLocaleText(key); GetLocaleText(k ? \"a\" : \"b\");\n", {}, {}},
    {"get, key on next line", "GetLocaleText(\n\"nope\");\n", {}, {}},
    {"format, key after arguments", "FormatLocaleText(buf, 64, \"nope\", n);\n", {{1, "nope"}}, {}},
    {"format, key on the next line is not seen",
     "FormatLocaleText(buf, 64,\n  \"nope\");\n",
     {},
     {}},
    {"format, first quote later on the line",
     "FormatLocaleText(buf, n); /* see \"known\" */ puts(\"nope\");\n",
     {},
     {"known"}},
    {"format, choice takes the first",
     "FormatLocaleText(buf, c ? \"known\" : \"nope\");\n",
     {},
     {"known"}},
    {"two calls on a line",
     "GetLocaleText(\"b1\"), GetLocaleText(\"known\"), GetLocaleText(\"b2\");\n",
     {{1, "b1"}, {1, "b2"}},
     {"known"}},
    {"nested format yields only the inner key",
     "FormatLocaleText(o, FormatLocaleText(i, \"inner\"), \"outer\");\n",
     {{1, "inner"}},
     {}},
    {"get literal after a format call is taken by both passes",
     "FormatLocaleText(buf, n, GetLocaleText(\"nope\"));\n",
     {{1, "nope"}, {1, "nope"}},
     {}},
    {"get findings of the whole file come first",
     "FormatLocaleText(b, \"f1\");\nGetLocaleText(\"g1\");\nFormatLocaleText(b, \"f2\");\n"
     "GetLocaleText(\"g2\");\n",
     {{2, "g1"}, {4, "g2"}, {1, "f1"}, {3, "f2"}},
     {}},
    {"comments and strings are searched",
     "/* GetLocaleText(\"c1\") */\n// FormatLocaleText(x, \"known\")\n"
     "s = \"GetLocaleText(\"in_string\")\";\n",
     {{1, "c1"}, {3, "in_string"}},
     {"known"}},
    {"prefix identifiers match", "MyGetLocaleText(\"p1\"); xFormatLocaleText(\"p2\");\n",
     {{1, "p1"}, {1, "p2"}}, {}},
    {"letter case matters", "getLocaleText(\"nope\"); GETLOCALETEXT(\"nope\");\n", {}, {}},
    {"no escapes", "GetLocaleText(\"a\\\"b\");\n", {}, {"a\\"}},
    {"a quote inside a literal ends it",
     "GetLocaleText(\"open GetLocaleText(\"x\");\n",
     {{1, "open GetLocaleText("}},
     {}},
    {"no closing quote skips the rest of the line",
     "GetLocaleText(\"unclosed, GetLocaleText(x) FormatLocaleText(b, \n"
     "GetLocaleText(\"next\");\n",
     {{2, "next"}},
     {}},
    {"no closing quote for a format call",
     "FormatLocaleText(b, GetLocaleText(x), \"unclosed\n",
     {},
     {}},
    {"unterminated literal", "GetLocaleText(\"never closed\n", {}, {}},
    {"empty literal", "GetLocaleText(\"\"); FormatLocaleText(b, \"\");\n", {{1, ""}, {1, ""}}, {}},
    {"bracket in a literal", "GetLocaleText(\"a]b\");\n", {{1, "a]b"}}, {}},
    {"exact case of key", "GetLocaleText(\"Known\"); GetLocaleText(\"KNOWN\");\n", {{1, "KNOWN"}},
     {"Known"}},
    {"130-byte key is cut to 127", "GetLocaleText(\"" + k127 + "xyz\");\n", {}, {k127}},
    {"130-byte missing key", "GetLocaleText(\"" + std::string(130, 'm') + "\");\n",
     {{1, std::string(127, 'm')}}, {}},
    {"NUL hides the rest of the line",
     "GetLocaleText(\"known\")" + kNul + "GetLocaleText(\"nope\");\nGetLocaleText(\"n2\");\n",
     {{2, "n2"}},
     {"known"}},
    {"NUL inside a literal", "GetLocaleText(\"ab" + kNul + "c\");\n", {}, {}},
    {"CR alone does not end a line",
     "GetLocaleText(\"r1\");\rGetLocaleText(\"r2\");\r\nGetLocaleText(\"r3\");\r\n",
     {{1, "r1"}, {1, "r2"}, {2, "r3"}},
     {}},
    {"same key twice on a line", "GetLocaleText(\"d\")GetLocaleText(\"d\")\n",
     {{1, "d"}, {1, "d"}}, {}},
    {"no calls", "int main(void) { return 0; }\n", {}, {}},
    {"empty file", "", {}, {}},
    {"no final newline", "\n\nGetLocaleText(\"last\")", {{3, "last"}}, {}},
};

TEST_F(CallScanTest, Table) {
  for (const Case& c : kCases) {
    failures = 0;
    EXPECT_EQ(Lines(c.report), Report(c.source)) << c.name;
    EXPECT_EQ((int)c.report.size(), failures) << c.name;
    EXPECT_EQ(c.used, Collect(c.source)) << c.name;
  }
}

TEST_F(CallScanTest, LongLinesArriveIn2047BytePieces) {
  // A 3000-byte line is two pieces, so the next physical line is line 3.
  std::string src = std::string(3000, 'x') + "\nGetLocaleText(\"l3\");\n";
  EXPECT_EQ(Lines({{3, "l3"}}), Report(src));

  // 2046 bytes and a newline make one piece; 2047 and a newline make two
  // (the newline alone is the second).
  src = std::string(2046, 'x') + "\n" + std::string(2047, 'y') + "\nGetLocaleText(\"l4\");\n";
  EXPECT_EQ(Lines({{4, "l4"}}), Report(src));

  // A call text that straddles a piece boundary is not found; one that ends
  // exactly at the boundary leaves its literal in the next piece.
  std::string straddle = std::string(2040, ' ') + "GetLocaleText(\"s\");\n";
  std::string at_end = std::string(2047 - 14, ' ') + "GetLocaleText(\"e\");\n";
  EXPECT_EQ("", Report(straddle + at_end));

  // A format call whose key lies in the next piece takes nothing; the key
  // is not a call of its own.
  std::string format_split = std::string(2030, ' ') + "FormatLocaleText(b, " +
                             std::string(20, ' ') + "\"next_piece\");\n";
  EXPECT_EQ("", Report(format_split));

  // Calls inside the later pieces of a long line are found there, with the
  // piece's own number.
  src = std::string(2047, 'x') + "GetLocaleText(\"p2\")" + std::string(2047 - 19, 'x') +
        "GetLocaleText(\"p3\")\n";
  EXPECT_EQ(Lines({{2, "p2"}, {3, "p3"}}), Report(src));
}

TEST_F(CallScanTest, FilesThatCannotBeOpenedAreSkipped) {
  StderrCapture err;
  scan_locale_get_calls_in_file(&english_, (dir_ + "/missing.c").c_str());
  scan_locale_get_calls_in_file(&english_, "/dev/zero");
  scan_used_locale_get_calls_in_file(&english_, &used_, (dir_ + "/missing.c").c_str());
  EXPECT_EQ("", err.Finish());
  EXPECT_EQ(0, failures);
}

}  // namespace
