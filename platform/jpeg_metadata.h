#pragma once
// What a camera stores beside the picture in a JPEG file: the EXIF block with
// its Orientation tag, XMP and the ICC colour profile. Reading the orientation
// lets every decoder show a portrait photo upright; carrying the segments over
// keeps the camera's data when an edited picture is encoded anew.

#include <QByteArray>

namespace mv::jpeg {

// The EXIF Orientation tag (1-8) of the file's first Exif APP1 segment; 1 when
// the file has none or the value is out of range. Never fails.
int readOrientation(const QByteArray &bytes);

struct CarryOptions {
    // The new pixels are stored as they are shown: Orientation becomes 1.
    bool pixelsUpright = true;
    // The picture differs from the original: the embedded EXIF thumbnail
    // would show the old one, so it goes.
    bool pictureChanged = true;
};

// `encoded` with the Exif and XMP APP1 and ICC APP2 segments of `original`
// inserted after its own leading APP0, in their original order. When
// `original` holds none of them, `encoded` comes back unchanged. A damaged
// segment structure in `original` ends the search where it breaks.
QByteArray carryMetadata(const QByteArray &encoded, const QByteArray &original, const CarryOptions &options = {});

} // namespace mv::jpeg
