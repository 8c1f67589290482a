#pragma once
// Panorama resamplers: every destination pixel is traced back through the
// destination format's image-to-direction map, optionally rotated, and read
// from the source where the source format's direction-to-image map puts it.
//
// The destination must already have its size; every pixel of it is written
// (samples without a direction or without a source pixel count as black, or
// are left out of the average of the n × n kinds). Source and destination are
// distinct images; the source must not be empty. Formats are 0 to 9.
//
// Rows are shared out over threads by ParallelRows (image/ParallelRows.h);
// each pixel is computed the same way on any thread, so the thread limit
// changes the speed only, never a single bit.
#include "image/FloatImage.h"
#include "ops/panorama/PanoramaProjection.h"
#include "image/Vector.h"

void RemapNearest(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                  PanoramaFormat destinationFormat);
void RemapBilinear(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                   PanoramaFormat destinationFormat);

// n × n sub-samples per pixel (n of 0 or less leaves every pixel black).
void RemapSupersampledNearest(const FloatImage& source, FloatImage& destination,
                              PanoramaFormat sourceFormat, PanoramaFormat destinationFormat, int n);
void RemapSupersampledBilinear(const FloatImage& source, FloatImage& destination,
                               PanoramaFormat sourceFormat, PanoramaFormat destinationFormat, int n);

// rotation carries a direction of the destination's frame to the direction of
// the source's frame that is read there.
void RemapSupersampledNearestRotated(const FloatImage& source, FloatImage& destination,
                                     PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                     int n, const Matrix3& rotation);
void RemapSupersampledBilinearRotated(const FloatImage& source, FloatImage& destination,
                                      PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                      int n, const Matrix3& rotation);
