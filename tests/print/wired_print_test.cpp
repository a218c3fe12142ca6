// Printing as a user drives it in the whole wired program: photos imported
// and marked in the grid, the Print command, the print dialog's controls, the
// platform's print dialog, and the PDF file that comes out (pages, paper and
// where the page picture lands, in points).

#include "platform/ui_widgets.h"
#include "print/formprint.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/wired_program.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace mv;
using test::WiredProgram;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A program with `count` photos imported and all of them marked.
void markedPhotos(WiredProgram &program, int count, QSize size = {300, 200})
{
    program.import(program.writePhotos(count, size));
    for (int k = 0; k < count; ++k)
        program.clickCell(k, Qt::ControlModifier);
    ASSERT_EQ(program.catalog().markedCount(), count);
}

void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); }

void toPdf(TFormPrint &dialog, const QString &path)
{
    dialog.printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.printer().setOutputFileName(path);
}

// The rectangle of the paper less the outer border, in points.
QRectF printableArea(QSizeF paperMm, double outerMm)
{
    return {outerMm * kPointsPerMm, outerMm * kPointsPerMm, (paperMm.width() - 2 * outerMm) * kPointsPerMm,
            (paperMm.height() - 2 * outerMm) * kPointsPerMm};
}

void expectNear(const QRectF &got, const QRectF &want, double tolerance, const char *what)
{
    EXPECT_NEAR(got.x(), want.x(), tolerance) << what;
    EXPECT_NEAR(got.y(), want.y(), tolerance) << what;
    EXPECT_NEAR(got.width(), want.width(), tolerance) << what;
    EXPECT_NEAR(got.height(), want.height(), tolerance) << what;
}

} // namespace

// One print run is one job: a PDF file holds a page per composed page, each
// with the page picture over the paper less the outer border.
TEST(WiredPrint, OneRunMakesOneDocumentWithAPagePerPage)
{
    WiredProgram program;
    markedPhotos(program, 3);
    const QString pdf = program.files.filePath(QStringLiteral("run.pdf"));
    program.ui.printerAnswer = true;
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        toPdf(dialog, pdf);
        click(dialog.Button2);
    });
    program.trigger(program.form().ActPrint);
    ASSERT_TRUE(program.stepsDone());
    EXPECT_EQ(program.ui.printerRequests, 1);
    EXPECT_TRUE(program.ui.shown.empty()) << program.ui.texts().join("; ").toStdString();

    const auto pages = test::readPdfPages(test::readFile(pdf));
    ASSERT_EQ(pages.size(), 3u);
    for (const test::PdfPage &page : pages) {
        EXPECT_NEAR(page.size.width(), 210 * kPointsPerMm, 0.5);
        EXPECT_NEAR(page.size.height(), 297 * kPointsPerMm, 0.5);
        ASSERT_EQ(page.images.size(), 1u);
        expectNear(page.images[0], printableArea({210, 297}, 5), 1.0, "A4 page picture");
    }
}

// Through the platform's own print dialog: the paper chosen in the print
// dialog ("100 x 150") reaches it and stays, and the page picture keeps its
// proportions on it.
TEST(WiredPrint, ChosenPaperGoesThroughThePlatformPrintDialog)
{
    WiredProgram program;
    markedPhotos(program, 1);
    const QString pdf = program.files.filePath(QStringLiteral("photo.pdf"));
    ui::WidgetDelegate platform;
    program.ui.printerStep = [&](QPrinter &printer) { return platform.choosePrinter(printer); };
    QString paperShown;
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        click(dialog.RbA6);
        toPdf(dialog, pdf);
        program.whenShown<QPrintDialog>([&](QPrintDialog &platformDialog) {
            paperShown = platformDialog.printer()->pageLayout().pageSize().name();
            platformDialog.accept();
        });
        click(dialog.Button2);
    });
    program.trigger(program.form().ActPrint);
    ASSERT_TRUE(program.stepsDone());
    EXPECT_EQ(paperShown, QStringLiteral("100 x 150"));

    const auto pages = test::readPdfPages(test::readFile(pdf));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].size.width(), 100 * kPointsPerMm, 0.5);
    EXPECT_NEAR(pages[0].size.height(), 150 * kPointsPerMm, 0.5);
    ASSERT_EQ(pages[0].images.size(), 1u);
    expectNear(pages[0].images[0], printableArea({100, 150}, 5), 1.0, "100 x 150 page picture");
}

// Whatever paper the printer ends with, the page picture is scaled
// uniformly and centred on the printable area.
TEST(WiredPrint, PagePictureOnAnotherPaperKeepsItsProportions)
{
    struct Case {
        QSize area;
        QRectF target;
    };
    // A 1417 x 2204 page picture (100 x 150 less 5 mm borders).
    const Case cases[] = {
        {{1417, 2204}, {0, 0, 1417, 2204}},
        {{2834, 2204}, {708.5, 0, 1417, 2204}},          // wider: centred across
        {{1417, 4408}, {0, 1102, 1417, 2204}},           // higher: centred down
        {{4000, 3000}, {1035.617, 0, 1928.766, 3000}},   // turned to landscape
    };
    for (const Case &c : cases) {
        const QRectF t = PageTarget({1417, 2204}, QSizeF(c.area));
        expectNear(t, c.target, 0.01, "target");
        EXPECT_NEAR(t.width() / t.height(), 1417.0 / 2204.0, 1e-9);
    }
}

// Clicking the paper that is already checked changes nothing.
TEST(WiredPrint, ClickingTheCheckedPaperKeepsTheLayout)
{
    WiredProgram program;
    markedPhotos(program, 1);
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        click(dialog.RadioButton3); // "4 "
        click(dialog.RbA4);         // already checked
        EXPECT_TRUE(dialog.RadioButton3->isChecked());
        click(dialog.RbA6);
        EXPECT_TRUE(dialog.RadioButton1->isChecked());
        click(dialog.RbA6);
        EXPECT_TRUE(dialog.RadioButton1->isChecked());
        click(dialog.RbA4); // a real change selects "2 "
        EXPECT_TRUE(dialog.RadioButton2->isChecked());
        click(dialog.Button3);
    });
    program.trigger(program.form().ActPrint);
}

// Borders are checked without overflow; a refused border stops the preview
// with a message and leaves the progress texts clear, like any error while
// composing (here a stored picture that cannot be decoded).
TEST(WiredPrint, ErrorsWhileComposingLeaveTheProgressTextsClear)
{
    WiredProgram program;
    markedPhotos(program, 2);
    program.catalog().ADOConnection2.execute(QStringLiteral("update Photos set Photo = x'FFD8FF00' where Id = %1")
                                                 .arg(program.catalog().thumbs()[1].id));
    struct Case {
        QString outer, inner;
        int page; // 0-based page to preview
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("2147483647"), QStringLiteral("5"), 0, true},
        {QStringLiteral("1073741824"), QStringLiteral("5"), 0, true},
        {QStringLiteral("5"), QStringLiteral("2147483647"), 0, true},
        {QStringLiteral("5"), QStringLiteral("5"), 1, false}, // the broken picture
    };
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.outer.toStdString() + "/" + c.inner.toStdString());
            dialog.Edit1->setText(c.outer);
            dialog.Edit2->setText(c.inner);
            if (c.page == 1) {
                click(dialog.Button4);
                click(dialog.SpeedButton2);
            } else {
                program.ui.clear();
                click(dialog.Button4);
            }
            ASSERT_EQ(program.ui.shown.size(), 1u) << program.ui.texts().join("; ").toStdString();
            EXPECT_EQ(program.ui.shown[0].icon, ui::Icon::Error);
            if (c.refused) {
                EXPECT_EQ(program.ui.shown[0].text, QStringLiteral("The borders leave no room for the photos."));
            }
            // Nothing claims the work goes on; after a composing error the
            // texts are cleared.
            EXPECT_FALSE(program.panel(0).startsWith(QStringLiteral("Proceccing")));
            EXPECT_FALSE(dialog.Progress->text().startsWith(QStringLiteral("Proceccing")));
            if (!c.refused) {
                EXPECT_EQ(program.panel(0), QString());
                EXPECT_EQ(dialog.Progress->text(), QString());
            }
            program.ui.clear();
        }
        click(dialog.Button3);
    });
    program.trigger(program.form().ActPrint);
}

// Composing and printing show a wait cursor and their progress in the print
// dialog itself (the main window's status bar lies behind it).
TEST(WiredPrint, ComposingShowsAWaitCursorAndProgressInTheDialog)
{
    WiredProgram program;
    markedPhotos(program, 2);
    program.ui.printerAnswer = true;
    test::PaintedTexts seen(QStringLiteral("printProgress"));
    program.whenShown<TFormPrint>([&](TFormPrint &dialog) {
        click(dialog.Button4);
        toPdf(dialog, program.files.filePath(QStringLiteral("two.pdf")));
        click(dialog.Button2);
    });
    program.trigger(program.form().ActPrint);
    ASSERT_TRUE(program.stepsDone());
    QStringList working;
    for (const auto &p : seen.painted)
        if (p.text.startsWith(QStringLiteral("Proceccing page"))) {
            working << p.text;
            EXPECT_EQ(p.cursor, Qt::WaitCursor) << p.text.toStdString();
        }
    EXPECT_EQ(working, (QStringList{QStringLiteral("Proceccing page 1. Please wait..."),
                                    QStringLiteral("Proceccing page 1. Please wait..."),
                                    QStringLiteral("Proceccing page 2. Please wait...")}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
