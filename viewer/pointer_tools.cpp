// The pointer tools on the display surface: the gesture state machine that
// pans, shows the compare view and places a selection, and the tools that act
// on the selection (crop, red eye, test rectangle, rotation on two points) or
// turn the picture by a quarter.

#include "viewer/formimage.h"

#include "imaging/primitives.h"
#include "imaging/redeye.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace mv {

namespace {

const QString kFirstAngle = QStringLiteral("Click to Select first angle picture");
const QString kPlaced = QStringLiteral("Ctrl-Click To Change Size, Shift-Click To Change Position");

// Opening counts as idle, so panning and the compare view work from the moment the viewer opens.
bool idle(PointerState state) { return state == PointerState::Opening || state == PointerState::Idle; }

} // namespace

bool TFormImage::testRectDrawn() const { return testRectDrawn_; }

// The surface's own open-hand cursor doubles as the flag that panning is armed; unsetCursor at the
// end of panning clears it.
bool TFormImage::panning() const { return Image1->testAttribute(Qt::WA_SetCursor) && Image1->cursor().shape() == Qt::OpenHandCursor; }

void TFormImage::panStep(QPoint p)
{
    // sel's first corner holds the last pointer point while panning, so each step scrolls by the
    // movement since the previous one; the scroll bars keep the values within their range.
    const int dx = p.x() - sel.x1, dy = p.y() - sel.y1;
    sel.x1 = p.x();
    sel.y1 = p.y();
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
}

void TFormImage::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint p)
{
    Timer1->stop();
    if (button == Qt::LeftButton) {
        // The first press fixes the first corner; the pointer then drags the second.
        if (mouseState == PointerState::FirstPoint) {
            setStatus(3, QStringLiteral("Click to Select second angle picture"));
            testRectDrawn_ = false;
            sel.x1 = p.x();
            sel.y1 = p.y();
            mouseState = PointerState::SecondPoint;
        } else if (mouseState == PointerState::Placed) {
            if (modifiers & Qt::ShiftModifier) {
                setStatus(3, QStringLiteral("To best position rectangle"));
                reference = p;
                mouseState = PointerState::Moving;
            } else if (modifiers & Qt::ControlModifier) {
                setStatus(3, QStringLiteral("To  best size rectangle"));
                reference = p;
                mouseState = PointerState::Resizing;
            } else {
                setStatus(3, QStringLiteral("To Select Find first point"));
                testRectDrawn_ = false;
                sel.x1 = p.x();
                sel.y1 = p.y();
                mouseState = PointerState::SecondPoint;
            }
        } else if (idle(mouseState)) {
            testRectDrawn_ = false;
            sel.x1 = p.x();
            sel.y1 = p.y();
            mouseState = PointerState::Panning;
        }
    } else if (button == Qt::RightButton && idle(mouseState)) {
        showWorkingFlag = false;
        RepaintPicture();
    }
}

void TFormImage::Image1MouseMove(QPoint p)
{
    const int SW = Image1->width(), SH = Image1->height();
    switch (mouseState) {
    case PointerState::SecondPoint:
        // The dragged corner stays on the surface, e.g. on a surface 800 wide x 900 gives 799.
        sel.x2 = std::min(p.x(), SW - 1);
        sel.y2 = std::min(p.y(), SH - 1);
        toolFeedback();
        if (ActRotAngle->isChecked())
            DrawRotationLine();
        break;
    case PointerState::Moving:
        viewer::MoveSelection(sel, p.x() - reference.x(), p.y() - reference.y(), SW, SH);
        toolFeedback();
        // reference moves on every event, so each call receives only the increment since the
        // previous event.
        reference = p;
        break;
    case PointerState::Resizing:
        viewer::ResizeSelection(sel, p.x() - reference.x(), p.y() - reference.y(), SW, SH);
        toolFeedback();
        reference = p;
        break;
    case PointerState::Panning:
        if (panning())
            panStep(p);
        break;
    default:
        break;
    }
}

void TFormImage::Image1MouseUp(Qt::MouseButton button, QPoint p)
{
    const int SW = Image1->width(), SH = Image1->height();
    if (button == Qt::LeftButton) {
        switch (mouseState) {
        case PointerState::SecondPoint:
            setStatus(3, kPlaced);
            sel.x2 = p.x();
            sel.y2 = p.y();
            toolFeedback();
            mouseState = PointerState::Placed;
            // The test rectangle counts as drawn only when its tool is on.
            testRectDrawn_ = ActRect->isChecked();
            break;
        case PointerState::Moving:
        case PointerState::Resizing:
            setStatus(3, kPlaced);
            if (mouseState == PointerState::Moving)
                viewer::MoveSelection(sel, p.x() - reference.x(), p.y() - reference.y(), SW, SH);
            else
                viewer::ResizeSelection(sel, p.x() - reference.x(), p.y() - reference.y(), SW, SH);
            reference = p;
            toolFeedback();
            mouseState = PointerState::Placed;
            testRectDrawn_ = ActRect->isChecked();
            break;
        case PointerState::Panning:
            // The first release arms panning with the hand cursor and stays in Panning; moves then
            // scroll, and the next release makes a last step and returns to Idle.
            if (panning()) {
                panStep(p);
                mouseState = PointerState::Idle;
                Image1->unsetCursor();
            } else {
                Image1->setCursor(Qt::OpenHandCursor);
            }
            break;
        default:
            break;
        }
    } else if (button == Qt::RightButton && idle(mouseState)) {
        showWorkingFlag = true;
        RepaintPicture();
    }
}

void TFormImage::toolFeedback()
{
    // sel goes through viewer::FitCropFrame with the surface size before the frame is drawn, so a
    // later crop uses what that leaves in sel.
    if (ActKadr->isChecked()) {
        viewer::FitCropFrame(sel, Image1->width(), Image1->height());
        DrawCropFrame();
    }
    if (ActNoRedEyes->isChecked())
        DrawRedEyeEllipse();
    if (ActRect->isChecked())
        DrawTestRect();
}

// Each drawing only names its feedback kind to feedback().
void TFormImage::DrawCropFrame() { feedback(Feedback::Crop); }
void TFormImage::DrawRedEyeEllipse() { feedback(Feedback::RedEye); }
void TFormImage::DrawTestRect() { feedback(Feedback::TestRect); }
void TFormImage::DrawRotationLine() { feedback(Feedback::RotationLine); }

void TFormImage::ActKadrExecute()
{
    settlePendingCommit();
    if (ActKadr->isChecked()) {
        setStatus(3, kFirstAngle);
        mouseState = PointerState::FirstPoint;
        return;
    }
    // Switching the tool off crops only when a frame was placed.
    if (mouseState != PointerState::Placed) {
        // Switching the tool off before a frame was placed returns to idle,
        // so panning and the compare view work again.
        mouseState = PointerState::Idle;
        return;
    }
    mouseState = PointerState::Idle;
    // viewer::cropRectangle turns sel from surface into picture coordinates; the cut becomes
    // committed and working is resized and refilled from it, so both hold the cropped picture.
    const QRect r = viewer::cropRectangle(sel, displayScale(), pictureW, pictureH);
    Bitmap cut(r.width(), r.height());
    imaging::CopyRegion(working, cut, r.x(), r.y(), r.width(), r.height());
    committed = std::move(cut);
    working.resize(r.width(), r.height());
    imaging::CopyPixels(working, committed);
    // The new size must be set before ArrangePicture lays out the surface for it.
    pictureW = r.width();
    pictureH = r.height();
    ArrangePicture();
    RepaintPicture();
    // The flag makes the viewer write the photo back when it leaves it.
    imageModifiedFlag = true;
}

void TFormImage::ToolButton2Click() { rotateQuarter(true); }

void TFormImage::ToolButton4Click() { rotateQuarter(false); }

void TFormImage::rotateQuarter(bool clockwise)
{
    settlePendingCommit();
    imaging::RotateQuarter(working, clockwise);
    // Both images swap their dimensions, e.g. 4000x3000 becomes 3000x4000, and committed takes
    // working's turned pixels.
    committed.resize(working.width(), working.height());
    imaging::CopyPixels(committed, working);
    pictureW = working.width();
    pictureH = working.height();
    ArrangePicture();
    RepaintPicture();
    imageModifiedFlag = true;
}

void TFormImage::ActRotAngleExecute()
{
    settlePendingCommit();
    if (ActRotAngle->isChecked()) {
        setStatus(3, QStringLiteral("Click to Select first point"));
        mouseState = PointerState::FirstPoint;
        return;
    }
    // Only two points chosen while the tool was on give an angle; without
    // them the selection is whatever an earlier click left.
    const bool chosen = mouseState == PointerState::Placed;
    mouseState = PointerState::Idle;
    if (!chosen) {
        RepaintPicture();
        return;
    }
    const float angle = viewer::twoPointAngle(sel);
    // setStatus repaints at once, so the wait text is visible while the rotation runs on this
    // thread.
    setStatus(0, kWait);
    imaging::RotateByAngle(working, committed, angle);
    // The picture keeps its size, so pictureW, pictureH and the layout stay as they were.
    imaging::CopyPixels(committed, working);
    RepaintPicture();
    setStatus(0, QStringLiteral("Ready"));
    imageModifiedFlag = true;
}

void TFormImage::ActNoRedEyesExecute()
{
    settlePendingCommit();
    if (ActNoRedEyes->isChecked()) {
        setStatus(3, QStringLiteral("Select Red Eyes. <Del>-process <Esc>-cancel"));
        mouseState = PointerState::FirstPoint;
        return;
    }
    mouseState = PointerState::Idle;
    // Switching off commits working into committed and marks the photo modified whether or not
    // anything changed.
    imaging::CopyPixels(committed, working);
    RepaintPicture();
    imageModifiedFlag = true;
}

void TFormImage::ActRectExecute()
{
    settlePendingCommit();
    if (ActRect->isChecked()) {
        setStatus(3, kFirstAngle);
        mouseState = PointerState::FirstPoint;
        return;
    }
    // The test rectangle only shows; switching it off repaints without it and leaves the images
    // and the modified flag as they were.
    mouseState = PointerState::Idle;
    RepaintPicture();
}

} // namespace mv
