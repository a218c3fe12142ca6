/*
 * The Print command and its dialog. The paper, border, conversion and per-page controls are read
 * by layout(), which checks them and returns a PageLayout. Preview (Button4Click) counts the pages
 * of the marked photos, composes the current page into page_, scales it into preview_ and lists
 * each slot's resolution. Print sets up the printer, asks the platform printer dialog, then calls
 * Button4Click for each page in turn and adds the resulting page_ to a single PrintRun. Printing
 * therefore relies on Button4Click leaving page_ composed for currentPage_.
 */
#include "print/formprint.h"

#include "platform/ui.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace mv {

namespace {

// The preview label's fixed height and its widest size; the width it actually gets comes from the
// paper's proportion in Button4Click.
constexpr int kPreviewHeight = 361;
constexpr int kPreviewMaxWidth = 311;

// The small green arrows of the paging buttons.
QIcon greenArrow(bool left)
{
    // A 16 x 16 transparent icon with a filled arrow, its tip at x 2 for the left arrow and at x
    // 14 for the right one.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(0, 160, 0));
    const QPolygon arrow = left ? QPolygon({QPoint(2, 8), QPoint(9, 2), QPoint(9, 5), QPoint(14, 5), QPoint(14, 11),
                                            QPoint(9, 11), QPoint(9, 14)})
                                : QPolygon({QPoint(14, 8), QPoint(7, 2), QPoint(7, 5), QPoint(2, 5), QPoint(2, 11),
                                            QPoint(7, 11), QPoint(7, 14)});
    p.drawPolygon(arrow);
    return QIcon(pixmap);
}

// Whole millimetres, as typed; anything else stops the command with the
// conversion's own message.
int wholeNumber(const QLineEdit *edit)
{
    bool ok = false;
    // Surrounding spaces are allowed. Empty text, a fraction or a number past int range leaves ok
    // false, and the message then quotes the untrimmed text.
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()).toStdString());
    return value;
}

// The wait cursor for as long as composing or printing blocks the dialog.
struct BusyCursor {
    // The cursor is restored when the object leaves scope, including by an exception. Copying is
    // deleted because two copies would restore the cursor twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QLabel *label(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    return l;
}

} // namespace

void ActPrintExecute(Catalog &catalog, const PrintHooks &hooks, QWidget *parent)
{
    // A print with nothing marked would have no pages, so it is refused before any dialog exists.
    if (catalog.markedCount() == 0) {
        ui::information(QStringLiteral("The photos for a seal are not chosen!"));
        return;
    }
    // A new dialog for each command, so every run starts from FormCreate's defaults.
    TFormPrint dialog(catalog, hooks, parent);
    dialog.exec();
}

void SetUpPrinter(QPrinter &printer, print::Paper paper, int outer)
{
    printer.setPageLayout(print::PrintedPageLayout(paper, outer));
}

PrintRun::PrintRun(QPrinter &printer) : printer_(printer) {}

PrintRun::~PrintRun()
{
    // A run left by an error still closes its job: the pages sent stay printed.
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PrintRun::addPage(const Bitmap &page)
{
    // The first page opens the job; each later page asks the printer for a new sheet first.
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_))
            throw std::runtime_error("The printer could not start the print job.");
    } else if (!printer_.newPage()) {
        throw std::runtime_error("The printer could not start a new page.");
    }
    // PageTarget fits the page picture into the printer's device area, keeping its proportion and
    // centring it.
    painter_->drawImage(PageTarget(QSize(page.width(), page.height()), QSizeF(printer_.width(), printer_.height())), page.view());
    ++pages_;
}

void PrintRun::finish()
{
    if (!painter_)
        return;
    // The painter is dropped even when end fails, so a second finish returns quietly and the
    // destructor does not end the job again.
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended)
        throw std::runtime_error("The printer could not finish the print job.");
}

void PrintPagePicture(QPrinter &printer, const Bitmap &page)
{
    PrintRun run(printer);
    run.addPage(page);
    run.finish();
}

// The printer uses high resolution, so the printable area is measured in fine device pixels.
TFormPrint::TFormPrint(Catalog &catalog, PrintHooks hooks, QWidget *parent)
    : QDialog(parent), catalog_(catalog), hooks_(std::move(hooks)), printer_(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("Print Dialog"));
    setFixedSize(591, 498);

    GroupBox1 = new QGroupBox(QStringLiteral("Paper"), this);
    GroupBox1->setGeometry(8, 8, 124, 76);
    RbA4 = new QRadioButton(QStringLiteral("A4 (210 x 297)"), GroupBox1);
    RbA4->setGeometry(10, 22, 110, 22);
    RbA6 = new QRadioButton(QStringLiteral("100 x 150"), GroupBox1);
    RbA6->setGeometry(10, 46, 110, 22);

    GroupBox2 = new QGroupBox(QStringLiteral("Border"), this);
    GroupBox2->setGeometry(140, 8, 124, 76);
    label(QStringLiteral("Outer"), GroupBox2, 10, 25);
    Edit1 = new QLineEdit(GroupBox2);
    Edit1->setGeometry(56, 21, 36, 22);
    label(QStringLiteral("mm"), GroupBox2, 96, 25);
    label(QStringLiteral("Inner"), GroupBox2, 10, 50);
    Edit2 = new QLineEdit(GroupBox2);
    Edit2->setGeometry(56, 46, 36, 22);
    label(QStringLiteral("mm"), GroupBox2, 96, 50);

    RadioGroup1 = new QGroupBox(QStringLiteral("Convert to 3/2 prop"), this);
    RadioGroup1->setGeometry(8, 92, 124, 76);
    RBShrink = new QRadioButton(QStringLiteral("Shrink to Size"), RadioGroup1);
    RBShrink->setGeometry(10, 22, 110, 22);
    RBExpand = new QRadioButton(QStringLiteral("Expand to Size"), RadioGroup1);
    RBExpand->setGeometry(10, 46, 110, 22);

    GroupBox3 = new QGroupBox(QStringLiteral("Number Photos of Page"), this);
    GroupBox3->setGeometry(140, 92, 124, 100);
    RadioButton1 = new QRadioButton(QStringLiteral("1 "), GroupBox3);
    RadioButton1->setGeometry(10, 22, 100, 22);
    RadioButton2 = new QRadioButton(QStringLiteral("2 "), GroupBox3);
    RadioButton2->setGeometry(10, 46, 100, 22);
    RadioButton3 = new QRadioButton(QStringLiteral("4 "), GroupBox3);
    RadioButton3->setGeometry(10, 70, 100, 22);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Image1 = new QLabel(this);
    Image1->setGeometry(272, 12, kPreviewMaxWidth, kPreviewHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1->setGeometry(Image1->geometry().adjusted(-1, -1, 1, 1));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setIcon(greenArrow(true));
    SpeedButton1->setGeometry(272, 382, 26, 24);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setIcon(greenArrow(false));
    SpeedButton2->setGeometry(302, 382, 26, 24);
    Label5 = new QLabel(this);
    Label5->setGeometry(272, 410, 300, 18);
    Label6 = new QLabel(this);
    Label6->setGeometry(272, 430, 300, 18);

    Button4 = new QPushButton(QStringLiteral("Preview"), this);
    Button4->setGeometry(272, 462, 94, 28);
    Button2 = new QPushButton(QStringLiteral("Print"), this);
    Button2->setGeometry(380, 462, 94, 28);
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button3->setGeometry(488, 462, 94, 28);
    // None of the push buttons is an auto-default button, so Enter typed in a border field presses
    // no button.
    for (QPushButton *b : {Button4, Button2, Button3})
        b->setAutoDefault(false);
    Progress = new QLabel(this);
    Progress->setObjectName(QStringLiteral("printProgress"));
    Progress->setGeometry(8, 466, 256, 20);

    connect(Button4, &QPushButton::clicked, this, ui::guard([this] { Button4Click(); }));
    connect(Button2, &QPushButton::clicked, this, ui::guard([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, ui::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, ui::guard([this] { SpeedButton2Click(); }));
    // All three layout choices share one handler, which sends the preview back to page one.
    for (QRadioButton *b : {RadioButton1, RadioButton2, RadioButton3})
        connect(b, &QRadioButton::clicked, this, ui::guard([this] { RadioButton2Click(); }));
    // Only a real change of paper re-arranges the layout buttons: clicking
    // the paper that is already checked changes nothing.
    connect(RbA4, &QRadioButton::toggled, this, ui::guard([this](bool on) { if (on) RbA4Click(); }));
    connect(RbA6, &QRadioButton::toggled, this, ui::guard([this](bool on) { if (on) RbA6Click(); }));

    FormCreate();
}

TFormPrint::~TFormPrint() = default;

void TFormPrint::FormCreate()
{
    {
        // The default paper comes with its default layout ("1 "), not with
        // the one a change to A4 chooses.
        const QSignalBlocker block(RbA4);
        RbA4->setChecked(true);
    }
    RBShrink->setChecked(true);
    RadioButton1->setChecked(true);
    Edit1->setText(QStringLiteral("5"));
    Edit2->setText(QStringLiteral("5"));
    // A new dialog has counted no pages and composed nothing; the preview starts white at its
    // widest size.
    currentPage_ = 0;
    pageCount_ = 0;
    page_ = Bitmap();
    preview_ = Bitmap(kPreviewMaxWidth, kPreviewHeight);
    preview_.fill(255, 255, 255);
}

void TFormPrint::FormClose()
{
    // Releases both pictures; done calls this on accept and on reject.
    page_ = Bitmap();
    preview_ = Bitmap();
}

void TFormPrint::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormPrint::status(const QString &text)
{
    Progress->setText(text);
    // repaint rather than update: composing and printing block the event loop, so a queued update
    // would show only after the work is done.
    Progress->repaint();
    if (hooks_.status)
        hooks_.status(text);
}

print::PageLayout TFormPrint::layout() const
{
    print::PageLayout l;
    // Any choice other than A4 means the 100 x 150 paper.
    l.paper = RbA4->isChecked() ? print::Paper::A4 : print::Paper::Photo100x150;
    l.outer = wholeNumber(Edit1);
    l.inner = wholeNumber(Edit2);
    // The first checked button wins: 4, then 2, otherwise 1.
    l.perPage = RadioButton3->isChecked() ? 4 : RadioButton2->isChecked() ? 2 : 1;
    l.conversion = RBExpand->isChecked() ? print::Conversion::Expand : print::Conversion::Shrink;
    // Borders that leave no room throw LayoutError here, before anything is composed or printed.
    print::CheckLayout(l);
    return l;
}

void TFormPrint::ComposePage(int page)
{
    const BusyCursor busy;
    status(QStringLiteral("Proceccing page ") + QString::number(page + 1) + QStringLiteral(". Please wait..."));
    try {
        const print::PageLayout l = layout();
        // resolutions_ receives the dpi of each slot. Each photo is read by its id through the
        // catalogue's connection, with the camera orientation setting applied.
        resolutions_ = print::ComposePage(page_, l, catalog_.thumbs(), page, [this](qint32 id) {
            return print::ReadPhoto(catalog_.ADOConnection1, id, catalog_.cameraOrientation());
        });
    } catch (...) {
        // The error box tells what went wrong; the progress text must not
        // claim the work goes on.
        status(QString());
        throw;
    }
    status(QStringLiteral("Ready"));
}

void TFormPrint::Button4Click()
{
    // The photos per page are read straight from the buttons. For example, 5 marked at 2 a page
    // gives 3 pages, and a currentPage_ of 4 left over is clamped to 2. With no pages the upper
    // bound is 0, which keeps the clamp's range valid.
    const int perPage = RadioButton3->isChecked() ? 4 : RadioButton2->isChecked() ? 2 : 1;
    markedCount_ = catalog_.markedCount();
    pageCount_ = print::PageCount(markedCount_, perPage);
    // The paging buttons keep the page within the pages; a page left over
    // from other settings is brought back to the last one.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, pageCount_ - 1));
    SpeedButton1->setEnabled(currentPage_ != 0);
    SpeedButton2->setEnabled(currentPage_ < pageCount_ - 1);

    // The old page is blanked and shown before the slow compose, so it does not linger during the
    // work.
    preview_.fill(255, 255, 255);
    showPreview();

    const print::PageLayout l = layout();
    // Width over height of the paper: 210/297 is about 0.7070707 and 100/150 is about 0.6666667.
    // For A4 the label becomes int(361 x 0.7070707) = 255 wide.
    const float ratio = l.paper == print::Paper::A4 ? 0.7070707f : 0.6666667f;
    const int previewWidth = int(float(kPreviewHeight) * ratio);
    Image1->resize(previewWidth, kPreviewHeight);
    Bevel1->setGeometry(Image1->geometry().adjusted(-1, -1, 1, 1));
    // Page-picture pixels per preview pixel. For A4 this is 297 mm x 400 / 25.4 = 4677.17 pixels
    // over 361, about 12.956.
    previewScale_ = float(print::PaperHeightPixels(l.paper) / kPreviewHeight);

    print::PreparePage(page_, l);
    Label6->clear();
    ComposePage(currentPage_);
    Label5->setText(QStringLiteral("%1 of %2").arg(currentPage_ + 1).arg(pageCount_));

    const double scale = previewScale_;
    // The outer border in preview pixels, so the page sits where the printer's margin puts it. At
    // 5 mm: 78.74 / 12.956 gives 6.
    const int h = int(double(l.outer) * print::kPixelsPerInch / 25.4 / scale);
    preview_.resize(previewWidth, kPreviewHeight);
    preview_.fill(255, 255, 255);
    // The page picture is shrunk by the same scale. For A4 with a 5 mm border, 3149 x 4519 pixels
    // become 243 x 348 at offset 6, which fits within 255 x 361.
    const QRect target(h, h, int(page_.width() / scale), int(page_.height() / scale));
    // A framing the size of the page with no offset: the whole page is stretched and nothing is
    // cut.
    print::StretchFramed(preview_, page_, print::Framing{page_.width(), page_.height(), 0, 0}, target);

    QStringList texts;
    // One entry per slot of the layout; a slot that ComposePage reported with no resolution shows
    // "-".
    for (int slot = 0; slot < l.perPage; ++slot) {
        const int dpi = resolutions_[std::size_t(slot)];
        texts << (dpi == print::kNoResolution ? QStringLiteral("-") : QString::number(dpi) + QStringLiteral("dpi"));
    }
    Label6->setText(texts.join(QStringLiteral("  ")));
    showPreview();
}

void TFormPrint::showPreview()
{
    // Only the part of preview_ that the label's current size covers is shown; preview_ can be
    // wider than the label, as it is right after FormCreate.
    Image1->setPixmap(QPixmap::fromImage(preview_.view().copy(0, 0, Image1->width(), Image1->height())));
    Image1->repaint();
}

void TFormPrint::Button2Click()
{
    const print::PageLayout l = layout();
    // The printer is set up before the platform dialog, so that dialog opens with the chosen paper
    // and margins.
    SetUpPrinter(printer_, l.paper, l.outer);
    // Cancelling prints nothing and says so: the dialog ends as cancelled.
    if (!ui::delegate().choosePrinter(printer_)) {
        reject();
        return;
    }
    // Redraws the area the printer dialog covered before the loop blocks the event loop.
    repaint();
    const BusyCursor busy;
    markedCount_ = catalog_.markedCount();
    // The count uses the same perPage that layout() read, starting from the first page.
    pageCount_ = print::PageCount(markedCount_, l.perPage);
    currentPage_ = 0;
    PrintRun run(printer_);
    // Each pass recomposes page_ for currentPage_ and updates the preview. An error from composing
    // or printing leaves this handler, and the run's destructor ends the job.
    while (currentPage_ < pageCount_) {
        Button4Click();
        run.addPage(page_);
        ++currentPage_;
    }
    run.finish();
    // The dialog is accepted only after the job has ended without error.
    accept();
}

void TFormPrint::SpeedButton2Click()
{
    // Past the last page the counter steps back and nothing is recomposed. For example, with 3
    // pages, page index 2 becomes 3 and is set back to 2.
    ++currentPage_;
    if (currentPage_ < pageCount_)
        Button4Click();
    else
        currentPage_ = std::max(0, pageCount_ - 1);
}

void TFormPrint::SpeedButton1Click()
{
    // Before the first page the counter stays at 0 and nothing is recomposed.
    --currentPage_;
    if (currentPage_ < 0)
        currentPage_ = 0;
    else
        Button4Click();
}

void TFormPrint::RadioButton2Click()
{
    // A new layout changes the page count, so the preview returns to page one. The "x of y" text
    // is cleared until the next preview.
    currentPage_ = 0;
    Label5->clear();
}

void TFormPrint::RbA4Click()
{
    // A4 offers every layout and switches to two photos a page.
    for (QRadioButton *b : {RadioButton1, RadioButton2, RadioButton3})
        b->setEnabled(true);
    RadioButton2->setChecked(true);
    RadioButton2Click();
}

void TFormPrint::RbA6Click()
{
    // The 100 x 150 paper holds only one photo, so the other two choices are disabled.
    RadioButton1->setEnabled(true);
    RadioButton1->setChecked(true);
    RadioButton2->setEnabled(false);
    RadioButton3->setEnabled(false);
    RadioButton2Click();
}

} // namespace mv
