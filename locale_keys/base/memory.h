// How a command that runs once keeps the memory it frees.
#ifndef LOCALE_KEYS_BASE_MEMORY_H_
#define LOCALE_KEYS_BASE_MEMORY_H_

namespace locale_keys {

// Keeps the memory the process frees for what it allocates next (in child
// processes it starts, too), instead of giving it back to the system and
// having it faulted in again; blocks up to 32 MiB (the most glibc takes
// here), such as a file's bytes, come from the heap, where they are used
// again, instead of a mapping of their own each. For a command that runs
// once and allocates and frees much the same on many threads; not for one
// that runs on, such as the language server.
void keep_freed_memory();

}  // namespace locale_keys

#endif  // LOCALE_KEYS_BASE_MEMORY_H_
