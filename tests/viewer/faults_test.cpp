// The viewer's save on a device that fails: every write, sync and truncate
// of the save fails in turn, once as an I/O error and once as a full disc.
#include "tests/support/faulty_disc.h"
#include "tests/viewer/viewer_support.h"

#include <QToolButton>

#include <iostream>

using namespace mv;
using Fault = test::FaultyDisc::Fault;

namespace {

class SaveFaults : public test::ViewerTest {
protected:
    void SetUp() override {}
    void fresh()
    {
        v.reset();
        cat.reset();
        grid.ids.clear();
        grid.goRuns = 0;
        // The device is simulated: the real one need not sync.
        folderParent = test::scratchFolder();
        test::ViewerTest::SetUp();
        original = addPhoto(1, 60, 40);
        ui.clear();
    }
    test::FaultyDisc disc; // before any connection is opened
    QByteArray original;
};

TEST_F(SaveFaults, EachFailingWriteIsReportedAndThePhotoKeepsAnImage)
{
    for (const Fault fault : {Fault::IoError, Fault::Full}) {
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE(testing::Message() << (fault == Fault::Full ? "disc full" : "I/O error") << ", operation " << n);
            fresh();
            const QString folderPath = folder->path();
            open(1);
            v->ToolButton2->click(); // a quarter turn
            const QByteArray rotated = jpeg::encode(v->working, 90);
            ui.fallback = ui::Answer::Ok;
            disc.failAt(n, fault);
            key(Qt::Key_Escape); // closes, through the save decision
            EXPECT_FALSE(v->isVisible());
            v.reset();
            cat.reset();
            disc.heal();
            EXPECT_EQ(test::catalogueFaults(folderPath), QStringList());
            // The old picture or the new one, never none.
            const QByteArray stored = test::storedPhotos(folderPath + "PhotoBase1.mdb")[1];
            EXPECT_TRUE(stored == original || stored == rotated);
            ASSERT_FALSE(ui.shown.empty());
            if (!disc.fired()) {
                EXPECT_EQ(ui.shown.back().text, "Save photo?");
                EXPECT_EQ(stored, rotated);
                break;
            }
            EXPECT_EQ(ui.shown.back().icon, ui::Icon::Error);
            EXPECT_TRUE(ui.shown.back().text.contains(folderPath)) << ui.shown.back().text.toStdString();
        }
        std::cout << "[ faults   ] viewer save, " << (fault == Fault::Full ? "disc full" : "I/O error") << ": " << n - 1
                  << " failing operations tried\n";
    }
}

} // namespace
