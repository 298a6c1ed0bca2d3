/*
 * Runs check_edit on real files, links, directories and a FIFO, and compares the exact wording of
 * each refusal. Check folds the refusal, its permission flag and the same-file result into one
 * string. The document's bytes and key count are passed separately from the file on disk, so a row
 * can claim content that the file does not hold.
 */
#include "edit/write_safety.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "project_dir.h"
#include "test_util.h"

namespace locale_keys {
namespace {

// The helpers are public because the row lambdas call them through a WriteSafetyTest pointer,
// which a derived test class may not do with protected members.
class WriteSafetyTest : public ProjectDir {
 public:
  using ProjectDir::Fifo;
  using ProjectDir::Mkdir;
  using ProjectDir::Path;
  using ProjectDir::Symlink;
  using ProjectDir::Write;
  std::string Base() const { return base_; }

 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    Write("locales/de.txt", "[a]\nA\n");
    Enter();
    // Must follow Enter, as "." is resolved against the working directory, like the relative names
    // given to check_edit.
    root_real_ = real_path(".");
  }
  // check_edit of `name`, read as `doc`, with `keys_after` keys: its
  // refusal, "(permission) " before one that is only a write's, or "same
  // file"; and its write_path.
  std::string Check(const std::string& name, const std::string& doc_bytes = "[a]\nA\n",
                    int keys_after = 1, bool readable = true, std::string* write_path = nullptr) {
    LocaleDocument doc;
    parse_locale_document(doc_bytes, &doc);
    EditTarget target{name, &doc, readable, keys_after, ""};
    bool same_file = false;
    WriteRefusal r = check_edit(&target, root_real_, &planned_, &same_file);
    if (write_path) *write_path = target.write_path;
    if (same_file) return "same file";
    return (r.permission ? "(permission) " : "") + r.why;
  }

  std::string root_real_;
  // Carried from one Check to the next within a test, so a file checked twice comes back as "same
  // file" unless this is cleared.
  PlannedFiles planned_;
};

TEST_F(WriteSafetyTest, RefusesWhatAnEditCouldHarm) {
  struct Row {
    const char* name;
    std::function<void(WriteSafetyTest*)> make;
    std::string file, doc, why;
    int keys_after;
  };
  const std::vector<Row> rows = {
      {"fine", [](WriteSafetyTest*) {}, "locales/de.txt", "[a]\nA\n", "", 1},
      {"missing", [](WriteSafetyTest*) {}, "locales/gone.txt", "", "cannot be read", 1},
      {"dangling link", [](WriteSafetyTest* t) { t->Symlink("nowhere.txt", "locales/dl.txt"); },
       "locales/dl.txt", "", "is a symbolic link to nothing", 1},
      {"link out of the project",
       [](WriteSafetyTest* t) {
         WriteFile(t->Base() + "/outside.txt", "[a]\nA\n");
         // A link's target is resolved from the link's own directory: one step up from locales is
         // the project root, the second leaves it.
         t->Symlink("../../outside.txt", "locales/out.txt");
       },
       "locales/out.txt", "[a]\nA\n",
       "is a symbolic link to a file outside the project (%BASE%/outside.txt)", 1},
      {"directory", [](WriteSafetyTest* t) { t->Mkdir("locales/d.txt"); }, "locales/d.txt", "",
       "is not a regular file", 1},
      {"FIFO", [](WriteSafetyTest* t) { t->Fifo("locales/f.txt"); }, "locales/f.txt", "",
       "is not a regular file", 1},
      {"header inside a longer line", [](WriteSafetyTest*) {}, "locales/de.txt",
       "[a]\n" + std::string(511, 'v') + "[b]\nB\n",
       "has a header inside a longer line (line 3), where an edit could split the line", 2},
      {"too many keys", [](WriteSafetyTest*) {}, "locales/de.txt", "[a]\nA\n",
       "would hold 2049 keys, more than the test holds (2048)", 2049},
      {"no write bit, even for root",
       [](WriteSafetyTest* t) {
         t->Write("locales/ro.txt", "[a]\nA\n");
         chmod(t->Path("locales/ro.txt").c_str(), 0444);
       },
       "locales/ro.txt", "[a]\nA\n", "(permission) is not writable", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.make(this);
    // Several rows use locales/de.txt, and check_edit plans a file before it looks at its content,
    // so even a refused one would be "same file" in a later row.
    planned_.clear();
    EXPECT_EQ(Replace(row.why, "%BASE%", real_path(base_)),
              Check(row.file, row.doc, row.keys_after));
  }
  // The file itself is fine on disk; readable = false alone brings the refusal.
  EXPECT_EQ("cannot be read", Check("locales/de.txt", "", 1, false));
}

TEST_F(WriteSafetyTest, LinksInsideAreWrittenAtTheirTargetAndOnce) {
  Write("shared/de.txt", "[a]\nA\n");
  Symlink("../shared/de.txt", "locales/linked.txt");
  std::string write_path;
  EXPECT_EQ("", Check("locales/linked.txt", "[a]\nA\n", 1, true, &write_path));
  EXPECT_EQ("shared/de.txt", write_path);
  // The same file under its own name: planned already.
  EXPECT_EQ("same file", Check("shared/de.txt", "[a]\nA\n", 1, true, &write_path));

  // A directory without a write bit: refused for the write, even for root.
  Write("locked/de.txt", "[a]\nA\n");
  // The file keeps its own write bits, so only the directory check can refuse it.
  chmod(Path("locked").c_str(), 0555);
  EXPECT_EQ("(permission) is in a directory that is not writable (locked)", Check("locked/de.txt"));
  // Deleting the file inside needs write permission on the directory.
  chmod(Path("locked").c_str(), 0755);
}

}  // namespace
}  // namespace locale_keys
