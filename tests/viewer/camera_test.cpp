// Photos from cameras and phones in the viewer: shown upright by their EXIF
// Orientation tag, and saved with the camera's data kept.

#include "import/exif.h"
#include "imaging/orientation.h"
#include "import/thumbnail.h"
#include "platform/jpeg_metadata.h"
#include "tests/viewer/viewer_support.h"

#include <QToolButton>

using namespace mv;
using namespace mv::test;

namespace {

using ViewerCamera = ViewerTest;

QSize sizeOf(const Bitmap &b) { return QSize(b.width(), b.height()); }

} // namespace

TEST_F(ViewerCamera, EveryOrientationLoadsUprightIntoTheWorkingImage)
{
    for (int o = 1; o <= 8; ++o) {
        Record r;
        r.id = o;
        const QByteArray bytes = quadrantsJpeg(o, o > 4);
        add(r, &bytes);
    }
    for (bool on : {true, false}) {
        cat->setCameraOrientation(on);
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(testing::Message() << "orientation " << o << (on ? " on" : " off"));
            open(o, o - 1);
            EXPECT_EQ(quadrantColours(v->working), on ? uprightQuadrants(o) : "RGBW");
            EXPECT_EQ(sizeOf(v->working), on && o >= 5 ? QSize(16, 32) : QSize(32, 16));
            EXPECT_EQ(v->pictureW, v->working.width());
            v->close();
        }
    }
    EXPECT_TRUE(ui.shown.empty()) << "looking changes nothing";
}

// An edited portrait photo is stored as shown: upright pixels, Orientation 1,
// an upright thumbnail. Switched off, the pixels stay as the camera stored
// them, so the tag is kept for other programs.
TEST_F(ViewerCamera, AnEditedTaggedPhotoIsSavedAsShown)
{
    Record r;
    r.id = 1;
    const QByteArray tagged = quadrantsJpeg(6);
    add(r, &tagged);
    r.id = 2;
    add(r, &tagged);
    ASSERT_EQ(uprightQuadrants(6), "BRWG");

    struct Case {
        qint64 id;
        bool on;
        QString storedAfterHalfTurn; // the saved pixels, decoded as stored
        QSize storedSize;
        int orientation;
    } cases[] = {{1, true, "GWRB", {16, 32}, 1}, {2, false, "WBGR", {32, 16}, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.on ? "on" : "off");
        cat->setCameraOrientation(c.on);
        open(c.id, int(c.id - 1));
        v->ToolButton2->click();
        v->ToolButton2->click(); // a half turn
        ui.answers = {ui::Answer::Ok};
        v->close();
        const QByteArray stored = storedPhoto(c.id);
        const Bitmap pixels = jpeg::decode(stored);
        EXPECT_EQ(quadrantColours(pixels), c.storedAfterHalfTurn);
        EXPECT_EQ(sizeOf(pixels), c.storedSize);
        EXPECT_EQ(jpeg::readOrientation(stored), c.orientation);
        const Bitmap thumb = jpeg::decode(listValue(c.id, "SmallPhoto").toByteArray());
        EXPECT_EQ(quadrantColours(thumb), c.storedAfterHalfTurn);
    }
}

// The re-encoding keeps the camera's EXIF block: the date and the summary
// that ReadExif gives are those of the file as the camera wrote it.
TEST_F(ViewerCamera, SavingAnEditedCameraPhotoKeepsItsExif)
{
    const QString names[] = {"exifsamples_canon-ixus.jpg", "exifsamples_Konica_Minolta_DiMAGE_Z3.jpg",
                             "exiftool_Apple.jpg", "exifsamples_sony-d700.jpg"};
    qint64 id = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readFile(corpusDir() + name);
        ASSERT_FALSE(original.isEmpty());
        Record r;
        r.id = ++id;
        add(r, &original);
        open(id, int(id - 1));
        v->ToolButton2->click();
        ui.answers = {ui::Answer::Ok};
        v->close();
        const QByteArray stored = storedPhoto(id);
        ASSERT_NE(stored, original) << "the edit was saved";
        QString date0, summary0, date1, summary1;
        ReadExif(original, date0, summary0);
        ReadExif(stored, date1, summary1);
        EXPECT_FALSE(date0.isEmpty());
        EXPECT_EQ(date1, date0);
        EXPECT_EQ(summary1, summary0);
        EXPECT_EQ(jpeg::readOrientation(stored), 1);
        const QSize upright = imaging::UprightSize(jpeg::readOrientation(original), sizeOf(jpeg::decode(original)));
        EXPECT_EQ(sizeOf(jpeg::decode(stored)), upright.transposed()) << "the turned picture is stored";
    }
}
