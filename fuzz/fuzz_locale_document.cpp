// Fuzz target: the locale document reader against the test's own loader,
// with the input as a locale file: both must see the same keys in the same
// order and the same entries without value, and the entries must tile the
// file from the first header to its end. The other users of the piece
// splitter are held to them too: the position map, the fix planner and
// the history's reading of texts.
#include "document_check.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxFuzzInput) return 0;
  std::string difference = CompareDocumentWithLoader(InputFile(data, size));
  FUZZ_CHECK(difference.empty(), difference);
  return 0;
}
