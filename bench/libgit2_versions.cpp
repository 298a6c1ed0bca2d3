// Reads every version of the locale files the way the outdated-translation
// rule needs them, with libgit2 instead of the git program: the first
// parents from HEAD, and each new blob under locales/ in commit order,
// newest first. bench/history.sh times it against the git program doing
// the same (git log --raw of locales/, then git cat-file --batch).
//
// Usage: libgit2_versions DIR       (DIR: a repository's work tree)
#include <git2.h>
#include <stdio.h>

#include <string>
#include <unordered_set>

int main(int argc, char** argv) {
  git_libgit2_init();
  git_repository* repo;
  git_oid head;
  git_commit* commit;
  if (argc != 2 || git_repository_open_ext(&repo, argv[1], 0, nullptr) != 0 ||
      git_reference_name_to_id(&head, repo, "HEAD") != 0 || git_commit_lookup(&commit, repo, &head) != 0) {
    fprintf(stderr, "libgit2_versions: %s\n", git_error_last() ? git_error_last()->message : "no repository");
    return 1;
  }
  std::unordered_set<std::string> seen;
  size_t blobs = 0, bytes = 0;
  git_oid last_dir;
  bool have_dir = false;
  while (commit) {
    git_tree* tree;
    git_tree_entry* entry;
    git_commit_tree(&tree, commit);
    if (git_tree_entry_bypath(&entry, tree, "locales") == 0) {
      // Only where locales/ changed: its tree id tells.
      git_oid dir = *git_tree_entry_id(entry);
      if (!have_dir || !git_oid_equal(&dir, &last_dir)) {
        git_tree* files;
        git_tree_lookup(&files, repo, &dir);
        for (size_t i = 0; i < git_tree_entrycount(files); i++) {
          const git_oid* id = git_tree_entry_id(git_tree_entry_byindex(files, i));
          char hex[GIT_OID_HEXSZ + 1];
          git_oid_tostr(hex, sizeof hex, id);
          git_blob* blob;
          if (!seen.insert(hex).second || git_blob_lookup(&blob, repo, id) != 0) continue;
          bytes += (size_t)git_blob_rawsize(blob);
          blobs++;
          git_blob_free(blob);
        }
        git_tree_free(files);
        last_dir = dir;
        have_dir = true;
      }
      git_tree_entry_free(entry);
    }
    git_tree_free(tree);
    git_commit* parent = nullptr;
    if (git_commit_parentcount(commit) > 0) git_commit_parent(&parent, commit, 0);
    git_commit_free(commit);
    commit = parent;
  }
  printf("%zu blobs, %zu bytes\n", blobs, bytes);
  git_repository_free(repo);
  git_libgit2_shutdown();
  return 0;
}
