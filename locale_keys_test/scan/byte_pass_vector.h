// The vector loops of the pass over a source file's bytes
// (scan/byte_pass.h): 32 bytes a step with SSE2, every x86-64 has it, and
// 64 with AVX2, chosen at run time where the processor has it. Each finds
// what the byte loop finds, in the same order, and leaves the byte loop
// the last bytes its look-ahead cannot cover.
#ifndef LOCALE_KEYS_TEST_SCAN_BYTE_PASS_VECTOR_H_
#define LOCALE_KEYS_TEST_SCAN_BYTE_PASS_VECTOR_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "locale_keys_core/locale_format.h"  // kSourcePieceBytes
#include "scan/byte_pass.h"
#include "scan/call_extract.h"  // defines LOCALE_KEYS_SSE2 and LOCALE_KEYS_AVX2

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

#endif  // LOCALE_KEYS_TEST_SCAN_BYTE_PASS_VECTOR_H_
