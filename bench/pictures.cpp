#include "bench/pictures.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace mv::bench {

Bitmap cameraLike(int width, int height, unsigned seed)
{
    Bitmap b(width, height);
    std::mt19937 random(seed);
    const float p1 = 30.0f + float(seed % 17), p2 = 4.0f + float(seed % 5) * 0.7f;
    std::vector<float> wave(std::size_t(width + height) * 2);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin(float(i) / p1) * 50.0f + std::sin(float(i) / p2) * 12.0f;
    for (int y = 0; y < height; ++y) {
        uint8_t *p = b.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const float base = 120.0f + wave[std::size_t(x)] + wave[std::size_t(y) * 2];
            for (int c = 0; c < 3; ++c) {
                const float v = base * (0.8f + 0.15f * float(c)) + float(int(random() % 23) - 11);
                p[c] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return b;
}

} // namespace mv::bench
