// Random project trees and random edits of them, for the tests that hold
// the language server's findings to lint's: English with plain and printf
// texts (and now and then an entry without value), translations with every
// kind of lint finding, sources with calls of English keys, keys English
// lacks, near misses, long lines, CRLF and bytes that are not UTF-8.
#ifndef LOCALE_KEYS_TEST_TESTS_RANDOM_PROJECT_H_
#define LOCALE_KEYS_TEST_TESTS_RANDOM_PROJECT_H_

#include <map>
#include <random>
#include <string>

class RandomProject {
 public:
  // One change of one file.
  struct Edit {
    std::string path;  // project path
    std::string text;  // the new content
    bool remove;       // the file goes (text is "")
  };

  explicit RandomProject(unsigned seed);

  // The project's files, by path.
  const std::map<std::string, std::string>& files() const { return files_; }

  // A random change (a new, changed or removed source file or translation,
  // or changed English), applied to files().
  Edit NextEdit();

  // Writes files() under `root`.
  void WriteTo(const std::string& root) const;

 private:
  std::string Key();
  std::string EnglishText();
  std::string TranslationText();
  std::string SourceText();
  int Pick(int n) { return (int)(rng_() % (unsigned)n); }

  std::mt19937 rng_;
  std::map<std::string, std::string> files_;
};

#endif  // LOCALE_KEYS_TEST_TESTS_RANDOM_PROJECT_H_
