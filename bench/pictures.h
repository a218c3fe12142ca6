#pragma once
// Pictures for the benchmarks.

#include "platform/bitmap.h"

#include <QByteArray>

namespace mv::bench {

// Smooth shading, fine texture and sensor-like noise, so the entropy decoder
// has a camera's share of work; seeds give different pictures.
Bitmap cameraLike(int width, int height, unsigned seed);

// Milliseconds libjpeg-turbo needs for the Huffman decoding of every block of
// a JPEG and nothing after it (no dequantising, inverse DCT, upsampling or
// colour conversion, no output): what no decode of the file goes below. The
// file is the benchmark's own, so libjpeg's default error handling is enough.
double entropyDecodeMs(const QByteArray &bytes);

} // namespace mv::bench
