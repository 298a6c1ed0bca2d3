// Writes a large synthetic project tree for timing the tool.
//
// Usage: gen_tree DIR FILES KEYS TRANSLATIONS [BYTES_PER_FILE] [SEED] [OPTION ...]
//
// The tree passes every check: each English key is used by a literal call or
// is a dynamic key, and every translation has every English key. By default
// about one line in eight holds a locale call (so a 12,500-byte file holds
// about 40), three in five of them GetLocaleText, and the keys are 22 bytes
// long. The options shape the calls:
//   --calls-per-line=P/Q   a line holds a call with probability P/Q (1/8)
//   --get-share=P/Q        a call is GetLocaleText with probability P/Q (3/5);
//   --get-share=alternate  GetLocaleText and FormatLocaleText in turn
//   --key-bytes=MIN-MAX    key lengths drawn evenly from MIN to MAX (4 to 127)
// The defaults give the same tree, byte for byte, as before the options.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "code_lines.h"

namespace {

unsigned long long rng_state = 88172645463325252ull;

unsigned long long Next() {
  rng_state ^= rng_state << 13;
  rng_state ^= rng_state >> 7;
  rng_state ^= rng_state << 17;
  return rng_state;
}

void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      if (mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) {
        perror(path.c_str());
        exit(1);
      }
    }
  }
}

void WriteFile(const std::string& path, const std::string& content) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(content.data(), 1, content.size(), f) != content.size() || fclose(f) != 0) {
    perror(path.c_str());
    exit(1);
  }
}


// A probability as a fraction: true for num out of every den draws.
struct Fraction {
  unsigned long long num, den;
};

bool ParseFraction(const char* text, Fraction* f) {
  char* end;
  unsigned long long num = strtoull(text, &end, 10);
  if (end == text || *end != '/') return false;
  const char* den_text = end + 1;
  unsigned long long den = strtoull(den_text, &end, 10);
  if (end == den_text || *end != '\0' || den == 0 || num > den) return false;
  *f = {num, den};
  return true;
}

// How the calls of the tree look.
struct CallShape {
  Fraction calls_per_line = {1, 8};
  Fraction get_share = {3, 5};
  bool alternate = false;    // GetLocaleText and FormatLocaleText in turn
  long key_min = 0, key_max = 0;  // 0: the fixed 22-byte names
};

// Reads the options after the positional arguments; exits on a bad one.
CallShape ParseShape(int argc, char** argv, int first) {
  CallShape shape;
  for (int i = first; i < argc; i++) {
    const char* arg = argv[i];
    bool ok = false;
    if (strncmp(arg, "--calls-per-line=", 17) == 0) {
      ok = ParseFraction(arg + 17, &shape.calls_per_line);
    } else if (strcmp(arg, "--get-share=alternate") == 0) {
      ok = shape.alternate = true;
    } else if (strncmp(arg, "--get-share=", 12) == 0) {
      ok = ParseFraction(arg + 12, &shape.get_share);
    } else if (strncmp(arg, "--key-bytes=", 12) == 0) {
      char* end;
      shape.key_min = strtol(arg + 12, &end, 10);
      if (*end == '-') shape.key_max = strtol(end + 1, &end, 10);
      ok = *end == '\0' && shape.key_min >= 4 && shape.key_max >= shape.key_min &&
           shape.key_max <= 127;
    }
    if (!ok) {
      fprintf(stderr, "gen_tree: bad option %s\n", arg);
      exit(2);
    }
  }
  return shape;
}

// Key `i` of `len` bytes: a readable stem cut or repeated to fit, then "_"
// and `i` in base 36, which keeps the keys apart.
std::string KeyOfLength(long i, long len) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id;
  for (long v = i; id.empty() || v > 0; v /= 36) id.insert(id.begin(), kDigits[v % 36]);
  static const char kStem[] = "screen_title_label_menu_button_hint_text_";
  std::string key;
  while ((long)(key.size() + id.size() + 1) < len) key += kStem[key.size() % (sizeof kStem - 1)];
  return key + "_" + id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr,
            "usage: %s DIR FILES KEYS TRANSLATIONS [BYTES_PER_FILE] [SEED] "
            "[--calls-per-line=P/Q] [--get-share=P/Q|alternate] [--key-bytes=MIN-MAX]\n",
            argv[0]);
    return 2;
  }
  std::string root = argv[1];
  long files = atol(argv[2]), key_count = atol(argv[3]), translations = atol(argv[4]);
  int positional = 5;
  while (positional < argc && positional < 7 && strncmp(argv[positional], "--", 2) != 0)
    positional++;
  long bytes_per_file = positional > 5 ? atol(argv[5]) : 12500;
  if (positional > 6) rng_state ^= strtoull(argv[6], nullptr, 10) * 0x9E3779B97F4A7C15ull;
  const CallShape shape = ParseShape(argc, argv, positional);

  // English: literal keys, then a few dynamic keys that need no literal.
  std::vector<std::string> literal_keys;
  for (long i = 0; i < key_count; i++) {
    if (shape.key_max > 0) {
      long len = shape.key_min + (long)(Next() % (unsigned long long)(shape.key_max - shape.key_min + 1));
      literal_keys.push_back(KeyOfLength(i, len));
      continue;
    }
    char key[64];
    snprintf(key, sizeof key, "screen_%03ld_label_%04ld", i % 97, i);
    literal_keys.push_back(key);
  }
  std::vector<std::string> dynamic_keys = {"theme_sky", "theme_ocean", "theme_forest",
                                           "exercise_zelmit", "exercise_meditation"};
  for (int i = 1; i <= 12; i++) dynamic_keys.push_back("sun_salutation_step_" + std::to_string(i));
  std::string en;
  for (const auto& k : literal_keys) en += "[" + k + "]\nThe English text of " + k + ".\n\n";
  for (const auto& k : dynamic_keys) en += "[" + k + "]\nDynamic text\n\n";
  MakeDirs(root + "/locales");
  WriteFile(root + "/locales/en.txt", en);
  std::string index;
  for (long t = 0; t < translations; t++) {
    char name[32];
    snprintf(name, sizeof name, "t%02ld.txt", t);
    index += std::string(name) + "\n";
    std::string tr;
    for (const auto& k : literal_keys) tr += "[" + k + "]\nTranslated text for " + k + ".\n\n";
    for (const auto& k : dynamic_keys) tr += "[" + k + "]\nTranslated\n\n";
    WriteFile(root + "/locales/" + name, tr);
  }
  WriteFile(root + "/locales/index.txt", index);

  // Sources: nine in ten under src, the rest under vendor/dovra/src; one in
  // five a header; fifty files a directory, two levels deep.
  long call_no = 0;
  for (long f = 0; f < files; f++) {
    char dir[128], name[64];
    const char* base = (f % 10 == 9) ? "vendor/dovra/src" : "src";
    snprintf(dir, sizeof dir, "%s/mod_%03ld/part_%02ld", base, f / 1000, (f / 50) % 20);
    snprintf(name, sizeof name, "file_%05ld.%s", f, (f % 5 == 4) ? "h" : "c");
    std::string path = root + "/" + dir;
    if (f % 50 == 0 || f % 10 == 9) MakeDirs(path);
    std::string content;
    content.reserve(bytes_per_file + 200);
    while ((long)content.size() < bytes_per_file) {
      if (Next() % shape.calls_per_line.den < shape.calls_per_line.num) {
        // Every key is used once before keys repeat at random.
        const std::string& key =
            call_no < key_count ? literal_keys[call_no] : literal_keys[Next() % key_count];
        call_no++;
        bool get = shape.alternate ? call_no % 2 == 1
                                   : Next() % shape.get_share.den < shape.get_share.num;
        if (get)
          content += "  gtk_label_set_text(label, GetLocaleText(\"" + key + "\"));\n";
        else
          content += "  FormatLocaleText(text, sizeof text, \"" + key + "\", count);\n";
      } else {
        content += kCodeLines[Next() % kCodeLineCount];
      }
    }
    WriteFile(path + "/" + name, content);
  }
  printf("%s: %ld files, %ld calls, %zu English keys, %ld translations\n", root.c_str(), files,
         call_no, literal_keys.size() + dynamic_keys.size(), translations);
  return 0;
}
