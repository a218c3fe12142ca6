#include "viewer/stretch.h"

#include "imaging/parallel.h"

#include <memory>
#include <vector>

namespace mv::viewer {

namespace {
// A part small enough to share a screenful, large enough that a small
// repaint (a status change, a pointer box) stays on the calling thread.
constexpr int kRowsPerPart = 64;
} // namespace

QImage StretchSurface::stretch(const Bitmap &picture, int dw, int dh, QRect area)
{
    area &= QRect(0, 0, dw, dh);
    if (area.isEmpty() || picture.isEmpty())
        return {};
    const int n = area.width();
    const std::size_t pixels = std::size_t(n) * std::size_t(area.height());
    if (pixels > capacity_) {
        memory_.reset(); // never the old and the new at once
        memory_ = std::make_unique_for_overwrite<quint32[]>(pixels);
        capacity_ = pixels;
    }
    quint32 *const bits = memory_.get();
    const int W = picture.width(), H = picture.height();
    // Byte offset of each output column's source pixel, computed once.
    std::vector<int> offset(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        offset[std::size_t(i)] = int(qint64(area.left() + i) * W / dw) * 3;
    // At fit level on a large screen this is two million pixels and most of
    // the first paint after the decode; rows are independent, so both cores
    // share them.
    imaging::parallelFor(area.height(), [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int sy = int(qint64(area.top() + j) * H / dh);
            const uint8_t *src = picture.row(sy);
            quint32 *dst = bits + std::size_t(j) * std::size_t(n);
            for (int i = 0; i < n; ++i) {
                const uint8_t *p = src + offset[std::size_t(i)];
                dst[i] = 0xff000000u | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
            }
        }
    }, kRowsPerPart);
    return QImage(reinterpret_cast<uchar *>(bits), n, area.height(), n * 4, QImage::Format_RGB32);
}

} // namespace mv::viewer
