/*
 * Reads the same seven small files twice, once with one worker and once with four, and compares
 * the two answers file by file in encoded form. It then checks some values of the second answer
 * against literals, since two answers could agree and both be wrong. Last comes the encoding
 * itself: a round trip, then the same bytes one short and one too long.
 */
#include "import/read_files.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace locale_keys {
namespace {

TEST(ReadFilesTest, ChildrenReadWhatOneProcessReads) {
  std::string dir = MakeTempDir();
  std::vector<std::string> paths;
  for (int i = 0; i < 7; i++) {
    std::string path = dir + "/f" + std::to_string(i) + (i % 2 ? ".xlf" : ".po");
    paths.push_back(path);
    // 3 is odd, so this is f3.xlf and goes to the XLIFF reader; its error must come back at index
    // 3, with the files around it still read.
    if (i == 3) {
      WriteFile(path, "<xliff");  // not XML: an error comes back
    } else if (i % 2) {
      WriteFile(path, "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" "
                      "trgLang=\"de\"><file id=\"f\"><unit id=\"u\" name=\"k\"><segment state=\"final\">"
                      "<source>S</source><target>T" + std::to_string(i) + "</target></segment></unit></file></xliff>");
    } else {
      // The msgstr stands on the fourth line, which is the line expected of f4.po below. The file
      // holds a backslash and an n there, and the target a real line break.
      WriteFile(path, "#, fuzzy\nmsgctxt \"k\"\nmsgid \"S\"\nmsgstr \"T\\n" + std::to_string(i) + "\"\n");
    }
  }
  std::vector<ReadResult> one = read_translator_files(paths, 1);
  std::vector<ReadResult> four = read_translator_files(paths, 4);
  // Stops the test here on a wrong count, as the loop indexes both answers by path.
  ASSERT_EQ(7u, four.size());
  for (size_t i = 0; i < paths.size(); i++) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(encode_result(one[i]), encode_result(four[i]));
  }
  EXPECT_EQ(paths[3] + ":1: Couldn't find end of Start Tag xliff line 1", four[3].error);
  ASSERT_EQ(1u, four[4].catalogs.size());
  ASSERT_EQ(1u, four[4].catalogs[0].texts.size());
  EXPECT_EQ("T\n4", four[4].catalogs[0].texts[0].target);
  EXPECT_TRUE(four[4].catalogs[0].texts[0].fuzzy);
  EXPECT_EQ(4, four[4].catalogs[0].texts[0].line);
  EXPECT_EQ("de", four[5].catalogs[0].language);
  // A cut message is no message.
  std::string bytes = encode_result(four[5]);
  ReadResult whole, cut, longer;
  EXPECT_TRUE(decode_result(std::make_shared<std::string>(bytes), &whole));
  EXPECT_EQ(bytes, encode_result(whole));
  EXPECT_FALSE(decode_result(std::make_shared<std::string>(bytes.substr(0, bytes.size() - 1)), &cut));
  EXPECT_FALSE(decode_result(std::make_shared<std::string>(bytes + "x"), &longer));
  RemoveTree(dir);
}

}  // namespace
}  // namespace locale_keys
