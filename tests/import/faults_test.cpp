// Imports on a device that fails: every write, sync and truncate an import
// makes on the catalogue files fails in turn, once as an I/O error and once
// as a full disc that stays full.
#include "catalog/catalog.h"
#include "import/import_pipeline.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "tests/support/faulty_disc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using namespace mv;
using Fault = test::FaultyDisc::Fault;

namespace {

class ImportFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(src.isValid());
        for (unsigned k = 0; k < 3; ++k) {
            photos << src.filePath(QStringLiteral("p%1.jpg").arg(k));
            bytes.push_back(jpeg::encode(test::randomBitmap(40, 30, k + 1), 90));
            ASSERT_TRUE(test::writeFile(photos.back(), bytes.back()));
        }
        // The same photos in a PhotoBase file, for the import from one.
        sourceBase = src.filePath("source.mdb");
        ASSERT_TRUE(files::copyOver(sourceFolder.file("FB.mdd"), sourceBase));
        files::clearReadOnly(sourceBase);
        db::Connection c(db::connectionText(sourceBase));
        c.open();
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            db::Query q(&c, db::CursorType::Dynamic);
            q.setSql("select * from Photos where Id=0");
            q.open();
            q.append();
            q.setValue("Id", qint64(10 + k));
            q.setValue("Photo", bytes[k]);
            q.post();
        }
    }

    struct Outcome {
        bool completed = false;
        std::map<qint64, QByteArray> reported; // id -> the image it was given
    };

    // One import into a fresh catalogue in `folder`, with operation n failing.
    Outcome importWith(const test::ProgramFolder &folder, ImportSource source, long n, Fault fault)
    {
        Outcome o;
        {
            Catalog catalog(folder.path());
            catalog.openAtStartup();
            ImportCallbacks callbacks;
            std::size_t k = 0;
            callbacks.recorded = [&](qint64 id, const QString &) { o.reported[id] = bytes[k++]; };
            disc.failAt(n, fault);
            ui::guarded([&] {
                o.completed = ImportPipeline(catalog, callbacks)
                                  .run(source == ImportSource::Files ? photos : QStringList{sourceBase}, source, false) ==
                              ImportEnd::Completed;
            });
        }
        // A full disc keeps failing until something is freed; the checks
        // read the files as the next start would.
        disc.heal();
        return o;
    }

    test::FaultyDisc disc;
    test::ScriptedUi ui;
    test::ProgramFolder sourceFolder;
    QTemporaryDir src;
    QStringList photos;
    std::vector<QByteArray> bytes;
    QString sourceBase;
};

TEST_F(ImportFaults, EachFailingWriteStopsTheImportWithAMessageAndLeavesNoEntryWithoutItsImage)
{
    struct Case {
        const char *name;
        ImportSource source;
        Fault fault;
    } cases[] = {
        {"files, I/O error", ImportSource::Files, Fault::IoError},
        {"files, disc full", ImportSource::Files, Fault::Full},
        {"PhotoBase file, I/O error", ImportSource::PhotoBase, Fault::IoError},
        {"PhotoBase file, disc full", ImportSource::PhotoBase, Fault::Full},
    };
    for (const Case &c : cases) {
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << ", operation " << n << " fails");
            test::ProgramFolder folder(test::scratchFolder());
            ui.clear();
            const Outcome o = importWith(folder, c.source, n, c.fault);
            if (!disc.fired()) {
                EXPECT_TRUE(o.completed);
                EXPECT_EQ(o.reported.size(), bytes.size());
                EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text.toStdString();
                break;
            }
            EXPECT_FALSE(o.completed);
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
            // The message names the file that failed.
            EXPECT_TRUE(ui.shown[0].text.contains(folder.path())) << ui.shown[0].text.toStdString();
            if (c.fault == Fault::Full) {
                EXPECT_TRUE(ui.shown[0].text.contains("full")) << ui.shown[0].text.toStdString();
            }
            EXPECT_EQ(test::catalogueFaults(folder.path(), o.reported), QStringList());
        }
        std::cout << "[ faults   ] " << c.name << ": " << n - 1 << " failing operations tried\n";
    }
}

} // namespace
