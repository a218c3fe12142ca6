#include "platform/bitmap.h"
#include "tests/support/test_support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace mv;

namespace {

bool allBlack(const Bitmap &b)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < 3 * b.width(); ++x)
            if (b.row(y)[x] != 0)
                return false;
    return true;
}

} // namespace

// Copies own their pixels; assignment into a Bitmap of the same byte size
// reuses its memory, of another size replaces it; a moved-from Bitmap is empty.
TEST(Bitmap, CopiesAreDeepAndMovesLeaveNothingBehind)
{
    const Bitmap source = test::randomBitmap(7, 5, 1); // rows padded to 24 bytes
    const struct {
        const char *name;
        Bitmap target;
    } cases[] = {{"empty", Bitmap()}, {"same bytes", test::randomBitmap(7, 5, 2)},
                 {"same bytes, other shape", Bitmap(8, 5)}, {"larger", Bitmap(30, 20)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap target = c.target;
        target = source;
        EXPECT_TRUE(target == source);
        EXPECT_EQ(target.stride(), source.stride());
        target.pixel(3, 2)[1] ^= 0xFF;
        EXPECT_FALSE(target == source) << "the copy shares the source's pixels";
    }

    Bitmap copy(source);
    EXPECT_TRUE(copy == source);
    const Bitmap &alias = copy;
    copy = alias;
    EXPECT_TRUE(copy == source) << "self-assignment";

    Bitmap moved(std::move(copy));
    EXPECT_TRUE(moved == source);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.width(), 0);
    Bitmap assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned == source);
    EXPECT_TRUE(moved.isEmpty());
}

TEST(Bitmap, ResizeBlackensAndForOverwriteOnlySizes)
{
    for (QSize to : {QSize(7, 5), QSize(5, 7), QSize(40, 3), QSize(0, 9)}) {
        SCOPED_TRACE(testing::Message() << to.width() << "x" << to.height());
        Bitmap b = test::randomBitmap(7, 5, 3);
        b.resize(to.width(), to.height());
        EXPECT_EQ(QSize(b.width(), b.height()), to);
        EXPECT_EQ(b.stride(), Bitmap::strideFor(to.width()));
        EXPECT_TRUE(allBlack(b));
    }
    const Bitmap fresh = Bitmap::forOverwrite(203, 3);
    EXPECT_EQ(fresh.width(), 203);
    EXPECT_EQ(fresh.height(), 3);
    EXPECT_EQ(fresh.stride(), 612);
    EXPECT_EQ(fresh.row(2) - fresh.row(0), 2 * 612);
    EXPECT_TRUE(Bitmap::forOverwrite(0, 5).isEmpty());
}

// Rasters of a photo's size take their memory from the kernel, not the heap:
// they must come black, copy, move, resize and free exactly as small ones do,
// up to their last byte.
TEST(Bitmap, PhotoSizedRastersBehaveAsSmallOnes)
{
    const int side = 1701; // 5104-byte rows: about 8.7 MB, past a whole number of 2 MB pages
    Bitmap black(side, side);
    EXPECT_TRUE(allBlack(black));
    const Bitmap source = test::randomBitmap(side, side, 4);
    Bitmap copy(source);
    EXPECT_TRUE(copy == source);
    copy.row(side - 1)[3 * side - 1] ^= 0xFF;
    EXPECT_FALSE(copy == source) << "the copy shares the source's pixels";

    Bitmap small = test::randomBitmap(7, 5, 5);
    small = source; // heap memory replaced by mapped memory
    EXPECT_TRUE(small == source);
    copy = test::randomBitmap(7, 5, 5); // and back
    EXPECT_EQ(copy.width(), 7);

    Bitmap moved(std::move(small));
    EXPECT_TRUE(moved == source);
    EXPECT_TRUE(small.isEmpty());
    moved.resize(side, side); // same bytes: memory reused and blackened
    EXPECT_TRUE(allBlack(moved));
    moved.resize(side + 1, side);
    EXPECT_TRUE(allBlack(moved));

    Bitmap fresh = Bitmap::forOverwrite(side, side);
    std::memset(fresh.row(0), 0x5A, std::size_t(fresh.stride()) * side);
    EXPECT_EQ(fresh.row(side - 1)[fresh.stride() - 1], 0x5A);

    // A raster let go is kept for the next one to be overwritten whole; one
    // that is to start black never gets its old pixels.
    fresh = Bitmap();
    EXPECT_TRUE(allBlack(Bitmap(side, side)));
    Bitmap resized(7, 5);
    resized.resize(side, side);
    EXPECT_TRUE(allBlack(resized));
    Bitmap next = Bitmap::forOverwrite(side, side);
    std::memset(next.row(0), 0x33, std::size_t(next.stride()) * side);
    EXPECT_EQ(next.row(side / 2)[7], 0x33);
}
