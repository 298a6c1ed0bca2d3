// Writes a large synthetic project tree for timing the tool.
//
// Usage: gen_tree DIR FILES KEYS TRANSLATIONS [BYTES_PER_FILE] [SEED]
//
// The tree passes every check: each English key is used by a literal call or
// is a dynamic key, and every translation has every English key. About one
// line in eight holds a locale call, so a 12,500-byte file holds about 40.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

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

const char* const kCodeLines[] = {
    "#include <stdio.h>\n",
    "#include \"session.h\"\n",
    "\n",
    "static int session_round_count(const struct session *s) {\n",
    "  int total = 0;\n",
    "  for (int i = 0; i < s->round_count; i++) total += s->rounds[i].breaths;\n",
    "  return total;\n",
    "}\n",
    "  /* Keep the timer running while the window is hidden. */\n",
    "  if (state->paused && !state->tray_visible) return;\n",
    "  char text[256];\n",
    "  snprintf(text, sizeof text, \"%d:%02d\", minutes, seconds);\n",
    "  gtk_label_set_text(GTK_LABEL(widgets->timer_label), text);\n",
    "  g_signal_connect(button, \"clicked\", G_CALLBACK(on_start_clicked), app);\n",
    "    case PHASE_INHALE: next = PHASE_HOLD; break;\n",
    "  double progress = (double)elapsed_ms / (double)phase_length_ms;\n",
    "  cairo_arc(cr, cx, cy, radius * progress, 0, 2 * G_PI);\n",
    "  }\n",
    "  return FALSE;\n",
    "  sync_queue_push(&app->sync, SYNC_EVENT_SESSION_SAVED, session->id);\n",
    "  settings_set_int(app->settings, \"rounds\", value);\n",
    "  /* The key below is built at run time; see the dynamic keys. */\n",
    "  habit_stats_update(&app->stats, today, minutes);\n",
    "}\n\n",
};
const size_t kCodeLineCount = sizeof kCodeLines / sizeof kCodeLines[0];

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s DIR FILES KEYS TRANSLATIONS [BYTES_PER_FILE] [SEED]\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  long files = atol(argv[2]), key_count = atol(argv[3]), translations = atol(argv[4]);
  long bytes_per_file = argc > 5 ? atol(argv[5]) : 12500;
  if (argc > 6) rng_state ^= strtoull(argv[6], nullptr, 10) * 0x9E3779B97F4A7C15ull;

  // English: literal keys, then a few dynamic keys that need no literal.
  std::vector<std::string> literal_keys;
  for (long i = 0; i < key_count; i++) {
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
      if (Next() % 8 == 0) {
        // Every key is used once before keys repeat at random.
        const std::string& key =
            call_no < key_count ? literal_keys[call_no] : literal_keys[Next() % key_count];
        call_no++;
        if (Next() % 5 < 3)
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
