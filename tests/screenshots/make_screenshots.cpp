// Makes the README's pictures of the program from the running, fully wired
// program: the main window with a catalogue of the camera test photos, the
// viewer with the brightness dialog open, and the print preview. Run by
// docs/make_screenshots.sh under Xvfb; MARVISTO_SCREENSHOTS names the folder
// the PNG files go to.

#include "imaging/formbrightness.h"
#include "print/formprint.h"
#include "tests/support/wired_program.h"
#include "viewer/formimage.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using namespace mv;

namespace {

QString outputFolder()
{
    const QString dir = qEnvironmentVariable("MARVISTO_SCREENSHOTS");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// The whole screen, so that a dialog shows over its window as the user sees it.
void shoot(const QString &name)
{
    QApplication::processEvents();
    QTest::qWait(300);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPixmap shot = screen->grabWindow(0);
    ASSERT_FALSE(shot.isNull());
    const QString path = outputFolder() + '/' + name;
    ASSERT_TRUE(shot.save(path, "PNG", 0)) << path.toStdString(); // smallest file
}

// The camera test photos that show a picture rather than a test pattern.
QStringList cameraPhotos()
{
    QStringList out;
    const QDir dir(test::corpusDir());
    for (const QString &name : dir.entryList({"*.jpg"}, QDir::Files, QDir::Name)) {
        const QSize size = QImageReader(dir.filePath(name)).size();
        if (size.width() >= 400 && size.height() >= 400)
            out << dir.filePath(name);
    }
    return out;
}

} // namespace

TEST(Screenshots, MainWindowViewerWithCorrectionDialogPrintPreview)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    test::WiredProgram program(screen->availableSize(), 100);
    program.form().move(0, 0);
    const QStringList photos = cameraPhotos();
    ASSERT_GE(photos.size(), 6);
    program.import(photos);
    program.clickCell(1);
    shoot("main-window.png");

    program.whenShown<TFormImage>([&](TFormImage &viewer) {
        viewer.Image1DblClick(); // framed, with the command bar and status bar
        program.whenShown<imaging::TFormBrightness>([&](imaging::TFormBrightness &dialog) {
            shoot("viewer-correction.png");
            dialog.Button3->click();
        });
        viewer.ActBrigthness->trigger();
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
    program.doubleClickCell(1);
    ASSERT_TRUE(program.stepsDone());

    program.key('A', Qt::ControlModifier, program.grid().viewport()); // mark every photo
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        dialog.RadioButton3->click(); // four to a page
        dialog.Button4->click();      // Preview
        shoot("print-preview.png");
        dialog.reject();
    });
    program.form().ActPrint->trigger();
    ASSERT_TRUE(program.stepsDone());
}
