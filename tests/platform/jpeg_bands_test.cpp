#include "platform/jpeg.h"
#include "platform/jpeg_bands.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <cstring>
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
        int width, height, components, h, v, restartMcus, threads, bands;
    };
    // Heights that end in a partial MCU row, intervals of one row, of several
    // rows and of a count that meets a row start only now and then (lcm).
    // Two bands a thread where the markers allow.
    const Case cases[] = {
        {"4:2:0, one row an interval", 203, 171, 3, 2, 2, 13, 2, 4},
        {"4:2:0, three threads", 203, 171, 3, 2, 2, 13, 3, 6},
        {"4:2:0, interval across rows", 200, 190, 3, 2, 2, 5, 2, 3},
        {"4:2:2", 150, 97, 3, 2, 1, 10, 2, 4},
        {"4:4:0", 150, 97, 3, 1, 2, 19, 2, 4},
        {"4:4:4, two rows an interval", 96, 131, 3, 1, 1, 24, 2, 4},
        {"greyscale", 121, 77, 1, 1, 1, 16, 2, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::JpegEncoding e;
        e.h = c.h, e.v = c.v, e.restartMcus = c.restartMcus, e.grey = c.components == 1, e.quality = 85;
        const QByteArray bytes = test::encodeJpegWith(textured(c.width, c.height), e);
        int bands = 0;
        const Bitmap banded = jpeg::decodeInBands(bytes, c.threads, &bands);
        EXPECT_EQ(bands, c.bands);
        EXPECT_TRUE(banded == jpeg::decode(bytes));
    }
}

TEST(JpegBands, APictureInTheMemoryOfAnEarlierOneIsWhollyItsOwn)
{
    // Photo-sized memory goes on from one picture to the next: nothing of the
    // earlier picture may show, not even in the padding at the ends of rows.
    const int width = 2001, height = 1400; // 6004-byte rows with a byte of padding: 8.4 MB
    for (int restartMcus : {0, 126}) {
        SCOPED_TRACE(restartMcus ? "cut at markers" : "parted");
        test::JpegEncoding e;
        e.restartMcus = restartMcus;
        const QByteArray bytes = test::encodeJpegWith(textured(width, height), e);
        const Bitmap whole = jpeg::decode(bytes);
        const std::size_t size = std::size_t(whole.stride()) * std::size_t(height);
        for (int round = 0; round < 2; ++round) {
            {
                Bitmap earlier = Bitmap::forOverwrite(width, height);
                std::memset(earlier.row(0), 0xA5, size);
            }
            int bands = 0;
            const Bitmap banded = jpeg::decodeInBands(bytes, 2, &bands);
            EXPECT_GT(bands, 1);
            ASSERT_EQ(banded.stride(), whole.stride());
            EXPECT_EQ(std::memcmp(banded.row(0), whole.row(0), size), 0);
        }
    }
}

TEST(JpegBands, CameraFilesDecodeInPartsAsOneWholeDecode)
{
    int marked = 0, unmarked = 0;
    for (const QString &name : QDir(test::corpusDir()).entryList({"*.jpg"}, QDir::Files)) {
        const QByteArray bytes = test::readFile(test::corpusDir() + name);
        SCOPED_TRACE(name.toStdString());
        Bitmap whole, parted;
        int bands = 0;
        const std::string wholeError = test::jpegErrorOf([&] { whole = jpeg::decode(bytes); });
        EXPECT_EQ(test::jpegErrorOf([&] { parted = jpeg::decodeInBands(bytes, 2, &bands); }), wholeError);
        EXPECT_TRUE(parted == whole);
        jpeg::BandPlan plan;
        if (bands >= 2)
            ++(jpeg::planBands(bytes, plan) ? marked : unmarked);
    }
    // The corpus holds files from cameras that write restart markers and from
    // cameras that do not.
    EXPECT_GE(marked, 2);
    EXPECT_GE(unmarked, 10);
}

TEST(JpegBands, FilesWithoutMarkersToCutAtArePartedByReadingTheRowsAbove)
{
    const Bitmap picture = textured(203, 171);
    const QByteArray plain = jpeg::encode(picture);
    const QByteArray marked = jpeg::encode(picture, 90, 1);
    QByteArray misnumbered = marked;
    const qsizetype rst = misnumbered.indexOf("\xFF\xD1");
    ASSERT_GT(rst, 0);
    misnumbered[rst + 1] = char(0xD5);
    // A flipped byte in the middle of the entropy-coded data (no 0xFF made or
    // unmade), so the rows below the damage decode differently.
    QByteArray damaged = plain;
    for (qsizetype at = plain.size() / 2;; ++at)
        if (uint8_t(damaged[at]) < 0x80 && uint8_t(damaged[at - 1]) != 0xFF) {
            damaged[at] = char(damaged[at] ^ 0x21);
            break;
        }
    auto with = [&](int h, int v, bool grey = false, bool progressive = false) {
        test::JpegEncoding e;
        e.h = h, e.v = v, e.grey = grey, e.progressive = progressive;
        return test::encodeJpegWith(picture, e);
    };
    const struct {
        const char *name;
        QByteArray bytes;
        int threads, parts;
    } cases[] = {
        {"4:2:0", plain, 2, 2},
        {"4:2:0 in three parts", plain, 3, 3},
        {"4:2:2", with(2, 1), 2, 2},
        {"4:4:0", with(1, 2), 2, 2},
        {"4:4:4", with(1, 1), 4, 4},
        {"greyscale", with(1, 1, true), 2, 2},
        {"cut short", plain.left(plain.size() * 2 / 3), 2, 2},
        {"cut short inside the first part", plain.left(plain.size() / 4), 2, 2},
        {"markers cut short", marked.left(marked.size() * 2 / 3), 2, 2},
        {"markers out of sequence", misnumbered, 2, 2},
        {"damaged inside", damaged, 2, 2},
        // Where skipping would not give the same rows, or there is nothing to skip.
        {"progressive", with(2, 2, false, true), 2, 1},
        {"4:1:1", with(4, 1), 2, 1},
        {"greyscale sampled 2 x 2", with(2, 2, true), 2, 1},
        {"one row of MCUs", jpeg::encode(textured(203, 16)), 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int bands = 0;
        const Bitmap parted = jpeg::decodeInBands(c.bytes, c.threads, &bands);
        EXPECT_EQ(bands, c.parts);
        EXPECT_TRUE(parted == jpeg::decode(c.bytes));
    }
}

TEST(JpegBands, UndecodableBytesThrowTheWholeDecodesError)
{
    QByteArray bytes = jpeg::encode(textured(64, 64), 90, 1);
    bytes.truncate(40); // inside the header
    const std::string wholeError = test::jpegErrorOf([&] { jpeg::decode(bytes); });
    EXPECT_FALSE(wholeError.empty());
    EXPECT_EQ(test::jpegErrorOf([&] { jpeg::decodeInBands(bytes, 2); }), wholeError);
}
