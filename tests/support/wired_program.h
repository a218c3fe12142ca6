#pragma once
// The whole program as a user meets it: the real main window with every other
// window wired in as the program entry wires them (import, table editor,
// operations, print, viewer and correction dialogs), on a temporary program
// folder made from the templates and filled through the import pipeline.
//
// Tests drive it only with events on the real widgets (keys, the pointer,
// actions as a menu or tool button triggers them) and read what a user sees:
// pixels of QWidget::grab(), the status panels, the texts shown through the
// message-box seam, and the database files afterwards.

#include "app/mainform.h"
#include "app/thumbgrid.h"
#include "platform/bitmap.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace mv::test {

// A camera-like JPEG file: the picture at quality 90 behind an Exif block
// that holds the date text (IFD0 DateTime) and, when orientation is 1..8,
// the Orientation tag.
QByteArray cameraJpeg(const Bitmap &picture, const QString &date, int orientation = 0);

// One row of the photo list as the database holds it.
struct Entry {
    qint64 id = 0, base = 0, album = 0, theme = 0;
    QVariant rank; // null when the row has none
    QString date, text, exif;
    bool video = false;
    QByteArray thumbnail;
};

// Records, while it lives, the text of every label that paints (its object
// name chosen by the test) and the cursor shown at that moment: texts that
// appear only while a long piece of work blocks the loop.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QString objectName);
    ~PaintedTexts() override;
    struct Painted {
        QString text;
        Qt::CursorShape cursor; // the application's override cursor, else ArrowCursor
    };
    std::vector<Painted> painted;
    QStringList texts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString name_;
};

class WiredProgram {
public:
    // Starts the program on a fresh program folder with the main window at
    // `windowSize` and the picture size `pictureSize` (40, 60 or 100).
    explicit WiredProgram(QSize windowSize = {1024, 700}, int pictureSize = 60);
    // As above, running `beforeStart` on the fresh program folder before the
    // main window is created (e.g. to spoil it); the catalogue may then fail
    // to open, which the test itself checks.
    WiredProgram(QSize windowSize, int pictureSize, const std::function<void(ProgramFolder &)> &beforeStart);
    ~WiredProgram();
    WiredProgram(const WiredProgram &) = delete;
    WiredProgram &operator=(const WiredProgram &) = delete;

    ScriptedUi ui;
    ProgramFolder folder;
    QTemporaryDir files; // the test's own files (photos to import, exports)

    TmainForm &form() { return *form_; }
    ThumbGrid &grid() { return *form_->DrawGrid1; }
    Catalog &catalog() { return form_->catalog(); }

    // Writes `count` camera-like JPEG files into `files`, dated one day apart
    // from 2020:01:01 (so Go! lists them in this order), each with its own
    // picture. Returns their paths.
    QStringList writePhotos(int count, QSize size = {96, 64}, const QString &stem = QStringLiteral("photo"));
    // Imports the files into the current PhotoBase file through the import
    // pipeline, as the import dialog does, then runs Go! with its key (F12).
    void import(const QStringList &paths);

    // Input as a user gives it.
    // The action's shortcut when it has one, else the action as a menu item
    // or tool button triggers it.
    void trigger(QAction *action);
    // A key to the widget that has the focus (or `to`).
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *to = nullptr);
    // Types text into the widget that has the focus, key by key (an item
    // view opens its editor on the first key and hands it the focus).
    void type(const QString &text);
    void clickCell(int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Ctrl+click on each cell: marks them for the batch commands.
    void markCells(std::initializer_list<int> positions);
    void doubleClickCell(int position);

    // Runs `step` once a top-level window of type T is shown (exposed), from inside its
    // event loop (modal dialogs and the viewer run their own loops). The step
    // usually ends with closing that window. Steps queue in order.
    template <class T>
    void whenShown(std::function<void(T &)> step)
    {
        pending_.push_back({[](QWidget *w) { return dynamic_cast<T *>(w) != nullptr; },
                            [step](QWidget *w) { step(*dynamic_cast<T *>(w)); }});
        watch_.start();
    }
    // True when every queued step has run.
    bool stepsDone() const { return pending_.empty(); }

    // A wheel step (120 per notch, positive away from the user) over `w` at
    // `pos`, with no button held.
    static void wheel(QWidget *w, QPoint pos, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // What a user sees.
    QString panel(int k) const;
    // The widget painted afresh (what its next paint would show).
    static QImage grabbed(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What the screen shows of the widget now, without painting it: a
    // picture that was never repainted shows as it was.
    static QImage onScreen(QWidget *w);

    // The photo list afterwards, ordered by id.
    std::vector<Entry> entries();
    // The registered PhotoBase files: id -> path.
    std::map<qint64, QString> bases();

    // Waits (processing events) until `done` holds or `ms` pass.
    static bool waitFor(const std::function<bool()> &done, int ms = 5000);

private:
    void start(QSize windowSize, int pictureSize);
    QWidget *keyTarget() const;
    void poll();

    std::unique_ptr<TmainForm> form_;
    struct Step {
        std::function<bool(QWidget *)> matches;
        std::function<void(QWidget *)> run;
    };
    std::deque<Step> pending_;
    QElapsedTimer waiting_;
    QTimer watch_;
    int photosWritten_ = 0;
};

} // namespace mv::test
