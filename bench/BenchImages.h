#pragma once
// Test content shared by the benchmarks: smooth HDR scenes of a given size.
#include <memory>
#include <string>
#include <vector>

#include "image/ByteImage.h"
#include "image/FloatImage.h"

// A smooth sky-like image with values from about 1e-3 to 1e3 (deterministic).
void MakeSmoothHdr(FloatImage* image, int width, int height);

// MakeSmoothHdr's image of that size, made once for the run and shared by the
// benchmarks that read it.
const FloatImage& SharedSmoothHdr(int width, int height);

// A scratch file name of this run, under $TMPDIR or /tmp; the caller removes it.
std::string BenchScratchPath(const char* name);
// The same in memory: under /dev/shm where it may be written (else /tmp), so
// file benchmarks time the codec rather than the disk.
std::string BenchMemoryPath(const char* name);
// count photographs of MakeSmoothHdr's scene through a gamma-2.2 camera, one
// stop apart (photograph k has scale 2^k; the one before the last three sees
// the scene's 1).
std::vector<std::unique_ptr<ByteImage>> MakeGammaBracket(int width, int height, int count);
