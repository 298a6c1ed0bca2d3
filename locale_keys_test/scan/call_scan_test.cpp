#include "scan/call_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "locale_keys_core/findings.h"
#include "scan/call_extract.h"
#include "reference_scan.h"
#include "run_fixture.h"
#include "test_util.h"

namespace {

using Findings = std::vector<std::pair<int, std::string>>;  // {line, key} in report order
using KeyList = std::vector<std::string>;


const std::string k127(127, 'k');
const std::string kNul(1, '\0');

// Each test runs once per loop of the pass over the bytes this build has
// (the parameter); a loop the processor lacks is skipped.
class CallScanTest : public RunTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    if (scan_use_loops_up_to(run_, GetParam()) != GetParam())
      GTEST_SKIP() << "this processor lacks the loop";
    dir_ = root_;
    path_ = dir_ + "/f.c";
    for (const char* k : {"known", "also_known", "a\\", "Known"}) keys_add(&run_->english, k);
    keys_add(&run_->english, k127.c_str());
  }

  std::string Report(const std::string& content) {
    WriteFile(path_, content);
    scan_locale_calls_in_file(run_, path_.c_str(), kScanReport);
    return Printed();
  }
  // The English keys collected, in English order.
  KeyList Collect(const std::string& content) {
    WriteFile(path_, content);
    subset_clear(&run_->used);
    scan_locale_calls_in_file(run_, path_.c_str(), kScanCollect);
    EXPECT_EQ("", Printed());
    return Used();
  }
  KeyList Used() const {
    KeyList keys;
    for (int i = 0; i < run_->english.count; i++)
      if (run_->used.member[i]) keys.push_back(keys_at(&run_->english, i));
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
};

struct Case {
  const char* name;
  std::string source;
  Findings report;  // findings in report mode
  KeyList used;     // keys collected, in English order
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
    {"prefix identifiers match",
     "MyGetLocaleText(\"p1\"); xFormatLocaleText(\"p2\");\n",
     {{1, "p1"}, {1, "p2"}},
     {}},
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
    {"exact case of key",
     "GetLocaleText(\"Known\"); GetLocaleText(\"KNOWN\");\n",
     {{1, "KNOWN"}},
     {"Known"}},
    {"130-byte key is cut to 127", "GetLocaleText(\"" + k127 + "xyz\");\n", {}, {k127}},
    {"130-byte missing key",
     "GetLocaleText(\"" + std::string(130, 'm') + "\");\n",
     {{1, std::string(127, 'm')}},
     {}},
    {"NUL hides the rest of the line",
     "GetLocaleText(\"known\")" + kNul + "GetLocaleText(\"nope\");\nGetLocaleText(\"n2\");\n",
     {{2, "n2"}},
     {"known"}},
    {"NUL inside a literal", "GetLocaleText(\"ab" + kNul + "c\");\n", {}, {}},
    {"CR alone does not end a line",
     "GetLocaleText(\"r1\");\rGetLocaleText(\"r2\");\r\nGetLocaleText(\"r3\");\r\n",
     {{1, "r1"}, {1, "r2"}, {2, "r3"}},
     {}},
    {"same key twice on a line",
     "GetLocaleText(\"d\")GetLocaleText(\"d\")\n",
     {{1, "d"}, {1, "d"}},
     {}},
    {"no calls", "int main(void) { return 0; }\n", {}, {}},
    {"empty file", "", {}, {}},
    {"no final newline", "\n\nGetLocaleText(\"last\")", {{3, "last"}}, {}},
};

TEST_P(CallScanTest, Table) {
  for (const Case& c : kCases) {
    run_->failures = 0;
    EXPECT_EQ(Lines(c.report), Report(c.source)) << c.name;
    EXPECT_EQ((int)c.report.size(), run_->failures) << c.name;
    EXPECT_EQ(c.used, Collect(c.source)) << c.name;
  }
}

TEST_P(CallScanTest, LongLinesArriveIn2047BytePieces) {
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
  std::string format_split =
      std::string(2030, ' ') + "FormatLocaleText(b, " + std::string(20, ' ') + "\"next_piece\");\n";
  EXPECT_EQ("", Report(format_split));

  // Calls inside the later pieces of a long line are found there, with the
  // piece's own number.
  src = std::string(2047, 'x') + "GetLocaleText(\"p2\")" + std::string(2047 - 19, 'x') +
        "GetLocaleText(\"p3\")\n";
  EXPECT_EQ(Lines({{2, "p2"}, {3, "p3"}}), Report(src));
}

// Random text built from the pieces that matter: call texts and parts of
// them, quotes, keys, line ends, NUL bytes and long runs that cross the
// 2047-byte piece limit and the read buffer.
std::string RandomSource(std::mt19937* rng, size_t target) {
  static const char* const kTokens[] = {
      "GetLocaleText(",
      "FormatLocaleText(",
      "\"",
      "\"",
      "\"",
      "known",
      "also_known",
      "nope",
      "Known",
      "a\\",
      " ",
      ", ",
      "buf",
      "\n",
      "\n",
      "\r\n",
      "\r",
      "Get",
      "Format",
      "LocaleText(",
      "(",
      "GetLocaleText(\"",
      "FormatLocaleText(b, \"",
      "\");\n",
  };
  const size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];
  std::string out;
  while (out.size() < target) {
    unsigned r = (*rng)() % 1000;
    if (r < 8) {
      out += std::string(1 + (*rng)() % 2100, (*rng)() % 2 ? 'x' : ' ');
    } else if (r < 12) {
      out += '\0';
    } else if (r < 15) {
      out += std::string(120 + (*rng)() % 20, 'k');
    } else {
      out += kTokens[(*rng)() % kTokenCount];
    }
  }
  return out;
}

TEST_P(CallScanTest, RandomFilesMatchTheModel) {
  std::set<std::string> english;
  for (int i = 0; i < run_->english.count; i++) english.insert(keys_at(&run_->english, i));
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; round++) {
    size_t size = round % 40 == 0 ? 200000 + rng() % 400000 : rng() % 6000;
    std::string source = RandomSource(&rng, size);
    ReferenceResult expected;
    WriteFile(path_, source);
    expected = ReferenceScan(path_, english);
    std::string report = Report(source);
    ASSERT_EQ(expected.report, report) << "round " << round;
    KeyList used = Collect(source);
    ASSERT_EQ(expected.used, std::set<std::string>(used.begin(), used.end())) << "round " << round;
    // Both modes in one read give the same.
    subset_clear(&run_->used);
    scan_locale_calls_in_file(run_, path_.c_str(), kScanReport | kScanCollect);
    ASSERT_EQ(expected.report, Printed()) << "round " << round;
    used = Used();
    ASSERT_EQ(expected.used, std::set<std::string>(used.begin(), used.end())) << "round " << round;
  }
}

// Serves one file's bytes from an allocation of exactly their size, which
// the scan reads in place: under AddressSanitizer a read past their end
// fails at once.
struct ExactBytes {
  std::string path;
  std::vector<char> bytes;
  static int Provide(void* context, run_file_kind, const char* path, const char** bytes,
                     size_t* len) {
    const ExactBytes* file = static_cast<const ExactBytes*>(context);
    if (path != file->path) return -1;
    *bytes = file->bytes.data();
    *len = file->bytes.size();
    return 1;
  }
};

// The same bytes given by the run's provider scan as the file on disk does,
// in every mode: with calls in their very last bytes, past the size of a
// read block, and with more FormatLocaleText findings than the scan holds
// back (its second pass goes back into the bytes); a path the provider says
// cannot be opened is skipped as a missing file is.
TEST_P(CallScanTest, BytesFromTheProviderScanAsTheFileWould) {
  ExactBytes served{dir_ + "/served.c", {}};
  run_->provide = ExactBytes::Provide;
  run_->provider_context = &served;
  std::mt19937 rng(2025);
  std::string many;
  for (int i = 0; i < 1500; i++) many += "FormatLocaleText(\"fmt_" + std::to_string(i) + "\"); GetLocaleText(\"g\");\n";
  std::vector<std::string> sources = {many, many + "GetLocaleText(\"last\")",
                                      many + "FormatLocaleText(\"last\"", "",
                                      "GetLocaleText(\"no_newline\")", "FormatLocaleText(\"f\""};
  for (const Case& c : kCases) sources.push_back(c.source);
  for (int round = 0; round < 60; round++)
    sources.push_back(RandomSource(&rng, round % 10 == 0 ? 300000 + rng() % 200000 : rng() % 6000));
  for (const std::string& source : sources) {
    std::string on_disk = Report(source);
    KeyList used_on_disk = Collect(source);
    served.bytes.assign(source.begin(), source.end());
    served.bytes.shrink_to_fit();
    for (int mode : {(int)kScanReport, (int)kScanCollect, kScanReport | kScanCollect}) {
      subset_clear(&run_->used);
      scan_locale_calls_in_file(run_, served.path.c_str(), mode);
      EXPECT_EQ(mode & kScanReport ? on_disk : "", Replace(Printed(), served.path, path_));
      EXPECT_EQ(mode & kScanCollect ? used_on_disk : KeyList(), Used());
    }
  }
  MemoryFiles memory;
  memory.Serve(run_);
  memory.unopenable.insert(path_);
  EXPECT_EQ("", Report("GetLocaleText(\"nope\")\n"));
}

TEST_P(CallScanTest, CallsAroundTheReadBlockBoundary) {
  // Files are read in 256 KiB blocks. Start lines of several kinds at
  // `lead` bytes before a block boundary (moved by `shift`): calls across
  // the boundary, long lines whose pieces cross it, and the end of the file.
  const size_t kBlock = 256 * 1024;
  std::set<std::string> english;
  for (int i = 0; i < run_->english.count; i++) english.insert(keys_at(&run_->english, i));
  const std::string tails[] = {
      "GetLocaleText(\"straddle\") FormatLocaleText(b, \"known\")\n",
      std::string(4000, 'x') + "GetLocaleText(\"after_long\")\n",
      std::string(1700, 'y') + "GetLocaleText(\"in_long\")" + std::string(2366, 'z') +
          "GetLocaleText(\"at_piece_end\")" + std::string(1900, 'z') + "FormatLocaleText(\"p\")\n",
      "FormatLocaleText(x, \"f\"); GetLocaleText(\"no_final_newline\")",
      // Two whole pieces, the first with a call.
      "GetLocaleText(\"in_first\")" + std::string(4093 - 25, 'w') + "\n",
  };
  // Leads of up to two pieces and a half, so that the block is refilled
  // before, inside and after every tail.
  std::vector<size_t> leads = {2040, 2045, 2046, 2047, 2048};
  for (size_t lead = 7; lead < 5200; lead += 131) leads.push_back(lead);
  for (size_t lead : leads) {
    for (int shift = 0; shift <= 4; shift += 2) {
      const size_t start = kBlock + shift - lead;
      // Whole lines up to `start`, so that the tail starts a line there.
      std::string filler;
      while (filler.size() + 100 <= start) filler += std::string(99, 'f') + "\n";
      if (filler.size() < start) filler += std::string(start - filler.size() - 1, ' ') + "\n";
      for (const std::string& tail : tails) {
        std::string source = filler + tail + "\nGetLocaleText(\"next\")" + tail;
        WriteFile(path_, source);
        ReferenceResult expected = ReferenceScan(path_, english);
        ASSERT_NE("", expected.report);
        EXPECT_EQ(expected.report, Report(source)) << "lead " << lead << " shift " << shift;
        EXPECT_EQ(expected.used.size(), Collect(source).size()) << "lead " << lead;
      }
    }
  }
}

TEST_P(CallScanTest, CallsThatStraddleThePieceEnd) {
  // A call text cut by the end of a 2047-byte piece is no call, and the
  // quote after it lies in another piece. Every lead length around the
  // piece end and every filler between the two calls, against the model.
  const std::set<std::string> english;
  for (size_t lead = 1995; lead <= 2047; lead++) {
    for (size_t filler = 0; filler <= 24; filler++) {
      std::string source = std::string(lead, 'x') + "FormatLocaleText(" +
                           std::string(filler, 'y') + "FormatLocaleText(\"zzz\");\n" +
                           "GetLocaleText(\"after\");\n";
      WriteFile(path_, source);
      ASSERT_EQ(ReferenceScan(path_, english).report, Report(source))
          << "lead " << lead << ", filler " << filler;
    }
  }
}

TEST_P(CallScanTest, FilesOfTheReadBlockSize) {
  // A file that fills the read block exactly, and one byte either side,
  // with calls in its last bytes: the scan must neither miss them nor read
  // past the block (under AddressSanitizer the bytes after it are
  // poisoned).
  const std::set<std::string> english = {"known"};
  for (size_t size : {kSourceReadBlock - 1, kSourceReadBlock, kSourceReadBlock + 1}) {
    for (const std::string& tail : {std::string("GetLocaleText(\"end\")"), std::string("FormatLocaleText(\"e\")\n"),
                                    std::string("LocaleText("), std::string("GetLocaleText(\"")}) {
      std::string source;
      while (source.size() + 80 < size - tail.size()) source += "GetLocaleText(\"k\") x\n";
      source += std::string(size - tail.size() - source.size(), 'L');
      source += tail;
      ASSERT_EQ(size, source.size());
      WriteFile(path_, source);
      EXPECT_EQ(ReferenceScan(path_, english).report, Report(source)) << size << " " << tail;
    }
  }
}

TEST_P(CallScanTest, ManyFindingsKeepTheirOrder) {
  // More FormatLocaleText findings than a file's findings can be held back
  // in memory, mixed with GetLocaleText findings on the same lines.
  std::string source;
  for (int i = 0; i < 6000; i++) {
    source += "FormatLocaleText(b, \"format_" + std::to_string(i) + "\"); GetLocaleText(\"get_" +
              std::to_string(i) + "\");\n";
    if (i % 7 == 0) source += std::string(3000, ' ') + "\n";
  }
  WriteFile(path_, source);
  std::set<std::string> english;
  EXPECT_EQ(ReferenceScan(path_, english).report, Report(source));
}

// Line, column and key of each missing-english-key record, in report order.
void CollectPlaces(const finding* f, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(
      std::to_string(f->line) + ":" + std::to_string(f->column) + " " +
      std::string(f->key, f->key_len));
}

TEST_P(CallScanTest, FindingsCarryTheColumnWhereTheKeyStarts) {
  // Columns count bytes from 1 in the reported line (a piece of a long line
  // counts from its own start); GetLocaleText findings come first, and
  // FormatLocaleText findings keep their columns whether they were held
  // back or printed by the pass that picks up what did not fit.
  std::string source =
      "x = GetLocaleText(\"g1\"); y = FormatLocaleText(b, n, \"f1\");\n"
      "\tGetLocaleText(\"\");\n" +
      std::string(2047, ' ') + "GetLocaleText(\"g2\")\n";
  std::vector<std::string> expected = {"1:20 g1", "2:17 ", "4:16 g2", "1:54 f1"};
  for (int i = 0; i < 1000; i++) {
    source += "FormatLocaleText(\"many_" + std::to_string(i) + "\")\n";
    expected.push_back(std::to_string(5 + i) + ":19 many_" + std::to_string(i));
  }
  WriteFile(path_, source);
  std::vector<std::string> seen;
  run_->sink.handler = CollectPlaces;
  run_->sink.context = &seen;
  scan_locale_calls_in_file(run_, path_.c_str(), kScanReport | kScanCollect);
  EXPECT_EQ(expected, seen);
}

TEST_P(CallScanTest, CollectMarksKeysPassedToFormatLocaleText) {
  // "Known" is the first quoted text after FormatLocaleText's parenthesis,
  // so it counts as that call's key too; "a\\" is taken only by the
  // GetLocaleText pass.
  Collect(
      "GetLocaleText(\"known\"); FormatLocaleText(b, \"also_known\");\n"
      "FormatLocaleText(x, GetLocaleText(\"Known\"));\nGetLocaleText(\"a\\\"\n");
  std::vector<int> flags;
  for (int i = 0; i < run_->english.count; i++) flags.push_back(run_->used.member[i]);
  // English order: known, also_known, a\, Known, k127.
  const std::vector<int> expected = {kInSubset, kInSubset | kUsedInFormatCall, kInSubset,
                                     kInSubset | kUsedInFormatCall, 0};
  EXPECT_EQ(expected, flags);
}

TEST_P(CallScanTest, FilesThatCannotBeOpenedAreSkipped) {
  const int both = kScanReport | kScanCollect;
  scan_locale_calls_in_file(run_, (dir_ + "/missing.c").c_str(), both);
  scan_locale_calls_in_file(run_, "/dev/zero", both);
  MakeDirs(dir_ + "/d.c");
  scan_locale_calls_in_file(run_, (dir_ + "/d.c").c_str(), both);
  EXPECT_EQ("", Printed());
  EXPECT_EQ(0, run_->failures);
}

std::string LoopName(const testing::TestParamInfo<int>& info) {
  return info.param == kScanLoopBytes ? "Bytes" : info.param == kScanLoopSse2 ? "Sse2" : "Avx2";
}

// A build for another processor family has the byte loop only.
INSTANTIATE_TEST_SUITE_P(Loops, CallScanTest,
                         testing::Values(kScanLoopBytes
#ifdef LOCALE_KEYS_SSE2
                                         ,
                                         kScanLoopSse2
#endif
#ifdef LOCALE_KEYS_AVX2
                                         ,
                                         kScanLoopAvx2
#endif
                                         ),
                         LoopName);

}  // namespace
