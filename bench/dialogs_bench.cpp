// The correction dialogs on a 24-megapixel photo: time from the control's
// event (key, mouse move, release, click) to the repainted viewer, with a
// stand-in viewer whose repaint stretches the working image to a fit-level
// surface inside a 1920 x 1080 screen, as the viewer's paint does.
//
// Run: build-dialogs/bench/bench_dialogs [repeats]
// The anchor is one plain copy of the picture (CopyPixels), measured in the
// same run; each line gives its time and its ratio to the anchor.

#include "imaging/formbrightness.h"
#include "imaging/formcolors.h"
#include "imaging/formlevels.h"
#include "imaging/formnoise.h"
#include "imaging/formsharpen.h"
#include "imaging/imaging.h"
#include "imaging/track1up.h"
#include "imaging/track3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mv;
using namespace mv::imaging;

namespace {

// The picture size is fixed at 6000 x 4000; the host's fit surface and display scale are both
// derived from it.
constexpr int kW = 6000, kH = 4000; // 24 megapixels
constexpr int kScreenW = 1920, kScreenH = 1080;

// Implements ImageHost for the dialogs, with no real viewer behind it. It keeps two bitmaps and
// counts repaints, and measure reads that count through theHost to find how many repaints each
// step caused.
class BenchHost : public ImageHost {
public:
    // working receives the dialogs' previews and committed holds the last accepted picture.
    // RevertWorking copies committed back over working, and settlePendingCommit copies working
    // into committed.
    Bitmap working, committed;
    bool pending = false, modified = false, showWorkingFlag = true;
    int repaints = 0;
    Selection sel;
    // An offscreen image plays the screen; each repaint clears it to black and draws the surface
    // at left, top.
    QImage screen{kScreenW, kScreenH, QImage::Format_RGB32};
    Bitmap surface;
    int left = 0, top = 0;

    // Worked through: dw = 1912, and dh = 4000 * 1912 / 6000 = 1274 with integer division. That
    // exceeds 1080, so dh = 1072 and dw = 6000 * 1072 / 4000 = 1608, giving left = 156 and top =
    // 4.
    explicit BenchHost(const Bitmap &picture) : working(picture), committed(picture)
    {
        // The fit level: wider than the screen, so DW = VW - 8, DH by the
        // aspect, then limited by the height.
        int dw = kScreenW - 8, dh = kH * dw / kW;
        if (dh > kScreenH) {
            dh = kScreenH - 8;
            dw = kW * dh / kH;
        }
        surface.resize(dw, dh);
        left = (kScreenW - dw) / 2;
        top = (kScreenH - dh) / 2;
    }
    Bitmap &workingImage() override { return working; }
    Bitmap &committedImage() override { return committed; }
    int pictureWidth() const override { return working.width(); }
    int pictureHeight() const override { return working.height(); }
    bool pendingCommit() const override { return pending; }
    void setPendingCommit(bool on) override { pending = on; }
    // The full-picture copy happens only when a commit is pending, but the flag is cleared either
    // way.
    void settlePendingCommit() override
    {
        if (pending)
            CopyPixels(committed, working);
        pending = false;
    }
    bool imageModified() const override { return modified; }
    void setImageModified(bool on) override { modified = on; }
    bool showWorking() const override { return showWorkingFlag; }
    void setShowWorking(bool on) override { showWorkingFlag = on; }
    // The nearest-neighbour stretch of the whole 24 MP picture is the main cost timed per step.
    // showWorkingFlag picks which bitmap is shown.
    void RepaintPicture() override
    {
        ++repaints;
        StretchNearest(surface, showWorkingFlag ? working : committed);
        QPainter p(&screen);
        p.fillRect(screen.rect(), Qt::black);
        p.drawImage(left, top, surface.view());
    }
    void RevertWorking() override { CopyPixels(working, committed); }
    Selection selection() const override { return sel; }
    void setSelection(const Selection &s) override { sel = s; }
    QRect selectionInPicture() const override { return {}; }
    int surfaceWidth() const override { return surface.width(); }
    int surfaceHeight() const override { return surface.height(); }
    // With the 1608-pixel surface this is about 3.73 picture pixels per surface pixel.
    float displayScale() const override { return float(kW) / float(surface.width()); }
    // The test rectangle, selection rectangle, status text and host widget are all inert here.
    bool testRectActive() const override { return false; }
    bool testRectDrawn() const override { return false; }
    void DrawTestRect() override {}
    void setStatusText(const QString &) override {}
    bool isBorderless() const override { return true; }
    QWidget *hostWidget() override { return nullptr; }
};

// A photo-like picture: smooth gradients with grain, so the noise filter
// finds both noise and edges.
Bitmap photo()
{
    // A linear congruential step from a fixed seed of 1 makes the picture identical on every run.
    // grain takes the top four bits minus 8, giving -8..7. Alternate 400-pixel squares add 40 to
    // channel 0 and subtract 40 from channel 2, and every value is clamped to 0..255.
    Bitmap b(kW, kH);
    uint32_t seed = 1;
    for (int y = 0; y < kH; ++y) {
        uint8_t *row = b.row(y);
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const int block = ((x / 400) + (y / 400)) % 2 ? 40 : 0;
            row[3 * x + 0] = uint8_t(std::clamp(x * 200 / kW + block + grain, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(y * 200 / kH + grain, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp((x + y) * 100 / (kW + kH) + 80 - block + grain, 0, 255));
        }
    }
    return b;
}

struct Figures {
    double median = 0, best = 0, repaintsPerStep = 0;
};

// Stays null while the anchor is measured, so that line reports no repaints.
BenchHost *theHost = nullptr;

// Times each step; also counts the viewer repaints per step, so a step that
// did not reach the dialog shows as 0 instead of a flattering time.
Figures measure(int repeats, const std::function<void(int)> &step)
{
    // The median is the element at size / 2 of the sorted times: index 7 for 15 repeats. best is
    // the smallest time. main always passes at least 3 repeats.
    std::vector<double> ms;
    const int before = theHost ? theHost->repaints : 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        step(i);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double perStep = theHost ? double(theHost->repaints - before) / repeats : 0;
    return {ms[ms.size() / 2], ms.front(), perStep};
}

// Set by main before any report; each report line divides its median by it.
double anchorMs = 0;

// Prints "ok" when the median is within the line's limit, otherwise "OVER".
void report(const char *what, double limit, const Figures &f)
{
    std::printf("%-44s median %7.1f ms  best %7.1f ms  (%5.1f x copy)  repaints/step %.1f  limit %4.0f ms  %s\n",
                what, f.median, f.best, f.median / anchorMs, f.repaintsPerStep, limit,
                f.median <= limit ? "ok" : "OVER");
}

// Waits until the window is active so that key and mouse events reach it. A failure only prints a
// warning and the run goes on.
void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        std::printf("warning: %s did not become active\n", qPrintable(w.windowTitle()));
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already chosen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A given count is raised to at least 3; the default is 15.
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    std::printf("picture %d x %d, %d threads, %d repeats; the viewer repaint stretches to a fit surface in %dx%d\n",
                kW, kH, threadCount(), repeats, kScreenW, kScreenH);

    const Bitmap picture = photo();
    BenchHost host(picture);
    {
        // The destination is allocated outside the timed lambda, so only the copy itself is
        // measured.
        Bitmap copy(kW, kH);
        anchorMs = measure(repeats, [&](int) { CopyPixels(copy, picture); }).median;
        std::printf("%-44s median %7.1f ms\n", "anchor: CopyPixels of the picture", anchorMs);
    }
    // Set only after the anchor, so repaints are counted from here on.
    theHost = &host;

    {
        TFormBrightness form(host);
        activate(form);
        QSlider *rows[3] = {form.TrackBar1, form.TrackBar2, form.TrackBar3};
        const char *names[3] = {"brightness: arrow key on the track bar", "contrast: arrow key on the track bar",
                                "saturation: arrow key on the track bar"};
        for (int n = 0; n < 3; ++n) {
            // Focus is given and pending events are processed before timing, so the first key
            // press lands on this track bar. Right and Left alternate, keeping the value within
            // one step of its start.
            rows[n]->setFocus();
            QApplication::processEvents();
            report(names[n], 50, measure(repeats, [&](int i) {
                       QTest::keyClick(rows[n], i % 2 ? Qt::Key_Left : Qt::Key_Right);
                   }));
        }
        form.Button1Click();
        form.hide();
    }
    {
        TFormLevels form(host);
        activate(form);
        TTrack3 *t = form.Track31;
        const QPoint white = t->hitRect(2).center();
        // The press happens before timing, so each timed step is a mouse move alone.
        QTest::mousePress(t, Qt::LeftButton, {}, white);
        report("levels: mouse move dragging the white point", 50, measure(repeats, [&](int i) {
                   // Moves cycle 20 to 55 pixels left of the press point: i = 0 gives x - 20 and i
                   // = 7 gives x - 55. Consecutive moves therefore differ.
                   QTest::mouseMove(t, QPoint(white.x() - 20 - 5 * (i % 8), white.y()));
               }));
        // The release falls outside the timed steps.
        QTest::mouseRelease(t, Qt::LeftButton, {}, white);
        form.Button3Click();
    }
    {
        TFormSharpen form(host);
        activate(form);
        TTrack1Up *t = form.Track1Up3; // Force
        // Each step presses on the handle and releases at the x for value v = 1..4, computed as (v
        // - min) * scale + trackLeft. Successive releases therefore change the value.
        report("sharpen: release of the Force slider", 100, measure(repeats, [&](int i) {
                   const QPoint handle = t->handleRect().center();
                   const int v = 1 + (i % 4);
                   const QPoint to(int(float(v - t->min()) * t->scale()) + t->trackLeft(), handle.y());
                   QTest::mousePress(t, Qt::LeftButton, {}, handle);
                   QTest::mouseRelease(t, Qt::LeftButton, {}, to);
               }));
        form.Button3Click();
    }
    {
        TFormColors form(host);
        // The window is set to a normal state with a fixed size, so the variation boxes are laid
        // out the same way on every run.
        form.setWindowState(Qt::WindowNoState);
        form.resize(1600, 1000);
        activate(form);
        VariationBox *boxes[6] = {form.PbR, form.PbY, form.PbG, form.PbC, form.PbB, form.PbM};
        // The six variation boxes are clicked in turn.
        report("colours: click on a variation", 60, measure(repeats, [&](int i) {
                   QTest::mouseClick(boxes[i % 6], Qt::LeftButton);
               }));
        form.Button3Click();
    }
    {
        TFormNoise form(host);
        activate(form);
        QElapsedTimer t;
        // This first click is timed once on its own and kept out of the measured steps.
        t.start();
        QTest::mouseClick(form.Button1, Qt::LeftButton); // computes the parameters
        std::printf("%-44s median %7.1f ms  (once per opening, not limited)\n",
                    "noise: first preview, with the parameters", double(t.nsecsElapsed()) / 1e6);
        // The selection is emptied so that each preview covers the whole picture.
        host.sel = {};
        // Fewer steps are run here: repeats / 3, at least 3, so 15 gives 5. TrackBar2 cycles
        // through 1..5 before each click.
        report("noise: preview of the whole picture", 400, measure(std::max(3, repeats / 3), [&](int i) {
                   form.TrackBar2->setValue(1 + i % 5);
                   QTest::mouseClick(form.Button1, Qt::LeftButton);
               }));
        form.Button3Click();
    }
    return 0;
}
