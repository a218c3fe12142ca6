// The batch commands as a user runs them from the main window: delete, copy,
// move, export and import, with what they say when photos cannot be done.

#include "catalog/tableeditor.h"
#include "import/formimport.h"
#include "operations/formmove.h"
#include "operations/formselbase.h"
#include "platform/database.h"
#include "platform/jpeg.h"
#include "platform/ui_widgets.h"
#include "tests/support/wired_program.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

using namespace mv;

namespace {

// Registers a new PhotoBase file through "New PhotoBase File"; it becomes
// the chosen file for the next import. Returns its path.
QString newPhotoBase(test::WiredProgram &program, const QString &stem)
{
    // The stem is joined to the folder path with no separator added, and the file request is
    // answered without an extension; the path returned carries the ".mdb" the command gives the
    // new file.
    const QString path = program.folder.path() + stem;
    // The answer is queued before the command runs, so it is there when "New PhotoBase File" asks
    // for a file name.
    program.ui.files.push_back({path});
    program.trigger(program.form().AcCreMedia);
    return path + ".mdb";
}

// Points the chosen PhotoBase file (the import's target) at a registered id.
void chooseBase(test::WiredProgram &program, qint64 id)
{
    // Moves the registered-bases list to the row with this Id; the notification that follows is
    // what lets the window read that row as the chosen file.
    program.catalog().QVListB.locate("Id", id);
    program.catalog().notifyCurrentRowsChanged();
}

// Picks a row with the keyboard only: focus first so the keys reach the box, Home to reach row 0,
// then one Down per row, so row 2 is Home followed by two Downs.
void pickRow(QComboBox *box, int row)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// The import dialog driven by its buttons: source files or PhotoBase files,
// optionally index only; Import, then Exit.
void importThroughDialog(test::WiredProgram &program, const QStringList &sources, bool fromPhotoBase,
                         bool indexOnly = false, int targetRow = -1)
{
    // The sources are captured by value because the step runs later, when the dialog opens; the
    // file list is queued before any button is clicked, so it answers the file request that
    // follows.
    program.whenShown<TFormImport>([&, sources](TFormImport &d) {
        program.ui.files.push_back(sources);
        // PhotoBase sources need RBMedia ticked before Button4 asks for them; plain files are
        // asked for through Button1 instead.
        if (fromPhotoBase) {
            QTest::mouseClick(d.RBMedia, Qt::LeftButton);
            QTest::mouseClick(d.Button4, Qt::LeftButton);
        } else {
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        }
        // The default of -1 leaves the target combo on whatever row it already shows.
        if (targetRow >= 0)
            pickRow(d.DBLookupComboBox1, targetRow);
        if (indexOnly)
            QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
        // Import runs before Exit; clicking them the other way round would close the dialog with
        // nothing imported.
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QTest::mouseClick(d.Button3, Qt::LeftButton);
    });
    program.trigger(program.form().ActImportPhoto);
    // Fails when the dialog never opened and the queued step was therefore never run.
    EXPECT_TRUE(program.stepsDone());
}

// A PhotoBase file made from the template holding these images under these ids.
QString photoBaseWith(test::WiredProgram &program, const QString &name, const std::vector<std::pair<qint64, QByteArray>> &photos)
{
    // Each PhotoBase file starts as a copy of the FB.mdd template in the program folder.
    const QString path = program.files.path() + "/" + name;
    EXPECT_TRUE(QFile::copy(program.folder.file("FB.mdd"), path));
    // The copy may keep the template's permissions, so owner write access is added before rows are
    // appended.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    db::Connection c(db::connectionText(path));
    c.open();
    for (const auto &[id, bytes] : photos) {
        // A fresh dynamic query for each photo; the Id=0 filter keeps the open cheap, and append
        // adds a new row whatever that filter finds.
        db::Query q(&c, db::CursorType::Dynamic);
        q.setSql("select * from Photos where Id=0");
        q.open();
        q.append();
        q.setValue("Id", id);
        q.setValue("Photo", bytes);
        // The row is written only on post; without it the photo would not reach the file.
        q.post();
    }
    return path;
}

// The texts of the boxes shown with this icon, in order.
QStringList shownWith(const test::WiredProgram &program, ui::Icon icon)
{
    // Keeps the boxes' order, so index 0 is the first box shown with that icon.
    QStringList out;
    for (const auto &s : program.ui.shown)
        if (s.icon == icon)
            out << s.text;
    return out;
}

// A 40 by 30 bitmap whose pixels depend on the seed, wrapped as a camera JPEG with a fixed
// shooting date, so photos made from different seeds differ.
QByteArray somePhoto(unsigned seed) { return test::cameraJpeg(test::randomBitmap(40, 30, seed), "2021:05:05 10:00:00"); }

} // namespace

// Photos 1..3 stored in PhotoBase1, whose disc is then taken out; photo 4
// in a second file, on which the PhotoBase connection stays. All four marked.
void takeDiscOut(test::WiredProgram &program)
{
    // Photos 1 to 3 go into PhotoBase1; the new file "Second" then becomes the current base, which
    // the assertion below checks as id 2.
    program.import(program.writePhotos(3));
    newPhotoBase(program, "Second");
    program.import(program.writePhotos(1));
    ASSERT_EQ(program.catalog().currentBaseId(), 2);
    // Renaming the file makes it look like a disc that has been taken out, while the catalogue
    // still lists its photos.
    ASSERT_TRUE(QFile::rename(program.folder.file("PhotoBase1.mdb"), program.folder.file("away.mdb")));
    // Boxes shown while the scene was set up are dropped, so the tests see only what the command
    // says.
    program.ui.clear();
    program.markCells({0, 1, 2, 3});
    // OK to the question, Cancel to every "Insert Disc" prompt.
    program.ui.answers = {ui::Answer::Ok};
    // Every prompt after the first answer falls back to Cancel, however many prompts the command
    // shows.
    program.ui.fallback = ui::Answer::Cancel;
}

// Each command gets a fresh program: it can do only photo 4, and it must name photos 1 to 3
// together with the missing file.
TEST(WiredBatch, CommandsThatSkipPhotosSayWhichAndWhy)
{
    struct Case {
        const char *command;
        std::function<void(test::WiredProgram &)> run;
        QString verb;
    };
    const Case cases[] = {
        {"delete", [](test::WiredProgram &p) { p.trigger(p.form().AcDelePhoto); }, "Deleted"},
        {"copy",
         [](test::WiredProgram &p) {
             // The copy goes to row 1 of the destination list rather than the row the chooser
             // opens on.
             p.whenShown<TFormSelBase>([&](TFormSelBase &d) {
                 pickRow(d.DBLookupComboBox1, 1);
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
             });
             p.trigger(p.form().AcCopyPhoto);
         },
         "Copied"},
        {"move",
         [](test::WiredProgram &p) {
             p.whenShown<TFormMove>([&](TFormMove &d) {
                 // CheckBase is ticked before a base is picked; the base picker only takes part in
                 // the move when it is ticked.
                 QTest::mouseClick(d.CheckBase, Qt::LeftButton);
                 pickRow(d.DBLookupBase, 1);
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
             });
             p.trigger(p.form().AcMovePhoto);
         },
         "Moved"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        test::WiredProgram program;
        takeDiscOut(program);
        c.run(program);
        ASSERT_TRUE(program.stepsDone());
        const QStringList infos = shownWith(program, ui::Icon::Information);
        // Exactly one information box is expected; on failure the message lists every text shown.
        ASSERT_EQ(infos.size(), 1) << program.ui.texts().join(" | ").toStdString();
        const QStringList lines = infos[0].split('\n');
        // One header line plus one line for each of the three skipped photos makes four.
        ASSERT_EQ(lines.size(), 4) << infos[0].toStdString();
        // For example, copy yields "Copied 1 photo(s). Skipped 3:": photo 4 is done and photos 1
        // to 3 are skipped.
        EXPECT_EQ(lines[0], c.verb + " 1 photo(s). Skipped 3:");
        for (int id = 1; id <= 3; ++id) {
            EXPECT_TRUE(lines[id].startsWith(QStringLiteral("Photo %1: ").arg(id))) << lines[id].toStdString();
            // Each line must name the file under its old name, PhotoBase1.mdb, not the name it was
            // moved to.
            EXPECT_TRUE(lines[id].contains(program.folder.file("PhotoBase1.mdb"))) << lines[id].toStdString();
        }
    }
}

// Two sources: a text file that is no database, and a file holding photos 1 and 3 with an
// unreadable photo 2 between them; the good photos must still arrive, and the report must list
// both failures.
TEST(WiredBatch, ImportFromPhotoBaseFilesListsUnreadableFilesAndDamagedPhotos)
{
    test::WiredProgram program;
    const QString broken = program.files.path() + "/broken.mdb";
    ASSERT_TRUE(test::writeFile(broken, "this is no database"));
    const QString source = photoBaseWith(program, "source.mdb", {{1, somePhoto(1)}, {2, "damaged"}, {3, somePhoto(3)}});
    importThroughDialog(program, {broken, source}, true);
    EXPECT_EQ(program.entries().size(), 2u);
    const QStringList infos = shownWith(program, ui::Icon::Information);
    ASSERT_EQ(infos.size(), 1) << program.ui.texts().join(" | ").toStdString();
    const QStringList lines = infos[0].split('\n');
    // The header, the unreadable file, then photo 2 of the source, in that order.
    ASSERT_EQ(lines.size(), 3) << infos[0].toStdString();
    EXPECT_EQ(lines[0], "Imported 2 photo(s). Skipped 2:");
    EXPECT_TRUE(lines[1].startsWith(broken + ": ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Photo 2 of " + source + ": ")) << lines[2].toStdString();
    // Panel 3 shows the number of photos now listed, here the two that were imported.
    EXPECT_EQ(program.panel(3), "2");
}

// 25 damaged photos: the report names the first 20 and counts the rest.
TEST(WiredBatch, LongSkipListsNameTheFirstTwentyAndCountTheRest)
{
    test::WiredProgram program;
    std::vector<std::pair<qint64, QByteArray>> photos;
    for (int id = 1; id <= 25; ++id)
        photos.push_back({id, "damaged"});
    const QString source = photoBaseWith(program, "source.mdb", photos);
    importThroughDialog(program, {source}, true);
    ASSERT_FALSE(program.ui.shown.empty());
    const QStringList lines = program.ui.shown.back().text.split('\n');
    // One header, 20 named photos and one count line make 22.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], "Imported 0 photo(s). Skipped 25:");
    EXPECT_TRUE(lines[20].startsWith("Photo 20 of ")) << lines[20].toStdString();
    // 25 skipped less 20 named leaves 5.
    EXPECT_EQ(lines[21], "... and 5 more.");
}

TEST(WiredBatch, IndexOnlySourceRowsWithIdsOutsideThirtyTwoBitsAreSkipped)
{
    test::WiredProgram program;
    // The smallest id that does not fit in 32 signed bits: 2147483647 + 1 = 2147483648.
    const qint64 beyond = qint64(std::numeric_limits<qint32>::max()) + 1;
    // Zero, a negative id and the 32-bit overflow are all expected to be refused; only id 7 should
    // pass.
    const QString source = photoBaseWith(program, "hostile.mdb",
                                         {{0, somePhoto(1)}, {-5, somePhoto(2)}, {beyond, somePhoto(3)}, {7, somePhoto(4)}});
    importThroughDialog(program, {source}, true, true);
    const auto entries = program.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 7);
    ASSERT_FALSE(program.ui.shown.empty());
    const QString report = program.ui.shown.back().text;
    EXPECT_TRUE(report.startsWith("Imported 1 photo(s). Skipped 3:")) << report.toStdString();
    for (qint64 id : {qint64(0), qint64(-5), beyond})
        EXPECT_TRUE(report.contains(QStringLiteral("Photo %1 of ").arg(id))) << id;
    // The grid also holds just the one accepted photo.
    EXPECT_EQ(program.catalog().thumbs().size(), 1u);

    // The highest id a photo may have is taken: a new photo is refused
    // with a message instead of an id beyond 32 bits.
    const QString top = photoBaseWith(program, "top.mdb", {{std::numeric_limits<qint32>::max(), somePhoto(5)}});
    importThroughDialog(program, {top}, true, true);
    ASSERT_EQ(program.entries().size(), 2u);
    program.ui.clear();
    // A plain-file import now follows, after the photo with the 32-bit maximum id is already
    // listed.
    importThroughDialog(program, program.writePhotos(1), false);
    for (const auto &e : program.entries())
        EXPECT_LE(e.id, std::numeric_limits<qint32>::max());
    EXPECT_EQ(program.entries().size(), 2u);
    ASSERT_FALSE(program.ui.shown.empty());
    // The refusal is the last box shown, and it is an error box that names the limit 2147483647.
    EXPECT_EQ(program.ui.shown.back().icon, ui::Icon::Error);
    EXPECT_TRUE(program.ui.shown.back().text.contains("2147483647")) << program.ui.shown.back().text.toStdString();
}

TEST(WiredBatch, IndexOnlyImportFromAReadOnlyDiscIsNotRefused)
{
    test::WiredProgram program;
    // A disc of photos whose catalogue entries were lost, registered read-only.
    const QString disc = newPhotoBase(program, "Disc");
    program.import(program.writePhotos(2));
    // Its catalogue rows are deleted, the base is flagged read-only, and the list is reopened so
    // the window reads the new flag.
    program.catalog().ADOConnection1.execute("delete from ListPhoto");
    program.catalog().ADOConnection1.execute("update Bases set ReadOnly=1 where Id=2");
    program.catalog().reopenList(program.catalog().QVListB);
    // The chosen file goes back to PhotoBase1 before the next import, so that import, and the
    // connection, end up on file 1 again.
    chooseBase(program, 1);
    program.import(program.writePhotos(1)); // the connection is back on PhotoBase1
    ASSERT_EQ(program.catalog().currentBaseId(), 1);
    program.ui.clear();

    // Target row 1 of the dialog's base list, with index only ticked, so the disc is only read and
    // never written.
    importThroughDialog(program, {disc}, true, true, 1);
    EXPECT_FALSE(program.ui.texts().contains("PhotoBase File is Read Only.")) << program.ui.texts().join(" | ").toStdString();
    const auto entries = program.entries();
    ASSERT_EQ(entries.size(), 2u);
    // The second entry must be photo 2, still stored in base 2, the read-only disc.
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].base, 2);
}

TEST(WiredBatch, CopiesKeepANormalRank)
{
    test::WiredProgram program;
    // The second photo is copied to the destination the chooser opens on, which gives three
    // entries.
    program.import(program.writePhotos(2));
    program.markCells({1});
    program.whenShown<TFormSelBase>([&](TFormSelBase &d) { QTest::mouseClick(d.Button1, Qt::LeftButton); });
    program.trigger(program.form().AcCopyPhoto);
    ASSERT_EQ(program.entries().size(), 3u);
    // Rank "Normal" lists all three.
    QTest::mouseClick(program.form().CBRank, Qt::LeftButton);
    // Row 0 of the rank picker is the "Normal" rank named above.
    pickRow(program.form().ComboBoxRank, 0);
    program.trigger(program.form().ActSelectList);
    EXPECT_EQ(program.catalog().thumbs().size(), 3u);
    for (const auto &e : program.entries()) {
        // Both the originals and the copy must carry rank 0, not NULL.
        EXPECT_FALSE(e.rank.isNull()) << e.id;
        EXPECT_EQ(e.rank.toLongLong(), 0) << e.id;
    }
    // The template's own defaults.
    program.catalog().ADOConnection1.execute("insert into ListPhoto (id) values (99)");
    const auto entries = program.entries();
    EXPECT_FALSE(entries.back().rank.isNull());
    EXPECT_EQ(entries.back().rank.toLongLong(), 0);
    EXPECT_FALSE(entries.back().video);
}

// An error names the photo and the file it concerns on a line before the
// engine's own text, and a command that changed something before it stopped
// leaves the grid showing the catalogue as it now is.
TEST(WiredBatch, ErrorsSayWhatTheCommandWasDoingAndTheGridCatchesUp)
{
    struct Case {
        const char *name;
        std::function<void(test::WiredProgram &)> act;
        QString firstLine; // what the command was doing
        QString engineText;
        std::size_t photosListed; // after the error box
    };
    // The text that jpeg::readSize throws for an empty image is caught here as the expected engine
    // text for the export case; if nothing is thrown it stays empty, and that case then checks
    // only that some text follows.
    QString noImage;
    try {
        jpeg::readSize(QByteArray());
    } catch (const std::exception &e) {
        noImage = e.what();
    }
    std::vector<Case> cases;
    cases.push_back({"import of a damaged file",
                     [](test::WiredProgram &p) {
                         QStringList files = p.writePhotos(2);
                         const QString bad = p.files.path() + "/bad.jpg";
                         // A four-byte file that is not a usable image, listed after two good
                         // photos.
                         test::writeFile(bad, QByteArray("\xFF\xD8\xFF\xD9", 4));
                         files << bad;
                         importThroughDialog(p, files, false);
                     },
                     "Importing file %files/bad.jpg:", QString(), 4});
    cases.push_back({"copy of a photo whose image is gone",
                     [](test::WiredProgram &p) {
                         // The image of photo 2 is removed straight from PhotoBase1, while the
                         // catalogue still lists the photo.
                         db::Connection c(db::connectionText(p.folder.file("PhotoBase1.mdb")));
                         c.open();
                         c.execute("delete from Photos where Id=2");
                         p.markCells({0, 1});
                         p.whenShown<TFormSelBase>([&](TFormSelBase &d) { QTest::mouseClick(d.Button1, Qt::LeftButton); });
                         p.trigger(p.form().AcCopyPhoto);
                     },
                     "Copying photo 2 (PhotoBase file %folder/PhotoBase1.mdb) into %folder/PhotoBase1.mdb:",
                     "Photo 2 has no image in %folder/PhotoBase1.mdb.", 3});
    cases.push_back({"export of a photo whose stored image is empty",
                     [](test::WiredProgram &p) {
                         db::Connection c(db::connectionText(p.folder.file("PhotoBase1.mdb")));
                         c.open();
                         // Photo 1 keeps its row but its stored image becomes zero bytes.
                         c.execute("update Photos set Photo=x'' where Id=1");
                         p.markCells({0});
                         // The export base name is "out"; the first file is numbered 0, hence
                         // out0.jpg.
                         p.ui.files.push_back({p.files.path() + "/out"});
                         p.trigger(p.form().ActExportPhoto);
                     },
                     "Exporting photo 1 (PhotoBase file %folder/PhotoBase1.mdb) to %files/out0.jpg:", noImage, 2});
    cases.push_back({"delete refused by the PhotoBase file",
                     [](test::WiredProgram &p) {
                         db::Connection c(db::connectionText(p.folder.file("PhotoBase1.mdb")));
                         c.open();
                         // The trigger makes any delete on Photos abort with this message, as a
                         // read-only file would.
                         c.execute("create trigger Refuse before delete on Photos begin select raise(abort, 'attempt "
                                   "to write a readonly database'); end");
                         p.markCells({0});
                         p.trigger(p.form().AcDelePhoto);
                     },
                     "Deleting photo 1 (PhotoBase file %folder/PhotoBase1.mdb):", "attempt to write a readonly database", 2});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::WiredProgram program;
        program.import(program.writePhotos(2));
        program.ui.clear();
        c.act(program);
        // Turns a template into a path: "%folder/" becomes the folder path and "%files" the files
        // path, so "%files/bad.jpg" becomes the files path followed by "/bad.jpg".
        auto fill = [&](QString t) {
            return t.replace("%folder/", program.folder.path()).replace("%files", program.files.path());
        };
        const QStringList errors = shownWith(program, ui::Icon::Error);
        ASSERT_EQ(errors.size(), 1) << program.ui.texts().join(" | ").toStdString();
        // The first line of the box is the command's own context; everything after the first
        // newline is the engine's text.
        const int cut = errors[0].indexOf('\n');
        ASSERT_GT(cut, 0) << errors[0].toStdString();
        EXPECT_EQ(errors[0].left(cut), fill(c.firstLine));
        // The engine's own words come first, unchanged (the database layer
        // may follow them with the file they concern).
        if (!c.engineText.isEmpty())
            EXPECT_TRUE(errors[0].mid(cut + 1).startsWith(fill(c.engineText))) << errors[0].toStdString();
        else
            EXPECT_FALSE(errors[0].mid(cut + 1).isEmpty());
        // The grid and the panel 3 count must both show what the catalogue now holds.
        EXPECT_EQ(program.catalog().thumbs().size(), c.photosListed);
        EXPECT_EQ(program.panel(3), QString::number(c.photosListed));
    }
}


TEST(WiredBatch, ExportWritesOnlyIntoTheFolderTheSaveDialogShows)
{
    // The platform's own save dialog reads quotation marks as the bounds of
    // several names: such a name is refused instead of followed elsewhere.
    struct Case {
        // The name typed into the save dialog; a plain name writes one numbered file per marked
        // photo.
        const char *typed;
        QStringList written; // in the dialog's folder
    };
    const Case cases[] = {
        {"trip", {"trip0.jpg", "trip1.jpg"}},
        {"trip\"x", {}},
        {"\"a\" \"b\"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        test::WiredProgram program;
        program.import(program.writePhotos(2));
        QTemporaryDir root;
        const QString shown = root.path() + "/shown";
        ASSERT_TRUE(QDir().mkpath(shown));
        // Every file request is sent to the real widget dialog, opened on the shown folder.
        program.ui.fileStep = [&](const ui::FileRequest &request) {
            ui::FileRequest r = request;
            r.directory = shown;
            return ui::WidgetDelegate().chooseFiles(r);
        };
        program.whenShown<QFileDialog>([&](QFileDialog &dialog) {
            // fileNameEdit is the name of the line edit inside Qt's own non-native file dialog.
            auto *edit = dialog.findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        program.markCells({0, 1});
        program.ui.clear();
        program.trigger(program.form().ActExportPhoto);
        EXPECT_TRUE(program.stepsDone());
        EXPECT_EQ(QDir(shown).entryList(QDir::Files), c.written);
        // The parent directory must stay empty of files, so no name escaped the shown folder.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList()) << "nothing beside the folder";
        const QStringList errors = shownWith(program, ui::Icon::Error);
        if (c.written.isEmpty()) {
            ASSERT_EQ(errors.size(), 1) << program.ui.texts().join(" | ").toStdString();
            // A refused name produces exactly one error, starting with the name as it was typed.
            EXPECT_TRUE(errors[0].startsWith("The name " + QString::fromUtf8(c.typed) + " cannot be used"))
                << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        }
    }
}
