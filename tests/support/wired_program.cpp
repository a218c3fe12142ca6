/*
 * Drives the real main window in a test. A WiredProgram builds a TmainForm on its temporary
 * program folder, wires it with wireProgram() and waits until the catalogue has a current base. It
 * then offers key, mouse and wheel input, screen grabs and readers of PhotoList.mdb. Window steps
 * queued in pending_ are run one at a time by a 20 ms timer, each on the first exposed top-level
 * window it matches. cameraJpeg() makes camera-like files, and PaintedTexts records a named
 * label's text each time it paints.
 */
#include "tests/support/wired_program.h"

#include "app/wiring.h"
#include "import/import_pipeline.h"
#include "platform/database.h"
#include "platform/jpeg.h"
#include "platform/settings.h"

#include <QDate>
#include <QLabel>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <QtEndian>

namespace mv::test {

namespace {

void putLe16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void putLe32(QByteArray &b, quint32 v)
{
    putLe16(b, int(v & 0xFFFF));
    putLe16(b, int(v >> 16));
}

} // namespace

QByteArray cameraJpeg(const Bitmap &picture, const QString &date, int orientation)
{
    // Little-endian TIFF: header, IFD0 with DateTime (and Orientation), the
    // date text after the directory.
    const bool oriented = orientation >= 1 && orientation <= 8;
    const int entries = oriented ? 2 : 1;
    // Offsets count from the TIFF header: 8 bytes of header, the 2-byte entry count, 12 bytes per
    // entry and the 4-byte next-IFD link. So the date text lands at offset 38 with Orientation and
    // at 26 without.
    const quint32 dataOffset = 8 + 2 + 12 * quint32(entries) + 4;
    QByteArray text = date.toLatin1().left(19);
    // DateTime holds 19 characters plus a NUL: longer text is cut at 19 characters and shorter
    // text is padded with NULs to the declared count of 20.
    text.append(QByteArray(20 - text.size(), '\0'));
    QByteArray tiff("II*\0", 4);
    putLe32(tiff, 8);
    putLe16(tiff, entries);
    // Orientation comes before DateTime because TIFF entries are sorted by tag (0x0112 before
    // 0x0132); a value outside 1 to 8 writes no Orientation tag.
    if (oriented) {
        putLe16(tiff, 0x0112);
        putLe16(tiff, 3); // SHORT
        putLe32(tiff, 1);
        putLe16(tiff, orientation);
        putLe16(tiff, 0);
    }
    putLe16(tiff, 0x0132);
    putLe16(tiff, 2); // ASCII
    putLe32(tiff, 20);
    putLe32(tiff, dataOffset);
    putLe32(tiff, 0);
    tiff.append(text);

    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The APP1 length counts its own two bytes but not the marker; the segment is inserted right
    // after the SOI.
    app1.append(char(((payload.size() + 2) >> 8) & 0xFF)).append(char((payload.size() + 2) & 0xFF));
    app1.append(payload);
    const QByteArray plain = jpeg::encode(picture, 90);
    return plain.left(2) + app1 + plain.mid(2);
}

WiredProgram::WiredProgram(QSize windowSize, int pictureSize)
{
    start(windowSize, pictureSize);
    waitFor([this] { return catalog().currentBaseId() != 0; });
    // This constructor expects the catalogue to open; the other one does not.
    EXPECT_NE(catalog().currentBaseId(), 0) << "the catalogue did not open";
}

WiredProgram::WiredProgram(QSize windowSize, int pictureSize, const std::function<void(ProgramFolder &)> &beforeStart)
{
    beforeStart(folder);
    start(windowSize, pictureSize);
    // Waits for either the catalogue or any shown message and expects neither, so a test whose
    // beforeStart damages the folder can check what the program said.
    waitFor([this] { return catalog().currentBaseId() != 0 || !ui.shown.empty(); });
}

void WiredProgram::start(QSize windowSize, int pictureSize)
{
    watch_.setInterval(20);
    // poll() runs only while the timer runs, and it stops the timer once the queue is empty.
    QObject::connect(&watch_, &QTimer::timeout, [this] { poll(); });
    settings::writeInt("Show", pictureSize);
    form_ = std::make_unique<TmainForm>(folder.path());
    wireProgram(*form_);
    form_->resize(windowSize);
    form_->show();
    form_->activateWindow();
    // The catalogue opens on the first activation, or right after the first
    // show where nothing activates windows.
}

WiredProgram::~WiredProgram()
{
    // Stopped first so that no step runs during teardown.
    watch_.stop();
    EXPECT_TRUE(pending_.empty()) << pending_.size() << " window step(s) never ran";
    // The form is destroyed here, inside the destructor body, so it goes before any member of this
    // object.
    form_.reset();
}

void WiredProgram::poll()
{
    if (pending_.empty()) {
        watch_.stop();
        // Clearing the clock makes the next queued step's 20 s limit start only when that step is
        // first polled.
        waiting_.invalidate();
        return;
    }
    if (!waiting_.isValid())
        waiting_.start();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Shown means on the screen: painting reaches a window only once
        // the window system has exposed it.
        if (!w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed() || !pending_.front().matches(w))
            continue;
        // Taken off the queue first: the step may open another window whose
        // own step runs from that window's loop while this one waits.
        Step step = std::move(pending_.front());
        pending_.pop_front();
        waiting_.invalidate();
        // Only one step runs per tick, even when several windows match.
        step.run(w);
        return;
    }
    if (waiting_.elapsed() > 20000) {
        // A window that never came (or never closed) must not hang the suite.
        ADD_FAILURE() << "a window step waited 20 s for its window";
        pending_.clear();
        // Closing the active modal window lets a blocked exec() return, so the test can go on.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    }
}

QStringList WiredProgram::writePhotos(int count, QSize size, const QString &stem)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // The counter spans all calls, so file names, dates and seeds never repeat: the first
        // photo is <stem>1.jpg, dated 2020:01:01 12:00:00 with seed 1, and the next is one day
        // later with seed 2.
        const int n = photosWritten_++;
        const QString date = QDate(2020, 1, 1).addDays(n).toString(QStringLiteral("yyyy:MM:dd")) +
                             QStringLiteral(" 12:00:00");
        const QString path = files.path() + QStringLiteral("/%1%2.jpg").arg(stem).arg(n + 1);
        EXPECT_TRUE(writeFile(path, cameraJpeg(randomBitmap(size.width(), size.height(), unsigned(n) + 1), date)));
        out << path;
    }
    return out;
}

void WiredProgram::import(const QStringList &paths)
{
    ImportCallbacks callbacks;
    callbacks.status = [this](const QString &text) { form_->setStatusText(0, text); };
    ImportPipeline pipeline(catalog(), callbacks);
    // The import runs to its end before this returns; ActSelectList is then fired through
    // trigger().
    EXPECT_EQ(pipeline.run(paths, ImportSource::Files, false), ImportEnd::Completed);
    trigger(form_->ActSelectList);
}

void WiredProgram::trigger(QAction *action)
{
    // An action with a shortcut is reached through its keys, so the binding itself is exercised.
    // The keys go to the focused widget when it lies in the main form and to the form otherwise;
    // an action without a shortcut is triggered directly.
    if (!action->shortcut().isEmpty()) {
        QWidget *to = QApplication::focusWidget();
        if (!to || to->window() != form_.get())
            to = form_.get();
        QTest::keySequence(to, action->shortcut());
    } else {
        action->trigger();
    }
}

void WiredProgram::key(int k, Qt::KeyboardModifiers modifiers, QWidget *to)
{
    if (!to)
        to = keyTarget();
    QTest::keyClick(to, Qt::Key(k), modifiers);
}

void WiredProgram::type(const QString &text)
{
    // Sends one character at a time and asks keyTarget() each time, so the keys follow focus if it
    // moves while typing.
    for (const QChar c : text)
        QTest::keyClicks(keyTarget(), QString(c));
}

QWidget *WiredProgram::keyTarget() const
{
    // Order of choice: the focused widget, then the active modal window, then the active window,
    // then the main form; a chosen window hands over to its focus child when it has one.
    if (QWidget *to = QApplication::focusWidget())
        return to;
    // Offscreen, a window may not be active: its own focus child then.
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow() ? QApplication::activeWindow() : form_.get();
    return w->focusWidget() ? w->focusWidget() : w;
}

void WiredProgram::markCells(std::initializer_list<int> positions)
{
    for (int k : positions)
        clickCell(k, Qt::ControlModifier);
}

void WiredProgram::clickCell(int position, Qt::KeyboardModifiers modifiers)
{
    ThumbGrid &g = grid();
    // At least one column, so the division cannot be by zero; with 4 columns, position 9 is column
    // 1, row 2.
    const int columns = std::max(1, g.columnCount());
    g.selectPosition(g.selectedPosition()); // keeps the view where it is
    const QRect r = g.cellRect(position % columns, position / columns);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, modifiers, r.center());
}

void WiredProgram::doubleClickCell(int position)
{
    ThumbGrid &g = grid();
    const int columns = std::max(1, g.columnCount());
    const QRect r = g.cellRect(position % columns, position / columns);
    // A real double click begins with a plain click, so one is sent before the double click event.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

void WiredProgram::wheel(QWidget *w, QPoint pos, int delta, Qt::KeyboardModifiers modifiers)
{
    // Turns by `delta` as the vertical angle delta (Qt counts 120 per notch), with no pixel delta.
    // The event is delivered synchronously, and then pending events run.
    QWheelEvent event(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    QCoreApplication::processEvents();
}

QImage WiredProgram::onScreen(QWidget *w)
{
    QWidget *window = w->window();
    // What is already due to be painted reaches the screen first, as it
    // would while the user looks.
    (void)QTest::qWaitForWindowExposed(window);
    QCoreApplication::processEvents();
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    // Grabs the window's area at the widget's offset within it, instead of having the widget
    // render itself, and converts the result to 32-bit RGB.
    return w->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// An application-wide event filter, so it sees the paint events of every object from construction
// until destruction.
PaintedTexts::PaintedTexts(QString objectName) : name_(std::move(objectName)) { qApp->installEventFilter(this); }

PaintedTexts::~PaintedTexts() { qApp->removeEventFilter(this); }

QStringList PaintedTexts::texts() const
{
    QStringList out;
    for (const Painted &p : painted)
        out << p.text;
    return out;
}

bool PaintedTexts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->objectName() == name_) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->isVisible()) {
            const QCursor *c = QApplication::overrideCursor();
            // Only visible QLabels with the given object name count. Each paint records the
            // label's text and the override cursor's shape at that moment, or the arrow when none
            // is set.
            painted.push_back({label->text(), c ? c->shape() : Qt::ArrowCursor});
        }
    }
    // Returns false, so the label still paints.
    return false;
}

QString WiredProgram::panel(int k) const { return form_->panels[k]->text(); }

std::vector<Entry> WiredProgram::entries()
{
    // Each call opens its own connection and reads the file as it stands at that moment.
    db::Connection c(db::connectionText(folder.file(QStringLiteral("PhotoList.mdb"))));
    c.open();
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("select * from ListPhoto order by id"));
    q.open();
    std::vector<Entry> out;
    for (q.first(); !q.eof(); q.next()) {
        Entry e;
        e.id = q.intValue("id");
        e.base = q.intValue("Base");
        e.album = q.intValue("Albums");
        e.theme = q.intValue("Themes");
        e.rank = q.value("Rank");
        e.date = q.text("Date");
        e.text = q.text("Text");
        e.exif = q.text("Exif");
        e.video = q.boolValue("Video");
        e.thumbnail = q.bytes("SmallPhoto");
        out.push_back(e);
    }
    return out;
}

std::map<qint64, QString> WiredProgram::bases()
{
    db::Connection c(db::connectionText(folder.file(QStringLiteral("PhotoList.mdb"))));
    c.open();
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("select * from Bases"));
    q.open();
    std::map<qint64, QString> out;
    for (q.first(); !q.eof(); q.next())
        out[q.intValue("Id")] = q.text("File");
    return out;
}

bool WiredProgram::waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    // done() is checked before any wait, so a condition already met returns true at once. Each
    // pass handles events for up to 10 ms and then waits 5 ms more.
    while (!done()) {
        // Returns false once `ms` have passed with done() still false.
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

} // namespace mv::test
