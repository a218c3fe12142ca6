/*
 * Tests the main window built over a temporary program folder, with dialogs answered by a scripted
 * UI. The fixture replaces the callbacks that open the viewer and the player with recorders, and
 * it inserts ListPhoto rows that carry generated JPEG thumbnails. Each test adds its rows first
 * and then runs Go!, because the grid shows only what the last Go! queried. The tests then check
 * commands, status panels, marking and painting. The painting checks compare every pixel with
 * referenceCell, which draws a cell by itself.
 */
#include "app/aboutbox.h"
#include "app/mainform.h"
#include "app/thumbgrid.h"
#include "platform/jpeg.h"
#include "platform/pictures.h"
#include "platform/settings.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Builds a uniform grey thumbnail. Callers pass id * 20 as a uint8_t, which wraps, so photo 13
// gets shade 260 - 256 = 4. Neighbouring ids still get different shades.
QByteArray thumbnailOf(int w, int h, uint8_t shade)
{
    Bitmap b(w, h);
    b.fill(shade, shade, shade);
    return jpeg::encode(b, 90);
}

// `opened` keeps one (cell, id, slide show) tuple for each call that asks to show a photo, and
// `played` keeps each video path passed to the player.
struct MainWindow : ::testing::Test {
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    std::unique_ptr<TmainForm> form;
    std::vector<std::tuple<int, qint64, bool>> opened;
    QStringList played;

    void SetUp() override
    {
        // Show is written before each start, so every test begins at the 60-pixel picture size,
        // whatever an earlier test stored.
        settings::writeInt("Show", 60);
        start();
    }
    // Can be called again after form.reset() to act as a program restart, which reads the stored
    // settings anew. The catalogue is opened only after the window is active.
    void start()
    {
        form = std::make_unique<TmainForm>(folder.path());
        form->showPhoto = [this](int k, qint64 id, bool slide) { opened.emplace_back(k, id, slide); };
        form->playVideo = [this](const QString &p) { played << p; };
        form->resize(1009, 620);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->openCatalogue();
    }
    Catalog &cat() { return form->catalog(); }
    // Appends one ListPhoto row in the current base with theme 1. For a video, the path that the
    // player receives comes from the Exif column, which this helper fills from its last argument.
    void addPhoto(qint64 id, const QString &date, qint64 album = 1, int rank = 0, const QString &text = {},
                  bool video = false, const QString &exif = {})
    {
        db::Query q(&cat().ADOConnection1, db::CursorType::Dynamic);
        // No photo in these tests has id 0, so this query selects no rows and serves only as a
        // cursor to append to.
        q.setSql("select * from ListPhoto where id=0");
        q.open();
        q.append();
        q.setValue("id", id);
        q.setValue("Base", cat().currentBaseId());
        q.setValue("Date", date);
        q.setValue("Albums", album);
        q.setValue("Themes", 1);
        q.setValue("Rank", rank);
        q.setValue("Text", text);
        q.setValue("Video", video);
        q.setValue("Exif", exif);
        q.setValue("SmallPhoto", thumbnailOf(100, 75, uint8_t(id * 20)));
        q.post();
    }
    void go() { form->ActSelectListExecute(); }
    // Cells run in rows: with 5 columns, photo 7 lies in column 7 % 5 = 2 of row 7 / 5 = 1.
    QPoint cellCentre(int k)
    {
        const int cols = form->DrawGrid1->columnCount();
        return form->DrawGrid1->cellRect(k % cols, k / cols).center();
    }
    void click(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(form->DrawGrid1->viewport(), Qt::LeftButton, m, cellCentre(k));
    }
    // One flag per thumbnail, in list order, so a result can be compared with a whole expected
    // vector.
    std::vector<bool> marks()
    {
        std::vector<bool> m;
        for (const auto &t : cat().thumbs())
            m.push_back(t.marked);
        return m;
    }
};

} // namespace

TEST_F(MainWindow, CommandsHaveTheirCaptionsKeysAndStartStates)
{
    struct Case {
        QAction *action;
        const char *menu;
        const char *caption;
        QKeySequence key;
        bool enabled;
    };
    // Each case gives the menu text, the tool tip, the shortcut and the enabled state before any
    // list is built. Commands that need a selected photo start disabled; Import, Go! and the
    // tables start enabled.
    const Case cases[] = {
        {form->AccEditPhoto, "Edit", "Edit", Qt::Key_F4, false},
        {form->ActImportPhoto, "Import Photo to Base", "Import Foto to Base", {}, true},
        {form->AcDelePhoto, "Delete", "Delete Foto", Qt::Key_F8, false},
        {form->AcCopyPhoto, "Copy", "Copy Foto", Qt::Key_F5, false},
        {form->AcMovePhoto, "Move ", "Move Foto ", Qt::Key_F6, false},
        {form->ActExportPhoto, "Export Photo to File", "Export Foto to File", {}, false},
        {form->ActPrint, "Print", "Print", {}, false},
        {form->ActSlideShow, "Slide Show", "Slide Show", Qt::Key_F9, false},
        {form->ActSelectList, "Go!", "Go!", Qt::Key_F12, true},
        {form->ActAlbum, "Albums", "Albums", {}, true},
        {form->ActThemes, "Themes", "Themes", {}, true},
        {form->ActBase, "PhotoBase Files", "Media Files", {}, true},
        {form->AcCreMedia, "New PhotoBase File", "New Media File", {}, true},
        {form->ActExit, "Exit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.action->text(), c.menu) << c.caption;
        EXPECT_EQ(c.action->toolTip(), c.caption);
        EXPECT_EQ(c.action->shortcut(), c.key) << c.caption;
        EXPECT_EQ(c.action->isEnabled(), c.enabled) << c.caption;
    }
    QStringList menus;
    for (QAction *a : form->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"Operation", "Photo", "Table", "Service", "About"}));
    EXPECT_FALSE(form->DrawGrid1->isEnabled());
    // N16 is the checked size item because SetUp stored 60.
    EXPECT_TRUE(form->N16->isChecked());
    const int widths[6] = {180, 120, 40, 40, 110, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form->panels[i]->width(), widths[i]);
    // Every filter input stays disabled until its check box is ticked, as the album lookup shows
    // after CBAlbum is clicked.
    for (QWidget *w : std::initializer_list<QWidget *>{form->DBLookupAlbum, form->DBLookupTheme, form->DBLookupBase,
                                                       form->ComboBoxRank, form->Edit1})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    form->CBAlbum->click();
    EXPECT_TRUE(form->DBLookupAlbum->isEnabled());
}

TEST_F(MainWindow, GoBuildsTheListEnablesCommandsAndCounts)
{
    cat().ADOConnection1.execute("insert into Albums (Name) values ('A'), ('B')");
    // The album lookup is reopened so that the two new albums appear in it, with B at index 1.
    cat().reopenList(cat().QVListA);
    addPhoto(1, "2004:01:01 00:00:00", 1, 2, "blue sea");
    addPhoto(2, "2003:01:01 00:00:00", 2, 1, "mountain");
    addPhoto(3, "2005:01:01 00:00:00", 2, 0, "sea again");
    go();
    EXPECT_TRUE(form->DrawGrid1->isEnabled());
    EXPECT_EQ(form->panels[3]->text(), "3");
    ASSERT_EQ(cat().thumbs().size(), 3u);
    // Photo 2, dated 2003, is the earliest of the three.
    EXPECT_EQ(cat().thumbs()[0].id, 2) << "ordered by date";
    EXPECT_TRUE(form->AccEditPhoto->isEnabled());
    EXPECT_TRUE(form->ActPrint->isEnabled());

    // Album B picked, rank "Fine and Good".
    form->CBAlbum->click();
    form->DBLookupAlbum->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to run the form's handler.
    emit form->DBLookupAlbum->activated(1);
    form->CBRank->click();
    form->ComboBoxRank->setCurrentIndex(1);
    go();
    // Of the two photos in album 2, only photo 2 (rank 1) passes the rank filter; photo 3 (rank 0)
    // does not.
    ASSERT_EQ(cat().thumbs().size(), 1u);
    EXPECT_EQ(cat().thumbs()[0].id, 2);

    // Nothing found: one empty row, commands off.
    form->CBText->click();
    // The text filter is added to the album and rank filters that are still ticked, so no photo
    // matches.
    form->Edit1->setText("zebra");
    go();
    EXPECT_EQ(form->panels[3]->text(), "0");
    // With no photos the grid still keeps one row, and the commands that need a photo turn off.
    EXPECT_EQ(form->DrawGrid1->rowCount(), 1);
    EXPECT_FALSE(form->AccEditPhoto->isEnabled());
    EXPECT_FALSE(form->ActExportPhoto->isEnabled());

    // A ticked Theme filter over an empty theme list adds no condition.
    form->CBAlbum->click();
    form->CBRank->click();
    form->CBText->click();
    form->CBTheme->click();
    go();
    EXPECT_EQ(cat().thumbs().size(), 3u);
    // No message is shown for the empty theme list.
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MainWindow, PictureSizeIsStoredOnCloseAndReadAtStart)
{
    // N17 is the 100-pixel size. Closing the form stores that size as Show, and a new form started
    // after the reset reads it back.
    form->N17->trigger();
    EXPECT_EQ(form->DrawGrid1->cellSize(), 100);
    form->close();
    EXPECT_EQ(settings::readInt("Show").value_or(0), 100);
    form.reset();
    start();
    EXPECT_TRUE(form->N17->isChecked());
    EXPECT_EQ(form->DrawGrid1->cellSize(), 100);

    settings::writeInt("Show", 55);
    form.reset();
    start();
    // 55 matches no size item, so the form falls back to N16 and 60 pixels.
    EXPECT_TRUE(form->N16->isChecked()) << "other values are ignored";
    EXPECT_EQ(form->DrawGrid1->cellSize(), 60);
}

TEST_F(MainWindow, ColumnsFollowTheCellSizeAndTheGridEndsWithAnOpenRow)
{
    for (int i = 1; i <= 10; ++i)
        addPhoto(i, QString("2004:01:%1 00:00:00").arg(i, 2, 10, QChar('0')));
    form->DrawGrid1->resize(310, 400);
    go();
    const int width = form->DrawGrid1->viewport()->width();
    // At size 60 each column takes 62 pixels of the viewport, so a 300-pixel viewport has 4
    // columns. The row count is photos / columns + 1: 10 / 4 + 1 = 3. With 5 columns it would also
    // be 3, with the last row empty.
    EXPECT_EQ(form->DrawGrid1->columnCount(), width / 62);
    EXPECT_EQ(form->DrawGrid1->rowCount(), 10 / form->DrawGrid1->columnCount() + 1);
    form->N15->trigger();
    // N15 gives 40-pixel cells and 42-pixel columns, and at least one column remains.
    EXPECT_EQ(form->DrawGrid1->columnCount(), std::max(1, width / 42));
}

// Each case puts a single w×h photo in a cell of the given size. dw×dh is the drawn picture and
// dx, dy is its top left. For example, size 60 with 100×75 gives b = 54, dw = 54, dh = 54 * 75 /
// 100 = 40, dx = (60 - 54) / 2 = 3 and dy = (60 - 40) / 2 = 10.
TEST(ThumbGridDrawing, CellGeometryFramesAndShadows)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    TmainForm form(folder.path());
    form.openCatalogue();
    Catalog &cat = form.catalog();
    struct Case {
        int size, w, h;
        int dw, dh, dx, dy;
    };
    const Case cases[] = {
        {60, 100, 75, 54, 40, 3, 10},
        {40, 75, 100, 25, 34, 7, 3},
        {100, 100, 100, 94, 94, 3, 3},
    };
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        Bitmap b(c.w, c.h);
        b.fill(0, 0, 200); // red picture
        // The table is emptied so the single row is always thumbnail 0, the cell drawn below.
        cat.ADOConnection1.execute(QString("delete from ListPhoto"));
        db::Query q(&cat.ADOConnection1, db::CursorType::Dynamic);
        q.setSql("select * from ListPhoto where id=0");
        q.open();
        q.append();
        q.setValue("id", id);
        q.setValue("Date", "x");
        q.setValue("SmallPhoto", jpeg::encode(b, 90));
        q.post();
        form.setPictureSize(c.size);
        form.ActSelectListExecute();
        // With the selection elsewhere, cell 0 gets no coloured box, so the pixels around the
        // picture keep the black of the image. The shadow ends checked as 0 rely on that.
        form.DrawGrid1->selectPosition(1); // not the drawn cell

        // The image is larger than the cell and black, so any pixel the cell does not paint reads
        // 0.
        QImage img(c.size + 10, c.size + 10, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            form.DrawGrid1->DrawGrid1DrawCell(p, 0, 0, QRect(0, 0, c.size, c.size));
        }
        const int L = c.dx, T = c.dy;
        auto at = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
        const QRgb red = qRgb(200, 0, 0) & 0xFFFFFF;
        // JPEG coding moves colours a little, so the picture's pixels are compared with a
        // tolerance of 12; the frame and shadows are compared exactly.
        auto near = [](QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) < 12 && qGreen(a) < 12 && qBlue(a) < 12; };
        EXPECT_TRUE(near(at(L, T), red)) << c.size;
        EXPECT_TRUE(near(at(L + c.dw - 1, T + c.dh - 1), red)) << c.size;
        EXPECT_EQ(at(L - 1, T - 1), 0xFFFFFFu) << "frame ring, size " << c.size;
        EXPECT_EQ(at(L + c.dw, T + c.dh), 0xFFFFFFu) << c.size;
        EXPECT_EQ(at(L + c.dw, T), 0xFFFFFFu) << c.size;
        EXPECT_EQ(at(L + 1, T + c.dh + 1), qRgb(34, 34, 34) & 0xFFFFFF) << "inner shadow";
        EXPECT_EQ(at(L + c.dw + 1, T + 2), qRgb(34, 34, 34) & 0xFFFFFF);
        EXPECT_EQ(at(L + c.dw + 1, T + 1), 0u) << "the inner line stops before T + 1";
        EXPECT_EQ(at(L + 2, T + c.dh + 2), qRgb(51, 51, 51) & 0xFFFFFF) << "outer shadow";
        EXPECT_EQ(at(L + c.dw + 2, T + 3), qRgb(51, 51, 51) & 0xFFFFFF);
        EXPECT_EQ(at(L + c.dw + 2, T + c.dh + 3), 0u);
        EXPECT_EQ(at(L + 1, T + c.dh + 2), 0u) << "the outer line starts at L + 2";
    }
}

// What a cell looks like, drawn straight from the stored thumbnail with
// Qt's own scaling and line drawing, independently of the grid's caches.
QImage referenceCell(const QByteArray &thumbnail, int s, const QColor *box)
{
    QImage cell(s, s, QImage::Format_RGB32);
    // Parts of the cell that no box or picture covers keep the grid's background.
    cell.fill(QColor(ThumbGrid::kBackground));
    Bitmap picture;
    // A thumbnail that fails to decode, or decodes to nothing, is drawn as the no-image picture,
    // as the grid draws it.
    try {
        picture = jpeg::decode(thumbnail);
    } catch (const jpeg::Error &) {
    }
    if (picture.isEmpty())
        picture = pictures::noImage();
    // b = s - 6 leaves 3 pixels on each side for the frame and the two shadow lines. The longer
    // side gets b, and the shorter side is scaled by integer division: for 75×100 at size 40, dh =
    // 34 and dw = 34 * 75 / 100 = 25, with L = 7 and T = 3.
    const int w = picture.width(), h = picture.height(), b = s - 6;
    const int dw = w > h ? b : b * w / h, dh = w > h ? b * h / w : b;
    const int L = (s - dw) / 2, T = (s - dh) / 2;
    QPainter p(&cell);
    // A marked or selected cell gets a box filled with that colour. drawRect to s - 1 with a pen
    // covers all s pixels, so its inner-shadow border is the cell's outer edge.
    if (box) {
        p.setPen(QColor(ThumbGrid::kInnerShadow));
        p.setBrush(*box);
        p.drawRect(0, 0, s - 1, s - 1);
    }
    // The picture is scaled to exactly dw×dh first and then drawn unscaled, so only that one
    // scaling decides its pixels.
    p.drawImage(QRect(L, T, dw, dh), picture.view().scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(ThumbGrid::kFrame));
    // A rectangle of dw + 1 by dh + 1 from L - 1, T - 1 outlines pixels L - 1 to L + dw: a
    // one-pixel ring just outside the picture.
    p.drawRect(L - 1, T - 1, dw + 1, dh + 1);
    p.setPen(QColor(ThumbGrid::kOuterShadow));
    // The outer shadow lies two pixels below and right of the picture and starts at L + 2 and T +
    // 3. The inner shadow lies one pixel out and starts at L + 1 and T + 2, which gives a stepped
    // shadow.
    p.drawLine(L + 2, T + dh + 2, L + dw + 1, T + dh + 2);
    p.drawLine(L + dw + 2, T + dh + 2, L + dw + 2, T + 3);
    p.setPen(QColor(ThumbGrid::kInnerShadow));
    p.drawLine(L + 1, T + dh + 1, L + dw, T + dh + 1);
    p.drawLine(L + dw + 1, T + dh + 1, L + dw + 1, T + 2);
    return cell;
}

TEST_F(MainWindow, PaintedCellsAreTheCellsDrawnFromTheThumbnails)
{
    // Noisy thumbnails of awkward shapes show any pixel picked from the wrong
    // place; one broken thumbnail shows the NO IMG picture.
    const QSize shapes[] = {{100, 75}, {75, 100}, {100, 100}, {37, 100}, {100, 13}, {61, 47}};
    std::vector<QByteArray> stored;
    for (int i = 1; i <= 30; ++i) {
        addPhoto(i, QString("2004:01:%1 00:00:00").arg(i, 2, 10, QChar('0')));
        // Shapes cycle by i % 6, so neighbouring cells differ. Shapes such as 37×100 and 100×13
        // make scaling errors visible. Photo 7 sorts to cell 6, which therefore shows the no-image
        // picture.
        const QSize shape = shapes[std::size_t(i) % std::size(shapes)];
        stored.push_back(i == 7 ? QByteArray("not a picture")
                                : jpeg::encode(test::randomBitmap(shape.width(), shape.height(), unsigned(i)), 90));
        db::Query q(&cat().ADOConnection1, db::CursorType::Dynamic);
        // The thumbnail to compare with replaces the grey one that addPhoto stored.
        q.setSql(QString("select * from ListPhoto where id=%1").arg(i));
        q.open();
        q.edit();
        q.setValue("SmallPhoto", stored.back());
        q.post();
    }
    go();
    ThumbGrid *grid = form->DrawGrid1;
    // Cell 5 is both selected and marked; the expected cell uses the marked colour, so marking
    // wins over selection.
    grid->selectPosition(5);
    form->setFocus(); // the focus frame is no part of a cell
    // The marks are set in the list directly; the refresh for each size then repaints with them.
    cat().thumbs()[3].marked = true;
    cat().thumbs()[5].marked = true;
    const QColor marked(ThumbGrid::kMarked);
    for (int size : {40, 60, 100}) {
        form->setPictureSize(size);
        form->ActRefreshListExecute();
        // Clearing the cache after the refresh makes pass 0 decode every cell, so the two passes
        // really differ.
        grid->clearCache();
        for (int pass = 0; pass < 2; ++pass) { // decoding the cells, then from what was kept
            const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int cols = grid->columnCount();
            for (int k = 0; k < 30; ++k) {
                const QRect R = grid->cellRect(k % cols, k / cols);
                // Only cells that lie wholly inside the viewport are compared; at size 100 the
                // lower rows are cut off.
                if (!shot.rect().contains(R))
                    continue;
                const QImage expected = referenceCell(stored[std::size_t(k)], size, (k == 3 || k == 5) ? &marked : nullptr);
                EXPECT_TRUE(shot.copy(R) == expected) << "size " << size << ", cell " << k << ", pass " << pass;
            }
        }
    }
}

// The whole grid, not only its cells: the lines between the cells, the
// empty cells after the last photo and the ground beside and below them, on
// a screen scrolled part way; and a repaint of any part of it paints what a
// repaint of all of it paints there.
TEST_F(MainWindow, TheGridPaintsItsLinesAndGroundAroundTheCells)
{
    form->resize(420, 360); // small, so that 60 photos scroll at every size
    QApplication::processEvents();
    std::vector<QByteArray> stored;
    for (int i = 1; i <= 60; ++i) {
        // Photo i sorts to cell i - 1, so stored[k] is the thumbnail of cell k.
        addPhoto(i, QString("2004:%1:01 00:00:00").arg(i, 2, 10, QChar('0')));
        stored.push_back(thumbnailOf(100, 75, uint8_t(i * 20)));
    }
    go();
    ThumbGrid *grid = form->DrawGrid1;
    cat().thumbs()[59].marked = true;
    const QColor selected(ThumbGrid::kSelected), marked(ThumbGrid::kMarked);
    const QRgb line = qRgb(160, 160, 160);
    for (int size : {40, 100}) {
        SCOPED_TRACE(size);
        form->setPictureSize(size);
        form->ActRefreshListExecute();
        // Scrolling to just past half leaves a row cut off at the top.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2 + 3);
        // Rows are size + 1 pixels high, so value / (size + 1) is the row at the top, and the next
        // row is fully in view. The second cell of that row is chosen. For example, size 40, value
        // 203 and 9 columns give (4 + 1) * 9 + 1 = 46.
        const int selection = (grid->verticalScrollBar()->value() / (size + 1) + 1) * grid->columnCount() + 1;
        ASSERT_LT(selection, 59);
        grid->selectPosition(selection); // in view: the grid does not scroll
        form->setFocus();                // the focus frame is no part of a cell
        const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(shot.size(), QImage::Format_RGB32);
        expected.fill(QColor(ThumbGrid::kBackground));
        const int cols = grid->columnCount();
        ASSERT_GT(grid->rowCount() * (size + 1), shot.height()) << "the grid must scroll for this test";
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < cols; ++c) {
                const QRect R = grid->cellRect(c, r);
                // Each cell, including the empty ones after photo 60, has a grey line at its right
                // and below it. Lines outside the viewport are skipped.
                for (int y = R.top(); y <= R.bottom() + 1; ++y)
                    if (expected.rect().contains(R.right() + 1, y))
                        expected.setPixel(R.right() + 1, y, line);
                for (int x = R.left(); x <= R.right() + 1; ++x)
                    if (expected.rect().contains(x, R.bottom() + 1))
                        expected.setPixel(x, R.bottom() + 1, line);
                const int k = c + r * cols;
                // Cells past the last photo keep the background between their lines.
                if (k < 60) {
                    QPainter p(&expected);
                    p.drawImage(R.topLeft(),
                                referenceCell(stored[std::size_t(k)], size,
                                              k == 59 ? &marked : k == selection ? &selected : nullptr));
                }
            }
        EXPECT_TRUE(shot == expected);
        // Cells and their lines span cols * (size + 1) pixels; the rest of the width is ground.
        const int right = cols * (size + 1);
        ASSERT_LT(right, shot.width()) << "ground to the right of the cells";
        // The repainted parts cut through cells and lines, cover a strip at the right edge and a
        // strip along the bottom. Each one is intersected with the viewport and compared with the
        // same part of the full expected image.
        for (QRect part : {QRect(size, 0, 3 * size, 2 * size), QRect(size + 1, size / 2, size + 2, size),
                                 QRect(right - size / 2, 0, size, shot.height()),
                                 QRect(0, shot.height() - size / 3, shot.width(), size / 3)}) {
            part = part.intersected(shot.rect());
            QImage piece = grid->viewport()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
            QImage want = expected.copy(part);
            // Qt's own lines of a selected or marked cell may move by a pixel
            // where the edge of a repaint cuts through them: not compared.
            for (int k : {selection, 59}) {
                const QRect boxed = grid->cellRect(k % cols, k / cols).translated(-part.topLeft());
                for (QImage *img : {&piece, &want})
                    QPainter(img).fillRect(boxed, Qt::black);
            }
            EXPECT_TRUE(piece == want) << part.x() << "," << part.y() << " " << part.width() << "x"
                                                      << part.height();
        }
    }
}

TEST_F(MainWindow, MarkingWithCtrlShiftAltAndCtrlA)
{
    for (int i = 1; i <= 12; ++i)
        addPhoto(i, QString("2004:01:%1 00:00:00").arg(i, 2, 10, QChar('0')));
    go();
    using M = std::vector<bool>;
    // Builds a twelve-photo mark vector with only the given cells marked.
    auto only = [](std::initializer_list<int> on) {
        M m(12, false);
        for (int i : on)
            m[std::size_t(i)] = true;
        return m;
    };
    click(5, Qt::ControlModifier);
    EXPECT_EQ(marks(), only({5}));
    click(5, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl toggles mark 5 off again, even with Shift held.
    EXPECT_EQ(marks(), only({})) << "Ctrl wins over Shift";
    click(10, Qt::ControlModifier);
    click(11, Qt::ControlModifier);
    click(3, Qt::ShiftModifier);
    // Shift marks the range from the lowest existing mark, 10, down to the clicked cell 3, and
    // clears 11, which lies outside that range.
    EXPECT_EQ(marks(), only({3, 4, 5, 6, 7, 8, 9, 10})) << "from the lowest mark, others cleared";
    click(2, Qt::ShiftModifier | Qt::AltModifier);
    // Shift with Alt clears every mark.
    EXPECT_EQ(marks(), only({}));
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(marks(), only({4})) << "nothing marked: only the clicked photo";
    click(6);
    click(7, Qt::AltModifier);
    EXPECT_EQ(marks(), only({4})) << "plain and Alt clicks only select";
    EXPECT_EQ(form->DrawGrid1->selectedPosition(), 7);
    click(1, Qt::ControlModifier);
    QTest::keyClick(form->DrawGrid1, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A inverts every mark: cells 1 and 4 were marked before and are the only ones left
    // unmarked.
    EXPECT_EQ(marks(), only({0, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
    // A click past the last photo does nothing.
    const M before = marks();
    // Cell 13 holds no photo, so the Ctrl click finds nothing to toggle.
    click(13, Qt::ControlModifier);
    EXPECT_EQ(marks(), before);
}

TEST_F(MainWindow, SelectingACellFillsTheStatusBar)
{
    addPhoto(1, "2004:07:15 10:20:30", 1, 0, "blue sea");
    addPhoto(2, "2005:01:01 00:00:00", 1, 0, "orphan");
    // Photo 2 is moved to base 77, which has no Bases row, and every base becomes read-only.
    cat().ADOConnection1.execute("update ListPhoto set Base=77 where id=2");
    cat().ADOConnection1.execute("update Bases set ReadOnly=1");
    go();
    // The status bar shows the base label in panel 1, "Read" for a read-only base in panel 2, the
    // date in panel 4 and the text in panel 5.
    click(0);
    EXPECT_EQ(form->panels[1]->text(), "PhotoBase1");
    EXPECT_EQ(form->panels[2]->text(), "Read");
    EXPECT_EQ(form->panels[4]->text(), "2004:07:15 10:20:30");
    EXPECT_EQ(form->panels[5]->text(), "blue sea");
    click(1);
    for (int i : {1, 2, 4, 5})
        EXPECT_EQ(form->panels[i]->text(), "") << "no Bases row: all four panels empty";
    click(0);
    click(5); // an empty cell leaves the panels as they are
    EXPECT_EQ(form->panels[5]->text(), "blue sea");
}

TEST_F(MainWindow, EditOpensTheViewerOrThePlayer)
{
    // A name with a space and a non-ASCII letter checks that the player gets the path unchanged.
    const QString video = folder.file("clip one é.avi");
    test::writeFile(video, "RIFF");
    addPhoto(1, "2004:01:01 00:00:00");
    addPhoto(2, "2004:01:02 00:00:00", 1, 0, {}, true, video);
    addPhoto(3, "2004:01:03 00:00:00", 1, 0, {}, true, folder.file("gone.avi"));
    go();
    click(0);
    QTest::keyClick(form->DrawGrid1, Qt::Key_F4);
    QTest::keyClick(form->DrawGrid1, Qt::Key_F9);
    QTest::mouseDClick(form->DrawGrid1->viewport(), Qt::LeftButton, {}, cellCentre(0));
    form->CBText->click();
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    // F4, F9, the double click and Enter each call showPhoto once. The double click, at index 2,
    // is counted but not compared.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], std::make_tuple(0, qint64(1), false));
    EXPECT_EQ(opened[1], std::make_tuple(0, qint64(1), true)) << "F9 starts the slide show";
    EXPECT_EQ(opened[3], std::make_tuple(0, qint64(1), false)) << "Enter in the search box opens the photo";
    EXPECT_EQ(cat().thumbs().size(), 3u) << "and does not run the query";

    click(1);
    form->AccEditPhotoExecute();
    EXPECT_EQ(played, QStringList{video});
    click(2);
    form->AccEditPhotoExecute();
    // A video whose file is missing gives a message that names the path instead of starting the
    // player.
    EXPECT_EQ(ui.texts(), QStringList{"File " + folder.file("gone.avi") + " not found."});
    click(7);
    form->AccEditPhotoExecute();
    EXPECT_EQ(opened.size(), 4u) << "an empty cell opens nothing";
}

TEST_F(MainWindow, NewPhotoBaseFileAppendsTheSuffixAndNeverReplacesSilently)
{
    const QString dir = folder.path();
    // Each trigger takes the next queued file-dialog answer.
    ui.files = {{dir + "Travel"}};
    form->AcCreMedia->trigger();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].title, "Enter Name PhotoBase File");
    EXPECT_EQ(ui.fileRequests[0].filter, "Access files (*.mdb)|*.mdb");
    EXPECT_TRUE(QFile::exists(dir + "Travel.mdb"));
    // The base list's label is the last 15 characters of the new file's path.
    EXPECT_EQ(cat().QVListB.text("Label"), (dir + "Travel.mdb").right(15));

    ui.files = {{dir + "Travel.mdb"}};
    form->AcCreMedia->trigger();
    // The suffix is appended even to a name that already ends in .mdb.
    EXPECT_TRUE(QFile::exists(dir + "Travel.mdb.mdb"));

    // The suffix names an existing file: asked first, Cancel keeps it.
    test::writeFile(dir + "Keep.mdb", "precious");
    ui.files = {{dir + "Keep"}};
    // Keep.mdb exists, so the form asks before replacing it, and the queued Cancel leaves its
    // contents alone.
    ui.answers = {ui::Answer::Cancel};
    form->AcCreMedia->trigger();
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(test::readFile(dir + "Keep.mdb"), "precious");
    const int rows = cat().QVListB.recordCount();
    // An empty answer stands for a cancelled dialog, so no base row is added.
    ui.files = {{}};
    form->AcCreMedia->trigger();
    EXPECT_EQ(cat().QVListB.recordCount(), rows) << "a cancelled dialog does nothing";
}

TEST(AboutBox, PictureWhenPresentOtherwiseThreeLabels)
{
    test::ProgramFolder folder;
    {
        // Without About.jpg, the box uses its fixed size and its three text labels at fixed
        // places.
        TAboutBox box(folder.path());
        EXPECT_FALSE(box.showsPicture());
        EXPECT_EQ(box.size(), QSize(639, 468));
        auto *name = box.findChild<QLabel *>("ProductName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Marvisto");
        EXPECT_EQ(name->pos(), QPoint(200, 10));
        EXPECT_EQ(name->font().pixelSize(), 48);
        EXPECT_EQ(box.findChild<QLabel *>("Comments")->text(), "The program for a storage and processing of digital photo.");
        EXPECT_EQ(box.findChild<QLabel *>("Version")->text(), "1.3");
        EXPECT_EQ(box.findChild<QLabel *>("Version")->pos(), QPoint(10, 445));
    }
    Bitmap b(20, 10);
    b.fill(10, 20, 30);
    // With About.jpg present, the ProductName label is not created and Image1 shows the picture at
    // its own 20×10 size.
    test::writeFile(folder.file("About.jpg"), jpeg::encode(b));
    TAboutBox box(folder.path());
    EXPECT_TRUE(box.showsPicture());
    EXPECT_EQ(box.findChild<QLabel *>("ProductName"), nullptr);
    auto *pic = box.findChild<QLabel *>("Image1");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->pixmap().size(), QSize(20, 10));
    box.show();
    // Any key, here X, accepts the box.
    QTest::keyClick(&box, Qt::Key_X);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(MainWindowStart, ACatalogueThatIsNotADatabaseShowsTheEnginesMessageAndTheProgramStaysUp)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    const QByteArray garbage(3000, 'g');
    test::writeFile(folder.file("PhotoList.mdb"), garbage);
    // Showing the form is not enough; the catalogue opens on the first WindowActivate event, which
    // is sent here by hand.
    TmainForm form(folder.path());
    form.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    EXPECT_TRUE(ui.shown[0].text.contains("file is not a database")) << ui.shown[0].text.toStdString();
    // The catalogue file is left byte for byte as it was.
    EXPECT_EQ(test::readFile(folder.file("PhotoList.mdb")), garbage);
    // Still waiting for the user: Go! reports again instead of crashing.
    form.ActSelectList->trigger();
    EXPECT_EQ(ui.shown.size(), 2u);
    // Go! shows the error again, and the commands that need a photo stay off.
    EXPECT_FALSE(form.AccEditPhoto->isEnabled());
    QApplication::sendEvent(&form, &activate);
    EXPECT_EQ(ui.shown.size(), 2u) << "the catalogue is opened once, at the first activation";
}
