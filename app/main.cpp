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
    // Lets the desktop match the window to the installed launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.marvisto.Marvisto"));
    mv::ui::useDesignFont();
    mv::ui::WidgetDelegate delegate;
    mv::ui::setDelegate(&delegate);
    int rc = 1;
    mv::ui::guarded([&] {
        const mv::files::Folders folders = mv::files::programFolders();
        mv::TmainForm form(folders.catalogue, folders.data);
        mv::wireProgram(form);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        rc = app.exec();
    });
    return rc;
}
