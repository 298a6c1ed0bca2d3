// The history's fast reading of a locale file must see the texts the
// document reader (and so the test's loader) sees.
#include "history/key_texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace locale_keys {
namespace {

using namespace std::string_literals;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Of(const KeyTexts& texts) {
  Pairs out;
  for (const auto& [key, text] : texts.pairs()) out.emplace_back(key, text);
  return out;
}

// The texts of `bytes` read both ways.
void ExpectSameTexts(const std::string& bytes) {
  LocaleDocument doc;
  parse_locale_document(bytes, &doc);
  EXPECT_EQ(Of(KeyTexts(doc)), Of(KeyTexts::parse(bytes))) << testing::PrintToString(bytes);
}

TEST(KeyTextsTest, TextsAreTheFirstEntrysValueLines) {
  const std::string bytes =
      "ignored\n[a]\n  one\n\n---\ntwo\r\n[b] trailing\n[a]\nrepeated\n[c]\n---\n \t\n[]\nnot a "
      "key\n";
  KeyTexts texts = KeyTexts::parse(bytes);
  EXPECT_EQ((Pairs{{"a", "  one\ntwo"}, {"b", ""}, {"c", "[]\nnot a key"}}), Of(texts));
  EXPECT_EQ("  one\ntwo", std::string(*texts.find("a")));
  EXPECT_EQ(nullptr, texts.find("d"));
  EXPECT_EQ(nullptr, KeyTexts().find("a"));
}

TEST(KeyTextsTest, SameAsTheDocumentReader) {
  const std::vector<std::string> cases = {
      "",
      "[a]\nA\n[a]\nB\n",
      "[" + std::string(300, 'k') + "]\nlong key, cut as the loader cuts it\n",
      "[a]\n" + std::string(600, 'x') + "\n[b]\nB\n",  // a line read as two pieces
      std::string(510, 'x') + "[c]\nC\n",              // a header inside a longer line
      "[a]\nA\0hidden\n[b\0]\nB\n"s,
      "\xef\xbb\xbf[a]\nA\n[b]\r\nB\r\n",
  };
  for (const std::string& bytes : cases) ExpectSameTexts(bytes);
  // Random files of headers, values, blank lines, separators and odd bytes.
  std::mt19937 random(21);
  const std::vector<std::string> lines = {"[k1]",  "[k2]", "[k3] x", "[]",
                                          "value", "  v",  "---",    "",
                                          " \t",   "[k1",  "\r",     std::string(1, '\0') + "[k2]",
                                          "é"};
  for (int round = 0; round < 2000; round++) {
    std::string bytes;
    for (int n = random() % 12; n > 0; n--) bytes += lines[random() % lines.size()] + "\n";
    ExpectSameTexts(bytes);
  }
}

}  // namespace
}  // namespace locale_keys
