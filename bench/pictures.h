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

// Milliseconds of libjpeg alone on one core decoding a JPEG with the settings
// the program uses (accurate integer DCT, fancy upsampling, B,G,R out) into
// `picture` (rows of Bitmap::strideFor(width) bytes), or into memory fresh
// from malloc, as any program decoding one photo does.
double plainDecodeMs(const QByteArray &bytes, unsigned char *picture = nullptr);

} // namespace mv::bench
