// Camera data around an edited picture: the Orientation tag, and the EXIF,
// XMP and ICC segments carried into a re-encoded file.
#include "import/exif.h"
#include "platform/jpeg.h"
#include "platform/jpeg_metadata.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Holds the byte after `0xFF` and the payload without its two-byte length field.
struct Segment {
    uint8_t marker;
    QByteArray payload;
};

// The segments before the image data, read independently of the code.
std::vector<Segment> segments(const QByteArray &b)
{
    std::vector<Segment> out;
    // Parsing starts after the two-byte SOI and stops at SOS or EOI, at a byte that is not `0xFF`,
    // at a length below 2, or when fewer than four bytes remain.
    qsizetype pos = 2;
    while (pos + 4 <= b.size() && uint8_t(b[pos]) == 0xFF) {
        const uint8_t marker = uint8_t(b[pos + 1]);
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The big-endian length counts its own two bytes: a length of 16 gives a 14-byte payload
        // and the next marker 18 bytes further on.
        const int length = uint8_t(b[pos + 2]) << 8 | uint8_t(b[pos + 3]);
        if (length < 2)
            break;
        out.push_back({marker, b.mid(pos + 4, length - 2)});
        pos += 2 + length;
    }
    return out;
}

bool isCarriedKind(const Segment &s)
{
    // APP1 holding Exif or an Adobe namespace (XMP), and APP2 holding an ICC profile.
    return (s.marker == 0xE1 && (s.payload.startsWith(QByteArray("Exif\0\0", 6)) || s.payload.startsWith("http://ns.adobe.com/")))
           || (s.marker == 0xE2 && s.payload.startsWith("ICC_PROFILE"));
}

QByteArray exifTiff(const QByteArray &file)
{
    for (const Segment &s : segments(file))
        if (s.marker == 0xE1 && s.payload.startsWith(QByteArray("Exif\0\0", 6)))
            return s.payload.mid(6);
    return {};
}

// The offset of the directory after IFD0 (the thumbnail's), 0 for none.
uint32_t thumbnailDirectory(const QByteArray &tiff)
{
    // `MM` means big-endian, anything else is read little-endian; `at` gives 0 for a read outside
    // the buffer.
    const bool big = tiff.startsWith("MM");
    auto at = [&](qsizetype i, int n) {
        uint32_t v = 0;
        if (i < 0 || i + n > tiff.size())
            return v;
        for (int k = 0; k < n; ++k)
            v |= uint32_t(uint8_t(tiff[i + (big ? k : n - 1 - k)])) << (8 * (n - 1 - k));
        return v;
    };
    const uint32_t ifd0 = at(4, 4);
    // IFD0 is a two-byte entry count, 12 bytes per entry, then the four-byte offset of the next
    // directory. For IFD0 at 8 with 5 entries, the link is read at 8 + 2 + 60 = 70.
    const qsizetype link = qsizetype(ifd0) + 2 + 12 * qsizetype(at(ifd0, 2));
    return link + 4 <= tiff.size() ? at(link, 4) : 0;
}

// A stand-in for an edit: the picture with its first row darkened.
QByteArray edited(const QByteArray &original)
{
    // Re-encoding at quality 90 gives a file carrying none of the original's camera segments.
    Bitmap b = jpeg::decode(original);
    for (int x = 0; x < b.width(); ++x)
        b.pixel(x, 0)[0] = b.pixel(x, 0)[1] = b.pixel(x, 0)[2] = 0;
    return jpeg::encode(b, 90);
}

} // namespace

TEST(JpegMetadata, OrientationIsReadInBothByteOrdersAndDefaultsToOne)
{
    const QByteArray plain = jpeg::encode(test::randomBitmap(8, 8, 1));
    for (int o = 1; o <= 8; ++o) {
        // The third argument chooses the byte order, so each value 1 to 8 is read from both forms.
        EXPECT_EQ(jpeg::readOrientation(test::withOrientationTag(plain, o, false)), o);
        EXPECT_EQ(jpeg::readOrientation(test::withOrientationTag(plain, o, true)), o);
    }
    EXPECT_EQ(jpeg::readOrientation(plain), 1) << "no Exif segment";
    // Values outside 1 to 8 fall back to 1, like a missing tag.
    EXPECT_EQ(jpeg::readOrientation(test::withOrientationTag(plain, 0)), 1);
    EXPECT_EQ(jpeg::readOrientation(test::withOrientationTag(plain, 9)), 1);
    EXPECT_EQ(jpeg::readOrientation(QByteArray()), 1);
    // A segment length pointing past the end is not followed.
    QByteArray cut = test::withOrientationTag(plain, 6).left(20);
    EXPECT_EQ(jpeg::readOrientation(cut), 1);
}

TEST(JpegMetadata, RealCameraFilesKeepTheirDataThroughAnEdit)
{
    int checked = 0, withThumbnail = 0;
    for (const QString &name : QDir(test::corpusDir()).entryList({"*.jpg"}, QDir::Files)) {
        const QByteArray original = test::readFile(test::corpusDir() + name);
        QByteArray reencoded;
        try {
            reencoded = edited(original);
        } catch (const jpeg::Error &) {
            // Such files are not counted in `checked`.
            continue; // a file libjpeg cannot read cannot be edited either
        }
        const QByteArray saved = jpeg::carryMetadata(reencoded, original);
        SCOPED_TRACE(name.toStdString());
        ++checked;

        QString date0, summary0, date1, summary1;
        ReadExif(original, date0, summary0);
        ReadExif(saved, date1, summary1);
        EXPECT_EQ(date1, date0);
        EXPECT_EQ(summary1, summary0);
        // With default options the saved file says the pixels are upright.
        EXPECT_EQ(jpeg::readOrientation(saved), 1);
        EXPECT_EQ(jpeg::decode(saved), jpeg::decode(reencoded)) << "the pixels are the new encoding's";

        // Every EXIF, XMP and ICC segment comes along in order; all but the
        // EXIF one unchanged.
        std::vector<Segment> before, after;
        for (const Segment &s : segments(original))
            if (isCarriedKind(s))
                before.push_back(s);
        for (const Segment &s : segments(saved))
            if (isCarriedKind(s))
                after.push_back(s);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].marker, before[i].marker);
            // The Exif payload may change (orientation reset, thumbnail dropped), so only the
            // other segments are compared byte for byte.
            if (!before[i].payload.startsWith("Exif")) {
                EXPECT_EQ(after[i].payload, before[i].payload);
            }
        }
        // Counts originals that had a thumbnail directory, so the check below is shown to bite on
        // real files.
        if (!before.empty() && thumbnailDirectory(exifTiff(original)) != 0)
            ++withThumbnail;
        EXPECT_EQ(thumbnailDirectory(exifTiff(saved)), 0u) << "the old picture's thumbnail is gone";
        // Removing the thumbnail and resetting a tag can only keep the Exif data the same size or
        // shrink it.
        EXPECT_LE(exifTiff(saved).size(), exifTiff(original).size());
        if (before.empty()) {
            // With nothing to carry, the encoder's bytes are returned unchanged.
            EXPECT_EQ(saved, reencoded) << "a file without camera data is saved as encoded";
        }
    }
    // Guards against the corpus going missing and the loop proving nothing.
    EXPECT_GE(checked, 40);
    EXPECT_GE(withThumbnail, 10);
}

TEST(JpegMetadata, OrientationAndThumbnailAreKeptWhenAskedTo)
{
    const QByteArray tagged = test::quadrantsJpeg(6, true);
    const QByteArray encoded = jpeg::encode(test::randomBitmap(16, 8, 2));
    jpeg::CarryOptions keep;
    // Both options off keep the orientation and the thumbnail, so the Exif TIFF comes through byte
    // for byte.
    keep.pixelsUpright = false;
    keep.pictureChanged = false;
    const QByteArray saved = jpeg::carryMetadata(encoded, tagged, keep);
    EXPECT_EQ(jpeg::readOrientation(saved), 6) << "pixels still stored as the camera had them";
    EXPECT_EQ(exifTiff(saved), exifTiff(tagged));
    EXPECT_EQ(jpeg::readOrientation(jpeg::carryMetadata(encoded, tagged)), 1);
}

TEST(JpegMetadata, XmpOrientationFollowsTheExifOne)
{
    // The XMP namespace ends in a NUL, making 29 bytes. Orientation appears as an attribute, as an
    // element and inside free text; only the first two are expected to change, and `tiff:Make` and
    // the text stay as they are.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
                           + "<x:xmpmeta><rdf:Description tiff:Orientation=\"6\" tiff:Make=\"X\"/>"
                             "<tiff:Orientation>8</tiff:Orientation><dc:note>tiff:Orientation 12</dc:note></x:xmpmeta>";
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((xmp.size() + 2) >> 8)).append(char((xmp.size() + 2) & 0xFF)).append(xmp);
    const QByteArray tagged = test::quadrantsJpeg(6);
    // The hand-made APP1 segment is put straight after SOI.
    const QByteArray original = tagged.left(2) + segment + tagged.mid(2);
    const QByteArray encoded = jpeg::encode(test::randomBitmap(16, 8, 3));

    auto carriedXmp = [](const QByteArray &file) {
        for (const Segment &s : segments(file))
            if (s.payload.startsWith("http://ns.adobe.com/xap/1.0/"))
                return s.payload;
        return QByteArray();
    };
    QByteArray expected = xmp;
    expected.replace("tiff:Orientation=\"6\"", "tiff:Orientation=\"1\"");
    expected.replace("<tiff:Orientation>8<", "<tiff:Orientation>1<");
    EXPECT_EQ(carriedXmp(jpeg::carryMetadata(encoded, original)), expected);
    jpeg::CarryOptions asStored;
    asStored.pixelsUpright = false;
    // With pixels kept as stored, the XMP is carried unchanged.
    EXPECT_EQ(carriedXmp(jpeg::carryMetadata(encoded, original, asStored)), xmp);
}
