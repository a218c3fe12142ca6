// The program as a user drives it: photos imported, listed by Go!, opened in
// the viewer with a double click and closed with Esc.

#include "tests/support/wired_program.h"
#include "viewer/formimage.h"

using namespace mv;

TEST(Wired, ImportedPhotosShowInTheGridAndOpenInTheViewer)
{
    test::WiredProgram program;
    program.import(program.writePhotos(3));
    EXPECT_EQ(program.panel(0), "Ready");
    ASSERT_EQ(program.catalog().thumbs().size(), 3u);
    const auto entries = program.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].date, "2020:01:01 12:00:00");

    // A cell shows its thumbnail: something other than the grid's background.
    const QImage shot = test::WiredProgram::grabbed(program.grid().viewport());
    const QRect cell = program.grid().cellRect(1, 0);
    EXPECT_NE(shot.pixel(cell.center()), qRgb(180, 180, 180));

    qint64 shownId = 0;
    program.whenShown<TFormImage>([&](TFormImage &viewer) {
        shownId = viewer.photoId;
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
    program.doubleClickCell(1);
    EXPECT_TRUE(program.stepsDone());
    EXPECT_EQ(shownId, program.catalog().thumbs()[1].id);
}
