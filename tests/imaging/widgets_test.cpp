// The slider controls, driven with QTest mouse events offscreen.
#include "imaging/track1up.h"
#include "imaging/track3.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace mv::test {
namespace {

using mv::imaging::TTrack1Up;
using mv::imaging::TTrack3;

// Bundles the three values so one EXPECT_EQ compares them all and a failure prints them as
// min/ave/max.
struct Values {
    int min, ave, max;
    friend bool operator==(const Values &, const Values &) = default;
    friend std::ostream &operator<<(std::ostream &o, const Values &v)
    {
        return o << v.min << "/" << v.ave << "/" << v.max;
    }
};
Values values(const TTrack3 &t) { return {t.min(), t.ave(), t.max()}; }

// A new control starts at 0, 127 and 255 with no handle held, which dragState reports as 0.
TEST(TTrack3, Defaults)
{
    TTrack3 t;
    EXPECT_EQ(values(t), (Values{0, 127, 255}));
    EXPECT_EQ(t.dragState(), 0);
}

// Setters clamp into 0..255 and keep Min ≤ Ave ≤ Max by moving the other values: a new Min above
// Max lowers Max to it, a new Max below Min raises it to Min.
TEST(TTrack3, SettersClampAndRecentre)
{
    TTrack3 t;
    t.setMin(300); // clamped to 255, lowered to Max 255
    EXPECT_EQ(values(t), (Values{255, 255, 255}));
    TTrack3 u;
    u.setMin(10);
    u.setMax(-5); // clamped to 0, raised to Min 10
    EXPECT_EQ(values(u), (Values{10, 10, 10}));
    TTrack3 v;
    v.setMax(200);
    v.setAve(180);
    v.setMin(100);
    // setMin recentres Ave to the midpoint (100 + 200) / 2 = 150 instead of keeping the 180 set
    // before it.
    EXPECT_EQ(values(v), (Values{100, 150, 200}));
    // setAve clamps into the current Min..Max: 50 becomes 100, 250 becomes 200 and -1000 becomes
    // 100.
    v.setAve(50);
    EXPECT_EQ(v.ave(), 100);
    v.setAve(250);
    EXPECT_EQ(v.ave(), 200);
    v.setAve(-1000);
    EXPECT_EQ(v.ave(), 100);
}

// changed fires once per setter call, after the values are set, with the control itself as sender,
// even when nothing changes, so three calls give three emissions.
TEST(TTrack3, EveryCallEmitsAfterTheValuesChanged)
{
    TTrack3 t;
    int calls = 0;
    QObject::connect(&t, &TTrack3::changed, [&](TTrack3 *sender) {
        EXPECT_EQ(sender, &t);
        ++calls;
    });
    t.setAve(127); // no change: still fires
    t.setMin(0);
    t.setMax(255);
    EXPECT_EQ(calls, 3);
}

// Because setMin and setMax recentre Ave, Ave has to be set last for its value to survive; 7 lies
// within 1..8 and is kept as given.
TEST(TTrack3, FormOrderMinMaxAveKeepsTheStoredAve)
{
    TTrack1Up s;
    s.setMin(1);
    s.setMax(8);
    s.setAve(7);
    EXPECT_EQ(values(s), (Values{1, 7, 8}));
}

// A handle's x is v * a / 255 + 4, where a is the width minus 10; hitRect(i) spans 4 pixels either
// side of that x over the full height, so Ave at 127 (x 131) covers 127..135.
TEST(TTrack3, HitRectanglesFollowTheDrawnPositions)
{
    TTrack3 t;
    t.resize(265, 11); // a = 255: x = v + 4
    EXPECT_EQ(t.handleX(0), 4);
    EXPECT_EQ(t.handleX(255), 259);
    EXPECT_EQ(t.hitRect(0), QRect(QPoint(0, 0), QPoint(8, 10)));
    EXPECT_EQ(t.hitRect(1), QRect(QPoint(127, 0), QPoint(135, 10)));
    t.resize(268, 11); // a = 258: 127 * 258 / 255 + 4 = 132
    EXPECT_EQ(t.handleX(127), 132);
}

// Shows the widget at the given size and waits until it is exposed, so mouse events and grab() act
// on a laid-out, painted widget.
class Shown : public ::testing::Test {
protected:
    void show(QWidget &w, int width, int height)
    {
        w.resize(width, height);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
};

// Pressing on Min's apex at x 4 picks handle 1; each move then sets Min from the pointer and
// recentres Ave, here to (255 + 51) / 2 = 153.
TEST_F(Shown, DragTheMinHandle)
{
    TTrack3 t;
    show(t, 265, 11);
    QSignalSpy spy(&t, &TTrack3::changed);
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(4, 5));
    EXPECT_EQ(t.dragState(), 1);
    QTest::mouseMove(&t, QPoint(53, 5)); // 53 * 255 / 265 = 51
    EXPECT_EQ(t.min(), 51);
    EXPECT_EQ(t.ave(), (255 + 51) / 2);
    QTest::mouseMove(&t, QPoint(-30, 5)); // left of the control: negative, clamped to 0
    EXPECT_EQ(t.min(), 0);
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(-30, 5));
    EXPECT_EQ(t.dragState(), 0);
    // Only the two moves emitted changed; the press and the release added nothing.
    EXPECT_EQ(spy.count(), 2);
    QTest::mouseMove(&t, QPoint(100, 5)); // no handle held: nothing
    EXPECT_EQ(spy.count(), 2);
}

// With Max 10, Min 0 and Ave 5 the rectangles are 0..8, 5..13 and 10..18. A press at 7 falls in
// Min's and Ave's, one at 12 in Ave's and Max's, and the earlier handle wins each time, so hits
// are tested in the order Min, Ave, Max. A press outside every rectangle, or one with the right
// button, starts no drag.
TEST_F(Shown, OverlapGrabsMinAndOutsidePressesDoNothing)
{
    TTrack3 t;
    show(t, 265, 11);
    t.setMax(10);
    t.setMin(0); // Ave 5: handles at 4, 9 and 14 overlap
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(7, 5));
    EXPECT_EQ(t.dragState(), 1);
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(7, 5));
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(12, 5)); // Ave's rectangle 5..13 comes before Max's
    EXPECT_EQ(t.dragState(), 2);
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(12, 5));
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(t.dragState(), 0);
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(200, 5));
    QTest::mousePress(&t, Qt::RightButton, {}, QPoint(4, 5));
    EXPECT_EQ(t.dragState(), 0);
}

// Max's apex is at 255 + 4 = 259, giving dragState 3; a pointer past the right edge clamps Max to
// 255, and lowering Max to 102 recentres Ave to (0 + 102) / 2 = 51.
TEST_F(Shown, DragTheMaxHandleBeyondTheRightEdge)
{
    TTrack3 t;
    show(t, 265, 11);
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(259, 5));
    EXPECT_EQ(t.dragState(), 3);
    QTest::mouseMove(&t, QPoint(500, 5));
    EXPECT_EQ(t.max(), 255);
    QTest::mouseMove(&t, QPoint(106, 5)); // 106 * 255 / 265 = 102
    EXPECT_EQ(values(t), (Values{0, 51, 102}));
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(106, 5));
}

TEST_F(Shown, DrawsTheThreeHandles)
{
    TTrack3 t;
    show(t, 265, 11);
    // Converted to RGB32 so pixel() returns plain QRgb values that compare with qRgb and the
    // palette colour.
    const QImage img = t.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb bg = t.palette().color(QPalette::Window).rgb();
    // Min (filled) at 4, Ave (outline + line) at 131, Max (outline) at 259;
    // each the triangle (x, 0), (x - 4, 8), (x + 4, 8).
    struct Handle {
        int kind, x;
    };
    // Apexes sit at v + 4: value 0 gives 4, 127 gives 131 and 255 gives 259; kind only labels the
    // trace.
    for (const Handle h : {Handle{0, 4}, Handle{1, 131}, Handle{2, 259}}) {
        SCOPED_TRACE(h.kind);
        for (const QPoint v : {QPoint(h.x, 0), QPoint(h.x - 4, 8), QPoint(h.x + 4, 8)})
            EXPECT_EQ(img.pixel(v), black) << v.x() << "," << v.y();
        // The base is 9 pixels: nothing beside it.
        for (const int x : {h.x - 5, h.x + 5}) {
            // Min's left neighbour at x -1 lies outside the image and is skipped.
            if (x >= 0 && x < img.width()) {
                EXPECT_EQ(img.pixel(x, 8), bg) << x;
            }
        }
        // Symmetric about its apex, row by row.
        for (int y = 0; y <= 8; ++y)
            for (int d = 1; d <= 4 && h.x + d < img.width(); ++d)
                EXPECT_EQ(img.pixel(h.x - d, y), img.pixel(h.x + d, y)) << "row " << y << " offset " << d;
        EXPECT_EQ(img.pixel(h.x, 9), bg); // nothing below the handle
    }
    // The fill tells the handles apart: Min is solid, Ave is an outline with a line down its
    // middle, Max is an outline only; (60, 5) lies on no handle.
    EXPECT_EQ(img.pixel(4, 6), black);   // the Min triangle is filled
    EXPECT_EQ(img.pixel(131, 4), black); // Ave's vertical line
    EXPECT_EQ(img.pixel(130, 6), bg);    // inside the outlines
    EXPECT_EQ(img.pixel(259, 6), bg);
    EXPECT_EQ(img.pixel(60, 5), bg);
}

// Width 141 gives a track from 3 to 135, 132 pixels for the 7 steps from 1 to 8, so scale is 132/7
// ≈ 18.86 and Ave 7 is drawn at int(6 × 18.86) + 3 = 116. valueAt(0), left of the track, gives 0,
// below Min.
TEST(TTrack1Up, TicksScaleAndValues)
{
    TTrack1Up s;
    s.setMin(1);
    s.setMax(8);
    s.setAve(7);
    s.resize(141, 20);
    EXPECT_EQ(s.trackLeft(), 3);
    EXPECT_EQ(s.trackRight(), 135);
    EXPECT_FLOAT_EQ(s.scale(), 132.0f / 7.0f);
    EXPECT_EQ(s.handlePosition(), int(6 * double(132.0f / 7.0f)) + 3);
    EXPECT_EQ(s.valueAt(3), 1);
    EXPECT_EQ(s.valueAt(135), 8);
    EXPECT_EQ(s.valueAt(0), 0); // setAve clamps it to 1
    // With Min equal to Max the scale is 0, every position reads as that value and the handle
    // rests at the track's left end, 3.
    TTrack1Up flat;
    flat.setMin(5);
    flat.setMax(5);
    flat.resize(100, 20);
    EXPECT_EQ(flat.scale(), 0.0f);
    EXPECT_EQ(flat.valueAt(50), 5);
    EXPECT_EQ(flat.handlePosition(), 3);
}

TEST_F(Shown, TTrack1UpDrawsEightTicks)
{
    TTrack1Up s;
    s.setMin(1);
    s.setMax(8);
    s.setAve(8); // the handle sits on the last tick
    show(s, 141, 20);
    const QImage img = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb bg = s.palette().color(QPalette::Window).rgb();
    // Tick i is drawn at int(i × scale) + 3 as a one-pixel-wide line covering rows 13 to 16 and
    // stopping before row 18; only ticks 0 to 6 are checked because tick 7 lies under the handle
    // set to 8.
    for (int i = 0; i < 7; ++i) {
        const int x = int(i * double(s.scale())) + 3;
        for (int y = 13; y <= 16; ++y)
            EXPECT_EQ(img.pixel(x, y), black) << i << " " << y;
        EXPECT_EQ(img.pixel(x + 1, 15), bg) << i;
        EXPECT_EQ(img.pixel(x, 18), bg) << i;
    }
    // Below the track, left of the handle: exactly 7 ticks; the 8th is under
    // the handle's tip.
    int ticks = 0;
    // The scan stops three pixels left of the handle's position, so the tick under the handle is
    // not counted and exactly ticks 0 to 6 are.
    for (int x = 0; x < s.handlePosition() - 3; ++x)
        ticks += img.pixel(x, 15) == black;
    EXPECT_EQ(ticks, 7);
    EXPECT_EQ(img.pixel(s.handlePosition(), 17), black); // the tip
    EXPECT_EQ(img.pixel(70, 5), black);                   // the track's upper edge
}

// A press within the handle starts a drag; moves only shift the drawn handle, clamped to the
// track, without changing Ave or emitting. The release sets Ave from its position, emits once and
// snaps the handle to that value's spot. Releases past either end give 8 and 1, and a press off
// the handle does nothing, so three releases give three emissions.
TEST_F(Shown, TTrack1UpDragAndRelease)
{
    TTrack1Up s;
    s.setMin(1);
    s.setMax(8);
    s.setAve(7);
    show(s, 141, 20);
    QSignalSpy spy(&s, &TTrack3::changed);
    const int p = s.handlePosition();
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(p + 2, 5));
    EXPECT_TRUE(s.dragging());
    QTest::mouseMove(&s, QPoint(60, 5));
    EXPECT_EQ(s.handlePosition(), 60); // the handle follows
    EXPECT_EQ(s.ave(), 7);             // the value does not change
    QTest::mouseMove(&s, QPoint(400, 5));
    EXPECT_EQ(s.handlePosition(), 135); // clamped to the track
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(s.ave(), 1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(s.handlePosition(), 3); // snaps to the drawn position of the value

    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseMove(&s, QPoint(300, 5));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(300, 5)); // right of the last tick
    EXPECT_EQ(s.ave(), 8);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(s.handlePosition(), 5));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(-50, 5));
    EXPECT_EQ(s.ave(), 1);
    // A press beside the handle does not start a drag.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_FALSE(s.dragging());
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(s.ave(), 1);
    EXPECT_EQ(spy.count(), 3);
}

// For every value the handle's own drawn position must read back as that value, so a click without
// a move never shifts Ave.
TEST_F(Shown, TTrack1UpClickOnTheHandleKeepsTheValue)
{
    TTrack1Up s;
    s.setMin(1);
    s.setMax(8);
    s.setAve(7);
    show(s, 141, 20);
    for (int v = 1; v <= 8; ++v) {
        s.setAve(v);
        const int p = s.handlePosition();
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(p, 5));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(p, 5));
        EXPECT_EQ(s.ave(), v);
    }
}

// Range 0..10 over 132 pixels gives scale 13.2; releasing on each tick's x, such as int(3 × 13.2)
// + 3 = 42 for 3, must give that tick's value.
TEST_F(Shown, TTrack1UpValueAtEachTick)
{
    TTrack1Up s;
    s.setMin(0);
    s.setMax(10);
    s.setAve(3);
    show(s, 141, 20);
    for (int v = 0; v <= 10; ++v) {
        const int x = int(v * double(s.scale())) + 3;
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(s.handlePosition(), 5));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, 5));
        EXPECT_EQ(s.ave(), v) << x;
    }
}

} // namespace
} // namespace mv::test
