#include "platform/jpeg.h"
#include "platform/jpeg_bands.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <gtest/gtest.h>


using namespace mv;

namespace {

// Texture that survives JPEG: smooth ramps with a pseudo-random ripple, so
// every MCU row codes differently and a row taken from the wrong band shows.
Bitmap textured(int width, int height)
{
    Bitmap b(width, height);
    unsigned s = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            s = s * 1103515245u + 12345u;
            uint8_t *p = b.pixel(x, y);
            const int n = int((s >> 16) & 31);
            p[0] = uint8_t((x * 3 + n) & 255);
            p[1] = uint8_t((y * 5 + n) & 255);
            p[2] = uint8_t((x + y + 2 * n) & 255);
        }
    return b;
}

} // namespace

TEST(JpegBands, BandsGiveTheWholeDecodeByteForByte)
{
    struct Case {
        const char *name;
        int width, height, components, h, v, restartMcus, threads;
    };
    // Heights that end in a partial MCU row, intervals of one row, of several
    // rows and of a count that meets a row start only now and then (lcm).
    const Case cases[] = {
        {"4:2:0, one row an interval", 203, 171, 3, 2, 2, 13, 2},
        {"4:2:0, three bands", 203, 171, 3, 2, 2, 13, 3},
        {"4:2:0, interval across rows", 200, 190, 3, 2, 2, 5, 2},
        {"4:2:2", 150, 97, 3, 2, 1, 10, 2},
        {"4:4:0", 150, 97, 3, 1, 2, 19, 2},
        {"4:4:4, two rows an interval", 96, 131, 3, 1, 1, 24, 2},
        {"greyscale", 121, 77, 1, 1, 1, 16, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::JpegEncoding e;
        e.h = c.h, e.v = c.v, e.restartMcus = c.restartMcus, e.grey = c.components == 1, e.quality = 85;
        const QByteArray bytes = test::encodeJpegWith(textured(c.width, c.height), e);
        int bands = 0;
        const Bitmap banded = jpeg::decodeInBands(bytes, c.threads, &bands);
        EXPECT_EQ(bands, c.threads);
        EXPECT_TRUE(banded == jpeg::decode(bytes));
    }
}

TEST(JpegBands, CameraFilesWithRestartMarkersDecodeInBands)
{
    int seen = 0;
    for (const QString &name : QDir(test::corpusDir()).entryList({"*.jpg"}, QDir::Files)) {
        const QByteArray bytes = test::readFile(test::corpusDir() + name);
        jpeg::BandPlan plan;
        if (!jpeg::planBands(bytes, plan))
            continue;
        SCOPED_TRACE(name.toStdString());
        ++seen;
        int bands = 0;
        const Bitmap banded = jpeg::decodeInBands(bytes, 2, &bands);
        EXPECT_EQ(bands, 2);
        EXPECT_TRUE(banded == jpeg::decode(bytes));
    }
    EXPECT_GE(seen, 2); // the corpus holds files from cameras that write them
}

TEST(JpegBands, FilesThatCannotBeCutDecodeWhole)
{
    const Bitmap picture = textured(160, 128);
    const QByteArray plain = jpeg::encode(picture);
    const QByteArray marked = jpeg::encode(picture, 90, 1);
    QByteArray truncated = marked.left(marked.size() * 2 / 3);
    QByteArray misnumbered = marked;
    const qsizetype rst = misnumbered.indexOf("\xFF\xD1");
    ASSERT_GT(rst, 0);
    misnumbered[rst + 1] = char(0xD5);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"no restart markers", plain}, {"cut short", truncated}, {"markers out of sequence", misnumbered}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int bands = 0;
        const Bitmap banded = jpeg::decodeInBands(c.bytes, 2, &bands);
        EXPECT_EQ(bands, 1);
        EXPECT_TRUE(banded == jpeg::decode(c.bytes));
    }
    int bands = 0;
    EXPECT_TRUE(jpeg::decodeInBands(marked, 2, &bands) == jpeg::decode(marked));
    EXPECT_EQ(bands, 2);
}

TEST(JpegBands, UndecodableBytesThrowTheWholeDecodesError)
{
    QByteArray bytes = jpeg::encode(textured(64, 64), 90, 1);
    bytes.truncate(40); // inside the header
    std::string bandError, wholeError;
    try {
        jpeg::decodeInBands(bytes, 2);
    } catch (const jpeg::Error &e) {
        bandError = e.what();
    }
    try {
        jpeg::decode(bytes);
    } catch (const jpeg::Error &e) {
        wholeError = e.what();
    }
    EXPECT_FALSE(wholeError.empty());
    EXPECT_EQ(bandError, wholeError);
}
