// Turning stored camera pixels upright, against hand-written references.
#include "imaging/orientation.h"
#include "platform/jpeg.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::imaging;

namespace {

// Pixels as letters (kept in the blue byte), one string row per picture row.
Bitmap lettered(const std::vector<std::string> &rows)
{
    // Width comes from the first row and height from the number of rows, so every row must be as
    // long as the first; only byte 0 of each pixel is written, and letters() reads back only that
    // byte.
    Bitmap b(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.pixel(x, y)[0] = uint8_t(rows[std::size_t(y)][std::size_t(x)]);
    return b;
}

// The inverse of lettered(): byte 0 of each pixel becomes one character, one string per row, so a
// turned bitmap compares directly with the hand-written rows in kCases.
std::vector<std::string> letters(const Bitmap &b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.height(); ++y) {
        std::string row;
        for (int x = 0; x < b.width(); ++x)
            row += char(b.pixel(x, y)[0]);
        rows.push_back(row);
    }
    return rows;
}

// One tag value with the rows the 3×2 stored picture must show once turned; tags 5 to 8 swap width
// and height, giving three rows of two.
struct Case {
    int orientation;
    std::vector<std::string> upright; // of the stored "abc" / "def"
};

// Worked out from the tag's definition (where the stored row 0 and column 0
// lie in the scene), independently of the code.
const Case kCases[] = {
    {1, {"abc", "def"}},
    {2, {"cba", "fed"}},
    {3, {"fed", "cba"}},
    {4, {"def", "abc"}},
    {5, {"ad", "be", "cf"}},
    {6, {"da", "eb", "fc"}},
    {7, {"fc", "eb", "da"}},
    {8, {"cf", "be", "ad"}},
};

} // namespace

// Three views of the same turn must agree: the in-place OrientUpright result, the size UprightSize
// predicts from 3×2, and UprightSource mapping each upright pixel back to a stored one. For tag 6,
// upright (0,0) must read 'd', which sits at stored (0,1).
TEST(Orientation, EachTagTurnsTheStoredPixelsUpright)
{
    for (const Case &c : kCases) {
        Bitmap b = lettered({"abc", "def"});
        OrientUpright(b, c.orientation);
        EXPECT_EQ(letters(b), c.upright) << "orientation " << c.orientation;
        const QSize size = UprightSize(c.orientation, QSize(3, 2));
        EXPECT_EQ(size, QSize(b.width(), b.height())) << "orientation " << c.orientation;

        // The per-pixel mapping the thumbnail uses agrees with the turn.
        const Bitmap stored = lettered({"abc", "def"});
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                int sx = -1, sy = -1;
                UprightSource(c.orientation, x, y, 3, 2, sx, sy);
                EXPECT_EQ(stored.pixel(sx, sy)[0], uint8_t(c.upright[std::size_t(y)][std::size_t(x)]))
                    << "orientation " << c.orientation << " at " << x << "," << y;
            }
    }
}

TEST(Orientation, ValuesOutsideTheTagsRangeLeaveThePicture)
{
    // None of these is one of the tag's values 1 to 8, and each must return the picture unchanged,
    // 65535 being the largest 16-bit value.
    for (int o : {0, 9, -1, 65535}) {
        Bitmap b = lettered({"abc", "def"});
        OrientUpright(b, o);
        EXPECT_EQ(letters(b), (std::vector<std::string>{"abc", "def"})) << o;
    }
    // Tag 6 swaps width and height, yet an empty, default-constructed bitmap must stay empty.
    Bitmap empty;
    OrientUpright(empty, 6);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Orientation, DecodeUprightReadsTheFilesTagUnlessSwitchedOff)
{
    for (const Case &c : kCases) {
        for (bool bigEndian : {false, true}) {
            // Each tag is written once in each TIFF byte order, little-endian (II) and big-endian
            // (MM). With the switch on the decode must show the tag's upright quadrants; with it
            // off it keeps the stored RGBW layout and equals a plain jpeg::decode.
            const QByteArray file = test::quadrantsJpeg(c.orientation, bigEndian);
            const Bitmap upright = DecodeUpright(file, true);
            EXPECT_EQ(test::quadrantColours(upright), test::uprightQuadrants(c.orientation)) << c.orientation << (bigEndian ? " MM" : " II");
            const Bitmap asStored = DecodeUpright(file, false);
            EXPECT_EQ(test::quadrantColours(asStored), "RGBW") << c.orientation;
            EXPECT_EQ(asStored, jpeg::decode(file));
        }
    }
}
