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
// Three loops do the same: a byte at a time (every processor; here), 32
// bytes a step with SSE2 (every x86-64) and 64 with AVX2 (both in
// scan/byte_pass_vector.h). The vector loops gather the places of many
// steps and hand them on as one batch, from one place in the loop, so that
// the loop over the bytes runs without the calls' work in between, and the
// taker is built into the loop with the loop's own instructions: the SSE2
// loop hands an array of places, the AVX2 loop hands each place as it
// makes it and then ends the batch. The vector loops leave the last bytes,
// where a step's look-ahead would pass the end of what may be read, to the
// byte loop; where the bytes after the end may be read (a file read into
// the scanner's block), the AVX2 loop takes them too, as a last step with
// its bits past the end left out.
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

#endif  // LOCALE_KEYS_TEST_SCAN_BYTE_PASS_H_
