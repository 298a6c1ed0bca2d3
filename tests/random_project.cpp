/*
 * Keeps a whole project in memory as a map from path to text. The constructor fills it from the
 * three text builders, NextEdit changes one entry and returns the same change to the caller, and
 * WriteTo puts the current state on disk. Every choice is drawn from rng_ in turn, so adding,
 * dropping or reordering a draw changes what a given seed produces from there on.
 */
#include "random_project.h"

#include <vector>

#include "test_util.h"

namespace {

// Keys English may have: plain ones, dynamic ones ("skip_button"), near
// misses of each other, and keys that are not UTF-8 or hold multi-byte text.
const char* const kKeys[] = {"menu_start", "menu_stats", "title",      "rounds_left", "session_done",
                             "skip_button", "k\xc3\xa9y", "bad\xff", "a",           "sun_%d"};
// Keys only sources and translations use: slips of the keys above, others.
const char* const kOtherKeys[] = {"menu_strat", "titel", "old_key", "rounds_lef"};
// Texts: plain, printf formats of several kinds, invalid and unsafe ones.
const char* const kTexts[] = {"Start", "%d of %d left", "%s done", "100%", "%n", "%1$s %2$d",
                              "Ton \xc3\xa9\xf0\x9f\x98\x80", "% f", "%ld", "x\xfey"};

}  // namespace

RandomProject::RandomProject(unsigned seed) : rng_(seed) {
  files_["locales/en.txt"] = EnglishText();
  // NextEdit never touches this list, so the es and pt_BR files it may add stay unlisted.
  files_["locales/index.txt"] = "de\nfr\n";
  for (const char* path : {"locales/de.txt", "locales/fr.txt"}) files_[path] = TranslationText();
  for (const char* path : {"src/a.c", "src/b.c", "src/ui/c.h", "vendor/dovra/src/v.c"})
    files_[path] = SourceText();
}

std::string RandomProject::Key() {
  // One key in five is a slip or stranger that EnglishText cannot produce. The 4 and 10 are the
  // array lengths and must change with the arrays.
  return Pick(5) == 0 ? kOtherKeys[Pick(4)] : kKeys[Pick(10)];
}

std::string RandomProject::EnglishText() {
  // Drawn once, so a file has the same line end throughout.
  const std::string eol = Pick(4) == 0 ? "\r\n" : "\n";
  std::string text = Pick(3) == 0 ? "intro" + eol : "";
  // Now and then no keys at all.
  for (int i = 0, n = Pick(20) == 0 ? 0 : 2 + Pick(9); i < n; i++) {
    // Keys are drawn with replacement, so an English text can hold the same key twice.
    text += "[" + std::string(kKeys[Pick(10)]) + "]" + eol;
    // Now and then an entry without value: English then stops the test.
    if (Pick(25) != 0) text += std::string(kTexts[Pick(10)]) + eol;
    if (Pick(3) == 0) text += std::string(Pick(2) ? "---" : "") + eol;
  }
  return text;
}

std::string RandomProject::TranslationText() {
  const std::string eol = Pick(4) == 0 ? "\r\n" : "\n";
  std::string text;
  // Zero entries is a possible draw and gives an empty translation.
  for (int i = 0, n = Pick(12); i < n; i++) {
    text += "[" + Key() + "]" + eol;
    if (Pick(6) != 0) text += std::string(kTexts[Pick(10)]) + eol;
    if (Pick(2) == 0) text += eol;
  }
  return text;
}

std::string RandomProject::SourceText() {
  std::string text;
  for (int i = 0, n = Pick(12); i < n; i++) {
    switch (Pick(7)) {
      case 0: text += "  GetLocaleText(\"" + Key() + "\");"; break;
      case 1: text += "  FormatLocaleText(buf, sizeof buf, \"" + Key() + "\", n);"; break;
      case 2: text += "/* \xc3\xa9\xf0\x9f\x98\x80 */ x = GetLocaleText(\"" + Key() + "\");"; break;
      // The blanks alone exceed the 2047 characters that the scan in reference_scan.cpp reads at
      // once, so the call falls into a later piece.
      case 3: text += std::string(2100, ' ') + "GetLocaleText(\"" + Key() + "\")"; break;
      // An argument that is no string literal, followed by a byte that is not UTF-8.
      case 4: text += "GetLocaleText(name); \xff"; break;
      case 5: text += "GetLocaleText(\"" + Key() + "\") + GetLocaleText(\"" + Key() + "\")"; break;
      default: text += "int x;"; break;
    }
    text += Pick(5) == 0 ? "\r\n" : "\n";
  }
  return text;
}

RandomProject::Edit RandomProject::NextEdit() {
  std::vector<std::string> sources, translations;
  for (const auto& [path, text] : files_) {
    // The size test keeps size() - 2 from wrapping around on a short path.
    if (path.size() > 2 && (path.compare(path.size() - 2, 2, ".c") == 0 || path.compare(path.size() - 2, 2, ".h") == 0))
      sources.push_back(path);
    else if (path != "locales/en.txt" && path != "locales/index.txt")
      translations.push_back(path);
  }
  Edit edit{"", "", false};
  // Out of 20 draws, 9 rewrite a source, 2 go to src/new, 4 rewrite a translation, 2 go to es or
  // pt_BR and 3 rewrite English.
  const int kind = Pick(20);
  if (kind < 9 && !sources.empty()) {
    edit.path = sources[(size_t)Pick((int)sources.size())];
    edit.text = SourceText();
  } else if (kind < 11) {
    edit.path = "src/new/n" + std::to_string(Pick(3)) + ".c";
    // Only a file that exists can be removed, and then half the time; otherwise it is created or
    // rewritten.
    edit.remove = files_.count(edit.path) && Pick(2) == 0;
    if (!edit.remove) edit.text = SourceText();
  } else if (kind < 15 && !translations.empty()) {
    edit.path = translations[(size_t)Pick((int)translations.size())];
    edit.text = TranslationText();
  } else if (kind < 17) {
    edit.path = Pick(2) ? "locales/es.txt" : "locales/pt_BR.txt";
    edit.remove = files_.count(edit.path) && Pick(2) == 0;
    if (!edit.remove) edit.text = TranslationText();
  } else {
    edit.path = "locales/en.txt";
    edit.text = EnglishText();
  }
  if (edit.remove) files_.erase(edit.path);
  else files_[edit.path] = edit.text;
  return edit;
}

void RandomProject::WriteTo(const std::string& root) const {
  for (const auto& [path, text] : files_) WriteFile(root + "/" + path, text);
}
