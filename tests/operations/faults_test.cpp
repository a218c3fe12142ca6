// Copy and move on a device that fails: every write, sync and truncate the
// command makes on the catalogue files fails in turn, once as an I/O error
// and once as a full disc that stays full.
#include "tests/operations/fixture.h"
#include "tests/support/faulty_disc.h"

#include <iostream>

using namespace mv;
using Fault = test::FaultyDisc::Fault;

namespace {

class OperationFaults : public test::Catalogue {
protected:
    // SetUp is left to each trial: every trial starts from a fresh catalogue.
    void SetUp() override {}

    // Photos 1..3 in PhotoBase1, all marked; a second PhotoBase file B.
    void freshCatalogue()
    {
        catalog.reset();
        // The device is simulated: the real one need not sync.
        folder = test::ProgramFolder(test::scratchFolder());
        test::Catalogue::SetUp();
        dest = addBase("B.mdb");
        destFile = fileOf(dest);
        originals.clear();
        for (qint64 id = 1; id <= 3; ++id)
            originals[id] = addPhoto(id, 1, int(id));
        mark({1, 2, 3});
        ui.clear();
    }

    test::FaultyDisc disc; // before any connection is opened
    qint64 dest = 0;
    QString destFile;
    std::map<qint64, QByteArray> originals;
};

TEST_F(OperationFaults, EachFailingWriteStopsWithAMessageAndLosesNoPhoto)
{
    struct Case {
        const char *name;
        bool move;
        Fault fault;
    } cases[] = {
        {"copy, I/O error", false, Fault::IoError},
        {"copy, disc full", false, Fault::Full},
        {"move, I/O error", true, Fault::IoError},
        {"move, disc full", true, Fault::Full},
    };
    for (const Case &c : cases) {
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << ", operation " << n << " fails");
            freshCatalogue();
            const QString folderPath = folder.path();
            {
                PhotoOperations ops(*catalog, hooks());
                disc.failAt(n, c.fault);
                ui::guarded([&] {
                    if (c.move) {
                        MoveValues v;
                        v.newBase = dest;
                        v.destinationFile = destFile;
                        ops.moveMarked(v);
                    } else {
                        ops.copyMarked(destFile, dest);
                    }
                });
            }
            catalog.reset();
            disc.heal();
            // Every photo there before is still there with its own image,
            // wherever the command left it.
            EXPECT_EQ(test::catalogueFaults(folderPath, originals), QStringList());
            ASSERT_FALSE(ui.shown.empty());
            const test::ScriptedUi::Shown &last = ui.shown.back();
            if (!disc.fired()) {
                EXPECT_EQ(last.icon, ui::Icon::Question);
                break;
            }
            EXPECT_EQ(last.icon, ui::Icon::Error);
            EXPECT_TRUE(last.text.contains(folderPath)) << last.text.toStdString();
            if (c.fault == Fault::Full) {
                EXPECT_TRUE(last.text.contains("full")) << last.text.toStdString();
            }
        }
        std::cout << "[ faults   ] " << c.name << ": " << n - 1 << " failing operations tried\n";
    }
}

} // namespace
