// The taking of calls at the places the pass over a file's bytes finds
// (scan/byte_pass.h): their keys (scan/call_extract.h), a batch of places
// at a time, then the lookup of those keys in English.
//
// Taking all the keys of a batch first, with a hash and a prefetch of the
// index entry for each, and looking them up after, lets the processor
// fetch the entries while it takes the next keys, instead of waiting for
// each in turn. The keys are handed on in order, to an action the caller
// gives, with the slot English holds each in.
#ifndef LOCALE_KEYS_TEST_SCAN_CALL_TAKER_H_
#define LOCALE_KEYS_TEST_SCAN_CALL_TAKER_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "locale_keys_core/key_set.h"
#include "scan/byte_pass.h"
#include "scan/call_extract.h"

// A key taken from a call, waiting for its lookup (32 bytes).
struct key_job {
  const char* key;
  uint32_t hash;
  uint16_t column;  // 1-based byte of its piece where it starts
  uint8_t len;      // cut to kMaxKeyBytes
  uint8_t is_format;
  long long line;      // of the key's piece
  off_t piece_offset;  // where that piece starts in the file
};
static_assert(kSourcePieceBytes < 65535 && kMaxKeyBytes < 256, "a column and a length fit");

// The keys of the current batch: at most one a place. They are
// jobs[0, end - jobs); kept as a pointer, which no store of a key's fields
// can change, so that the compiler need not reload it after each.
struct key_jobs {
  static const int kSize = place_batch::kCapacity;
  key_job* end;
  key_job jobs[kSize];
};

// What the taking of calls keeps from place to place, through a file.
struct call_state {
  call_cursors cursors;  // as take_call_at keeps them
  off_t last_nul;        // file offset of the last NUL byte, or -1
};

// The calls wanted, and the set their keys are looked up in.
struct call_wants {
  const key_set* english;
  int get;     // GetLocaleText calls
  int format;  // FormatLocaleText calls
};

// What take_call_at hands the keys to: notes each as a job, with its hash,
// and asks for its index entry.
struct key_collector {
  const key_set* english;
  key_jobs* jobs;
  long long line;
  off_t piece_offset;
  __attribute__((always_inline)) void operator()(int is_format, size_t column, const char* key,
                                                 size_t len) const {
    if (len > (size_t)kMaxKeyBytes) len = kMaxKeyBytes;
    key_job* j = jobs->end++;
    j->key = key;
    j->hash = keys_hash(key, len);
    j->column = (uint16_t)column;
    j->len = (uint8_t)len;
    j->is_format = (uint8_t)is_format;
    j->line = line;
    j->piece_offset = piece_offset;
    __builtin_prefetch(&english->index[j->hash & (kKeyIndexSize - 1)]);
  }
};

// Takes the calls that end at `place`, a possible call tail, in the piece
// that holds it, unless a NUL byte before it on that piece hides it; or
// notes the NUL byte it is. `Stops` finds the quotes (call_extract.h).
template <class Stops>
__attribute__((always_inline)) inline void take_place(const pass_bytes& b, const call_wants& wants,
                                                      call_state* cs, key_jobs* jobs,
                                                      const tail_place& place) {
  const char* data = b.data;
  const size_t at = place.at;
  const off_t pos = b.offset + (off_t)at;
  if (__builtin_expect(place.pieces == kNulPlace, 0)) {
    cs->last_nul = pos;
    return;
  }
  if (at + kCallTailLen > b.end || !same_bytes<kCallTailLen>(data + at, kCallTail)) return;
  off_t piece_start = place.last_newline + 1;
  long long line = place.pieces + 1;
  if (__builtin_expect(pos - piece_start >= (off_t)kSourcePieceBytes, 0)) {
    off_t into_line = (pos - piece_start) / (off_t)kSourcePieceBytes;
    piece_start += into_line * (off_t)kSourcePieceBytes;
    line += into_line;
  }
  if (cs->last_nul >= piece_start) return;
  const size_t p = (size_t)(piece_start - b.offset);
  const size_t end = b.end - p < kSourcePieceBytes ? b.end : p + kSourcePieceBytes;
  if (at + kCallTailLen > end) return;  // cut by the end of the piece
  take_call_at<Stops>(data, b.end, b.offset, p, end, at, &cs->cursors, wants.get, wants.format,
                      key_collector{wants.english, jobs, line, piece_start});
}

// What the pass over the bytes hands its places to, a batch at a time:
// takes their keys, then looks each up and hands it to act(job, slot), in
// order. Inline in the loop that calls it. A loop may also hand the places
// of a batch one by one (place), then end the batch (end_batch).
template <class Stops, class Act>
struct call_taker {
  pass_bytes bytes;
  call_wants wants;
  call_state* cs;
  key_jobs* jobs;
  Act act;
  __attribute__((always_inline)) void operator()(const tail_place* places, int count) const {
    for (int i = 0; i < count; i++) take_place<Stops>(bytes, wants, cs, jobs, places[i]);
    end_batch();
  }
  // Takes the key of one place of the current batch.
  __attribute__((always_inline)) void place(const tail_place& p) const {
    take_place<Stops>(bytes, wants, cs, jobs, p);
  }
  // Looks up the keys of the current batch and acts on them.
  __attribute__((always_inline)) void end_batch() const {
    for (const key_job* job = jobs->jobs; job < jobs->end; job++) {
      const key_job& j = *job;
      int slot = -1;
      if (j.len > 0) {
        int bucket;
        slot = (int)(key_index::find_entry(wants.english, j.key, j.len, j.hash, &bucket) &
                     ((1u << key_index::kSlotBits) - 1)) - 1;
      }
      act(j, slot);
    }
    jobs->end = jobs->jobs;
  }
};

#endif  // LOCALE_KEYS_TEST_SCAN_CALL_TAKER_H_
