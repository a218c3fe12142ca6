#pragma once
// Pictures for the benchmarks.

#include "platform/bitmap.h"

namespace mv::bench {

// Smooth shading, fine texture and sensor-like noise, so the entropy decoder
// has a camera's share of work; seeds give different pictures.
Bitmap cameraLike(int width, int height, unsigned seed);

} // namespace mv::bench
