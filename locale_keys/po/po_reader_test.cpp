/*
 * Runs read_po and po_message_lines on small PO texts and compares the texts, flags, line numbers
 * and error messages that come back. The fixture writes each text to a file, since read_po takes a
 * path, and expected errors are built from that same path. Both gettext's own errors and those
 * read_po raises itself are covered. The expected line numbers are counted from the literals, so a
 * line added to a text or to the shared header shifts them.
 */
#include "po/po_reader.h"

#include <gtest/gtest.h>

#include "project_dir.h"
#include "test_util.h"

namespace locale_keys {
namespace {

class PoReaderTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    // Copied after the base class has set up, as root_ is not to be relied on before that.
    dir_ = root_;
  }
  // Returns the path exactly as read_po will see it, because its error messages begin with that
  // string.
  std::string Put(const std::string& name, const std::string& text) {
    WriteFile(dir_ + "/" + name, text);
    return dir_ + "/" + name;
  }
  std::string dir_;
};

const char kGermanHeader[] =
    "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";

TEST_F(PoReaderTest, MessagesWithTheirLines) {
  std::string path = Put("de.po", std::string(kGermanHeader) +
                                      "\n#: src/a.c:1\nmsgctxt \"a\"\nmsgid \"\"\n\"A\\n\"\n\"two\"\nmsgstr \"\"\n"
                                      "\"Ä\\n\"\n\"zwei\"\n"
                                      "\n#, fuzzy\n#| msgid \"old\"\nmsgctxt \"b\"\nmsgid \"B\"\nmsgstr \"Be\"\n"
                                      "\nmsgid \"no context\"\nmsgstr \"kein\"\n"
                                      "\n#~ msgctxt \"gone\"\n#~ msgid \"G\"\n#~ msgstr \"weg\"\n"
                                      "\nmsgctxt \"c\"\nmsgid \"C\"\nmsgstr \"\"\n");
  ImportedCatalog catalog;
  std::string error;
  ASSERT_TRUE(read_po(path, &catalog, &error)) << error;
  EXPECT_EQ("de", catalog.language);
  ASSERT_EQ(3u, catalog.texts.size());
  EXPECT_EQ("a", catalog.texts[0].key);
  EXPECT_EQ("A\ntwo", catalog.texts[0].source);
  EXPECT_EQ("\xc3\x84\nzwei", catalog.texts[0].target);
  EXPECT_FALSE(catalog.texts[0].fuzzy);
  EXPECT_EQ(11, catalog.texts[0].line);
  EXPECT_EQ("b", catalog.texts[1].key);
  EXPECT_TRUE(catalog.texts[1].fuzzy);
  EXPECT_EQ(19, catalog.texts[1].line);
  EXPECT_EQ("c", catalog.texts[2].key);
  EXPECT_EQ("", catalog.texts[2].target);
  EXPECT_EQ(30, catalog.texts[2].line);
}

TEST_F(PoReaderTest, OtherCharsetsConvertedToUtf8) {
  // The byte E9 makes the file invalid as UTF-8, so parse_po skips its byte-by-byte attempt, and
  // the texts go through iconv by the charset in the header.
  std::string path = Put("fr.po",
                         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                         "msgctxt \"k\"\nmsgid \"Settings\"\nmsgstr \"R\xe9glages\"\n");
  ImportedCatalog catalog;
  std::string error;
  ASSERT_TRUE(read_po(path, &catalog, &error)) << error;
  // This header has no Language field, which reads as an empty string and is no error.
  EXPECT_EQ("", catalog.language);
  ASSERT_EQ(1u, catalog.texts.size());
  EXPECT_EQ("R\xc3\xa9glages", catalog.texts[0].target);
}

TEST_F(PoReaderTest, Errors) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"unterminated\n",
       "%P:9: end-of-line within string"},
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"x\"\n\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"y\"\n",
       "%P:11: duplicate message definition"},
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgid_plural \"As\"\nmsgstr[0] \"x\"\n",
       "%P:9: message [a] has plural forms, which locale files do not"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH\\n\"\n", "%P: its charset (NO-SUCH) is unknown here"},
      {"<?xml version=\"1.0\"?>\n", "%P:1: syntax error"},
      // A NUL byte: gettext would cut the text there and say nothing.
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"Ein" + std::string(1, '\0') +
           "atmen\"\n",
       "%P:8: a NUL byte, where gettext would end the text"},
      // The same as an escape; gettext keeps the low byte of the value.
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"Ein\\0atmen\"\n",
       "%P:8: a NUL byte as an escape, where gettext would end the text"},
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"\"\n\"Ein\\x100 atmen\"\n",
       "%P:9: a NUL byte as an escape, where gettext would end the text"},
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"Ein\\\\\\400atmen\"\n",
       "%P:8: a NUL byte as an escape, where gettext would end the text"},
      // Not UTF-8, and UTF-8 where the header names another charset: what
      // gettext says of them, where it says it.
      {std::string(kGermanHeader) + "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"x\xc3\"\n",
       "%P:8: invalid multibyte sequence"},
      {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\nmsgctxt \"a\"\nmsgid "
       "\"A\"\nmsgstr \"\xc3\x84\"\n",
       "%P:7: invalid multibyte sequence"},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(expected);
    std::string path = Put("bad.po", text);
    ImportedCatalog catalog;
    std::string error;
    EXPECT_FALSE(read_po(path, &catalog, &error));
    std::string want = expected;
    // Every expected message must contain %P: without it find gives npos and replace throws.
    want.replace(want.find("%P"), 2, path);
    // Compares the whole message, so it also holds read_po to the first error: note_error ignores
    // those that gettext reports later.
    EXPECT_EQ(want, error);
  }
  ImportedCatalog catalog;
  std::string error;
  // Escapes of other bytes, and an escaped backslash before a 0, are no NUL.
  ASSERT_TRUE(read_po(Put("good.po", std::string(kGermanHeader) +
                                         "\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"C:\\\\0 \\x41\\101\"\n"),
                      &catalog, &error))
      << error;
  // The escaped backslash uses up both its characters, so the 0 after it is plain text; \x41 and
  // \101 are both 65, the letter A.
  EXPECT_EQ("C:\\0 AA", catalog.texts.at(0).target);
  // The file is refused before gettext is called, so the message has no line number.
  EXPECT_FALSE(read_po(dir_ + "/missing.po", &catalog, &error));
  EXPECT_EQ(dir_ + "/missing.po: cannot be read as a regular file", error);
}

TEST(PoMessageLinesTest, MsgstrLineOfEachMessage) {
  EXPECT_EQ((std::vector<long long>{2, 6, 10, 13}),
            po_message_lines("msgid \"\"\nmsgstr \"\"\n\n#| msgctxt \"x\"\nmsgid \"a\"\nmsgstr \"b\"\n"
                             "msgctxt \"c\"\n\"more\"\nmsgid \"d\"\nmsgstr[0] \"e\"\n"
                             "#~ msgctxt \"f\"\n#~ msgid \"g\"\n#~ msgstr \"h\"\n"));
}

}  // namespace
}  // namespace locale_keys
