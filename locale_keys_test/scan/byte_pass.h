// The pass over a source file's bytes: counts its line pieces and finds
// its NUL bytes and the places where a call text may end (the first and
// last bytes of kCallTail in place), in one read of each byte.
//
// A piece is a line of at most kSourcePieceBytes bytes; a longer line
// counts one piece per kSourcePieceBytes bytes, added when its newline
// comes. The pass hands each possible tail and each NUL byte to its
// caller's taker (scan/call_taker.h), in order of position, as a place:
// with the pieces before its line and where that line starts. The taker
// checks the whole tail and takes the call.
//
// Three loops do the same: a byte at a time (every processor), 32 bytes a
// step with SSE2 (every x86-64) and 64 with AVX2. The vector loops gather
// the places of many steps and hand them on as one batch, from one place
// in the loop, so that the loop over the bytes runs without the calls'
// work in between, and the taker is built into the loop with the loop's
// own instructions: the SSE2 loop hands an array of places, the AVX2 loop
// hands each place as it makes it and then ends the batch. The vector
// loops leave the last bytes, where a step's look-ahead would pass the
// end of what may be read, to the byte loop; where the bytes after the end
// may be read (a file read into the scanner's block), the AVX2 loop takes
// them too, as a last step with its bits past the end left out.
#ifndef LOCALE_KEYS_TEST_SCAN_BYTE_PASS_H_
#define LOCALE_KEYS_TEST_SCAN_BYTE_PASS_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "locale_keys_core/locale_format.h"  // kSourcePieceBytes
#include "scan/call_extract.h"              // defines LOCALE_KEYS_SSE2 and LOCALE_KEYS_AVX2

// How far the pass has got: every newline before its position is counted.
struct pass_position {
  long long pieces;    // pieces of the lines that ended before the position
  off_t last_newline;  // file offset of the last of those newlines (start - 1 at first)
};

// A possible call tail at byte `at` of the data, in the line that starts
// after file offset `last_newline`, with `pieces` pieces before that line;
// or, with `pieces` kNulPlace, a NUL byte at `at`.
struct tail_place {
  size_t at;
  long long pieces;
  off_t last_newline;
};
const long long kNulPlace = -1;

// The bytes a pass reads: data[0, end) holds the file from offset `offset`;
// data[0, readable) may be read (readable >= end; what lies past `end` is
// no part of the file, and the pass gives it no meaning).
struct pass_bytes {
  const char* data;
  size_t end;
  off_t offset;
  size_t readable;
};

// Places gathered by a vector loop before they are handed on: a loop stops
// gathering at kSize, and one step adds at most 64 (a byte each) past it,
// and the AVX2 loop one more step taken an event at a time.
struct place_batch {
  static const int kSize = 64;
  static const int kCapacity = kSize + 2 * 64;
  int count;
  tail_place places[kCapacity];
};

// The bits set in `mask`: one instruction where the loop is built for a
// processor that has it, else a loop (masks here hold few bits).
template <int kPopcount>
inline int bits_set(uint64_t mask) {
  if (kPopcount) return __builtin_popcountll(mask);
  int bits = 0;
  for (; mask; mask &= mask - 1) bits++;
  return bits;
}

// The file offset of the highest set bit of `mask` (not 0), bit i at base + i.
inline off_t highest(uint64_t mask, off_t base) {
  return base + 63 - (off_t)__builtin_clzll(mask);
}

// The file offset of the highest set bit of `mask`, bit i at base + i, or
// `otherwise` when `mask` is 0; chosen without a branch, which the
// processor could not guess (a conditional move).
inline off_t highest_or(uint64_t mask, off_t base, off_t otherwise) {
  const off_t found = highest(mask | 1, base);
  return mask ? found : otherwise;
}

// Returns 1 if the first newline of `mask` (not 0; bit i at file offset
// base + i) ends a line longer than a piece.
inline int ends_long_line(const pass_position* n, uint64_t mask, off_t base) {
  return base + (off_t)__builtin_ctzll(mask) - n->last_newline > (off_t)kSourcePieceBytes;
}

// Counts the line that ends at file offset `newline`.
inline void count_line_end(pass_position* n, off_t newline) {
  off_t len = newline - n->last_newline;
  n->pieces += len <= (off_t)kSourcePieceBytes
                   ? 1
                   : (long long)((len + (off_t)kSourcePieceBytes - 1) / (off_t)kSourcePieceBytes);
  n->last_newline = newline;
}

// Counts the newlines at the set bits of `mask` (not 0), bit i at file
// offset base + i, all after the last one counted. Only the first can end
// a line longer than a piece: a step is shorter than a piece.
template <int kPopcount>
inline void count_newlines(pass_position* n, uint64_t mask, off_t base) {
  off_t len = base + (off_t)__builtin_ctzll(mask) - n->last_newline;
  if (len > (off_t)kSourcePieceBytes) n->pieces += (long long)((len - 1) / (off_t)kSourcePieceBytes);
  n->pieces += bits_set<kPopcount>(mask);
  n->last_newline = highest(mask, base);
}

// Gathers the places of a step whose first newline ends no long line and
// that holds no NUL byte: its tails (the bits of `tails`, not 0) with the
// newlines (bits of `lines`) before each; then counts the newlines. Bit i
// is data[at + i], at file offset base + i. The first two go in without a
// branch; a step rarely has more.
template <int kPopcount>
inline void gather_tails(place_batch* batch, pass_position* n, size_t at, off_t base,
                         uint64_t lines, uint64_t tails) {
  tail_place* out = batch->places + batch->count;
  uint64_t rest = tails;
  for (int i = 0; i < 2; i++) {
    // The bit below the lowest tail stands in for an empty mask: that
    // place is written but not counted.
    const uint64_t before = lines & ((rest & (0 - rest)) - 1);
    out[i].at = at + (size_t)__builtin_ctzll(rest | (1ull << 63));
    out[i].pieces = n->pieces + bits_set<kPopcount>(before);
    out[i].last_newline = highest_or(before, base, n->last_newline);
    rest &= rest - 1;
  }
  int count = 2;
  for (; rest; rest &= rest - 1, count++) {
    const uint64_t before = lines & ((rest & (0 - rest)) - 1);
    out[count].at = at + (size_t)__builtin_ctzll(rest);
    out[count].pieces = n->pieces + bits_set<kPopcount>(before);
    out[count].last_newline = before ? highest(before, base) : n->last_newline;
  }
  batch->count += tails & (tails - 1) ? count : 1;
  n->pieces += bits_set<kPopcount>(lines);
  n->last_newline = highest_or(lines, base, n->last_newline);
}

// Gathers the places of any step an event at a time, in order of position:
// the newlines (bits of `lines`), and the possible tails and NUL bytes
// (bits of `specials`, the NUL bytes also in `nuls`).
template <int kPopcount>
inline void gather_events(place_batch* batch, pass_position* n, size_t at, off_t base,
                          uint64_t lines, uint64_t specials, uint64_t nuls) {
  while (specials) {
    const unsigned bit = (unsigned)__builtin_ctzll(specials);
    const uint64_t before = lines & ((1ull << bit) - 1);
    if (before) {
      count_newlines<kPopcount>(n, before, base);
      lines ^= before;
    }
    tail_place* out = &batch->places[batch->count++];
    out->at = at + bit;
    out->pieces = nuls >> bit & 1 ? kNulPlace : n->pieces;
    out->last_newline = n->last_newline;
    specials &= specials - 1;
  }
  if (lines) count_newlines<kPopcount>(n, lines, base);
}

// Gathers the places of a step that has some (`specials` not 0).
template <int kPopcount>
inline void gather_step(place_batch* batch, pass_position* n, size_t at, off_t base,
                        uint64_t lines, uint64_t specials, uint64_t nuls) {
  if (__builtin_expect(nuls != 0, 0) || (lines && ends_long_line(n, lines, base)))
    gather_events<kPopcount>(batch, n, at, base, lines, specials, nuls);
  else
    gather_tails<kPopcount>(batch, n, at, base, lines, specials);
}

// Passes over data[at, limit) a byte at a time, handing each place to
// take(places, count) at once; returns limit. Every processor runs this
// loop; the vector loops leave it the last few bytes. The taker is passed
// by value, here and below, so that its fields can stay in registers.
template <class Take>
size_t pass_by_bytes(const pass_bytes& b, pass_position* n, size_t at, size_t limit,
                     Take take) {
  for (; at < limit; at++) {
    const char ch = b.data[at];
    if (ch == '\n') {
      count_line_end(n, b.offset + (off_t)at);
    } else if (ch == kCallTail[0] || ch == '\0') {
      const tail_place place = {at, ch ? n->pieces : kNulPlace, n->last_newline};
      take(&place, 1);
    }
  }
  return limit;
}

#ifdef LOCALE_KEYS_SSE2
// The sum of the 16 byte lanes.
inline long long lane_sum(__m128i lanes) {
  __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}

// Passes over data[at, limit) 32 bytes a step with SSE2, as far as whole
// steps and their look-ahead fit; returns where it stopped. The newlines of
// steps without other events are counted in byte lanes (at most 2 a step,
// so at most 127 steps between sums).
template <class Take>
size_t pass_sse2(const pass_bytes& b, pass_position* n, size_t at, size_t limit,
                 Take take) {
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i first_byte = _mm_set1_epi8(kCallTail[0]);
  const __m128i last_byte = _mm_set1_epi8(kCallTail[kCallTailLen - 1]);
  const __m128i zero = _mm_setzero_si128();
  place_batch batch;
  for (int more = 1; more;) {
    batch.count = 0;
    __m128i lanes = zero;
    int steps = 0;
    for (;;) {
      if (!(at + 32 <= limit && at + 32 + kCallTailLen <= b.end)) {
        more = 0;
        break;
      }
      if (batch.count >= place_batch::kSize) break;
      const char* p = b.data + at;
      const off_t base = b.offset + (off_t)at;
      __m128i a0 = _mm_loadu_si128((const __m128i*)p);
      __m128i a1 = _mm_loadu_si128((const __m128i*)(p + 16));
      __m128i b0 = _mm_loadu_si128((const __m128i*)(p + kCallTailLen - 1));
      __m128i b1 = _mm_loadu_si128((const __m128i*)(p + 16 + kCallTailLen - 1));
      __m128i nl0 = _mm_cmpeq_epi8(a0, newline);
      __m128i nl1 = _mm_cmpeq_epi8(a1, newline);
      __m128i z0 = _mm_cmpeq_epi8(a0, zero);
      __m128i z1 = _mm_cmpeq_epi8(a1, zero);
      __m128i t0 = _mm_and_si128(_mm_cmpeq_epi8(a0, first_byte), _mm_cmpeq_epi8(b0, last_byte));
      __m128i t1 = _mm_and_si128(_mm_cmpeq_epi8(a1, first_byte), _mm_cmpeq_epi8(b1, last_byte));
      uint64_t specials = (unsigned)_mm_movemask_epi8(_mm_or_si128(t0, z0)) |
                          (unsigned)_mm_movemask_epi8(_mm_or_si128(t1, z1)) << 16;
      uint64_t lines = (unsigned)_mm_movemask_epi8(nl0) | (unsigned)_mm_movemask_epi8(nl1) << 16;
      if (specials == 0) {
        lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, nl0), nl1);
        if (lines) {
          off_t len = base + (off_t)__builtin_ctzll(lines) - n->last_newline;
          if (len > (off_t)kSourcePieceBytes)
            n->pieces += (long long)((len - 1) / (off_t)kSourcePieceBytes);
          n->last_newline = highest(lines, base);
        }
        if (++steps == 127) {
          n->pieces += lane_sum(lanes);
          lanes = zero;
          steps = 0;
        }
      } else {
        n->pieces += lane_sum(lanes);
        lanes = zero;
        steps = 0;
        uint64_t nuls = (unsigned)_mm_movemask_epi8(z0) | (unsigned)_mm_movemask_epi8(z1) << 16;
        gather_step<0>(&batch, n, at, base, lines, specials, nuls);
      }
      at += 32;
    }
    n->pieces += lane_sum(lanes);
    take(batch.places, batch.count);
  }
  return at;
}
#endif

#ifdef LOCALE_KEYS_AVX2
// A step of the AVX2 loop that has possible tails: where it starts, its
// newlines and tails (bit i for data[at + i]), and the newlines counted
// before it.
struct tail_step {
  size_t at;
  uint64_t lines;
  uint64_t tails;
  long long pieces;
  off_t last_newline;
};

// The newlines, possible tails and NUL bytes of a step, bit i for its byte i.
struct step_masks {
  uint64_t lines, tails, nuls;
};
// The bits of the bytes set in lo (bits 0 to 31) and hi (32 to 63).
__attribute__((target("avx2"), always_inline)) inline uint64_t byte_bits(__m256i lo, __m256i hi) {
  return (uint64_t)(uint32_t)_mm256_movemask_epi8(lo) |
         (uint64_t)(uint32_t)_mm256_movemask_epi8(hi) << 32;
}
// The masks of the 64 bytes at p, those of bytes at i >= valid left out;
// reads 64 + kCallTailLen - 1 bytes.
__attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt"), always_inline)) inline step_masks
masks_of_step(const char* p, unsigned valid) {
  const __m256i a0 = _mm256_loadu_si256((const __m256i*)p);
  const __m256i a1 = _mm256_loadu_si256((const __m256i*)(p + 32));
  const __m256i b0 = _mm256_loadu_si256((const __m256i*)(p + kCallTailLen - 1));
  const __m256i b1 = _mm256_loadu_si256((const __m256i*)(p + 32 + kCallTailLen - 1));
  const __m256i first_byte = _mm256_set1_epi8(kCallTail[0]);
  const __m256i last_byte = _mm256_set1_epi8(kCallTail[kCallTailLen - 1]);
  const uint64_t keep = valid >= 64 ? ~0ull : (1ull << valid) - 1;
  step_masks m;
  m.lines = keep & byte_bits(_mm256_cmpeq_epi8(a0, _mm256_set1_epi8('\n')),
                             _mm256_cmpeq_epi8(a1, _mm256_set1_epi8('\n')));
  m.tails = keep & byte_bits(_mm256_and_si256(_mm256_cmpeq_epi8(a0, first_byte),
                                              _mm256_cmpeq_epi8(b0, last_byte)),
                             _mm256_and_si256(_mm256_cmpeq_epi8(a1, first_byte),
                                              _mm256_cmpeq_epi8(b1, last_byte)));
  m.nuls = keep & byte_bits(_mm256_cmpeq_epi8(a0, _mm256_setzero_si256()),
                            _mm256_cmpeq_epi8(a1, _mm256_setzero_si256()));
  return m;
}

// Passes over data[at, limit) 64 bytes a step with AVX2, as far as whole
// steps and their look-ahead fit in data[0, readable); returns where it
// stopped. Where the bytes past `limit` may be read, the last part of a
// step goes too, its bits past `limit` left out, and it returns `limit`.
// Only for a processor that has AVX2, POPCNT and BMI.
//
// In code dense with calls, whether a step holds a possible tail is a coin
// toss that no processor guesses well, so the loop does not branch on it:
// every step is written down (a step without tails is written over by the
// next), and its newlines are counted with the processor's bit count.
// After a stretch of steps, the tails of the steps written down become
// places. A step with a NUL byte, or whose first newline ends a line
// longer than a piece, ends the stretch and is taken an event at a time.
template <class Take>
__attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt"))) size_t pass_avx2(const pass_bytes& b,
                                                                         pass_position* n,
                                                                         size_t at, size_t limit,
                                                                         Take take) {
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i first_byte = _mm256_set1_epi8(kCallTail[0]);
  const __m256i last_byte = _mm256_set1_epi8(kCallTail[kCallTailLen - 1]);
  const __m256i zero = _mm256_setzero_si256();
  tail_step steps[place_batch::kSize + 1];
  place_batch batch;
  // Whole steps and their look-ahead fit while at <= last_step.
  if (b.readable < kCallTailLen) return at;
  const size_t fits = limit < b.readable - kCallTailLen ? limit : b.readable - kCallTailLen;
  if (fits < 64) return at;
  const size_t last_step = fits - 64;
  for (int more = 1; more;) {
    int recorded = 0, tails_seen = 0;
    long long pieces = n->pieces;
    off_t last_newline = n->last_newline;
    int rare = 0;
    uint64_t rare_lines = 0, rare_specials = 0, rare_nuls = 0;
    size_t rare_bytes = 64;  // bytes the step taken an event at a time covers
    for (;;) {
      if (at > last_step) {
        more = 0;
        // The last part of a step, where its look-ahead may be read.
        if (at < limit && at + 64 + kCallTailLen <= b.readable) {
          const step_masks m = masks_of_step(b.data + at, (unsigned)(limit - at));
          rare = 1;
          rare_lines = m.lines;
          rare_nuls = m.nuls;
          rare_specials = m.tails | m.nuls;
          rare_bytes = limit - at;
        }
        break;
      }
      if (tails_seen >= place_batch::kSize) break;
      const char* p = b.data + at;
      const off_t base = b.offset + (off_t)at;
      __m256i a0 = _mm256_loadu_si256((const __m256i*)p);
      __m256i a1 = _mm256_loadu_si256((const __m256i*)(p + 32));
      __m256i b0 = _mm256_loadu_si256((const __m256i*)(p + kCallTailLen - 1));
      __m256i b1 = _mm256_loadu_si256((const __m256i*)(p + 32 + kCallTailLen - 1));
      __m256i z0 = _mm256_cmpeq_epi8(a0, zero);
      __m256i z1 = _mm256_cmpeq_epi8(a1, zero);
      __m256i t0 = _mm256_and_si256(_mm256_cmpeq_epi8(a0, first_byte), _mm256_cmpeq_epi8(b0, last_byte));
      __m256i t1 = _mm256_and_si256(_mm256_cmpeq_epi8(a1, first_byte), _mm256_cmpeq_epi8(b1, last_byte));
      const uint64_t lines =
          (uint64_t)(uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, newline)) |
          (uint64_t)(uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(a1, newline)) << 32;
      const uint64_t tails = (uint64_t)(uint32_t)_mm256_movemask_epi8(t0) |
                             (uint64_t)(uint32_t)_mm256_movemask_epi8(t1) << 32;
      const __m256i nul = _mm256_or_si256(z0, z1);
      // A newline here can end a line longer than a piece only if the last
      // one lies this far back; such a step is taken an event at a time,
      // which counts exactly (and so does a step that only comes close).
      const int long_line =
          (lines != 0) & (base - last_newline > (off_t)kSourcePieceBytes - 64);
      if (__builtin_expect(!_mm256_testz_si256(nul, nul) || long_line, 0)) {
        rare = 1;
        rare_lines = lines;
        rare_nuls = (uint64_t)(uint32_t)_mm256_movemask_epi8(z0) |
                    (uint64_t)(uint32_t)_mm256_movemask_epi8(z1) << 32;
        rare_specials = tails | rare_nuls;
        break;
      }
      steps[recorded] = tail_step{at, lines, tails, pieces, last_newline};
      recorded += tails != 0;
      tails_seen += __builtin_popcountll(tails);
      pieces += __builtin_popcountll(lines);
      last_newline = highest_or(lines, base, last_newline);
      at += 64;
    }
    n->pieces = pieces;
    n->last_newline = last_newline;
    // The tails of the steps written down, with the newlines before each,
    // handed to the taker as they are made.
    for (int i = 0; i < recorded; i++) {
      const tail_step& step = steps[i];
      const off_t base = b.offset + (off_t)step.at;
      for (uint64_t rest = step.tails; rest; rest &= rest - 1) {
        const uint64_t before = step.lines & ((rest & (0 - rest)) - 1);
        take.place(tail_place{step.at + (size_t)__builtin_ctzll(rest),
                              step.pieces + __builtin_popcountll(before),
                              highest_or(before, base, step.last_newline)});
      }
    }
    if (rare) {
      batch.count = 0;
      gather_events<1>(&batch, n, at, b.offset + (off_t)at, rare_lines, rare_specials, rare_nuls);
      for (int i = 0; i < batch.count; i++) take.place(batch.places[i]);
      at += rare_bytes;
    }
    take.end_batch();
  }
  return at;
}
#endif

#endif  // LOCALE_KEYS_TEST_SCAN_BYTE_PASS_H_
