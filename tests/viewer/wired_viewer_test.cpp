// The viewer and its correction dialogs as a user drives them in the whole
// wired program: photos imported, opened from the grid with a double click,
// pointer, keys and wheel on the real windows; what the screen shows, the
// status texts and the photo list afterwards.

#include "imaging/formbrightness.h"
#include "imaging/formcolors.h"
#include "imaging/formcommon.h"
#include "imaging/formlevels.h"
#include "imaging/formnoise.h"
#include "imaging/formsharpen.h"
#include "imaging/track1up.h"
#include "imaging/track3.h"
#include "tests/support/wired_program.h"
#include "viewer/formimage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

using namespace mv;
using test::WiredProgram;

namespace {

// Photos of one plain colour each, dated in the order given.
QStringList writePlain(WiredProgram &program, const std::vector<QColor> &colours, QSize size)
{
    QStringList paths;
    int day = 1;
    for (const QColor &c : colours) {
        Bitmap b(size.width(), size.height());
        b.fill(quint8(c.blue()), quint8(c.green()), quint8(c.red()));
        const QString path = program.files.filePath(QStringLiteral("plain%1.jpg").arg(day));
        EXPECT_TRUE(test::writeFile(
            path, test::cameraJpeg(b, QStringLiteral("2021:03:%1 10:00:00").arg(day, 2, 10, QLatin1Char('0')))));
        paths << path;
        ++day;
    }
    return paths;
}

bool near(QRgb a, QColor b, int tolerance = 12)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

QString rgb(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

// Runs `step` inside the viewer opened on grid cell `position`; the step
// closes the viewer (Esc) itself.
void inViewer(WiredProgram &program, int position, std::function<void(TFormImage &)> step)
{
    program.whenShown<TFormImage>(std::move(step));
    program.doubleClickCell(position);
    EXPECT_TRUE(program.stepsDone());
}

QRgb pixelAt(const Bitmap &b, int x, int y)
{
    const quint8 *p = b.pixel(x, y);
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

// The first click of a double click arms the pan; the frame toggle re-creates
// the native window, so the release that would end the pan never arrives
// (the events below are the ones the window system delivers).
TEST(WiredViewer, DoubleClickThatTogglesTheFrameLeavesThePointerIdle)
{
    WiredProgram program;
    program.import(program.writePhotos(1, {1600, 1200}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        program.key(Qt::Key_Return, Qt::NoModifier, &viewer); // 100 %: the picture scrolls
        ASSERT_EQ(viewer.zoomLevel, 1);
        QScrollBar *h = viewer.ScrollBox1->horizontalScrollBar();
        ASSERT_GT(h->maximum(), 100);
        const QPoint p(300, 200);
        QWidget *surface = viewer.Image1;
        QTest::mousePress(surface, Qt::LeftButton, {}, p);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, p);
        QTest::mousePress(surface, Qt::LeftButton, {}, p);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), surface->mapToGlobal(QPointF(p)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &dbl);
        QCoreApplication::processEvents();
        EXPECT_FALSE(viewer.borderless());
        EXPECT_EQ(viewer.mouseState, PointerState::Idle);

        // Moving with no button held does not scroll.
        const int scrolled = h->value();
        QTest::mouseMove(surface, p + QPoint(-80, 0));
        QTest::mouseMove(surface, p + QPoint(-160, 0));
        EXPECT_EQ(h->value(), scrolled);

        // A right press shows the compare view at once.
        QTest::mousePress(surface, Qt::RightButton, {}, p);
        EXPECT_FALSE(viewer.showWorkingFlag);
        QTest::mouseRelease(surface, Qt::RightButton, {}, p);
        EXPECT_TRUE(viewer.showWorkingFlag);
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

TEST(WiredViewer, RotationToolSwitchedOffWithoutTwoPointsChangesNothing)
{
    WiredProgram program;
    program.import(program.writePhotos(1, {300, 200}));
    const QByteArray thumbBefore = program.entries()[0].thumbnail;
    inViewer(program, 0, [&](TFormImage &viewer) {
        QWidget *surface = viewer.Image1;
        // Two clicks (a pan) leave a selection corner far from (0, 0).
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() - 5, surface->height() / 3));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() - 5, surface->height() / 3));
        const QImage before = WiredProgram::grabbed(surface);
        viewer.ActRotAngle->trigger(); // on
        EXPECT_EQ(viewer.mouseState, PointerState::FirstPoint);
        viewer.ActRotAngle->trigger(); // off again, no point chosen
        EXPECT_EQ(viewer.mouseState, PointerState::Idle);
        EXPECT_EQ(WiredProgram::grabbed(surface), before);
        EXPECT_FALSE(viewer.imageModified());
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
    EXPECT_TRUE(program.ui.shown.empty()) << program.ui.texts().join("; ").toStdString(); // no "Save photo?"
    EXPECT_EQ(program.entries()[0].thumbnail, thumbBefore);
}

// Holding the right button shows the committed picture; right after a load
// that is the photo as loaded, not the previous one (or black).
TEST(WiredViewer, CompareViewRightAfterALoadShowsTheLoadedPhoto)
{
    WiredProgram program;
    const std::vector<QColor> colours{QColor(200, 30, 30), QColor(30, 30, 200)};
    program.import(writePlain(program, colours, {240, 160}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        QWidget *surface = viewer.Image1;
        for (std::size_t k = 0; k < colours.size(); ++k) {
            if (k > 0)
                program.key(Qt::Key_PageDown, Qt::NoModifier, &viewer);
            const QPoint c = surface->rect().center();
            QTest::mousePress(surface, Qt::RightButton, {}, c);
            const QRgb shown = WiredProgram::grabbed(surface).pixel(c);
            EXPECT_TRUE(near(shown, colours[k])) << "photo " << k << " shows " << rgb(shown).toStdString();
            QTest::mouseRelease(surface, Qt::RightButton, {}, c);
        }
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// The colour variations change the working image on a click; after OK the
// screen shows the result without waiting for another repaint.
TEST(WiredViewer, ColourDialogResultIsOnScreenAfterOk)
{
    WiredProgram program;
    program.import(writePlain(program, {QColor(128, 128, 128)}, {240, 160}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        program.whenShown<imaging::TFormColors>([&](imaging::TFormColors &dialog) {
            QTest::mouseClick(dialog.PbR, Qt::LeftButton, {}, dialog.PbR->rect().center());
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        viewer.ActColors->trigger();
        QWidget *surface = viewer.Image1;
        const QPoint c = surface->rect().center();
        const QRgb expected = WiredProgram::grabbed(surface).pixel(c);
        EXPECT_GT(qRed(expected), qBlue(expected) + 10) << "the picture turned red";
        EXPECT_EQ(rgb(WiredProgram::onScreen(surface).pixel(c)), rgb(expected));
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// A wheel step over a slider that has no focus acts like the arrow key: the
// value moves by one line step and the edit and the picture follow.
TEST(WiredViewer, WheelOverAnUnfocusedSliderActsLikeTheArrowKey)
{
    WiredProgram program;
    program.import(program.writePhotos(1, {240, 160}));
    // The focus is on another control; the wheel turns over the slider.
    auto wheelUp = [](QSlider *slider, QWidget *focused) {
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        WiredProgram::wheel(slider, slider->rect().center(), 120);
    };
    inViewer(program, 0, [&](TFormImage &viewer) {
        program.whenShown<imaging::TFormBrightness>([&](imaging::TFormBrightness &dialog) {
            wheelUp(dialog.TrackBar2, dialog.Edit1);
            EXPECT_EQ(dialog.TrackBar2->value(), 2);
            EXPECT_EQ(dialog.Edit2->text(), "2");
            EXPECT_NE(viewer.working, viewer.committed) << "the contrast reached the picture";
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        program.key(Qt::Key_B, Qt::NoModifier, &viewer);

        program.whenShown<imaging::TFormColors>([&](imaging::TFormColors &dialog) {
            wheelUp(dialog.TrackBar1, dialog.Edit1);
            EXPECT_EQ(dialog.TrackBar1->value(), 60);
            EXPECT_EQ(dialog.Edit1->text(), "60");
            // The next click uses the strength shown.
            const Bitmap before = viewer.working;
            QTest::mouseClick(dialog.PbB, Qt::LeftButton, {}, dialog.PbB->rect().center());
            EXPECT_NE(viewer.working, before);
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        viewer.ActColors->trigger();

        program.whenShown<imaging::TFormNoise>([&](imaging::TFormNoise &dialog) {
            wheelUp(dialog.TrackBar2, dialog.TrackBar1);
            EXPECT_EQ(dialog.TrackBar2->value(), 4);
            WiredProgram::wheel(dialog.TrackBar2, dialog.TrackBar2->rect().center(), -120);
            EXPECT_EQ(dialog.TrackBar2->value(), 3);
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        viewer.ActNoNoise->trigger();
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// A click on the picture (here a pan) leaves a selection that is no test
// rectangle: the noise preview filters the whole picture. A rectangle drawn
// with the test-rectangle tool limits it.
TEST(WiredViewer, OnlyADrawnTestRectangleLimitsTheNoisePreview)
{
    WiredProgram program;
    program.import(program.writePhotos(1, {300, 200}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        QWidget *surface = viewer.Image1;
        const int W = surface->width(), H = surface->height();
        auto changedIn = [&](const QRect &pictureRect) {
            for (int y = pictureRect.top(); y <= pictureRect.bottom(); ++y)
                for (int x = pictureRect.left(); x <= pictureRect.right(); ++x)
                    if (pixelAt(viewer.working, x, y) != pixelAt(viewer.committed, x, y))
                        return true;
            return false;
        };
        const QRect lowerRight(viewer.pictureW / 2, viewer.pictureH / 2, viewer.pictureW / 2 - 1,
                               viewer.pictureH / 2 - 1);
        const QRect upperLeft(0, 0, viewer.pictureW / 4, viewer.pictureH / 4);

        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(W / 5, H / 5));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(W / 5, H / 5));
        program.whenShown<imaging::TFormNoise>([&](imaging::TFormNoise &dialog) {
            QTest::mouseClick(dialog.Button1, Qt::LeftButton); // Preview
            EXPECT_TRUE(changedIn(lowerRight)) << "the whole picture is filtered";
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        viewer.ActNoNoise->trigger();

        viewer.ActRect->trigger();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(surface, QPoint(W / 4, H / 4));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(W / 4, H / 4));
        program.whenShown<imaging::TFormNoise>([&](imaging::TFormNoise &dialog) {
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
            EXPECT_TRUE(changedIn(upperLeft));
            EXPECT_FALSE(changedIn(lowerRight)) << "only the test rectangle is filtered";
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        viewer.ActNoNoise->trigger();
        viewer.ActRect->trigger();
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// On the white borderless dialogs the slider controls take the dialog's
// background: no grey box around them.
TEST(WiredViewer, StyledDialogsDrawTheirSlidersOnTheDialogsBackground)
{
    WiredProgram program;
    program.import(program.writePhotos(1, {240, 160}));
    const QRgb white = qRgb(255, 255, 255);
    auto corners = [&](QWidget *w) {
        const QImage img = WiredProgram::onScreen(w);
        QStringList wrong;
        for (const QPoint p : {QPoint(0, 0), QPoint(img.width() - 1, 0), QPoint(0, img.height() - 1),
                               QPoint(img.width() - 1, img.height() - 1)})
            if (img.pixel(p) != white)
                wrong << QStringLiteral("%1 at %2,%3: %4").arg(w->metaObject()->className()).arg(p.x()).arg(p.y())
                             .arg(rgb(img.pixel(p)));
        return wrong;
    };
    inViewer(program, 0, [&](TFormImage &viewer) {
        ASSERT_TRUE(viewer.borderless());
        program.whenShown<imaging::TFormBrightness>([&](imaging::TFormBrightness &dialog) {
            EXPECT_EQ(dialog.palette().color(QPalette::Window).rgb(), white);
            for (QSlider *s : {dialog.TrackBar1, dialog.TrackBar2, dialog.TrackBar3})
                EXPECT_EQ(corners(s), QStringList());
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });
        program.key(Qt::Key_B, Qt::NoModifier, &viewer);
        program.whenShown<imaging::TFormLevels>([&](imaging::TFormLevels &dialog) {
            for (QWidget *t : {static_cast<QWidget *>(dialog.Track31), static_cast<QWidget *>(dialog.Track32)})
                EXPECT_EQ(corners(t), QStringList());
            dialog.reject();
        });
        program.key(Qt::Key_L, Qt::NoModifier, &viewer);
        program.whenShown<imaging::TFormSharpen>([&](imaging::TFormSharpen &dialog) {
            for (QWidget *t : {static_cast<QWidget *>(dialog.Track1Up1), static_cast<QWidget *>(dialog.Track1Up2),
                               static_cast<QWidget *>(dialog.Track1Up3)})
                EXPECT_EQ(corners(t), QStringList());
            dialog.reject();
        });
        program.key(Qt::Key_S, Qt::NoModifier, &viewer);
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// Around a picture smaller than the window: black at the fit level, the
// caption-text colour at 100 %.
TEST(WiredViewer, BackgroundAroundASmallPicture)
{
    WiredProgram program;
    program.import(writePlain(program, {QColor(40, 160, 40)}, {96, 64}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        QWidget *viewport = viewer.ScrollBox1->viewport();
        const QPoint corner(viewport->width() - 3, viewport->height() - 3);
        EXPECT_EQ(rgb(WiredProgram::grabbed(viewport).pixel(corner)), rgb(qRgb(0, 0, 0)));
        program.key(Qt::Key_Return, Qt::NoModifier, &viewer);
        ASSERT_EQ(viewer.zoomLevel, 1);
        EXPECT_EQ(viewer.Image1->size(), QSize(96, 64));
        const QRgb caption = QApplication::palette().color(QPalette::HighlightedText).rgb();
        EXPECT_EQ(rgb(WiredProgram::grabbed(viewport).pixel(corner)), rgb(caption));
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}

// While borderless the status bar is hidden: the wait texts of a load and a
// save show over the bottom of the picture while the work runs, and go
// when it ends. With the frame on they stay in the status bar.
TEST(WiredViewer, BorderlessViewerShowsWaitTextsOverThePicture)
{
    WiredProgram program;
    program.import(program.writePhotos(3, {640, 480}));
    inViewer(program, 0, [&](TFormImage &viewer) {
        ASSERT_TRUE(viewer.borderless());
        QLabel *note = viewer.findChild<QLabel *>(QStringLiteral("waitNote"));
        ASSERT_NE(note, nullptr);
        {
            test::PaintedTexts seen(QStringLiteral("waitNote"));
            program.key(Qt::Key_PageDown, Qt::NoModifier, &viewer);
            EXPECT_EQ(seen.texts(), QStringList{QStringLiteral("Loading picture. Please wait")});
        }
        EXPECT_FALSE(note->isVisible());
        {
            test::PaintedTexts seen(QStringLiteral("waitNote"));
            QRect where;
            program.whenShown<imaging::TFormBrightness>([&](imaging::TFormBrightness &dialog) {
                dialog.TrackBar1->setFocus();
                QTest::keyClick(dialog.TrackBar1, Qt::Key_Right);
                QTest::mouseClick(dialog.Button2, Qt::LeftButton); // OK: the photo is changed
            });
            program.key(Qt::Key_B, Qt::NoModifier, &viewer);
            ASSERT_TRUE(viewer.imageModified());
            program.key(Qt::Key_PageDown, Qt::NoModifier, &viewer); // "Save photo?" answered OK
            EXPECT_EQ(program.ui.texts(), QStringList{QStringLiteral("Save photo?")});
            EXPECT_EQ(seen.texts(),
                      (QStringList{QStringLiteral("Wait please"), QStringLiteral("Loading picture. Please wait")}));
            // It lay over the bottom of the picture's area.
            where = note->geometry();
            const QRect area = viewer.ScrollBox1->geometry();
            EXPECT_GT(where.top(), area.height() / 2);
            EXPECT_LE(where.bottom(), area.height());
        }
        EXPECT_FALSE(note->isVisible());

        QTest::mouseDClick(viewer.Image1, Qt::LeftButton); // framed: the status bar shows the texts
        ASSERT_FALSE(viewer.borderless());
        {
            test::PaintedTexts seen(QStringLiteral("waitNote"));
            program.key(Qt::Key_PageUp, Qt::NoModifier, &viewer);
            EXPECT_TRUE(seen.texts().isEmpty());
        }
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
}
