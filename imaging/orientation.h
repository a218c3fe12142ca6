#pragma once
// Camera orientation: phones and most cameras store a portrait photo as
// landscape pixels plus the EXIF Orientation tag (1-8, the mirrored ones
// included). These turn stored pixels upright, so the import's thumbnail, the
// viewer and printing all show the photo the way it was taken.

#include "platform/bitmap.h"

#include <QByteArray>
#include <QSize>

namespace mv::imaging {

// The size of the upright picture: 5-8 swap width and height.
QSize UprightSize(int orientation, QSize stored);

// The stored pixel that upright pixel (x, y) shows, for a stored picture of
// storedWidth x storedHeight. An orientation outside 1-8 counts as 1.
void UprightSource(int orientation, int x, int y, int storedWidth, int storedHeight, int &sx, int &sy);

// Turns the Bitmap upright in place. 1 (or a value outside 1-8) leaves it.
void OrientUpright(Bitmap &bitmap, int orientation);

// The full decode of a stored photo, turned upright by its own Orientation
// tag when `honourOrientation` is set (the "Camera Orientation" setting).
// Throws what jpeg::decode throws.
Bitmap DecodeUpright(const QByteArray &jpegBytes, bool honourOrientation);

} // namespace mv::imaging
