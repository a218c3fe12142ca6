/*
 * Shows the picture, reduced to the box size, beside six variations of it, each shifted one colour
 * direction by the strength set with the slider or the spin edit. Clicking a variation applies
 * that shift to the host's working image and rebuilds every preview from the result, so clicks add
 * up. arrange() places the boxes and sizes the preview bitmaps, and RefreshVariations() fills
 * them, so arrange() must run first. The slider and the spin edit mirror each other, each acting
 * only while it holds the focus. OK commits the working image, while Reset and Cancel copy the
 * committed image back over it.
 */
#include "imaging/formcolors.h"

#include "imaging/formcommon.h"
#include "platform/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace mv::imaging {

VariationBox::VariationBox(const Bitmap &picture, QWidget *parent) : QWidget(parent), picture_(picture)
{
    // Qt then skips erasing the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VariationBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An empty bitmap (before the first arrange, or when the layout leaves no room) shows the
    // window colour instead.
    if (picture_.isEmpty())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawImage(0, 0, picture_.view());
}

void VariationBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the box counts, so pressing and dragging off the box
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TFormColors::TFormColors(ImageHost &host, QWidget *parent) : QDialog(parent), host_(host)
{
    setWindowTitle(QStringLiteral("Colors correction"));
    setSizeGripEnabled(true);

    PanelTop = new QWidget(this);
    TrackBar1 = new QSlider(Qt::Horizontal, PanelTop);
    // Strength 0..100 starting at 50; arrow keys, page keys and wheel steps all move it by 10.
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(50);
    TrackBar1->setSingleStep(10);
    TrackBar1->setPageStep(10);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setFocusPolicy(Qt::StrongFocus);
    TrackBar1->setFixedWidth(200);
    WheelStepsLikeArrowKeys(TrackBar1);
    // Same range as the slider, but its arrows move by 2 for finer settings.
    Edit1 = new TSpinEdit(0, 100, 50, PanelTop);
    Edit1->setSingleStep(2);
    Label1 = new QLabel(QStringLiteral("Click on best picture for modification"), PanelTop);
    auto *top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(TrackBar1);
    top->addWidget(Edit1);
    top->addWidget(Label1);
    top->addStretch(1);
    connect(TrackBar1, &QSlider::valueChanged, this, ui::guard([this] { TrackBar1Change(); }));
    connect(Edit1, &TSpinEdit::textChanged, this, ui::guard([this] { Edit1Change(); }));

    Shape1 = new QFrame(this);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(2);
    PbCur = new VariationBox(current_, this);
    PbR = new VariationBox(previews_[MoreRed], this);
    PbY = new VariationBox(previews_[MoreYellow], this);
    PbG = new VariationBox(previews_[MoreGreen], this);
    PbC = new VariationBox(previews_[MoreCyan], this);
    PbB = new VariationBox(previews_[MoreBlue], this);
    PbM = new VariationBox(previews_[MoreMagenta], this);
    // The loop index d pairs boxes_[d] with previews_[d] and layout_.boxes[d], and is also the
    // direction PbClick passes to ShiftColour.
    VariationBox *boxes[6] = {PbR, PbY, PbG, PbC, PbB, PbM};
    for (int d = 0; d < 6; ++d) {
        boxes_[d] = boxes[d];
        connect(boxes[d], &VariationBox::clicked, this, ui::guard([this, d] { PbClick(d); }));
    }

    PanelBottom = new QWidget(this);
    Button1 = new QPushButton(QStringLiteral("OK"), PanelBottom);
    Button2 = new QPushButton(QStringLiteral("Reset"), PanelBottom);
    Button3 = new QPushButton(QStringLiteral("Cancel"), PanelBottom);
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(4, 1, 4, 1);
    bottom->addStretch(1);
    for (QPushButton *b : {Button1, Button2, Button3}) {
        // Enter in the spin edit must not trigger OK.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(Button1, &QPushButton::clicked, this, ui::guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, ui::guard([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, ui::guard([this] { Button3Click(); }));

    resize(800, 600);
    // Opens maximised; 800 x 600 is the size when restored.
    setWindowState(Qt::WindowMaximized);
}

void TFormColors::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show lays the boxes out again and rebuilds the previews from the current working image.
    ui::guarded([this] { FormActivate(); });
}

void TFormColors::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The boxes follow the window's size, like the layout at activation.
    if (isVisible())
        ui::guarded([this] { FormActivate(); });
}

void TFormColors::arrange()
{
    // Both panels span the full width at fixed heights, and the boxes share the space between
    // them.
    const int cw = width(), ch = height();
    PanelTop->setGeometry(0, 0, cw, kTopHeight);
    PanelBottom->setGeometry(0, ch - kBottomHeight, cw, kBottomHeight);
    layout_ = LayoutVariations(cw, ch, kTopHeight, kBottomHeight, host_.pictureWidth(), host_.pictureHeight());
    const auto place = [](QWidget *w, const Box &b) { w->setGeometry(b.x, b.y, b.width, b.height); };
    place(PbCur, layout_.current);
    place(Shape1, layout_.frame);
    for (int d = 0; d < 6; ++d) {
        place(boxes_[d], layout_.boxes[d]);
        // Every preview and the current bitmap get the layout's size pw x ph, the size that
        // StretchNearest reduces into.
        previews_[d].resize(layout_.pw, layout_.ph);
    }
    current_.resize(layout_.pw, layout_.ph);
}

void TFormColors::FormActivate()
{
    arrange();
    RefreshVariations();
}

void TFormColors::RefreshVariations()
{
    // A window too small, or a picture without size, gives no box to fill.
    if (layout_.pw <= 0 || layout_.ph <= 0)
        return;
    // The nearest-neighbour reduction runs once, into the first preview; the other five start as
    // copies of it.
    StretchNearest(previews_[MoreRed], host_.workingImage());
    for (int d = 1; d < 6; ++d)
        previews_[d] = previews_[MoreRed];
    // The current box shows the same reduced copy the variations start from.
    current_ = previews_[MoreRed];
    // repaint() paints at once rather than at the next event loop pass.
    PbCur->repaint();
    const int s = Edit1->readValue();
    for (int d = 0; d < 6; ++d) {
        ShiftColour(previews_[d], d, s);
        boxes_[d]->repaint();
    }
}

void TFormColors::PbClick(int direction)
{
    // The full-size working image gets the same shift and strength as the clicked preview.
    ShiftColour(host_.workingImage(), direction, Edit1->readValue());
    RefreshVariations();
}

void TFormColors::TrackBar1Change()
{
    // Edit1Change sets the slider's value, which fires this handler as well; without the focus
    // test it would echo back into the edit.
    if (!holdsFocus(TrackBar1))
        return;
    // This fires Edit1's textChanged, and Edit1Change returns early because the edit lacks the
    // focus.
    Edit1->setValue(TrackBar1->value());
    RefreshVariations();
}

void TFormColors::Edit1Change()
{
    if (!holdsFocus(Edit1))
        return;
    TrackBar1->setValue(Edit1->readValue());
}

void TFormColors::Button1Click()
{
    CopyPixels(host_.committedImage(), host_.workingImage());
    accept();
}

void TFormColors::Button2Click()
{
    // Reset restores the working image, then lays out and rebuilds the previews from it.
    CopyPixels(host_.workingImage(), host_.committedImage());
    FormActivate();
}

void TFormColors::Button3Click()
{
    CopyPixels(host_.workingImage(), host_.committedImage());
    // Calls the base reject directly; the override below would call back into this method.
    QDialog::reject();
}

// Escape and the close box end up here, so they restore the working image just as Cancel does.
void TFormColors::reject() { Button3Click(); }

} // namespace mv::imaging
