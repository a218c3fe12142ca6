#pragma once
// Helpers shared by the test binaries.

#include "platform/bitmap.h"
#include "platform/jpeg.h"
#include "tests/support/jpeg_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

namespace mv::test {

// Points XDG_CONFIG_HOME (and the runtime folder) at a fresh temporary folder
// so no test reads or writes the user's own settings.
void isolateUserConfig();

// A temporary program folder holding fresh copies of the templates FL.mdd and
// FB.mdd from the build (and nothing else); removed with the object.
class ProgramFolder {
public:
    ProgramFolder();
    // Inside `parent` instead of the system's temporary folder.
    explicit ProgramFolder(const QString &parent);
    // With a trailing separator, as the program keeps it.
    QString path() const;
    QString file(const QString &name) const { return path() + name; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// The program folder this build fills (templates, marvisto-cli), with a trailing separator.
QString distDir();

// A folder for catalogues that tests write many times over: in memory
// (/dev/shm) where there is one, as device syncs there cost nothing. Only for
// tests whose device is simulated or whose crash is a killed process.
QString scratchFolder();

QString corpusDir(); // the real camera files, tests/data/camera/
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// id -> stored bytes of a PhotoBase file's Photos table.
std::map<qint64, QByteArray> storedPhotos(const QString &photoBaseFile);

// How a camera may have written a JPEG: sampling, restart markers, scans.
struct JpegEncoding {
    int h = 2, v = 2; // luma sampling factors; chroma is 1 x 1
    int restartRows = 0;
    int restartMcus = 0; // a restart interval in MCUs, not whole rows
    bool progressive = false;
    bool grey = false;
    int quality = 90;
};
// Writes a JPEG straight through libjpeg, for the layouts jpeg::encode does
// not offer.
QByteArray encodeJpegWith(const Bitmap &b, const JpegEncoding &e);

// A Bitmap of the given size with pseudo-random pixels, the same for the same seed.
Bitmap randomBitmap(int width, int height, unsigned seed);

// What a crash, a failing device or a full disc must never leave in the
// catalogue of a program folder; empty when there is none of it, else one
// line per fault: a file failing SQLite's integrity_check, a photo entry
// whose image is not in the PhotoBase file its Base names, or an id of
// `reported` (photos the program said were stored) without its entry or with
// another image than the one given (an empty QByteArray takes any image).
QStringList catalogueFaults(const QString &programFolder, const std::map<qint64, QByteArray> &reported = {});

// A JPEG whose frame header is rewritten to declare another size; the data
// that follows stays as it was.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height);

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

// A 160 x 120 video made by GStreamer's command line: `frames` frames at 20
// a second through `encoder` into `muxer`, with a tone when `sound`. False
// with the reason when GStreamer cannot make it; the test then skips.
struct VideoRecipe {
    QString encoder = QStringLiteral("avenc_mpeg4"), muxer = QStringLiteral("mp4mux");
    bool sound = false;
    int frames = 40;
};
bool makeVideo(const QString &path, const VideoRecipe &recipe, QString *why);
// Sets a file's modification time, as a copy off a card years later has it.
bool setFileTime(const QString &path, const QDateTime &time);

} // namespace mv::test
