#pragma once
// Helpers shared by the test binaries.

#include "platform/bitmap.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace mv::test {

// Points XDG_CONFIG_HOME (and the runtime folder) at a fresh temporary folder
// so no test reads or writes the user's own settings.
void isolateUserConfig();

// A temporary program folder holding fresh copies of the templates FL.mdd and
// FB.mdd from the build (and nothing else); removed with the object.
class ProgramFolder {
public:
    ProgramFolder();
    // With a trailing separator, as the program keeps it.
    QString path() const;
    QString file(const QString &name) const { return path() + name; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QString corpusDir(); // the real camera files, tests/data/camera/
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// id -> stored bytes of a PhotoBase file's Photos table.
std::map<qint64, QByteArray> storedPhotos(const QString &photoBaseFile);

// A Bitmap of the given size with pseudo-random pixels, the same for the same seed.
Bitmap randomBitmap(int width, int height, unsigned seed);

// Camera orientation fixtures. A 32 x 16 picture of four flat quadrants,
// red, green / blue, white (top left, top right / bottom left, bottom right),
// encoded as JPEG with an Exif APP1 segment whose Orientation tag is
// `orientation` (no segment for 0), in Motorola byte order when `bigEndian`.
QByteArray quadrantsJpeg(int orientation, bool bigEndian = false);
// A picture of four flat quadrants coloured by the letters R, G, B, W in the
// order top left, top right, bottom left, bottom right.
Bitmap quadrants(int width, int height, const QString &colours);
// `jpeg` with an Exif segment holding only the Orientation tag inserted
// after its SOI.
QByteArray withOrientationTag(const QByteArray &jpeg, int orientation, bool bigEndian = false);
// The colours of the four quadrants of a picture as letters R, G, B, W (or
// ? for none of them), in the order top left, top right, bottom left, bottom
// right: "RGBW" for the quadrants picture shown as stored.
QString quadrantColours(const Bitmap &picture);
// What quadrantColours gives for quadrantsJpeg(orientation) shown upright,
// worked out by hand from where each tag puts the stored row 0 and column 0.
QString uprightQuadrants(int orientation);

} // namespace mv::test
