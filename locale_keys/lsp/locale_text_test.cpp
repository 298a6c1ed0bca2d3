#include "lsp/locale_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_encodings.h"

namespace locale_keys::lsp {
namespace {

LocaleText Make(const std::string& bytes, PositionEncoding encoding = kUtf16) {
  LocaleDocument doc;
  doc.path = "locales/de.txt";
  doc.bytes = bytes;
  parse_locale_document(doc.bytes, &doc);
  return LocaleText(doc.path, true, doc, encoding, false);
}

std::string Where(const Range& r) {
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.character) + "-" +
         std::to_string(r.end.line) + ":" + std::to_string(r.end.character);
}

TEST(LocaleTextTest, EntriesByKey) {
  // A repeated key, CRLF, text before the first header, a header inside a
  // line longer than the loader's pieces, and a key longer than it keeps.
  const std::string long_key(130, 'k');
  const std::string text = "intro\r\n[a]\r\nA1\r\n  A2\r\n---\r\n[\xc3\xa9]\r\nE\r\n[a]\r\n\r\n" +
                           std::string(511, 'x') + "[mid]\nM\n[" + long_key + "]\nL\n";
  LocaleText t = Make(text);
  ASSERT_EQ(5u, t.entries().size());
  std::vector<const LocaleText::Entry*> a = t.find("a");
  ASSERT_EQ(2u, a.size());
  EXPECT_EQ(1u, a[0]->line);
  EXPECT_EQ(7u, a[1]->line);
  EXPECT_EQ((std::vector<std::string>{"A1", "  A2"}), t.values_of(*a[0]));
  // The first piece of the long line is a value of the second "a".
  EXPECT_EQ(std::vector<std::string>{std::string(511, 'x')}, t.values_of(*a[1]));
  EXPECT_EQ("1:1-1:2", Where(t.key_range(*a[0], kUtf16)));
  ASSERT_EQ(1u, t.find("\xc3\xa9").size());
  EXPECT_EQ("5:1-5:2", Where(t.key_range(*t.find("\xc3\xa9")[0], kUtf16)));
  EXPECT_EQ("5:1-5:3", Where(t.key_range(*t.find("\xc3\xa9")[0], PositionEncoding::kUtf8)));
  // The header that starts inside a long line is where the loader sees it.
  ASSERT_EQ(1u, t.find("mid").size());
  EXPECT_EQ("9:512-9:515", Where(t.key_range(*t.find("mid")[0], kUtf16)));
  EXPECT_EQ(std::vector<std::string>{"M"}, t.values_of(*t.find("mid")[0]));
  // A long key is found by the loader's cut, and its range is the whole key.
  ASSERT_EQ(1u, t.find(long_key).size());
  EXPECT_EQ(std::string(127, 'k'), t.key_of(*t.find(long_key)[0]));
  EXPECT_EQ("11:1-11:131", Where(t.key_range(*t.find(long_key)[0], kUtf16)));
  EXPECT_TRUE(t.find("b").empty());
  EXPECT_TRUE(t.find("").empty());
}

TEST(LocaleTextTest, PlacesOfFindings) {
  const std::string text = "[a]\n\xf0\x9f\x98\x80 %-5ld and %n\r\n[b]\r\nx\ry\n";
  auto finding = [](long long line, long long file_line, long long file_column) {
    Finding f = make_finding(Rule::kFormatUnsafe, "locales/de.txt", line, file_column, "a", "%n");
    f.file_line = file_line;
    f.file_column = file_column;
    return f;
  };
  std::vector<Finding> findings = {
      finding(0, 1, 0),   // about the whole file
      finding(3, 3, 0),   // a header line: the whole line
      finding(2, 2, 6),   // a conversion: "%-5ld", after an emoji of two UTF-16 units
      finding(2, 2, 16),  // "%n" at the end of a CRLF line
      finding(4, 4, 0),   // a lone CR ends the client's line
      finding(9, 9, 0),   // past the end of the file: at its start
  };
  std::vector<std::string> got;
  for (const Diagnostic& d : place_locale_findings(findings, &text, kUtf16)) got.push_back(Where(d.range));
  EXPECT_EQ((std::vector<std::string>{"0:0-0:0", "2:0-2:3", "1:3-1:8", "1:13-1:15", "3:0-3:1", "0:0-0:0"}),
            got);
  EXPECT_EQ("0:0-0:0", Where(place_locale_findings({finding(3, 3, 0)}, nullptr, kUtf16)[0].range));
}

}  // namespace
}  // namespace locale_keys::lsp
