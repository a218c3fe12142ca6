/*
 * Tests the neighbour prefetch, which decodes the photos beside the one shown ahead of a step. The
 * fixture adds dwell, which pumps the event loop until the viewer's prefetch holds a given id, and
 * store, which rewrites one Photos row through the second connection. The first test dwells in the
 * viewer and then changes what is stored before stepping. The others drive NeighbourPrefetch
 * alone: keep names the wanted ids, holds tells whether one is ready, take hands a picture over
 * for exact bytes only, and clear drops everything.
 */
#include "tests/viewer/viewer_support.h"

#include "catalog/statements.h"
#include "viewer/neighbour_prefetch.h"

#include <QElapsedTimer>
#include <QFile>

using namespace mv;
using namespace mv::test;

namespace {

struct Prefetch : ViewerTest {
    // The user looks at the photo until its neighbours are decoded.
    void dwell(qint64 neighbour)
    {
        QElapsedTimer t;
        t.start();
        // Pumps events in slices of at most 20 ms and gives up after 5 s, so the assert below
        // reports a decode that never came.
        while (!v->neighbours().holds(neighbour) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(v->neighbours().holds(neighbour));
    }
    void store(qint64 id, const QByteArray &bytes)
    {
        // Deleting first leaves the appended row as the only one with this id.
        cat->ADOConnection2.execute(QString("delete from Photos where id=%1").arg(id));
        db::Query p(&cat->ADOConnection2, db::CursorType::Dynamic);
        p.setSql(sql::kEmptyPhoto);
        p.open();
        p.append();
        p.setValue("Id", id);
        p.setValue("Photo", bytes);
        p.post();
    }
};

} // namespace

TEST_F(Prefetch, SteppingAfterADwellShowsWhatIsStoredNow)
{
    // Photos 10, 20 and 30 are 97, 98 and 99 by 64, so each decodes to a picture of its own size.
    for (qint64 id = 1; id <= 3; ++id)
        addPhoto(id * 10, 96 + int(id), 64);
    // At 80 x 50, unlike the 99 x 64 held for photo 30, a stale prefetched copy cannot pass for
    // it.
    const QByteArray replacement = jpeg::encode(randomBitmap(80, 50, 7), 90);
    const QString baseFile = folder->file("PhotoBase1.mdb");
    enum class Between { Nothing, PhotoStoredAnew, FileOffline };
    for (Between between : {Between::Nothing, Between::PhotoStoredAnew, Between::FileOffline}) {
        SCOPED_TRACE(int(between));
        // Cell 1 puts photo 20 between 10 and 30, the two neighbours that get prefetched.
        open(20, 1);
        dwell(30);
        EXPECT_TRUE(v->neighbours().holds(10)) << "the previous photo as well";
        if (between == Between::PhotoStoredAnew)
            store(30, replacement);
        if (between == Between::FileOffline) {
            ASSERT_TRUE(QFile::rename(baseFile, baseFile + ".away"));
        }
        key(Qt::Key_PageDown);
        if (between == Between::FileOffline) {
            // The step reports exactly as it would with no prefetched copy.
            ASSERT_EQ(ui.shown.size(), 1u) << "reported as without the head start";
            EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
            EXPECT_EQ(v->working, jpeg::decode(storedPhoto(20))) << "the picture shown before stays";
            ASSERT_TRUE(QFile::rename(baseFile + ".away", baseFile));
            ui.shown.clear();
            continue;
        }
        EXPECT_EQ(v->photoId, 30);
        EXPECT_EQ(v->working, jpeg::decode(storedPhoto(30)));
        EXPECT_TRUE(v->pendingCommitFlag);
        EXPECT_FALSE(v->imageModifiedFlag);
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST_F(Prefetch, KeepsTwoHandsEachOutOnceAndReportsDecodeErrors)
{
    const QByteArray a = addPhoto(1, 70, 40), b = addPhoto(2, 40, 70);
    // The first 300 bytes end inside the JPEG header, so decoding fails.
    const QByteArray broken = a.left(300); // inside the header
    Record r;
    r.id = 3;
    add(r, &broken);
    r.id = 4;
    r.video = true;
    add(r, nullptr);

    NeighbourPrefetch prefetch(*cat);
    prefetch.keep({1, 2, 4});
    EXPECT_TRUE(prefetch.holds(1));
    EXPECT_TRUE(prefetch.holds(2));
    EXPECT_FALSE(prefetch.holds(4)) << "a video has no picture";
    std::optional<Bitmap> got = prefetch.take(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, jpeg::decode(a));
    EXPECT_FALSE(prefetch.take(a)) << "handed over once";
    // Take matches the bytes, not the id, so another encoding of photo 1 gets nothing.
    EXPECT_FALSE(prefetch.take(jpeg::encode(gradient(40, 70), 80))) << "other bytes, same photo";

    prefetch.keep({3});
    EXPECT_FALSE(prefetch.holds(2)) << "no longer a neighbour";
    EXPECT_FALSE(prefetch.take(b));
    // The kept decode error comes out on take and must read the same as a plain decode's error.
    const std::string keptError = test::jpegErrorOf([&] { prefetch.take(broken); });
    const std::string decodeError = test::jpegErrorOf([&] { jpeg::decode(broken); });
    EXPECT_FALSE(decodeError.empty());
    EXPECT_EQ(keptError, decodeError);
}

// The neighbours are decoded one after the other; one queued behind a photo
// that is no longer wanted (the user stepped on) still comes, whether the
// dropped decode had begun or not.
TEST_F(Prefetch, APhotoQueuedBehindADroppedOneStillComes)
{
    const QByteArray a = addPhoto(1, 300, 200), b = addPhoto(2, 200, 300), c = addPhoto(3, 120, 80);
    NeighbourPrefetch prefetch(*cat);
    prefetch.keep({1, 2, 3});
    // Dropping 1 and 2 at once catches them either queued or mid-decode, ahead of photo 3.
    prefetch.keep({3});
    std::optional<Bitmap> got = prefetch.take(c);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, jpeg::decode(c));
    EXPECT_FALSE(prefetch.take(a));
    EXPECT_FALSE(prefetch.take(b));

    prefetch.keep({2, 1});
    // After clear, photo 1 kept anew must still be decoded, even though 2 was queued ahead of it.
    prefetch.clear();
    prefetch.keep({1});
    got = prefetch.take(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, jpeg::decode(a));
}
