// Fuzz target: the printf format parser against glibc's parse_printf_format
// (<printf.h>), an independent reading of the same grammar.
//
// For every text the parser takes as a valid format, glibc must count the
// same arguments, of matching types. The two differ on purpose where the
// parser is stricter than glibc: it rejects what gettext's c-format check
// rejects (%m, %C, %S, the 'I' flag, the q and Z lengths, L with integer
// conversions, h or hh with c, s or p), mixed numbered and unnumbered
// conversions, and numbered arguments left unused; such texts are not
// compared. It also gives %c the type int, as the argument is passed,
// where glibc says PA_CHAR; it tells %ls and %lc from %s and %c, which
// glibc's parser does not; and it keeps the signedness of integers and the
// names of their sizes (long, long long, size_t), where glibc's types carry
// only the size.
#include <printf.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "text/printf_format.h"

namespace {

// Inputs are value lines: short texts. 4 KiB holds hundreds of conversions.
const size_t kMaxFormat = 4096;

bool matches(const std::string& type, int glibc) {
  if (!type.empty() && type.back() == '*' && type != "char *" && type != "wchar_t *" &&
      type != "void *")
    return (glibc & PA_FLAG_PTR) != 0;  // %n
  if (type == "int") return glibc == PA_INT || glibc == PA_CHAR;
  if (type == "unsigned int") return glibc == PA_INT;
  if (type == "signed char" || type == "unsigned char") return glibc == PA_CHAR;
  if (type == "short" || type == "unsigned short") return glibc == (PA_INT | PA_FLAG_SHORT);
  // glibc flags an integer by its size: on LP64 long long is PA_FLAG_LONG,
  // like long, intmax_t, size_t and ptrdiff_t.
  if (type == "long" || type == "unsigned long" || type == "long long" ||
      type == "unsigned long long" || type == "intmax_t" || type == "uintmax_t" ||
      type == "ssize_t" || type == "size_t" || type == "ptrdiff_t" || type == "unsigned ptrdiff_t")
    return glibc == (PA_INT | PA_FLAG_LONG) || glibc == (PA_INT | PA_FLAG_LONG_LONG);
  if (type == "double") return glibc == PA_DOUBLE;
  if (type == "long double") return glibc == (PA_DOUBLE | PA_FLAG_LONG_DOUBLE);
  if (type == "char *") return glibc == PA_STRING;
  // glibc's parser gives %ls and %lc the types of %s and %c.
  if (type == "wchar_t *") return glibc == PA_WSTRING || glibc == PA_STRING;
  if (type == "wint_t") return glibc == PA_WCHAR || glibc == PA_CHAR;
  if (type == "void *") return glibc == PA_POINTER;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxFormat) return 0;
  // A value line's text ends at its first NUL byte.
  std::string text((const char*)data, strnlen((const char*)data, size));
  locale_keys::CFormat format = locale_keys::parse_c_format(text);
  if (!format.valid) {
    FUZZ_CHECK(!format.error.empty(), text);
    return 0;
  }
  size_t count = parse_printf_format(text.c_str(), 0, nullptr);
  FUZZ_CHECK(count == format.arguments.size(),
             text + ": glibc counts " + std::to_string(count) + ", the parser " +
                 std::to_string(format.arguments.size()));
  std::vector<int> types(count + 1);
  parse_printf_format(text.c_str(), count, types.data());
  for (size_t i = 0; i < count; i++)
    FUZZ_CHECK(matches(format.arguments[i].type, types[i]),
               text + ": argument " + std::to_string(i + 1) + " is " + format.arguments[i].type +
                   " to the parser, " + std::to_string(types[i]) + " to glibc");
  return 0;
}
