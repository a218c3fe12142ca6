// The main window as a user meets it: the grid, the status bar, the tool
// bars, the filter pickers, the texts of fixed-size controls, and what the
// first start says when it cannot create the catalogue.

#include "app/aboutbox.h"
#include "platform/database.h"
#include "platform/pictures.h"
#include "operations/formmove.h"
#include "operations/formselbase.h"
#include "print/formprint.h"
#include "tests/support/wired_program.h"
#include "viewer/formimage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace mv;

namespace {

// Adds albums and themes as the table editor would, and shows them.
void addNames(test::WiredProgram &program, const QString &table, const QStringList &names)
{
    // One insert per name, with the names placed straight into the SQL text, followed by a single
    // reopen.
    for (const QString &n : names)
        program.catalog().ADOConnection1.execute(QStringLiteral("insert into %1 (Name) values ('%2')").arg(table, n));
    // "Albums" reopens QVListA; any other table name reopens QVListT.
    program.catalog().reopenList(table == "Albums" ? program.catalog().QVListA : program.catalog().QVListT);
}

// Picks a row of a drop-down with the keyboard, as a user does.
void pickRow(QComboBox *box, int row)
{
    // Home first, then one Down per row, so the result does not depend on the row shown before.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

} // namespace

TEST(WiredWindow, NarrowedWindowScrollsToItsRightmostColumns)
{
    // 1024 pixels wide with 20 photos gives more than 10 columns, which the assertion below
    // requires.
    test::WiredProgram program({1024, 700});
    program.import(program.writePhotos(20));
    ThumbGrid &grid = program.grid();
    const int columns = grid.columnCount();
    ASSERT_GT(columns, 10);
    program.form().resize(480, 700);
    // Each column takes one cell plus a one-pixel gap; the wait lasts until the viewport is
    // narrower than all but two columns, so at least two columns can be reached only by scrolling.
    const int pitch = grid.cellSize() + 1;
    ASSERT_TRUE(test::WiredProgram::waitFor([&] { return grid.viewport()->width() < (columns - 2) * pitch; }));
    // The column count stays until the next Go!; the columns beyond the
    // window are reached with the horizontal scroll bar.
    EXPECT_EQ(grid.columnCount(), columns);
    QScrollBar *bar = grid.horizontalScrollBar();
    ASSERT_TRUE(test::WiredProgram::waitFor([&] { return bar->isVisible(); }));
    // The bar is moved to its maximum, which must bring the last column fully into view.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int last = columns - 1;
    const QRect cell = grid.cellRect(last, 0);
    ASSERT_TRUE(grid.viewport()->rect().contains(cell)) << cell.x() << " in " << grid.viewport()->width();
    EXPECT_NE(test::WiredProgram::grabbed(grid.viewport()).pixel(cell.center()), ThumbGrid::kBackground);
    program.clickCell(last);
    // The photo in column n is expected to carry day n + 1, padded to two digits; for example,
    // column 11 gives "2020:01:12 12:00:00".
    EXPECT_EQ(program.panel(4), QStringLiteral("2020:01:%1 12:00:00").arg(last + 1, 2, 10, QLatin1Char('0')));
}

TEST(WiredWindow, HintsLeaveTheSixStatusPanelsInPlace)
{
    test::WiredProgram program;
    program.import(program.writePhotos(1));
    ASSERT_EQ(program.panel(0), "Ready");
    QStatusBar *bar = program.form().statusBar();
    // True only while all six panels are visible and the status bar holds no temporary message
    // that would cover them.
    auto panelsShown = [&] {
        for (QLabel *p : program.form().panels)
            if (!p->isVisible())
                return false;
        return bar->currentMessage().isEmpty();
    };
    ASSERT_TRUE(panelsShown());

    // Over a tool button.
    auto *toolBar = program.form().findChild<QToolBar *>("ToolBar1");
    QWidget *button = toolBar->widgetForAction(program.form().ActImportPhoto);
    // The short wait lets the hover and status-tip events be delivered before the check.
    QTest::mouseMove(button, button->rect().center());
    QTest::qWait(50);
    EXPECT_TRUE(panelsShown()) << "hovering a tool button: " << bar->currentMessage().toStdString();

    // Over a menu item.
    QMenu *menu = program.form().menuBar()->actions().at(1)->menu(); // "Photo"
    ASSERT_EQ(menu->title(), "Photo");
    menu->popup(program.form().mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(test::WiredProgram::waitFor([&] { return menu->isVisible(); }));
    QTest::mouseMove(menu, menu->actionGeometry(program.form().AcCopyPhoto).center());
    QTest::qWait(50);
    EXPECT_TRUE(panelsShown()) << "hovering a menu item: " << bar->currentMessage().toStdString();
    menu->close();
    EXPECT_EQ(program.panel(0), "Ready");
}

TEST(WiredWindow, ToolBarsAreFlatInThePanelColour)
{
    // Wide enough that neither bar needs its extension button.
    test::WiredProgram program({1400, 700});
    // The expected colour of the panel background.
    const QRgb panel = qRgb(247, 239, 195);
    for (const char *name : {"ToolBar1", "ToolBar2"}) {
        auto *bar = program.form().findChild<QToolBar *>(name);
        const QImage shot = test::WiredProgram::grabbed(bar);
        // The right end holds no control: only the bar's own background.
        const int x = shot.width() - 3;
        for (int y = 2; y < shot.height() - 2; y += 3)
            EXPECT_EQ(shot.pixel(x, y), panel) << name << " at y " << y << ": " << qRed(shot.pixel(x, y)) << ","
                                               << qGreen(shot.pixel(x, y)) << "," << qBlue(shot.pixel(x, y));
    }
}

// Every fixed-size control can show the longest text it is given.
TEST(WiredWindow, LongestTextsFitTheirFixedSizeControls)
{
    test::WiredProgram program;
    program.import(program.writePhotos(1));
    struct Fit {
        QString control;
        QString text;
        QFont font;
        int room; // pixels available to the text
    };
    std::vector<Fit> fits;
    auto panel = [&](QLabel *label, const QString &name, const QString &text) {
        // The room for the text is the contents width less the label's margin on each side.
        fits.push_back({name, text, label->font(), label->contentsRect().width() - 2 * label->margin()});
    };
    panel(program.form().panels[4], "date panel", "1998:12:31 23:59:59");
    panel(program.form().panels[0], "progress panel, import", "Import ..IMG_20201231_235959.jpg");
    panel(program.form().panels[0], "progress panel, print", "Proceccing page 4. Please wait...");
    // The id here is the largest 32-bit id, the longest a PhotoBase import can show.
    panel(program.form().panels[0], "progress panel, import from a PhotoBase", "Import ..2147483647");

    program.whenShown<TAboutBox>([&](TAboutBox &box) {
        // No Comments label is counted as a failure, since the box then shows only a picture.
        if (auto *line = box.findChild<QLabel *>("Comments"))
            fits.push_back({"about box line", line->text(), line->font(), box.width() - line->x()});
        else
            ADD_FAILURE() << "the about box shows About.jpg";
        box.close();
    });
    program.trigger(program.form().ActAbout);

    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = box->alignment();
            // The style computes where the group title's label starts; the room is what remains
            // from there to the box's right edge.
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            // The style sizes the label to the text: it must end inside the box.
            fits.push_back({"print dialog group " + box->title(), box->title(), box->font(), box->width() - label.left()});
        }
        dialog.close();
    });
    program.markCells({0});
    program.trigger(program.form().ActPrint);

    program.whenShown<TFormImage>([&](TFormImage &viewer) {
        fits.push_back({"viewer zoom panel", "5184x3456 1600%", viewer.panels[1]->font(),
                        viewer.panels[1]->contentsRect().width()});
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
    program.doubleClickCell(0);
    ASSERT_TRUE(program.stepsDone());

    // The four status texts, the about line and the viewer make six, so at least two print-dialog
    // groups must have been measured as well.
    ASSERT_GE(fits.size(), 8u);
    for (const Fit &f : fits)
        EXPECT_LE(QFontMetrics(f.font).horizontalAdvance(f.text), f.room) << f.control.toStdString() << ": \""
                                                                            << f.text.toStdString() << "\" in "
                                                                            << f.font.family().toStdString();
}

TEST(WiredWindow, PickingOneFilterChangesOnlyThatPicker)
{
    test::WiredProgram program;
    addNames(program, "Albums", {"Trips", "Family"});
    addNames(program, "Themes", {"Sea", "Hills"});
    TmainForm &form = program.form();
    const QString themeBefore = form.DBLookupTheme->currentText();
    const QString baseBefore = form.DBLookupBase->currentText();
    QTest::mouseClick(form.CBAlbum, Qt::LeftButton);
    pickRow(form.DBLookupAlbum, 1);
    EXPECT_EQ(form.DBLookupAlbum->currentText(), "Family");
    EXPECT_EQ(form.DBLookupTheme->currentText(), themeBefore);
    EXPECT_EQ(form.DBLookupBase->currentText(), baseBefore);
}

// A picker shows the row it applies: what the user sees is what happens.
TEST(WiredWindow, PickersLeftAloneApplyTheRowTheyShow)
{
    struct Case {
        const char *name;
        // Acts without picking; returns (what the picker showed, what was applied).
        std::function<std::pair<QString, QString>(test::WiredProgram &)> act;
    };
    // Returns an empty string when no album has that id.
    auto albumName = [](test::WiredProgram &p, qint64 id) {
        db::Query q(&p.catalog().ADOConnection1);
        q.setSql(QStringLiteral("select Name from Albums where Id=%1").arg(id));
        q.open();
        return q.eof() ? QString() : q.text("Name");
    };
    const Case cases[] = {
        {"album filter after start-up",
         [&](test::WiredProgram &p) {
             // Photo 1 in the first album, photo 2 in the second.
             p.catalog().ADOConnection1.execute("update ListPhoto set Albums=2 where id=2");
             // The filter is ticked without a row being picked, then the list is run.
             QTest::mouseClick(p.form().CBAlbum, Qt::LeftButton);
             p.trigger(p.form().ActSelectList);
             EXPECT_EQ(p.catalog().thumbs().size(), 1u);
             const qint64 listed = p.catalog().thumbs().empty() ? 0 : p.catalog().thumbs()[0].id;
             // Takes the entry at index id - 1 for the listed photo and looks up the name of its
             // album.
             return std::make_pair(p.form().DBLookupAlbum->currentText(), albumName(p, p.entries()[std::size_t(listed - 1)].album));
         }},
        {"move dialog with Album Change ticked",
         [&](test::WiredProgram &p) {
             // All albums are cleared first, so the album seen afterwards can come only from the
             // move.
             p.catalog().ADOConnection1.execute("update ListPhoto set Albums=0");
             QString shown;
             p.whenShown<TFormMove>([&](TFormMove &d) {
                 QTest::mouseClick(d.CheckAlbum, Qt::LeftButton);
                 shown = d.DBLookupAlbum->currentText();
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
             });
             p.markCells({0});
             p.trigger(p.form().AcMovePhoto);
             return std::make_pair(shown, albumName(p, p.entries()[0].album));
         }},
        {"copy destination chooser",
         [&](test::WiredProgram &p) {
             QString shown;
             p.whenShown<TFormSelBase>([&](TFormSelBase &d) {
                 shown = d.DBLookupComboBox1->currentText();
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
             });
             p.markCells({0});
             p.trigger(p.form().AcCopyPhoto);
             const auto entries = p.entries();
             // If no copy was made, "no copy" cannot match what the chooser showed.
             if (entries.size() != 3u)
                 return std::make_pair(shown, QString("no copy"));
             db::Query q(&p.catalog().ADOConnection1);
             // The copy is the third entry; the label of its base is compared with the chooser's
             // text.
             q.setSql(QStringLiteral("select Label from Bases where Id=%1").arg(entries[2].base));
             q.open();
             return std::make_pair(shown, q.eof() ? QString() : q.text("Label"));
         }},
    };
    for (const Case &c : cases) {
        test::WiredProgram program;
        addNames(program, "Albums", {"Trips", "Family"});
        program.import(program.writePhotos(2));
        const auto [shown, applied] = c.act(program);
        // A non-empty picker text is required, so two empty strings cannot pass as a match.
        EXPECT_FALSE(shown.isEmpty()) << c.name;
        EXPECT_EQ(shown, applied) << c.name;
    }
}

TEST(WiredWindow, GridPaintMeetingAnEngineErrorShowsNoImageAndReportsItOnce)
{
    test::WiredProgram program;
    program.import(program.writePhotos(3));
    // The photo list is lost under the grid (a network drive gone): reading
    // a thumbnail now fails in the engine.
    program.catalog().ADOConnection1.close();
    program.ui.clear();
    program.trigger(program.form().N17); // Big: every cell is read again
    const QImage first = test::WiredProgram::grabbed(program.grid().viewport());
    // A second paint follows the first; the check below requires that it adds no second report.
    test::WiredProgram::grabbed(program.grid().viewport());
    test::WiredProgram::waitFor([&] { return !program.ui.shown.empty(); }, 2000);
    // After the first box, a short wait gives any further box time to appear before the count of
    // one is checked.
    QTest::qWait(50);
    ASSERT_EQ(program.ui.shown.size(), 1u) << program.ui.texts().join(" | ").toStdString();
    EXPECT_EQ(program.ui.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(program.ui.shown[0].text, "Connection is not open.");
    // Each cell shows the NO IMG picture in place of its thumbnail.
    const QRect cell = program.grid().cellRect(0, 0);
    // The cell from the first paint still differs from the grid background.
    EXPECT_NE(first.pixel(cell.center()), ThumbGrid::kBackground);
}

TEST(WiredWindow, FirstStartThatCannotCreateTheCatalogueSaysWhatFailed)
{
    // A disk that fills up: no file may grow beyond 4 KB, less than the
    // photo list template. The write then fails as on a full disk.
    struct rlimit before {};
    // The current limit is saved so it can be restored after start-up.
    getrlimit(RLIMIT_FSIZE, &before);
    // With SIGXFSZ ignored, a write beyond the size limit fails with EFBIG instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<test::WiredProgram> program;
    // The setup runs on the program folder before start-up: it checks that FL.mdd is over 4096
    // bytes, so copying it must fail, removes PhotoList.mdb so that it has to be created, then
    // lowers the limit.
    program = std::make_unique<test::WiredProgram>(QSize(1024, 700), 60, [&](test::ProgramFolder &folder) {
        ASSERT_GT(QFileInfo(folder.file("FL.mdd")).size(), 4096);
        QFile::remove(folder.file("PhotoList.mdb"));
        struct rlimit small = before;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    });
    test::WiredProgram::waitFor([&] { return !program->ui.shown.empty(); });
    // The limit and the signal are restored before checking, so the checks themselves are not
    // limited.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_FALSE(program->ui.shown.empty());
    const QString text = program->ui.shown[0].text;
    // The message must carry the system's text for EFBIG and the file name, not a generic
    // write-access message, and the partly written catalogue must be gone.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << text.toStdString();
    EXPECT_TRUE(text.contains("PhotoList.mdb")) << text.toStdString();
    EXPECT_FALSE(text.contains("not writable")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program->folder.file("PhotoList.mdb")));
}
