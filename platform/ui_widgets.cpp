#include "platform/ui_widgets.h"

#include <QPushButton>
#include <QApplication>
#include <QFileDialog>
#include <algorithm>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace mv::ui {

Answer WidgetDelegate::message(Icon icon, const QString &text, Buttons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    switch (icon) {
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QPushButton *locate = nullptr;
    if (buttons == Buttons::OkCancel || buttons == Buttons::OkLocateCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        if (buttons == Buttons::OkLocateCancel)
            locate = box.addButton(QStringLiteral("Locate..."), QMessageBox::ActionRole);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (locate && box.clickedButton() == locate)
        return Answer::Locate;
    return result == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

QString WidgetDelegate::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
            if (p.trimmed().toUpper() != p.trimmed())
                patterns << p.trimmed().toUpper();
        }
        const int open = caption.indexOf(QLatin1Char('('));
        if (open >= 0)
            caption = caption.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(caption, patterns.join(QLatin1Char(' ')));
    }
    return out.join(QLatin1String(";;"));
}

QStringList WidgetDelegate::chooseFiles(const FileRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory, qtFilter(request.filter));
    switch (request.mode) {
    case FileRequest::Mode::OpenOne: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case FileRequest::Mode::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case FileRequest::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList files = dialog.selectedFiles();
    if (request.mode == FileRequest::Mode::Save) {
        // The dialog reads quotation marks as the bounds of several names, so
        // a typed name holding one may come back as another file, even in
        // another folder. A name to save under is one plain name in the
        // folder the dialog shows, or nothing is written.
        const auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : files.join(QLatin1Char(' '));
        const QString folder = QFileInfo(dialog.directory().absolutePath()).absoluteFilePath();
        const bool plain = files.size() == 1 && !typed.contains(QLatin1Char('"')) &&
                           QFileInfo(files.first()).absolutePath() == folder;
        if (!plain) {
            delegate().message(Icon::Error,
                               QStringLiteral("The name %1 cannot be used: type one file name without quotation marks, "
                                              "in the folder %2.").arg(typed, folder),
                               Buttons::Ok);
            return {};
        }
    }
    if (request.mode == FileRequest::Mode::Save && request.confirmCreate && !files.isEmpty() &&
        !QFileInfo::exists(files.first())) {
        if (message(Icon::Question, QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?").arg(files.first()),
                    Buttons::OkCancel) != Answer::Ok)
            return {};
    }
    return files;
}

namespace {

// Notes whether the user opened the platform dialog's page setup (a dialog
// of its own inside the print dialog).
class PageSetupWatch : public QObject {
public:
    explicit PageSetupWatch(QDialog &printDialog) : printDialog_(printDialog) { qApp->installEventFilter(this); }
    ~PageSetupWatch() override { qApp->removeEventFilter(this); }
    bool opened = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *d = qobject_cast<QDialog *>(watched);
            if (d && d != &printDialog_ && printDialog_.isAncestorOf(d))
                opened = true;
        }
        return false;
    }

private:
    QDialog &printDialog_;
};

} // namespace

bool WidgetDelegate::choosePrinter(QPrinter &printer)
{
    // The platform dialog knows only the printer's listed paper sizes: on
    // OK it replaces any other (100 x 150 mm) by the device's default. The
    // caller's page layout therefore stays unless the user opened the page
    // setup and chose there.
    const QPageLayout chosen = printer.pageLayout();
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    const PageSetupWatch watch(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!watch.opened && !printer.pageLayout().isEquivalentTo(chosen))
        printer.setPageLayout(chosen);
    return true;
}

void useDesignFont()
{
    // Nimbus Sans (fonts-urw-base35) has the proportions of the face the
    // sizes were designed with; DejaVu Sans is wider, so it gets a smaller size.
    const QStringList families = QFontDatabase::families();
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    const bool nimbus = std::any_of(families.begin(), families.end(), [](const QString &f) {
        return f == QLatin1String("Nimbus Sans") || f.startsWith(QLatin1String("Nimbus Sans ["));
    });
    if (nimbus) {
        font.setFamily(QStringLiteral("Nimbus Sans"));
        font.setPixelSize(11);
    } else {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
    }
    QApplication::setFont(font);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace mv::ui
