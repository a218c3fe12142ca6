/*
 * Starts the program: prepares the media backend before the application object exists, installs
 * the widget delegate, then builds, wires and maximizes the main window on the primary screen and
 * runs the event loop.
 */
#include "app/mainform.h"
#include "app/wiring.h"
#include "platform/files.h"
#include "platform/ui_widgets.h"
#include "viewer/formplayer.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    // The media backend reads its settings when the application starts.
    mv::prepareMediaEnvironment();
    mv::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvisto"));
    mv::ui::WidgetDelegate delegate;
    mv::ui::setDelegate(&delegate);
    // Stays 1 unless the event loop returns its own code.
    int rc = 1;
    mv::ui::guarded([&] {
        mv::TmainForm form(mv::files::programFolder());
        mv::wireProgram(form);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        rc = app.exec();
    });
    return rc;
}
