/*
 * Implements the viewer-test fixture. SetUp makes a program folder and a catalogue holding two
 * albums and two themes. add writes a record through both connections and appends its id to the
 * fake grid, and open builds a fresh 1024 x 700 viewer on one grid cell. The gesture helpers send
 * mouse events to the display surface and keys to whatever has the focus; stretched and gradient
 * make the reference pictures the tests compare against.
 */
#include "tests/viewer/viewer_support.h"

#include <QMouseEvent>

namespace mv::test {

QImage stretched(const Bitmap &picture, int dw, int dh, QRect area)
{
    area &= QRect(0, 0, dw, dh);
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            // Picks rather than averages: surface (x, y) shows picture (x * W / dw, y * H / dh).
            // The products are taken in 64 bits, so a wide picture on a wide surface cannot
            // overflow int.
            const uint8_t *p = picture.pixel(int(qint64(area.left() + x) * picture.width() / dw),
                                             int(qint64(area.top() + y) * picture.height() / dh));
            // Bitmap pixels hold B, G, R, so the bytes are swapped into qRgb order.
            out.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return out;
}

Bitmap gradient(int w, int h)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = b.pixel(x, y);
            // Blue ramps across and green down, while red alternates 128 and 192 in 16-pixel
            // checks; max(1, ...) keeps a 1-pixel side from dividing by zero.
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = uint8_t(128 + ((x / 16 + y / 16) % 2) * 64);
        }
    return b;
}

void ViewerTest::SetUp()
{
    folder = std::make_unique<ProgramFolder>(folderParent);
    cat = std::make_unique<Catalog>(folder->path());
    cat->openAtStartup();
    // Inserted in this order; the tests read album 2 as Family and theme 2 as Mountains.
    cat->ADOConnection1.execute("insert into Albums (Name) values ('Holidays')");
    cat->ADOConnection1.execute("insert into Albums (Name) values ('Family')");
    cat->ADOConnection1.execute("insert into Themes (Name) values ('Sea')");
    cat->ADOConnection1.execute("insert into Themes (Name) values ('Mountains')");
    cat->reopenList(cat->QVListA);
    cat->reopenList(cat->QVListT);
}

void ViewerTest::TearDown()
{
    // Cancel is set as the fallback answer before the viewer goes, so any question it still asks
    // is answered Cancel.
    ui.fallback = ui::Answer::Cancel;
    v.reset();
}

void ViewerTest::add(const Record &r, const QByteArray *photo)
{
    db::Query q(&cat->ADOConnection1, db::CursorType::Dynamic);
    q.setSql("select * from ListPhoto where id=0");
    q.open();
    q.append();
    q.setValue("id", r.id);
    q.setValue("Base", cat->currentBaseId());
    q.setValue("Date", r.date);
    q.setValue("Albums", r.album);
    q.setValue("Themes", r.theme);
    q.setValue("Rank", r.rank);
    q.setValue("Text", r.text);
    q.setValue("Video", r.video);
    q.setValue("Exif", r.exif);
    q.post();
    if (photo) {
        db::Query p(&cat->ADOConnection2, db::CursorType::Dynamic);
        p.setSql("select * from Photos where id=0");
        p.open();
        p.append();
        p.setValue("Id", r.id);
        p.setValue("Photo", *photo);
        p.post();
    }
    // Ids go into the grid in the order they are added, so the k-th record added sits in cell k.
    grid.ids.push_back(r.id);
}

QByteArray ViewerTest::addPhoto(qint64 id, int w, int h, Record r)
{
    r.id = id;
    const QByteArray bytes = jpeg::encode(gradient(w, h), 90);
    add(r, &bytes);
    return bytes;
}

void ViewerTest::open(qint64 id, int k)
{
    // With 3 columns, k = 4 gives column 1, row 1.
    grid.col = k % grid.cols;
    grid.row = k / grid.cols;
    v = std::make_unique<TFormImage>(*cat, grid);
    v->mouseState = PointerState::Opening;
    v->photoId = id;
    v->listPosition = k;
    v->resize(1024, 700);
    v->show();
    v->activateWindow();
    // Waits for activation so that the keys of later steps reach this window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(v.get()));
    settle();
}

QVariant ViewerTest::listValue(qint64 id, const QString &field)
{
    db::Query q(&cat->ADOConnection1);
    q.setSql(sql::record(id));
    q.open();
    return q.eof() ? QVariant() : q.value(field);
}

QByteArray ViewerTest::storedPhoto(qint64 id)
{
    db::Query q(&cat->ADOConnection2);
    q.setSql(sql::photo(id));
    q.open();
    return q.eof() ? QByteArray() : q.bytes("Photo");
}

void ViewerTest::key(int k, Qt::KeyboardModifiers m)
{
    QWidget *target = v->focusWidget() ? v->focusWidget() : v.get();
    QTest::keyClick(target, Qt::Key(k), m);
}

void ViewerTest::press(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m)
{
    QTest::mousePress(v->Image1, b, m, p);
}

void ViewerTest::move(QPoint p)
{
    // QTest::mouseMove does not carry buttons; the tools do not need them.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(v->Image1->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(v->Image1, &e);
}

void ViewerTest::release(QPoint p, Qt::MouseButton b)
{
    QTest::mouseRelease(v->Image1, b, Qt::NoModifier, p);
}

void ViewerTest::drag(QPoint from, QPoint to, Qt::KeyboardModifiers m)
{
    press(from, Qt::LeftButton, m);
    // Passes the midpoint on the way; the release carries no modifiers.
    move((from + to) / 2);
    move(to);
    release(to);
}

} // namespace mv::test
