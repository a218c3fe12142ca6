/*
 * Shows one catalogue photo in a frameless, application-modal window, lets the user step through
 * the grid's photos, apply correction dialogs and edit album, theme, rank and text, and saves
 * changes when leaving a photo. PictureSurface only forwards paint and mouse events to TFormImage.
 * showModal runs a local event loop. The first showEvent calls FormActivate, which reads the
 * record (LoadPhotoRecord), decodes and arranges the picture (finishLoad, ArrangePicture) and
 * schedules the neighbour prefetch. Edits go into the working bitmap, while committed holds the
 * last settled state; pendingCommitFlag marks a freshly loaded photo that committed has not yet
 * copied. Navigation and closeEvent call SaveIfChanged before leaving the photo.
 */
#include "viewer/formimage.h"

#include "imaging/dialog_style.h"

#include "imaging/orientation.h"
#include "imaging/primitives.h"
#include "imaging/redeye.h"
#include "import/thumbnail.h"
#include "platform/icons.h"
#include "platform/jpeg.h"
#include "platform/jpeg_bands.h"
#include "platform/jpeg_metadata.h"
#include "platform/pictures.h"
#include "platform/ui.h"
#include "viewer/formparam.h"
#include "viewer/stretch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

namespace mv {

namespace {

// Shown in status panel 0 and, while borderless, in the wait note as soon as FormActivate begins.
const QString kLoading = QStringLiteral("Loading picture. Please wait");

} // namespace

const QString TFormImage::kWait = QStringLiteral("Wait please");

// One shared set of correction dialog factories, built on the first call; launch reads its members
// and does nothing for an empty one.
CorrectionDialogs &correctionDialogs()
{
    static CorrectionDialogs dialogs;
    return dialogs;
}

void styleDialog(QDialog *dialog, bool viewerBorderless) { imaging::StyleCorrectionDialog(dialog, viewerBorderless); }

// ---------------------------------------------------------------------------

PictureSurface::PictureSurface(TFormImage &viewer, QWidget *parent) : QWidget(parent), viewer_(viewer)
{
    // Moves reach Image1MouseMove even with no button held.
    setMouseTracking(true);
    // Image1Paint covers every pixel of the area it is given, with picture or black, so Qt need
    // not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks on the picture leave the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void PictureSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    viewer_.Image1Paint(painter, event->rect());
}

void PictureSurface::mousePressEvent(QMouseEvent *event)
{
    ui::guarded([&] { viewer_.Image1MouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event)
{
    ui::guarded([&] { viewer_.Image1MouseMove(event->position().toPoint()); });
}

void PictureSurface::mouseReleaseEvent(QMouseEvent *event)
{
    ui::guarded([&] { viewer_.Image1MouseUp(event->button(), event->position().toPoint()); });
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only a left double click toggles the frame; with any other button the second click counts as
    // one more press.
    if (event->button() == Qt::LeftButton)
        ui::guarded([&] { viewer_.Image1DblClick(); });
    else
        mousePressEvent(event);
}

// ---------------------------------------------------------------------------

TFormImage::TFormImage(Catalog &catalog, GridNavigator &grid, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), catalog_(catalog), grid_(grid)
{
    setWindowTitle(QStringLiteral("Marvisto - Edit"));
    // ApplicationModal blocks the other windows; with WA_DeleteOnClose off, closing hides the
    // object instead of deleting it, and the owner keeps it.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    Timer1 = new QTimer(this);
    // Repeats every 2.5 s once ActSlideShowExecute starts it; each tick steps to the next photo,
    // and any key stops it in FormKeyDown.
    Timer1->setInterval(2500);
    // The neighbours are read once the shown photo has been painted and the
    // window had a moment for the user's next input.
    prefetchTimer_ = new QTimer(this);
    // finishLoad restarts it after every photo, so quick stepping keeps pushing the prefetch back
    // until the user pauses for 100 ms.
    prefetchTimer_->setSingleShot(true);
    prefetchTimer_->setInterval(100);
    connect(prefetchTimer_, &QTimer::timeout, this, [this] { prefetchNeighbours(); });
    connect(Timer1, &QTimer::timeout, this, ui::guard([this] { ActNextExecute(); }));

    buildActions();
    buildToolBars();

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(true);
    Image1 = new PictureSurface(*this, canvas);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size ArrangePicture gives it instead of following the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidget(canvas);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->horizontalScrollBar()->setSingleStep(24);
    ScrollBox1->verticalScrollBar()->setSingleStep(24);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    // Watched for its resizes: see eventFilter.
    ScrollBox1->installEventFilter(this);

    buildStatusBar();

    // A child of the scroll area, so it floats over the picture; showWaitNote places it.
    waitNote_ = new QLabel(ScrollBox1);
    waitNote_->setObjectName(QStringLiteral("waitNote"));
    waitNote_->setAutoFillBackground(true);
    waitNote_->setMargin(6);
    {
        QPalette note = waitNote_->palette();
        note.setColor(QPalette::Window, QColor(kBackground));
        note.setColor(QPalette::WindowText, Qt::black);
        waitNote_->setPalette(note);
    }
    waitNote_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ToolBar2);
    // Stretch 1 gives the scroll area all the height the bars leave.
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(StatusBar1);

    fillAttributePanel();

    // FormCreate.
    imageModifiedFlag = attributesModified = false;
    ToolBar1->setFixedHeight(36);
    ToolBar2->setFixedHeight(36);
    mouseState = PointerState::Idle;
    zoomLevel = 0;
    borderless_ = true;
    ToolBar1->hide();
    ToolBar2->hide();
    StatusBar1->hide();

    // The window sees every key before its controls.
    qApp->installEventFilter(this);
}

TFormImage::~TFormImage()
{
    qApp->removeEventFilter(this);
}

void TFormImage::buildActions()
{
    using icons::Command;
    // Each action is added to the window itself, so its shortcut works even when no button shows
    // it.
    auto make = [this](const QString &hint, Command picture, bool checkable = false) {
        auto *a = new QAction(icons::command(picture), hint, this);
        a->setToolTip(hint);
        a->setCheckable(checkable);
        addAction(a);
        return a;
    };
    ActSlideShow = make(QStringLiteral("Slide Show"), Command::SlideShow);
    ActShowPar = make(QStringLiteral("Show Parameter (P)"), Command::ShowParameter);
    // The checkable actions act as modes; for example Escape and Delete in FormKeyDown ask whether
    // ActNoRedEyes is checked.
    ActRotAngle = make(QStringLiteral("Rotation on two points"), Command::RotateTwoPoints, true);
    ActPrev = make(QStringLiteral("Prev Photo "), Command::Previous);
    ActPrev->setShortcut(Qt::Key_F5);
    ActNext = make(QStringLiteral("Next Photo "), Command::Next);
    ActNext->setShortcut(Qt::Key_F6);
    ActLevels = make(QStringLiteral("Levels (L)"), Command::Levels);
    ActBrigthness = make(QStringLiteral("Brightness, Conrast (B)"), Command::Brightness);
    // Ctrl+B goes to brightness through the shortcut; eventFilter keeps the text field from
    // claiming it, and a plain B is handled in FormKeyDown.
    ActBrigthness->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActSharpen = make(QStringLiteral("Sharpen (S)"), Command::Sharpen);
    ActColors = make(QStringLiteral("Cvetovy tone"), Command::Colours);
    ActKadr = make(QStringLiteral("Size Photo"), Command::Crop, true);
    ActNoRedEyes = make(QStringLiteral("Reduction of the effect red eye"), Command::RedEye, true);
    ActRect = make(QStringLiteral("Borders for testing parameter reduction of the noise"), Command::TestRectangle, true);
    ActNoNoise = make(QStringLiteral("Reduction level noise"), Command::Noise);
    // Shortcuts fire only while this window is active, which is why several steps call
    // activateWindow.
    for (QAction *a : actions())
        a->setShortcutContext(Qt::WindowShortcut);

    connect(ActSlideShow, &QAction::triggered, this, ui::guard([this] { ActSlideShowExecute(); }));
    connect(ActShowPar, &QAction::triggered, this, ui::guard([this] { ActShowParExecute(); }));
    connect(ActRotAngle, &QAction::triggered, this, ui::guard([this] { ActRotAngleExecute(); }));
    connect(ActPrev, &QAction::triggered, this, ui::guard([this] { ActPrevExecute(); }));
    connect(ActNext, &QAction::triggered, this, ui::guard([this] { ActNextExecute(); }));
    connect(ActLevels, &QAction::triggered, this, ui::guard([this] { ActLevelsExecute(); }));
    connect(ActBrigthness, &QAction::triggered, this, ui::guard([this] { ActBrigthnessExecute(); }));
    connect(ActSharpen, &QAction::triggered, this, ui::guard([this] { ActSharpenExecute(); }));
    connect(ActColors, &QAction::triggered, this, ui::guard([this] { ActColorsExecute(); }));
    connect(ActKadr, &QAction::triggered, this, ui::guard([this] { ActKadrExecute(); }));
    connect(ActNoRedEyes, &QAction::triggered, this, ui::guard([this] { ActNoRedEyesExecute(); }));
    connect(ActRect, &QAction::triggered, this, ui::guard([this] { ActRectExecute(); }));
    connect(ActNoNoise, &QAction::triggered, this, ui::guard([this] { ActNoNoiseExecute(); }));
}

void TFormImage::buildToolBars()
{
    using icons::Command;
    ToolBar1 = new QToolBar;
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setIconSize(QSize(24, 24));
    // Every button is a fixed 31 x 30 with a 24 px icon and goes into ToolBar1 in the order of the
    // calls below.
    auto place = [this](QToolButton *b) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(31, 30);
        ToolBar1->addWidget(b);
        return b;
    };
    // A button bound with setDefaultAction follows its action's enabled and checked state, so
    // disabling ActKadr at zoom 1 also greys its button.
    auto button = [&place](QAction *a) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        return place(b);
    };
    // Buttons with no action, connected through clicked below; tbPanel2 is checkable, and
    // tbPanel2Click and Image1DblClick read its state.
    auto plain = [&place](const QString &hint, Command picture, bool checkable) {
        auto *b = new QToolButton;
        b->setIcon(icons::command(picture));
        b->setText(hint);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        return place(b);
    };
    button(ActSlideShow);
    ToolButton1 = plain(QStringLiteral("Zoom (Enter)"), Command::Zoom, false);
    tbPanel2 = plain(QStringLiteral("Panel Attribute"), Command::AttributePanel, true);
    button(ActShowPar);
    ToolBar1->addSeparator();
    ToolButton2 = plain(QStringLiteral("Rotate 90"), Command::Rotate90, false);
    ToolButton4 = plain(QStringLiteral("Rotate -90"), Command::RotateMinus90, false);
    ToolButton22 = button(ActRotAngle);
    ToolBar1->addSeparator();
    button(ActPrev);
    button(ActNext);
    ToolBar1->addSeparator();
    button(ActLevels);
    button(ActBrigthness);
    button(ActSharpen);
    button(ActColors);
    ToolButton13 = button(ActKadr);
    ToolButton14 = button(ActNoRedEyes);
    ToolButton21 = button(ActRect);
    button(ActNoNoise);
    ToolBar1->addSeparator();
    connect(ToolButton1, &QToolButton::clicked, this, ui::guard([this] { ToolButton1Click(); }));
    connect(ToolButton2, &QToolButton::clicked, this, ui::guard([this] { ToolButton2Click(); }));
    connect(ToolButton4, &QToolButton::clicked, this, ui::guard([this] { ToolButton4Click(); }));
    connect(tbPanel2, &QToolButton::clicked, this, ui::guard([this] { tbPanel2Click(); }));

    ToolBar2 = new QToolBar;
    ToolBar2->setAutoFillBackground(true);
    ToolBar2->addWidget(new QLabel(QStringLiteral("Album")));
    DBLookupComboBox1 = new QComboBox;
    DBLookupComboBox1->setFixedWidth(188);
    DBLookupComboBox1->setMaxVisibleItems(21);
    ToolBar2->addWidget(DBLookupComboBox1);
    ToolBar2->addWidget(new QLabel(QStringLiteral("Theme")));
    DBLookupComboBox2 = new QComboBox;
    DBLookupComboBox2->setFixedWidth(167);
    DBLookupComboBox2->setMaxVisibleItems(21);
    ToolBar2->addWidget(DBLookupComboBox2);
    ToolBar2->addWidget(new QLabel(QStringLiteral("Rank")));
    ComboBoxRank = new QComboBox;
    ComboBoxRank->setFixedWidth(86);
    // The index of a rank name is the stored Rank value: finishLoad selects by it and
    // SaveIfChanged writes it back.
    ComboBoxRank->addItems(sql::kRankNames);
    ToolBar2->addWidget(ComboBoxRank);
    ToolBar2->addWidget(new QLabel(QStringLiteral("Text")));
    DBEdit1 = new QLineEdit;
    DBEdit1->setFixedWidth(371);
    ToolBar2->addWidget(DBEdit1);

    // The user's choices only (loading a record sets the controls silently).
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int i) {
        // album_ and theme_ hold the list Id as item data, so a stored value with no matching item
        // is still written back unchanged on save.
        album_ = DBLookupComboBox1->itemData(i);
        attributesModified = true;
    });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this](int i) {
        theme_ = DBLookupComboBox2->itemData(i);
        attributesModified = true;
    });
    connect(ComboBoxRank, &QComboBox::activated, this, [this] { attributesModified = true; });
    connect(DBEdit1, &QLineEdit::textEdited, this, [this] { attributesModified = true; });
}

void TFormImage::buildStatusBar()
{
    StatusBar1 = new QWidget;
    StatusBar1->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(StatusBar1);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    // Panel 0 holds the wait text, 1 the zoom status from ArrangePicture, 2 the date and 3 the
    // EXIF text; only the last one stretches.
    const int widths[4] = {180, 100, 115, 200};
    for (int i = 0; i < 4; ++i) {
        panels[i] = new QLabel;
        panels[i]->setFrameShape(QFrame::Panel);
        panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3)
            panels[i]->setFixedWidth(widths[i]);
        else
            panels[i]->setMinimumWidth(widths[i]);
        row->addWidget(panels[i], i == 3 ? 1 : 0);
    }
}

void TFormImage::fillAttributePanel()
{
    auto fill = [](QComboBox *box, db::Query &list) {
        // A list that is closed or lacks an Id or Name column leaves its combo box empty;
        // otherwise items follow the list's record order.
        if (!list.isOpen())
            return;
        const int id = list.fieldIndex(QStringLiteral("Id"));
        const int name = list.fieldIndex(QStringLiteral("Name"));
        if (id < 0 || name < 0)
            return;
        for (int r = 0; r < list.recordCount(); ++r)
            box->addItem(list.valueAt(r, name).toString(), list.valueAt(r, id));
    };
    fill(DBLookupComboBox1, catalog_.QVListA);
    fill(DBLookupComboBox2, catalog_.QVListT);
}

void TFormImage::setStatus(int panel, const QString &text)
{
    panels[panel]->setText(text);
    // Painted at once, because the work that follows does not return to the event loop first.
    panels[panel]->repaint();
    // Panel 0 is mirrored in the wait note; "Ready" and empty text hide it.
    if (panel == 0)
        showWaitNote(text == QLatin1String("Ready") ? QString() : text);
}

void TFormImage::showWaitNote(const QString &text)
{
    // The note only stands in for the status bar, so it shows while borderless, when that bar is
    // hidden.
    if (text.isEmpty() || !borderless_) {
        waitNote_->hide();
        return;
    }
    waitNote_->setText(text);
    waitNote_->adjustSize();
    // Centred across the scroll area and 8 px above its bottom; for example, with an area of 1000
    // x 700 and a note of 200 x 30 it goes to (400, 662).
    waitNote_->move((ScrollBox1->width() - waitNote_->width()) / 2,
                    ScrollBox1->height() - waitNote_->height() - 8);
    waitNote_->raise();
    waitNote_->show();
    // The work that follows processes no paint events.
    waitNote_->repaint();
}

void TFormImage::showModal()
{
    QEventLoop loop;
    // closeEvent finds the loop through loop_ and exits it, which returns control to the caller.
    loop_ = &loop;
    // Where no window manager maximises windows, the viewer still fills the screen.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    // Without this check a window that never showed would block in a loop that nothing exits.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
}

void TFormImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // setBorderless shows the window again and that calls showEvent again, so without this flag
    // every frame change would reload the photo.
    if (!activated_) {
        activated_ = true;
        ui::guarded([this] { FormActivate(); });
    }
}

void TFormImage::closeEvent(QCloseEvent *event)
{
    // closeEvent can arrive more than once, for example from requestClose and from Escape, but the
    // teardown runs only once; the event is always accepted, so a failed save never keeps the
    // viewer open.
    if (!closing_) {
        closing_ = true;
        Timer1->stop();
        // Stopped before saving, so no slide-show step or prefetch starts once closing has begun;
        // prefetchNeighbours also checks closing_.
        prefetchTimer_->stop();
        prefetch_.clear();
        // A failing save is reported; the viewer still closes.
        ui::guarded([this] { SaveIfChanged(); });
        // The bitmaps and both photo connections are released while the object itself lives on.
        working = Bitmap();
        committed = Bitmap();
        QEPhoto.close();
        photoBase_.close();
    }
    event->accept();
    // loop_ is null when the window was shown other than through showModal.
    if (loop_)
        loop_->exit();
}

void TFormImage::requestClose()
{
    closeRequested_ = true;
    // Queued because this runs inside FormActivate, which still calls finishLoad; the window
    // closes only after that returns to the event loop.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Loading

void TFormImage::FormActivate()
{
    // Paint shows the working bitmap with its overlay from now on.
    showWorkingFlag = true;
    setStatus(0, kLoading);
    testRectDrawn_ = false;
    exifText.clear();
    // Fails for a missing record, a video, or no row in the PhotoBase file; loading still finishes
    // before the queued close.
    if (!LoadPhotoRecord(photoId))
        requestClose();
    finishLoad();
}

bool TFormImage::LoadPhotoRecord(qint64 id)
{
    // QEListF is reopened with the join that includes the file; finishLoad reads Rank from it, and
    // SaveIfChanged later reopens it on the plain record.
    db::Query &q = catalog_.QEListF;
    q.setSql(sql::recordWithFile(id));
    q.open();
    // eof is tested first, so Video is never read from an empty result.
    if (q.eof() || q.boolValue(QStringLiteral("Video")))
        return false;
    exifText = q.text(QStringLiteral("Exif"));
    dateText = q.text(QStringLiteral("Date"));

    // The attribute panel shows the record (its pending values start as stored).
    album_ = q.value(QStringLiteral("Albums"));
    theme_ = q.value(QStringLiteral("Themes"));
    // findData gives -1 for an id missing from the list, which leaves the combo box blank.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(album_));
    DBLookupComboBox2->setCurrentIndex(DBLookupComboBox2->findData(theme_));
    DBEdit1->setText(q.text(QStringLiteral("Text")));

    // Both are closed first, so the previous photo's PhotoBase file is let go before the one named
    // by File is opened.
    QEPhoto.close();
    photoBase_.close();
    photoBase_.setConnectionText(db::connectionText(q.text(QStringLiteral("File"))));
    photoBase_.open();
    QEPhoto.setSql(sql::photo(id));
    QEPhoto.open();
    // Reset after filling the controls in code, so only the user's edits count.
    attributesModified = false;
    return !QEPhoto.eof();
}

void TFormImage::finishLoad()
{
    try {
        const QByteArray bytes = QEPhoto.longBytes(QStringLiteral("Photo"));
        // A bitmap the prefetch decoded ahead is used when take hands one back; otherwise the
        // bytes are decoded here.
        std::optional<Bitmap> ready = prefetch_.take(bytes);
        Bitmap decoded = ready ? std::move(*ready) : jpeg::decodeInBands(bytes);
        // Orientation is applied on both paths, so a prefetched bitmap comes out the same as one
        // decoded here.
        imaging::OrientDecoded(decoded, bytes, catalog_.cameraOrientation());
        if (decoded.isEmpty())
            throw jpeg::Error("empty picture");
        working = std::move(decoded);
        // committed still holds the previous photo; settlePendingCommit copies this one into it
        // before the first dialog.
        pendingCommitFlag = true;
    } catch (const std::exception &) {
        committed = pictures::noImage();
        working = committed;
    }
    // A closed or finished query, or a stored rank outside 0..2 (say 5), leaves the rank box
    // blank.
    const int rank = int(catalog_.QEListF.isOpen() && !catalog_.QEListF.eof()
                             ? catalog_.QEListF.intValue(QStringLiteral("Rank"))
                             : -1);
    ComboBoxRank->setCurrentIndex(rank >= 0 && rank <= 2 ? rank : -1);
    setStatus(2, dateText);
    setStatus(3, exifText);
    pictureW = working.width();
    pictureH = working.height();
    // Cropping is offered at every zoom except 1.
    ActKadr->setEnabled(zoomLevel != 1);
    ArrangePicture();
    feedback_ = Feedback::None;
    setStatus(0, QString());
    StatusBar1->repaint();
    repaint();
    prefetchTimer_->start();
}

void TFormImage::prefetchNeighbours()
{
    if (closing_ || !isVisible())
        return;
    // Linear index of the selected cell; with 4 columns, row 2, column 1 gives 9, so photos 10 and
    // then 8 are kept, each only if it is within the record count.
    const int k = grid_.selectedRow() * grid_.columnCount() + grid_.selectedColumn();
    std::vector<qint64> ids;
    for (int i : {k + 1, k - 1})
        if (i >= 0 && i < grid_.recordCount())
            ids.push_back(grid_.idAt(i));
    try {
        prefetch_.keep(ids);
    } catch (const std::exception &) {
        // Only a head start: stepping there reads and reports as it always did.
    }
}

void TFormImage::ArrangePicture()
{
    // Applies the layout first, so the viewport size read below already reflects bars that were
    // just shown or hidden.
    layout()->activate();
    const int VW = ScrollBox1->width(), VH = ScrollBox1->height();
    // Recorded so that eventFilter re-arranges only when the viewport changed size afterwards.
    arrangedFor_ = QSize(VW, VH);
    // sel.x1 and sel.y1 serve as the zoom anchor that FormMouseWheel sets.
    const viewer::Arrangement a = viewer::arrange(zoomLevel, pictureW, pictureH, VW, VH, sel.x1, sel.y1);
    // Reset before the canvas changes size; at zoom above 0 they are set again once the new range
    // exists.
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);

    QWidget *canvas = ScrollBox1->widget();
    QPalette pal = canvas->palette();
    // Black behind the fitted picture; the palette's highlighted-text colour at zoom levels 1 to
    // 3.
    pal.setColor(QPalette::Window, zoomLevel == 0 ? QColor(Qt::black)
                                                  : QApplication::palette().color(QPalette::HighlightedText));
    canvas->setPalette(pal);
    // Around a canvas smaller than the viewport the viewport itself shows.
    ScrollBox1->viewport()->setPalette(pal);

    Image1->resize(a.width, a.height);
    // paintRect is the whole surface in its own coordinates; Image1Paint clips to it.
    paintRect = QRect(0, 0, a.width, a.height);
    if (zoomLevel == 0) {
        // The canvas fills the viewport, so nothing scrolls and the surface sits centred.
        canvas->resize(VW, VH);
        Image1->move(a.left, a.top);
    } else {
        canvas->resize(a.width, a.height);
        Image1->move(0, 0);
        ScrollBox1->horizontalScrollBar()->setValue(a.scrollX);
        ScrollBox1->verticalScrollBar()->setValue(a.scrollY);
    }
    panels[1]->setText(a.status);
    StatusBar1->repaint();
}

// ---------------------------------------------------------------------------
// Save decision

void TFormImage::SaveIfChanged()
{
    // The flags are cleared before asking, so answering No discards the changes and they are not
    // asked about again.
    if (!imageModifiedFlag && !attributesModified)
        return;
    const bool image = imageModifiedFlag, attributes = attributesModified;
    imageModifiedFlag = attributesModified = false;
    if (!ui::confirm(QStringLiteral("Save photo?")))
        return;
    setStatus(0, kWait);
    db::Query &q = catalog_.QEListF;
    // The join the record was read through cannot be written; the record is
    // re-read on its own table, then given the panel's values.
    q.setSql(sql::record(photoId));
    q.open();
    auto attributesInto = [&] {
        // A blank rank box leaves the stored rank untouched.
        if (ComboBoxRank->currentIndex() >= 0)
            q.setValue(QStringLiteral("Rank"), ComboBoxRank->currentIndex());
        q.setValue(QStringLiteral("Albums"), album_);
        q.setValue(QStringLiteral("Themes"), theme_);
        q.setValue(QStringLiteral("Text"), DBEdit1->text());
    };
    if (image) {
        // The camera's EXIF, XMP and colour profile survive the re-encoding;
        // the pixels were loaded upright when the setting is on (it cannot
        // change while the viewer is open).
        jpeg::CarryOptions carry;
        carry.pixelsUpright = catalog_.cameraOrientation();
        // The old stored bytes are read before setValue replaces them, so their metadata can be
        // carried onto the new encoding at quality 90.
        const QByteArray bytes = jpeg::carryMetadata(jpeg::encode(working, 90), QEPhoto.longBytes(QStringLiteral("Photo")), carry);
        QEPhoto.edit();
        QEPhoto.setValue(QStringLiteral("Photo"), bytes);
        QEPhoto.post();
        // The thumbnail is rebuilt from the working bitmap only when the image changed.
        const QByteArray thumb = MakeThumbnail(working);
        q.edit();
        q.setValue(QStringLiteral("SmallPhoto"), thumb);
        attributesInto();
        q.post();
    } else {
        q.edit();
        attributesInto();
        q.post();
    }
    // The grid is re-run only for attribute changes; an image-only save does not call it.
    if (attributes)
        grid_.runGo();
}

// ---------------------------------------------------------------------------
// Zoom, frame, navigation

void TFormImage::ToolButton1Click()
{
    // From 1 it goes back to fit; from 0, 2 or 3 it goes to 1.
    if (zoomLevel == 1) {
        zoomLevel = 0;
        ActKadr->setEnabled(true);
    } else {
        zoomLevel = 1;
        ActKadr->setEnabled(false);
    }
    ArrangePicture();
}

void TFormImage::zoomIn()
{
    // Zoom levels run from 0 to 3; steps past either end do nothing.
    if (zoomLevel < 3) {
        ++zoomLevel;
        ArrangePicture();
    }
}

void TFormImage::zoomOut()
{
    if (zoomLevel > 0) {
        --zoomLevel;
        ArrangePicture();
    }
}

void TFormImage::setBorderless(bool on)
{
    borderless_ = on;
    // setWindowFlags hides a visible widget, so visibility, maximised state and geometry are
    // captured first and restored after.
    const bool visible = isVisible();
    const bool maximised = isMaximized();
    const QRect geometry = this->geometry();
    setWindowFlags(on ? (Qt::Window | Qt::FramelessWindowHint)
                      : (Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                         | Qt::WindowCloseButtonHint));
    if (visible) {
        if (maximised) {
            showMaximized();
        } else {
            setGeometry(geometry);
            show();
        }
        // The new native window must take the keyboard again (the action
        // shortcuts work in the active window only).
        activateWindow();
    }
}

void TFormImage::Image1DblClick()
{
    // The first click of the pair armed the pan, and the frame change
    // re-creates the native window, so the release that would end it never
    // arrives: the double click leaves the pointer idle.
    if (mouseState == PointerState::Panning) {
        mouseState = PointerState::Idle;
        Image1->unsetCursor();
    }
    if (borderless_) {
        setBorderless(false);
        // 36 px high on windows at least 1024 wide, 60 px on narrower ones.
        ToolBar1->setFixedHeight(width() >= 1024 ? 36 : 60);
        ToolBar1->show();
        StatusBar1->show();
        // The attribute bar comes back only if its button is checked.
        ToolBar2->setVisible(tbPanel2->isChecked());
    } else {
        setBorderless(true);
        ToolBar1->hide();
        ToolBar2->hide();
        StatusBar1->hide();
    }
    ArrangePicture();
}

void TFormImage::tbPanel2Click()
{
    ToolBar2->setVisible(tbPanel2->isChecked());
    ArrangePicture();
}

void TFormImage::ActPrevExecute()
{
    // Any change is saved or discarded before stepping, even when no step follows.
    SaveIfChanged();
    int c = grid_.selectedColumn() - 1, r = grid_.selectedRow();
    const int cols = grid_.columnCount();
    // Wraps to the last column of the previous row; at row 0, column 0 nothing happens. With 4
    // columns, (0, 2) becomes (3, 1), index 7.
    if (c < 0) {
        r -= 1;
        if (r < 0)
            return;
        c = cols - 1;
    }
    grid_.selectCell(c, r);
    const int index = r * cols + c;
    if (index < grid_.recordCount()) {
        photoId = grid_.idAt(index);
        FormActivate(); // which paints the window, the picture with it
    }
}

void TFormImage::ActNextExecute()
{
    SaveIfChanged();
    int c = grid_.selectedColumn() + 1, r = grid_.selectedRow();
    const int cols = grid_.columnCount();
    // Wraps to column 0 of the next row and stops after the last row.
    if (c >= cols) {
        r += 1;
        if (r >= grid_.rowCount())
            return;
        c = 0;
    }
    const int index = r * cols + c;
    // Checked before selecting, so the selection never lands on an empty cell; with 4 columns and
    // 10 records, stepping from (1, 2), index 9, to (2, 2), index 10, is refused.
    if (index >= grid_.recordCount())
        return;
    grid_.selectCell(c, r);
    photoId = grid_.idAt(index);
    FormActivate(); // which paints the window, the picture with it
}

void TFormImage::ActSlideShowExecute()
{
    // A slide show always runs borderless.
    if (!borderless_)
        Image1DblClick();
    Timer1->start();
}

// ---------------------------------------------------------------------------
// Keys and wheel

bool TFormImage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1 && event->type() == QEvent::Resize) {
        // The window reached its final size after the picture was arranged.
        if (activated_ && ScrollBox1->size() != arrangedFor_)
            QMetaObject::invokeMethod(this, [this] { if (ScrollBox1->size() != arrangedFor_) ArrangePicture(); },
                                      Qt::QueuedConnection);
        return false;
    }
    // Only keys, wheel turns and shortcut overrides are handled; every other event passes on.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // isAncestorOf stays within one window, so the correction dialogs' own keys pass untouched.
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The text field claims Ctrl+B for its own cursor keys on some
        // platforms; the brightness command takes it first.
        auto *k = static_cast<QKeyEvent *>(event);
        if (QKeySequence(k->keyCombination()) == ActBrigthness->shortcut()) {
            // An ignored ShortcutOverride lets the shortcut fire, and returning true keeps the
            // text field from seeing the override.
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        // Turning towards the user (dy below 0) steps forward; the wheel event is consumed even
        // when dy is 0, so the scroll area never scrolls on its own.
        if (dy != 0)
            ui::guarded([&] { FormMouseWheel(dy < 0, e->globalPosition().toPoint(), e->modifiers(), e->buttons()); });
        e->accept();
        return true;
    }
    // A key travels from the focused control up to the window; it is handled
    // once, at its first receiver, and then goes on to the control.
    QWidget *first = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    // Lets the same key pass through each ancestor up the chain without being handled again.
    if (w != first)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    int key = k->key();
    if (k->modifiers() & Qt::KeypadModifier) {
        // Keypad plus and minus get codes of their own, so FormKeyDown zooms only for them and the
        // main keyboard's + and - do nothing.
        if (key == Qt::Key_Plus)
            key = Qt::Key_Plus | 0x10000000;
        else if (key == Qt::Key_Minus)
            key = Qt::Key_Minus | 0x10000000;
    }
    ui::guarded([&] { FormKeyDown(key, k->modifiers()); });
    // False, so the control still receives the key, for example a letter typed into the Text
    // field.
    return false;
}

void TFormImage::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Any key stops a running slide show.
    Timer1->stop();
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // B, L, P and S act as commands only while the attribute bar is hidden and no Ctrl, Alt or
    // Meta is held, so typing in the Text field stays typing.
    const bool panelHidden = ToolBar2->isHidden();
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        ToolButton1Click();
        break;
    case Qt::Key_Escape:
        // In red-eye mode Escape undoes the uncommitted changes instead of closing.
        if (ActNoRedEyes->isChecked()) {
            RevertWorking();
            DrawRedEyeEllipse();
        } else {
            close();
        }
        break;
    case Qt::Key_PageUp:
        ActPrevExecute();
        break;
    case Qt::Key_PageDown:
        ActNextExecute();
        break;
    case Qt::Key_Left:
        // Arrow keys scroll by 24 px, the scroll bars' single step; left and up stop at 0 here,
        // and the scroll bar caps right and down at its maximum.
        h->setValue(std::max(0, h->value() - 24));
        break;
    case Qt::Key_Up:
        v->setValue(std::max(0, v->value() - 24));
        break;
    case Qt::Key_Right:
        h->setValue(h->value() + 24);
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + 24);
        break;
    case Qt::Key_Delete:
        if (ActNoRedEyes->isChecked()) {
            const QRect r = selectionInPicture();
            // Delete applies the reduction inside the selection, mapped into picture pixels.
            imaging::ReduceRedEye(working, committed, r.left(), r.top(), r.right(), r.bottom());
            DrawRedEyeEllipse();
        }
        break;
    case Qt::Key_B:
        if (panelHidden && plain)
            ActBrigthnessExecute();
        break;
    case Qt::Key_L:
        if (panelHidden && plain)
            ActLevelsExecute();
        break;
    case Qt::Key_P:
        if (panelHidden && plain)
            ActShowParExecute();
        break;
    case Qt::Key_S:
        if (panelHidden && plain)
            ActSharpenExecute();
        break;
    case Qt::Key_Plus | 0x10000000:
        zoomIn();
        break;
    case Qt::Key_Minus | 0x10000000:
        zoomOut();
        break;
    default:
        break;
    }
}

void TFormImage::FormMouseWheel(bool towardsUser, QPoint globalPos, Qt::KeyboardModifiers modifiers,
                                Qt::MouseButtons buttons)
{
    // With Shift or the middle button held the wheel zooms; otherwise it steps photos.
    if ((modifiers & Qt::ShiftModifier) || (buttons & Qt::MiddleButton)) {
        const bool change = towardsUser ? zoomLevel < 3 : zoomLevel > 0;
        if (!change)
            return;
        // The anchor is taken from the pointer as it comes with the event, in
        // screen coordinates.
        const float s = float(pictureW) / float(std::max(1, Image1->width()));
        testRectDrawn_ = false;
        sel.x1 = int(double(globalPos.x() + ScrollBox1->horizontalScrollBar()->value()) * s);
        sel.y1 = int(double(globalPos.y() + ScrollBox1->verticalScrollBar()->value()) * s);
        zoomLevel += towardsUser ? 1 : -1;
        ArrangePicture();
    } else if (towardsUser) {
        ActNextExecute();
    } else {
        ActPrevExecute();
    }
}

// ---------------------------------------------------------------------------
// Images

void TFormImage::settlePendingCommit()
{
    if (!pendingCommitFlag)
        return;
    // committed takes the working bitmap's size before its pixels are copied in.
    if (committed.width() != working.width() || committed.height() != working.height())
        committed.resize(working.width(), working.height());
    imaging::CopyPixels(committed, working);
    pendingCommitFlag = false;
}

void TFormImage::RevertWorking()
{
    // Discards uncommitted edits by copying committed back over working.
    imaging::CopyPixels(working, committed);
}

void TFormImage::RepaintPicture()
{
    feedback(Feedback::None);
}

void TFormImage::feedback(Feedback f)
{
    feedback_ = f;
    // repaint draws at once instead of waiting for the event loop.
    Image1->repaint();
}

int TFormImage::surfaceWidth() const { return Image1->width(); }
int TFormImage::surfaceHeight() const { return Image1->height(); }

float TFormImage::displayScale() const
{
    return viewer::displayScale(pictureW, pictureH, Image1->width(), Image1->height());
}

QRect TFormImage::selectionInPicture() const
{
    return viewer::pictureSelection(sel, displayScale(), pictureW, pictureH);
}

bool TFormImage::testRectActive() const { return ActRect->isChecked(); }

void TFormImage::Image1Paint(QPainter &painter, const QRect &area)
{
    // While a commit is pending the committed picture is the working one
    // (a photo just loaded); the committed bitmap still holds the last photo.
    const Bitmap &picture = showWorkingFlag || pendingCommitFlag ? working : committed;
    // The part of the invalid area that the picture covers; the rest gets only black.
    const QRect part = area & paintRect;
    const qreal dpr = painter.device()->devicePixelRatioF();
    // One surface reused across paints; stretch gets the full target size and the part, so only
    // the visible part is produced.
    static viewer::StretchSurface surface; // painting happens on the GUI thread only
    if (part.isEmpty() || picture.isEmpty()) {
        painter.fillRect(area, Qt::black);
    } else if (dpr == 1.0) {
        // The picture is opaque: black goes only around it, so the screen's
        // pixels are not written twice.
        const QImage stretched = surface.stretch(picture, paintRect.width(), paintRect.height(), part);
        const QRect drawn(part.topLeft(), stretched.size());
        for (const QRect &r : QRegion(area).subtracted(QRegion(drawn)))
            painter.fillRect(r, Qt::black);
        painter.drawImage(drawn.topLeft(), stretched);
    } else {
        // On a denser screen the picture is stretched to device pixels, so
        // that it is as sharp as the photo allows instead of enlarged after.
        painter.fillRect(area, Qt::black);
        // The part in device pixels, rounded outwards; at 1.5 a part spanning x 0..9 becomes
        // 0..14, since ceil(10 * 1.5) - 1 = 14.
        const QRect device(QPoint(qFloor(part.left() * dpr), qFloor(part.top() * dpr)),
                           QPoint(qCeil((part.right() + 1) * dpr) - 1, qCeil((part.bottom() + 1) * dpr) - 1));
        QImage img = surface.stretch(picture, qRound(paintRect.width() * dpr), qRound(paintRect.height() * dpr), device);
        img.setDevicePixelRatio(dpr);
        // The image carries the ratio, so drawing it at the logical position maps it back pixel
        // for pixel.
        painter.drawImage(QPointF(device.topLeft()) / dpr, img);
    }
    if (showWorkingFlag)
        drawOverlay(painter);

    painter.setBrush(Qt::NoBrush);
    const viewer::Rect4 &r = sel;
    switch (feedback_) {
    case Feedback::None:
        break;
    case Feedback::Crop: {
        painter.setPen(QPen(Qt::black, 1));
        // Rule-of-thirds guides: with y1 0 and y2 300 the lines fall at 100 and 200.
        const int h1 = r.y1 + (r.y2 - r.y1) / 3, h2 = r.y1 + 2 * (r.y2 - r.y1) / 3;
        const int v1 = r.x1 + (r.x2 - r.x1) / 3, v2 = r.x1 + 2 * (r.x2 - r.x1) / 3;
        painter.drawLine(r.x1, h1, r.x2, h1);
        painter.drawLine(r.x1, h2, r.x2, h2);
        painter.drawLine(v1, r.y1, v1, r.y2);
        painter.drawLine(v2, r.y1, v2, r.y2);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)).normalized());
        break;
    }
    case Feedback::TestRect:
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)).normalized());
        break;
    case Feedback::RedEye:
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.drawEllipse(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)).normalized());
        break;
    case Feedback::RotationLine:
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(r.x1, r.y1, r.x2, r.y2);
        break;
    }
}

std::vector<TFormImage::OverlayItem> TFormImage::overlayLayout(int *fontPixels) const
{
    std::vector<OverlayItem> items;
    const int SW = Image1->width(), SH = Image1->height();
    const int VW = std::max(1, ScrollBox1->width());
    // The base height is 30 on a landscape surface and 45 on a portrait one, scaled by surface
    // over viewport width; a 2000 px landscape surface in a 1000 px viewport gives 60 px.
    const double b = SW > SH ? 30 : 45;
    const int pixels = std::max(1, int(double(SW) / double(VW) * b));
    if (fontPixels)
        *fontPixels = pixels;
    // Bits 1 date, 2 text, 4 album, 8 theme and 16 EXIF choose the items; with no bit set nothing
    // is laid out.
    const quint8 flags = grid_.overlayFlags();
    if (!flags)
        return items;
    QFont f = font();
    f.setPixelSize(pixels);
    const QFontMetrics fm(f);
    const int th = fm.height();
    auto fits = [&](int tw) { return tw < SW && th < SH; };
    if (flags & 1) {
        // The first 16 characters of the date go in the bottom right corner, only if they fit.
        const QString t = dateText.left(16);
        const int tw = fm.horizontalAdvance(t);
        if (fits(tw))
            items.push_back({1, t, QRect(QPoint(SW - tw, SH - th), QPoint(SW, SH))});
    }
    if (flags & 2) {
        const QString t = DBEdit1->text().trimmed();
        const int tw = fm.horizontalAdvance(t);
        const int c = (SW - tw) / 2;
        // Centred on the third line from the bottom; text too wide to centre starts at the left
        // edge instead.
        if (c + tw < SW && th < SH)
            items.push_back({2, t, QRect(QPoint(c, SH - 3 * th), QPoint(c + tw, SH - 2 * th))});
        else
            items.push_back({2, t, QRect(QPoint(0, SH - 3 * th), QPoint(tw, SH - 2 * th))});
    }
    if (flags & 16) {
        const int tw = fm.horizontalAdvance(exifText);
        // The EXIF line sits bottom left and is added without a fit check.
        items.push_back({16, exifText, QRect(QPoint(0, SH - th), QPoint(tw, SH))});
    }
    if (flags & 4) {
        const QString t = DBLookupComboBox1->currentText();
        const int tw = fm.horizontalAdvance(t);
        // The album goes on the top line and the theme on the third.
        if (fits(tw))
            items.push_back({4, t, QRect(QPoint(0, 0), QPoint(tw, th))});
    }
    if (flags & 8) {
        const QString t = DBLookupComboBox2->currentText();
        const int tw = fm.horizontalAdvance(t);
        if (fits(tw))
            items.push_back({8, t, QRect(QPoint(0, 2 * th), QPoint(tw, 3 * th))});
    }
    return items;
}

void TFormImage::drawOverlay(QPainter &painter)
{
    int pixels = 0;
    const auto items = overlayLayout(&pixels);
    if (items.empty())
        return;
    QFont f = font();
    f.setPixelSize(pixels);
    painter.setFont(f);
    painter.setPen(QColor(255, 255, 0));
    const int ascent = QFontMetrics(f).ascent();
    for (const OverlayItem &item : items) {
        painter.save();
        // The box's corners are (left, top)-(right, bottom) exclusive.
        painter.setClipRect(QRect(item.box.topLeft(), QSize(item.box.width() - 1, item.box.height() - 1)),
                            Qt::IntersectClip);
        // drawText takes a baseline, so the ascent moves the text down into its box.
        painter.drawText(item.box.left(), item.box.top() + ascent, item.text);
        painter.restore();
    }
}

// ---------------------------------------------------------------------------
// Dialogs

void TFormImage::launch(const DialogFactory &factory, bool styled, bool useResult)
{
    // An empty factory, or one that returns no dialog, leaves everything as it was.
    if (!factory)
        return;
    QDialog *dialog = factory(*this, this);
    if (!dialog)
        return;
    // The dialog is deleted as soon as exec returns, and also if exec throws.
    std::unique_ptr<QDialog> owner(dialog);
    // committed must match working before a dialog works on them.
    settlePendingCommit();
    if (styled)
        styleDialog(dialog, borderless_);
    const int result = dialog->exec();
    owner.reset();
    // The dialog may have changed the working image after its last preview
    // (or never previewed it): the viewer shows what it now holds.
    showWaitNote(QString());
    RepaintPicture();
    // Keys go back to the viewer (its action shortcuts need the active window).
    activateWindow();
    // Only an accepted correction marks the image as modified; the parameter dialog passes false.
    if (useResult && result == QDialog::Accepted)
        imageModifiedFlag = true;
}

void TFormImage::ActBrigthnessExecute() { launch(correctionDialogs().brightness, true, true); }
void TFormImage::ActLevelsExecute() { launch(correctionDialogs().levels, true, true); }
void TFormImage::ActColorsExecute() { launch(correctionDialogs().colors, false, true); }

void TFormImage::ActSharpenExecute()
{
    // Set before the dialog opens; launch hides the note again once the dialog is gone.
    setStatus(0, QStringLiteral("Sharpen picture. Wait please."));
    launch(correctionDialogs().sharpen, true, true);
}

void TFormImage::ActNoNoiseExecute()
{
    setStatus(0, QString());
    launch(correctionDialogs().noise, false, true);
}

void TFormImage::ActShowParExecute()
{
    // Parameters change nothing in the picture, so the dialog's result is ignored.
    launch([this](ImageHost &, QWidget *) { return new TFormParam(*this); }, true, false);
}

} // namespace mv
