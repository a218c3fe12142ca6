/*
 * Helpers shared by the correction dialogs: a spin edit that reads its raw text leniently, a focus
 * test that decides which control a change came from, a factory for the OK/Cancel/Reset row, and
 * an event filter that turns wheel steps over a slider into single-step actions. All text reading
 * in the spin edit goes through one parser, so readValue, validate and fixup treat the same text
 * the same way.
 */
#include "imaging/formcommon.h"

#include "platform/ui.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace mv::imaging {

namespace {

// Surrounding spaces are ignored; on failure value keeps what it held.
bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

TSpinEdit::TSpinEdit(int minimum, int maximum, int value, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setKeyboardTracking(true);
    // The line edit's signal is forwarded as this class's own, so every keystroke reports a
    // change.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::textChanged);
}

// Reads the text rather than value(): "  42 " gives 42, "" or "-" gives 0, and the result is
// clamped into the range.
int TSpinEdit::readValue() const
{
    int v = 0;
    if (!parseInt(lineEdit()->text(), v))
        return 0;
    return std::clamp(v, minimum(), maximum());
}

// Non-integer text such as "" or "-" stays Intermediate so typing can continue; an integer outside
// the range, such as 150 with a maximum of 100, is Invalid and the keystroke is refused.
QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    int v = 0;
    if (!parseInt(input, v))
        return QValidator::Intermediate; // typed, read as 0
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

void TSpinEdit::fixup(QString &input) const
{
    int v = 0;
    // Integer text is already Acceptable and is left as it is.
    if (!parseInt(input, v))
        input = QStringLiteral("0");
}

bool holdsFocus(const QWidget *w)
{
    const QWidget *focus = QApplication::focusWidget();
    // No focus widget gives false; a descendant counts, as the spin box's inner line edit does for
    // the spin box.
    return focus && (focus == w || w->isAncestorOf(focus));
}

ButtonRow MakeOkCancelResetRow(QWidget *parent, const std::function<void()> &ok, const std::function<void()> &cancel,
                               const std::function<void()> &reset)
{
    ButtonRow row;
    row.ok = new QPushButton(QStringLiteral("OK"), parent);
    row.cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    row.reset = new QPushButton(QStringLiteral("Reset"), parent);
    const std::pair<QPushButton *, std::function<void()>> pairs[] = {{row.ok, ok}, {row.cancel, cancel}, {row.reset, reset}};
    for (const auto &[button, handler] : pairs) {
        button->setAutoDefault(false);
        // parent is the connection's context, so the connections end when it is destroyed; each
        // handler is copied into its lambda.
        QObject::connect(button, &QPushButton::clicked, parent, ui::guard([handler] { handler(); }));
    }
    // The layout has no parent; the caller must install it, which also gives it an owner.
    row.layout = new QHBoxLayout;
    row.layout->addStretch(1);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    row.layout->addWidget(row.reset);
    return row;
}

namespace {

class WheelAsArrowKeys : public QObject {
public:
    // The slider is the filter's QObject parent, so the filter is deleted with it.
    explicit WheelAsArrowKeys(QAbstractSlider *slider) : QObject(slider), slider_(slider) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != slider_ || event->type() != QEvent::Wheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // Fine-grained wheels send parts of a step; they add up to one.
        pending_ += delta.y() != 0 ? delta.y() : delta.x();
        // With 120 units per step, three 40-unit events from a fine wheel make one step, and a
        // single 240-unit event makes two; any remainder waits in pending_.
        while (std::abs(pending_) >= QWheelEvent::DefaultDeltasPerStep) {
            const bool up = pending_ > 0;
            pending_ -= up ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
            // The focus comes first, so the dialog's focus-gated handler reacts to the step.
            if (!slider_->hasFocus())
                slider_->setFocus(Qt::MouseFocusReason);
            slider_->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        }
        // The event is consumed even when no full step has built up, so the slider's own wheel
        // handling never runs.
        wheel->accept();
        return true;
    }

private:
    QAbstractSlider *slider_;
    int pending_ = 0;
};

} // namespace

void WheelStepsLikeArrowKeys(QAbstractSlider *slider) { slider->installEventFilter(new WheelAsArrowKeys(slider)); }

} // namespace mv::imaging
