#pragma once
// The plain stretch of a picture onto the display surface, computed only for
// the part of the surface that is painted. Surface pixel (x, y) of a picture
// stretched to dw x dh shows picture pixel (x * W / dw, y * H / dh) (integer
// division), which is what a stretch of the whole picture shows; only the
// visible part is ever computed, so a paint costs the size of the window, not
// of the picture.

#include "platform/bitmap.h"

#include <QImage>
#include <QRect>
#include <cstddef>
#include <memory>

namespace mv::viewer {

// Memory kept from one paint to the next for the stretched part: a fresh
// screen-sized image costs a page fault every 4 KB, which on the first paint
// of an opened photo is about as much as the stretch itself.
class StretchSurface {
public:
    // The part `area` (surface coordinates, clipped to 0..dw-1, 0..dh-1) of
    // the picture stretched to dw x dh, as an RGB32 image of the clipped
    // area's size. It shares the kept memory: valid until the next call.
    QImage stretch(const Bitmap &picture, int dw, int dh, QRect area);

private:
    std::unique_ptr<quint32[]> memory_;
    std::size_t capacity_ = 0;
};

} // namespace mv::viewer
