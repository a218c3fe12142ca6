/*
 * Keeps one global delegate pointer. While it is null, every call goes to a built-in delegate that
 * answers Cancel, returns no files and declines the printer dialog. The shorthands all route
 * through delegate().
 */
#include "platform/ui.h"

namespace mv::ui {

namespace {

class Unattended final : public Delegate {
public:
    Answer message(Icon, const QString &, Buttons) override { return Answer::Cancel; }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
    bool choosePrinter(QPrinter &) override { return false; }
};

Unattended unattended;
Delegate *installed = nullptr;

} // namespace

Delegate &delegate() { return installed ? *installed : unattended; }
// Only stores the pointer, so the caller keeps the delegate alive while it is installed; nullptr
// brings back the built-in answers.
void setDelegate(Delegate *d) { installed = d; }

void error(const QString &text) { delegate().message(Icon::Error, text, Buttons::Ok); }
void information(const QString &text) { delegate().message(Icon::Information, text, Buttons::Ok); }
bool confirm(const QString &text) { return delegate().message(Icon::Question, text, Buttons::OkCancel) == Answer::Ok; }
bool confirmError(const QString &text) { return delegate().message(Icon::Error, text, Buttons::OkCancel) == Answer::Ok; }

} // namespace mv::ui

namespace mv::ui {

bool guarded(const std::function<void()> &command)
{
    // A std::exception shows its own what() text and any other thrown type shows a generic
    // message; both paths return false, and true means the command finished.
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        error(QString::fromUtf8(e.what()));
    } catch (...) {
        error(QStringLiteral("Unknown error."));
    }
    return false;
}

} // namespace mv::ui
