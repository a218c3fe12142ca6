// Photos and videos from today's cameras and phones, through the whole
// wired program: the import dialog's one pass over photos and videos, and
// the "Camera Orientation" setting from the main window's menu.

#include "import/formimport.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "platform/settings.h"
#include "tests/support/wired_program.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace mv;

namespace {

// Runs the import dialog from the main window's command on `chosen`, as the
// user picks them in the file dialog and confirms. File dialogs already
// scripted answer the later requests.
void importThroughTheDialog(test::WiredProgram &program, const QStringList &chosen)
{
    program.ui.files.push_front(chosen);
    program.whenShown<TFormImport>([&](TFormImport &dialog) {
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        dialog.close();
    });
    program.trigger(program.form().ActImportPhoto);
    EXPECT_TRUE(program.stepsDone());
}

QAction *menuAction(test::WiredProgram &program, const QString &menu, const QString &text)
{
    for (QAction *m : program.form().menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

} // namespace

TEST(WiredCameras, OneImportPassTakesPhotosAndVideosAndRefusesTheRest)
{
    test::WiredProgram program;
    const QString dir = program.files.path() + QLatin1Char('/');
    struct File {
        const char *name;
        QByteArray bytes;
        enum { Photo, Video, Refused } kind;
        const char *why;
    } files[] = {
        {"a.jpeg", test::cameraJpeg(test::randomBitmap(40, 30, 1), "2021:05:01 10:00:00"), File::Photo, ""},
        {"clip.avi", "RIFF....AVI ", File::Video, ""},
        {"b.JPE", test::cameraJpeg(test::randomBitmap(40, 30, 2), "2021:05:02 10:00:00"), File::Photo, ""},
        {"notes.txt", "a shopping list", File::Refused, " is neither a JPEG photo nor a video."},
        {"phone.MP4", "....ftypisom", File::Video, ""},
        {"renamed.jpg", "GIF89a", File::Refused, " is not a JPEG photo."},
        {"c.jfif", test::cameraJpeg(test::randomBitmap(40, 30, 3), "2021:05:03 10:00:00"), File::Photo, ""},
    };
    QStringList chosen;
    for (const File &f : files) {
        ASSERT_TRUE(test::writeFile(dir + f.name, f.bytes));
        chosen << dir + f.name;
    }
    importThroughTheDialog(program, chosen);

    ASSERT_FALSE(program.ui.fileRequests.empty());
    EXPECT_TRUE(program.ui.fileRequests.back().filter.startsWith("All supported files (*.jpg *.jpeg *.jpe *.jfif *.avi *.mp4 "))
        << program.ui.fileRequests.back().filter.toStdString();
    QStringList refusals;
    for (const File &f : files)
        if (f.kind == File::Refused)
            refusals << "File \"" + dir + f.name + "\"" + f.why + " It is not imported.";
    for (const QString &r : refusals)
        EXPECT_TRUE(program.ui.texts().contains(r)) << r.toStdString() << "\nshown: " << program.ui.texts().join("\n").toStdString();

    const auto entries = program.entries();
    const auto stored = test::storedPhotos(program.folder.file("PhotoBase1.mdb"));
    std::size_t k = 0;
    for (const File &f : files) {
        if (f.kind == File::Refused)
            continue;
        ASSERT_LT(k, entries.size());
        const test::Entry &e = entries[k++];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(e.video, f.kind == File::Video);
        if (f.kind == File::Photo)
            EXPECT_EQ(stored.at(e.id), f.bytes) << "stored byte for byte";
        else
            EXPECT_EQ(e.exif, dir + f.name);
    }
    EXPECT_EQ(entries.size(), k) << "nothing of a refused file is catalogued";
    EXPECT_EQ(program.catalog().thumbs().size(), k) << "Go! ran and lists them";
}

// Videos from a phone and a camera are dated by the recording date their
// container holds; a file without one keeps the file time.
TEST(WiredCameras, Mp4AndMovVideosAreImportedWithTheirRecordingDate)
{
    test::WiredProgram program;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-2);
    const QString mp4 = program.files.path() + "/phone.mp4", mov = program.files.path() + "/camera.MOV";
    // The muxers write the time they ran as the recording date.
    QString why;
    if (!test::makeVideo(mp4, {"avenc_mpeg4", "mp4mux", false, 20}, &why) ||
        !test::makeVideo(mov, {"avenc_mpeg4", "qtmux", false, 20}, &why))
        GTEST_SKIP() << why.toStdString();
    const QDateTime end = QDateTime::currentDateTime().addSecs(2);
    const QString plain = program.files.path() + "/untagged.mkv";
    ASSERT_TRUE(test::writeFile(plain, "not a real video"));
    // Copied off a card years later: the file times say nothing of the recording.
    const QDateTime copied(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const QString &f : {mp4, mov, plain})
        ASSERT_TRUE(test::setFileTime(f, copied));
    importThroughTheDialog(program, {mp4, mov, plain});

    const auto entries = program.entries();
    ASSERT_EQ(entries.size(), 3u) << program.ui.texts().join("\n").toStdString();
    for (std::size_t i = 0; i < 2; ++i) {
        const QDateTime date = QDateTime::fromString(entries[i].date, "yyyy:MM:dd hh:mm:ss");
        EXPECT_TRUE(date >= start.addMSecs(-start.time().msec()) && date <= end)
            << entries[i].date.toStdString() << " is not the time the file was made";
    }
    EXPECT_EQ(entries[2].date, "2001:02:03 04:05:06") << "no recording date: the file time";
    for (const auto &e : entries) {
        EXPECT_TRUE(e.video);
        EXPECT_EQ(jpeg::readSize(e.thumbnail), QSize(100, 66)) << "the stock video picture";
    }
    EXPECT_EQ(entries[0].exif, mp4);
    EXPECT_EQ(entries[1].exif, mov);
}

TEST(WiredCameras, CameraOrientationSettingTurnsImportedThumbnailsAndIsKept)
{
    const Bitmap landscape = test::quadrants(48, 24, "RGBW");
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        test::WiredProgram program;
        QAction *setting = menuAction(program, "Service", "Camera Orientation");
        ASSERT_NE(setting, nullptr);
        EXPECT_TRUE(setting->isCheckable());
        EXPECT_TRUE(setting->isChecked()) << "on by default and as last stored";
        if (!on)
            setting->trigger();

        const QString path = program.files.path() + "/portrait.jpg";
        ASSERT_TRUE(test::writeFile(path, test::cameraJpeg(landscape, "2022:02:02 12:00:00", 6)));
        importThroughTheDialog(program, {path});
        const auto entries = program.entries();
        ASSERT_EQ(entries.size(), 1u);
        const Bitmap thumb = jpeg::decode(entries[0].thumbnail);
        EXPECT_EQ(test::quadrantColours(thumb), on ? test::uprightQuadrants(6) : "RGBW");
        EXPECT_EQ(thumb.width() < thumb.height(), on);

        // Kept beside the picture size when the window closes.
        program.form().close();
        EXPECT_EQ(settings::readCameraOrientation(), on);
        if (!on) {
            test::WiredProgram again;
            EXPECT_FALSE(menuAction(again, "Service", "Camera Orientation")->isChecked());
            EXPECT_FALSE(again.catalog().cameraOrientation());
            menuAction(again, "Service", "Camera Orientation")->trigger();
            again.form().close();
        }
    }
    EXPECT_TRUE(settings::readCameraOrientation());
}

// A PhotoBase disc that now mounts under another path: the disc prompt's
// "Locate..." takes the moved file (after refusing an unrelated one), the
// register follows it and the import goes on into it.
TEST(WiredCameras, DiscPromptLocatesAPhotoBaseFileThatMovedAndTheImportGoesOn)
{
    test::WiredProgram program;
    const QString registered = program.files.path() + "/media/alice/DISC/Travel.mdb";
    QDir().mkpath(QFileInfo(registered).absolutePath());
    ASSERT_TRUE(program.catalog().createPhotoBaseFile(registered));
    const qint64 travel = Catalog::currentId(program.catalog().QVListB);
    program.import(program.writePhotos(1));
    ASSERT_EQ(test::storedPhotos(registered).size(), 1u);

    const QString moved = program.files.path() + "/run/media/bob/DISC/Travel.mdb";
    QDir().mkpath(QFileInfo(moved).absolutePath());
    ASSERT_TRUE(QFile::rename(registered, moved));
    const QString unrelated = program.files.path() + "/Other.mdb";
    ASSERT_TRUE(QFile::copy(program.folder.file("PhotoBase1.mdb"), unrelated));
    // Switch away so the next import has to open the Travel file again.
    program.catalog().OpenPhotoBase(1);
    program.catalog().QVListB.locate("Id", travel);

    const QStringList next = program.writePhotos(1);
    using A = ui::Answer;
    program.ui.answers = {A::Ok, A::Locate, A::Ok, A::Locate};
    program.ui.files = {{unrelated}, {moved}}; // the Locate... dialogs
    importThroughTheDialog(program, next);

    const QString prompt = "Insert Disc Label as " + Catalog::labelFor(registered) + "  (File " + registered + ")";
    const QStringList texts = program.ui.texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[1], prompt);
    EXPECT_TRUE(texts[2].startsWith("File " + unrelated + " holds none of the photos")) << texts[2].toStdString();
    EXPECT_EQ(texts[3], prompt);
    EXPECT_EQ(program.bases().at(travel), moved);
    EXPECT_EQ(test::storedPhotos(moved).size(), 2u) << "the import went on into the moved file";
    EXPECT_EQ(program.catalog().currentBaseId(), travel);
}
