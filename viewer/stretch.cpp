#include "viewer/stretch.h"

#include "imaging/parallel.h"

#include <memory>
#include <vector>

namespace mv::viewer {

namespace {
// A part small enough to share a screenful, large enough that a small
// repaint (a status change, a pointer box) stays on the calling thread.
constexpr int kRowsPerPart = 64;

// `area` is clipped and `out` is an RGB32 image of its size.
void stretchInto(const Bitmap &picture, int dw, int dh, QRect area, QImage &out)
{
    const int W = picture.width(), H = picture.height();
    // Byte offset of each output column's source pixel, computed once.
    std::vector<int> offset(std::size_t(area.width()));
    for (int i = 0; i < area.width(); ++i)
        offset[std::size_t(i)] = int(qint64(area.left() + i) * W / dw) * 3;
    const int n = area.width();
    // Taken once: QImage::scanLine() on a non-const image writes to the image
    // (its detach count), which the threads below must not do side by side.
    uchar *const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    // At fit level on a large screen this is two million pixels and most of
    // the first paint after the decode; rows are independent, so both cores
    // share them (and the first touch of the new image's pages).
    imaging::parallelFor(area.height(), [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int sy = int(qint64(area.top() + j) * H / dh);
            const uint8_t *src = picture.row(sy);
            auto *dst = reinterpret_cast<quint32 *>(bits + j * bytesPerLine);
            for (int i = 0; i < n; ++i) {
                const uint8_t *p = src + offset[std::size_t(i)];
                dst[i] = 0xff000000u | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
            }
        }
    }, kRowsPerPart);
}

} // namespace

QImage stretchPart(const Bitmap &picture, int dw, int dh, QRect area)
{
    area &= QRect(0, 0, dw, dh);
    if (area.isEmpty() || picture.isEmpty())
        return {};
    QImage out(area.size(), QImage::Format_RGB32);
    stretchInto(picture, dw, dh, area, out);
    return out;
}

QImage StretchSurface::stretch(const Bitmap &picture, int dw, int dh, QRect area)
{
    area &= QRect(0, 0, dw, dh);
    if (area.isEmpty() || picture.isEmpty())
        return {};
    const std::size_t pixels = std::size_t(area.width()) * std::size_t(area.height());
    if (pixels > capacity_) {
        memory_.reset(); // never the old and the new at once
        memory_ = std::make_unique_for_overwrite<quint32[]>(pixels);
        capacity_ = pixels;
    }
    QImage out(reinterpret_cast<uchar *>(memory_.get()), area.width(), area.height(), area.width() * 4,
               QImage::Format_RGB32);
    stretchInto(picture, dw, dh, area, out);
    return out;
}

} // namespace mv::viewer
