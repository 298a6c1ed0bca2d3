// A plain model of the locale file loader, for checking the real one.
//
// It reads with fgets into a 512-byte buffer and applies the format rules
// to each piece as a C string, with a vector for the keys: the simplest
// form of the loader, with none of the tool's shortcuts.
#ifndef LOCALE_KEYS_TEST_TESTS_REFERENCE_LOCALE_H_
#define LOCALE_KEYS_TEST_TESTS_REFERENCE_LOCALE_H_

#include <random>
#include <string>
#include <vector>

struct ReferenceLoad {
  int result;                     // what load_locale_keys returns
  std::vector<std::string> keys;  // the keys, in order
  std::string err;                // the FAIL lines
};

// Loads `path` (a regular file) the way the format says, printing it as
// `shown` (default: `path`) in its lines.
ReferenceLoad ReferenceLoadLocale(const std::string& path, const std::string& shown = "");

// Random locale text of at least `target` bytes built from the pieces that
// matter: brackets, keys (among them [k0] to [k2999]), hyphens, blanks, line
// ends, NUL bytes and lines longer than a piece.
std::string RandomLocale(std::mt19937* rng, size_t target);

#endif  // LOCALE_KEYS_TEST_TESTS_REFERENCE_LOCALE_H_
