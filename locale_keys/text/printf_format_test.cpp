/*
 * Checks how printf formats are parsed into C argument types and how a translation's format is
 * compared with the English one. Single texts go through parse_c_format, the lines of one value
 * through parse_c_format_lines; both return a CFormat, whose validity, types, positions and %n
 * flag the tests read. format_difference then takes two valid results and words the mismatch.
 */
#include "text/printf_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locale_keys {
namespace {

// A format and what it consumes: the types in order, or the error.
struct ParseRow {
  const char* text;
  std::vector<std::string> types;
  const char* error;  // "" when valid
};

TEST(CFormatTest, ArgumentsAndErrors) {
  // Types are listed by argument number, not by place in the text: "%2$s %1$d" gives int, then
  // char *. A '*' takes an int of its own before the value, so "%*.*f" yields int, int, double. An
  // argument used twice is listed once.
  const std::vector<ParseRow> rows = {
      {"plain text", {}, ""},
      {"100%% natural", {}, ""},
      {"%d %i %c", {"int", "int", "int"}, ""},
      {"%u %o %x %X", {"unsigned int", "unsigned int", "unsigned int", "unsigned int"}, ""},
      {"%hhd %hd %ld %lld %jd %zd %td",
       {"signed char", "short", "long", "long long", "intmax_t", "ssize_t", "ptrdiff_t"}, ""},
      {"%lu %zu", {"unsigned long", "size_t"}, ""},
      {"%f %e %G %a %lf %Lf", {"double", "double", "double", "double", "double", "long double"}, ""},
      {"%s %ls %lc %p", {"char *", "wchar_t *", "wint_t", "void *"}, ""},
      {"%-+ #08.3f|%'d", {"double", "int"}, ""},
      {"%*d %.*s %*.*f", {"int", "int", "int", "char *", "int", "int", "double"}, ""},
      {"%2$s %1$d", {"int", "char *"}, ""},
      {"%1$d %1$d", {"int"}, ""},
      {"%2$*1$d", {"int", "int"}, ""},
      {"%1$.*2$s", {"char *", "int"}, ""},  // a numbered '*' precision
      {"%2$.*1$s", {"int", "char *"}, ""},
      {"50% free", {"double"}, ""},  // "% f": a space flag and %f
      {"%n", {"int *"}, ""},
      {"Progress 100%", {}, "a lone % at the end"},
      {"%", {}, "a lone % at the end"},
      {"%q", {}, "unknown conversion \"%q\""},
      {"%5%", {}, "unknown conversion \"%5%\""},
      {"%Ld", {}, "unknown conversion \"%Ld\""},
      {"%hs", {}, "unknown conversion \"%hs\""},
      {"%lp", {}, "unknown conversion \"%lp\""},
      {"%-", {}, "the conversion \"%-\" has no conversion letter"},
      {"%1$d %s", {}, "numbered and unnumbered conversions are mixed (at \"%s\")"},
      {"%d %1$s", {}, "numbered and unnumbered conversions are mixed (at \"%1$s\")"},
      {"%1$*d", {}, "numbered and unnumbered conversions are mixed (at \"%1$*d\")"},
      {"%2$d", {}, "argument 1 is not used, though argument 2 is"},
      {"%1$d %1$s", {}, "argument 1 is used as int by \"%1$d\" and as char * by \"%1$s\""},
      {"%0$d", {}, "argument number 0 in \"%0$d\""},
      {"%99999$d", {}, "argument number too large in \"%99999$d\""},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(row.text);
    CFormat f = parse_c_format(row.text);
    EXPECT_EQ(row.error, f.error);
    EXPECT_EQ(row.error[0] == '\0', f.valid);
    // The argument list of a refused format is not compared, so the empty types in the error rows
    // claim nothing about it.
    if (!f.valid) continue;
    std::vector<std::string> types;
    for (const auto& a : f.arguments) types.push_back(a.type);
    EXPECT_EQ(row.types, types);
  }
}

TEST(CFormatTest, PercentNIsFlagged) {
  CFormat f = parse_c_format("%s wrote %hn bytes");
  EXPECT_TRUE(f.valid);
  // A format with %n is still valid; this flag alone tells that a call would store through an
  // argument.
  EXPECT_TRUE(f.writes_memory);
  EXPECT_EQ("%hn", f.unsafe_conversion);
  // Value line and offset, both from 0: "%s wrote " is nine characters long.
  EXPECT_EQ((FormatPosition{0, 9}), f.unsafe_at);
  // Of two, the first.
  f = parse_c_format("%s%hhn, %n");
  EXPECT_EQ("%hhn", f.unsafe_conversion);
  EXPECT_EQ((FormatPosition{0, 2}), f.unsafe_at);
  // "% n" is %n too: the reason texts only GetLocaleText uses are never
  // taken for formats.
  EXPECT_TRUE(parse_c_format("100% natural").writes_memory);
  EXPECT_FALSE(parse_c_format("100%% natural").writes_memory);
}

TEST(CFormatTest, ValueLinesFormOneFormat) {
  // Argument numbers run across the lines: the first line alone would be refused, since it uses
  // argument 2 but not 1.
  CFormat f = parse_c_format_lines({"%2$s minutes", "of %1$d"});
  ASSERT_TRUE(f.valid);
  ASSERT_EQ(2u, f.arguments.size());
  EXPECT_EQ("int", f.arguments[0].type);
  // A conversion cannot run on into the next line: simply joined, the two would read "50%done",
  // with a %d in it.
  EXPECT_EQ("a lone % at the end of a line", parse_c_format_lines({"50%", "done"}).error);
}

TEST(CFormatTest, PositionsOfConversions) {
  // Each argument's conversion, in its value line; numbered ones where the
  // argument is first used.
  CFormat f = parse_c_format_lines({"a %2$s b", "", "  %1$*3$d %2$s"});
  ASSERT_TRUE(f.valid) << f.error;
  std::vector<FormatPosition> at;
  for (const auto& a : f.arguments) at.push_back(a.at);
  // Argument 1 and the width from argument 3 share the conversion "%1$*3$d", hence {2, 2} twice.
  // Argument 2 keeps its first place although the last line uses it again.
  EXPECT_EQ((std::vector<FormatPosition>{{2, 2}, {0, 2}, {2, 2}}), at);
  f = parse_c_format_lines({"%d", "x %n %n"});
  EXPECT_EQ((FormatPosition{1, 2}), f.unsafe_at);
  // An error at a conversion is placed there; one that no conversion makes
  // has no place.
  struct Row {
    std::vector<std::string> lines;
    std::optional<FormatPosition> at;
  };
  // Where two conversions clash, the later one is the place: "%1$s" at 5 in "%1$d %1$s". In "%2$d"
  // it is argument 1 that is missing, and no conversion stands for it.
  const std::vector<Row> rows = {
      {{"ok %d", "50%"}, FormatPosition{1, 2}},
      {{"%d %q"}, FormatPosition{0, 3}},
      {{"%1$d", "%s"}, FormatPosition{1, 0}},
      {{"%1$d %1$s"}, FormatPosition{0, 5}},
      {{"%2$d"}, std::nullopt},
  };
  for (const Row& row : rows) {
    CFormat g = parse_c_format_lines(row.lines);
    EXPECT_FALSE(g.valid);
    EXPECT_EQ(row.at, g.error_at) << g.error;
  }
}

// An English/translation pair and the difference lint reports.
struct PairRow {
  const char* name;
  const char* english;
  const char* translation;
  const char* difference;  // "" when they agree
};

TEST(CFormatTest, TranslationAgainstEnglish) {
  // Arguments are compared by C type, not by letter: %d, %i and %c all take an int. "%*d" takes
  // the width first and the value second, so dropping the star loses argument 2.
  const std::vector<PairRow> rows = {
      {"same", "%d of %s", "%d von %s", ""},
      {"different type", "%d min", "%s min",
       "argument 1: English has %d (int), the translation has %s (char *)"},
      {"d is i, c is int", "%d %c", "%i %d", ""},
      {"length modifier", "%ld", "%d",
       "argument 1: English has %ld (long), the translation has %d (int)"},
      {"unsigned family", "%u", "%x", ""},
      {"fewer", "%d of %d", "%d",
       "argument 2: English has %d (int), the translation has none"},
      {"more", "%d", "%d %s",
       "argument 2: English has none, the translation has %s (char *)"},
      {"reordered numbered", "%s has %d", "%2$d bei %1$s", ""},
      {"reordered wrongly", "%s has %d", "%1$d bei %2$s",
       "argument 1: English has %s (char *), the translation has %1$d (int)"},
      {"percent sign", "%d%%", "%d %%", ""},
      {"star width", "%*d", "%d",
       "argument 2: English has %*d (int), the translation has none"},
      {"the % f trap", "%d free", "%d % frei",
       "argument 2: English has none, the translation has % f (double)"},
  };
  for (const PairRow& row : rows) {
    SCOPED_TRACE(row.name);
    CFormat e = parse_c_format(row.english), t = parse_c_format(row.translation);
    ASSERT_TRUE(e.valid) << e.error;
    ASSERT_TRUE(t.valid) << t.error;
    // 99 is an index no row names, so finding it unchanged shows that agreement leaves the
    // argument alone. "argument " is nine characters, so difference[9] is the number's digit: '2'
    // - '1' gives index 1. This holds for one-digit numbers only.
    size_t argument = 99;
    EXPECT_EQ(row.difference, format_difference(e, t, &argument));
    // The index of the argument the message names.
    if (row.difference[0])
      EXPECT_EQ(row.difference[9] - '1', (int)argument);
    else
      EXPECT_EQ(99u, argument);
  }
}

}  // namespace
}  // namespace locale_keys
