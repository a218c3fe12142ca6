/*
 * Turns stored photo pixels upright according to the EXIF orientation value. Values 2-4 are
 * mirrors and values 5-8 involve a quarter turn, which swaps width and height. UprightSource maps
 * single coordinates for callers that sample pixels, and OrientUpright rewrites a whole bitmap of
 * 3-byte pixels in place.
 */
#include "imaging/orientation.h"

#include "imaging/primitives.h"
#include "platform/jpeg.h"
#include "platform/jpeg_metadata.h"

#include <algorithm>

namespace mv::imaging {

namespace {

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void mirrorLeftRight(Bitmap &b)
{
    for (int y = 0; y < b.height(); ++y) {
        // The pointers meet in the middle; the middle pixel of an odd width stays where it is.
        uint8_t *left = b.row(y), *right = b.row(y) + 3 * (b.width() - 1);
        for (; left < right; left += 3, right -= 3)
            std::swap_ranges(left, left + 3, right);
    }
}

void mirrorTopBottom(Bitmap &b)
{
    // Only the pixel bytes of each row are swapped, not any padding to the stride.
    const std::size_t rowBytes = std::size_t(b.width()) * 3;
    for (int top = 0, bottom = b.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(b.row(top), b.row(top) + rowBytes, b.row(bottom));
}

} // namespace

QSize UprightSize(int orientation, QSize stored) { return swapsSides(orientation) ? stored.transposed() : stored; }

// w and h are the stored size. For orientation 6 with a stored size of 4 x 3, upright pixel (0,0)
// shows stored pixel (0,2), the stored bottom-left corner.
void UprightSource(int orientation, int x, int y, int w, int h, int &sx, int &sy)
{
    switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
    }
}

void OrientUpright(Bitmap &bitmap, int orientation)
{
    if (bitmap.isEmpty())
        return;
    // The quarter turns reuse the vectorised turn of the viewer; the mirrored
    // orientations 5 and 7 are a turn followed by a left-right mirror.
    switch (orientation) {
    case 2: mirrorLeftRight(bitmap); break;
    // A half turn is made of the two mirrors.
    case 3: mirrorLeftRight(bitmap); mirrorTopBottom(bitmap); break;
    case 4: mirrorTopBottom(bitmap); break;
    case 5: RotateQuarter(bitmap, true); mirrorLeftRight(bitmap); break;
    case 6: RotateQuarter(bitmap, true); break;
    case 7: RotateQuarter(bitmap, false); mirrorLeftRight(bitmap); break;
    case 8: RotateQuarter(bitmap, false); break;
    default: return;
    }
    if (swapsSides(orientation))
        ReleaseScratchMemory(); // a photo-sized temporary is not worth keeping
}

Bitmap DecodeUpright(const QByteArray &jpegBytes, bool honourOrientation)
{
    Bitmap picture = jpeg::decode(jpegBytes);
    if (honourOrientation)
        OrientUpright(picture, jpeg::readOrientation(jpegBytes));
    return picture;
}

} // namespace mv::imaging
