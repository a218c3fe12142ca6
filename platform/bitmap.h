#pragma once
// The in-memory 24-bit raster every image operation works on: rows from the
// top, three bytes a pixel in the order blue, green, red. Rows are padded to
// a multiple of four bytes so a Bitmap can be painted by Qt without a copy.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mv {

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height); // all pixels black
    Bitmap(const Bitmap &other);
    Bitmap &operator=(const Bitmap &other);
    Bitmap(Bitmap &&other) noexcept;
    Bitmap &operator=(Bitmap &&other) noexcept;
    ~Bitmap() = default;

    // A Bitmap whose pixels are left as the allocator gives them (possibly an
    // earlier picture's), for a writer that fills every row itself (a decoder
    // on several threads): blacking a photo-sized raster first costs a pass
    // over memory about as long as a tenth of the decode, all on one core, and
    // fresh pages are then first touched by whichever thread writes them. The
    // bytes after each row's pixels are zero, as in every Bitmap.
    static Bitmap forOverwrite(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

    uint8_t *row(int y) { return data_.get() + std::size_t(y) * std::size_t(stride_); }
    const uint8_t *row(int y) const { return data_.get() + std::size_t(y) * std::size_t(stride_); }
    uint8_t *pixel(int x, int y) { return row(y) + 3 * x; }
    const uint8_t *pixel(int x, int y) const { return row(y) + 3 * x; }

    // Changes the size; the old contents are lost and every pixel is black.
    void resize(int width, int height);
    void fill(uint8_t blue, uint8_t green, uint8_t red);

    // A QImage that shares this Bitmap's memory (valid while the Bitmap is
    // neither resized nor destroyed), for painting without copying.
    QImage view() const;
    // A deep copy of any QImage, converted to 24-bit BGR.
    static Bitmap fromImage(const QImage &image);

    static int strideFor(int width) { return (width * 3 + 3) & ~3; }

    friend bool operator==(const Bitmap &a, const Bitmap &b);

private:
    // Frees pixel memory wherever it came from (the heap, or the kernel
    // directly for photo-sized rasters, the last of which is kept for reuse).
    struct PixelMemory {
        std::size_t mapped; // bytes mapped, 0 for heap memory (a value-initialised deleter)
        void operator()(uint8_t *p) const;
    };
    using Pixels = std::unique_ptr<uint8_t[], PixelMemory>;
    // `bytes` of pixel memory, all zero when `zeroed`; `isZero` tells whether
    // it is all zero anyway (memory fresh from the kernel).
    static Pixels allocate(std::size_t bytes, bool zeroed, bool *isZero = nullptr);

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Pixels data_;
};

} // namespace mv
