// Opening a photo whose file has restart markers: it is decoded on several
// cores, and the viewer must hold and paint exactly the picture one plain
// decode of the same bytes gives, for sound, damaged and unmarked files alike.

#include "imaging/orientation.h"
#include "platform/jpeg_bands.h"
#include "platform/pictures.h"
#include "tests/viewer/viewer_support.h"

using namespace mv;
using namespace mv::test;

namespace {

using ViewerOpen = ViewerTest;

// What the viewer showed before files were cut into bands: one whole decode,
// turned upright, or the built-in picture when it fails.
Bitmap plainPicture(const QByteArray &bytes, bool upright)
{
    try {
        Bitmap b = imaging::DecodeUpright(bytes, upright);
        if (!b.isEmpty())
            return b;
    } catch (const std::exception &) {
    }
    return pictures::noImage();
}

// Flips one byte in the middle of the entropy-coded data, away from any 0xFF,
// so the restart markers stay where they are and the file still cuts.
QByteArray damagedInside(QByteArray bytes)
{
    jpeg::BandPlan plan;
    if (!jpeg::planBands(bytes, plan))
        return {};
    for (int at = plan.intervalStart[plan.intervalStart.size() / 2] + 5; at + 1 < plan.eoi; ++at) {
        const auto c = uint8_t(bytes[at]);
        if (c != 0xFF && uint8_t(bytes[at - 1]) != 0xFF && (c ^ 0x5A) != 0xFF) {
            bytes[at] = char(c ^ 0x5A);
            return bytes;
        }
    }
    return {};
}

} // namespace

TEST_F(ViewerOpen, ShowsThePictureOfOneWholeDecodeByteForByte)
{
    JpegEncoding everyRow;
    everyRow.restartRows = 1;
    // Noise, so that a row decoded beside the wrong neighbours (the chroma of
    // 4:2:0 is upsampled across rows) comes out different.
    JpegEncoding acrossRows; // intervals that begin mid-row, 4:2:2
    acrossRows.restartMcus = 7;
    acrossRows.v = 1;
    const QByteArray camera = readFile(corpusDir() + "exiv2_exiv2-bug937.jpg");
    const QByteArray portrait = readFile(corpusDir() + "exiv2_Reagan.jpg");
    const struct {
        const char *name;
        QByteArray bytes;
        bool cuts; // decoded in bands
    } cases[] = {
        {"marker after every row", encodeJpegWith(randomBitmap(803, 605, 1), everyRow), true},
        {"intervals across rows", encodeJpegWith(randomBitmap(597, 411, 2), acrossRows), true},
        {"no restart markers", jpeg::encode(randomBitmap(803, 605, 3)), false},
        {"camera file with markers", camera, true},
        {"second camera file with markers", portrait, true},
        {"camera file damaged inside an interval", damagedInside(camera), true},
        {"camera file cut short", camera.left(camera.size() * 3 / 5), false},
        {"camera file cut inside its header", camera.left(300), false},
    };
    qint64 id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        jpeg::BandPlan plan;
        ASSERT_EQ(jpeg::planBands(c.bytes, plan), c.cuts) << "the case tests what it says";
        Record r;
        r.id = ++id;
        add(r, &c.bytes);
        open(r.id, int(id - 1));
        const Bitmap expected = plainPicture(c.bytes, cat->cameraOrientation());
        EXPECT_TRUE(v->working == expected);
        EXPECT_EQ(v->pictureW, expected.width());
        EXPECT_EQ(v->pictureH, expected.height());
        const QImage shown = v->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == stretched(expected, v->Image1->width(), v->Image1->height(), v->Image1->rect())) << "the first paint";
        EXPECT_TRUE(ui.shown.empty());
        v->close();
    }
}
