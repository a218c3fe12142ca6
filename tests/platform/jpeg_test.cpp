#include "platform/jpeg.h"
#include "tests/support/test_support.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using namespace mv;
using ::testing::HasSubstr;

namespace {

// A smooth picture: JPEG keeps it within a few levels, unlike random noise.
Bitmap gradient(int width, int height)
{
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = b.pixel(x, y);
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t(128 + (x - y) / 8);
        }
    return b;
}

int maxDifference(const Bitmap &a, const Bitmap &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            worst = std::max(worst, std::abs(int(a.row(y)[x]) - int(b.row(y)[x])));
    return worst;
}

// Writes a 4-component JPEG straight through libjpeg (Qt cannot), with or
// without the Adobe marker that says the values are stored inverted.
QByteArray encodeCmyk(int width, int height, const uint8_t cmyk[4], bool adobe)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(std::size_t(width) * 4);
    for (int x = 0; x < width; ++x)
        std::copy(cmyk, cmyk + 4, row.begin() + 4 * x);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Offset of the first marker FF xx after SOI, walking the segments; -1 if none.
int findMarker(const QByteArray &jpeg, uint8_t marker)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF) {
        const uint8_t m = uint8_t(jpeg[pos + 1]);
        if (m == marker)
            return pos;
        if (m == 0xDA)
            return -1;
        pos += 2 + (uint8_t(jpeg[pos + 2]) << 8 | uint8_t(jpeg[pos + 3]));
    }
    return -1;
}

} // namespace

TEST(Jpeg, EncodeThenDecodeKeepsSizeAndPixels)
{
    for (const QSize size : {QSize(1, 1), QSize(17, 9), QSize(640, 480), QSize(33, 100)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const Bitmap source = gradient(size.width(), size.height());
        const QByteArray bytes = jpeg::encode(source);
        EXPECT_EQ(jpeg::readSize(bytes), size);
        const Bitmap back = jpeg::decode(bytes);
        ASSERT_EQ(back.width(), size.width());
        ASSERT_EQ(back.height(), size.height());
        EXPECT_LE(maxDifference(source, back), 20); // chroma is subsampled: steep tiny gradients lose most
    }
}

TEST(Jpeg, ChannelsComeBackInBlueGreenRedOrder)
{
    Bitmap source(32, 32);
    source.fill(10, 120, 240); // blue, green, red
    const Bitmap back = jpeg::decode(jpeg::encode(source));
    const uint8_t *p = back.pixel(16, 16);
    EXPECT_NEAR(p[0], 10, 4);
    EXPECT_NEAR(p[1], 120, 4);
    EXPECT_NEAR(p[2], 240, 4);
}

TEST(Jpeg, EncodeWritesBaselineThreeComponentJpegAtTheGivenQuality)
{
    const Bitmap source = test::randomBitmap(64, 48, 7);
    const QByteArray q90 = jpeg::encode(source);
    ASSERT_GE(q90.size(), 4);
    EXPECT_EQ(uint8_t(q90[0]), 0xFF);
    EXPECT_EQ(uint8_t(q90[1]), 0xD8);
    const int sof = findMarker(q90, 0xC0);
    ASSERT_GE(sof, 0) << "no baseline frame header";
    EXPECT_EQ(findMarker(q90, 0xC2), -1);
    EXPECT_EQ(uint8_t(q90[sof + 9]), 3) << "component count";

    // The default argument is quality 90, and quality changes the output.
    EXPECT_EQ(q90, jpeg::encode(source, 90));
    EXPECT_LT(jpeg::encode(source, 50).size(), q90.size());
    EXPECT_GT(jpeg::encode(source, 98).size(), q90.size());
}

TEST(Jpeg, DecodesGreyscaleAsEqualChannels)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 6);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(grey.save(&buffer, "JPEG", 95));
    }
    const int sof = findMarker(bytes, 0xC0);
    ASSERT_GE(sof, 0);
    ASSERT_EQ(uint8_t(bytes[sof + 9]), 1) << "Qt did not write a one-component file";

    const Bitmap b = jpeg::decode(bytes);
    ASSERT_EQ(b.width(), 40);
    for (int x : {0, 20, 39}) {
        const uint8_t *p = b.pixel(x, 15);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], x * 6, 4);
    }
}

TEST(Jpeg, DecodesCmykWithAndWithoutAdobeInversion)
{
    // Red ink-wise: no cyan, full magenta and yellow, no black.
    const uint8_t inverted[4] = {255, 0, 0, 255}; // as Photoshop stores it
    const uint8_t plain[4] = {0, 255, 255, 0};
    for (const auto &[cmyk, adobe] : {std::pair{inverted, true}, std::pair{plain, false}}) {
        SCOPED_TRACE(adobe ? "Adobe" : "plain");
        const Bitmap b = jpeg::decode(encodeCmyk(24, 16, cmyk, adobe));
        ASSERT_EQ(b.width(), 24);
        ASSERT_EQ(b.height(), 16);
        const uint8_t *p = b.pixel(12, 8);
        EXPECT_LE(p[0], 6);
        EXPECT_LE(p[1], 6);
        EXPECT_GE(p[2], 249);
    }
}

TEST(Jpeg, BadInputThrowsLibjpegsOwnMessage)
{
    const QByteArray good = jpeg::encode(gradient(64, 64));
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message; // a piece of libjpeg's text
    };
    const Case cases[] = {
        {"empty", QByteArray(), "Empty input file"},
        {"text named .jpg", QByteArray("This is not a picture at all.\n"), "Not a JPEG file"},
        {"start of image only", good.left(2), ""},
        {"cut inside the header", good.left(good.size() / 20), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int which = 0; which < 3; ++which) {
            try {
                if (which == 0)
                    jpeg::decode(c.bytes);
                else if (which == 1)
                    jpeg::readSize(c.bytes);
                else
                    jpeg::decodeRows(c.bytes, {nullptr, nullptr, [](int, const uint8_t *) {}});
                ADD_FAILURE() << "no error for call " << which;
            } catch (const jpeg::Error &e) {
                EXPECT_THAT(e.what(), HasSubstr(c.message));
                EXPECT_STRNE(e.what(), "");
            }
        }
    }
}

TEST(Jpeg, EncodingAnEmptyBitmapThrows)
{
    EXPECT_THROW(jpeg::encode(Bitmap()), jpeg::Error);
}

// A file cut in the middle of its scan data still decodes: the rows libjpeg
// did see are kept and the rest come out flat grey (zero coefficients).
TEST(Jpeg, TruncatedScanYieldsPartlyGreyBitmap)
{
    const Bitmap source = gradient(256, 256);
    const QByteArray whole = jpeg::encode(source);
    const QByteArray cut = whole.left(whole.size() / 2);
    ASSERT_EQ(jpeg::readSize(cut), QSize(256, 256));
    const Bitmap b = jpeg::decode(cut);
    ASSERT_EQ(b.width(), 256);
    ASSERT_EQ(b.height(), 256);
    const uint8_t *top = b.pixel(200, 2);
    EXPECT_NEAR(top[0], source.pixel(200, 2)[0], 8);
    const uint8_t *bottom = b.pixel(200, 250);
    EXPECT_NEAR(bottom[0], 128, 2);
    EXPECT_NEAR(bottom[1], 128, 2);
    EXPECT_NEAR(bottom[2], 128, 2);
}

TEST(Jpeg, DecodeRowsDeliversTheSameRowsAsDecode)
{
    const QByteArray bytes = jpeg::encode(test::randomBitmap(123, 77, 3));
    const Bitmap full = jpeg::decode(bytes);
    Bitmap rows;
    std::vector<int> seen;
    jpeg::decodeRows(bytes, {[&](int w, int h) { rows.resize(w, h); },
                             [](int y) { return y % 5 == 0 || y == 76; },
                             [&](int y, const uint8_t *bgr) {
                                 seen.push_back(y);
                                 std::copy(bgr, bgr + 3 * 123, rows.row(y));
                             }});
    std::vector<int> expected;
    for (int y = 0; y < 77; ++y)
        if (y % 5 == 0 || y == 76)
            expected.push_back(y);
    EXPECT_EQ(seen, expected);
    for (int y : expected)
        EXPECT_EQ(0, std::memcmp(rows.row(y), full.row(y), 3 * 123)) << "row " << y;
}

// A small picture is decoded a row at a time into a row of the decoder's own
// and copied into place; that must give what libjpeg writes straight into the
// rows, whatever boundaries the rows fall on (100 pixels: every eighth row on
// a 32-byte boundary; 32 and 128 pixels: every row), for a whole decode and a
// reused one, and for a scan cut short.
TEST(Jpeg, SmallPicturesComeOutAsDecodedInPlace)
{
    const QByteArray cut = jpeg::encode(test::randomBitmap(128, 96, 6));
    const struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"100 x 75", jpeg::encode(test::randomBitmap(100, 75, 1))},
        {"75 x 100", jpeg::encode(test::randomBitmap(75, 100, 2))},
        {"32 x 40", jpeg::encode(test::randomBitmap(32, 40, 3))},
        {"128 x 96, restart markers", jpeg::encode(test::randomBitmap(128, 96, 4), 90, 1)},
        {"1 x 1", jpeg::encode(test::randomBitmap(1, 1, 5))},
        {"scan cut short", cut.left(cut.size() / 2)},
    };
    jpeg::Decoder decoder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap inPlace;
        jpeg::RowReader reader;
        reader.started = [&](int w, int h) { inPlace.resize(w, h); };
        reader.into = [&](int y) { return inPlace.row(y); };
        jpeg::decodeRows(c.bytes, reader);
        ASSERT_FALSE(inPlace.isEmpty());
        EXPECT_TRUE(jpeg::decode(c.bytes) == inPlace);
        EXPECT_TRUE(decoder.decode(c.bytes) == inPlace);
    }
}

TEST(Jpeg, APictureDeclaredLargerThanTheLimitIsRefusedBeforeAnyPixel)
{
    EXPECT_TRUE(jpeg::withinDecodeLimit({65000, 3846}));
    EXPECT_TRUE(jpeg::withinDecodeLimit({20000, 12500}));
    EXPECT_FALSE(jpeg::withinDecodeLimit({65001, 1}));
    EXPECT_FALSE(jpeg::withinDecodeLimit({1, 65001}));
    EXPECT_FALSE(jpeg::withinDecodeLimit({20000, 12501}));

    const QByteArray small = jpeg::encode(gradient(16, 16), 90);
    struct Case {
        int width, height;
        const char *size;
    } cases[] = {{65500, 65500, "65500 x 65500"}, {20000, 20000, "20000 x 20000"}, {65001, 8, "65001 x 8"}};
    for (const Case &c : cases) {
        const QByteArray huge = test::withDeclaredSize(small, c.width, c.height);
        ASSERT_FALSE(huge.isEmpty());
        // The header alone is still read: import and export rely on it.
        EXPECT_EQ(jpeg::readSize(huge), QSize(c.width, c.height));
        try {
            jpeg::decode(huge);
            ADD_FAILURE() << c.size << " was decoded";
        } catch (const jpeg::Error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.size));
            EXPECT_THAT(e.what(), HasSubstr("250 megapixels"));
        }
        jpeg::RowReader reader;
        reader.sink = [](int, const uint8_t *) {};
        EXPECT_THROW(jpeg::decodeRows(huge, reader), jpeg::Error) << c.size;
    }
}

// One decoder taken through pictures of every kind in a row, failures among
// them: each comes out exactly as a decode of its own, so nothing of the
// picture before (its size, its rows, a failure half way) shows in the next.
TEST(Jpeg, ADecoderUsedOverAndOverDecodesEachPictureAsAFreshDecode)
{
    const uint8_t cmyk[4] = {255, 0, 0, 255};
    const QByteArray large = jpeg::encode(test::randomBitmap(160, 120, 1));
    const QByteArray cut = jpeg::encode(gradient(256, 256));
    const struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"large", large},
        {"smaller, after a larger one", jpeg::encode(test::randomBitmap(75, 100, 2))},
        {"not a picture", QByteArray("This is not a picture at all.\n")},
        {"header cut short", large.left(large.size() / 20)},
        {"after a failure", jpeg::encode(test::randomBitmap(100, 75, 3))},
        {"CMYK", encodeCmyk(24, 16, cmyk, true)},
        {"scan cut in the middle", cut.left(cut.size() / 2)},
        {"wider than any before, with restart markers", jpeg::encode(test::randomBitmap(300, 20, 4), 90, 1)},
        {"declared beyond the limit", test::withDeclaredSize(jpeg::encode(gradient(16, 16)), 65500, 65500)},
        {"the first again", large},
        {"empty", QByteArray()},
    };
    jpeg::Decoder decoder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string expectedError;
        Bitmap expected;
        try {
            expected = jpeg::decode(c.bytes);
        } catch (const jpeg::Error &e) {
            expectedError = e.what();
        }
        try {
            const Bitmap &got = decoder.decode(c.bytes);
            EXPECT_EQ(expectedError, "") << "the decoder succeeded where decode() failed";
            EXPECT_TRUE(got == expected);
            EXPECT_EQ(got.width(), expected.width());
            EXPECT_EQ(got.height(), expected.height());
        } catch (const jpeg::Error &e) {
            EXPECT_EQ(e.what(), expectedError);
        }
    }
}

// Damaged thumbnails, a few bytes of their scan changed: the decoder gives
// what a decode of its own gives, picture or error, for every one of them.
TEST(Jpeg, ADecoderDecodesDamagedScansAsAFreshDecode)
{
    // A smooth picture and a noisy one: short and long scans.
    const QByteArray goods[] = {jpeg::encode(gradient(100, 75), 90), jpeg::encode(test::randomBitmap(100, 75, 9), 90)};
    jpeg::Decoder decoder;
    int failures = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const QByteArray &good = goods[seed % 2];
        const int sos = findMarker(good, 0xDA);
        ASSERT_GT(sos, 0);
        const int scan = sos + 2 + (uint8_t(good[sos + 2]) << 8 | uint8_t(good[sos + 3]));
        std::srand(seed);
        QByteArray bad = good;
        for (int k = 0; k < 1 + int(seed % 3); ++k)
            bad[scan + std::rand() % (bad.size() - scan - 2)] = char(std::rand() % 256);
        if (seed % 7 == 0)
            bad.chop(std::rand() % (bad.size() - scan));
        std::string expectedError;
        Bitmap expected;
        try {
            expected = jpeg::decode(bad);
        } catch (const jpeg::Error &e) {
            expectedError = e.what();
            ++failures;
        }
        try {
            EXPECT_TRUE(decoder.decode(bad) == expected) << "seed " << seed;
            EXPECT_EQ(expectedError, "") << "seed " << seed;
        } catch (const jpeg::Error &e) {
            EXPECT_EQ(e.what(), expectedError) << "seed " << seed;
        }
    }
    EXPECT_LT(failures, 300) << "the damage should leave most of them decodable";
}
