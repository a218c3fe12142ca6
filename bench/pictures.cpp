/*
 * Builds synthetic camera-like pictures and times libjpeg-turbo directly on a JPEG held in memory,
 * giving the benchmarks reference figures apart from the program's own decode path. cameraLike
 * fills a Bitmap from a seeded generator. Both timing functions share startReading, which sets up
 * a decompressor with B,G,R output, and then each drives libjpeg its own way. Each returns
 * milliseconds counted from before that setup.
 */
#include "bench/pictures.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace mv::bench {

Bitmap cameraLike(int width, int height, unsigned seed)
{
    Bitmap b(width, height);
    // The generator is seeded, so one seed always yields the same picture and runs stay
    // comparable.
    std::mt19937 random(seed);
    // Both sine periods come from the seed: seed 3 gives p1 = 33 and p2 = 4 + 3 * 0.7 = 6.1, so
    // the long wave shades and the short one adds fine texture.
    const float p1 = 30.0f + float(seed % 17), p2 = 4.0f + float(seed % 5) * 0.7f;
    // Holds 2 * (width + height) entries, enough for x up to width - 1 and for y * 2 up to 2 *
    // (height - 1).
    std::vector<float> wave(std::size_t(width + height) * 2);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin(float(i) / p1) * 50.0f + std::sin(float(i) / p2) * 12.0f;
    for (int y = 0; y < height; ++y) {
        uint8_t *p = b.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const float base = 120.0f + wave[std::size_t(x)] + wave[std::size_t(y) * 2];
            for (int c = 0; c < 3; ++c) {
                // The channels are scaled by 0.8, 0.95 and 1.1 of the base, and each gets its own
                // noise in -11..11.
                const float v = base * (0.8f + 0.15f * float(c)) + float(int(random() % 23) - 11);
                // Clamping before the cast keeps very bright or dark values from wrapping round
                // modulo 256.
                p[c] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return b;
}

namespace {

double msOf(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// A decompressor that has read the header of `bytes`, set for B,G,R out.
void startReading(jpeg_decompress_struct &cinfo, jpeg_error_mgr &jerr, const QByteArray &bytes)
{
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after jpeg_read_header, which would otherwise replace it with the default it derives
    // from the file.
    cinfo.out_color_space = JCS_EXT_BGR;
}

} // namespace

// libjpeg-turbo skips whole rows of MCUs by entropy decoding alone; the last
// row is decoded in full.
double entropyDecodeMs(const QByteArray &bytes)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    QElapsedTimer t;
    t.start();
    startReading(cinfo, jerr, bytes);
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(std::size_t(cinfo.output_width) * 3);
    JSAMPROW rows = row.data();
    // output_height is known only after jpeg_start_decompress, so the skip has to follow it.
    jpeg_skip_scanlines(&cinfo, cinfo.output_height - 1);
    jpeg_read_scanlines(&cinfo, &rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return msOf(t);
}

double plainDecodeMs(const QByteArray &bytes, unsigned char *picture)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    QElapsedTimer t;
    t.start();
    startReading(cinfo, jerr, bytes);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&cinfo);
    // Rows are laid out at Bitmap's stride, so a caller's buffer must hold strideFor(width) *
    // height bytes.
    const std::size_t stride = std::size_t(Bitmap::strideFor(int(cinfo.output_width)));
    std::unique_ptr<unsigned char[]> fresh;
    // With no buffer given, one is allocated here and freed on return; the allocation falls inside
    // the timed span.
    if (!picture) {
        fresh.reset(new unsigned char[stride * cinfo.output_height]);
        picture = fresh.get();
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline counts the rows already read, so each call writes the next row at its
        // own offset.
        JSAMPROW row = picture + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // Taken before jpeg_destroy_decompress, so freeing the decoder's memory is not counted here,
    // unlike in entropyDecodeMs.
    const double elapsed = msOf(t);
    jpeg_destroy_decompress(&cinfo);
    return elapsed;
}

} // namespace mv::bench
