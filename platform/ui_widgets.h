#pragma once
// The widget implementation of the UI seam: real message boxes and dialogs.

#include "platform/ui.h"

#include <QApplication>

namespace mv::ui {

class WidgetDelegate final : public Delegate {
public:
    Answer message(Icon icon, const QString &text, Buttons buttons) override;
    QStringList chooseFiles(const FileRequest &request) override;
    bool choosePrinter(QPrinter &printer) override;

    // "Caption (*.jpg)|*.jpg|..." to Qt's "Caption (*.jpg *.JPG);;..." form.
    static QString qtFilter(const QString &filter);
};

// The application object of the program (and of its tests): every event is
// delivered under the top-level handler, so an error that escapes a command
// is shown in an error box and the program goes back to waiting.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace mv::ui
