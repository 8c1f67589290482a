#pragma once
// PackBits run-length coding of byte streams, as FLX layers use it. A header
// byte h (signed): 0..127 is followed by h + 1 literal bytes; a negative h by one
// byte repeated 1 - h times (-128 repeats it 129 times; the encoder never writes it).
#include <cstddef>
#include <vector>

enum PackBitsResult {
  kPackBitsOk = 0,
  kPackBitsNoHeader = 1,        // input ended before a header byte
  kPackBitsLiteralInput = 2,    // literal longer than the input left
  kPackBitsLiteralOutput = 3,   // literal longer than the output left
  kPackBitsRunValue = 4,        // run value missing
  kPackBitsRunOutput = 5,       // run longer than the output left
};

// Appends the coding of count bytes (first, first + step, ...) to out; returns
// the number of bytes appended.
size_t PackBitsEncode(std::vector<unsigned char>* out, const unsigned char* first, size_t count,
                      ptrdiff_t step);
// Decodes exactly `expected` bytes into first, first + step, ... from at most
// `available` input bytes at *cursor, which ends after the last byte used (after
// the header byte when a check fails).
int PackBitsDecode(const unsigned char** cursor, unsigned char* first, size_t available, size_t expected,
                   ptrdiff_t step);
// Moves *cursor exactly as PackBitsDecode would, without writing anything: where
// the next stream starts, to decode streams on several threads.
int PackBitsSkip(const unsigned char** cursor, size_t available, size_t expected);
// Length of the run of bytes equal to the first, at most limit.
size_t PackBitsRunLength(const unsigned char* first, size_t limit, ptrdiff_t step);
// Length of the literal that ends before the next three equal bytes, at most limit.
size_t PackBitsLiteralLength(const unsigned char* first, size_t limit, ptrdiff_t step);
